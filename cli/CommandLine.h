// The grammar of the window program's command line (the argument text as one string).
#pragma once

#include <string>
#include <string_view>

namespace zembro {

struct CommandLine {
    enum class Kind {
        Empty, // interactive start
        Debug, // "DEBUG" alone, any case: debug mode
        Path,  // a path without the switch: echoed, then loaded when it exists
        Batch, // "/NOMSG" as a blank-separated word, any case: batch count on the rest
    };
    Kind kind = Kind::Empty;
    std::string path; // UTF-8; quotation marks are kept
};

// The switch of a batch count.
inline constexpr std::string_view kBatchSwitch = "/NOMSG";

CommandLine ParseCommandLine(std::string_view text);

} // namespace zembro
