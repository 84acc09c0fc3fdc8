// Reading and writing Zembro.ini: the keys, their defaults and their value forms.
#pragma once

#include "settings/AppSettings.h"
#include "settings/clsIniFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zembro {

// How a key of [Option] is stored and read back.
enum class OptionValueKind {
    Switch,  // written "1"/"0"; read as a 16-bit integer, nonzero is true
    Truth,   // written "True"/"False"; read as True/False in any letter case, or a number
    Integer, // written as a decimal integer; read as a 16-bit signed integer
    Text,    // written and read unchanged
    // One of the words of the encoding choice; missing or unknown gives the default. A key
    // added beside the classic ones: written once set (see OptionKey::writtenOnceSet).
    EncodingWord,
};

struct OptionKey {
    std::string_view name; // the key, also the field's name
    OptionValueKind kind;
    std::variant<bool AppSettings::*, std::int16_t AppSettings::*, std::string AppSettings::*,
                 platform::EncodingChoice AppSettings::*>
        field;
    bool afterHistory; // read and written after the [Search] history
    // A key added beside the classic ones: written only when it holds another value than its
    // default or the file has it already, so a file never given a choice keeps its bytes.
    // Always so for an EncodingWord.
    bool writtenOnceSet = false;
};

// Every field of AppSettings as a key of [Option], in the order of reading and writing. The
// first-run default of a key is its field in AppSettings{} (AppSettings.h), except where the
// loader takes it from the program's folder and the source box.
inline constexpr std::array<OptionKey, 22> kOptionKeys{{
    {"OptLine1", OptionValueKind::Switch, &AppSettings::OptLine1, false},
    {"OptLine2", OptionValueKind::Switch, &AppSettings::OptLine2, false},
    {"OptPath", OptionValueKind::Text, &AppSettings::OptPath, false},
    {"OptLinePos1", OptionValueKind::Integer, &AppSettings::OptLinePos1, false},
    {"OptLinePos2", OptionValueKind::Integer, &AppSettings::OptLinePos2, false},
    {"OptColCalc", OptionValueKind::Switch, &AppSettings::OptColCalc, false},
    {"OptDropCalc", OptionValueKind::Switch, &AppSettings::OptDropCalc, false},
    {"OptCOMEPos", OptionValueKind::Switch, &AppSettings::OptCOMEPos, false},
    {"OptCountRules", OptionValueKind::Integer, &AppSettings::OptCountRules, false},
    {"TextFontBold", OptionValueKind::Truth, &AppSettings::TextFontBold, false},
    {"TextFontItalic", OptionValueKind::Truth, &AppSettings::TextFontItalic, false},
    {"TextFontName", OptionValueKind::Text, &AppSettings::TextFontName, false},
    {"TextFontSize", OptionValueKind::Integer, &AppSettings::TextFontSize, false},
    {"TextFontStrikethru", OptionValueKind::Truth, &AppSettings::TextFontStrikethru, false},
    {"TextFontUnderline", OptionValueKind::Truth, &AppSettings::TextFontUnderline, false},
    {"TextForeColor", OptionValueKind::Text, &AppSettings::TextForeColor, false},
    {"PicBackColor", OptionValueKind::Text, &AppSettings::PicBackColor, false},
    {"OptEncoding", OptionValueKind::EncodingWord, &AppSettings::OptEncoding, false},
    {"OptSourceFormat", OptionValueKind::Integer, &AppSettings::OptSourceFormat, false, true},
    {"OptCopyPath", OptionValueKind::Text, &AppSettings::OptCopyPath, false, true},
    {"FunkKey0", OptionValueKind::Text, &AppSettings::FunkKey0, true},
    {"FunkKey1", OptionValueKind::Text, &AppSettings::FunkKey1, true},
}};

// Readers of the value forms; nothing when the text does not read as its kind.
// A decimal number with optional sign and fraction, blanks around it allowed.
std::optional<double> ReadNumberText(std::string_view text);
// A number rounded to the nearest integer (halves to the even one) within the 16-bit range.
std::optional<std::int16_t> ReadInt16Text(std::string_view text);
// "True" or "False" in any letter case, or a number (0 is false).
std::optional<bool> ReadTruthText(std::string_view text);

// Reads every [Option] field of AppSettings from ini. Each key that is missing, empty or does
// not read as its kind takes its value from defaults (which the caller fills with the
// first-run values: the program's folder for OptPath, the source box's font and colours).
void ReadOptionSettings(clsIniFile& ini, const AppSettings& defaults, AppSettings& settings);

// What loading and saving need of the main window. ZembroF1 implements it; tests use a fake.
class SettingsWindow {
public:
    enum class WindowState { Normal, Minimized, Maximized };

    struct SourceBoxFormat {
        bool bold = false;
        bool italic = false;
        std::string fontName; // UTF-8
        std::int16_t fontSize = 9;
        bool strikethru = false;
        bool underline = false;
        std::int32_t colour = 0; // colour reference
    };

    virtual ~SettingsWindow() = default;
    virtual WindowState State() = 0;
    // Outer place and size in twips; each change of size lays the window out.
    virtual std::int32_t Left() = 0;
    virtual std::int32_t Top() = 0;
    virtual std::int32_t Width() = 0;
    virtual std::int32_t Height() = 0;
    virtual void SetLeft(std::int32_t twips) = 0;
    virtual void SetTop(std::int32_t twips) = 0;
    virtual void SetWidth(std::int32_t twips) = 0;
    virtual void SetHeight(std::int32_t twips) = 0;
    // The check mark of MenuSearch.
    virtual bool SearchBarChecked() = 0;
    virtual void SetSearchBarChecked(bool checked) = 0;
    // The list of CmbSearch, most recent first (UTF-8).
    virtual std::vector<std::string> SearchHistory() = 0;
    virtual void AppendSearchHistory(const std::string& entry) = 0;
    // The source box's current format and marker line 1's current colour reference.
    virtual SourceBoxFormat CurrentSourceBoxFormat() = 0;
    virtual std::int32_t MarkerLineColour() = 0;
    virtual void ApplySearchKeys() = 0;
};

// Zembro.ini in the given folder (the program's folder).
std::string SettingsFilePath(const std::string& programFolder);

// Start-up: fills settings and places the window, in the order of the settings file's rules.
// files: what the settings file is read and written through (the disk, iniPath a path).
void LoadSettings(SettingsWindow& window, AppSettings& settings, const std::string& iniPath,
                  const std::string& programFolder,
                  platform::WorkFiles& files = platform::DiskPaths());
// Close: writes every key, in one replace of the file; failures are ignored.
void SaveSettings(SettingsWindow& window, const AppSettings& settings, const std::string& iniPath,
                  platform::WorkFiles& files = platform::DiskPaths());

} // namespace zembro
