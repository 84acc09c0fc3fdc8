/*
 * Checks the calculations behind the main window as plain function calls, with no window built:
 * layout in twips, ruler prefixes, unit conversion, dialog filters, key codes and colours. The
 * layout tests start from one input at the design size, change single fields and check the
 * returned action along with the values that go with it. The other tests mostly walk tables of
 * inputs and expected results. System colours are compared with the application's palette, so
 * their expected values follow the platform.
 */
#include "window/WindowGeometry.h"

#include "platform/Program.h"
#include "ui/Colours.h"
#include "ui/FileFilter.h"
#include "ui/Keys.h"
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace zembro {
namespace {

// The outer size equals the minimum, so one twip less in either direction already makes
// ComputeLayout ask for a snap.
LayoutInput DesignInput() {
    LayoutInput in;
    in.outerWidth = 7485;
    in.outerHeight = 5000;
    in.minWidth = 7485;
    in.minHeight = 5000;
    in.rulerHeight = 180;
    in.innerWidth = 7485;
    in.innerHeight = 4545;
    in.lineLeft1 = 400;
    in.lineLeft2 = 5000;
    return in;
}

struct LayoutCase {
    const char* name;
    bool searchBar;
    std::int32_t extraWidth;
    std::int32_t extraHeight;
    std::int32_t rulerTop;
    std::int32_t boxTop;
};

class ComputeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ComputeLayoutTest, PlacesRulerBoxAndMarkers) {
    const LayoutCase& c = GetParam();
    LayoutInput in = DesignInput();
    in.searchBarChecked = c.searchBar;
    // Outer and inner size grow together, as the frame around the client area keeps its size. The
    // outer size is held against the minimum, while the inner size sets the box.
    in.outerWidth += c.extraWidth;
    in.innerWidth += c.extraWidth;
    in.outerHeight += c.extraHeight;
    in.innerHeight += c.extraHeight;
    const LayoutResult out = ComputeLayout(in);
    ASSERT_EQ(out.action, LayoutResult::Action::Place);
    EXPECT_EQ(out.searchBarVisible, c.searchBar);
    EXPECT_EQ(out.rulerTop, c.rulerTop);
    EXPECT_EQ(out.boxTop, c.boxTop);
    EXPECT_EQ(out.boxWidth, in.innerWidth);
    // 40 twips above the command bar (615).
    EXPECT_EQ(out.boxTop + out.boxHeight, in.innerHeight - 655);
    // Markers cover the box from top to bottom and keep their left edges at every size. For
    // BarShownDesign the box starts at 495 + 180 + 20 = 695 and is 4545 - 655 - 695 = 3195 twips
    // high.
    EXPECT_EQ(out.markerTop, out.boxTop);
    EXPECT_EQ(out.markerHeight, out.boxHeight);
    EXPECT_EQ(out.markerLeft1, 400);
    EXPECT_EQ(out.markerLeft2, 5000);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComputeLayoutTest,
                         ::testing::Values(LayoutCase{"BarShownDesign", true, 0, 0, 495, 695},
                                           LayoutCase{"BarHiddenDesign", false, 0, 0, 0, 200},
                                           LayoutCase{"BarShownLarger", true, 3000, 6000, 495, 695},
                                           LayoutCase{"BarHiddenLarger", false, 15, 15, 0, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeLayoutTest, SnapsAndSkips) {
    LayoutInput in = DesignInput();
    in.minimized = true;
    in.outerWidth = 10; // too small, but minimized: nothing at all
    EXPECT_EQ(ComputeLayout(in).action, LayoutResult::Action::None);

    in = DesignInput();
    in.outerWidth = 7484;
    in.outerHeight = 10; // width first, then stop
    LayoutResult out = ComputeLayout(in);
    EXPECT_EQ(out.action, LayoutResult::Action::SnapWidth);
    EXPECT_EQ(out.snapWidth, 7485);

    // One call asks for one snap. With the width put right, the height of 10 left from the step
    // before is found, so a window too small both ways needs two passes.
    in.outerWidth = 7485;
    out = ComputeLayout(in);
    EXPECT_EQ(out.action, LayoutResult::Action::SnapHeight);
    EXPECT_EQ(out.snapHeight, 5000);
}

struct PrefixCase {
    int column;
    std::size_t length; // characters of the ruler measured
};

class RulerPrefixTest : public ::testing::TestWithParam<PrefixCase> {};

// The prefix for column n has n - 1 characters and stops at 78: column 73 gives 72, column 79
// gives 78, and 80 or 500 give 78 as well.
TEST_P(RulerPrefixTest, TakesTheColumnsBefore) {
    const auto prefix = RulerPrefixForColumn(GetParam().column);
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(*prefix, platform::RulerText.substr(0, GetParam().length));
}

INSTANTIATE_TEST_SUITE_P(Cases, RulerPrefixTest,
                         ::testing::Values(PrefixCase{1, 0}, PrefixCase{7, 6}, PrefixCase{73, 72},
                                           PrefixCase{78, 77}, PrefixCase{79, 78},
                                           PrefixCase{80, 78}, PrefixCase{500, 78}));

// Columns count from 1. Column 1 has a prefix that is present but empty, while 0 and below give no
// value at all.
TEST(RulerPrefixTest, ColumnZeroOrLessHasNone) {
    EXPECT_FALSE(RulerPrefixForColumn(0).has_value());
    EXPECT_FALSE(RulerPrefixForColumn(-3).has_value());
    EXPECT_EQ(*RulerPrefixForColumn(7), u"----+-");
}

TEST(TwipsTest, ConvertsAtTheLogicalDpi) {
    struct Case {
        double twips;
        double dpi;
        int pixels;
    } cases[] = {{1440, 96, 96},   {15, 96, 1}, {7485, 96, 499}, {495, 96, 33},
                 {1440, 144, 144}, {10, 96, 1}, {7, 96, 0},      {0, 96, 0}};
    // Pixels are twips times dpi over 1440, rounded to the nearest: at 96 dpi 10 twips are 0.67
    // pixel and give 1, while 7 twips are 0.47 and give 0.
    for (const auto& c : cases) {
        EXPECT_EQ(PixelsFromTwips(c.twips, c.dpi), c.pixels) << c.twips << " at " << c.dpi;
    }
    EXPECT_EQ(TwipsFromPixels(96, 96), 1440);
    EXPECT_EQ(TwipsFromPixels(1, 96), 15);
    EXPECT_EQ(TwipsFromPixels(33, 144), 330);
    EXPECT_EQ(MarkerLineLeft(360.4, 35), 395);
    EXPECT_EQ(MarkerLineLeft(360.6, 35), 396);
}

TEST(FileFilterTest, TurnsWindowsPairsIntoQtFilters) {
    const QChar nul(u'\0');
    struct Case {
        QString windows;
        QString qt;
    } cases[] = {
        {QStringLiteral("A(*.CBL;*.COB)") + nul + "*.CBL;*.COB" + nul + "All(*.*)" + nul + "*.*" +
             nul + nul,
         QStringLiteral("A(*.CBL;*.COB) (*.[Cc][Bb][Ll] *.[Cc][Oo][Bb]);;All(*.*) (*)")},
        {QStringLiteral("Text") + nul + "*.txt" + nul + nul,
         QStringLiteral("Text (*.[Tt][Xx][Tt])")},
        {QStringLiteral("B(*.x)") + nul + "*.x; *.y9" + nul,
         QStringLiteral("B(*.x) (*.[Xx] *.[Yy]9)")},
        {QString(), QString()},
    };
    // Labels and pattern lists alternate, each ended by a NUL. Letters become two-letter sets,
    // digits stay, and *.* becomes * so that names without a dot match too. A blank after a
    // semicolon is dropped, and the final extra NUL may be absent.
    for (const auto& c : cases) {
        EXPECT_EQ(QtFilterFromWindowsFilter(c.windows), c.qt) << c.qt.toStdString();
    }
}

// The Open dialog's filters match the names of copybooks in any letter case, as Qt's dialog
// matches them (its wildcards, with regard to case as this file system has it).
TEST(FileFilterTest, OpenFiltersMatchEveryLetterCase) {
    const QChar nul(u'\0');
    const QString qt = QtFilterFromWindowsFilter(QStringLiteral("C(*.CBL;*.COB;*.CPY)") + nul +
                                                 "*.CBL;*.COB;*.CPY" + nul + nul);
    // The label holds parentheses itself, so the pattern list begins at the last opening one.
    const qsizetype open = qt.lastIndexOf(u'(');
    ASSERT_GT(open, 0);
    const QStringList patterns = qt.mid(open + 1).chopped(1).split(u' ');
    const auto matches = [&](const QString& name) {
        for (const QString& pattern : patterns) {
            // No case-insensitive option is set, so a match in another letter case comes from the
            // letter sets alone. The expression is anchored at both ends, which is why a.cblx
            // fails.
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern));
            if (re.match(name).hasMatch()) {
                return true;
            }
        }
        return false;
    };
    for (const char* name : {"A.CBL", "a.cbl", "b.Cob", "REC.cpy", "rec.CPY", "x.cPy"}) {
        EXPECT_TRUE(matches(QString::fromLatin1(name))) << name;
    }
    for (const char* name : {"a.txt", "a.cblx", "cbl", "a.cp"}) {
        EXPECT_FALSE(matches(QString::fromLatin1(name))) << name;
    }
}

TEST(KeysTest, MapsQtKeysToVirtualKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        SearchKey expected;
    } cases[] = {
        {Qt::Key_F1, Qt::NoModifier, {112, 0}},
        {Qt::Key_F2, Qt::ShiftModifier, {113, 1}},
        {Qt::Key_F3, Qt::ControlModifier, {114, 2}},
        {Qt::Key_F4, Qt::AltModifier, {115, 4}},
        {Qt::Key_F3, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, {114, 7}},
        {Qt::Key_F12, Qt::NoModifier, {123, 0}},
        {Qt::Key_Return, Qt::NoModifier, {13, 0}},
        {Qt::Key_Enter, Qt::KeypadModifier, {13, 0}},
        {Qt::Key_Return, Qt::ShiftModifier, {13, 1}},
        {Qt::Key_A, Qt::NoModifier, {65, 0}},
        {Qt::Key_5, Qt::NoModifier, {53, 0}},
        {Qt::Key_Home, Qt::NoModifier, {0, 0}},
    };
    // The second number adds up flags, Shift 1, Control 2 and Alt 4, so all three give 7. The
    // keypad flag adds nothing, which makes keypad Enter equal to Return.
    for (const auto& c : cases) {
        const QKeyEvent event(QEvent::KeyRelease, c.key, c.modifiers);
        EXPECT_EQ(SearchKeyFromEvent(event), c.expected) << c.key;
    }
}

TEST(ColoursTest, ReadsReferences) {
    EXPECT_EQ(ColourFromReference(0x000000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColourFromReference(0x00FF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColourFromReference(0x00123456), QColor(0x56, 0x34, 0x12));
    const QPalette palette = QGuiApplication::palette();
    // With the top bit set, the low byte picks a system colour instead of giving red. The literal
    // is too large for a signed 32-bit integer, hence the cast.
    EXPECT_EQ(ColourFromReference(static_cast<std::int32_t>(0x8000000F)),
              palette.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(ColourFromReference(static_cast<std::int32_t>(0x80000008)),
              palette.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(ColourFromReference(static_cast<std::int32_t>(0x80000005)),
              palette.color(QPalette::Active, QPalette::Base));
    for (const std::int32_t reference : {0, 0xFF, 0xFF00, 0xFF0000, 0x00ABCDEF, 0xFFFFFF}) {
        EXPECT_EQ(ReferenceFromColour(ColourFromReference(reference)), reference);
    }
}

TEST(ColoursTest, ReadsDecimalText) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> expected;
    } cases[] = {{"255", 255},
                 {"-2147483640", static_cast<std::int32_t>(0x80000008)},
                 {" 16711680 ", 16711680},
                 {"+12", 12},
                 {"", std::nullopt},
                 {"red", std::nullopt},
                 {"12x", std::nullopt},
                 {"2147483648", std::nullopt},
                 {"1 2", std::nullopt}};
    // Blanks around the number and a plus sign are accepted, but nothing else may follow the
    // digits. 2147483648 is one more than 32 signed bits hold; -2147483640 is -2147483648 + 8, the
    // reference 0x80000008.
    for (const auto& c : cases) {
        EXPECT_EQ(ColourReferenceFromText(c.text), c.expected) << c.text;
    }
}

} // namespace
} // namespace zembro
