/*
 * Shows the settings record in a fixed-size modal dialog and writes it back only when the user
 * confirms. The constructor builds the controls first and fills them from settings_ second,
 * because filling goes through the control pointers and relies on the signals already being
 * connected. From then on the controls are the working copy: the sample box carries the chosen
 * font, the column labels carry the columns, and two members carry the colour references. The
 * standard, font, colour and folder buttons change this working copy alone, so cancelling leaves
 * settings_ as it was. The OK handler refuses equal search keys before it stores anything.
 */
#include "options/ZembroFo.h"

#include "options/OptionTexts.h"
#include "settings/SettingsIO.h"
#include "ui/Colours.h"
#include "ui/DialogSeam.h"
#include "ui/Pickers.h"
#include "ui/QtText.h"
#include "ui/SearchKeys.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <iterator>
#include <string>

namespace zembro {

namespace {

// A scroll bar holds 81 − column: its top (1) is column 80, its bottom (80) column 1.
constexpr int kScrollMinimum = 1;
constexpr int kScrollMaximum = 80;
constexpr int kScrollDesignValue = 1;
// The same subtraction converts both ways: column 72 gives bar value 81 − 72 = 9, and bar value 9
// gives column 72 again. Moving the bar up lowers its value and so raises the column.
constexpr int kColumnMirror = 81;

// The choices of CmbEncoding, in the order of its items (kEncodingItems).
constexpr platform::EncodingChoice kEncodingChoices[] = {platform::EncodingChoice::Auto,
                                                         platform::EncodingChoice::Cp932,
                                                         platform::EncodingChoice::Utf8};

// Finds the combo item for a stored choice by searching the table that BtnOKClick indexes the
// other way, so both directions follow one order. A choice that is not in the table gives item 0,
// the automatic one.
int EncodingItem(platform::EncodingChoice choice) {
    for (int i = 0; i < static_cast<int>(std::size(kEncodingChoices)); ++i) {
        if (kEncodingChoices[i] == choice) {
            return i;
        }
    }
    return 0;
}

// The dialog's rows below the frames come every 360 twips; the check box of the counting
// rules follows the two calculation check boxes, the rows of the encoding and of the source
// format follow it, then the copybook folders' label and line edit, and the buttons and the
// dialog's height move down by those five rows.
constexpr int kRowPitch = 360;
// The row tops work out to 5040, 5400, 5760, 6120 and 6480 twips. Each is built on the one before,
// so a row put in between moves all the later ones.
constexpr int kCountRulesRowTop = 4680 + kRowPitch;
constexpr int kEncodingRowTop = kCountRulesRowTop + kRowPitch;
constexpr int kSourceFormatRowTop = kEncodingRowTop + kRowPitch;
constexpr int kCopyPathLabelTop = kSourceFormatRowTop + kRowPitch;
constexpr int kCopyPathRowTop = kCopyPathLabelTop + kRowPitch;
// The factor 5 counts the rows added above and has to change with them, here and in the height.
// The buttons start at 5280 + 1800 = 7080 and end at 7455, which leaves 120 twips below them in a
// dialog 7575 high.
constexpr int kButtonTop = 5280 + 5 * kRowPitch;
constexpr int kDialogHeight = 5775 + 5 * kRowPitch;

} // namespace

// The size cannot be changed by the user, since the controls have fixed positions and no layout
// would move them. The width of 3975 twips is the right edge of the frames, 120 + 3735 = 3855,
// plus the same margin of 120.
ZembroFo::ZembroFo(AppSettings& settings, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings) {
    setObjectName(QStringLiteral("ZembroFo"));
    setWindowTitle(FromView(kCaptionZembroFo));
    setModal(true);
    CreateControls();
    // The design size holds every control with its margins; the window frame comes on top.
    setFixedSize(PixelsFromTwips(3975, logicalDpiX()),
                 PixelsFromTwips(kDialogHeight, logicalDpiX()));
    // Comes after CreateControls because it writes through the pointers set there and counts on
    // the bars and check boxes being connected.
    LoadControls();
}

// Positions are relative to the control's parent, so those inside a frame count from the frame's
// corner and not from the dialog's. The horizontal resolution serves both axes, which keeps the
// proportions of the design. At 96 dpi a pixel is 15 twips, so the dialog's width of 3975 becomes
// 265 pixels.
void ZembroFo::PlaceInTwips(QWidget* control, int left, int top, int width, int height) {
    const double dpi = logicalDpiX();
    control->setGeometry(PixelsFromTwips(left, dpi), PixelsFromTwips(top, dpi),
                         PixelsFromTwips(width, dpi), PixelsFromTwips(height, dpi));
}

// Builds one label and combo box pair with the dialog as parent, which owns both. The items keep
// the order of the span, and the callers rely on that when they turn an index into a setting. Both
// controls are returned because the source format row has to enable and disable its label together
// with its combo box.
ZembroFo::ChoiceRow ZembroFo::AddChoiceRow(const char* labelName, std::u16string_view caption,
                                           const char* comboName,
                                           std::span<const std::u16string_view> items, int top) {
    // The label lines up with the check boxes above, the combo box with CmbFKey(0); the combo
    // is 45 twips taller than the label and is centred on the same line.
    auto* label = new QLabel(FromView(caption), this);
    label->setObjectName(QString::fromLatin1(labelName));
    PlaceInTwips(label, 240, top, 1575, 255);
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(comboName));
    for (const std::u16string_view item : items) {
        combo->addItem(FromView(item));
    }
    label->setBuddy(combo);
    PlaceInTwips(combo, 2040, top - 30, 1815, 300);
    return {label, combo};
}

// Creates every control with a parent, so Qt deletes them with the dialog and the raw pointers
// need no cleanup. Controls that other methods use go into members, the rest stay local. No value
// of settings_ is read here.
void ZembroFo::CreateControls() {
    auto* frame1 = new QGroupBox(FromView(kCaptionFrame1), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    PlaceInTwips(frame1, 120, 120, 3735, 1575);

    // Left edges in twips within Frame1, one set for each marker line; the tops and sizes are the
    // same for both.
    struct LineControls {
        int checkLeft;
        int labelLeft;
        int scrollLeft;
    };
    constexpr LineControls kLineControls[] = {{240, 360, 840}, {1560, 1680, 2160}};
    for (int i = 0; i < 2; ++i) {
        // The object names count from 1 while the arrays count from 0, so ChkLinePos[0] is named
        // "ChkLinePos(1)". The search key combo boxes below are named from 0.
        const QString index = QString::number(i + 1);
        ChkLinePos[i] = new QCheckBox(FromView(kCaptionChkLinePos), frame1);
        ChkLinePos[i]->setObjectName(QStringLiteral("ChkLinePos(%1)").arg(index));
        PlaceInTwips(ChkLinePos[i], kLineControls[i].checkLeft, 360, 1095, 300);

        LblLinePos[i] = new QLabel(frame1);
        LblLinePos[i]->setObjectName(QStringLiteral("LblLinePos(%1)").arg(index));
        LblLinePos[i]->setFrameShape(QFrame::Box);
        LblLinePos[i]->setAlignment(Qt::AlignCenter);
        PlaceInTwips(LblLinePos[i], kLineControls[i].labelLeft, 720, 495, 255);

        ScrLinePos[i] = new QScrollBar(Qt::Vertical, frame1);
        ScrLinePos[i]->setObjectName(QStringLiteral("ScrLinePos(%1)").arg(index));
        ScrLinePos[i]->setRange(kScrollMinimum, kScrollMaximum);
        ScrLinePos[i]->setValue(kScrollDesignValue);
        PlaceInTwips(ScrLinePos[i], kLineControls[i].scrollLeft, 720, 255, 255);
        // Connected after the starting value is set, so the label stays empty until LoadControls
        // writes the column. The index is captured by value because the loop variable is gone when
        // the signal arrives.
        connect(ScrLinePos[i], &QScrollBar::valueChanged, this, [this, i] { ScrLinePosChange(i); });
    }

    PicColor = new QFrame(frame1);
    PicColor->setObjectName(QStringLiteral("PicColor"));
    PicColor->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Without this the frame would not paint the Window colour that SetPicColor puts into its
    // palette.
    PicColor->setAutoFillBackground(true);
    PlaceInTwips(PicColor, 2760, 240, 735, 375);

    auto* btnColor = new QPushButton(FromView(kCaptionBtnColor), frame1);
    btnColor->setObjectName(QStringLiteral("BtnColor"));
    PlaceInTwips(btnColor, 2760, 600, 735, 375);
    connect(btnColor, &QPushButton::clicked, this, &ZembroFo::BtnColorClick);

    ChkCOMEPos = new QCheckBox(FromView(kCaptionChkCOMEPos), frame1);
    ChkCOMEPos->setObjectName(QStringLiteral("ChkCOMEPos"));
    PlaceInTwips(ChkCOMEPos, 240, 1160, 3255, 255);

    auto* frame2 = new QGroupBox(FromView(kCaptionFrame2), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    PlaceInTwips(frame2, 120, 1920, 3735, 975);

    Text1 = new QLineEdit(FromView(kTextSample), frame2);
    Text1->setObjectName(QStringLiteral("Text1"));
    // The box is more than a preview: its font is where the choice is kept until BtnOKClick reads
    // it back.
    Text1->setReadOnly(true);
    PlaceInTwips(Text1, 240, 240, 2415, 375);

    auto* btnFont = new QPushButton(FromView(kCaptionBtnFont), frame2);
    btnFont->setObjectName(QStringLiteral("BtnFont"));
    PlaceInTwips(btnFont, 2760, 240, 735, 375);
    connect(btnFont, &QPushButton::clicked, this, &ZembroFo::BtnFontClick);

    auto* label1 = new QLabel(FromView(kCaptionLabel1), frame2);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont adviceFont(FromView(kFontLabel1));
    adviceFont.setPointSizeF(8.25);
    label1->setFont(adviceFont);
    PlaceInTwips(label1, 360, 675, 2655, 255);

    auto* frame3 = new QGroupBox(FromView(kCaptionFrame3), this);
    frame3->setObjectName(QStringLiteral("Frame3"));
    PlaceInTwips(frame3, 120, 3120, 3735, 975);

    auto* label2 = new QLabel(FromView(kCaptionLabel2), frame3);
    label2->setObjectName(QStringLiteral("Label2"));
    PlaceInTwips(label2, 480, 240, 1215, 255);

    auto* label3 = new QLabel(FromView(kCaptionLabel3), frame3);
    label3->setObjectName(QStringLiteral("Label3"));
    PlaceInTwips(label3, 2160, 240, 1215, 255);

    // CmbFKey(1) is the previous-search key on the left, CmbFKey(0) the next-search key.
    constexpr int kComboLefts[] = {1920, 240};
    for (int i = 0; i < 2; ++i) {
        CmbFKey[i] = new QComboBox(frame3);
        CmbFKey[i]->setObjectName(QStringLiteral("CmbFKey(%1)").arg(i));
        // Editable, so a key text that is not in the list can be typed and can also be shown when
        // it comes from the settings. NoInsert keeps typed text from being added to the list on
        // Enter.
        CmbFKey[i]->setEditable(true);
        CmbFKey[i]->setInsertPolicy(QComboBox::NoInsert);
        PlaceInTwips(CmbFKey[i], kComboLefts[i], 480, 1455, 300);
    }

    ChkColCalc = new QCheckBox(FromView(kCaptionChkColCalc), this);
    ChkColCalc->setObjectName(QStringLiteral("ChkColCalc"));
    PlaceInTwips(ChkColCalc, 240, 4320, 2295, 255);

    ChkDropCalc = new QCheckBox(FromView(kCaptionChkDropCalc), this);
    ChkDropCalc->setObjectName(QStringLiteral("ChkDropCalc"));
    PlaceInTwips(ChkDropCalc, 240, 4680, 3015, 255);

    // The compiler rules' check box follows the two calculation check boxes.
    ChkCountRules = new QCheckBox(FromView(kCaptionChkCountRules), this);
    ChkCountRules->setObjectName(QStringLiteral("ChkCountRules"));
    PlaceInTwips(ChkCountRules, 240, kCountRulesRowTop, 3495, 255);

    CmbEncoding = AddChoiceRow("LblEncoding", kCaptionLblEncoding, "CmbEncoding", kEncodingItems,
                               kEncodingRowTop)
                      .combo;
    // The source format is the compiler rules' (the classic rules read fixed format only): it
    // is offered while their check box is on.
    const ChoiceRow sourceFormat =
        AddChoiceRow("LblSourceFormat", kCaptionLblSourceFormat, "CmbSourceFormat",
                     kSourceFormatItems, kSourceFormatRowTop);
    CmbSourceFormat = sourceFormat.combo;
    QLabel* lblSourceFormat = sourceFormat.label;
    const auto offerSourceFormat = [this, lblSourceFormat](bool compilerRules) {
        lblSourceFormat->setEnabled(compilerRules);
        CmbSourceFormat->setEnabled(compilerRules);
    };
    // The signal comes only when the state changes. A new check box is off, so the call below sets
    // the matching start state, and loading a setting that turns the box on then enables the row.
    // Disabling keeps the selected item, and BtnOKClick reads it in either state.
    connect(ChkCountRules, &QCheckBox::toggled, this, offerSourceFormat);
    offerSourceFormat(false);

    // The copybook folders: typed, or appended one at a time with the folder button.
    auto* lblCopyPath = new QLabel(FromView(kCaptionLblCopyPath), this);
    lblCopyPath->setObjectName(QStringLiteral("LblCopyPath"));
    PlaceInTwips(lblCopyPath, 240, kCopyPathLabelTop, 3495, 255);
    TxtCopyPath = new QLineEdit(this);
    TxtCopyPath->setObjectName(QStringLiteral("TxtCopyPath"));
    lblCopyPath->setBuddy(TxtCopyPath);
    // The line edit ends at 3375 and the folder button runs from 3435 to 3855, the right edge of
    // the frames. The button is 30 twips taller and starts 15 higher, so both are centred on one
    // line.
    PlaceInTwips(TxtCopyPath, 240, kCopyPathRowTop - 30, 3135, 300);
    auto* btnCopyPath = new QPushButton(FromView(kCaptionBtnCopyPath), this);
    btnCopyPath->setObjectName(QStringLiteral("BtnCopyPath"));
    PlaceInTwips(btnCopyPath, 3435, kCopyPathRowTop - 45, 420, 330);
    connect(btnCopyPath, &QPushButton::clicked, this, &ZembroFo::BtnCopyPathClick);

    auto* btnDef = new QPushButton(FromView(kCaptionBtnDef), this);
    btnDef->setObjectName(QStringLiteral("BtnDef"));
    PlaceInTwips(btnDef, 120, kButtonTop, 735, 375);
    connect(btnDef, &QPushButton::clicked, this, &ZembroFo::BtnDefClick);

    auto* btnOK = new QPushButton(FromView(kCaptionBtnOK), this);
    btnOK->setObjectName(QStringLiteral("BtnOK"));
    btnOK->setDefault(true);
    PlaceInTwips(btnOK, 2040, kButtonTop, 855, 375);
    connect(btnOK, &QPushButton::clicked, this, &ZembroFo::BtnOKClick);

    // Esc and the close box reject the dialog as this button does.
    auto* btnEnd = new QPushButton(FromView(kCaptionBtnEnd), this);
    btnEnd->setObjectName(QStringLiteral("BtnEnd"));
    PlaceInTwips(btnEnd, 3000, kButtonTop, 855, 375);
    connect(btnEnd, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the controls from settings_. Values the dialog cannot show are handled one by one below,
// so that they either stay in place or fall back to a shown item.
void ZembroFo::LoadControls() {
    // The labels are written before the bars move. A bar that changes value then writes its label
    // again through ScrLinePosChange with the same column, while a bar left alone does not disturb
    // it.
    LblLinePos[0]->setText(QString::number(settings_.OptLinePos1));
    LblLinePos[1]->setText(QString::number(settings_.OptLinePos2));
    ChkLinePos[0]->setChecked(settings_.OptLine1);
    ChkLinePos[1]->setChecked(settings_.OptLine2);
    // A column outside 1–80 has no place on the bar: the bar keeps its design value and the
    // label keeps the column.
    const int columns[] = {settings_.OptLinePos1, settings_.OptLinePos2};
    for (int i = 0; i < 2; ++i) {
        const int value = kColumnMirror - columns[i];
        // Column 72 gives 9 and moves the bar. Column 100 gives −19, which setValue would clamp to
        // 1, and the signal could then replace the label's 100 by 80.
        if (value >= kScrollMinimum && value <= kScrollMaximum) {
            ScrLinePos[i]->setValue(value);
        }
    }

    QFont sample = Text1->font();
    sample.setBold(settings_.TextFontBold);
    sample.setItalic(settings_.TextFontItalic);
    // An empty name or a size of zero or less keeps what the sample box already has; Qt accepts
    // only point sizes above zero.
    if (!settings_.TextFontName.empty()) {
        sample.setFamily(FromUtf8(settings_.TextFontName));
    }
    if (settings_.TextFontSize > 0) {
        sample.setPointSize(settings_.TextFontSize);
    }
    sample.setStrikeOut(settings_.TextFontStrikethru);
    sample.setUnderline(settings_.TextFontUnderline);
    Text1->setFont(sample);
    // A colour that does not read as a number is skipped; the control keeps its own.
    if (const auto colour = ColourReferenceFromText(settings_.TextForeColor)) {
        SetSampleColour(*colour);
    } else {
        // Applies the member's present value again, so the palette and the member agree even when
        // the setting could not be read.
        SetSampleColour(sampleColour_);
    }
    if (const auto colour = ColourReferenceFromText(settings_.PicBackColor)) {
        SetPicColor(*colour);
    } else {
        SetPicColor(picColour_);
    }

    ChkColCalc->setChecked(settings_.OptColCalc);
    ChkDropCalc->setChecked(settings_.OptDropCalc);
    // Turning the box on here also enables the source format row, through the toggled connection
    // made in CreateControls.
    ChkCountRules->setChecked(settings_.OptCountRules == 1);
    ChkCOMEPos->setChecked(settings_.OptCOMEPos);
    CmbEncoding->setCurrentIndex(EncodingItem(settings_.OptEncoding));
    // Any value other than 1 is shown as fixed, so a 7 selects item 0. BtnOKClick makes the same
    // reduction when it decides whether the user changed the item.
    CmbSourceFormat->setCurrentIndex(settings_.OptSourceFormat == 1 ? 1 : 0);
    TxtCopyPath->setText(FromUtf8(settings_.OptCopyPath));

    const std::string* keys[] = {&settings_.FunkKey0, &settings_.FunkKey1};
    for (int i = 0; i < 2; ++i) {
        CmbFKey[i]->clear();
        for (const SearchKeyName& row : kSearchKeyNames) {
            CmbFKey[i]->addItem(FromView(row.name));
        }
        // The text is set after the items because adding the first item to an empty combo box
        // makes that item current. A key that is not in the list still appears, since the box is
        // editable.
        CmbFKey[i]->setCurrentText(FromUtf8(*keys[i]));
    }
}

// Runs when a bar changes value and turns that value back into a column. The label is what
// BtnOKClick stores, so this is the step by which a scroll reaches the settings.
void ZembroFo::ScrLinePosChange(int index) {
    LblLinePos[index]->setText(QString::number(kColumnMirror - ScrLinePos[index]->value()));
}

// Puts the standard values into the controls only; settings_ changes when OK is pressed. The check
// boxes, the font styles and the colours are literals here, so a new default in AppSettings does
// not reach them, while the columns, encoding, folders, font name and size, and keys are taken
// from the record.
void ZembroFo::BtnDefClick() {
    // The standard values are those of a settings record that no file has touched.
    const AppSettings standard;
    ChkLinePos[0]->setChecked(true);
    ScrLinePos[0]->setValue(kColumnMirror - standard.OptLinePos1);
    ChkLinePos[1]->setChecked(true);
    ScrLinePos[1]->setValue(kColumnMirror - standard.OptLinePos2);
    ChkColCalc->setChecked(true);
    ChkDropCalc->setChecked(true);
    ChkCountRules->setChecked(false);
    ChkCOMEPos->setChecked(true);
    CmbEncoding->setCurrentIndex(EncodingItem(standard.OptEncoding));
    // The stored value serves directly as the item index, because the items stand in the order of
    // the values 0 and 1.
    CmbSourceFormat->setCurrentIndex(standard.OptSourceFormat);
    TxtCopyPath->setText(FromUtf8(standard.OptCopyPath));
    SetPicColor(kSystemColourButtonFace);

    QFont sample = Text1->font();
    sample.setBold(false);
    sample.setItalic(false);
    sample.setFamily(FromUtf8(standard.TextFontName));
    sample.setPointSize(standard.TextFontSize);
    sample.setStrikeOut(false);
    sample.setUnderline(false);
    Text1->setFont(sample);
    SetSampleColour(kSystemColourWindowText);

    CmbFKey[0]->setCurrentText(FromUtf8(standard.FunkKey0));
    CmbFKey[1]->setCurrentText(FromUtf8(standard.FunkKey1));
}

// Appends one folder to the list, which is separated by semicolons. With "C:/a;D:/b" in the box
// the picker starts in D:/b, and choosing E:/c gives "C:/a;D:/b;E:/c".
void ZembroFo::BtnCopyPathClick() {
    // The picker starts in the last folder of the list, else in that of the last loaded file.
    const QStringList folders = TxtCopyPath->text().split(u';', Qt::SkipEmptyParts);
    const QString start =
        folders.isEmpty() ? FromUtf8(settings_.OptPath) : folders.last().trimmed();
    const QString folder = Dialogs().ShowFolderDialog(this, FromView(kCaptionLblCopyPath), start);
    // An empty result means no folder was chosen, and the text stays exactly as typed.
    if (folder.isEmpty()) {
        return;
    }
    QString text = TxtCopyPath->text().trimmed();
    // A separator is added only between entries: an empty box gets the bare folder, and a list
    // that already ends in a semicolon gets no second one.
    if (!text.isEmpty() && !text.endsWith(u';')) {
        text += u';';
    }
    TxtCopyPath->setText(text + folder);
}

// Checks the keys, then copies the whole working copy into settings_ and closes the dialog as
// accepted. The check stands before the first assignment, so a refused dialog stays open with
// settings_ untouched. Two empty keys count as equal too.
void ZembroFo::BtnOKClick() {
    // Exact comparison: "F3" and "f3" pass here.
    if (CmbFKey[0]->currentText() == CmbFKey[1]->currentText()) {
        Dialogs().ShowMessage(this, FromView(kMessageDuplicateKeys), MessageIcon::Warning,
                              MessageButtons::Ok);
        return;
    }
    // The labels, not the bars, hold the columns: a column outside 1–80 stays as loaded.
    if (const auto column = ReadInt16Text(LblLinePos[0]->text().toStdString())) {
        settings_.OptLinePos1 = *column;
    }
    if (const auto column = ReadInt16Text(LblLinePos[1]->text().toStdString())) {
        settings_.OptLinePos2 = *column;
    }
    settings_.OptLine1 = ChkLinePos[0]->isChecked();
    settings_.OptLine2 = ChkLinePos[1]->isChecked();
    settings_.OptColCalc = ChkColCalc->isChecked();
    settings_.OptDropCalc = ChkDropCalc->isChecked();
    settings_.OptCountRules = ChkCountRules->isChecked() ? 1 : 0;
    settings_.OptCOMEPos = ChkCOMEPos->isChecked();
    // A combo box with nothing selected has index −1; the clamp turns it into 0 and keeps the
    // index inside the table.
    settings_.OptEncoding = kEncodingChoices[std::clamp(
        CmbEncoding->currentIndex(), 0, static_cast<int>(std::size(kEncodingChoices)) - 1)];
    // A value the dialog does not offer (a file's 7) stays as loaded while fixed is shown.
    const std::int16_t sourceFormat = CmbSourceFormat->currentIndex() == 1 ? 1 : 0;
    // Compares what is shown now with what was shown for the stored value. A stored 7 was shown as
    // item 0: left there, 0 equals 0 and the 7 stays; switched to free, 1 differs from 0 and a 1
    // is stored.
    if (sourceFormat != (settings_.OptSourceFormat == 1 ? 1 : 0)) {
        settings_.OptSourceFormat = sourceFormat;
    }
    settings_.OptCopyPath = TxtCopyPath->text().toStdString();

    // The font comes from the sample box, where LoadControls, BtnDefClick and BtnFontClick all put
    // it.
    const QFont sample = Text1->font();
    settings_.TextFontBold = sample.bold();
    settings_.TextFontItalic = sample.italic();
    settings_.TextFontName = sample.family().toStdString();
    settings_.TextFontSize = static_cast<std::int16_t>(WholePointSize(sample.pointSizeF()));
    settings_.TextFontStrikethru = sample.strikeOut();
    settings_.TextFontUnderline = sample.underline();
    // The colours are stored as the decimal text of their references, the form that LoadControls
    // gives to ColourReferenceFromText.
    settings_.TextForeColor = std::to_string(sampleColour_);
    settings_.PicBackColor = std::to_string(picColour_);
    settings_.FunkKey0 = CmbFKey[0]->currentText().toStdString();
    settings_.FunkKey1 = CmbFKey[1]->currentText().toStdString();
    accept();
}

void ZembroFo::BtnColorClick() {
    const std::int32_t chosen = Dialogs().ShowColorDialog(this, picColour_);
    // The picker reports −1 when no colour was chosen, and the present colour then stays.
    if (chosen != -1) {
        SetPicColor(chosen);
    }
}

// Hands the sample's present font and colour to the font picker as its starting point and applies
// the answer to the sample alone. Without an answer nothing changes.
void ZembroFo::BtnFontClick() {
    const QFont sample = Text1->font();
    FontRequest request;
    request.faceName = sample.family();
    request.colour = sampleColour_;
    request.size = WholePointSize(sample.pointSizeF());
    request.bold = sample.bold();
    request.italic = sample.italic();
    request.strikethrough = sample.strikeOut();
    request.underline = sample.underline();
    const std::optional<FontChoice> choice = Dialogs().ShowFontDialog(this, request);
    if (!choice) {
        return;
    }
    // Starts from the old font so that properties the picker does not return are carried over.
    QFont font = sample;
    font.setBold(choice->bold);
    font.setItalic(choice->italic);
    font.setFamily(choice->faceName);
    if (choice->size > 0) {
        font.setPointSize(choice->size);
    }
    font.setStrikeOut(choice->strikethrough);
    font.setUnderline(choice->underline);
    Text1->setFont(font);
    SetSampleColour(choice->colour);
}

// Keeps the reference itself in the member and converts it only for display, so BtnOKClick stores
// the reference and not the colour it was resolved to. All changes to the swatch go through here,
// which keeps the member and the display in step.
void ZembroFo::SetPicColor(std::int32_t reference) {
    picColour_ = reference;
    QPalette palette = PicColor->palette();
    palette.setColor(QPalette::Window, ColourFromReference(reference));
    PicColor->setPalette(palette);
}

void ZembroFo::SetSampleColour(std::int32_t reference) {
    sampleColour_ = reference;
    // Works on a copy of the palette and changes one role, so the other colours stay; the box
    // repaints once the copy is set back. Text is the role a line edit draws its characters in.
    QPalette palette = Text1->palette();
    palette.setColor(QPalette::Text, ColourFromReference(reference));
    Text1->setPalette(palette);
}

} // namespace zembro
