/*
 * Makes the Windows font names usable where those fonts are not installed.
 * RegisterFontSubstitutions maps each name to an IPA font, and EnsureFontFallback adds a measured
 * monospaced family only when neither name is installed. That measuring runs at most once, on the
 * first font found missing.
 */
#include "ui/Fonts.h"

#include "ui/QtText.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <cmath>
#include <optional>

namespace zembro {
namespace {

bool SameAdvance(double a, double b) {
    return std::abs(a - b) <= 0.01 * std::max(a, b);
}

FontFamilyFacts MeasureFamily(const QString& family) {
    FontFamilyFacts facts;
    facts.family = family;
    QFont font(family);
    font.setPointSize(12);
    // QRawFont looks at this one font, whereas QFont would borrow missing glyphs from other
    // families and make each seem Japanese.
    const QRawFont raw = QRawFont::fromFont(font);
    facts.hasJapanese = raw.isValid() && raw.supportsCharacter(QChar(u'\u3042')) &&
                        raw.supportsCharacter(QChar(u'\u6F22'));
    const QFontMetricsF metrics(font);
    const double half = metrics.horizontalAdvance(QChar(u'M'));
    bool monospaced = half > 0;
    for (const QChar ch : QStringLiteral("il.W0_ ")) {
        monospaced = monospaced && SameAdvance(metrics.horizontalAdvance(ch), half);
    }
    // Checked only with glyphs of its own, since otherwise the width measured could be another
    // font's.
    if (monospaced && facts.hasJapanese) {
        monospaced = SameAdvance(metrics.horizontalAdvance(QChar(u'\u6F22')), 2 * half);
    }
    facts.isMonospaced = monospaced;
    return facts;
}

// Chosen once: the installed fonts do not change while the program runs.
const QString& FallbackFamily() {
    // An empty result is kept too, so the families are not measured again.
    static const QString family = ChooseFallbackFamily(InstalledFontFamilies());
    return family;
}

} // namespace

QString ChooseFallbackFamily(const std::vector<FontFamilyFacts>& families) {
    std::optional<QString> anyMonospaced;
    for (const FontFamilyFacts& f : families) {
        if (!f.isMonospaced) {
            continue;
        }
        if (f.hasJapanese) {
            return f.family;
        }
        if (!anyMonospaced) {
            // Remembered but not returned, as a later family may also have Japanese glyphs.
            anyMonospaced = f.family;
        }
    }
    return anyMonospaced.value_or(QString());
}

std::vector<FontFamilyFacts> InstalledFontFamilies() {
    std::vector<FontFamilyFacts> facts;
    QStringList families = QFontDatabase::families();
    // Sorting makes the first match in ChooseFallbackFamily independent of the database's order.
    families.sort(Qt::CaseInsensitive);
    for (const QString& family : families) {
        if (QFontDatabase::isPrivateFamily(family)) {
            continue;
        }
        facts.push_back(MeasureFamily(family));
    }
    return facts;
}

bool IsFontFamilyAvailable(const QString& family) {
    if (QFontDatabase::hasFamily(family)) {
        return true;
    }
    // Looks one level deep: substitutes of a substitute are not followed.
    for (const QString& substitute : QFont::substitutes(family)) {
        if (QFontDatabase::hasFamily(substitute)) {
            return true;
        }
    }
    return false;
}

void EnsureFontFallback(const QString& family) {
    if (family.isEmpty() || IsFontFamilyAvailable(family)) {
        return;
    }
    if (const QString& fallback = FallbackFamily(); !fallback.isEmpty()) {
        QFont::insertSubstitution(family, fallback);
    }
}

void RegisterFontSubstitutions() {
    struct Substitution {
        QString family;
        QString substitute;
    };
    const Substitution substitutions[] = {
        {FromView(kFontGothic), QStringLiteral("IPAGothic")},
        {QStringLiteral("MS Gothic"), QStringLiteral("IPAGothic")},
        {FromView(kFontPGothic), QStringLiteral("IPAPGothic")},
        {FromView(kFontMincho), QStringLiteral("IPAMincho")},
    };
    for (const auto& s : substitutions) {
        if (!QFont::substitutes(s.family).contains(s.substitute)) {
            QFont::insertSubstitution(s.family, s.substitute);
        }
        // Must follow the mapping above, so that an installed IPA font counts as available and no
        // fallback is added.
        EnsureFontFallback(s.family);
    }
}

} // namespace zembro
