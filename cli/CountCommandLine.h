// The command-line grammar of zembro-count.
#pragma once

#include "cli/DecodeCommandLine.h"
#include "engine/EngineOptions.h"
#include "platform/SourceEncoding.h"

#include <optional>
#include <string>
#include <vector>

namespace zembro::count {

enum class OutputMode { Totals, Listing, Log, Layout, Decode };
enum class LayoutFormat { Csv, Json };

struct CountOptions {
    OutputMode mode = OutputMode::Totals;
    LayoutFormat format = LayoutFormat::Csv;
    // --spreadsheet: the layout CSV for a spreadsheet (a byte order mark, text cells that
    // cannot run as formulas) rather than for a program.
    bool spreadsheet = false;
    bool hasSettingsPath = false;
    std::string settingsPath;
    // --encoding; without it the settings file's OptEncoding (auto by default) holds.
    std::optional<platform::EncodingChoice> encoding;
    std::vector<std::string> files; // as given; "-" is standard input
    // --rules classic|compiler and --source-format fixed|free; unset: the settings decide.
    std::optional<CountRules> rules;
    std::optional<bool> freeFormat;
    // -I DIR, in order: the folders COPY searches after the including file's own (before those
    // of the settings' OptCopyPath).
    std::vector<std::string> copyFolders;
    bool help = false;
    bool version = false;
    // --decode DATA and its options (mode Decode); files then holds the one copybook.
    DecodeArguments decode;
};

struct ParsedCommandLine {
    CountOptions options;
    std::string error; // empty when the arguments are valid
};

// Parses the arguments after the program's name. "--" ends the options.
ParsedCommandLine ParseCountArguments(const std::vector<std::string>& arguments);

// The usage text printed by --help and after a usage error.
std::string UsageText();

} // namespace zembro::count
