// The settings the count reads, as one small value. The settings layer fills it from the
// program's settings (EngineOptionsFromSettings); tests and zembro-count fill it themselves.
#pragma once

#include "platform/SourceEncoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zembro {

// The two sets of counting rules: the classic ones, and the storage a COBOL compiler gives.
enum class CountRules { Classic, Compiler };

struct EngineOptions {
    // Off: the data area is columns 7 to 72 whatever the columns below say.
    bool OptCOMEPos = true;
    // The first column of the indicator area (the data area starts after it).
    std::int16_t OptLinePos1 = 7;
    // On: OptLinePos2 is the column after the data area; off: lines are read to column 998.
    bool OptLine2 = true;
    std::int16_t OptLinePos2 = 73;
    // On: the listing with each entry's start position replaces the source box's text.
    bool OptColCalc = true;
    // Classic: the counting rules of this tool; Compiler: sizes and offsets as a COBOL compiler
    // lays them out (engine/CompilerRules.h).
    CountRules OptCountRules = CountRules::Classic;
    // Compiler rules only: the source starts in free format (>>SOURCE FORMAT switches too).
    bool SourceFormatFree = false;
    // Compiler rules only: where COPY looks for a copybook. First the folder of the file that
    // holds the statement (for the source itself CopySourceFolder; nothing for text without a
    // file), then each of CopyFolders in order. Paths in the bytes of the file system.
    std::optional<std::string> CopySourceFolder;
    std::vector<std::string> CopyFolders;
    // How a copybook is decoded, as a loaded source file is.
    platform::EncodingChoice CopybookEncoding = platform::EncodingChoice::Auto;
};

} // namespace zembro
