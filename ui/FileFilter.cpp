#include "ui/FileFilter.h"

#include <QStringList>

namespace zembro {

namespace {

// The display name without a trailing "(...)" pattern list of its own.
QString StripPatternList(const QString& name) {
    if (name.endsWith(u')')) {
        const qsizetype open = name.lastIndexOf(u'(');
        if (open >= 0) {
            return name.left(open);
        }
    }
    return name;
}

QString QtPatterns(const QString& windowsPatterns) {
    QStringList patterns;
    for (const QString& pattern : windowsPatterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        patterns << (trimmed == u"*.*" ? QStringLiteral("*") : trimmed);
    }
    return patterns.join(u' ');
}

} // namespace

QString QtFilterFromWindowsFilter(const QString& windowsFilter) {
    const QStringList parts = windowsFilter.split(QChar(u'\0'));
    QStringList filters;
    // Pairs of name and patterns; the list ends at the first empty name.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) {
            break;
        }
        filters << StripPatternList(parts[i]) + u'(' + QtPatterns(parts[i + 1]) + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace zembro
