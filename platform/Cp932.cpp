#include "platform/Cp932.h"

#include "platform/ByteScan.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace zembro::platform {
namespace {

#include "Cp932Tables.inc"

constexpr char16_t kNoChar = 0xFFFF;      // a byte sequence that does not decode
// As a number this passes a test for code >= 0x100, so it has to be ruled out separately before a
// code is taken for a double-byte one.
constexpr std::uint16_t kNoCode = 0xFFFF; // a character code page 932 cannot hold
constexpr char16_t kReplacement = 0xFFFD;

// Single bytes: ASCII, half-width katakana, and the bytes Microsoft maps that glibc does not.
constexpr char16_t DecodeSingleByte(unsigned char b) {
    if (b < 0x80) {
        return b;
    }
    // The katakana bytes map in one straight run: 0xB1 gives 0xFF61 + 0x10 = U+FF71.
    if (b >= 0xA1 && b <= 0xDF) {
        return static_cast<char16_t>(0xFF61 + (b - 0xA1));
    }
    if (b == 0x80 || b == 0xA0) {
        return b;
    }
    if (b >= 0xFD) {
        return static_cast<char16_t>(0xF8F1 + (b - 0xFD));
    }
    // What is left are the lead bytes, 0x81 to 0x9F and 0xE0 to 0xFC, which mean nothing alone.
    return kNoChar;
}

// The character of a lead and a trail byte, or kNoChar.
inline char16_t DecodePair(unsigned char lead, unsigned char trail) {
    // Keeps the column index within 0 to 0xBC; the caller must already have checked that lead is a
    // lead byte, as the row is not checked here.
    if (trail < 0x40 || trail > 0xFC) {
        return kNoChar;
    }
    // The two lead ranges are joined without a gap: 0x81 to 0x9F are rows 0 to 30, and 0xE0 to
    // 0xFC rows 31 to 59.
    const unsigned row = lead <= 0x9F ? lead - 0x81u : lead - 0xE0u + 31u;
    return kCp932PairDecode[row][trail - 0x40];
}

bool IsHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool IsLowSurrogate(char16_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

// Widens the run of ASCII bytes at src: code page 932 and UTF-8 both keep ASCII as it is, and
// most source text is ASCII.
void WidenAsciiRun(const unsigned char*& src, const unsigned char* end, char16_t*& dst) {
    const std::size_t widened = WidenAsciiPrefix(
        std::string_view(reinterpret_cast<const char*>(src), static_cast<std::size_t>(end - src)),
        dst);
    src += widened;
    dst += widened;
}

} // namespace

std::size_t EncodeCp932To(std::u16string_view text, char* out) {
    char* dst = out;
    const std::size_t n = text.size();
    const char16_t* src = text.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Most text is ASCII.
        const std::size_t narrowed = NarrowAsciiPrefix(text.substr(i), dst);
        dst += narrowed;
        i += narrowed;
        if (i == n) {
            break;
        }
        const char16_t ch = src[i]; // from 0x80 up
        if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            // A character beyond the BMP, or a lone surrogate: one "?".
            if (IsHighSurrogate(ch) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
                ++i;
            }
            *dst++ = '?';
            continue;
        }
        const std::uint16_t code = kCp932Encode[ch];
        if (code == kNoCode) {
            *dst++ = '?';
        } else if (code < 0x100) {
            *dst++ = static_cast<char>(code);
        } else {
            *dst++ = static_cast<char>(code >> 8);
            *dst++ = static_cast<char>(code & 0xFF);
        }
    }
    return static_cast<std::size_t>(dst - out);
}

void AppendCp932(std::u16string_view text, std::string& out) {
    // At most two bytes a code unit. Short texts go through a buffer on the stack, so the
    // string is not first filled with zeros only to be overwritten.
    char chunk[1024];
    if (2 * text.size() <= sizeof chunk) {
        out.append(chunk, EncodeCp932To(text, chunk));
        return;
    }
    const std::size_t start = out.size();
    // Grows to the worst case first, as the encoder needs the room before the length is known; the
    // second resize cuts off what was not used.
    out.resize(start + 2 * text.size());
    out.resize(start + EncodeCp932To(text, out.data() + start));
}

std::string EncodeCp932(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    AppendCp932(text, out);
    return out;
}

std::size_t DecodeCp932To(std::string_view bytes, char16_t* out) {
    char16_t* dst = out;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = src + bytes.size();
    while (src < end) {
        WidenAsciiRun(src, end, dst);
        if (src == end) {
            break;
        }
        const unsigned char b = *src; // from 0x80 up
        if (IsCp932LeadByte(b) && src + 1 < end) {
            const char16_t ch = DecodePair(b, src[1]);
            if (ch != kNoChar) {
                *dst++ = ch;
                src += 2;
                continue;
            }
        }
        const char16_t ch = DecodeSingleByte(b);
        *dst++ = ch == kNoChar ? kReplacement : ch;
        ++src;
    }
    return static_cast<std::size_t>(dst - out);
}

void AppendDecodedCp932(std::string_view bytes, std::u16string& out) {
    // Never more characters than bytes. Short texts go through a buffer on the stack, so the
    // string is not first filled with zeros only to be overwritten.
    char16_t chunk[512];
    if (bytes.size() <= std::size(chunk)) {
        out.append(chunk, DecodeCp932To(bytes, chunk));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    out.resize(start + DecodeCp932To(bytes, out.data() + start));
}

std::u16string_view DecodeCp932Over(std::string_view bytes, std::u16string& scratch) {
    // The scratch only grows, so a run of lines fills it with zeros once, not once a line.
    if (scratch.size() < bytes.size()) {
        scratch.resize(bytes.size());
    }
    // Use the view's length, not scratch.size(): after a longer line the scratch still holds old
    // characters behind the new text. The next call on the same scratch overwrites this view's
    // text.
    return std::u16string_view(scratch.data(), DecodeCp932To(bytes, scratch.data()));
}

std::u16string DecodeCp932(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    AppendDecodedCp932(bytes, out);
    return out;
}

namespace {

constexpr std::uint16_t kPairUndecoded = 0; // kCp932PairRecode where a pair does not decode

// The code (as kCp932Encode gives it) that the character at src, src < end and *src from 0x80
// up, encodes back to, and the bytes it takes there: a pair's in one lookup.
inline std::uint16_t RecodeAt(const unsigned char* src, const unsigned char* end,
                              std::size_t& taken) {
    const unsigned char b = *src;
    if (IsCp932LeadByte(b) && src + 1 < end && src[1] >= 0x40 && src[1] <= 0xFC) {
        const unsigned row = b <= 0x9F ? b - 0x81u : b - 0xE0u + 31u;
        const std::uint16_t code = kCp932PairRecode[row][src[1] - 0x40];
        if (code != kPairUndecoded) {
            taken = 2;
            return code;
        }
    }
    taken = 1;
    const char16_t ch = DecodeSingleByte(b);
    // The tables decode to no surrogate, so each character encodes on its own.
    return kCp932Encode[ch == kNoChar ? kReplacement : ch];
}

} // namespace

void AppendRecodedCp932(std::string_view bytes, std::string& out) {
    // At most two bytes a byte, as the encoder writes at most two a character.
    const std::size_t start = out.size();
    out.resize(start + 2 * bytes.size());
    char* dst = out.data() + start;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = src + bytes.size();
    while (src < end) {
        if (*src < 0x80) {
            const std::size_t ascii = AsciiPrefixLength(std::string_view(
                reinterpret_cast<const char*>(src), static_cast<std::size_t>(end - src)));
            std::memcpy(dst, src, ascii);
            dst += ascii;
            src += ascii;
            continue;
        }
        // Double-byte characters mostly come in runs: the next is looked at before any ASCII.
        std::size_t taken = 0;
        const std::uint16_t code = RecodeAt(src, end, taken);
        src += taken;
        if (code == kNoCode) {
            *dst++ = '?';
        } else if (code < 0x100) {
            *dst++ = static_cast<char>(code);
        } else {
            *dst++ = static_cast<char>(code >> 8);
            *dst++ = static_cast<char>(code & 0xFF);
        }
    }
    out.resize(static_cast<std::size_t>(dst - out.data()));
}

bool Cp932RecodesToItself(std::string_view bytes) {
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = src + bytes.size();
    while (src < end) {
        if (*src < 0x80) {
            src += AsciiPrefixLength(std::string_view(reinterpret_cast<const char*>(src),
                                                      static_cast<std::size_t>(end - src)));
            continue;
        }
        std::size_t taken = 0;
        const std::uint16_t code = RecodeAt(src, end, taken);
        const unsigned same = taken == 2 ? static_cast<unsigned>(src[0]) << 8 | src[1] : src[0];
        if (code != same) {
            return false;
        }
        src += taken;
    }
    return true;
}

std::size_t Cp932CharWidth(char16_t ch) {
    if (ch < 0x80) {
        return 1;
    }
    const std::uint16_t code = kCp932Encode[ch];
    return code >= 0x100 && code != kNoCode ? 2 : 1;
}

// Has to follow the same branches as EncodeCp932To, or the count will differ from the bytes
// written. "A", U+3042 and one surrogate pair count 1 + 2 + 1 = 4.
std::size_t Cp932ByteLength(std::u16string_view text) {
    std::size_t bytes = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ch = text[i];
        if (ch < 0x80) {
            ++bytes;
        } else if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            if (IsHighSurrogate(ch) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
                ++i;
            }
            ++bytes;
        } else {
            const std::uint16_t code = kCp932Encode[ch];
            bytes += (code >= 0x100 && code != kNoCode) ? 2 : 1;
        }
    }
    return bytes;
}

std::size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    // The second byte's range narrows after E0, ED, F0 and F4: no overlong form, no encoded
    // surrogate, nothing above U+10FFFF.
    unsigned char lower = 0x80;
    unsigned char upper = 0xBF;
    // 0xC0 and 0xC1 could start only overlong forms, so they end in the last branch with the
    // continuation bytes and 0xF5 and above.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        lower = b0 == 0xE0 ? 0xA0 : 0x80;
        // For example, ED A0 80 would decode to U+D800, a surrogate; the limit of 0x9F refuses it
        // at the second byte.
        upper = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        lower = b0 == 0xF0 ? 0x90 : 0x80;
        upper = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the input counts as malformed.
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if (b < lower || b > upper) {
            return 0;
        }
        // The narrowed range holds for the second byte alone; later ones may be anything from 0x80
        // to 0xBF.
        lower = 0x80;
        upper = 0xBF;
    }
    return length;
}

std::size_t DecodeUtf8To(std::string_view bytes, char16_t* out) {
    char16_t* dst = out;
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const begin = src;
    const auto* const end = src + bytes.size();
    while (src < end) {
        WidenAsciiRun(src, end, dst);
        if (src == end) {
            break;
        }
        const unsigned char b0 = *src; // from 0x80 up
        const std::size_t length =
            Utf8SequenceLength(bytes.substr(static_cast<std::size_t>(src - begin), 4));
        if (length == 0) {
            *dst++ = kReplacement;
            ++src;
            continue;
        }
        char32_t cp = length == 2 ? (b0 & 0x1F) : length == 3 ? (b0 & 0x0F) : (b0 & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            cp = (cp << 6) | (src[k] & 0x3F);
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            *dst++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *dst++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            *dst++ = static_cast<char16_t>(cp);
        }
        src += length;
    }
    return static_cast<std::size_t>(dst - out);
}

void AppendDecodedUtf8(std::string_view bytes, std::u16string& out) {
    char16_t chunk[512];
    // ASCII is the worst case at one unit a byte, so an input of up to 512 bytes fits the chunk.
    if (bytes.size() <= std::size(chunk)) {
        out.append(chunk, DecodeUtf8To(bytes, chunk));
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + bytes.size());
    out.resize(start + DecodeUtf8To(bytes, out.data() + start));
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    AppendDecodedUtf8(utf8, out);
    return out;
}

char* WriteUtf8(std::u16string_view utf16, char* out) {
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = utf16[i];
        if (IsHighSurrogate(utf16[i]) && i + 1 < n && IsLowSurrogate(utf16[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(utf16[i]) || IsLowSurrogate(utf16[i])) {
            cp = kReplacement;
        }
        if (cp < 0x80) {
            *out++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out(utf16.size() * 3, '\0');
    out.resize(static_cast<std::size_t>(WriteUtf8(utf16, out.data()) - out.data()));
    return out;
}

std::size_t Cp932CutLength(std::string_view raw, std::size_t limit) {
    if (raw.size() <= limit) {
        return raw.size();
    }
    // A character starts right after any byte that is no lead byte: such a byte is a character
    // of its own or the second byte of one. From there on the lead bytes pair up, so whether a
    // character starts at limit (the cut keeps limit bytes) or one byte before it (the cut
    // drops the first half of a double-byte character) is the parity of the run of lead bytes
    // just before limit. A line of ASCII is decided by its byte before limit.
    std::size_t leads = 0;
    while (leads < limit && IsCp932LeadByte(static_cast<unsigned char>(raw[limit - 1 - leads]))) {
        ++leads;
    }
    return leads % 2 == 0 ? limit : limit - 1;
}

} // namespace zembro::platform
