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

namespace {

// One pass does the three replacements: CR LF and a lone CR or LF each give one CR LF.
void AppendNormalisedLineEnds(std::u16string_view contents, std::u16string& out) {
    // Every lone CR or LF grows the text by one: counted first, so out is sized once.
    const char16_t* const begin = contents.data();
    const char16_t* const end = begin + contents.size();
    std::size_t growth = 0;
    for (const char16_t* p = begin; p < end; ++p) {
        if (*p > u'\r') {
            continue; // most characters: neither CR nor LF
        }
        if (*p == u'\n' || (*p == u'\r' && (p + 1 == end || p[1] != u'\n'))) {
            ++growth;
        } else if (*p == u'\r') {
            ++p; // CR LF stays as it is
        }
    }
    const std::size_t start = out.size();
    out.resize(start + contents.size() + growth);
    char16_t* dst = out.data() + start;
    for (const char16_t* p = begin; p < end; ++p) {
        const char16_t ch = *p;
        if (ch > u'\r' || (ch != u'\r' && ch != u'\n')) {
            *dst++ = ch;
            continue;
        }
        *dst++ = u'\r';
        *dst++ = u'\n';
        if (ch == u'\r' && p + 1 < end && p[1] == u'\n') {
            ++p;
        }
    }
}

} // namespace

std::u16string NormaliseLineEnds(std::u16string_view contents) {
    std::u16string out;
    AppendNormalisedLineEnds(contents, out);
    return out;
}

std::u16string BuildLoadedSourceText(std::u16string_view path, std::u16string_view contents,
                                     int optLinePos1) {
    std::u16string text = LoadedFileHeaderLine(path, optLinePos1);
    text += u"\r\n";
    text += platform::RulerText;
    text += u"\r\n";
    AppendNormalisedLineEnds(contents, text);
    return text;
}

} // namespace zembro
