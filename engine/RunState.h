// The engine's one shared record; lives as long as the program.
#pragma once

#include "platform/TextFile.h"

#include <cstdint>

namespace zembro {

struct RunState {
    std::int32_t TotalBytes = 0;
    platform::TextFileWriter LogFile; // open only during a logged run
    bool LogOn = false;
    bool DebugMode = false;
    bool ErrorSeen = false;
    std::int32_t DataStartColumn = 7;
    std::int32_t DataEndColumn = 73;
};

} // namespace zembro
