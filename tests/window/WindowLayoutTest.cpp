// Layout, styling, the welcome text and Clear in the real window on the offscreen platform.
#include "platform/Program.h"
#include "tests/support/WindowTestSupport.h"
#include "window/DataView.h"
#include "window/WindowTexts.h"

#include <QAction>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMenu>
#include <QScrollBar>

namespace zembro::testing {
namespace {

// One window size to lay out. The extras are never negative, because a window smaller than the
// design size would snap back and the checks would see another size than the case names.
struct SizeCase {
    const char* name;
    bool searchBar;
    int extraWidth; // pixels beyond the design size
    int extraHeight;
};

// The fixture supplies the window and WithParamInterface only the parameter. TestWithParam would
// bring in a second testing::Test base beside the one WindowTest already has.
class WindowSizeTest : public WindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WindowSizeTest, LaysOutRulerBoxMarkersAndBars) {
    const SizeCase& c = GetParam();
    W().SetSearchBarChecked(c.searchBar);
    W().resize(W().width() + c.extraWidth, W().height() + c.extraHeight);
    // The resize reaches the layout through events, so they must run before any geometry is read.
    QApplication::processEvents();

    const QWidget* client = &Part("Client");
    EXPECT_EQ(Part("Picture2").isVisible(), c.searchBar);
    const int barHeight = c.searchBar ? Px(495) : 0;
    EXPECT_EQ(Ruler().y(), barHeight);
    // 20 twips under the ruler, 40 twips above the command bar.
    EXPECT_NEAR(Box().y(), Ruler().height() + Px(20) + barHeight, 1);
    EXPECT_EQ(Box().x(), 0);
    EXPECT_EQ(Box().width(), client->width());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge. One
    // pixel of slack covers twips rounded separately: at 96 dpi 655 twips are 43.67 pixels.
    EXPECT_NEAR(Box().geometry().bottom() + 1, client->height() - Px(655), 1);
    EXPECT_EQ(Part("Picture1").geometry().bottom() + 1, client->height());
    EXPECT_EQ(Part("Picture1").width(), client->width());
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(MarkerLine(i).y(), Box().y()) << i;
        EXPECT_EQ(MarkerLine(i).height(), Box().height()) << i;
    }
    EXPECT_EQ(MarkerLine(1).x(), Px(W().LineLeft1()));
    EXPECT_EQ(MarkerLine(2).x(), Px(W().LineLeft2()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest,
                         ::testing::Values(SizeCase{"DesignWithBar", true, 0, 0},
                                           SizeCase{"DesignWithoutBar", false, 0, 0},
                                           SizeCase{"WideWithBar", true, 400, 0},
                                           SizeCase{"TallWithoutBar", false, 0, 300},
                                           SizeCase{"LargeWithBar", true, 700, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ShowingTheSearchBarMovesRulerAndBoxDownByItsHeight) {
    // Starts from a hidden bar so that the positions taken next are the ones the second trigger
    // must bring back exactly.
    W().SetSearchBarChecked(false);
    const int rulerHidden = Ruler().y();
    const int boxHidden = Box().y();
    Action("MenuSearch").trigger(); // the toggle sets the mark and shows the bar
    EXPECT_TRUE(Action("MenuSearch").isChecked());
    EXPECT_TRUE(Part("Picture2").isVisible());
    EXPECT_EQ(Ruler().y() - rulerHidden, Px(495));
    // The ruler moves by exactly the bar's height, since its top is that height alone. The box top
    // is built from more than one rounded part and may differ by a pixel.
    EXPECT_NEAR(Box().y() - boxHidden, Px(495), 1);
    Action("MenuSearch").trigger();
    EXPECT_FALSE(Action("MenuSearch").isChecked());
    EXPECT_FALSE(Part("Picture2").isVisible());
    EXPECT_EQ(Box().y(), boxHidden);
}

TEST_F(WindowTest, SmallerThanTheLoadSizeSnapsBack) {
    const QSize design = W().size();
    EXPECT_NEAR(Part("Client").width(), Px(7485), 1);
    EXPECT_NEAR(Part("Client").height(), Px(4545), 1);
    struct Case {
        int dw;
        int dh;
    } cases[] = {{-40, 0}, {0, -40}, {-60, -60}};
    for (const auto& c : cases) {
        W().resize(design.width() + c.dw, design.height() + c.dh);
        // The snap may come only after later events, so the test waits for it. The wait looks for
        // the exact design size, while the checks below accept one pixel less. Each case starts
        // again from the design size, not from the result of the case before.
        WaitUntil([&] { return W().size() == design; });
        EXPECT_GE(W().width(), design.width() - 1) << c.dw << "," << c.dh;
        EXPECT_GE(W().height(), design.height() - 1) << c.dw << "," << c.dh;
    }
}

TEST_F(WindowTest, MinimizedWindowIsNotLaidOut) {
    const QRect box = Box().geometry();
    W().showMinimized();
    QApplication::processEvents();
    W().resize(W().width() + 200, W().height() + 200);
    QApplication::processEvents();
    // The resize may have brought the window out of its minimized state on some platforms, so the
    // unchanged width is required only while the window still reports itself minimized.
    if (W().isMinimized()) {
        EXPECT_EQ(Box().width(), box.width());
    }
    W().showNormal();
    QApplication::processEvents();
    // Asks for the layout directly, so that the last check does not depend on whether restoring
    // the window sent a resize event.
    W().RunLayout();
    EXPECT_EQ(Box().width(), Part("Client").width());
}

// Marker line n ends where column n of the text begins, for columns and font sizes.
struct MarkerCase {
    const char* name;
    // Columns count from 1. Values from 79 up all mean the place after the ruler's 78th character,
    // so Past78 expects its column 80 where column 79 begins.
    int column1;
    int column2;
    int fontSize;
    bool bold;
};

class MarkerLineTest : public WindowTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerLineTest, StandsWhereTheColumnBegins) {
    const MarkerCase& c = GetParam();
    W().Settings().OptLinePos1 = static_cast<std::int16_t>(c.column1);
    W().Settings().OptLinePos2 = static_cast<std::int16_t>(c.column2);
    W().Settings().TextFontSize = static_cast<std::int16_t>(c.fontSize);
    W().Settings().TextFontBold = c.bold;
    // The letters after the ruler text give the line characters beyond it, so that a column past
    // the ruler can be located in the box. Text and settings must both be in place before the
    // styling measures the columns.
    W().SetSourceText(std::u16string(platform::RulerText) + u"XYZ");
    ASSERT_TRUE(W().StyleSourceBox());
    // Index 0 is a filler so that the index equals the marker number.
    const int columns[] = {0, std::min(c.column1, 79), std::min(c.column2, 79)};
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(MarkerLine(i).isVisible());
        // A marker stands just left of its column: its right edge, not its left, touches the
        // column's first character. A change of line width must therefore move its left edge.
        const int right = MarkerLine(i).geometry().right() + 1;
        EXPECT_NEAR(right, ColumnLeftInClient(columns[i]), 1) << "marker " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, MarkerLineTest,
                         ::testing::Values(MarkerCase{"Defaults", 7, 73, 9, false},
                                           MarkerCase{"Column8", 8, 72, 9, false},
                                           MarkerCase{"FirstColumn", 1, 40, 9, false},
                                           MarkerCase{"Past78", 12, 80, 9, false},
                                           MarkerCase{"Size12", 7, 73, 12, false},
                                           MarkerCase{"Size16Bold", 7, 73, 16, true},
                                           MarkerCase{"Size8", 7, 73, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, RulerColumnsStandOverTheTextColumns) {
    for (const int size : {9, 14}) {
        W().Settings().TextFontSize = static_cast<std::int16_t>(size);
        W().SetSourceText(std::u16string(platform::RulerText));
        ASSERT_TRUE(W().StyleSourceBox());
        const QFontMetricsF metrics(Ruler().font());
        const QString ruler = FromView(platform::RulerText);
        for (const int column : {1, 7, 10, 40, 73, 78}) {
            // The start of column n on the ruler is the width of the n - 1 characters before it,
            // so column 1 lies at the ruler's own left edge. The box holds the same text, which
            // makes the two positions comparable at both font sizes.
            const double x = Ruler().x() + metrics.horizontalAdvance(ruler.left(column - 1));
            EXPECT_NEAR(x, ColumnLeftInClient(column), 1.0) << "size " << size << " col " << column;
        }
    }
}

// When the text scrolls sideways (End, the scroll bar), the ruler and the marker lines move with
// it: each ruler column stays over its text column, each shown marker line at its column, and a
// marker line whose column has scrolled out of the text area is not drawn.
TEST_F(WindowTest, RulerAndMarkerLinesScrollSidewaysWithTheText) {
    // The 120 extra characters make the line wider than the box; without them the scroll bar would
    // have no range and nothing would move.
    W().SetSourceText(std::u16string(platform::RulerText) + std::u16string(120, u'X'));
    ASSERT_TRUE(W().StyleSourceBox());
    QScrollBar* bar = Box().horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 60) << "the line is wider than the box";
    const QFontMetricsF metrics(Ruler().font());
    const QString ruler = FromView(platform::RulerText);
    const int textLeft = Box().x() + Box().frameWidth();
    // Zero comes last on purpose: it shows that ruler and markers return to their places, and that
    // a marker hidden while scrolled is shown again.
    for (const int scroll : {60, bar->maximum(), 0}) {
        bar->setValue(scroll);
        QApplication::processEvents();
        for (const int column : {1, 7, 40, 73, 78}) {
            const double x = Ruler().x() + metrics.horizontalAdvance(ruler.left(column - 1));
            EXPECT_NEAR(x, ColumnLeftInClient(column), 1.0)
                << "scroll " << scroll << " col " << column;
        }
        const int columns[] = {0, W().Settings().OptLinePos1, W().Settings().OptLinePos2};
        for (int i = 1; i <= 2; ++i) {
            const int right = MarkerLine(i).geometry().right() + 1;
            EXPECT_NEAR(right, ColumnLeftInClient(columns[i]), 1) << "scroll " << scroll;
            // A marker occupies the pixels left of its column, so it fits only if the column is at
            // least one marker width inside the text area. Closer than that it must be hidden. It
            // must be visible if its right edge also lies within the viewport, and a marker beyond
            // the right end is left unchecked.
            if (scroll > 0 && ColumnLeftInClient(columns[i]) < textLeft + MarkerLine(i).width()) {
                EXPECT_FALSE(MarkerLine(i).isVisible()) << "marker " << i << " scrolled out";
            } else if (right <= Box().x() + Box().frameWidth() + Box().viewport()->width()) {
                EXPECT_TRUE(MarkerLine(i).isVisible()) << "marker " << i << " scroll " << scroll;
            }
        }
    }
}

TEST_F(WindowTest, AConfiguredFontThatIsGoneStillLinesUpTheColumns) {
    // Without a fallback fontconfig would draw the box in a proportional sans font.
    W().Settings().TextFontName = "Zembro Uninstalled Font";
    ASSERT_TRUE(W().StyleSourceBox());
    // The font keeps the configured name even though another font is drawn. The widths below show
    // what is really used: ten narrow and ten wide letters measure the same only in a fixed-pitch
    // font.
    EXPECT_EQ(Box().font().family(), QStringLiteral("Zembro Uninstalled Font"));
    const QFontMetricsF metrics(Box().font());
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM")), 0.5)
        << QFontInfo(Box().font()).family().toStdString();
}

TEST_F(WindowTest, LargerFontMovesMarkerOneRightAnd79Equals80) {
    W().Settings().OptLinePos2 = 79;
    ASSERT_TRUE(W().StyleSourceBox());
    const std::int32_t left1At9 = W().LineLeft1();
    const std::int32_t left2At79 = W().LineLeft2();
    W().Settings().OptLinePos2 = 80;
    ASSERT_TRUE(W().StyleSourceBox());
    // The measured prefix stops at 78 characters, so columns 79 and 80 give the same left edge.
    EXPECT_EQ(W().LineLeft2(), left2At79);
    W().Settings().TextFontSize = 14;
    ASSERT_TRUE(W().StyleSourceBox());
    // The characters before the column are the same but wider at size 14, which pushes the marker
    // right.
    EXPECT_GT(W().LineLeft1(), left1At9);
}

// Settings for one styling run and how far it should get. The colours are decimal text, as the
// settings hold them; -2147483640 and -2147483633 are the system references 0x80000008 and
// 0x8000000F.
struct MarkerFailureCase {
    const char* name;
    bool line1;
    int column1;
    const char* foreColour;
    const char* backColour;
    bool styled;          // the styling ran to its end
    bool lineLeft1Placed; // LineLeft1 was measured anew
};

class StylingStepsTest : public WindowTest,
                         public ::testing::WithParamInterface<MarkerFailureCase> {};

TEST_P(StylingStepsTest, StopsAtAFailingStep) {
    const MarkerFailureCase& c = GetParam();
    // A first run with good settings gives a left edge to compare with. A later change of that
    // value shows that the marker was measured anew, which works because column 20 differs from
    // the column used here.
    ASSERT_TRUE(W().StyleSourceBox());
    const std::int32_t before = W().LineLeft1();
    W().Settings().OptLine1 = c.line1;
    W().Settings().OptLinePos1 = static_cast<std::int16_t>(c.column1);
    W().Settings().TextForeColor = c.foreColour;
    W().Settings().PicBackColor = c.backColour;
    EXPECT_EQ(W().StyleSourceBox(), c.styled);
    EXPECT_EQ(W().LineLeft1() != before, c.lineLeft1Placed);
    if (!c.line1) {
        EXPECT_FALSE(MarkerLine(1).isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StylingStepsTest,
    ::testing::Values(
        MarkerFailureCase{"Moved", true, 20, "-2147483640", "-2147483633", true, true},
        MarkerFailureCase{"HiddenKeepsLeft", false, 20, "-2147483640", "-2147483633", true, false},
        MarkerFailureCase{"HiddenColumnZeroIsFine", false, 0, "0", "255", true, false},
        MarkerFailureCase{"ColumnZeroFails", true, 0, "-2147483640", "-2147483633", false, false},
        MarkerFailureCase{"ForeColourNotANumber", true, 20, "blue", "-2147483633", false, false},
        MarkerFailureCase{"BackColourNotANumber", true, 20, "-2147483640", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Counts the format changes the styling makes on the source box.
class FormatChangeCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FontChange) {
            ++fontChanges;
        } else if (event->type() == QEvent::PaletteChange) {
            ++paletteChanges;
        }
        // Returning false passes the event on, so the box still takes the new font or palette
        // while being watched.
        return false;
    }
    // Both counts run on through the whole test, so each expected value is a total since the
    // filter was installed, not the changes of the last call.
    int fontChanges = 0;
    int paletteChanges = 0;
};

TEST_F(WindowTest, StylingWithUnchangedSettingsLeavesTheFormat) {
    FormatChangeCounter counter;
    Box().installEventFilter(&counter);
    W().subFontStsSetting();
    W().subFontStsSetting();
    EXPECT_EQ(counter.fontChanges, 0);
    EXPECT_EQ(counter.paletteChanges, 0);

    W().Settings().TextFontSize = 12;
    W().Settings().TextFontItalic = true;
    W().subFontStsSetting();
    // Size and italic both changed, yet one event is expected: the new font has to be set as a
    // whole, not property by property.
    EXPECT_EQ(counter.fontChanges, 1);
    EXPECT_EQ(Box().font().pointSize(), 12);
    EXPECT_TRUE(Box().font().italic());
    // The ruler takes bold, size and name, not italic.
    EXPECT_EQ(Ruler().font().pointSize(), 12);
    EXPECT_FALSE(Ruler().font().italic());

    W().Settings().TextForeColor = "255"; // red
    W().subFontStsSetting();
    // A new colour touches the palette alone. The font count stays at 1 from the step before.
    EXPECT_EQ(counter.fontChanges, 1);
    EXPECT_EQ(counter.paletteChanges, 1);
    EXPECT_EQ(Box().palette().color(QPalette::Text), QColor(255, 0, 0));
    // The format holds the colour as a reference with red in the lowest byte, so pure red is 255.
    EXPECT_EQ(W().CurrentSourceBoxFormat().colour, 255);

    W().subFontStsSetting();
    EXPECT_EQ(counter.fontChanges, 1);
    EXPECT_EQ(counter.paletteChanges, 1);
    Box().removeEventFilter(&counter);
}

TEST_F(WindowTest, StylingColoursTheMarkerLinesAndPutsTheCaretAtTheStart) {
    W().Settings().PicBackColor = "65280"; // green
    // The caret goes to the end first, or position 0 afterwards would prove nothing. textCursor()
    // returns a copy, so the move takes effect only through setTextCursor().
    QTextCursor cursor = Box().textCursor();
    cursor.movePosition(QTextCursor::End);
    Box().setTextCursor(cursor);
    W().subFontStsSetting();
    EXPECT_EQ(MarkerLine(1).palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(MarkerLine(2).palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(W().MarkerLineColour(), 65280);
    EXPECT_EQ(Box().textCursor().position(), 0);
    EXPECT_FALSE(Box().textCursor().hasSelection());
}

TEST_F(WindowTest, ClearRestoresWelcomeTextCaptionAndEmptyFields) {
    // Everything Clear might touch is given another value first, so each check below sees either a
    // reset or something deliberately kept.
    W().SetSourceText(u"000010 01 X PIC X.");
    W().SetStatusText(u"Total  1 Byte");
    W().AppendSearchHistory("first");
    W().AppendSearchHistory("second");
    Combo().setEditText(QStringLiteral("typed"));
    W().ToggleDebugMode();
    Action("MenuClear").trigger();

    const QStringList lines = BoxLines();
    ASSERT_EQ(lines.size(), 18); // 17 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], FromView(kWelcomeLines[0]));
    EXPECT_EQ(lines[3], QStringLiteral("000010 01  WORK-AREA."));
    EXPECT_EQ(lines[4], QStringLiteral("000020     03  WK-AAA             PIC  X(5)."));
    EXPECT_EQ(lines[5], QStringLiteral("000030     03  WK-BBB             PIC  X(4)  OCCURS  3."));
    EXPECT_EQ(lines[6], QStringLiteral("000040     03  WK-CCC             PIC S9(9)  COMP-3."));
    EXPECT_TRUE(lines[7].isEmpty());
    EXPECT_EQ(lines[8], FromView(kWelcomeVersionHead) + "2.3.0" + FromView(kWelcomeVersionTail));
    EXPECT_TRUE(lines[12].isEmpty());
    EXPECT_EQ(lines[16], FromView(kWelcomeLines[16]));
    EXPECT_EQ(W().windowTitle(), QStringLiteral("Zembro   Version 2.3.0"));
    EXPECT_TRUE(Status().text().isEmpty());
    EXPECT_TRUE(Combo().currentText().isEmpty());
    // Clear empties the typed text but keeps the search history, here the two entries added above.
    // The debug mode also stays on.
    EXPECT_EQ(Combo().count(), 2);
    EXPECT_TRUE(Action("MenuDEBUG").isChecked());
    EXPECT_EQ(Box().textCursor().position(), 0);
    EXPECT_FALSE(Box().textCursor().hasSelection());
    EXPECT_EQ(Ruler().text(), FromView(platform::RulerText));
}

TEST_F(WindowTest, ControlsCarryTheirCaptionsAndMenusTheirItems) {
    EXPECT_EQ(Button("BtnStart").text(), FromView(kCaptionBtnStart));
    EXPECT_EQ(Button("BtnStart").toolTip(), FromView(kToolTipBtnStart));
    EXPECT_EQ(Button("BtnOpen").text(), FromView(kCaptionBtnOpen));
    EXPECT_EQ(Button("BtnEnd").text(), FromView(kCaptionBtnEnd));
    EXPECT_EQ(Label("Label2").text(), FromView(kCaptionLabel2));
    EXPECT_FALSE(Part("LblSize").isVisible());
    // Read with pointSizeF() because pointSize() gives whole points and would lose the quarter.
    EXPECT_EQ(Status().font().pointSizeF(), 14.25);
    EXPECT_TRUE(Status().font().bold());
    EXPECT_EQ(Status().palette().color(QPalette::Text), QColor(0, 0, 255));
    // Separators in their places.
    const QList<QAction*> file = Action("MenuGrpFile").menu()->actions();
    // Separators are actions too and count here: five commands and two separators make seven.
    ASSERT_EQ(file.size(), 7);
    EXPECT_EQ(file[0], &Action("MenuStart"));
    EXPECT_TRUE(file[1]->isSeparator());
    EXPECT_EQ(file[2], &Action("MenuOpen"));
    // The layout view follows Open.
    EXPECT_EQ(file[3], &Action("MenuLayout"));
    EXPECT_EQ(file[3]->text(), FromView(kCaptionMenuLayout));
    EXPECT_EQ(file[3]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    // The data view follows the layout view.
    EXPECT_EQ(file[4], &Action("MenuData"));
    EXPECT_EQ(file[4]->text(), FromView(kCaptionMenuData));
    EXPECT_TRUE(file[5]->isSeparator());
    EXPECT_EQ(file[6]->text(), FromView(kCaptionMenuEnd));
    const QList<QAction*> options = Action("MenuGrpOpt").menu()->actions();
    ASSERT_EQ(options.size(), 7);
    EXPECT_EQ(options[2], &Action("MenuSearch"));
    EXPECT_EQ(options[4], &Action("MenuDEBUG"));
    EXPECT_EQ(options[6]->text(), FromView(kCaptionMenuOpt));
    EXPECT_EQ(Action("MenuGrpHelp").menu()->actions().size(), 5);
}

TEST_F(WindowTest, DebugMenuTogglesTheModeAndItsMark) {
    // The first trigger expects true, so the mode must be off at the start. Engine state and menu
    // mark are compared on every pass, as the two could drift apart.
    for (const bool expected : {true, false, true}) {
        Action("MenuDEBUG").trigger();
        EXPECT_EQ(W().CountEngine().State().DebugMode, expected);
        EXPECT_EQ(Action("MenuDEBUG").isChecked(), expected);
    }
}

TEST_F(WindowTest, TwipsGeometryRoundTrips) {
    W().SetWidth(9000);
    W().SetHeight(6000);
    QApplication::processEvents();
    // The window is sized in whole pixels, so a value in twips can come back slightly changed. The
    // slack of 15 twips is one pixel at 96 dpi.
    EXPECT_NEAR(W().Width(), 9000, 15);
    EXPECT_NEAR(W().Height(), 6000, 15);
    EXPECT_EQ(Box().width(), Part("Client").width());
}

TEST(RealDialogsTest, OffscreenBoxesTakeTheirDefaultAnswer) {
    // Dialogs() is used right after this call, so a null pointer has to leave a working
    // implementation in place.
    SetDialogs(nullptr);
    EXPECT_EQ(Dialogs().ShowMessage(nullptr, QStringLiteral("a\r\nb"), MessageIcon::Question,
                                    MessageButtons::YesNo),
              MessageAnswer::Yes);
    EXPECT_EQ(Dialogs().ShowMessage(nullptr, QStringLiteral("c"), MessageIcon::Warning,
                                    MessageButtons::Ok),
              MessageAnswer::Ok);
    // An empty name is what a caller gets when no file was chosen, for opening as well as for
    // saving.
    EXPECT_TRUE(Dialogs().ShowOpenDialog(nullptr, OpenDialogRequest{}).isEmpty());
    EXPECT_TRUE(Dialogs().ShowSaveDialog(nullptr, SaveDialogRequest{}).isEmpty());
}

} // namespace
} // namespace zembro::testing
