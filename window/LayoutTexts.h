// What the layout view shows a user, in Japanese as the program's own texts are: the column
// headers, the kinds, the counted mark, the notes and the rules. The export (CSV, JSON Lines,
// the copied tab text) keeps its own names and values: it is read by programs.
#pragma once

#include "engine/Layout.h"
#include "engine/LayoutExport.h"

#include <QString>
#include <cstdint>
#include <string_view>

namespace zembro {

// The header of the view's column for an export column (File has none in the view).
QString LayoutColumnCaption(LayoutColumn column);
// A kind as the view shows it.
QString LayoutKindCaption(LayoutRowKind kind);
// The counted column: a mark for a counted entry, a dash for one that is not.
QString LayoutCountedCaption(bool counted);
// The rules of a report ("classic" or "compiler") as the view's header names them.
QString LayoutRulesCaption(std::string_view rules);
// A part of a row's note in Japanese, and the whole note, its parts joined by "／".
QString LayoutNoteCaption(const LayoutNote& note);
QString LayoutNoteCaption(const LayoutNotes& notes);
// Under the classic rules: what the view's header and the status box's tip say of the entries
// the compiler rules count otherwise; empty for none.
QString CompilerRulesNote(std::int64_t countedOtherwise);
// A number grouped by thousands, as the status box shows the total ("7,232,241").
QString GroupedNumber(std::int64_t value);

} // namespace zembro
