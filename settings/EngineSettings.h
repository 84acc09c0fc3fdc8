// The engine's options taken from the program's settings.
#pragma once

#include "engine/EngineOptions.h"
#include "platform/TextRules.h"
#include "settings/AppSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// The folders of OptCopyPath: cut at ";", blanks around each dropped, empty ones skipped.
inline std::vector<std::string> SplitCopyPath(std::string_view copyPath) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    // At "a; b;" (5 bytes) start runs 0, 2, 5 and then 6. The pass at 5 equals the size, which
    // substr still accepts, and yields an empty piece that is skipped; 6 ends the loop.
    while (start <= copyPath.size()) {
        std::size_t end = copyPath.find(';', start);
        if (end == std::string_view::npos) {
            end = copyPath.size();
        }
        const std::string_view folder = platform::TrimBlanks(copyPath.substr(start, end - start),
                                                             platform::Blanks::SpaceAndTab);
        if (!folder.empty()) {
            folders.emplace_back(folder);
        }
        start = end + 1;
    }
    return folders;
}

// Builds a fresh copy on each call, so a later change to settings reaches the engine only through
// another call.
inline EngineOptions EngineOptionsFromSettings(const AppSettings& settings) {
    EngineOptions options;
    options.OptCOMEPos = settings.OptCOMEPos;
    options.OptLinePos1 = settings.OptLinePos1;
    options.OptLine2 = settings.OptLine2;
    options.OptLinePos2 = settings.OptLinePos2;
    options.OptColCalc = settings.OptColCalc;
    // The loader accepts any 16-bit number here, so the range is narrowed at this point: 2 or -1
    // from the file gives Classic.
    options.OptCountRules =
        settings.OptCountRules == 1 ? CountRules::Compiler : CountRules::Classic;
    options.SourceFormatFree = settings.OptSourceFormat == 1;
    options.CopybookEncoding = settings.OptEncoding;
    options.CopyFolders = SplitCopyPath(settings.OptCopyPath);
    return options;
}

} // namespace zembro
