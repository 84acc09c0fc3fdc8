/*
 * Registers substitute families with QFont, so that fonts asked for by their Windows names resolve
 * to the IPA ones.
 */
#include "window/Fonts.h"

#include "window/WindowTexts.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace zembro {

namespace {

// The size is passed because a view need not end in a null.
QString FromView(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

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
        // A substitution is added to the family's list, so others registered earlier stay.
        if (!QFont::substitutes(s.family).contains(s.substitute)) {
            QFont::insertSubstitution(s.family, s.substitute);
        }
    }
}

} // namespace zembro
