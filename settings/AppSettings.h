// The settings record: one instance for the whole program, filled at start-up from Zembro.ini
// and written back at the close. Field names are the keys of section "Option".
#pragma once

#include "platform/SourceEncoding.h"

#include <cstdint>
#include <string>

namespace zembro {

// Colour references as the settings hold them: 0x00BBGGRR, or a system colour with the top
// bit set whose low byte is the system colour index.
inline constexpr std::int32_t kSystemColourButtonFace = static_cast<std::int32_t>(0x8000000F);
inline constexpr std::int32_t kSystemColourWindowText = static_cast<std::int32_t>(0x80000008);
inline constexpr std::int32_t kSystemColourWindow = static_cast<std::int32_t>(0x80000005);

struct AppSettings {
    bool OptLine1 = true;
    bool OptLine2 = true;
    std::string OptPath; // UTF-8; the program's folder on a first run (set by the loader)
    std::int16_t OptLinePos1 = 7;
    std::int16_t OptLinePos2 = 73;
    bool OptColCalc = true;
    bool OptDropCalc = true;
    bool OptCOMEPos = true;
    // The counting rules: 0 the classic ones, 1 a compiler's; any other value counts as 0.
    std::int16_t OptCountRules = 0;
    bool TextFontBold = false;
    bool TextFontItalic = false;
    std::string TextFontName = "ＭＳ ゴシック";
    std::int16_t TextFontSize = 9;
    bool TextFontStrikethru = false;
    bool TextFontUnderline = false;
    std::string TextForeColor = "-2147483640"; // window text (system colour 8)
    std::string PicBackColor = "-2147483633";  // button face (system colour 15)
    std::string FunkKey0 = "F3";
    std::string FunkKey1 = "F2";
    // How a loaded file is decoded: the words "auto", "cp932", "utf-8".
    platform::EncodingChoice OptEncoding = platform::EncodingChoice::Auto;
    // The source format the compiler rules read: 0 fixed, 1 free (">>SOURCE FORMAT" in the
    // text still switches); any other value counts as 0. The classic rules read fixed format.
    std::int16_t OptSourceFormat = 0;
    // Compiler rules: the folders COPY searches for copybooks after the folder of the file
    // that holds the statement, separated by ";" (UTF-8).
    std::string OptCopyPath;
};

} // namespace zembro
