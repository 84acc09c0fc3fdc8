// The settings the count reads, as one small value. The settings layer fills it from the
// program's settings (EngineOptionsFromSettings); tests and zembro-count fill it themselves.
#pragma once

#include <cstdint>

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
};

} // namespace zembro
