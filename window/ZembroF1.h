// The main window: it wires the source box, the search bar, the ruler and marker lines, the
// command bar and the menus to the engine and the settings. It is the engine's host and the
// window the settings load and save place.
#pragma once

#include "engine/Engine.h"
#include "engine/EngineHost.h"
#include "engine/SourceStream.h"
#include "platform/Clock.h"
#include "platform/WorkFiles.h"
#include "settings/AppSettings.h"
#include "settings/SettingsIO.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;

namespace zembro {

class LayoutRecorder;
struct LayoutReport;
class LayoutView;
class SearchBar;
class SourceBox;

class ZembroF1 : public QWidget, public EngineHost, public SettingsWindow {
    Q_OBJECT

public:
    // programFolder: where the engine's files and the settings file live.
    explicit ZembroF1(std::string programFolder, QWidget* parent = nullptr);
    // The same with the engine's files kept in workFiles instead of the program's folder.
    ZembroF1(std::string programFolder, platform::WorkFiles& workFiles, QWidget* parent = nullptr);
    ~ZembroF1() override;

    AppSettings& Settings() { return settings_; }
    Engine& CountEngine() { return *engine_; }

    // The load of the window: old log deleted, minimum size, settings, welcome text, then the
    // command line's argument text. False when the program has already ended there (a batch
    // count closes the window before it is shown).
    bool StartUp(const std::string& argumentText);
    // True once the window has closed (the settings are saved once, at the first close).
    bool HasClosed() const { return closed_; }
    // The exit status after a batch count: 0 when it counted and wrote its list line, 1 when
    // it had to show a message (one that could not count, load or write the list). A batch
    // count shows none otherwise: rejected lines give no warning there.
    int BatchExitStatus() const { return batchMessageShown_ ? 1 : 0; }
    // True from the load until the first activation has selected the whole text.
    bool FirstActivate() const { return firstActivate_; }

    // The smallest outer size the window may take, in twips: its size at load.
    std::int32_t MinWidth() const { return minWidth_; }
    std::int32_t MinHeight() const { return minHeight_; }
    // Left edges of marker lines 1 and 2 in twips, as the styling measured them.
    std::int32_t LineLeft1() const { return lineLeft1_; }
    std::int32_t LineLeft2() const { return lineLeft2_; }

    // Help menu.
    void ShowReadme();
    void ShowHomePage();
    void ShowVersion();
    static QString VersionBoxText();

    // Commands.
    void StartCount();
    void OpenCommand();
    // Loads the file that path names: the bytes of its name, as the command line gives them,
    // or a name as a dialog gives it (see FileNameBytes).
    void LoadSourceFile(const std::string& path);
    void LoadSourceFile(const QString& path);
    // "Zembro   Version 2.3.0", the caption the welcome text and a code page 932 file get.
    static QString CaptionText();
    void ClearCommand();
    void ToggleDebugMode();
    void OpenOptions();
    // Selects the line of the source box on which an entry of the layout starts (1-based).
    void SelectSourceLine(std::int32_t textLine);

    // Welcome text, caption, empty status and search text, then the styling.
    bool ResetInputText();
    // The styling; false when a step failed (an unreadable colour, a marker column of 0 or
    // less), where it stopped.
    bool StyleSourceBox();
    // The layout for the window's current size.
    void RunLayout();

    double LogicalDpi() const;

    // EngineHost.
    std::u16string SourceText() override;
    void SetSourceText(std::u16string_view text) override;
    bool IsSourceTextEmpty() override;
    std::u16string_view BorrowSourceText(std::u16string& storage) override;
    void AdoptSourceText(std::u16string&& text) override;
    bool IsListingShown() override;
    // A batch count of a file reads the file as the count goes (see LoadBatchSourceFile).
    bool StreamsSourceText() override { return batchSource_ != nullptr; }
    std::u16string SourceTextStart(std::size_t length) override;
    platform::FileError
    StreamSourceText(const std::function<void(std::string_view bytes)>& write) override;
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

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateMenus();
    void CreateControls();
    void TakeCurrentSizeAsMinimum();
    void PlaceMarkerLine(int index, bool shown, int column, std::int32_t& lineLeft,
                         const QFont& font);
    void LoadDroppedFile(const std::string& path);
    // The file load of a batch count: the same steps as LoadSourceFile, but the file is only
    // opened here and read while the count writes its first work file, so the window never
    // holds its text. A file that cannot be opened is reported as a load reports it and leaves
    // the two header lines in the box.
    void LoadBatchSourceFile(const std::string& path);
    // The warning of a file that could not be read, with the error's number.
    void ShowLoadError(const platform::FileError& error);
    // OptPath after a load: the folder of path, with its separator; empty for a bare name.
    void RememberFolderOf(const std::string& path);
    void HandleActivation();
    void SaveSettingsOnce();
    // Hands the layout of the count just made to the layout view.
    void ShowCountLayout(LayoutRecorder& recorder);
    // Hands the view the layout of the count just made of counted, to be made when it is
    // looked at.
    void ShowCountLayoutLater(std::shared_ptr<const std::u16string> counted);
    // The report's fields but its rows, from the count just made; returns the source's name
    // ("-" for pasted text).
    QString CountLayoutHeader(LayoutReport& report);
    int Px(double twips) const;
    std::int32_t Tw(double pixels) const;

    ZembroF1(std::string programFolder, platform::WorkFiles* workFiles, QWidget* parent);

    std::string programFolder_;
    platform::DiskFiles programFiles_; // the program's folder on disk
    AppSettings settings_;
    platform::SystemClock clock_;
    std::unique_ptr<Engine> engine_;

    // Fields of the window; geometry in twips.
    std::int32_t minWidth_ = 0;
    std::int32_t minHeight_ = 0;
    std::int32_t lineLeft1_ = 0;
    std::int32_t lineLeft2_ = 0;
    bool firstActivate_ = true;
    bool batchMode_ = false;
    std::u16string batchPath_;

    bool busy_ = false;
    bool closed_ = false;
    bool batchMessageShown_ = false;
    bool minimumHasFrame_ = false;
    std::int32_t textColour_ = kSystemColourWindowText; // the colour reference Text1 carries
    std::int32_t markerColour_ = kSystemColourButtonFace;

    // The controls, each with the object name of its part in brackets.
    QMenuBar* menuBar_ = nullptr;           // MenuBar
    QAction* menuSearch_ = nullptr;         // MenuSearch: its check mark shows the search bar
    QAction* menuDebug_ = nullptr;          // MenuDEBUG
    QWidget* client_ = nullptr;             // Client: inside the borders, title and menu bar
    SearchBar* searchBar_ = nullptr;        // Picture2
    QLabel* ruler_ = nullptr;               // LblLine
    SourceBox* box_ = nullptr;              // Text1
    std::array<QWidget*, 3> markerLines_{}; // PicLine(1), PicLine(2); [0] unused
    QLabel* measure_ = nullptr;             // LblSize, never shown: measures text widths
    QWidget* commandBar_ = nullptr;         // Picture1
    QLineEdit* status_ = nullptr;           // Label1
    LayoutView* layoutView_ = nullptr;      // LayoutView: a window of its own
    // The file a batch count reads, from its load until the count has read it.
    std::unique_ptr<LoadedSourceStream> batchSource_;
    // During a count made while the layout view is closed: where the counted text is kept.
    std::u16string* countedText_ = nullptr;
};

} // namespace zembro
