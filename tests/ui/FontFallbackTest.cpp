// A font name that names no installed font falls back to a monospaced font, with Japanese
// glyphs when the machine has one, so the ruler and the columns still line up. The suites
// FontFallbackWithoutIpa and FontFallbackMinchoOnly run under fontconfig files that hide fonts
// (set by ctest); run by hand without them they skip.
#include "ui/Fonts.h"
#include "ui/QtText.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>

namespace zembro {
namespace {

// The fallback is tested at two levels. ChoiceTable gives invented font facts to
// ChooseFallbackFamily and needs no particular font installed. The other tests ask Qt which real
// family a name resolves to and measure its text, so they depend on the machine's fonts and skip
// where their setup is absent.
struct FallbackCase {
    const char* name;
    std::vector<FontFamilyFacts> families;
    const char* chosen;
};

TEST(FontFallback, ChoiceTable) {
    // The first flag says the family has Japanese glyphs, the second that it is monospaced.
    const FontFamilyFacts proportional{QStringLiteral("Sans"), false, false};
    const FontFamilyFacts japaneseProportional{QStringLiteral("JP Sans"), true, false};
    const FontFamilyFacts mono{QStringLiteral("Mono"), false, true};
    const FontFamilyFacts mono2{QStringLiteral("Mono Two"), false, true};
    const FontFamilyFacts japaneseMono{QStringLiteral("JP Mono"), true, true};
    const FontFamilyFacts japaneseMono2{QStringLiteral("JP Mono Two"), true, true};
    // In the fourth row "JP Mono" wins from last place: "Mono" lacks Japanese glyphs and "JP Sans"
    // is not monospaced. The last two rows list the "Two" font first, so a choice by alphabet
    // instead of list order would fail.
    const FallbackCase cases[] = {
        {"Nothing installed", {}, ""},
        {"No monospaced font", {proportional, japaneseProportional}, ""},
        {"Only a Latin monospaced font", {proportional, mono}, "Mono"},
        {"Japanese glyphs win over the order",
         {mono, japaneseProportional, japaneseMono},
         "JP Mono"},
        {"The first of two Japanese ones", {japaneseMono2, japaneseMono}, "JP Mono Two"},
        {"The first of two Latin ones", {mono2, mono, proportional}, "Mono Two"},
    };
    for (const FallbackCase& c : cases) {
        EXPECT_EQ(ChooseFallbackFamily(c.families), QString::fromUtf8(c.chosen)) << c.name;
    }
}

// Every ASCII character one advance, and a full-width one two when the font has it.
bool LinesUpColumns(const QFont& font, bool withFullWidth) {
    const QFontMetricsF metrics(font);
    // Ten narrow and ten wide letters differ clearly in a proportional font. Measuring ten at once
    // also makes the half-pixel tolerance strict, at 0.05 pixel a character.
    const double narrow = metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii"));
    const double wide = metrics.horizontalAdvance(QStringLiteral("MMMMMMMMMM"));
    if (std::abs(narrow - wide) > 0.5) {
        return false;
    }
    // Five kanji must fill the ten columns of the M's: with 8-pixel letters, 5 x 16 = 10 x 8 = 80.
    return !withFullWidth ||
           std::abs(metrics.horizontalAdvance(QString::fromUtf8("漢字漢字漢")) - wide) <= 0.5;
}

// QFont::family() would only repeat the requested name; QFontInfo gives the family actually
// matched.
QString Resolved(const QString& family) {
    return QFontInfo(QFont(family)).family();
}

// Only the end is compared, because the variable may hold a full path. When it is unset the string
// is empty and the answer is false.
bool RunsUnder(const char* configName) {
    return qEnvironmentVariable("FONTCONFIG_FILE").endsWith(QString::fromUtf8(configName));
}

TEST(FontFallback, WithTheIpaFontsTheNamesMapToThemAndAMissingNameTakesAJapaneseMonospace) {
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAGothic"))) {
        GTEST_SKIP() << "IPAGothic is not installed";
    }
    EXPECT_EQ(Resolved(FromView(kFontGothic)), QStringLiteral("IPAGothic"));
    const QStringList substitutes = QFont::substitutes(FromView(kFontGothic));
    // An assertion, because the next line reads the first entry.
    ASSERT_EQ(substitutes.size(), 1) << "no fallback is registered while the font is there";
    EXPECT_EQ(substitutes[0].compare(QStringLiteral("IPAGothic"), Qt::CaseInsensitive), 0);

    const QString missing = QStringLiteral("Zembro Missing Family");
    // If the name were available already, the check after EnsureFontFallback would prove nothing.
    ASSERT_FALSE(IsFontFamilyAvailable(missing));
    EnsureFontFallback(missing);
    EXPECT_TRUE(IsFontFamilyAvailable(missing));
    const QFont font(missing);
    // The writing systems are looked up under the resolved family, since the missing name itself
    // is not in the font database.
    EXPECT_TRUE(
        QFontDatabase::writingSystems(QFontInfo(font).family()).contains(QFontDatabase::Japanese))
        << Resolved(missing).toStdString();
    EXPECT_TRUE(LinesUpColumns(font, true)) << Resolved(missing).toStdString();
}

TEST(FontFallbackWithoutIpa, TheGothicNameFallsBackToAMonospacedFont) {
    if (!RunsUnder("fonts-without-ipa.conf")) {
        GTEST_SKIP() << "needs FONTCONFIG_FILE=.../fonts-without-ipa.conf (ctest sets it)";
    }
    // Stops the test if the configuration does not hide the font, as the name would then resolve
    // without any fallback.
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("IPAGothic")));
    const QFont gothic(FromView(kFontGothic));
    // Full-width text is not measured here: the expected font has no Japanese glyphs, so their
    // width would come from some other font.
    EXPECT_TRUE(LinesUpColumns(gothic, false)) << Resolved(gothic.family()).toStdString();
    EXPECT_EQ(Resolved(gothic.family()), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(LinesUpColumns(QFont(FromView(kFontMincho)), false));
}

TEST(FontFallbackMinchoOnly, TheGothicNameFallsBackToTheJapaneseMonospacedFont) {
    if (!RunsUnder("fonts-mincho-only.conf")) {
        GTEST_SKIP() << "needs FONTCONFIG_FILE=.../fonts-mincho-only.conf (ctest sets it)";
    }
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("IPAGothic")));
    // The configuration can hide fonts but not supply them, so a machine without this one skips
    // instead of failing.
    if (!QFontDatabase::hasFamily(QStringLiteral("IPAMincho"))) {
        GTEST_SKIP() << "IPAMincho is not installed";
    }
    // DejaVu Sans Mono is monospaced too, but has no Japanese glyphs.
    const QFont gothic(FromView(kFontGothic));
    EXPECT_EQ(Resolved(gothic.family()), QStringLiteral("IPAMincho"));
    // Here the fallback has Japanese glyphs, so full-width characters must take exactly two
    // columns as well.
    EXPECT_TRUE(LinesUpColumns(gothic, true));
}

} // namespace
} // namespace zembro
