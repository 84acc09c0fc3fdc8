// The main window: the source box with its ruler and marker lines, the search bar, the command
// bar and the menus. It is the engine's host and the window the settings load and save place.
#pragma once

#include "engine/Engine.h"
#include "engine/EngineHost.h"
#include "platform/Clock.h"
#include "settings/AppSettings.h"
#include "settings/SettingsIO.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace zembro {

class ZembroF1 : public QWidget, public EngineHost, public SettingsWindow {
    Q_OBJECT

public:
    // programFolder: where the engine's files and the settings file live.
    explicit ZembroF1(std::string programFolder, QWidget* parent = nullptr);
    ~ZembroF1() override;

    // Fields of the window, in their declared order. Geometry in twips.
    std::int32_t MinWidth = 0;
    std::int32_t MinHeight = 0;
    std::int32_t LineLeft1 = 0;
    std::int32_t LineLeft2 = 0;
    std::array<std::int16_t, 2> SearchKeyCode{};  // [0] next search, [1] previous search
    std::array<std::int16_t, 2> SearchKeyShift{}; // shift mask that must go with each key
    bool FirstActivate = true;
    void SetBatchMode(bool batch) { batchMode_ = batch; }
    void SetBatchPath(const std::u16string& path) { batchPath_ = path; }

    AppSettings& Settings() { return settings_; }
    Engine& CountEngine() { return *engine_; }
    const std::string& ProgramFolderPath() const { return programFolder_; }

    // The minimum size is the window's size when it is loaded, before the settings place it.
    void TakeCurrentSizeAsMinimum();

    // The load of the window: old log deleted, minimum size, settings, welcome text, then the
    // command line's argument text. False when the program has already ended there (a batch
    // count closes the window before it is shown).
    bool StartUp(const std::string& argumentText);
    // True once the window has closed (the settings are saved once, at the first close).
    bool HasClosed() const { return closed_; }

    // Help menu.
    void ShowReadme();
    void ShowHomePage();
    void ShowVersion();
    static QString VersionBoxText();

    // Commands.
    void StartCount();
    void OpenCommand();
    void LoadSourceFile(const QString& path);
    void ClearCommand();
    void RunSearch(int index);
    void ToggleSearchBar();
    void ToggleDebugMode();
    void OpenOptions();

    // Welcome text, caption, empty status and search text, then the styling.
    bool ResetInputText();
    // The styling; false when a step failed (an unreadable colour, a marker column of 0 or
    // less), where it stopped.
    bool StyleSourceBox();
    // The layout for the window's current size.
    void RunLayout();

    // Where the text of column 1 begins, in pixels from the source box's left edge.
    double TextInsetPixels() const;
    double LogicalDpi() const;

    // EngineHost.
    std::u16string SourceText() override;
    void SetSourceText(std::u16string_view text) override;
    bool IsSourceTextEmpty() override;
    std::u16string_view BorrowSourceText(std::u16string& storage) override;
    void AdoptSourceText(std::u16string&& text) override;
    void subFontStsSetting() override;
    void SetStatusText(std::u16string_view text) override;
    void SetBusyPointer(bool busy) override;
    MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon,
                              MessageButtons buttons) override;
    bool BatchMode() override { return batchMode_; }
    std::u16string BatchPath() override { return batchPath_; }
    void CloseMainWindow() override;
    void EndProgram() override;

    // SettingsWindow.
    WindowState State() override;
    std::int32_t Left() override;
    std::int32_t Top() override;
    std::int32_t Width() override;
    std::int32_t Height() override;
    void SetLeft(std::int32_t twips) override;
    void SetTop(std::int32_t twips) override;
    void SetWidth(std::int32_t twips) override;
    void SetHeight(std::int32_t twips) override;
    bool SearchBarChecked() override;
    void SetSearchBarChecked(bool checked) override;
    std::vector<std::string> SearchHistory() override;
    void AppendSearchHistory(const std::string& entry) override;
    SourceBoxFormat CurrentSourceBoxFormat() override;
    std::int32_t MarkerLineColour() override { return markerColour_; }
    void ApplySearchKeys() override;

    // Controls, named as the window's parts. PicLine and BtnSearch are indexed control
    // arrays: PicLine[1] and PicLine[2], BtnSearch[0] (next) and BtnSearch[1] (previous).
    QMenuBar* MenuBar = nullptr;
    QWidget* Client = nullptr; // the client area: inside the borders, title and menu bar
    QWidget* Picture2 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CmbSearch = nullptr;
    std::array<QPushButton*, 2> BtnSearch{};
    QLabel* LblLine = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    std::array<QWidget*, 3> PicLine{};
    QLabel* LblSize = nullptr;
    QWidget* Picture1 = nullptr;
    QLineEdit* Label1 = nullptr;
    QPushButton* BtnStart = nullptr;
    QPushButton* BtnOpen = nullptr;
    QPushButton* BtnEnd = nullptr;

    QAction* MenuGrpFile = nullptr;
    QAction* MenuStart = nullptr;
    QAction* MenuFileLine1 = nullptr;
    QAction* MenuOpen = nullptr;
    QAction* MenuFileLine2 = nullptr;
    QAction* MenuEnd = nullptr;
    QAction* MenuGrpOpt = nullptr;
    QAction* MenuClear = nullptr;
    QAction* MenuGrpOptLine1 = nullptr;
    QAction* MenuSearch = nullptr;
    QAction* MenuGrpOptLine21 = nullptr;
    QAction* MenuDEBUG = nullptr;
    QAction* MenuGrpOptLine2 = nullptr;
    QAction* MenuOpt = nullptr;
    QAction* MenuGrpHelp = nullptr;
    QAction* MenuReadme = nullptr;
    QAction* MenuGrpHelpLine2 = nullptr;
    QAction* MenuHP = nullptr;
    QAction* MenuGrpHelpLine1 = nullptr;
    QAction* MenuVersion = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void PlaceMarkerLine(int index, bool shown, int column, std::int32_t& lineLeft,
                         const QFont& font);
    bool HandleSearchKey(QKeyEvent* event, bool fromCombo);
    bool HandleDrag(QEvent* event);
    void HandleActivation();
    void SaveSettingsOnce();
    void DropKeptSourceText();
    void ConnectHelpMenu();
    int Px(double twips) const;
    std::int32_t Tw(double pixels) const;

    std::string programFolder_;
    AppSettings settings_;
    platform::SystemClock clock_;
    std::unique_ptr<Engine> engine_;
    bool batchMode_ = false;
    std::u16string batchPath_;
    bool busy_ = false;
    bool closed_ = false;
    bool minimumHasFrame_ = false;
    std::int32_t textColour_ = kSystemColourWindowText; // the colour reference Text1 carries
    std::int32_t markerColour_ = kSystemColourButtonFace;
    // The box's text as SourceText gives it, kept from the last adopted text until the box
    // changes; the box holds 100,000-line listings, and building the text anew costs a pass.
    std::u16string keptSourceText_;
    bool hasKeptSourceText_ = false;
};

} // namespace zembro
