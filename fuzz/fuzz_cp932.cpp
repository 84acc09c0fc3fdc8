// Code page 932 conversions: round trips, widths and the UTF-8 edges.
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace zembro::platform;

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

bool IsSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDFFF;
}

// The decoding of bytes with the replacement characters of undecodable bytes dropped: a text
// made only of characters that code page 932 holds.
std::u16string DecodableText(std::string_view bytes) {
    std::u16string text;
    for (char16_t ch : DecodeCp932(bytes)) {
        if (ch != kReplacement) {
            text += ch;
        }
    }
    return text;
}

// Arbitrary UTF-16 from the bytes, two to a code unit; lone surrogates included.
std::u16string Utf16FromBytes(std::string_view bytes) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
}

void CheckBytes(std::string_view bytes) {
    const std::u16string decoded = DecodeCp932(bytes);
    // Every byte yields at most one character.
    ZEMBRO_FUZZ_CHECK(decoded.size() <= bytes.size());

    // A text of decodable characters survives an encode and a decode unchanged.
    const std::u16string holdable = DecodableText(bytes);
    const std::string encoded = EncodeCp932(holdable);
    ZEMBRO_FUZZ_CHECK(DecodeCp932(encoded) == holdable);
    ZEMBRO_FUZZ_CHECK(Cp932ByteLength(holdable) == encoded.size());

    // Encoding any decoding reaches a fixed point: the replacement character is written "?",
    // and the bytes then decode and encode to themselves.
    std::u16string questioned = decoded;
    for (char16_t& ch : questioned) {
        if (ch == kReplacement) {
            ch = u'?';
        }
    }
    const std::string reencoded = EncodeCp932(decoded);
    ZEMBRO_FUZZ_CHECK(DecodeCp932(reencoded) == questioned);
    ZEMBRO_FUZZ_CHECK(EncodeCp932(DecodeCp932(reencoded)) == reencoded);

    // The appending forms agree with the plain ones whatever stands before.
    std::u16string appended = u"A";
    AppendDecodedCp932(bytes, appended);
    ZEMBRO_FUZZ_CHECK(appended == u"A" + decoded);
}

void CheckText(const std::u16string& text) {
    const std::string encoded = EncodeCp932(text);
    ZEMBRO_FUZZ_CHECK(Cp932ByteLength(text) == encoded.size());
    ZEMBRO_FUZZ_CHECK(encoded.size() >= text.size() / 2);

    std::size_t widths = 0;
    for (char16_t ch : text) {
        if (!IsSurrogate(ch)) {
            const std::size_t width = Cp932CharWidth(ch);
            ZEMBRO_FUZZ_CHECK(width == 1 || width == 2);
            ZEMBRO_FUZZ_CHECK(width == EncodeCp932(std::u16string_view(&ch, 1)).size());
            widths += width;
        }
    }
    ZEMBRO_FUZZ_CHECK(widths <= encoded.size());

    std::string appended = "A";
    AppendCp932(text, appended);
    ZEMBRO_FUZZ_CHECK(appended == "A" + encoded);

    // UTF-8 round trip: lone surrogates become U+FFFD, everything else survives.
    std::u16string expected;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            expected += ch;
            expected += text[++i];
        } else {
            expected += IsSurrogate(ch) ? kReplacement : ch;
        }
    }
    ZEMBRO_FUZZ_CHECK(Utf16FromUtf8(Utf8FromUtf16(text)) == expected);
}

// The encoding detector: bytes in two pieces give the verdict of the whole, the verdict
// follows the rule, and a decode under the verdict is the decode of that encoding.
void CheckDetection(std::string_view bytes) {
    const TextEncoding whole = DetectTextEncoding(bytes);
    EncodingDetector pieces;
    const std::size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % bytes.size();
    pieces.Feed(bytes.substr(0, cut));
    pieces.Feed(bytes.substr(cut));
    ZEMBRO_FUZZ_CHECK(pieces.Verdict() == whole);

    bool wellFormed = true;
    bool multiByte = false;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(bytes.substr(i, 4));
        if (length == 0) {
            wellFormed = false;
            break;
        }
        multiByte = true;
        i += length;
    }
    ZEMBRO_FUZZ_CHECK(pieces.IsValidUtf8() == wellFormed);
    const bool marked = bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark;
    ZEMBRO_FUZZ_CHECK((whole == TextEncoding::Utf8) == (marked || (wellFormed && multiByte)));
    // Well-formed UTF-8 decodes without a replacement it did not hold.
    if (wellFormed) {
        ZEMBRO_FUZZ_CHECK(Utf8FromUtf16(Utf16FromUtf8(bytes)) == bytes);
    }
    const DecodedText decoded = DecodeSourceText(bytes, EncodingChoice::Auto);
    ZEMBRO_FUZZ_CHECK(decoded.encoding == whole);
    ZEMBRO_FUZZ_CHECK(decoded.text == (whole == TextEncoding::Utf8
                                           ? Utf16FromUtf8(TextWithoutMark(bytes, whole))
                                           : DecodeCp932(bytes)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckBytes(bytes);
    CheckText(Utf16FromBytes(bytes));
    CheckDetection(bytes);
    // Malformed UTF-8 never yields a lone surrogate, so it encodes back to valid UTF-8.
    const std::u16string fromUtf8 = Utf16FromUtf8(bytes);
    ZEMBRO_FUZZ_CHECK(Utf16FromUtf8(Utf8FromUtf16(fromUtf8)) == fromUtf8);
    return 0;
}
