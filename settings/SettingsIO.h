// Reading and writing Zembro.ini: the keys, their defaults and their value forms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/AppSettings.h"
#include "settings/clsIniFile.h"

namespace zembro {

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
void LoadSettings(SettingsWindow& window, AppSettings& settings, const std::string& iniPath,
                  const std::string& programFolder);
// Close: writes every key; failures are ignored.
void SaveSettings(SettingsWindow& window, const AppSettings& settings, const std::string& iniPath);

} // namespace zembro
