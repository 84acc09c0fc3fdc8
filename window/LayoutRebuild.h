// The layout of a count made again from the text it counted, for a layout view that was closed
// during the count: the same walk over the same text under the same settings, with its work
// files in memory, so the program's folder, its log and its list are never touched.
#pragma once

#include "engine/EngineOptions.h"
#include "engine/Layout.h"

#include <string_view>
#include <vector>

namespace zembro {

// The rows a LayoutRecorder would have taken from the count of text under options (debugMode:
// the window's debug mode at that count).
std::vector<LayoutRow> RecordLayoutRows(std::u16string_view text, const EngineOptions& options,
                                        bool debugMode);

} // namespace zembro
