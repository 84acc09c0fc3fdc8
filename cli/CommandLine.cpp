#include "cli/CommandLine.h"

#include "platform/TextRules.h"
#include "platform/Version.h"

#include <cstddef>

namespace zembro {
namespace {

// Only ASCII letters fold; the bytes of a multibyte UTF-8 character never match an ASCII one.
bool EqualsAsciiNoCase(std::string_view text, std::size_t at, std::string_view word) {
    return text.size() - at >= word.size() &&
           platform::EqualsAsciiNoCase(text.substr(at, word.size()), word);
}

// Here "/" also separates folders, so the switch counts only as a word of its own: at the
// start of the text or after a blank, and at its end or before a blank. Inside a path such as
// /home/nomsgdir/a.cbl the letters are part of the path.
bool IsSwitchAt(std::string_view text, std::size_t at) {
    if (!EqualsAsciiNoCase(text, at, kBatchSwitch)) {
        return false;
    }
    const std::size_t end = at + kBatchSwitch.size();
    return (at == 0 || text[at - 1] == ' ') && (end == text.size() || text[end] == ' ');
}

} // namespace

CommandLine ParseCommandLine(std::string_view text) {
    CommandLine result;
    if (text.size() == 5 && EqualsAsciiNoCase(text, 0, "DEBUG")) {
        result.kind = CommandLine::Kind::Debug;
        return result;
    }
    if (text.empty()) {
        return result;
    }
    // One pass from the left removes every switch word; the blanks around it stay until the
    // trim.
    std::string rest;
    bool hasSwitch = false;
    for (std::size_t i = 0; i < text.size();) {
        if (IsSwitchAt(text, i)) {
            hasSwitch = true;
            i += kBatchSwitch.size();
        } else {
            rest += text[i++];
        }
    }
    if (hasSwitch) {
        result.kind = CommandLine::Kind::Batch;
        result.path = std::string(platform::TrimBlanks(rest));
    } else {
        result.kind = CommandLine::Kind::Path;
        result.path = std::string(text);
    }
    return result;
}

InfoRequest ParseInfoRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() != 1) {
        return InfoRequest::None;
    }
    if (arguments[0] == "--help") {
        return InfoRequest::Help;
    }
    if (arguments[0] == "--version") {
        return InfoRequest::Version;
    }
    return InfoRequest::None;
}

std::optional<std::string> ParseOpenRequest(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2 || arguments[0] != "--open" || arguments[1].empty()) {
        return std::nullopt;
    }
    return arguments[1];
}

std::string WindowUsageText(std::string_view programFolder) {
    std::string text =
        "Usage: zembro [DEBUG | FILE | --open FILE | FILE /NOMSG]\n"
        "Counts the bytes of the COBOL data description entries pasted into its window or\n"
        "loaded from FILE, and shows each entry's start position beside its line.\n"
        "\n"
        "  (none)       start the window\n"
        "  DEBUG        start in debug mode: every count writes Zembro.log\n"
        "  FILE         show the path, then load FILE into the window\n"
        "  --open FILE  load FILE into the window without showing the path first\n"
        "  FILE /NOMSG  count FILE without the window and append FILE,total to\n"
        "               ZembroList.txt (also /NOMSG FILE, any letter case)\n"
        "  --help       print this text\n"
        "  --version    print the version\n"
        "\n"
        "Zembro.ini, Zembro.log, ZembroList.txt and the work files live in\n  ";
    text += programFolder;
    text += "\n(ZEMBRO_HOME names another folder).\n"
            "\n"
            "Exit status: 0 done; 1 a batch count could not load FILE, count it or write\n"
            "its list line; 2 no folder for these files could be made; 3 not enough memory.\n";
    return text;
}

std::string WindowVersionText() {
    return "zembro " + std::string(platform::kVersionText) + '\n';
}

} // namespace zembro
