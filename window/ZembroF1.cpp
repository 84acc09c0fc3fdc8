#include "window/ZembroF1.h"

#include "engine/SourceText.h"
#include "options/ZembroFo.h"
#include "platform/Program.h"
#include "platform/TextFile.h"
#include "settings/EngineSettings.h"
#include "ui/Colours.h"
#include "ui/DialogSeam.h"
#include "ui/Fonts.h"
#include "ui/Keys.h"
#include "ui/QtText.h"
#include "ui/Twips.h"
#include "window/Search.h"
#include "window/WindowGeometry.h"
#include "window/WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>
#include <cmath>
#include <cstdlib>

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
    return FromView(kOpenFilterName1) + nul + FromView(kOpenFilterPattern1) + nul +
           FromView(kOpenFilterName2) + nul + FromView(kOpenFilterPattern2) + nul + nul;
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

// True when the box gives this text back unchanged: every CR is part of a CR LF, and nothing
// else in it is a line or block end to the box (LF, U+2028, U+2029, U+FDD0, U+FDD1).
bool IsTextKeptAsGiven(std::u16string_view text) {
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t ch = text[i];
        if (ch > u'\r' && ch < u'\u2028') {
            continue;
        }
        if (ch == u'\r') {
            if (i + 1 >= size || text[i + 1] != u'\n') {
                return false;
            }
            ++i;
        } else if (ch == u'\n' || ch == u'\u2028' || ch == u'\u2029' || ch == u'\uFDD0' ||
                   ch == u'\uFDD1') {
            return false;
        }
    }
    return true;
}

void SetGeometryPx(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

ZembroF1::ZembroF1(std::string programFolder, QWidget* parent)
    : QWidget(parent), programFolder_(std::move(programFolder)) {
    settings_.OptPath = programFolder_;
    engine_ = std::make_unique<Engine>(*this, EngineOptionsFromSettings(settings_), programFolder_,
                                       clock_);
    setObjectName(QStringLiteral("ZembroF1"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    setFont(MakeFont(kFontGothic, 9));
    CreateMenus();
    CreateControls();
    // Design size: a client area of 7485 × 4545 twips under the menu bar.
    resize(Px(kClientDesignWidth), Px(kClientDesignHeight) + MenuBar->sizeHint().height());
    TakeCurrentSizeAsMinimum();
    ResetInputText();
}

ZembroF1::~ZembroF1() {
    SetBusyPointer(false);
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
    MenuBar = new QMenuBar(this);
    MenuBar->setObjectName(QStringLiteral("MenuBar"));
    const auto addMenu = [this](const char* name, std::u16string_view caption) {
        QMenu* menu = MenuBar->addMenu(FromView(caption));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    const auto addItem = [](QMenu* menu, const char* name, std::u16string_view caption) {
        QAction* action = menu->addAction(FromView(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    const auto addSeparator = [](QMenu* menu, const char* name) {
        QAction* action = menu->addSeparator();
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };

    QMenu* file = addMenu("MenuGrpFile", kCaptionMenuGrpFile);
    MenuGrpFile = file->menuAction();
    MenuStart = addItem(file, "MenuStart", kCaptionMenuStart);
    MenuFileLine1 = addSeparator(file, "MenuFileLine1");
    MenuOpen = addItem(file, "MenuOpen", kCaptionMenuOpen);
    MenuFileLine2 = addSeparator(file, "MenuFileLine2");
    MenuEnd = addItem(file, "MenuEnd", kCaptionMenuEnd);

    QMenu* options = addMenu("MenuGrpOpt", kCaptionMenuGrpOpt);
    MenuGrpOpt = options->menuAction();
    MenuClear = addItem(options, "MenuClear", kCaptionMenuClear);
    MenuGrpOptLine1 = addSeparator(options, "MenuGrpOptLine1");
    MenuSearch = addItem(options, "MenuSearch", kCaptionMenuSearch);
    MenuSearch->setCheckable(true);
    MenuSearch->setChecked(true);
    MenuGrpOptLine21 = addSeparator(options, "MenuGrpOptLine21");
    MenuDEBUG = addItem(options, "MenuDEBUG", kCaptionMenuDEBUG);
    MenuDEBUG->setCheckable(true);
    MenuGrpOptLine2 = addSeparator(options, "MenuGrpOptLine2");
    MenuOpt = addItem(options, "MenuOpt", kCaptionMenuOpt);

    QMenu* help = addMenu("MenuGrpHelp", kCaptionMenuGrpHelp);
    MenuGrpHelp = help->menuAction();
    MenuReadme = addItem(help, "MenuReadme", kCaptionMenuReadme);
    MenuGrpHelpLine2 = addSeparator(help, "MenuGrpHelpLine2");
    MenuHP = addItem(help, "MenuHP", kCaptionMenuHP);
    MenuGrpHelpLine1 = addSeparator(help, "MenuGrpHelpLine1");
    MenuVersion = addItem(help, "MenuVersion", kCaptionMenuVersion);

    connect(MenuStart, &QAction::triggered, this, [this] { StartCount(); });
    connect(MenuOpen, &QAction::triggered, this, [this] { OpenCommand(); });
    connect(MenuEnd, &QAction::triggered, this, [this] { close(); });
    connect(MenuClear, &QAction::triggered, this, [this] { ClearCommand(); });
    // A checkable action has flipped its mark before it reports the click.
    connect(MenuSearch, &QAction::triggered, this, [this] { RunLayout(); });
    connect(MenuDEBUG, &QAction::triggered, this, [this] { ToggleDebugMode(); });
    connect(MenuOpt, &QAction::triggered, this, [this] { OpenOptions(); });
    ConnectHelpMenu();
}

void ZembroF1::CreateControls() {
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));

    // Search bar.
    Picture2 = new QWidget(Client);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Label2 = new QLabel(FromView(kCaptionLabel2), Picture2);
    Label2->setObjectName(QStringLiteral("Label2"));
    SetGeometryPx(Label2, Px(120), Px(120), Px(735), Px(255));
    CmbSearch = new QComboBox(Picture2);
    CmbSearch->setObjectName(QStringLiteral("CmbSearch"));
    CmbSearch->setEditable(true);
    CmbSearch->setInsertPolicy(QComboBox::NoInsert); // the search keeps the history itself
    CmbSearch->setMaxVisibleItems(10);
    SetGeometryPx(CmbSearch, Px(1080), Px(60), Px(2655), Px(300));
    CmbSearch->lineEdit()->installEventFilter(this);
    const struct {
        int index;
        const char* name;
        std::u16string_view caption;
        std::u16string_view toolTip;
        std::int32_t left;
    } searchButtons[] = {
        {0, "BtnSearch(0)", kCaptionBtnSearch0, kToolTipBtnSearch0, 4800},
        {1, "BtnSearch(1)", kCaptionBtnSearch1, kToolTipBtnSearch1, 3840},
    };
    for (const auto& b : searchButtons) {
        auto* button = new QPushButton(FromView(b.caption), Picture2);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(FromView(b.toolTip));
        button->setFocusPolicy(Qt::TabFocus);
        SetGeometryPx(button, Px(b.left), Px(80), Px(855), Px(300));
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { RunSearch(index); });
        BtnSearch[static_cast<std::size_t>(b.index)] = button;
    }

    // Ruler, source box, marker lines, measuring label.
    LblLine = new QLabel(FromView(platform::RulerText), Client);
    LblLine->setObjectName(QStringLiteral("LblLine"));
    LblLine->setTextFormat(Qt::PlainText);
    Text1 = new QPlainTextEdit(Client);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setWordWrapMode(QTextOption::NoWrap);
    Text1->setFont(MakeFont(kFontGothic, 9));
    Text1->installEventFilter(this);
    Text1->viewport()->installEventFilter(this);
    Text1->viewport()->setAcceptDrops(true);
    // Any edit of the box (typing, paste, undo) makes the kept copy of its text stale.
    connect(Text1->document(), &QTextDocument::contentsChange, this,
            [this] { DropKeptSourceText(); });
    QPalette textPalette = Text1->palette();
    textPalette.setColor(QPalette::Text, ColourFromReference(textColour_));
    Text1->setPalette(textPalette);
    for (int i = 1; i <= 2; ++i) {
        auto* line = new QWidget(Client);
        line->setObjectName(QStringLiteral("PicLine(%1)").arg(i));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAutoFillBackground(true);
        SetGeometryPx(line, Px(i == 1 ? 575 : 6515), Px(200), Px(kMarkerLineWidth), 0);
        PicLine[static_cast<std::size_t>(i)] = line;
    }
    LblSize = new QLabel(Client);
    LblSize->setObjectName(QStringLiteral("LblSize"));
    LblSize->setTextFormat(Qt::PlainText);
    LblSize->move(Px(360), Px(3120));
    LblSize->hide();

    // Command bar.
    Picture1 = new QWidget(Client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFont(MakeFont(kFontPGothic, 9));
    Label1 = new QLineEdit(Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setReadOnly(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFocusPolicy(Qt::ClickFocus);
    Label1->setFont(MakeFont(kFontPGothic, 14.25, true));
    QPalette statusPalette = Label1->palette();
    statusPalette.setColor(QPalette::Base, ColourFromReference(kSystemColourButtonFace));
    statusPalette.setColor(QPalette::Text, QColor(0, 0, 255));
    Label1->setPalette(statusPalette);
    SetGeometryPx(Label1, Px(120), Px(80), Px(3615), Px(420));
    const struct {
        QPushButton** field;
        const char* name;
        std::u16string_view caption;
        std::u16string_view toolTip;
        std::int32_t left;
        std::int32_t width;
    } commandButtons[] = {
        {&BtnStart, "BtnStart", kCaptionBtnStart, kToolTipBtnStart, 3840, 1215},
        {&BtnOpen, "BtnOpen", kCaptionBtnOpen, kToolTipBtnOpen, 5280, 975},
        {&BtnEnd, "BtnEnd", kCaptionBtnEnd, kToolTipBtnEnd, 6360, 975},
    };
    for (const auto& b : commandButtons) {
        auto* button = new QPushButton(FromView(b.caption), Picture1);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(FromView(b.toolTip));
        button->setFont(MakeFont(kFontMincho, 9.75));
        SetGeometryPx(button, Px(b.left), Px(120), Px(b.width), Px(345));
        *b.field = button;
    }
    connect(BtnStart, &QPushButton::clicked, this, [this] { StartCount(); });
    connect(BtnOpen, &QPushButton::clicked, this, [this] { OpenCommand(); });
    connect(BtnEnd, &QPushButton::clicked, this, [this] { close(); });
    // BtnEnd is the window's cancel button.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, BtnEnd, &QPushButton::click);
}

void ZembroF1::TakeCurrentSizeAsMinimum() {
    MinWidth = Width();
    MinHeight = Height();
    minimumHasFrame_ = isVisible();
}

void ZembroF1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Before the first show the window has no frame yet; the outer size at load includes it.
    if (!minimumHasFrame_) {
        minimumHasFrame_ = true;
        MinWidth += Tw(frameGeometry().width() - width());
        MinHeight += Tw(frameGeometry().height() - height());
    }
}

// ---- Layout and styling ----

double ZembroF1::TextInsetPixels() const {
    return Text1->frameWidth() + Text1->document()->documentMargin();
}

void ZembroF1::RunLayout() {
    const int menuHeight = MenuBar->sizeHint().height();
    MenuBar->setGeometry(0, 0, width(), menuHeight);
    Client->setGeometry(0, menuHeight, width(), std::max(height() - menuHeight, 0));

    LayoutInput in;
    in.minimized = isMinimized();
    in.outerWidth = Width();
    in.outerHeight = Height();
    in.minWidth = MinWidth;
    in.minHeight = MinHeight;
    in.searchBarChecked = MenuSearch->isChecked();
    in.rulerHeight = Tw(LblLine->height());
    in.innerWidth = Tw(Client->width());
    in.innerHeight = Tw(Client->height());
    in.lineLeft1 = LineLeft1;
    in.lineLeft2 = LineLeft2;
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
    SetGeometryPx(Picture2, 0, 0, Client->width(), Px(kSearchBarHeight));
    Picture2->setVisible(out.searchBarVisible);
    SetGeometryPx(Picture1, 0, Client->height() - Px(kCommandBarHeight), Client->width(),
                  Px(kCommandBarHeight));
    // The ruler starts where the text of column 1 does, so its columns stand over the text's.
    LblLine->move(static_cast<int>(std::lround(TextInsetPixels())), Px(out.rulerTop));
    SetGeometryPx(Text1, 0, Px(out.boxTop), Px(out.boxWidth), Px(out.boxHeight));
    const std::int32_t lefts[] = {0, out.markerLeft1, out.markerLeft2};
    for (std::size_t i = 1; i <= 2; ++i) {
        SetGeometryPx(PicLine[i], Px(lefts[i]), Px(out.markerTop),
                      std::max(Px(kMarkerLineWidth), 1), Px(out.markerHeight));
        PicLine[i]->raise();
    }
}

void ZembroF1::PlaceMarkerLine(int index, bool shown, int column, std::int32_t& lineLeft,
                               const QFont& font) {
    QWidget* line = PicLine[static_cast<std::size_t>(index)];
    if (!shown) {
        line->hide();
        return;
    }
    const std::optional<std::u16string_view> prefix = RulerPrefixForColumn(column);
    const QString caption = FromView(*prefix);
    LblSize->setText(caption);
    // The line ends where column n begins: the prefix's width, then the text inset less the
    // line's own width.
    const double prefixTwips =
        QFontMetricsF(font).horizontalAdvance(caption) * kTwipsPerInch / LogicalDpi();
    const double insetTwips =
        (TextInsetPixels() - std::max(Px(kMarkerLineWidth), 1)) * kTwipsPerInch / LogicalDpi();
    lineLeft = MarkerLineLeft(prefixTwips, insetTwips);
    line->show();
}

bool ZembroF1::StyleSourceBox() {
    // 1-2. The box's text is uniform (paste inserts plain text), so its format is the widget's
    // font and text colour; it is set only when one of the seven attributes differs.
    const QFont current = Text1->font();
    const QString wantedName = QString::fromStdString(settings_.TextFontName);
    const bool same = current.bold() == settings_.TextFontBold &&
                      current.italic() == settings_.TextFontItalic &&
                      current.family().compare(wantedName, Qt::CaseInsensitive) == 0 &&
                      current.pointSize() == settings_.TextFontSize &&
                      current.strikeOut() == settings_.TextFontStrikethru &&
                      current.underline() == settings_.TextFontUnderline &&
                      std::to_string(textColour_) == settings_.TextForeColor;
    if (!same) {
        QFont font(wantedName);
        font.setBold(settings_.TextFontBold);
        font.setItalic(settings_.TextFontItalic);
        if (settings_.TextFontSize > 0) {
            font.setPointSize(settings_.TextFontSize);
        }
        font.setStrikeOut(settings_.TextFontStrikethru);
        font.setUnderline(settings_.TextFontUnderline);
        if (font != current) {
            Text1->setFont(font);
        }
        const std::optional<std::int32_t> colour = ColourReferenceFromText(settings_.TextForeColor);
        if (!colour) {
            return false;
        }
        textColour_ = *colour;
        QPalette palette = Text1->palette();
        palette.setColor(QPalette::Text, ColourFromReference(textColour_));
        Text1->setPalette(palette);
    }

    // 3. Marker line colour.
    const std::optional<std::int32_t> markerColour =
        ColourReferenceFromText(settings_.PicBackColor);
    if (!markerColour) {
        return false;
    }
    markerColour_ = *markerColour;
    for (std::size_t i = 1; i <= 2; ++i) {
        QPalette palette = PicLine[i]->palette();
        palette.setColor(QPalette::Window, ColourFromReference(markerColour_));
        PicLine[i]->setPalette(palette);
    }

    // 4-5. Measuring label and ruler take the box's bold flag, size and name.
    const QFont boxFont = Text1->font();
    QFont measureFont(boxFont.family());
    measureFont.setPointSizeF(boxFont.pointSizeF());
    measureFont.setBold(boxFont.bold());
    if (LblSize->font() != measureFont) {
        LblSize->setFont(measureFont);
    }
    if (LblLine->font() != measureFont) {
        LblLine->setFont(measureFont);
    }
    const int rulerHeight = static_cast<int>(std::ceil(QFontMetricsF(measureFont).height()));
    LblLine->resize(
        static_cast<int>(std::ceil(QFontMetricsF(measureFont).horizontalAdvance(LblLine->text()))) +
            1,
        rulerHeight);

    // 6-7. Marker lines.
    if (settings_.OptLine1 && settings_.OptLinePos1 <= 0) {
        return false;
    }
    PlaceMarkerLine(1, settings_.OptLine1, settings_.OptLinePos1, LineLeft1, measureFont);
    if (settings_.OptLine2 && settings_.OptLinePos2 <= 0) {
        return false;
    }
    PlaceMarkerLine(2, settings_.OptLine2, settings_.OptLinePos2, LineLeft2, measureFont);

    // 8-9.
    RunLayout();
    QTextCursor cursor = Text1->textCursor();
    cursor.setPosition(0);
    Text1->setTextCursor(cursor);
    return true;
}

void ZembroF1::subFontStsSetting() {
    StyleSourceBox();
}

bool ZembroF1::ResetInputText() {
    LblLine->setText(FromView(platform::RulerText));
    setWindowTitle(FromView(kCaptionHead) + QString::number(platform::kVersion.major) + u'.' +
                   QString::number(platform::kVersion.minor) + u'.' +
                   QString::number(platform::kVersion.revision));
    SetSourceText(ToU16(WelcomeText()));
    Label1->setText(QString());
    MenuDEBUG->setChecked(engine_->State().DebugMode);
    CmbSearch->setEditText(QString());
    return StyleSourceBox();
}

void ZembroF1::ClearCommand() {
    ResetInputText();
    Text1->setFocus();
}

void ZembroF1::ToggleSearchBar() {
    MenuSearch->trigger();
}

void ZembroF1::ToggleDebugMode() {
    RunState& state = engine_->State();
    state.DebugMode = !state.DebugMode;
    MenuDEBUG->setChecked(state.DebugMode);
}

void ZembroF1::OpenOptions() {
    {
        ZembroFo options(settings_, this);
        options.exec();
    }
    subFontStsSetting();
    ApplySearchKeys();
}

// ---- Count ----

std::u16string ZembroF1::SourceText() {
    if (hasKeptSourceText_) {
        return keptSourceText_;
    }
    // The raw text keeps U+00A0 (code page 932 0xA0), which toPlainText would make a blank.
    const QString plain = Text1->document()->toRawText();
    const QChar* in = plain.constData();
    const std::size_t size = static_cast<std::size_t>(plain.size());
    const auto isLineEnd = [](char16_t ch) {
        return ch == u'\n' || ch == char16_t{QChar::ParagraphSeparator} ||
               ch == char16_t{QChar::LineSeparator};
    };
    // Counted first, so the text is written once into a buffer of its final size.
    std::size_t lineEnds = 0;
    for (std::size_t i = 0; i < size; ++i) {
        lineEnds += isLineEnd(in[i].unicode()) ? 1 : 0;
    }
    std::u16string text(size + lineEnds, u'\0');
    char16_t* out = text.data();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t ch = in[i].unicode();
        if (isLineEnd(ch)) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = ch;
        }
    }
    return text;
}

bool ZembroF1::IsSourceTextEmpty() {
    // The box's text is megabytes; the document knows without building it.
    return Text1->document()->isEmpty();
}

void ZembroF1::SetSourceText(std::u16string_view text) {
    // The box takes CR LF and a lone CR each as one line break, as the engine's text has them,
    // so the text goes over in one block copy. The copy comes first: text may be a view of the
    // kept text.
    const QString plain = FromView(text);
    DropKeptSourceText();
    Text1->setPlainText(plain);
}

void ZembroF1::AdoptSourceText(std::u16string&& text) {
    SetSourceText(text);
    // Kept as it is when the box gives it back unchanged, so the next count reads it without
    // building it out of the box again.
    if (IsTextKeptAsGiven(text)) {
        keptSourceText_ = std::move(text);
        hasKeptSourceText_ = true;
    }
}

std::u16string_view ZembroF1::BorrowSourceText(std::u16string& storage) {
    if (hasKeptSourceText_) {
        return keptSourceText_;
    }
    storage = SourceText();
    return storage;
}

void ZembroF1::DropKeptSourceText() {
    hasKeptSourceText_ = false;
    std::u16string().swap(keptSourceText_);
}

void ZembroF1::SetStatusText(std::u16string_view text) {
    Label1->setText(FromView(text));
    Label1->repaint();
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

MessageAnswer ZembroF1::ShowMessage(std::u16string_view text, MessageIcon icon,
                                    MessageButtons buttons) {
    return Dialogs().ShowMessage(this, FromView(text), icon, buttons);
}

void ZembroF1::CloseMainWindow() {
    close();
}

void ZembroF1::EndProgram() {
    std::exit(1);
}

// ---- Source loading ----

void ZembroF1::LoadSourceFile(const QString& path) {
    SetStatusText(kStatusLoading);
    SetBusyPointer(true);
    QCoreApplication::processEvents();
    std::string bytes;
    const platform::FileError error = platform::ReadWholeFile(path.toStdString(), bytes);
    if (error) {
        bytes.clear();
    }
    QCoreApplication::processEvents();
    if (error) {
        ShowMessage(
            ToU16(FromView(kLoadErrorText) + QStringLiteral("\r\n") + QString::number(error.code)),
            MessageIcon::Warning, MessageButtons::Ok);
    }
    // Decoded and normalised in one pass; the bytes go before the box takes its copy.
    std::u16string text = BuildLoadedSourceTextFromCp932(ToU16(path), bytes, settings_.OptLinePos1);
    std::string().swap(bytes);
    AdoptSourceText(std::move(text));
    SetStatusText(u"");
    const qsizetype cut = path.lastIndexOf(QChar(u'/'));
    settings_.OptPath = cut < 0 ? std::string() : path.left(cut + 1).toStdString();
    QCoreApplication::processEvents();
    SetBusyPointer(false);
}

void ZembroF1::OpenCommand() {
    if (!platform::FolderExists(settings_.OptPath)) {
        settings_.OptPath = programFolder_;
    }
    OpenDialogRequest request;
    request.filter = OpenDialogFilter();
    request.initialDir = QString::fromStdString(settings_.OptPath);
    request.title = FromView(kOpenDialogTitle);
    request.flags = kOpenDialogFlags;
    const QString path = Dialogs().ShowOpenDialog(this, request);
    raise();
    activateWindow();
    if (!path.isEmpty()) {
        LoadSourceFile(path);
    }
}

// Only lists of local files may be dropped; every other drag is refused.
bool ZembroF1::HandleDrag(QEvent* event) {
    auto* drag = static_cast<QDropEvent*>(event);
    const QMimeData* data = drag->mimeData();
    bool isFileList = data != nullptr && data->hasUrls() && !data->urls().isEmpty();
    if (isFileList) {
        for (const QUrl& url : data->urls()) {
            isFileList = isFileList && url.isLocalFile();
        }
    }
    if (!isFileList) {
        drag->setDropAction(Qt::IgnoreAction);
        drag->ignore();
        return true;
    }
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        raise();
        activateWindow();
        LoadSourceFile(data->urls().first().toLocalFile());
        if (settings_.OptDropCalc) {
            StartCount();
        }
    }
    return true;
}

// ---- Search ----

void ZembroF1::RunSearch(int index) {
    if (!MenuSearch->isChecked()) {
        return;
    }
    const QString s = CmbSearch->currentText();
    if (!s.isEmpty()) {
        QStringList history;
        for (int i = 0; i < CmbSearch->count(); ++i) {
            history << CmbSearch->itemText(i);
        }
        UpdateSearchHistory(history, s);
        CmbSearch->clear();
        CmbSearch->addItems(history);
        CmbSearch->setCurrentIndex(0);
        CmbSearch->setEditText(s);
    }
    for (;;) {
        const QString t = CmbSearch->currentText();
        if (t.isEmpty()) {
            return;
        }
        const QString text = Text1->document()->toRawText();
        QTextCursor cursor = Text1->textCursor();
        const qsizetype caret = cursor.selectionStart();
        const qsizetype found = index == 0
                                    ? FindNextOccurrence(text, t, caret, cursor.selectedText())
                                    : FindPreviousOccurrence(text, t, caret);
        if (found >= 0) {
            cursor.setPosition(static_cast<int>(found));
            cursor.setPosition(static_cast<int>(found + t.size()), QTextCursor::KeepAnchor);
            Text1->setTextCursor(cursor);
            Text1->setFocus();
            return;
        }
        const QString question = FromView(kSearchNotFound) + QStringLiteral("\r\n") +
                                 FromView(index == 0 ? kSearchAgainFromTop : kSearchAgainFromEnd);
        if (Dialogs().ShowMessage(this, question, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes) {
            Text1->setFocus();
            return;
        }
        // Setting the caret outside the text (an empty box) is skipped.
        const qsizetype restart = index == 0 ? 0 : text.size() - 1;
        if (restart >= 0) {
            cursor.setPosition(static_cast<int>(restart));
            Text1->setTextCursor(cursor);
        }
    }
}

void ZembroF1::ApplySearchKeys() {
    const std::string* names[] = {&settings_.FunkKey0, &settings_.FunkKey1};
    for (std::size_t i = 0; i < 2; ++i) {
        const SearchKeyName& row = LookUpSearchKeyName(QString::fromStdString(*names[i]));
        SearchKeyCode[i] = static_cast<std::int16_t>(row.key.code);
        SearchKeyShift[i] = static_cast<std::int16_t>(row.key.shift);
        BtnSearch[i]->setText(RelabelSearchCaption(BtnSearch[i]->text(), row));
        BtnSearch[i]->setToolTip(RelabelSearchToolTip(BtnSearch[i]->toolTip(), row));
    }
}

bool ZembroF1::HandleSearchKey(QKeyEvent* event, bool fromCombo) {
    // Windows sends one key-up after an auto-repeated key; Qt sends one per repeat.
    if (event->isAutoRepeat()) {
        return false;
    }
    const std::array<SearchKey, 2> bindings = {SearchKey{SearchKeyCode[0], SearchKeyShift[0]},
                                               SearchKey{SearchKeyCode[1], SearchKeyShift[1]}};
    switch (SearchActionForKey(SearchKeyFromEvent(*event), bindings,
                               fromCombo ? KeySource::SearchCombo : KeySource::SourceBox)) {
    case SearchAction::Next:
        RunSearch(0);
        return true;
    case SearchAction::Previous:
        RunSearch(1);
        return true;
    case SearchAction::None:
        break;
    }
    return false;
}

bool ZembroF1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (watched == Text1) {
            return HandleSearchKey(static_cast<QKeyEvent*>(event), false);
        }
        if (watched == CmbSearch->lineEdit()) {
            return HandleSearchKey(static_cast<QKeyEvent*>(event), true);
        }
    }
    if (watched == Text1->viewport()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return HandleDrag(event);
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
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
    QCoreApplication::exit(0);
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
    return MenuSearch->isChecked();
}

void ZembroF1::SetSearchBarChecked(bool checked) {
    MenuSearch->setChecked(checked);
    RunLayout();
}

std::vector<std::string> ZembroF1::SearchHistory() {
    std::vector<std::string> entries;
    for (int i = 0; i < CmbSearch->count(); ++i) {
        entries.push_back(CmbSearch->itemText(i).toStdString());
    }
    return entries;
}

void ZembroF1::AppendSearchHistory(const std::string& entry) {
    CmbSearch->addItem(QString::fromStdString(entry));
}

SettingsWindow::SourceBoxFormat ZembroF1::CurrentSourceBoxFormat() {
    const QFont font = Text1->font();
    SourceBoxFormat format;
    format.bold = font.bold();
    format.italic = font.italic();
    format.fontName = font.family().toStdString();
    format.fontSize = static_cast<std::int16_t>(font.pointSize());
    format.strikethru = font.strikeOut();
    format.underline = font.underline();
    format.colour = textColour_;
    return format;
}

} // namespace zembro
