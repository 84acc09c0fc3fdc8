#include "engine/SourceText.h"

#include "platform/Program.h"

#include <algorithm>

namespace zembro {

std::u16string LoadedFileHeaderLine(std::u16string_view path, int optLinePos1) {
    const int stars = std::clamp(optLinePos1, 0, 100);
    std::u16string line(static_cast<std::size_t>(stars), u'*');
    line += u' ';
    line += path;
    line += u" *******";
    return line;
}

std::u16string NormaliseLineEnds(std::u16string_view contents) {
    // One pass does the three replacements: CR LF and a lone CR or LF each give one CR LF.
    std::u16string out;
    out.reserve(contents.size() + contents.size() / 16 + 2);
    const std::size_t n = contents.size();
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ch = contents[i];
        if (ch != u'\r' && ch != u'\n') {
            continue;
        }
        out.append(contents.substr(runStart, i - runStart));
        out += u"\r\n";
        if (ch == u'\r' && i + 1 < n && contents[i + 1] == u'\n') {
            ++i;
        }
        runStart = i + 1;
    }
    out.append(contents.substr(runStart));
    return out;
}

std::u16string BuildLoadedSourceText(std::u16string_view path, std::u16string_view contents,
                                     int optLinePos1) {
    std::u16string text = LoadedFileHeaderLine(path, optLinePos1);
    text += u"\r\n";
    text += platform::RulerText;
    text += u"\r\n";
    text += NormaliseLineEnds(contents);
    return text;
}

} // namespace zembro
