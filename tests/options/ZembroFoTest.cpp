/*
 * Drives the options dialog through its controls, found by object name, and compares what it shows
 * with what it writes back into an AppSettings. A test fills the settings, builds a ZembroFo on
 * them, sends clicks and keys, then reads the same settings object again; only an accepted dialog
 * is expected to change it. The fixture puts a FakeDialogs in place of message boxes and of the
 * folder, font and colour pickers, so answers must be queued before the click that asks for them.
 * Columns run against the scroll bar values and colours are numbers with red in the lowest byte,
 * so several expected values are conversions of the loaded ones.
 */
#include "options/ZembroFo.h"

#include "options/OptionTexts.h"
#include "tests/settings/IniTestSupport.h"
#include "tests/support/FakeDialogs.h"
#include "ui/Colours.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace zembro {
namespace {

// Settings that differ from the standard values in every field.
AppSettings NonStandardSettings() {
    AppSettings s;
    s.OptLine1 = false;
    s.OptLine2 = false;
    s.OptPath = "/work/src/";
    // Both columns lie within 1 to 80, the span the scroll bars can show, so loading them moves
    // the bars.
    s.OptLinePos1 = 12;
    s.OptLinePos2 = 60;
    s.OptColCalc = false;
    s.OptDropCalc = false;
    s.OptCOMEPos = false;
    s.OptCountRules = 1;
    s.TextFontBold = true;
    s.TextFontItalic = true;
    s.TextFontName = "IPAMincho";
    s.TextFontSize = 14;
    s.TextFontStrikethru = true;
    s.TextFontUnderline = true;
    // Colours are kept as decimal text: 255 is 0x0000FF, which is pure red, and 65280 is 0x00FF00,
    // pure green.
    s.TextForeColor = "255";
    s.PicBackColor = "65280";
    // The two keys have to differ, or OK would warn about equal keys and store nothing.
    s.FunkKey0 = "F4";
    s.FunkKey1 = "Shift + F1";
    s.OptEncoding = platform::EncodingChoice::Utf8;
    s.OptCopyPath = "/lib/a;/lib/b";
    return s;
}

class ZembroFoTest : public ::testing::Test {
protected:
    // The fake is installed through a plain pointer to a member of the fixture. TearDown takes it
    // out again before the fixture is destroyed, so no later test can reach a dead object.
    void SetUp() override { SetDialogs(&dialogs_); }
    void TearDown() override { SetDialogs(nullptr); }

    // Finds a control by type and object name. A missing one is reported with EXPECT because the
    // ASSERT macros need a function that returns void. Callers use the pointer at once, so
    // renaming a control in the dialog means changing the name here too.
    template <typename T> static T* Control(ZembroFo& dlg, const char* name) {
        T* control = dlg.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The click is handled before this returns, so a test can check the dialog, the settings and
    // the recorded requests on the next line.
    static void Click(ZembroFo& dlg, const char* button) {
        QTest::mouseClick(Control<QPushButton>(dlg, button), Qt::LeftButton);
    }
    // Reads the label and not the scroll bar, because the label also shows columns that the bar
    // cannot reach, such as 200.
    static QString Column(ZembroFo& dlg, int line) {
        const QString name = QStringLiteral("LblLinePos(%1)").arg(line);
        return dlg.findChild<QLabel*>(name)->text();
    }
    // Presses an arrow of a scroll bar where the style draws it.
    static void ClickArrow(QScrollBar* bar, QStyle::SubControl arrow) {
        // QScrollBar fills such an option itself only in a protected method, so it is rebuilt here
        // from the bar's public getters. initFrom sets just the general widget state; without the
        // range, value and orientation the style could not place the arrows.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.subControls = QStyle::SC_All;
        const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar);
        // A style that draws no such arrow gives an invalid rectangle. The assertion then leaves
        // this helper only; the calling test carries on and its column check fails as well.
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    }

    // The options dialog opens no Open dialog, and a picker only where a test scripts it.
    testing::FakeDialogs dialogs_{testing::FakeDialogs::Unscripted::Fail};
};

TEST_F(ZembroFoTest, LoadShowsTheSettings) {
    // The dialog writes to this object on OK, so it is declared first and outlives the dialog.
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);

    EXPECT_EQ(Column(dlg, 1), "12");
    EXPECT_EQ(Column(dlg, 2), "60");
    // The bar runs against the column, with value = 81 - column: column 12 gives 69 and column 60
    // gives 21. Its top, value 1, is therefore column 80.
    EXPECT_EQ(Control<QScrollBar>(dlg, "ScrLinePos(1)")->value(), 69);
    EXPECT_EQ(Control<QScrollBar>(dlg, "ScrLinePos(2)")->value(), 21);
    EXPECT_FALSE(Control<QCheckBox>(dlg, "ChkLinePos(1)")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dlg, "ChkLinePos(2)")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dlg, "ChkColCalc")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dlg, "ChkDropCalc")->isChecked());
    EXPECT_FALSE(Control<QCheckBox>(dlg, "ChkCOMEPos")->isChecked());
    EXPECT_EQ(Control<QComboBox>(dlg, "CmbEncoding")->currentText(), "UTF-8");
    EXPECT_TRUE(Control<QCheckBox>(dlg, "ChkCountRules")->isChecked());
    EXPECT_EQ(Control<QCheckBox>(dlg, "ChkCountRules")->text(), FromView(kCaptionChkCountRules));
    EXPECT_EQ(Control<QLineEdit>(dlg, "TxtCopyPath")->text(), "/lib/a;/lib/b");

    const QFont sample = Control<QLineEdit>(dlg, "Text1")->font();
    // The sample field doubles as the store for the chosen font, which OK reads back, so its font
    // has to match the settings in name, size and style.
    EXPECT_EQ(sample.family(), "IPAMincho");
    EXPECT_EQ(sample.pointSize(), 14);
    EXPECT_TRUE(sample.bold());
    EXPECT_TRUE(sample.italic());
    EXPECT_TRUE(sample.strikeOut());
    EXPECT_TRUE(sample.underline());
    EXPECT_EQ(dlg.SampleColourReference(), 255);
    // The number holds red in its low byte, green in the next and blue in the third, the reverse
    // of the usual RRGGBB order. So 255 must paint red, and 65280 below must paint green.
    EXPECT_EQ(Control<QLineEdit>(dlg, "Text1")->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(dlg.PicColorReference(), 65280);
    EXPECT_EQ(Control<QFrame>(dlg, "PicColor")->palette().color(QPalette::Window),
              QColor(0, 255, 0));

    const QStringList names = {"F1",         "F2",         "F3",         "F4",
                               "Shift + F1", "Shift + F2", "Shift + F3", "Shift + F4"};
    for (const char* name : {"CmbFKey(0)", "CmbFKey(1)"}) {
        QComboBox* combo = Control<QComboBox>(dlg, name);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        EXPECT_EQ(items, names) << name;
        // Editable, so that a key text missing from the list can still be typed and stored.
        EXPECT_TRUE(combo->isEditable()) << name;
    }
    EXPECT_EQ(Control<QComboBox>(dlg, "CmbFKey(0)")->currentText(), "F4");
    EXPECT_EQ(Control<QComboBox>(dlg, "CmbFKey(1)")->currentText(), "Shift + F1");
}

TEST_F(ZembroFoTest, StandardThenOkStoresTheStandardValues) {
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    // This button only refills the controls; the settings keep their old values until OK is
    // pressed.
    Click(dlg, "BtnDef");
    Click(dlg, "BtnOK");

    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_FALSE(dlg.isVisible());
    AppSettings expected;            // the standard values
    expected.OptPath = "/work/src/"; // OK never touches the folder
    testing::ExpectSameSettings(settings, expected);
    // Spelled out as literals, since the comparison above takes its expected values from
    // AppSettings itself and would not notice a changed default.
    EXPECT_EQ(settings.TextFontName, "ＭＳ ゴシック");
    EXPECT_EQ(settings.TextForeColor, "-2147483640");
    EXPECT_EQ(settings.PicBackColor, "-2147483633");
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(ZembroFoTest, TheEncodingComboOffersTheThreeChoicesAndOkStoresTheChosenOne) {
    AppSettings settings;
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    QComboBox* combo = Control<QComboBox>(dlg, "CmbEncoding");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    EXPECT_EQ(items, QStringList({"自動判定", "Shift_JIS", "UTF-8"}));
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(Control<QLabel>(dlg, "LblEncoding")->text(), "ﾌｧｲﾙの文字ｺｰﾄﾞ");
    EXPECT_EQ(combo->currentText(), "自動判定");

    // The user steps through the list with the arrow keys on the combo box.
    const std::pair<int, platform::EncodingChoice> steps[] = {
        {1, platform::EncodingChoice::Cp932},
        {2, platform::EncodingChoice::Utf8},
    };
    // A fresh dialog for each choice starts again on the first entry, so the count of Down presses
    // equals the index reached: one gives Shift_JIS, two give UTF-8.
    for (const auto& [downs, choice] : steps) {
        AppSettings chosen;
        ZembroFo each(chosen, nullptr);
        each.show();
        QComboBox* box = Control<QComboBox>(each, "CmbEncoding");
        for (int i = 0; i < downs; ++i) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        Click(each, "BtnOK");
        EXPECT_EQ(chosen.OptEncoding, choice) << downs;
    }
}

// The source format is the compiler rules': offered while their box is ticked, 固定形式 (0) or
// ﾌﾘｰ形式 (1), stored on OK; 標準 sets it back to fixed.
TEST_F(ZembroFoTest, TheSourceFormatComboIsOfferedForTheCompilerRulesAndOkStoresIt) {
    AppSettings settings;
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    QComboBox* combo = Control<QComboBox>(dlg, "CmbSourceFormat");
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    EXPECT_EQ(items, QStringList({"固定形式", "ﾌﾘｰ形式"}));
    EXPECT_EQ(Control<QLabel>(dlg, "LblSourceFormat")->text(), "ｿｰｽ形式");
    EXPECT_FALSE(combo->isEditable());
    EXPECT_FALSE(combo->isEnabled()) << "the classic rules read fixed format only";
    QCheckBox* rules = Control<QCheckBox>(dlg, "ChkCountRules");
    // Clicks 4 pixels in from the left edge, at the tick box itself; without a position mouseClick
    // would aim at the centre of the widget.
    QTest::mouseClick(rules, Qt::LeftButton, {}, QPoint(4, rules->height() / 2));
    ASSERT_TRUE(combo->isEnabled());
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "ﾌﾘｰ形式");
    Click(dlg, "BtnOK");
    EXPECT_EQ(settings.OptCountRules, 1);
    EXPECT_EQ(settings.OptSourceFormat, 1);

    // Loaded as free, shown as free; 標準 sets it back to fixed.
    ZembroFo again(settings, nullptr);
    again.show();
    EXPECT_EQ(Control<QComboBox>(again, "CmbSourceFormat")->currentText(), "ﾌﾘｰ形式");
    // One press resets two linked settings: the format goes back to fixed and the compiler rules
    // are switched off, so both are stored as 0 below.
    Click(again, "BtnDef");
    EXPECT_EQ(Control<QComboBox>(again, "CmbSourceFormat")->currentText(), "固定形式");
    Click(again, "BtnOK");
    EXPECT_EQ(settings.OptSourceFormat, 0);
    EXPECT_EQ(settings.OptCountRules, 0);
}

// The copybook folders: typed into the line edit, or appended one at a time through the folder
// picker (which starts in the last folder listed); stored on OK; 標準 empties them.
TEST_F(ZembroFoTest, TheCopybookFoldersAreTypedOrAppendedAndOkStoresThem) {
    AppSettings settings;
    // While no copybook folder is listed, the picker starts in this folder; afterwards it starts
    // in the last one listed.
    settings.OptPath = "/work/src/";
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    EXPECT_EQ(Control<QLabel>(dlg, "LblCopyPath")->text(), "ｺﾋﾟｰ句の検索ﾌｫﾙﾀﾞ");
    QLineEdit* edit = Control<QLineEdit>(dlg, "TxtCopyPath");
    EXPECT_EQ(edit->text(), "");

    // The third pick is cancelled (an empty answer).
    dialogs_.folderAnswers = {QStringLiteral("/srv/copylib"), QStringLiteral("/home/u/共通"),
                              QString()};
    Click(dlg, "BtnCopyPath");
    Click(dlg, "BtnCopyPath");
    ASSERT_EQ(dialogs_.folderRequests.size(), 2u);
    EXPECT_EQ(dialogs_.folderRequests[0].title, "ｺﾋﾟｰ句の検索ﾌｫﾙﾀﾞ");
    EXPECT_EQ(dialogs_.folderRequests[0].initialDir, "/work/src/");
    EXPECT_EQ(dialogs_.folderRequests[1].initialDir, "/srv/copylib");
    EXPECT_EQ(edit->text(), "/srv/copylib;/home/u/共通");
    // A cancelled picker changes nothing; typed text is kept as typed.
    Click(dlg, "BtnCopyPath");
    EXPECT_EQ(edit->text(), "/srv/copylib;/home/u/共通");
    edit->setFocus();
    // Moves the cursor behind the last folder, so the typed text is appended and not inserted
    // elsewhere. The separator is typed too, whereas the picker button adds its own.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, ";lib");
    Click(dlg, "BtnOK");
    EXPECT_EQ(settings.OptCopyPath, "/srv/copylib;/home/u/共通;lib");

    ZembroFo again(settings, nullptr);
    again.show();
    Click(again, "BtnDef");
    EXPECT_EQ(Control<QLineEdit>(again, "TxtCopyPath")->text(), "");
    Click(again, "BtnOK");
    EXPECT_EQ(settings.OptCopyPath, "");
}

// The rules box stores 1 when ticked and 0 when not; an unknown value shows as unticked.
TEST_F(ZembroFoTest, CountRulesBoxStoresOneOrZero) {
    // With 7 loaded the box starts unticked, so one click ticks it and OK stores 1. A known value
    // flips: 0 becomes 1 and 1 becomes 0.
    const struct {
        std::int16_t loaded;
        bool shown;
        std::int16_t storedAfterClick;
    } cases[] = {{0, false, 1}, {1, true, 0}, {7, false, 1}};
    for (const auto& c : cases) {
        AppSettings settings;
        settings.OptCountRules = c.loaded;
        ZembroFo dlg(settings, nullptr);
        dlg.show();
        QCheckBox* box = Control<QCheckBox>(dlg, "ChkCountRules");
        EXPECT_EQ(box->isChecked(), c.shown) << c.loaded;
        QTest::mouseClick(box, Qt::LeftButton);
        Click(dlg, "BtnOK");
        EXPECT_EQ(settings.OptCountRules, c.storedAfterClick) << c.loaded;
    }
}

TEST_F(ZembroFoTest, CancelEscapeAndTheCloseBoxStoreNothing) {
    const std::vector<std::pair<const char*, std::function<void(ZembroFo&)>>> closes = {
        {"cancel button", [](ZembroFo& dlg) { Click(dlg, "BtnEnd"); }},
        {"Esc", [](ZembroFo& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
        {"close box", [](ZembroFo& dlg) { dlg.close(); }},
    };
    for (const auto& [name, close] : closes) {
        AppSettings settings = NonStandardSettings();
        ZembroFo dlg(settings, nullptr);
        dlg.show();
        // Leaves changes waiting in the controls. Without them a dialog that wrongly stored on
        // closing would write back the same values, and the comparison below would still pass.
        Click(dlg, "BtnDef");
        close(dlg);
        EXPECT_FALSE(dlg.isVisible()) << name;
        EXPECT_EQ(dlg.result(), QDialog::Rejected) << name;
        testing::ExpectSameSettings(settings, NonStandardSettings());
    }
}

TEST_F(ZembroFoTest, EnterPressesOkWhereverTheFocusIs) {
    const char* focusNames[] = {"ChkColCalc", "CmbFKey(0)", "CmbFKey(1)", "Text1"};
    for (const char* focusName : focusNames) {
        AppSettings settings = NonStandardSettings();
        ZembroFo dlg(settings, nullptr);
        dlg.show();
        dlg.activateWindow();
        // The loaded value is false, so finding true afterwards shows that Enter stored the
        // controls and did not merely close the window.
        Control<QCheckBox>(dlg, "ChkColCalc")->setChecked(true);
        QWidget* focus = Control<QWidget>(dlg, focusName);
        // In an editable combo box the keyboard focus belongs to the inner line edit, so the key
        // is sent there, as it would be for a user.
        if (auto* combo = qobject_cast<QComboBox*>(focus)) {
            focus = combo->lineEdit();
        }
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted) << focusName;
        EXPECT_TRUE(settings.OptColCalc) << focusName;
    }
}

TEST_F(ZembroFoTest, EqualKeysWarnAndKeepTheDialogOpen) {
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    Control<QComboBox>(dlg, "CmbFKey(0)")->setCurrentText("F3");
    Control<QComboBox>(dlg, "CmbFKey(1)")->setCurrentText("F3");
    // An unrelated change made alongside the equal keys. The settings must stay as loaded after
    // the warning, so a refused OK may not store even the valid fields.
    Control<QCheckBox>(dlg, "ChkLinePos(1)")->setChecked(true);
    Click(dlg, "BtnOK");

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, FromView(kMessageDuplicateKeys));
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs_.messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(dlg.isVisible());
    testing::ExpectSameSettings(settings, NonStandardSettings());

    Control<QComboBox>(dlg, "CmbFKey(1)")->setCurrentText("F2");
    Click(dlg, "BtnOK");
    // Still one message: the corrected keys bring no second warning, and the pending tick is now
    // stored together with them.
    EXPECT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(settings.FunkKey0, "F3");
    EXPECT_EQ(settings.FunkKey1, "F2");
    EXPECT_TRUE(settings.OptLine1);
}

TEST_F(ZembroFoTest, KeysThatDifferInLetterCaseOnlyPass) {
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);
    dlg.show();
    QComboBox* next = Control<QComboBox>(dlg, "CmbFKey(0)");
    QComboBox* previous = Control<QComboBox>(dlg, "CmbFKey(1)");
    // The loaded key text has to go first, or the typed letters would be added to it.
    next->lineEdit()->clear();
    QTest::keyClicks(next->lineEdit(), "F3");
    previous->lineEdit()->clear();
    QTest::keyClicks(previous->lineEdit(), "f3");
    Click(dlg, "BtnOK");
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(settings.FunkKey0, "F3");
    // The text equals the list entry F3 apart from case. It must be stored as typed, neither taken
    // for a duplicate nor replaced by the list's spelling.
    EXPECT_EQ(settings.FunkKey1, "f3");
}

TEST_F(ZembroFoTest, ScrollBarArrowsMoveTheColumn) {
    struct Case {
        std::int16_t column;
        QStyle::SubControl arrow;
        const char* shown;
    };
    const Case cases[] = {
        {7, QStyle::SC_ScrollBarSubLine, "8"},   // the upper arrow raises the column
        {7, QStyle::SC_ScrollBarAddLine, "6"},   // the lower arrow lowers it
        {80, QStyle::SC_ScrollBarSubLine, "80"}, // already at the top
        {1, QStyle::SC_ScrollBarAddLine, "1"},   // already at the bottom
    };
    // Column 7 sits at bar value 74. The upper arrow lowers that to 73, which is column 8; the
    // lower arrow raises it to 75, which is column 6. Columns 80 and 1 are the bar's two ends, so
    // the value cannot move further.
    for (const Case& c : cases) {
        AppSettings settings;
        settings.OptLinePos1 = c.column;
        ZembroFo dlg(settings, nullptr);
        dlg.show();
        ClickArrow(Control<QScrollBar>(dlg, "ScrLinePos(1)"), c.arrow);
        EXPECT_EQ(Column(dlg, 1), c.shown) << c.column;
        Click(dlg, "BtnOK");
        EXPECT_EQ(settings.OptLinePos1, QString(c.shown).toInt()) << c.column;
        EXPECT_EQ(settings.OptLinePos2, 73) << c.column;
    }
}

TEST_F(ZembroFoTest, AColumnOutsideTheBarIsKeptUnlessTheBarMoves) {
    // By 81 - column these would need bar values 81, -119 and 86, all outside 1 to 80. The label
    // shows the loaded number while the bar stays at 1, and OK must not put the bar's column 80 in
    // place of a number the user never touched.
    for (const std::int16_t column : {std::int16_t{0}, std::int16_t{200}, std::int16_t{-5}}) {
        AppSettings settings;
        settings.OptLinePos1 = column;
        settings.OptLinePos2 = column;
        ZembroFo dlg(settings, nullptr);
        dlg.show();
        EXPECT_EQ(Column(dlg, 1), QString::number(column));
        EXPECT_EQ(Control<QScrollBar>(dlg, "ScrLinePos(1)")->value(), 1);
        // Line 2's bar moves one step down from its design value: column 79.
        ClickArrow(Control<QScrollBar>(dlg, "ScrLinePos(2)"), QStyle::SC_ScrollBarAddLine);
        Click(dlg, "BtnOK");
        EXPECT_EQ(settings.OptLinePos1, column);
        EXPECT_EQ(settings.OptLinePos2, 79) << column;
    }
}

TEST_F(ZembroFoTest, SampleSizesAreStoredToTheNearestWholePoint) {
    // A half goes to the even neighbour, so 10.5 is stored as 10 but 11.5 as 12. Rounding halves
    // upwards would break the 10.5 case.
    const std::pair<double, int> sizes[] = {{9.75, 10}, {10.5, 10}, {11.5, 12}, {9.0, 9}};
    for (const auto& [size, stored] : sizes) {
        AppSettings settings;
        ZembroFo dlg(settings, nullptr);
        QLineEdit* sample = Control<QLineEdit>(dlg, "Text1");
        QFont font = sample->font();
        font.setPointSizeF(size);
        sample->setFont(font);
        Click(dlg, "BtnOK");
        EXPECT_EQ(settings.TextFontSize, stored) << size;
    }
}

TEST_F(ZembroFoTest, ColourPickerStartsOnTheSwatchAndACancelChangesNothing) {
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);
    // The answer -1 stands for a cancelled picker; the colour on the second press is the one
    // taken.
    dialogs_.colourAnswers = {-1, 0x00123456};
    Click(dlg, "BtnColor");
    EXPECT_EQ(dlg.PicColorReference(), 65280);
    Click(dlg, "BtnColor");
    EXPECT_EQ(dlg.PicColorReference(), 0x00123456);
    // 0x00123456 read from the low byte up is red 0x56, green 0x34, blue 0x12.
    EXPECT_EQ(Control<QFrame>(dlg, "PicColor")->palette().color(QPalette::Window),
              QColor(0x56, 0x34, 0x12));
    // Both requests start from 65280, because the cancelled first one left the swatch as it was.
    EXPECT_EQ(dialogs_.colourRequests, (std::vector<std::int32_t>{65280, 65280}));
    Click(dlg, "BtnOK");
    // Stored as decimal text again, here 1193046.
    EXPECT_EQ(settings.PicBackColor, std::to_string(0x00123456));
}

TEST_F(ZembroFoTest, FontPickerStartsOnTheSampleAndACancelChangesNothing) {
    AppSettings settings = NonStandardSettings();
    ZembroFo dlg(settings, nullptr);
    QLineEdit* sample = Control<QLineEdit>(dlg, "Text1");
    QFont start = sample->font();
    // A size between two whole points shows two things: the picker is asked for 10, rounded as on
    // OK, while a cancel leaves the sample at exactly 10.5.
    start.setPointSizeF(10.5);
    sample->setFont(start);

    FontChoice choice;
    choice.faceName = "IPAGothic";
    choice.size = 12;
    choice.bold = false;
    choice.italic = false;
    choice.strikethrough = false;
    // The one style that stays on. Bold, italic and strikethrough are switched off by this choice,
    // so the result shows that each style is taken from the answer.
    choice.underline = true;
    choice.colour = 0x00FF0000;
    dialogs_.fontAnswers = {std::nullopt, choice};

    Click(dlg, "BtnFont");
    ASSERT_EQ(dialogs_.fontRequests.size(), 1u);
    // Read before the second press, which can add to the list this reference points into.
    const FontRequest& request = dialogs_.fontRequests[0];
    EXPECT_EQ(request.faceName, "IPAMincho");
    EXPECT_EQ(request.colour, 255);
    EXPECT_EQ(request.size, 10);
    EXPECT_TRUE(request.bold);
    EXPECT_TRUE(request.italic);
    EXPECT_TRUE(request.strikethrough);
    EXPECT_TRUE(request.underline);
    EXPECT_EQ(sample->font(), start);
    EXPECT_EQ(dlg.SampleColourReference(), 255);

    Click(dlg, "BtnFont");
    EXPECT_EQ(sample->font().family(), "IPAGothic");
    EXPECT_EQ(sample->palette().color(QPalette::Text), QColor(0, 0, 255));
    Click(dlg, "BtnOK");
    EXPECT_EQ(settings.TextFontName, "IPAGothic");
    EXPECT_EQ(settings.TextFontSize, 12);
    EXPECT_FALSE(settings.TextFontBold);
    EXPECT_FALSE(settings.TextFontItalic);
    EXPECT_FALSE(settings.TextFontStrikethru);
    EXPECT_TRUE(settings.TextFontUnderline);
    EXPECT_EQ(settings.TextForeColor, std::to_string(0x00FF0000));
}

TEST_F(ZembroFoTest, UnreadableColoursAreSkippedAndTheRestLoads) {
    AppSettings settings = NonStandardSettings();
    // Neither text reads as a number. Each colour then stays at its system constant, and loading
    // goes on to the columns and keys.
    settings.TextForeColor = "red";
    settings.PicBackColor = "";
    ZembroFo dlg(settings, nullptr);
    EXPECT_EQ(dlg.SampleColourReference(), kSystemColourWindowText);
    EXPECT_EQ(dlg.PicColorReference(), kSystemColourButtonFace);
    EXPECT_EQ(Column(dlg, 2), "60");
    EXPECT_EQ(Control<QComboBox>(dlg, "CmbFKey(1)")->currentText(), "Shift + F1");
}

TEST_F(ZembroFoTest, ControlsSitAtTheirDesignPlaces) {
    AppSettings settings;
    ZembroFo dlg(settings, nullptr);
    const double dpi = dlg.logicalDpiX();
    // Places are given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so 120 becomes 8
    // pixels and 3735 becomes 249. Left, top, width and height are rounded one by one, with the
    // horizontal dpi used for both directions, and the dialog has to round the same way to match
    // at other scales.
    const auto px = [dpi](int twips) { return qRound(twips * dpi / 1440.0); };
    struct Case {
        const char* name;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"Frame1", 120, 120, 3735, 1575},
        {"ChkLinePos(1)", 240, 360, 1095, 300},
        {"LblLinePos(2)", 1680, 720, 495, 255},
        {"ScrLinePos(2)", 2160, 720, 255, 255},
        {"PicColor", 2760, 240, 735, 375},
        {"ChkCOMEPos", 240, 1160, 3255, 255},
        {"Frame2", 120, 1920, 3735, 975},
        {"Text1", 240, 240, 2415, 375},
        {"Label1", 360, 675, 2655, 255},
        {"Frame3", 120, 3120, 3735, 975},
        {"CmbFKey(0)", 1920, 480, 1455, 300},
        {"CmbFKey(1)", 240, 480, 1455, 300},
        {"ChkDropCalc", 240, 4680, 3015, 255},
        // The rules' check box and the rows of the encoding and of the source format below the
        // check boxes move the buttons down by three rows of 360.
        {"ChkCountRules", 240, 5040, 3495, 255},
        {"LblEncoding", 240, 5400, 1575, 255},
        {"CmbEncoding", 2040, 5370, 1815, 300},
        {"LblSourceFormat", 240, 5760, 1575, 255},
        {"CmbSourceFormat", 2040, 5730, 1815, 300},
        {"LblCopyPath", 240, 6120, 3495, 255},
        {"TxtCopyPath", 240, 6450, 3135, 300},
        {"BtnCopyPath", 3435, 6435, 420, 330},
        {"BtnDef", 120, 7080, 735, 375},
        {"BtnOK", 2040, 7080, 855, 375},
        {"BtnEnd", 3000, 7080, 855, 375},
    };
    for (const Case& c : cases) {
        QWidget* control = dlg.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->geometry(), QRect(px(c.left), px(c.top), px(c.width), px(c.height)))
            << c.name;
    }
    // Leaves a margin of 120 beyond the last controls: 3000 + 855 + 120 = 3975 across and 7080 +
    // 375 + 120 = 7575 down. A new row that moves the buttons has to raise the height by the same
    // amount.
    EXPECT_EQ(dlg.size(), QSize(px(3975), px(7575)));
    // Equal limits mean that the user cannot resize the dialog, which suits controls placed at
    // fixed positions.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.windowTitle(), FromView(kCaptionZembroFo));
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dlg.isModal());
    EXPECT_TRUE(Control<QPushButton>(dlg, "BtnOK")->isDefault());
    EXPECT_TRUE(Control<QLineEdit>(dlg, "Text1")->isReadOnly());
    EXPECT_EQ(Control<QLineEdit>(dlg, "Text1")->text(), FromView(kTextSample));
    EXPECT_EQ(Control<QGroupBox>(dlg, "Frame3")->title(), FromView(kCaptionFrame3));

    // A picture of the dialog for a look by eye, when asked for.
    const QByteArray shot = qgetenv("ZEMBRO_SCREENSHOT");
    if (!shot.isEmpty()) {
        dlg.show();
        // The picture format follows from the file name's suffix, so an unknown suffix makes the
        // save, and with it the test, fail.
        EXPECT_TRUE(dlg.grab().save(QString::fromLocal8Bit(shot)));
    }
}

TEST_F(ZembroFoTest, OpensCentredOnItsOwner) {
    // Declared before the dialog so that it is destroyed after it. In the other order the owner
    // would delete its child, which lives on the stack.
    QWidget owner;
    owner.setGeometry(100, 80, 900, 700);
    owner.show();
    AppSettings settings;
    ZembroFo dlg(settings, &owner);
    dlg.show();
    // Frame geometry includes the title bar and borders, so whole windows are compared.
    const QPoint ownerCentre = owner.frameGeometry().center();
    const QPoint centre = dlg.frameGeometry().center();
    // The distances across and down are added together, so 2 and 2 pixels pass but 3 and 2 do not.
    // The slack covers halved odd sizes and small differences in the frames.
    EXPECT_LE((centre - ownerCentre).manhattanLength(), 4);
}

} // namespace
} // namespace zembro
