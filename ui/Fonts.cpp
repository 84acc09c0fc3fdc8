#include "ui/Fonts.h"

#include "ui/QtText.h"

#include <QFont>
#include <QString>
#include <QStringList>

namespace zembro {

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
    }
}

} // namespace zembro
