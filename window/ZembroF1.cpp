#include "window/ZembroF1.h"

#include "engine/SourceText.h"
#include "options/ZembroFo.h"
#include "platform/Program.h"
#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"
#include "settings/EngineSettings.h"
#include "ui/Colours.h"
#include "ui/DialogSeam.h"
#include "ui/FileNames.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"
#include "ui/Twips.h"
#include "window/CountCommand.h"
#include "window/DataView.h"
#include "window/LayoutView.h"
#include "window/SearchBar.h"
#include "window/SourceBox.h"
#include "window/SourceView.h"
#include "window/WindowGeometry.h"
#include "window/WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace zembro {

namespace {

QFont MakeFont(std::u16string_view family, double points, bool bold = false) {
    QFont font(FromView(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The Open dialog's flag word: OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
// OFN_HIDEREADONLY.
constexpr unsigned kOpenDialogFlags = 0x81804;

// The filter pairs in the Windows form: name, NUL, patterns, NUL, ..., and a closing NUL.
QString OpenDialogFilter() {
    const QChar nul(u'\0');
    QString filter;
    for (const OpenFilterRow& row : kOpenFilters) {
        filter += FromView(row.name) + nul + FromView(row.patterns) + nul;
    }
    return filter + nul;
}

QString WelcomeText() {
    QString text;
    for (std::size_t i = 0; i < std::size(kWelcomeLines); ++i) {
        if (i == kWelcomeVersionLine) {
            text += FromView(kWelcomeVersionHead) + QString::number(platform::kVersion.major) +
                    u'.' + QString::number(platform::kVersion.minor) + u'.' +
                    QString::number(platform::kVersion.revision) + FromView(kWelcomeVersionTail);
        } else {
            text += FromView(kWelcomeLines[i]);
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void SetGeometryPx(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

ZembroF1::ZembroF1(std::string programFolder, QWidget* parent)
    : ZembroF1(std::move(programFolder), nullptr, parent) {}

ZembroF1::ZembroF1(std::string programFolder, platform::WorkFiles& workFiles, QWidget* parent)
    : ZembroF1(std::move(programFolder), &workFiles, parent) {}

ZembroF1::ZembroF1(std::string programFolder, platform::WorkFiles* workFiles, QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)), programFiles_(programFolder_) {
    settings_.OptPath = programFolder_;
    setObjectName(QStringLiteral("ZembroF1"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFont(MakeFont(kFontGothic, 9));
    CreateMenus();
    CreateControls();
    count_ =
        std::make_unique<CountCommand>(*this, *source_, *layoutView_, settings_, programFolder_,
                                       workFiles != nullptr ? *workFiles : programFiles_);
    // Design size: a client area of 7485 × 4545 twips under the menu bar.
    resize(Px(kClientDesignWidth), Px(kClientDesignHeight) + menuBar_->sizeHint().height());
    TakeCurrentSizeAsMinimum();
    ResetInputText();
}

ZembroF1::~ZembroF1() {
    SetBusyPointer(false);
}

Engine& ZembroF1::CountEngine() {
    return count_->CountEngine();
}

void ZembroF1::StartCount() {
    count_->StartCount();
}

std::int32_t ZembroF1::LineLeft1() const {
    return source_->LineLeft1();
}

std::int32_t ZembroF1::LineLeft2() const {
    return source_->LineLeft2();
}

int ZembroF1::Px(double twips) const {
    return PixelsFromTwips(twips, LogicalDpi());
}

std::int32_t ZembroF1::Tw(double pixels) const {
    return TwipsFromPixels(pixels, LogicalDpi());
}

double ZembroF1::LogicalDpi() const {
    return logicalDpiX();
}

void ZembroF1::CreateMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    // An item without a caption is a separator.
    struct Item {
        const char* name;
        std::u16string_view caption;
        std::function<void()> command;
    };
    struct Menu {
        const char* name;
        std::u16string_view caption;
        std::vector<Item> items;
    };
    const Menu menus[] = {
        {"MenuGrpFile",
         kCaptionMenuGrpFile,
         {{"MenuStart", kCaptionMenuStart, [this] { StartCount(); }},
          {"MenuFileLine1", {}, {}},
          {"MenuOpen", kCaptionMenuOpen, [this] { OpenCommand(); }},
          {"MenuLayout", kCaptionMenuLayout, [this] { layoutView_->Open(); }},
          {"MenuData", kCaptionMenuData, [this] { dataView_->Open(); }},
          {"MenuFileLine2", {}, {}},
          {"MenuEnd", kCaptionMenuEnd, [this] { close(); }}}},
        {"MenuGrpOpt",
         kCaptionMenuGrpOpt,
         {{"MenuClear", kCaptionMenuClear, [this] { ClearCommand(); }},
          {"MenuGrpOptLine1", {}, {}},
          // A checkable action has flipped its mark before it reports the click.
          {"MenuSearch", kCaptionMenuSearch, [this] { RunLayout(); }},
          {"MenuGrpOptLine21", {}, {}},
          {"MenuDEBUG", kCaptionMenuDEBUG, [this] { ToggleDebugMode(); }},
          {"MenuGrpOptLine2", {}, {}},
          {"MenuOpt", kCaptionMenuOpt, [this] { OpenOptions(); }}}},
        {"MenuGrpHelp",
         kCaptionMenuGrpHelp,
         {{"MenuReadme", kCaptionMenuReadme, [this] { ShowReadme(); }},
          {"MenuGrpHelpLine2", {}, {}},
          {"MenuHP", kCaptionMenuHP, [this] { ShowHomePage(); }},
          {"MenuGrpHelpLine1", {}, {}},
          {"MenuVersion", kCaptionMenuVersion, [this] { ShowVersion(); }}}},
    };
    for (const Menu& m : menus) {
        QMenu* menu = menuBar_->addMenu(FromView(m.caption));
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name));
        for (const Item& item : m.items) {
            QAction* action = item.caption.empty() ? menu->addSeparator()
                                                   : menu->addAction(FromView(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            if (item.command) {
                connect(action, &QAction::triggered, this, item.command);
            }
        }
    }
    menuSearch_ = menuBar_->findChild<QAction*>(QStringLiteral("MenuSearch"));
    menuSearch_->setCheckable(true);
    menuSearch_->setChecked(true);
    menuDebug_ = menuBar_->findChild<QAction*>(QStringLiteral("MenuDEBUG"));
    menuDebug_->setCheckable(true);
    menuBar_->findChild<QAction*>(QStringLiteral("MenuLayout"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
}

void ZembroF1::CreateControls() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("Client"));

    // The search bar comes first, so the focus chain runs from it to the source box.
    searchBar_ = new SearchBar(client_, menuSearch_);

    // Ruler, source box, marker lines, measuring label.
    source_ = new SourceView(client_);
    box_ = &source_->Box();
    connect(box_, &SourceBox::FileDropped, this, &ZembroF1::LoadDroppedFile);
    searchBar_->SearchIn(box_);

    // The layout view, a window of its own beside this one; its current row and the box's
    // caret follow each other.
    layoutView_ = new LayoutView(this);
    // The data view lays the box's text out under the compiler rules, read as a count reads it.
    dataView_ =
        new DataView(this,
                     DataView::LayoutSource{[this] { return SourceText(); },
                                            [this] {
                                                const EngineOptions options =
                                                    EngineOptionsFromSettings(settings_);
                                                count::CopybookReading reading;
                                                reading.indicatorColumn =
                                                    options.OptCOMEPos ? options.OptLinePos1 : 7;
                                                reading.freeFormat = options.SourceFormatFree;
                                                reading.copyFolders = options.CopyFolders;
                                                reading.copybookEncoding = options.CopybookEncoding;
                                                return reading;
                                            },
                                            [this] { return settings_.OptCountRules != 1; }},
                     SettingsFilePath(programFolder_));
    connect(layoutView_, &LayoutView::EntryChosen, this, &ZembroF1::SelectSourceLine);
    connect(layoutView_, &LayoutView::EntryOriginChosen, this, &ZembroF1::ShowEntryOrigin);
    connect(box_, &QPlainTextEdit::cursorPositionChanged, layoutView_,
            [this] { layoutView_->FollowSourceLine(source_->CaretLine()); });
    connect(layoutView_, &LayoutView::UseCompilerRules, this, [this] {
        settings_.OptCountRules = 1;
        count_->RecountAfterRulesChanged();
    });
    layoutView_->SetAvoidedArea(
        [this] { return QRect(box_->mapToGlobal(QPoint(0, 0)), box_->size()); });

    // Command bar.
    commandBar_ = new QWidget(client_);
    commandBar_->setObjectName(QStringLiteral("Picture1"));
    commandBar_->setFont(MakeFont(kFontPGothic, 9));
    status_ = new QLineEdit(commandBar_);
    status_->setObjectName(QStringLiteral("Label1"));
    status_->setReadOnly(true);
    status_->setAlignment(Qt::AlignCenter);
    status_->setFocusPolicy(Qt::ClickFocus);
    status_->setFont(MakeFont(kFontPGothic, 14.25, true));
    QPalette statusPalette = status_->palette();
    statusPalette.setColor(QPalette::Base, ColourFromReference(kSystemColourButtonFace));
    statusPalette.setColor(QPalette::Text, QColor(0, 0, 255));
    status_->setPalette(statusPalette);
    SetGeometryPx(status_, Px(120), Px(80), Px(3615), Px(420));
    const struct {
        const char* name;
        std::u16string_view caption;
        std::u16string_view toolTip;
        std::int32_t left;
        std::int32_t width;
        std::function<void()> command;
    } commandButtons[] = {
        {"BtnStart", kCaptionBtnStart, kToolTipBtnStart, 3840, 1215, [this] { StartCount(); }},
        {"BtnOpen", kCaptionBtnOpen, kToolTipBtnOpen, 5280, 975, [this] { OpenCommand(); }},
        {"BtnEnd", kCaptionBtnEnd, kToolTipBtnEnd, 6360, 975, [this] { close(); }},
    };
    QPushButton* endButton = nullptr;
    for (const auto& b : commandButtons) {
        auto* button = new QPushButton(FromView(b.caption), commandBar_);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(FromView(b.toolTip));
        button->setFont(MakeFont(kFontMincho, 9.75));
        SetGeometryPx(button, Px(b.left), Px(120), Px(b.width), Px(345));
        connect(button, &QPushButton::clicked, this, b.command);
        endButton = button;
    }
    // BtnEnd, the last of the bar, is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, endButton, &QPushButton::click);
}

void ZembroF1::TakeCurrentSizeAsMinimum() {
    minWidth_ = Width();
    minHeight_ = Height();
    minimumHasFrame_ = isVisible();
}

void ZembroF1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the first show the window has no frame yet; the outer size at load includes it.
    if (!minimumHasFrame_) {
        minimumHasFrame_ = true;
        minWidth_ += Tw(frameGeometry().width() - width());
        minHeight_ += Tw(frameGeometry().height() - height());
    }
}

// ---- Layout and styling ----

void ZembroF1::RunLayout() {
    const int menuHeight = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    client_->setGeometry(0, menuHeight, width(), std::max(height() - menuHeight, 0));

    LayoutInput in;
    in.minimized = isMinimized();
    in.outerWidth = Width();
    in.outerHeight = Height();
    in.minWidth = minWidth_;
    in.minHeight = minHeight_;
    in.searchBarChecked = menuSearch_->isChecked();
    in.rulerHeight = Tw(source_->Ruler().height());
    in.innerWidth = Tw(client_->width());
    in.innerHeight = Tw(client_->height());
    in.lineLeft1 = source_->LineLeft1();
    in.lineLeft2 = source_->LineLeft2();
    const LayoutResult out = ComputeLayout(in);
    switch (out.action) {
    case LayoutResult::Action::None:
        return;
    case LayoutResult::Action::SnapWidth:
    case LayoutResult::Action::SnapHeight:
        // After the resize in progress has been handled; the snap raises a new resize.
        QMetaObject::invokeMethod(
            this,
            [this, out] {
                if (out.action == LayoutResult::Action::SnapWidth) {
                    SetWidth(out.snapWidth);
                } else {
                    SetHeight(out.snapHeight);
                }
            },
            Qt::QueuedConnection);
        return;
    case LayoutResult::Action::Place:
        break;
    }
    // The docked bars span the client area's width, the search bar at the top and the
    // command bar at the bottom.
    SetGeometryPx(searchBar_, 0, 0, client_->width(), Px(kSearchBarHeight));
    searchBar_->setVisible(out.searchBarVisible);
    SetGeometryPx(commandBar_, 0, client_->height() - Px(kCommandBarHeight), client_->width(),
                  Px(kCommandBarHeight));
    source_->Place(out);
}

bool ZembroF1::StyleSourceBox() {
    if (!source_->Style(settings_)) {
        return false;
    }
    // The layout places the lines; the caret goes to the start of the text, unselected.
    RunLayout();
    source_->CaretToStart();
    return true;
}

void ZembroF1::subFontStsSetting() {
    StyleSourceBox();
}

bool ZembroF1::ResetInputText() {
    source_->Ruler().setText(FromView(platform::RulerText));
    setWindowTitle(CaptionText());
    SetSourceText(ToU16(WelcomeText()));
    status_->setText(QString());
    menuDebug_->setChecked(CountEngine().State().DebugMode);
    searchBar_->ClearSearchText();
    return StyleSourceBox();
}

void ZembroF1::ClearCommand() {
    ResetInputText();
    layoutView_->Clear();
    box_->setFocus();
}

void ZembroF1::ToggleDebugMode() {
    RunState& state = CountEngine().State();
    state.DebugMode = !state.DebugMode;
    menuDebug_->setChecked(state.DebugMode);
}

void ZembroF1::OpenOptions() {
    const bool compiler = settings_.OptCountRules == 1;
    const bool free = settings_.OptSourceFormat == 1;
    int result = QDialog::Rejected;
    {
        ZembroFo options(settings_, this);
        result = options.exec();
    }
    subFontStsSetting();
    ApplySearchKeys();
    // Other rules, or another source format for the compiler rules: a counted text is
    // counted again by them at once.
    const bool nowCompiler = settings_.OptCountRules == 1;
    if (result == QDialog::Accepted &&
        (nowCompiler != compiler || (nowCompiler && (settings_.OptSourceFormat == 1) != free))) {
        count_->RecountAfterRulesChanged();
    }
}

// ---- What the count and the load ask of the window ----

std::u16string ZembroF1::SourceText() {
    return box_->Text();
}

void ZembroF1::SetSourceText(std::u16string_view text) {
    box_->SetText(text);
}

void ZembroF1::AdoptSourceText(std::u16string&& text) {
    box_->AdoptText(std::move(text));
}

void ZembroF1::SetStatusNote(const QString& note) {
    status_->setToolTip(note);
}

bool ZembroF1::IsSourceTextEmpty() {
    return count_->IsSourceTextEmpty();
}

std::u16string_view ZembroF1::BorrowSourceText(std::u16string& storage) {
    return count_->BorrowSourceText(storage);
}

void ZembroF1::SetStatusText(std::u16string_view text) {
    countStatus_ = FromView(text);
    status_->setText(countStatus_);
    status_->repaint();
}

void ZembroF1::SetBusyPointer(bool busy) {
    if (busy == busy_) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool ZembroF1::BatchMode() const {
    return count_->IsBatch();
}

MessageAnswer ZembroF1::ShowMessage(std::u16string_view text, MessageIcon icon,
                                    MessageButtons buttons) {
    if (BatchMode()) {
        // A batch run shows no box: nobody may be there to answer it, and a script would wait
        // for ever. What the box would say goes to standard error, and the run fails.
        batchMessageShown_ = true;
        return ReportMessageOnStandardError(FromView(text), buttons);
    }
    return Dialogs().ShowMessage(this, FromView(text), icon, buttons);
}

// ---- Source loading ----

QString ZembroF1::CaptionText() {
    return FromView(kCaptionHead) + QString::number(platform::kVersion.major) + u'.' +
           QString::number(platform::kVersion.minor) + u'.' +
           QString::number(platform::kVersion.revision);
}

void ZembroF1::LoadSourceFile(const QString& path) {
    LoadSourceFile(FileNameBytes(path));
}

void ZembroF1::LoadSourceFile(const std::string& path) {
    SetStatusText(kStatusLoading);
    SetBusyPointer(true);
    QCoreApplication::processEvents();
    const SourceBox::LoadOutcome outcome =
        box_->LoadFile(path, settings_.OptEncoding, settings_.OptLinePos1,
                       [this](const platform::FileError& error) {
                           QCoreApplication::processEvents();
                           if (error) {
                               ShowLoadError(error);
                           }
                       });
    // The caption names a file read as UTF-8; one read as code page 932 keeps the caption
    // the program always had.
    setWindowTitle(outcome.encoding == platform::TextEncoding::Utf8
                       ? CaptionText() + FromView(kCaptionEncodingGap) +
                             FromView(platform::kFileEncodingCaption) + QStringLiteral(": ") +
                             FromView(platform::TextEncodingName(outcome.encoding))
                       : CaptionText());
    SetStatusText(u"");
    RememberFolderOf(path);
    QCoreApplication::processEvents();
    SetBusyPointer(false);
}

bool ZembroF1::LoadBatchSourceFile(const std::string& path) {
    SetStatusText(kStatusLoading);
    SetBusyPointer(true);
    QCoreApplication::processEvents();
    auto source = std::make_unique<LoadedSourceStream>(
        LoadedSourceStream::OfUserFile(path, settings_.OptEncoding, settings_.OptLinePos1));
    // Opening it finds what a whole read would: a missing or unreadable file, a folder, a FIFO,
    // a file larger than a load takes.
    const platform::FileError error = source->Prepare();
    QCoreApplication::processEvents();
    if (error) {
        ShowLoadError(error);
    } else {
        count_->SetBatchSource(std::move(source));
    }
    // The caption would name the encoding, which the automatic choice settles only as the
    // count reads the file; the window is never shown, so it keeps its caption.
    SetStatusText(u"");
    // The folder of a path that names nothing is not where the user keeps copybooks.
    if (!error || platform::PathExists(path)) {
        RememberFolderOf(path);
    }
    QCoreApplication::processEvents();
    SetBusyPointer(false);
    return !error;
}

void ZembroF1::ShowLoadError(const platform::FileError& error) {
    ShowMessage(ToU16(FromView(kLoadErrorText) + QStringLiteral("\r\n") +
                      QString::number(error.code) + u' ' + FromView(LoadErrorReason(error.code))),
                MessageIcon::Warning, MessageButtons::Ok);
}

void ZembroF1::RememberFolderOf(const std::string& path) {
    const std::size_t cut = path.rfind('/');
    settings_.OptPath = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void ZembroF1::OpenCommand() {
    if (!platform::FolderExists(settings_.OptPath)) {
        settings_.OptPath = programFolder_;
    }
    OpenDialogRequest request;
    request.filter = OpenDialogFilter();
    request.initialDir = QString::fromStdString(settings_.OptPath);
    // An installed copy keeps its program folder out of sight: until a file has been opened
    // from somewhere, the dialog starts where the user's own files are.
    if (!firstOpenFolder_.empty() && platform::AddTrailingBackslash(settings_.OptPath) ==
                                         platform::AddTrailingBackslash(programFolder_)) {
        request.initialDir = QString::fromStdString(firstOpenFolder_);
    }
    request.title = FromView(kOpenDialogTitle);
    request.flags = kOpenDialogFlags;
    const QString path = Dialogs().ShowOpenDialog(this, request);
    raise();
    activateWindow();
    if (!path.isEmpty()) {
        LoadSourceFile(path);
    }
}

void ZembroF1::LoadDroppedFile(const std::string& path) {
    raise();
    activateWindow();
    LoadSourceFile(path);
    if (settings_.OptDropCalc) {
        StartCount();
    }
}

// ---- The layout view ----

void ZembroF1::SelectSourceLine(std::int32_t textLine) {
    source_->SelectLine(textLine);
}

void ZembroF1::ShowEntryOrigin(const QString& copybook, std::int32_t copybookLine) {
    // The copybook's file name: the status box is narrow, the layout view has the whole path.
    const QString name = copybook.mid(copybook.lastIndexOf(u'/') + 1);
    status_->setText(copybook.isEmpty()
                         ? countStatus_
                         : FromView(kStatusCopiedHead) + name + QStringLiteral(" ") +
                               QString::number(copybookLine) + FromView(kStatusCopiedTail));
    status_->repaint();
}

// ---- Search ----

void ZembroF1::ApplySearchKeys() {
    searchBar_->ApplySearchKeys(settings_.FunkKey0, settings_.FunkKey1);
}

// ---- Window events and geometry ----

void ZembroF1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    RunLayout();
}

void ZembroF1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        RunLayout();
    } else if (event->type() == QEvent::ActivationChange) {
        HandleActivation();
    }
}

void ZembroF1::closeEvent(QCloseEvent* event) {
    // Every kind of close saves the settings once and ends the program; none can be refused.
    SaveSettingsOnce();
    event->accept();
    // Only a running event loop is told to end: with none (a batch count before the loop, a
    // test), the request would stay pending and end the next modal dialog at once.
    if (QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
    }
}

SettingsWindow::WindowState ZembroF1::State() {
    if (isMinimized()) {
        return WindowState::Minimized;
    }
    if (isMaximized()) {
        return WindowState::Maximized;
    }
    return WindowState::Normal;
}

std::int32_t ZembroF1::Left() {
    return Tw(frameGeometry().x());
}
std::int32_t ZembroF1::Top() {
    return Tw(frameGeometry().y());
}
std::int32_t ZembroF1::Width() {
    return Tw(frameGeometry().width());
}
std::int32_t ZembroF1::Height() {
    return Tw(frameGeometry().height());
}

void ZembroF1::SetLeft(std::int32_t twips) {
    move(Px(twips), frameGeometry().y());
}
void ZembroF1::SetTop(std::int32_t twips) {
    move(frameGeometry().x(), Px(twips));
}

void ZembroF1::SetWidth(std::int32_t twips) {
    const int frameExtra = frameGeometry().width() - width();
    resize(std::max(Px(twips) - frameExtra, 1), height());
    if (!isVisible()) {
        RunLayout(); // a hidden window gets its resize event only when shown
    }
}

void ZembroF1::SetHeight(std::int32_t twips) {
    const int frameExtra = frameGeometry().height() - height();
    resize(width(), std::max(Px(twips) - frameExtra, 1));
    if (!isVisible()) {
        RunLayout();
    }
}

bool ZembroF1::SearchBarChecked() {
    return menuSearch_->isChecked();
}

void ZembroF1::SetSearchBarChecked(bool checked) {
    menuSearch_->setChecked(checked);
    RunLayout();
}

std::vector<std::string> ZembroF1::SearchHistory() {
    return searchBar_->History();
}

void ZembroF1::AppendSearchHistory(const std::string& entry) {
    searchBar_->AppendHistory(entry);
}

SettingsWindow::SourceBoxFormat ZembroF1::CurrentSourceBoxFormat() {
    return source_->CurrentFormat();
}

std::int32_t ZembroF1::MarkerLineColour() {
    return source_->MarkerColour();
}

} // namespace zembro
