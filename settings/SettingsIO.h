// Reading and writing Zembro.ini: the keys, their defaults and their value forms.
#pragma once

#include <string>

#include "settings/AppSettings.h"
#include "settings/clsIniFile.h"

namespace zembro {

// Reads every [Option] field of AppSettings from ini. Each key that is missing, empty or does
// not read as its kind takes its value from defaults (which the caller fills with the
// first-run values: the program's folder for OptPath, the source box's font and colours).
void ReadOptionSettings(clsIniFile& ini, const AppSettings& defaults, AppSettings& settings);

} // namespace zembro
