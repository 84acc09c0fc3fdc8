#include "ui/FileFilter.h"

#include <QStringList>

namespace zembro {

namespace {

// A pattern that matches its names in any letter case: Qt's file dialog compares names with
// regard to case where the file system does, so "*.CBL" alone would hide a.cbl.
QString AnyCasePattern(const QString& pattern) {
    QString any;
    for (const QChar c : pattern) {
        if (c.isLetter() && c.toUpper() != c.toLower()) {
            any += u'[' + QString(c.toUpper()) + QString(c.toLower()) + u']';
        } else {
            any += c;
        }
    }
    return any;
}

QString QtPatterns(const QString& windowsPatterns) {
    QStringList patterns;
    for (const QString& pattern : windowsPatterns.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = pattern.trimmed();
        patterns << (trimmed == u"*.*" ? QStringLiteral("*") : AnyCasePattern(trimmed));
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
        filters << parts[i] + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + u')';
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace zembro
