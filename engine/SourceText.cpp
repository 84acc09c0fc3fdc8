#include "engine/SourceText.h"

#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <cstring>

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

// Characters that normalising adds: one for every lone CR or LF (a CR LF stays as it is).
// Counted as CRs plus LFs less both halves of every CR LF, a form that runs fast.
std::size_t CountLineEndGrowth(std::u16string_view contents) {
    const char16_t* const p = contents.data();
    const std::size_t n = contents.size();
    std::size_t ends = 0;
    std::size_t pairs = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ends += static_cast<std::size_t>(p[i] == u'\r') + static_cast<std::size_t>(p[i] == u'\n');
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        pairs += static_cast<std::size_t>((p[i] == u'\r') & (p[i + 1] == u'\n'));
    }
    return ends - 2 * pairs;
}

// One pass does the three replacements: CR LF and a lone CR or LF each give one CR LF.
void AppendNormalisedLineEnds(std::u16string_view contents, std::size_t growth,
                              std::u16string& out) {
    if (growth == 0) {
        out.append(contents); // every line end is a CR LF already
        return;
    }
    const char16_t* const begin = contents.data();
    const char16_t* const end = begin + contents.size();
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

std::u16string LoadedHeaderLines(std::u16string_view path, int optLinePos1) {
    std::u16string text = LoadedFileHeaderLine(path, optLinePos1);
    text += u"\r\n";
    text += platform::RulerText;
    text += u"\r\n";
    return text;
}

} // namespace

std::u16string NormaliseLineEnds(std::u16string_view contents) {
    std::u16string out;
    AppendNormalisedLineEnds(contents, CountLineEndGrowth(contents), out);
    return out;
}

std::u16string BuildLoadedSourceText(std::u16string_view path, std::u16string_view contents,
                                     int optLinePos1) {
    std::u16string text = LoadedHeaderLines(path, optLinePos1);
    const std::size_t growth = CountLineEndGrowth(contents);
    text.reserve(text.size() + contents.size() + growth);
    AppendNormalisedLineEnds(contents, growth, text);
    return text;
}

namespace {

// CountLineEndGrowth of the decoded bytes, counted in the bytes. Only the bytes 0x0D and 0x0A
// decode to CR and LF, each on its own: in code page 932 no pair has a trail byte below 0x40,
// in UTF-8 every byte of a multi-byte sequence is 0x80 or above.
std::size_t CountLineEndGrowthInBytes(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    std::size_t growth = 0;
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        growth += p + 1 == end || p[1] != '\n' ? 1 : 0; // a lone CR
    }
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        growth += p == begin || p[-1] != '\r' ? 1 : 0; // a lone LF
    }
    return growth;
}

// Header lines, then the bytes decoded in encoding straight into the text, so a file whose
// lines already end in CR LF is held once, not twice.
std::u16string BuildLoadedSourceTextInEncoding(std::u16string_view path, std::string_view bytes,
                                               platform::TextEncoding encoding, int optLinePos1) {
    std::u16string text = LoadedHeaderLines(path, optLinePos1);
    const std::size_t headers = text.size();
    platform::AppendDecodedText(bytes, encoding, text);
    const std::u16string_view contents = std::u16string_view(text).substr(headers);
    const std::size_t growth = CountLineEndGrowthInBytes(bytes);
    if (growth == 0) {
        return text;
    }
    std::u16string normalised(text, 0, headers);
    normalised.reserve(text.size() + growth);
    AppendNormalisedLineEnds(contents, growth, normalised);
    return normalised;
}

} // namespace

std::u16string BuildLoadedSourceTextFromCp932(std::u16string_view path, std::string_view bytes,
                                              int optLinePos1) {
    return BuildLoadedSourceTextInEncoding(path, bytes, platform::TextEncoding::Cp932, optLinePos1);
}

LoadedSourceText BuildLoadedSourceTextFromFile(std::u16string_view path, std::string_view bytes,
                                               platform::EncodingChoice choice, int optLinePos1) {
    LoadedSourceText loaded;
    loaded.encoding = platform::ChooseTextEncoding(choice, bytes);
    loaded.text = BuildLoadedSourceTextInEncoding(
        path, platform::TextWithoutMark(bytes, loaded.encoding), loaded.encoding, optLinePos1);
    return loaded;
}

std::optional<std::u16string> LoadedFilePathOf(std::u16string_view text) {
    constexpr std::u16string_view kTail = u" *******";
    const std::size_t firstEnd = text.find(u"\r\n");
    if (firstEnd == std::u16string_view::npos) {
        return std::nullopt;
    }
    const std::u16string_view header = text.substr(0, firstEnd);
    const std::u16string_view rest = text.substr(firstEnd + 2);
    const std::u16string_view ruler = platform::RulerText;
    const bool rulerFollows =
        rest.starts_with(ruler) &&
        (rest.size() == ruler.size() || rest.substr(ruler.size()).starts_with(u"\r\n"));
    const std::size_t stars = std::min(header.find_first_not_of(u'*'), header.size());
    if (!rulerFollows || stars > 100 || header.size() < stars + 1 + kTail.size() ||
        header[stars] != u' ' || !header.ends_with(kTail)) {
        return std::nullopt;
    }
    return std::u16string(header.substr(stars + 1, header.size() - stars - 1 - kTail.size()));
}

} // namespace zembro
