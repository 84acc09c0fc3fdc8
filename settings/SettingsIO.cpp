#include "settings/SettingsIO.h"

#include "platform/Program.h"
#include "platform/TextRules.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zembro {

namespace {

constexpr std::string_view kSectionSettings = "Settings";
constexpr std::string_view kSectionOption = "Option";
constexpr std::string_view kSectionSearch = "Search";
constexpr std::string_view kKeyOptSearch = "OptSearch";
// The file keeps the ten most recent search texts.
constexpr int kHistoryKeyCount = 10;

// The two-digit index gives KeyWord00 to KeyWord09 for 0 to 9. Loading and saving both build the
// names here, so a change of the pattern would lose the history in existing files.
std::string HistoryKey(int index) {
    char key[16];
    std::snprintf(key, sizeof key, "KeyWord%02d", index);
    return key;
}

// Reads one field: a missing, empty or unreadable value takes the field of defaults.
void ReadOptionKey(clsIniFile& ini, const OptionKey& key, const AppSettings& defaults,
                   AppSettings& settings) {
    // Without a default argument, a missing file, section or key and an empty value all come back
    // as empty text, so the cases below handle them as one.
    const std::string value = ini.mGetString(kSectionOption, key.name);
    switch (key.kind) {
    case OptionValueKind::Switch: {
        const auto field = std::get<bool AppSettings::*>(key.field);
        // The number is rounded before the test against zero, so "0.4" reads as false, while
        // "40000" is out of range and takes the default.
        const std::optional<std::int16_t> number = ReadInt16Text(value);
        settings.*field = number ? *number != 0 : defaults.*field;
        break;
    }
    case OptionValueKind::Truth: {
        const auto field = std::get<bool AppSettings::*>(key.field);
        settings.*field = ReadTruthText(value).value_or(defaults.*field);
        break;
    }
    case OptionValueKind::Integer: {
        const auto field = std::get<std::int16_t AppSettings::*>(key.field);
        settings.*field = ReadInt16Text(value).value_or(defaults.*field);
        break;
    }
    case OptionValueKind::Text: {
        const auto field = std::get<std::string AppSettings::*>(key.field);
        settings.*field = value.empty() ? defaults.*field : value;
        break;
    }
    case OptionValueKind::EncodingWord: {
        const auto field = std::get<platform::EncodingChoice AppSettings::*>(key.field);
        settings.*field = platform::ReadEncodingChoice(value).value_or(defaults.*field);
        break;
    }
    }
}

// The writing side of ReadOptionKey: each form made here must be one that its case there reads
// back to the same field value. std::get throws if the kind does not match the member type held in
// the table row.
std::string OptionValueText(const OptionKey& key, const AppSettings& settings) {
    switch (key.kind) {
    case OptionValueKind::Switch:
        return settings.*std::get<bool AppSettings::*>(key.field) ? "1" : "0";
    case OptionValueKind::Truth:
        return settings.*std::get<bool AppSettings::*>(key.field) ? "True" : "False";
    case OptionValueKind::Integer:
        return std::to_string(settings.*std::get<std::int16_t AppSettings::*>(key.field));
    case OptionValueKind::Text:
        return settings.*std::get<std::string AppSettings::*>(key.field);
    case OptionValueKind::EncodingWord:
        return std::string(platform::EncodingChoiceWord(
            settings.*std::get<platform::EncodingChoice AppSettings::*>(key.field)));
    }
    return {};
}

// A key added beside the classic ones is left out of a file that never held it while it keeps
// its default.
bool IsWrittenKey(clsIniFile& ini, const OptionKey& key, const AppSettings& settings) {
    if (!key.writtenOnceSet && key.kind != OptionValueKind::EncodingWord) {
        return true;
    }
    return OptionValueText(key, settings) != OptionValueText(key, AppSettings{}) ||
           !ini.mGetString(kSectionOption, key.name).empty();
}

// Handles just the rows whose afterHistory flag matches, in table order, so two calls with false
// and true cover the table once.
void ReadOptionKeys(clsIniFile& ini, const AppSettings& defaults, AppSettings& settings,
                    bool afterHistory) {
    for (const OptionKey& key : kOptionKeys) {
        if (key.afterHistory == afterHistory) {
            ReadOptionKey(ini, key, defaults, settings);
        }
    }
}

void AddOptionKeys(clsIniFile& ini, std::vector<IniValue>& values, const AppSettings& settings,
                   bool afterHistory) {
    for (const OptionKey& key : kOptionKeys) {
        if (key.afterHistory == afterHistory && IsWrittenKey(ini, key, settings)) {
            values.push_back({std::string(kSectionOption), std::string(key.name),
                              OptionValueText(key, settings)});
        }
    }
}

// A window measure that does not read as a 16-bit number keeps the window's current value.
std::int32_t ReadWindowMeasure(clsIniFile& ini, std::string_view key, std::int32_t current) {
    // The current value also serves as the default text. If it lies outside the 16-bit range, such
    // as 40000, that text reads as nothing and the last line still returns 40000 unchanged.
    const std::string value = ini.mGetString(kSectionSettings, key, std::to_string(current));
    const std::optional<std::int16_t> number = ReadInt16Text(value);
    return number ? *number : current;
}

// Only the number 1 shows the bar; text that is no number keeps the default, shown.
bool ReadSearchBarShown(clsIniFile& ini) {
    const std::optional<double> number =
        ReadNumberText(ini.mGetString(kSectionOption, kKeyOptSearch, "1"));
    // Compared without rounding: "1.0" shows the bar, while "0", "-1" and "1.4" hide it.
    return !number || *number == 1.0;
}

} // namespace

std::optional<double> ReadNumberText(std::string_view text) {
    return platform::ReadDecimalNumber(text);
}

std::optional<std::int16_t> ReadInt16Text(std::string_view text) {
    const std::optional<double> number = ReadNumberText(text);
    if (!number) {
        return std::nullopt;
    }
    // Rounding comes before the range check, so "32767.4" gives 32767, but "32767.5" goes to the
    // even 32768 and is refused. At the other end "-32768.5" rounds to -32768 and is accepted.
    const double rounded = platform::RoundHalfToEven(*number);
    // The check must stay ahead of the cast, because converting a double that does not fit the
    // target integer type is undefined behaviour.
    if (rounded < std::numeric_limits<std::int16_t>::min() ||
        rounded > std::numeric_limits<std::int16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

std::optional<bool> ReadTruthText(std::string_view text) {
    const std::string_view word = platform::TrimBlanks(text, platform::Blanks::SpaceAndTab);
    if (platform::EqualsAsciiNoCase(word, "True")) {
        return true;
    }
    if (platform::EqualsAsciiNoCase(word, "False")) {
        return false;
    }
    // Not rounded and not limited to 16 bits, unlike ReadInt16Text: "0.4" and "40000" are both
    // true here.
    const std::optional<double> number = ReadNumberText(word);
    if (!number) {
        return std::nullopt;
    }
    return *number != 0;
}

void ReadOptionSettings(clsIniFile& ini, const AppSettings& defaults, AppSettings& settings) {
    ReadOptionKeys(ini, defaults, settings, false);
    ReadOptionKeys(ini, defaults, settings, true);
}

std::string SettingsFilePath(const std::string& programFolder) {
    return platform::AddTrailingBackslash(programFolder) + "Zembro.ini";
}

void LoadSettings(SettingsWindow& window, AppSettings& settings, const std::string& iniPath,
                  const std::string& programFolder, platform::WorkFiles& files) {
    clsIniFile ini;
    ini.pFileName = iniPath;
    ini.pFiles = &files;
    // Read once, parsed once: a file that cannot be read (too large, a link) gives the
    // first-run values, as a missing one does.
    ini.mLoad();

    window.SetLeft(ReadWindowMeasure(ini, "MainLeft", window.Left()));
    window.SetTop(ReadWindowMeasure(ini, "MainTop", window.Top()));
    window.SetWidth(ReadWindowMeasure(ini, "MainWidth", window.Width()));
    window.SetHeight(ReadWindowMeasure(ini, "MainHeight", window.Height()));

    window.SetSearchBarChecked(ReadSearchBarShown(ini));

    AppSettings defaults;
    defaults.OptPath = programFolder;
    const SettingsWindow::SourceBoxFormat format = window.CurrentSourceBoxFormat();
    defaults.TextFontBold = format.bold;
    defaults.TextFontItalic = format.italic;
    defaults.TextFontName = format.fontName;
    defaults.TextFontSize = format.fontSize;
    defaults.TextFontStrikethru = format.strikethru;
    defaults.TextFontUnderline = format.underline;
    defaults.TextForeColor = std::to_string(format.colour);
    defaults.PicBackColor = std::to_string(window.MarkerLineColour());
    ReadOptionKeys(ini, defaults, settings, false);

    // Gaps and entries of blanks only are dropped; the entries keep their blanks.
    for (int n = 0; n < kHistoryKeyCount; ++n) {
        const std::string entry = ini.mGetString(kSectionSearch, HistoryKey(n));
        if (!platform::TrimBlanks(entry, platform::Blanks::SpaceAndTab).empty()) {
            window.AppendSearchHistory(entry);
        }
    }

    ReadOptionKeys(ini, defaults, settings, true);
    window.ApplySearchKeys();
}

void SaveSettings(SettingsWindow& window, const AppSettings& settings, const std::string& iniPath,
                  platform::WorkFiles& files) {
    clsIniFile ini;
    ini.pFileName = iniPath;
    ini.pFiles = &files;
    ini.mLoad(); // what the file holds decides whether a new key is written

    // Every key in the order of the settings file's rules, written in one replace of the file:
    // a close that is killed half-way leaves the old file or the new one, never a mixture.
    std::vector<IniValue> values;
    const auto add = [&values](std::string_view section, std::string_view key, std::string value) {
        values.push_back({std::string(section), std::string(key), std::move(value)});
    };
    // A minimized or maximized close keeps the place and size of the last normal one.
    if (window.State() == SettingsWindow::WindowState::Normal) {
        add(kSectionSettings, "MainLeft", std::to_string(window.Left()));
        add(kSectionSettings, "MainTop", std::to_string(window.Top()));
        add(kSectionSettings, "MainWidth", std::to_string(window.Width()));
        add(kSectionSettings, "MainHeight", std::to_string(window.Height()));
    }

    add(kSectionOption, kKeyOptSearch, window.SearchBarChecked() ? "1" : "0");
    AddOptionKeys(ini, values, settings, false);

    const std::vector<std::string> history = window.SearchHistory();
    for (int n = 0; n < kHistoryKeyCount; ++n) {
        const std::size_t index = static_cast<std::size_t>(n);
        add(kSectionSearch, HistoryKey(n), index < history.size() ? history[index] : "");
    }

    AddOptionKeys(ini, values, settings, true);
    ini.mSetStrings(values);
}

} // namespace zembro
