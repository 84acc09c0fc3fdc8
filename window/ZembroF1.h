// The main window: it wires the source view (box, ruler, marker lines), the search bar, the
// command bar, the menus and the layout view to the count command and the settings. It is the
// window the settings load and save place.
#pragma once

#include "engine/Engine.h"
#include "platform/MessageBox.h"
#include "platform/TextFile.h"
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

class CountCommand;
class LayoutView;
class SearchBar;
class SourceBox;
class SourceView;
class DataView;

class ZembroF1 : public QWidget, public SettingsWindow {
    Q_OBJECT

public:
    // programFolder: where the engine's files and the settings file live.
    explicit ZembroF1(std::string programFolder, QWidget* parent = nullptr);
    // The same with the engine's files kept in workFiles instead of the program's folder.
    ZembroF1(std::string programFolder, platform::WorkFiles& workFiles, QWidget* parent = nullptr);
    ~ZembroF1() override;

    AppSettings& Settings() { return settings_; }
    Engine& CountEngine();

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
    // True from the start-up of a batch count (a path and /NOMSG) on.
    bool BatchMode() const;
    // True from the load until the first activation has selected the whole text.
    bool FirstActivate() const { return firstActivate_; }

    // The smallest outer size the window may take, in twips: its size at load.
    std::int32_t MinWidth() const { return minWidth_; }
    std::int32_t MinHeight() const { return minHeight_; }
    // Left edges of marker lines 1 and 2 in twips, as the styling measured them.
    std::int32_t LineLeft1() const;
    std::int32_t LineLeft2() const;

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
    // Where the Open dialog starts while OptPath is the program's folder (no file opened from
    // elsewhere yet): the home folder for an installed copy, whose program folder is hidden.
    // Empty (the default): the program's folder, as OptPath says.
    void SetFirstOpenFolder(std::string folder) { firstOpenFolder_ = std::move(folder); }
    void OpenOptions();
    // Selects the line of the source box on which an entry of the layout starts (1-based).
    void SelectSourceLine(std::int32_t textLine);
    // A copied entry chosen in the layout view: its copybook's name and line in the status text; an
    // entry of the source itself: the status text of the count again.
    void ShowEntryOrigin(const QString& copybook, std::int32_t copybookLine);

    // Welcome text, caption, empty status and search text, then the styling.
    bool ResetInputText();
    // The styling; false when a step failed (an unreadable colour, a marker column of 0 or
    // less), where it stopped.
    bool StyleSourceBox();
    // The layout for the window's current size.
    void RunLayout();

    double LogicalDpi() const;

    // The source box's text (lines ended by CR LF) and its replacement.
    std::u16string SourceText();
    void SetSourceText(std::u16string_view text);
    void AdoptSourceText(std::u16string&& text);
    // As the count reads them (see EngineHost).
    bool IsSourceTextEmpty();
    std::u16string_view BorrowSourceText(std::u16string& storage);
    // The styling of the source box (the engine asks for it after a listing).
    void subFontStsSetting();
    // The status box's text, repainted at once.
    void SetStatusText(std::u16string_view text);
    // A note beside the total (the status box's tip); empty for none.
    void SetStatusNote(const QString& note);
    void SetBusyPointer(bool busy);
    // A box titled "Zembro" through the dialog seam.
    MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon, MessageButtons buttons);
    // The warning of a file that could not be read, with the error's number.
    void ShowLoadError(const platform::FileError& error);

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
    std::int32_t MarkerLineColour() override;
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
    void LoadDroppedFile(const std::string& path);
    // The file load of a batch count: the same steps as LoadSourceFile, but the file is only
    // opened here and read while the count writes its first work file, so the window never
    // holds its text. A file that cannot be opened is reported as a load reports it and leaves
    // the two header lines in the box.
    // False when it could not be opened (reported as a load reports it).
    bool LoadBatchSourceFile(const std::string& path);
    // OptPath after a load: the folder of path, with its separator; empty for a bare name.
    void RememberFolderOf(const std::string& path);
    void HandleActivation();
    void SaveSettingsOnce();
    int Px(double twips) const;
    std::int32_t Tw(double pixels) const;

    ZembroF1(std::string programFolder, platform::WorkFiles* workFiles, QWidget* parent);

    std::string programFolder_;
    std::string firstOpenFolder_;
    platform::DiskFiles programFiles_; // the program's folder on disk
    AppSettings settings_;

    // Fields of the window; geometry in twips.
    std::int32_t minWidth_ = 0;
    std::int32_t minHeight_ = 0;
    bool firstActivate_ = true;

    bool busy_ = false;
    bool closed_ = false;
    bool batchMessageShown_ = false;
    bool minimumHasFrame_ = false;

    // The controls, each with the object name of its part in brackets.
    QMenuBar* menuBar_ = nullptr;      // MenuBar
    QAction* menuSearch_ = nullptr;    // MenuSearch: its check mark shows the search bar
    QAction* menuDebug_ = nullptr;     // MenuDEBUG
    QWidget* client_ = nullptr;        // Client: inside the borders, title and menu bar
    SearchBar* searchBar_ = nullptr;   // Picture2
    SourceView* source_ = nullptr;     // Text1, LblLine, PicLine(1), PicLine(2), LblSize
    SourceBox* box_ = nullptr;         // Text1, the source view's box
    QWidget* commandBar_ = nullptr;    // Picture1
    QLineEdit* status_ = nullptr;      // Label1
    QString countStatus_;              // the status text the program set last
    LayoutView* layoutView_ = nullptr; // LayoutView: a window of its own
    DataView* dataView_ = nullptr;     // DataView: a window of its own (window/DataView.h)
    std::unique_ptr<CountCommand> count_;
};

} // namespace zembro
