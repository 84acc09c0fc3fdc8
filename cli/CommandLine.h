// The grammar of the window program's command line (the argument text as one string).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The two requests every command-line program answers on standard output without starting.
enum class InfoRequest { None, Help, Version };

// Help or Version only when the single argument is exactly "--help" or "--version"; any other
// command line, "--help /NOMSG" among them, keeps its meaning in the grammar above.
InfoRequest ParseInfoRequest(const std::vector<std::string>& arguments);

// "--open FILE", exactly these two arguments: the file to load at start without the box that
// echoes a bare path first (what a desktop's "Open with" runs). Nothing for any other command
// line; FILE keeps its bytes.
std::optional<std::string> ParseOpenRequest(const std::vector<std::string>& arguments);

// The text of "zembro --help"; programFolder is where this copy keeps its files.
std::string WindowUsageText(std::string_view programFolder);

// The text of "zembro --version".
std::string WindowVersionText();

} // namespace zembro
