// The engine's options taken from the program's settings.
#pragma once

#include "engine/EngineOptions.h"
#include "settings/AppSettings.h"

namespace zembro {

inline EngineOptions EngineOptionsFromSettings(const AppSettings& settings) {
    EngineOptions options;
    options.OptCOMEPos = settings.OptCOMEPos;
    options.OptLinePos1 = settings.OptLinePos1;
    options.OptLine2 = settings.OptLine2;
    options.OptLinePos2 = settings.OptLinePos2;
    options.OptColCalc = settings.OptColCalc;
    options.OptCountRules =
        settings.OptCountRules == 1 ? CountRules::Compiler : CountRules::Classic;
    options.SourceFormatFree = settings.OptSourceFormat == 1;
    options.CopybookEncoding = settings.OptEncoding;
    return options;
}

} // namespace zembro
