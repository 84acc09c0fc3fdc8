// Conversions between the engine's UTF-16 strings and QString, which holds UTF-16 too, and
// from the UTF-8 of the platform's own strings.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace zembro {

inline QString FromView(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// UTF-8 text (the program's own strings, file names the platform gives) as a QString.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A field of tab-separated text as spreadsheets paste it: quoted, its quotes doubled, when it
// holds a tab, a quote or a line break.
inline QString TabSeparatedField(const QString& text) {
    if (!text.contains(u'\t') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A menu caption cut before its access key "(&X)" (and what follows it): a window title.
inline QString CaptionWithoutAccessKey(std::u16string_view caption) {
    const QString title = FromView(caption);
    const qsizetype key = title.indexOf(QStringLiteral("(&"));
    return key < 0 ? title : title.left(key);
}

inline std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

} // namespace zembro
