// The window's commands: the count, the search with its keys, the file load, Open and drop.
#include "engine/EngineTexts.h"
#include "platform/Program.h"
#include "platform/TextFile.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/WindowTestSupport.h"
#include "window/LayoutView.h"
#include "window/WindowTexts.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace zembro::testing {
namespace {

// ---- Count ----

// Records the status text each time the status box is painted.
class PaintRecorder : public QObject {
public:
    // The box is borrowed, not owned, and has to live as long as paint events can reach the
    // recorder.
    explicit PaintRecorder(QLineEdit* box) : box_(box) {}
    // An event filter sees each event before the box does, so at a paint the text read here is the
    // one about to be drawn.
    bool eventFilter(QObject*, QEvent* event) override {
        // Paints are recorded rather than text changes: a text that is set and replaced before the
        // next repaint never reaches the screen and must not count as shown.
        if (event->type() == QEvent::Paint) {
            painted << box_->text();
        }
        // False hands the event on to the box, which still has to paint itself.
        return false;
    }
    QStringList painted;

private:
    QLineEdit* box_;
};

// The total of 22 is 5 for X(5), 4 x 3 = 12 for the table and 5 for the packed field, whose nine
// digits and sign take ten half bytes. The start positions follow from it: 1 for the group and its
// first field, then 1 + 5 = 6, then 6 + 12 = 18.
TEST_F(WindowTest, StartButtonCountsTheWelcomeExampleAndShowsTheListing) {
    W().SetSourceText(u"000010 01  WORK-AREA.\r\n"
                      u"000020     03  WK-AAA             PIC  X(5).\r\n"
                      u"000030     03  WK-BBB             PIC  X(4)  OCCURS  3.\r\n"
                      u"000040     03  WK-CCC             PIC S9(9)  COMP-3.\r\n");
    PaintRecorder recorder(&Status());
    Status().installEventFilter(&recorder);
    QTest::mouseClick(&Button("BtnStart"), Qt::LeftButton);
    Status().removeEventFilter(&recorder);

    // When the click returns, the box already shows the total, so a paint during the count is the
    // one proof that this text was visible.
    EXPECT_TRUE(recorder.painted.contains(QStringLiteral("Count Start")));
    EXPECT_EQ(Status().text(), QStringLiteral("Total  22 Byte"));
    for (const auto& m : dialogs_.messages) {
        ADD_FAILURE() << "unexpected box: " << m.text.toStdString();
    }
    const QStringList lines = BoxLines();
    // Each of the four listing lines has a line end, so the split gives a fifth, empty entry.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[4].isEmpty());
    const struct {
        int line;
        const char* source;
        int position;
    } rows[] = {{0, "000010 01  WORK-AREA.", 1},
                {1, "000020     03  WK-AAA             PIC  X(5).", 1},
                {2, "000030     03  WK-BBB             PIC  X(4)  OCCURS  3.", 6},
                {3, "000040     03  WK-CCC             PIC S9(9)  COMP-3.", 18}};
    for (const auto& row : rows) {
        const QString& line = lines[row.line];
        // A listing line is the source line padded with blanks to 72 columns, then the start
        // position right-aligned in ten more. Position 18 is therefore eight blanks and two
        // digits.
        EXPECT_EQ(line.left(72), QString::fromLatin1(row.source).leftJustified(72)) << row.line;
        EXPECT_EQ(line.mid(72), QString::number(row.position).rightJustified(10)) << row.line;
    }
    // Restyled after the listing: the caret is at the start.
    EXPECT_EQ(Box().textCursor().position(), 0);
}

// No text is set here, because the one already in the box counts to 22 as well. Without OptColCalc
// the total still reaches the status box, but no listing replaces the source text.
TEST_F(WindowTest, CountKeepsTheTextWithoutColumnListing) {
    W().Settings().OptColCalc = false;
    const QString before = BoxText();
    Action("MenuStart").trigger();
    EXPECT_EQ(Status().text(), QStringLiteral("Total  22 Byte"));
    EXPECT_EQ(BoxText(), before);
}

// The question mark stands in column 7 of the third line, and that line is rejected. It adds
// nothing to the total, which stays at the 1,234 of field B instead of 1,235, and the count is not
// given up because of it.
TEST_F(WindowTest, RejectedLinesGiveTheWarningThenTheTotal) {
    W().SetSourceText(
        u"000010 01  A.\r\n000020     03  B PIC X(1234).\r\n000030?    05  C PIC X.\r\n");
    W().StartCount();
    ASSERT_EQ(dialogs_.messages.size(), 1u) << Status().text().toStdString() << "\n"
                                            << BoxText().toStdString();
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(dialogs_.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(dialogs_.messages[0].text, FromView(texts::kTextCountMayBeWrong1) + "\r\n" +
                                             FromView(texts::kTextCountMayBeWrong2));
    EXPECT_EQ(Status().text(), QStringLiteral("Total  1,234 Byte"));
}

TEST_F(WindowTest, EmptyBoxWarnsAndKeepsTheStatus) {
    W().SetSourceText(u"");
    // A known status shows that the refused count stops before it writes one, be it the start text
    // or a total.
    W().SetStatusText(u"before");
    W().StartCount();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, FromView(texts::kTextNothingToCount));
    EXPECT_EQ(Status().text(), QStringLiteral("before"));
}

TEST_F(WindowTest, NoLockOnTheWorkFilesMeansNoCountAndAWarningThatSaysWhy) {
    // A link at Zembro.lock is never followed, so no lock can be held: the count does not run.
    std::filesystem::create_symlink(PathOf("elsewhere"), PathOf("Zembro.lock"));
    // The text and the status are both noted before the count, so that a count which got as far as
    // either of them would be noticed.
    const QString before = BoxText();
    W().SetStatusText(u"before");
    W().StartCount();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    const QString expected = FromView(kLockFailedText) + QStringLiteral("\r\n") +
                             QString::fromStdString(PathOf("Zembro.lock")) +
                             QStringLiteral(": cannot open the lock file: it is a symbolic link, "
                                            "which is not followed");
    EXPECT_EQ(dialogs_.messages[0].text, expected);
    EXPECT_EQ(BoxText(), before);
    EXPECT_EQ(Status().text(), QStringLiteral("before"));
    EXPECT_FALSE(std::filesystem::exists(PathOf("wkZembro.001")));
    // Opening the lock file through the link would have created its target, so the missing target
    // proves that the link was not followed.
    EXPECT_FALSE(std::filesystem::exists(PathOf("elsewhere")));
    EXPECT_FALSE(W().HasClosed()) << "outside batch mode the window stays";
}

TEST_F(WindowTest, FailedListingExpansionWarnsKeepsTheTextAndRestyles) {
    // A window whose engine cannot read the listing back from the folder.
    const WorkFileMemoryFor onDisk("0");
    platform::DiskFiles disk(folder_);
    FailingFiles files(disk);
    files.FailOn("wkZembro.004", FileOperation::Read, EIO);
    window_ = std::make_unique<ZembroF1>(folder_, files);
    window_->show();
    QApplication::processEvents();
    const QString before = BoxText();
    QTextCursor cursor = Box().textCursor();
    cursor.movePosition(QTextCursor::End);
    Box().setTextCursor(cursor);
    W().StartCount();
    EXPECT_EQ(BoxText(), before);
    ASSERT_GE(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(dialogs_.messages[0].text.contains(QStringLiteral("\r\n")));
    EXPECT_EQ(Box().textCursor().position(), 0); // restyled nonetheless
    EXPECT_EQ(Status().text(), QStringLiteral("Total  22 Byte"));
    window_.reset(); // before the store it counts through
}

// ---- Search ----

struct SearchStep {
    int index;                          // 0 next, 1 previous
    std::vector<MessageAnswer> answers; // to the wrap-around questions
    int selectionStart;                 // -1: no selection afterwards
    int questions;                      // questions asked by this step
};

// A case is a start position and a row of searches. Each step goes on from the selection that the
// step before it left, so the order of the steps is part of the case.
struct SearchCase {
    const char* name;
    const char* text;
    int caret;
    const char* searched;
    std::vector<SearchStep> steps;
};

// WindowTest already derives from the GoogleTest base class, so the parameter comes from
// WithParamInterface. TestWithParam would bring in that base a second time.
class SearchRunTest : public WindowTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchRunTest, SelectsAndAsks) {
    const SearchCase& c = GetParam();
    W().SetSourceText(QString::fromUtf8(c.text).toStdU16String());
    // textCursor returns a copy. Moving it changes nothing in the box until setTextCursor puts it
    // back.
    QTextCursor cursor = Box().textCursor();
    cursor.setPosition(c.caret);
    Box().setTextCursor(cursor);
    Combo().setEditText(QString::fromUtf8(c.searched));
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const SearchStep& step = c.steps[i];
        dialogs_.messages.clear();
        // The answers are used up in order, one for each question. They are replaced for each
        // step, so an answer left over cannot reach the next one.
        dialogs_.answers.assign(step.answers.begin(), step.answers.end());
        Bar().RunSearch(step.index);
        // Checked before the selection, and fatal: with a wrong number of questions, the later
        // steps would start from a wrong place.
        ASSERT_EQ(static_cast<int>(dialogs_.messages.size()), step.questions) << "step " << i;
        for (const auto& message : dialogs_.messages) {
            EXPECT_EQ(message.icon, MessageIcon::Question);
            EXPECT_EQ(message.buttons, MessageButtons::YesNo);
            // The second line of the question depends on the direction: a forward search offers to
            // go on from the top, a backward one from the end.
            EXPECT_EQ(message.text,
                      FromView(kSearchNotFound) + "\r\n" +
                          FromView(step.index == 0 ? kSearchAgainFromTop : kSearchAgainFromEnd));
        }
        const QTextCursor now = Box().textCursor();
        // No selection is expected only where nothing was found or searched and none existed
        // before. A No after an earlier find keeps that selection, so such steps name its start.
        if (step.selectionStart < 0) {
            EXPECT_FALSE(now.hasSelection()) << "step " << i;
        } else {
            EXPECT_EQ(now.selectionStart(), step.selectionStart) << "step " << i;
            EXPECT_EQ(now.selectionEnd() - now.selectionStart(),
                      QString::fromUtf8(c.searched).size())
                << "step " << i;
        }
    }
}

const MessageAnswer Yes = MessageAnswer::Yes;
const MessageAnswer No = MessageAnswer::No;
// Forwards from 0 the steps find 0, 3 and 6; the fourth finds nothing more, asks, and on Yes
// starts at the top and finds 0 again. Backwards from 9 the first find is 3, because an occurrence
// ending at the last character is passed over. In AcrossLines a line end takes one position in the
// document, so the second ab is at 6 and not at 8. After a Yes that finds nothing the question
// comes again, until No ends it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRunTest,
    ::testing::Values(
        SearchCase{"ForwardsWrapsOnYes",
                   "abcABCabc",
                   0,
                   "ABC",
                   {{0, {}, 0, 0}, {0, {}, 3, 0}, {0, {}, 6, 0}, {0, {Yes}, 0, 1}}},
        SearchCase{
            "ForwardsNoKeepsSelection", "abcABCabc", 6, "abc", {{0, {}, 6, 0}, {0, {No}, 6, 1}}},
        SearchCase{"BackwardsFromEnd",
                   "abcABCabc",
                   9,
                   "abc",
                   {{1, {}, 3, 0}, {1, {}, 0, 0}, {1, {No}, 0, 1}}},
        SearchCase{"BackwardsWrapsToEnd", "abcABCabc", 0, "abc", {{1, {Yes}, 3, 1}}},
        SearchCase{"AcrossLines", "ab\r\ncd\r\nab", 1, "AB", {{0, {}, 6, 0}, {1, {}, 0, 0}}},
        SearchCase{"EmptyBoxAsksAgainAfterYes", "", 0, "x", {{0, {Yes, Yes, No}, -1, 3}}},
        SearchCase{"EmptySearchTextAsksNothing", "abc", 1, "", {{0, {}, -1, 0}, {1, {}, -1, 0}}},
        SearchCase{"NotInTextAsksUntilNo", "abc", 0, "zz", {{1, {Yes, No}, -1, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, SearchUpdatesTheHistory) {
    // The three entries cover the three outcomes: the blank one is dropped, ABC gives way to the
    // searched abc, and the unrelated one stays below it.
    W().AppendSearchHistory("  ");
    W().AppendSearchHistory("ABC");
    W().AppendSearchHistory("other");
    W().SetSourceText(u"abc");
    Combo().setEditText(QStringLiteral("abc"));
    Bar().RunSearch(0);
    EXPECT_EQ(W().SearchHistory(), (std::vector<std::string>{"abc", "other"}));
    // The drop-down list changes during the search, and the text in the edit field has to survive
    // that.
    EXPECT_EQ(Combo().currentText(), QStringLiteral("abc"));
}

TEST_F(WindowTest, HiddenBarSearchesNothingUntilShownAgain) {
    W().SetSourceText(u"xxabc");
    Combo().setEditText(QStringLiteral("abc"));
    W().SetSearchBarChecked(false);
    // Both ways to start a search are tried, the direct call and the button. With the bar hidden
    // neither may select anything or touch the history.
    Bar().RunSearch(0);
    SearchButton(0).click();
    EXPECT_FALSE(Box().textCursor().hasSelection());
    EXPECT_EQ(Combo().count(), 0);
    W().SetSearchBarChecked(true);
    // One click gives one find and one entry, so the requests made while the bar was hidden were
    // dropped, not kept for later.
    SearchButton(0).click();
    EXPECT_EQ(Box().textCursor().selectionStart(), 2);
    EXPECT_EQ(Combo().count(), 1);
}

// Keys released in the source box or the combo, as the bindings from the key names decide.
struct KeyCase {
    const char* name;
    // Both are key names as the settings hold them, next first, and need not be in the exact case:
    // ApplySearchKeys turns them into bindings.
    const char* funkKey0;
    const char* funkKey1;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool inCombo;
    bool searchBar;
    int expectedStart; // selection start afterwards; -1 nothing ran
};

class SearchKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SearchKeyTest, RunsTheBoundSearch) {
    const KeyCase& c = GetParam();
    W().Settings().FunkKey0 = c.funkKey0;
    W().Settings().FunkKey1 = c.funkKey1;
    W().ApplySearchKeys();
    W().SetSearchBarChecked(c.searchBar);
    // Next from the caret at 4 selects 6, previous selects 3.
    W().SetSourceText(u"abcABCabc");
    QTextCursor cursor = Box().textCursor();
    cursor.setPosition(4);
    Box().setTextCursor(cursor);
    Combo().setEditText(QStringLiteral("abc"));
    QWidget* target = c.inCombo ? static_cast<QWidget*>(Combo().lineEdit()) : &Box();
    // A search runs on the release of a key whose press the part received.
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, c.key, c.modifiers);
    QApplication::sendEvent(target, &release);
    const QTextCursor now = Box().textCursor();
    if (c.expectedStart < 0) {
        EXPECT_FALSE(now.hasSelection());
        EXPECT_TRUE(dialogs_.messages.empty());
    } else {
        EXPECT_EQ(now.selectionStart(), c.expectedStart);
    }
}

// The caret at 4 lies inside the occurrence at 3. A backward search needs only a start before the
// caret, so it selects that one, while the forward search goes on to 6. In the last row the key is
// bound as in the first, and the hidden bar alone stops it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchKeyTest,
    ::testing::Values(
        KeyCase{"F3Next", "F3", "F2", Qt::Key_F3, Qt::NoModifier, false, true, 6},
        KeyCase{"F2Previous", "F3", "F2", Qt::Key_F2, Qt::NoModifier, false, true, 3},
        KeyCase{"CtrlF3Nothing", "F3", "F2", Qt::Key_F3, Qt::ControlModifier, false, true, -1},
        KeyCase{"ShiftF2Previous", "F3", "Shift + F2", Qt::Key_F2, Qt::ShiftModifier, false, true,
                3},
        KeyCase{"F2AloneNothing", "F3", "Shift + F2", Qt::Key_F2, Qt::NoModifier, false, true, -1},
        KeyCase{"LowerCaseName", "f3", "F2", Qt::Key_F3, Qt::NoModifier, false, true, 6},
        KeyCase{"SharedKeyNext", "F3", "Shift + F3", Qt::Key_F3, Qt::NoModifier, false, true, 6},
        KeyCase{"SharedKeyPrevious", "F3", "Shift + F3", Qt::Key_F3, Qt::ShiftModifier, false, true,
                3},
        KeyCase{"EnterInCombo", "F3", "F2", Qt::Key_Return, Qt::NoModifier, true, true, 6},
        KeyCase{"ShiftEnterInCombo", "F3", "F2", Qt::Key_Return, Qt::ShiftModifier, true, true, 6},
        KeyCase{"F2InCombo", "F3", "F2", Qt::Key_F2, Qt::NoModifier, true, true, 3},
        KeyCase{"EnterInBoxNothing", "F3", "F2", Qt::Key_Return, Qt::NoModifier, false, true, -1},
        KeyCase{"BarHiddenNothing", "F3", "F2", Qt::Key_F3, Qt::NoModifier, false, false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys typed into the search combo as the platform delivers them: to the widget with the focus,
// which is the combo itself (its line edit hands the focus to it), or to its line edit.
enum class TypedInto { Combo, FocusWidget, LineEdit };

// Activates the window and puts the focus into the search combo, as a click into it does.
bool FocusTheSearchCombo(QWidget& window, QComboBox& combo) {
    window.activateWindow();
    // Qt gives the keyboard focus to a widget in the active window only, so without activation the
    // wait below could not succeed. The callers assert on the result, because keys typed without
    // focus would test nothing.
    if (!QTest::qWaitForWindowActive(&window)) {
        return false;
    }
    combo.setFocus(Qt::MouseFocusReason);
    // The focus can arrive after setFocus has returned, hence the wait. Either widget will do, as
    // both belong to the combo.
    return WaitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus == &combo || focus == combo.lineEdit();
    });
}

// The focus widget is looked up at the moment of the call, so the focus must have been set before.
// It can be null, which the caller has to check.
QWidget* TypingTarget(TypedInto into, QComboBox& combo) {
    switch (into) {
    case TypedInto::Combo:
        return &combo;
    case TypedInto::FocusWidget:
        return QApplication::focusWidget();
    case TypedInto::LineEdit:
        return combo.lineEdit();
    }
    // Each enumerator returns in the switch, so this line is left for a value outside the enum.
    return nullptr;
}

struct TypedKeyCase {
    const char* name;
    const char* funkKey1; // the previous-search key; the next-search key is F3
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    TypedInto into;
    int expectedStart; // selection start afterwards; -1 nothing ran
};

class TypedSearchKeyTest : public WindowTest, public ::testing::WithParamInterface<TypedKeyCase> {};

// Goes the whole way of a user: focus, typed text, then a full key click. SearchKeyTest sets the
// text and sends a bare release instead.
TEST_P(TypedSearchKeyTest, RunsTheBoundSearchAndRecordsTheText) {
    const TypedKeyCase& c = GetParam();
    W().Settings().FunkKey0 = "F3";
    W().Settings().FunkKey1 = c.funkKey1;
    W().ApplySearchKeys();
    // Next from the caret at 4 selects 6, previous selects 3.
    W().SetSourceText(u"abcABCabc");
    QTextCursor cursor = Box().textCursor();
    cursor.setPosition(4);
    Box().setTextCursor(cursor);
    ASSERT_TRUE(FocusTheSearchCombo(W(), Combo()));
    QWidget* target = TypingTarget(c.into, Combo());
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, "abc");
    // Fatal before the search key is pressed, so that a lost keystroke is not taken for a failed
    // search.
    ASSERT_EQ(Combo().currentText(), QStringLiteral("abc"));
    // A click is a press and a release, and they must start one search between them. Two would
    // move on from 3 to 0, or ask the wrap-around question after the find at 6.
    QTest::keyClick(target, c.key, c.modifiers);

    const QTextCursor now = Box().textCursor();
    if (c.expectedStart < 0) {
        EXPECT_FALSE(now.hasSelection());
        EXPECT_EQ(Combo().count(), 0) << "nothing searched, nothing recorded";
        EXPECT_TRUE(dialogs_.messages.empty());
        return;
    }
    EXPECT_EQ(now.selectionStart(), c.expectedStart);
    // The length shows that the occurrence itself is selected and not merely some text starting at
    // the right place.
    EXPECT_EQ(now.selectionEnd() - now.selectionStart(), 3);
    EXPECT_TRUE(Box().hasFocus()) << "a search found gives the box the focus";
    ASSERT_EQ(Combo().count(), 1);
    EXPECT_EQ(Combo().itemText(0), QStringLiteral("abc"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

// The same key must give the same result through each of the three targets: 6 for next, 3 for
// previous. Enter counts as next from the main block, from the keypad and with Shift, though no
// setting names it. A wrong modifier runs nothing, so the typed text is not recorded either.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedSearchKeyTest,
    ::testing::Values(
        TypedKeyCase{"EnterInCombo", "F2", Qt::Key_Return, Qt::NoModifier, TypedInto::Combo, 6},
        TypedKeyCase{"KeypadEnterInCombo", "F2", Qt::Key_Enter, Qt::KeypadModifier,
                     TypedInto::Combo, 6},
        TypedKeyCase{"ShiftEnterInCombo", "F2", Qt::Key_Return, Qt::ShiftModifier, TypedInto::Combo,
                     6},
        TypedKeyCase{"F3InCombo", "F2", Qt::Key_F3, Qt::NoModifier, TypedInto::Combo, 6},
        TypedKeyCase{"F2InCombo", "F2", Qt::Key_F2, Qt::NoModifier, TypedInto::Combo, 3},
        TypedKeyCase{"ShiftF2InCombo", "Shift + F2", Qt::Key_F2, Qt::ShiftModifier,
                     TypedInto::Combo, 3},
        TypedKeyCase{"F2AloneWithShiftF2Nothing", "Shift + F2", Qt::Key_F2, Qt::NoModifier,
                     TypedInto::Combo, -1},
        TypedKeyCase{"CtrlF3Nothing", "F2", Qt::Key_F3, Qt::ControlModifier, TypedInto::Combo, -1},
        TypedKeyCase{"EnterInFocusWidget", "F2", Qt::Key_Return, Qt::NoModifier,
                     TypedInto::FocusWidget, 6},
        TypedKeyCase{"F3InFocusWidget", "F2", Qt::Key_F3, Qt::NoModifier, TypedInto::FocusWidget,
                     6},
        TypedKeyCase{"ShiftF2InFocusWidget", "Shift + F2", Qt::Key_F2, Qt::ShiftModifier,
                     TypedInto::FocusWidget, 3},
        TypedKeyCase{"EnterInLineEdit", "F2", Qt::Key_Return, Qt::NoModifier, TypedInto::LineEdit,
                     6},
        TypedKeyCase{"F2InLineEdit", "F2", Qt::Key_F2, Qt::NoModifier, TypedInto::LineEdit, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A key pressed elsewhere (in a dialog, a message box) and released after the focus came back
// to the combo or the box is not a search: only a key whose press the part received searches.
TEST_F(WindowTest, AKeyReleasedWithoutItsPressDoesNotSearch) {
    const struct {
        const char* name;
        bool inCombo;
        Qt::Key key;
    } cases[] = {
        {"EnterInCombo", true, Qt::Key_Return}, {"KeypadEnterInCombo", true, Qt::Key_Enter},
        {"F3InCombo", true, Qt::Key_F3},        {"F3InBox", false, Qt::Key_F3},
        {"F2InBox", false, Qt::Key_F2},
    };
    W().Settings().FunkKey0 = "F3";
    W().Settings().FunkKey1 = "F2";
    W().ApplySearchKeys();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.messages.clear();
        Combo().clear();
        W().SetSourceText(u"abcABCabc");
        QTextCursor cursor = Box().textCursor();
        cursor.setPosition(4);
        Box().setTextCursor(cursor);
        ASSERT_TRUE(FocusTheSearchCombo(W(), Combo()));
        QTest::keyClicks(&Combo(), "ZZZ");
        QWidget* target = c.inCombo ? static_cast<QWidget*>(&Combo()) : &Box();
        // The press goes to another part (as to a dialog over the window), the release to the
        // part that has the focus again.
        Status().setFocus(Qt::OtherFocusReason);
        QTest::sendKeyEvent(QTest::Press, &Status(), c.key, QString(), Qt::NoModifier);
        target->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::sendKeyEvent(QTest::Release, target, c.key, QString(), Qt::NoModifier);
        EXPECT_TRUE(dialogs_.messages.empty()) << "no search, so no question";
        EXPECT_EQ(Combo().count(), 0) << "nothing searched, nothing recorded";
        EXPECT_FALSE(Box().textCursor().hasSelection());

        // Pressed and released in the part, the same key searches.
        QTest::keyClick(target, c.key);
        EXPECT_EQ(Combo().count(), 1);
        EXPECT_EQ(dialogs_.messages.size(), 1u) << "ZZZ is not found";
    }
}

// The history is a drop-down list only: what the user types is what is searched and recorded,
// also where a history entry begins with it or differs from it in letter case alone.
TEST_F(WindowTest, TypedTextIsSearchedAsTypedBesideTheHistory) {
    const struct {
        const char* history;
        const char* typed;
        const char* text;
        int expectedStart;
        std::vector<std::string> historyAfter;
    } cases[] = {
        {"ABC", "AB", "AB-ABC", 0, {"AB", "ABC"}}, // "ABC" would select 3
        {"ABC", "abc", "xxabc", 2, {"abc"}},
        {"abcdef", "ABC", "abcdef-ABC", 0, {"ABC", "abcdef"}},
    };
    ASSERT_TRUE(FocusTheSearchCombo(W(), Combo()));
    for (const auto& c : cases) {
        Combo().clear();
        W().AppendSearchHistory(c.history);
        // The first item added to an empty QComboBox becomes current and fills the edit field, so
        // the field is emptied again before anything is typed.
        Combo().setEditText(QString());
        W().SetSourceText(QString::fromUtf8(c.text).toStdU16String());
        // Needed in each round, because the find of the round before gave the focus to the source
        // box.
        ASSERT_TRUE(FocusTheSearchCombo(W(), Combo())) << c.typed;
        QTest::keyClicks(&Combo(), c.typed);
        EXPECT_EQ(Combo().currentText(), QString::fromUtf8(c.typed)) << "no inline completion";
        QTest::keyClick(&Combo(), Qt::Key_Return);
        const QTextCursor now = Box().textCursor();
        EXPECT_EQ(now.selectionStart(), c.expectedStart) << c.typed;
        // Compared with the piece of the source text, not with what was typed, since the letter
        // case may differ: ABC typed selects the abc at the start of abcdef-ABC.
        EXPECT_EQ(now.selectedText(),
                  QString::fromUtf8(c.text).mid(c.expectedStart, std::strlen(c.typed)))
            << c.typed;
        // The old entry goes only if the whole text is equal apart from letter case: abc replaces
        // ABC, while abcdef stays below ABC.
        EXPECT_EQ(W().SearchHistory(), c.historyAfter) << c.typed;
        EXPECT_EQ(Combo().currentText(), QString::fromUtf8(c.typed)) << c.typed;
    }
    EXPECT_TRUE(dialogs_.messages.empty());
}

// Esc closes the open history list, as in any drop-down; with the list closed it is the
// window's cancel button, which ends the program.
TEST_F(WindowTest, EscInTheOpenHistoryClosesTheListOnly) {
    W().AppendSearchHistory("abc");
    ASSERT_TRUE(FocusTheSearchCombo(W(), Combo()));
    Combo().showPopup();
    ASSERT_TRUE(WaitUntil([&] { return Combo().view()->isVisible(); }));
    // The open list is a popup with a view of its own, so the key is sent there and not to the
    // combo.
    QTest::keyClick(Combo().view(), Qt::Key_Escape);
    EXPECT_TRUE(WaitUntil([&] { return !Combo().view()->isVisible(); }));
    // An Esc that closed the list and then went on to the window would have ended the program
    // here.
    EXPECT_FALSE(W().HasClosed());
    EXPECT_TRUE(W().isVisible());

    // The popup may have taken the focus with it, so it is set again before the second Esc.
    ASSERT_TRUE(FocusTheSearchCombo(W(), Combo()));
    QTest::keyClick(&Combo(), Qt::Key_Escape);
    EXPECT_TRUE(W().HasClosed());
}

TEST_F(WindowTest, ApplySearchKeysRelabelsTheButtons) {
    W().Settings().FunkKey0 = "f3";
    W().Settings().FunkKey1 = "Shift + F2";
    // The second round starts from labels that the first one wrote. The one or three characters
    // kept from the design text are still in front, so the result must not grow or change.
    for (int round = 0; round < 2; ++round) {
        W().ApplySearchKeys();
        EXPECT_EQ(SearchButton(0).text(), FromView(kCaptionBtnSearch0).left(1) + "(F3)");
        EXPECT_EQ(SearchButton(0).toolTip(), FromView(kToolTipBtnSearch0).left(3) + "(F3)");
        EXPECT_EQ(SearchButton(1).text(), FromView(kCaptionBtnSearch1).left(1) + "(S2)");
        EXPECT_EQ(SearchButton(1).toolTip(), FromView(kToolTipBtnSearch1).left(3) + "(Shift+F2)");
    }
    // The codes and the shift states are two arrays, both indexed with next at 0 and previous at
    // 1. F3 gives 114 with 0, Shift + F2 gives 113 with 1.
    EXPECT_EQ(Bar().SearchKeyCode(), (std::array<std::int16_t, 2>{114, 113}));
    EXPECT_EQ(Bar().SearchKeyShift(), (std::array<std::int16_t, 2>{0, 1}));
}

// The options menu item: the dialog's choices reach the window's styling and keys after it
// closes, and a cancel leaves both as they were.
TEST_F(WindowTest, OptionsDialogOutcomeIsAppliedAfterItCloses) {
    // Queues the user's answer ahead of time. The menu action does not return before the dialog
    // has closed, so nothing after the trigger could press a button; the zero timer fires in the
    // dialog's own event loop.
    const auto answerDialog = [](bool confirm) {
        // The flag is captured by value because the timer fires after this function has returned.
        QTimer::singleShot(0, [confirm] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* next = dialog->findChild<QComboBox*>(QStringLiteral("CmbFKey(0)"));
            auto* line1 = dialog->findChild<QCheckBox*>(QStringLiteral("ChkLinePos(1)"));
            ASSERT_NE(next, nullptr);
            ASSERT_NE(line1, nullptr);
            // Both controls are changed in either run, so a cancel really has choices to throw
            // away.
            next->setEditText(QStringLiteral("F4"));
            line1->setChecked(false);
            dialog
                ->findChild<QPushButton*>(confirm ? QStringLiteral("BtnOK")
                                                  : QStringLiteral("BtnEnd"))
                ->click();
        });
    };
    // The answer must be queued before the trigger, here and in the second run.
    answerDialog(false);
    Action("MenuOpt").trigger();
    // One setting and one thing on screen are checked, since a cancel must leave both the stored
    // options and the styling alone.
    EXPECT_EQ(W().Settings().FunkKey0, "F3");
    EXPECT_TRUE(MarkerLine(1).isVisible());

    answerDialog(true);
    Action("MenuOpt").trigger();
    EXPECT_EQ(W().Settings().FunkKey0, "F4");
    EXPECT_EQ(SearchButton(0).text(), FromView(kCaptionBtnSearch0).left(1) + "(F4)");
    EXPECT_EQ(Bar().SearchKeyCode()[0], 115);
    EXPECT_FALSE(W().Settings().OptLine1);
    EXPECT_FALSE(MarkerLine(1).isVisible()) << "the styling ran after the close";
}

// Free format for the compiler rules, chosen in the options dialog: a counted text is counted
// again when the dialog closes with OK, under the new rules; a text changed since its count is
// not; a cancel changes nothing.
TEST_F(WindowTest, ChangingTheRulesOrTheSourceFormatRecountsACountedText) {
    const std::u16string freeFormat = u"01 REC.\r\n"
                                      u"   05 NAME PIC X(10).\r\n"
                                      u"   05 CODE PIC 9(4) COMP.\r\n";
    const auto answerDialog = [](bool compiler, bool free, bool confirm) {
        QTimer::singleShot(0, [=] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* rules = dialog->findChild<QCheckBox*>(QStringLiteral("ChkCountRules"));
            auto* format = dialog->findChild<QComboBox*>(QStringLiteral("CmbSourceFormat"));
            ASSERT_NE(rules, nullptr);
            ASSERT_NE(format, nullptr);
            rules->setChecked(compiler);
            format->setCurrentIndex(free ? 1 : 0);
            dialog
                ->findChild<QPushButton*>(confirm ? QStringLiteral("BtnOK")
                                                  : QStringLiteral("BtnEnd"))
                ->click();
        });
    };
    W().SetSourceText(freeFormat);
    W().StartCount();
    const QString classicStatus = Status().text();
    W().Settings().OptCountRules = 1;
    W().SetSourceText(freeFormat);
    W().StartCount();
    const QString fixedStatus = Status().text();
    EXPECT_NE(fixedStatus, QStringLiteral("Total  12 Byte")) << "read as fixed format";
    dialogs_.messages.clear();

    answerDialog(true, true, false); // cancelled
    Action("MenuOpt").trigger();
    EXPECT_EQ(Status().text(), fixedStatus);

    answerDialog(true, true, true);
    Action("MenuOpt").trigger();
    EXPECT_EQ(W().Settings().OptSourceFormat, 1);
    EXPECT_EQ(Status().text(), QStringLiteral("Total  12 Byte")) << "counted again, free format";

    // Back to the classic rules: the same text counted again by them.
    answerDialog(false, true, true);
    Action("MenuOpt").trigger();
    EXPECT_EQ(W().Settings().OptCountRules, 0);
    EXPECT_EQ(Status().text(), classicStatus);
    EXPECT_EQ(BoxText().left(9), QStringLiteral("01 REC.\r\n")) << "the listing of the same text";

    // A text changed after its count is the user's: it is not replaced by the counted one.
    W().SetSourceText(u"000010 01  OTHER PIC X(3).\r\n");
    answerDialog(true, true, true);
    Action("MenuOpt").trigger();
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01  OTHER PIC X(3).\r\n"));
    EXPECT_EQ(Status().text(), classicStatus);
}

// Under the classic rules a lower-case copybook counts nothing; the layout view says how many
// entries the compiler rules count otherwise and switches to them in one click, and the status
// text stays the classic one until then.
TEST_F(WindowTest, TheLayoutViewOffersTheCompilerRulesWhereTheyCountOtherwise) {
    W().SetSourceText(u"000010 01  lower-rec.\r\n"
                      u"000020     05  l-name     pic x(10).\r\n"
                      u"000030     05  l-code     pic s9(4) comp.\r\n");
    W().StartCount();
    EXPECT_EQ(Status().text(), QStringLiteral("Total  0 Byte"));
    // Beside the total too: the status box's tip.
    EXPECT_TRUE(Status().toolTip().startsWith(QStringLiteral("ｺﾝﾊﾟｲﾗと同じ規則では 2 項目")))
        << Status().toolTip().toStdString();
    auto& view = Find<LayoutView>(W(), QStringLiteral("LayoutView"));
    view.Open();
    ASSERT_TRUE(WaitUntil([&] { return view.isVisible(); }));
    auto& note = Find<QLabel>(view, QStringLiteral("LayoutCompilerNote"));
    auto& button = Find<QPushButton>(view, QStringLiteral("LayoutUseCompilerRules"));
    EXPECT_TRUE(note.isVisible());
    EXPECT_TRUE(
        note.text().startsWith(QStringLiteral("ｺﾝﾊﾟｲﾗと同じ規則では 2 項目") /* l-name, l-code */))
        << note.text().toStdString();
    ASSERT_TRUE(button.isVisible());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(W().Settings().OptCountRules, 1);
    EXPECT_EQ(Status().text(), QStringLiteral("Total  12 Byte"));
    EXPECT_FALSE(note.isVisible()) << "nothing to say under the compiler rules";
    EXPECT_TRUE(Status().toolTip().isEmpty());
    EXPECT_FALSE(button.isVisible());

    // A copybook the two rules count alike says nothing.
    W().Settings().OptCountRules = 0;
    W().SetSourceText(u"000010 01  A.\r\n000020     05  B PIC X(4).\r\n");
    W().StartCount();
    EXPECT_FALSE(note.isVisible());
}

// ---- Source loading ----

QString HeaderOf(const QString& path, int stars) {
    // The number of stars in front varies with the marker column; the seven at the end are fixed.
    return QString(stars, u'*') + u' ' + path + QStringLiteral(" *******");
}

TEST_F(WindowTest, LineEndsOfEveryKindLoadAsTheSameLines) {
    const struct {
        const char* name;
        const char* bytes;
    } files[] = {
        {"lf.cbl", "A1\nB2\n\nC3"}, {"cr.cbl", "A1\rB2\r\rC3"}, {"crlf.cbl", "A1\r\nB2\r\n\r\nC3"}};
    for (const auto& f : files) {
        WriteBytes(PathOf(f.name), f.bytes);
        W().LoadSourceFile(QString::fromStdString(PathOf(f.name)));
        const QStringList lines = BoxLines();
        // The header, the ruler and the four lines of the file, of which the third is empty. A CR
        // LF counted as two line ends would give more.
        ASSERT_EQ(lines.size(), 6) << f.name;
        EXPECT_EQ(lines[0], HeaderOf(QString::fromStdString(PathOf(f.name)), 7));
        EXPECT_EQ(lines[1], FromView(platform::RulerText));
        EXPECT_EQ(lines.mid(2), (QStringList{"A1", "B2", "", "C3"})) << f.name;
    }
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(WindowTest, HeaderFollowsTheFirstMarkerColumn) {
    WriteBytes(PathOf("a.cbl"), "000010 01 A PIC X.\r\n");
    const QString path = QString::fromStdString(PathOf("a.cbl"));
    // The star count follows the column within 0 to 100: 7 gives 7, -2 gives 0 and 150 gives 100.
    for (const auto& [column, stars] : {std::pair{7, 7}, {8, 8}, {0, 0}, {-2, 0}, {150, 100}}) {
        W().Settings().OptLinePos1 = static_cast<std::int16_t>(column);
        W().LoadSourceFile(path);
        EXPECT_EQ(BoxLines()[0], HeaderOf(path, stars)) << column;
        // The marker column shapes the header alone, so the file's own line must be the same in
        // each round.
        EXPECT_EQ(BoxLines()[2], QStringLiteral("000010 01 A PIC X.")) << column;
    }
}

TEST_F(WindowTest, CodePage932ContentsAreDecoded) {
    // "ＡＢ" in code page 932, then a half-width katakana.
    WriteBytes(PathOf("j.cbl"), "\x82\x60\x82\x61\xB1");
    W().LoadSourceFile(QString::fromStdString(PathOf("j.cbl")));
    // Five bytes become three characters: two bytes for each full-width letter and the single byte
    // B1 for the katakana U+FF71. The expected text is spelled in UTF-8 bytes.
    EXPECT_EQ(BoxLines()[2], QString::fromUtf8("\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBD\xB1"));
}

TEST_F(WindowTest, LoadRemembersTheFolderOfThePath) {
    std::filesystem::create_directory(PathOf("src"));
    WriteBytes(PathOf("src/a.cbl"), "x");
    W().LoadSourceFile(QString::fromStdString(PathOf("src/a.cbl")));
    // The remembered folder keeps its last slash, and the load leaves the status empty because it
    // does not count.
    EXPECT_EQ(W().Settings().OptPath, PathOf("src/"));
    EXPECT_TRUE(Status().text().isEmpty());

    // A bare file name loads from the working folder and empties OptPath.
    const QString previous = QDir::currentPath();
    // The working folder belongs to the whole process. It is put back right after the load and
    // before the checks, so the tests that follow do not inherit it.
    QDir::setCurrent(QString::fromStdString(PathOf("src")));
    W().LoadSourceFile(QStringLiteral("a.cbl"));
    QDir::setCurrent(previous);
    EXPECT_EQ(W().Settings().OptPath, "");
    EXPECT_EQ(BoxLines()[0], HeaderOf(QStringLiteral("a.cbl"), 7));
    EXPECT_EQ(BoxLines()[2], QStringLiteral("x"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(WindowTest, UnreadablePathsWarnOnceAndLeaveTheHeader) {
    std::filesystem::create_directory(PathOf("folder"));
    // A FIFO would hold the window until someone writes to it, and a file above the limit
    // would fill the memory: both are refused before anything is read.
    ASSERT_EQ(::mkfifo(PathOf("fifo.cbl").c_str(), 0600), 0);
    WriteBytes(PathOf("huge.cbl"), "");
    std::filesystem::resize_file(PathOf("huge.cbl"), platform::kMaxUserFileBytes + 1);
    // The second line gives the error's number and, in words, its reason.
    const struct {
        std::string name;
        int code;
        const char* reason;
    } cases[] = {
        {"missing.cbl", ENOENT, "ファイルが見つかりません"},
        {"folder", EISDIR, "ファイルではなくフォルダです"},
        {"fifo.cbl", EINVAL, "通常のファイルではありません"},
        {"huge.cbl", EFBIG, "ファイルが大きすぎます"},
    };
    for (const auto& c : cases) {
        const std::string& name = c.name;
        dialogs_.messages.clear();
        const QString path = QString::fromStdString(PathOf(name));
        W().LoadSourceFile(path);
        ASSERT_EQ(dialogs_.messages.size(), 1u) << name;
        const QString text = dialogs_.messages[0].text;
        EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
        EXPECT_EQ(text, FromView(kLoadErrorText) + QStringLiteral("\r\n%1 ").arg(c.code) +
                            QString::fromUtf8(c.reason))
            << name;
        EXPECT_EQ(BoxText(), HeaderOf(path, 7) + "\r\n" + FromView(platform::RulerText) + "\r\n");
        EXPECT_EQ(W().Settings().OptPath, folder_ + "/");
        EXPECT_TRUE(Status().text().isEmpty());
    }
}

TEST_F(WindowTest, EmptyFileLoadsWithoutWarning) {
    WriteBytes(PathOf("empty.cbl"), "");
    const QString path = QString::fromStdString(PathOf("empty.cbl"));
    W().LoadSourceFile(path);
    EXPECT_TRUE(dialogs_.messages.empty());
    // The box looks just as it does after a failed load, so the missing warning is all that tells
    // an empty file from an unreadable one.
    EXPECT_EQ(BoxText(), HeaderOf(path, 7) + "\r\n" + FromView(platform::RulerText) + "\r\n");
}

TEST_F(WindowTest, OpenAsksTheSeamExactlyAndLoadsWithoutCounting) {
    std::filesystem::create_directory(PathOf("src"));
    WriteBytes(PathOf("src/a.cbl"), "000010 01 A PIC X(3).\r\n");
    W().Settings().OptPath = PathOf("src/");
    dialogs_.openAnswer = QString::fromStdString(PathOf("src/a.cbl"));
    Button("BtnOpen").click();
    ASSERT_EQ(dialogs_.openRequests.size(), 1u);
    const OpenDialogRequest& request = dialogs_.openRequests[0];
    const QChar nul(u'\0');
    // Sources and copybooks first, then each alone, then every file.
    EXPECT_EQ(request.filter,
              QStringLiteral("COBOLｿｰｽ･ｺﾋﾟｰ句(*.CBL;*.COB;*.CPY)") + nul + "*.CBL;*.COB;*.CPY" +
                  nul + FromView(kOpenFilterName1) + nul + FromView(kOpenFilterPattern1) + nul +
                  QStringLiteral("ｺﾋﾟｰ句(*.CPY)") + nul + "*.CPY" + nul +
                  FromView(kOpenFilterName2) + nul + FromView(kOpenFilterPattern2) + nul + nul);
    EXPECT_EQ(request.initialDir, QString::fromStdString(PathOf("src/")));
    EXPECT_EQ(request.title, FromView(kOpenDialogTitle));
    EXPECT_EQ(request.flags, 0x81804u);
    EXPECT_TRUE(request.defaultExt.isEmpty());
    EXPECT_EQ(BoxLines()[2], QStringLiteral("000010 01 A PIC X(3)."));
    EXPECT_TRUE(Status().text().isEmpty()); // no count

    // The folder is gone: the dialog starts in the program folder, which OptPath keeps.
    std::filesystem::remove_all(PathOf("src"));
    dialogs_.openAnswer.clear();
    const QString before = BoxText();
    Action("MenuOpen").trigger();
    ASSERT_EQ(dialogs_.openRequests.size(), 2u);
    EXPECT_EQ(dialogs_.openRequests[1].initialDir, QString::fromStdString(folder_));
    EXPECT_EQ(W().Settings().OptPath, folder_);
    EXPECT_EQ(BoxText(), before); // cancelled
}

// An installed copy's program folder is hidden: the Open dialog starts in the folder given for
// it (the home folder) until a file has been opened from elsewhere, then where that file was.
TEST_F(WindowTest, AnInstalledCopysFirstOpenStartsInTheHomeFolder) {
    const std::string home = PathOf("home/");
    std::filesystem::create_directory(home);
    WriteBytes(home + "b.cpy", "000010 01 B PIC X(4).\r\n");
    W().SetFirstOpenFolder(home);
    W().Settings().OptPath = folder_;
    dialogs_.openAnswer = QString::fromStdString(home + "b.cpy");
    Button("BtnOpen").click();
    ASSERT_EQ(dialogs_.openRequests.size(), 1u);
    EXPECT_EQ(dialogs_.openRequests[0].initialDir, QString::fromStdString(home));
    EXPECT_EQ(W().Settings().OptPath, home);

    std::filesystem::create_directory(PathOf("other"));
    W().Settings().OptPath = PathOf("other/");
    dialogs_.openAnswer.clear();
    Button("BtnOpen").click();
    ASSERT_EQ(dialogs_.openRequests.size(), 2u);
    EXPECT_EQ(dialogs_.openRequests[1].initialDir, QString::fromStdString(PathOf("other/")))
        << "a folder of the user's own is kept";
}

// The order of the paths is kept in the list, which matters because the first one is the file to
// load. The caller owns the data and must keep it for as long as events use it.
std::unique_ptr<QMimeData> FileListData(const std::vector<std::string>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& path : paths) {
        urls << QUrl::fromLocalFile(QString::fromStdString(path));
    }
    data->setUrls(urls);
    return data;
}

bool DragIsAccepted(QWidget* viewport, const QMimeData* data) {
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    // The viewport gets the event, since a scroll area receives its drags there and not on the
    // frame around it.
    QApplication::sendEvent(viewport, &enter);
    // Copy and move are both offered and the box must settle on copy: after a move, the program
    // that the files came from may delete them.
    return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
}

void Drop(QWidget* viewport, const QMimeData* data) {
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
}

TEST_F(WindowTest, DroppedFilesLoadTheFirstAndCountWhenAsked) {
    WriteBytes(PathOf("one.cbl"), "000010 01 A PIC X(7).\r\n");
    WriteBytes(PathOf("two.cbl"), "000010 01 B PIC X(9).\r\n");
    WriteBytes(PathOf("three.cbl"), "000010 01 C PIC X(11).\r\n");
    const auto data = FileListData({PathOf("one.cbl"), PathOf("two.cbl"), PathOf("three.cbl")});
    QWidget* viewport = Box().viewport();
    for (const bool dropCalc : {false, true}) {
        // Emptied in each round, so a total seen below can only come from this drop.
        W().SetStatusText(u"");
        W().Settings().OptDropCalc = dropCalc;
        ASSERT_TRUE(DragIsAccepted(viewport, data.get()));
        Drop(viewport, data.get());
        EXPECT_EQ(BoxLines()[0], HeaderOf(QString::fromStdString(PathOf("one.cbl")), 7));
        // The 7 is the field of the first file alone. Counting all three files would give 7 + 9 +
        // 11 = 27.
        EXPECT_EQ(Status().text(), dropCalc ? QStringLiteral("Total  7 Byte") : QString());
    }
}

TEST_F(WindowTest, OnlyLocalFileListsMayBeDropped) {
    QWidget* viewport = Box().viewport();
    QMimeData text;
    text.setText(QStringLiteral("000010 01 A PIC X."));
    EXPECT_FALSE(DragIsAccepted(viewport, &text));
    const QString before = BoxText();
    // The drop is sent although the drag was refused, so the drop handler has to turn it away by
    // itself.
    Drop(viewport, &text);
    EXPECT_EQ(BoxText(), before);

    QMimeData remote;
    // A list of addresses is not enough: this one has the right form and file ending but is not a
    // local file.
    remote.setUrls({QUrl(QStringLiteral("https://zembro.example/a.cbl"))});
    EXPECT_FALSE(DragIsAccepted(viewport, &remote));
    Drop(viewport, &remote);
    EXPECT_EQ(BoxText(), before);
}

TEST_F(WindowTest, SourceTextKeepsEveryCharacterAndGivesCrLf) {
    // U+00A0 is what code page 932 0xA0 decodes to; a lone CR is a line end as well.
    W().SetSourceText(u"A\u00A0B\r\nC\rD\r\n");
    // The text does not come back unit for unit: the lone CR after C returns as CR LF, while the
    // no-break space must not turn into a plain blank.
    EXPECT_EQ(W().SourceText(), u"A\u00A0B\r\nC\r\nD\r\n");
    // Shift+Enter in the box makes a line separator; the count sees a line end.
    QTextCursor cursor(Box().document());
    cursor.movePosition(QTextCursor::End);
    Box().setTextCursor(cursor);
    QTest::keyClick(&Box(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&Box(), "E");
    // The text already ended in a line end, so the caret was on an empty last line. The separator
    // ends that line and E starts the next one, hence two line ends in a row.
    EXPECT_EQ(W().SourceText(), u"A\u00A0B\r\nC\r\nD\r\n\r\nE");
}

// The box's own lines, read block by block, for each kind of line end the engine may hand over.
TEST_F(WindowTest, SetSourceTextBreaksLinesAtCrLfAndLoneCr) {
    const struct {
        std::u16string_view text;
        QStringList blocks;
    } cases[] = {
        {u"A\r\nB", {"A", "B"}},     {u"A\rB", {"A", "B"}},
        {u"A\nB", {"A", "B"}},       {u"A\r\r\nB", {"A", "", "B"}}, // CR CR LF: two line ends
        {u"A\n\rB", {"A", "", "B"}},                                // LF CR: two line ends as well
        {u"A\r\n", {"A", ""}},       {u"A\r", {"A", ""}},
        {u"\r\n\r\n", {"", "", ""}}, {u"", {""}},
    };
    for (const auto& c : cases) {
        W().SetSourceText(c.text);
        QStringList blocks;
        // Reading the blocks shows how the box itself broke the text; SourceText gives CR LF for
        // each kind of line end and would hide that. An empty document still has one block, so the
        // empty text gives one empty entry.
        for (QTextBlock b = Box().document()->begin(); b.isValid(); b = b.next()) {
            blocks << b.text();
        }
        EXPECT_EQ(blocks, c.blocks) << FromView(c.text).toStdString();
    }
}

// The document's text converted one unit at a time: every block's end and every line break
// inside a block as CR LF, everything else as it stands.
std::u16string DocumentTextWithCrLf(const QTextDocument& document) {
    std::u16string text;
    for (const QChar ch : document.toRawText()) {
        if (ch == u'\n' || ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            text += u"\r\n";
        } else {
            text += ch.unicode();
        }
    }
    return text;
}

// The box's text as the count reads it: every block's end, and every line break inside a
// block (U+2028, as typed or pasted), as CR LF; everything else as the document holds it. Each
// break is met at every place of a line, so at every position of a block of eight code units,
// beside kana and kanji, which the scan for breaks looks at one by one.
TEST_F(WindowTest, TheBoxTextEndsEveryLineWithCrLf) {
    using namespace std::string_view_literals;
    const auto expectedText = [this] { return DocumentTextWithCrLf(*Box().document()); };
    const std::u16string line = u"000100 01  \u53D7\u6CE8-\u30C7\u30FC\u30BF PIC N(5).";
    for (const std::u16string_view special :
         {u""sv, u"\r\n"sv, u"\u2028"sv, u"\u2029"sv, u"\u2028\u2028"sv, u"\r\n\r\n"sv,
          u"\u2027\u202A\x0B\x09"sv, u"\u3042"sv}) {
        for (std::size_t at = 0; at <= line.size(); ++at) {
            std::u16string text = line + u"\r\n" + line;
            text.insert(at, special);
            // Into the document only, as a paste puts it there: no kept copy.
            Box().setPlainText(FromView(text));
            const std::u16string expected = expectedText();
            EXPECT_EQ(FromView(W().SourceText()), FromView(expected))
                << FromView(text).toStdString();
            std::u16string storage;
            EXPECT_EQ(FromView(W().BorrowSourceText(storage)), FromView(expected));
        }
    }
    // A break typed inside a block is a line end as well.
    W().SetSourceText(u"AB");
    QTextCursor cursor(Box().document());
    cursor.setPosition(1);
    cursor.insertText(QString(QChar::LineSeparator));
    EXPECT_EQ(FromView(W().SourceText()), QStringLiteral("A\r\nB"));
}

// A paste is read back as the box holds it: a paste over the whole text (kept beside the
// document) and one into part of it (read out of the document), with every kind of line break
// at every place of a line; an undo of the paste gives the text before it back to the count.
TEST_F(WindowTest, APastedTextIsReadAsTheBoxHoldsIt) {
    using namespace std::string_view_literals;
    const auto documentText = [this] { return DocumentTextWithCrLf(*Box().document()); };
    const std::u16string line = u"000100 01  \u53D7\u6CE8 PIC N(5).";
    for (const std::u16string_view special :
         {u""sv, u"\r\n"sv, u"\n"sv, u"\r"sv, u"\r\r\n"sv, u"\n\r"sv, u"\u2028"sv, u"\u2029"sv,
          u"\uFDD0"sv, u"\uFDD1"sv, u"\x0C\t"sv, u"\u00A0"sv}) {
        for (std::size_t at = 0; at <= line.size(); at += 3) {
            std::u16string text = line + u"\n" + line;
            text.insert(at, special);
            SCOPED_TRACE(FromView(text).toStdString());
            for (const bool whole : {true, false}) {
                W().SetSourceText(u"000010 01  OLD PIC X.\r\n000020 01  MORE PIC X.");
                const std::u16string before = W().SourceText();
                QTextCursor cursor(Box().document());
                if (whole) {
                    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
                } else {
                    cursor.setPosition(3);
                    cursor.setPosition(8, QTextCursor::KeepAnchor);
                }
                Box().setTextCursor(cursor);
                QApplication::clipboard()->setText(FromView(text));
                Box().paste();
                const std::u16string expected = documentText();
                EXPECT_EQ(FromView(W().SourceText()), FromView(expected));
                std::u16string storage;
                EXPECT_EQ(FromView(W().BorrowSourceText(storage)), FromView(expected));
                Box().undo();
                EXPECT_EQ(FromView(W().SourceText()), FromView(before));
            }
        }
    }
}

// A text the engine hands over is read back exactly as the box itself gives it, for every kind
// of line end and for characters the box might treat apart.
TEST_F(WindowTest, AdoptedTextReadsBackAsTheBoxHoldsIt) {
    using namespace std::string_literals;
    using namespace std::string_view_literals;
    // The s suffix makes strings of known length. Without it the text with a NUL inside would end
    // after the A. The half surrogate pairs must come back as they are, too.
    std::vector<std::u16string> texts = {
        u"A\r\nB\r\n"s,      u"A\rB"s,           u"A\nB"s,          u"A\r"s,          u"A\r\r\nB"s,
        u"A\u2028B"s,        u"A\u2029B"s,       u"A\uFDD0B"s,      u"A\uFDD1B"s,     u"A\0B\r\nC"s,
        u"\tA\u00A0\uFEFF"s, u"\U0001F600\r\n"s, u"\xD800x\xDC00"s, u"\uFFFC\uFFFD"s, u""s,
    };
    // The same at every place of a longer line, so that each one is met at every position of
    // a block of eight code units and across the end of one, and at the end of the text.
    for (const std::u16string_view special :
         {u"\r\n"sv, u"\r"sv, u"\n"sv, u"\r\r\n"sv, u"\u2028"sv, u"\u2029"sv, u"\uFDD0"sv,
          u"\uFDD1"sv, u"\u3042\r\n"sv, u"\x0C"sv, u"\u2027\uFDCF\uFDD2"sv}) {
        const std::u16string line = u"ABCDEFGHIJKLMNOPQRSTU";
        // The line has 21 letters, which gives 22 places from before the first to after the last,
        // so each special text crosses the ends of two blocks of eight.
        for (std::size_t at = 0; at <= line.size(); ++at) {
            std::u16string text = line;
            text.insert(at, special);
            texts.push_back(std::move(text));
        }
    }
    for (const std::u16string& text : texts) {
        W().SetSourceText(text);
        // What the box gives back after a plain set is the yardstick for both ways of reading the
        // adopted text below.
        const std::u16string fromBox = W().SourceText();
        // A copy is handed over because the text is still needed for the failure message.
        W().AdoptSourceText(std::u16string(text));
        EXPECT_EQ(FromView(W().SourceText()), FromView(fromBox)) << FromView(text).toStdString();
        // Declared outside the call so that it is still alive when the result is read, since the
        // borrowed text may lie in it.
        std::u16string storage;
        EXPECT_EQ(FromView(W().BorrowSourceText(storage)), FromView(fromBox))
            << FromView(text).toStdString();
    }
}

// After an adopted text, every edit of the box reaches the next count.
TEST_F(WindowTest, EditsAfterAnAdoptedTextAreRead) {
    W().AdoptSourceText(u"AB\r\nC");
    QTextCursor cursor(Box().document());
    cursor.movePosition(QTextCursor::End);
    Box().setTextCursor(cursor);
    // Typing changes the box behind the adopted text. A read that still gave the text handed over
    // would miss the X.
    QTest::keyClicks(&Box(), "X");
    std::u16string storage;
    EXPECT_EQ(FromView(W().BorrowSourceText(storage)), QStringLiteral("AB\r\nCX"));
    // Undo takes back the typed X and stops at the adopted text, which must not vanish with it.
    Box().undo();
    EXPECT_EQ(BoxText(), QStringLiteral("AB\r\nC"));

    // Adopted afresh so that the next edit does not depend on the typing and the undo above.
    W().AdoptSourceText(u"AB\r\nC");
    cursor = QTextCursor(Box().document());
    cursor.setPosition(1);
    // This edit goes through the document, with no key event, and has to be noticed as well.
    // Position 1 is between A and B, so the first line becomes two.
    cursor.insertText(QStringLiteral("\n"));
    EXPECT_EQ(BoxText(), QStringLiteral("A\r\nB\r\nC"));
    EXPECT_FALSE(W().IsSourceTextEmpty());

    W().AdoptSourceText(u"AB");
    Box().selectAll();
    Box().cut();
    EXPECT_TRUE(BoxText().isEmpty());
    // The text handed over was not empty and the box now is, so the answer must come from the box.
    EXPECT_TRUE(W().IsSourceTextEmpty());
}

TEST_F(WindowTest, PastedTextStillArrives) {
    W().SetSourceText(u"");
    // The CR LF on the clipboard must arrive as one line end. Read as two, it would leave an empty
    // line between the pasted ones.
    QApplication::clipboard()->setText(QStringLiteral("000010 01 A PIC X.\r\n000020 01 B."));
    Box().paste();
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01 A PIC X.\r\n000020 01 B."));
}

} // namespace
} // namespace zembro::testing
