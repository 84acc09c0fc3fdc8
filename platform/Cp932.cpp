#include "platform/Cp932.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <memory>
#include <mutex>

namespace zembro::platform {
namespace {

constexpr char16_t kNoChar = 0xFFFF;      // a byte sequence that does not decode
constexpr std::uint16_t kNoCode = 0xFFFF; // a character code page 932 cannot hold
constexpr char16_t kReplacement = 0xFFFD;

struct Tables {
    std::array<char16_t, 256> single{};                // decoding of single bytes
    std::array<std::array<char16_t, 256>, 256> pair{}; // decoding of lead and trail bytes
    std::array<std::uint16_t, 0x10000> encode{}; // BMP character to its bytes (b or lead<<8|trail)
};

// Converts one sequence with iconv; returns the output length or 0 on failure.
std::size_t ConvertOne(iconv_t cd, const char* in, std::size_t inLen, char* out,
                       std::size_t outLen) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    std::size_t inLeft = inLen;
    std::size_t outLeft = outLen;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        inLeft != 0) {
        return 0;
    }
    return outLen - outLeft;
}

char16_t DecodeWithIconv(iconv_t cd, const unsigned char* bytes, std::size_t length) {
    char out[8];
    const std::size_t n = ConvertOne(cd, reinterpret_cast<const char*>(bytes), length, out, 8);
    if (n != 2) {
        return kNoChar; // nothing, or a character beyond the BMP (never in code page 932)
    }
    return static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
}

std::unique_ptr<Tables> BuildTables() {
    auto t = std::make_unique<Tables>();
    iconv_t toUnicode = iconv_open("UTF-16LE", "CP932");
    iconv_t fromUnicode = iconv_open("CP932", "UTF-16LE");
    const bool haveIconv =
        toUnicode != reinterpret_cast<iconv_t>(-1) && fromUnicode != reinterpret_cast<iconv_t>(-1);

    for (auto& row : t->pair) {
        row.fill(kNoChar);
    }
    for (unsigned b = 0; b < 256; ++b) {
        t->single[b] = kNoChar;
        if (b < 0x80) {
            t->single[b] = static_cast<char16_t>(b);
        } else if (b >= 0xA1 && b <= 0xDF) {
            t->single[b] = static_cast<char16_t>(0xFF61 + (b - 0xA1)); // half-width katakana
        }
    }
    // Microsoft maps these single bytes; glibc does not.
    t->single[0x80] = 0x0080;
    t->single[0xA0] = 0x00A0;
    t->single[0xFD] = 0xF8F1;
    t->single[0xFE] = 0xF8F2;
    t->single[0xFF] = 0xF8F3;

    t->encode.fill(kNoCode);
    for (unsigned b = 0; b < 256; ++b) {
        if (t->single[b] != kNoChar) {
            t->encode[t->single[b]] = static_cast<std::uint16_t>(b);
        }
    }

    if (haveIconv) {
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) {
                continue;
            }
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const unsigned char seq[2] = {static_cast<unsigned char>(lead),
                                              static_cast<unsigned char>(trail)};
                t->pair[lead][trail] = DecodeWithIconv(toUnicode, seq, 2);
            }
        }
        // The encoder follows iconv for every character beyond ASCII, which keeps Microsoft's
        // choice among duplicate codes and iconv's one-way extras (U+301C to 0x8160 and so on).
        for (unsigned cp = 0x80; cp < 0x10000; ++cp) {
            if (cp >= 0xD800 && cp <= 0xDFFF) {
                continue;
            }
            if (t->encode[cp] != kNoCode) {
                continue; // the mended single bytes and half-width katakana
            }
            const char16_t ch = static_cast<char16_t>(cp);
            const unsigned char in[2] = {static_cast<unsigned char>(ch & 0xFF),
                                         static_cast<unsigned char>(ch >> 8)};
            char out[8];
            const std::size_t n =
                ConvertOne(fromUnicode, reinterpret_cast<const char*>(in), 2, out, sizeof out);
            if (n == 1) {
                t->encode[cp] = static_cast<unsigned char>(out[0]);
            } else if (n == 2) {
                t->encode[cp] = static_cast<std::uint16_t>(
                    (static_cast<unsigned char>(out[0]) << 8) | static_cast<unsigned char>(out[1]));
            }
        }
    }
    if (toUnicode != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(toUnicode);
    }
    if (fromUnicode != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(fromUnicode);
    }
    return t;
}

const Tables& GetTables() {
    static const std::unique_ptr<Tables> tables = BuildTables();
    return *tables;
}

bool IsHighSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch <= 0xDBFF;
}
bool IsLowSurrogate(char16_t ch) {
    return ch >= 0xDC00 && ch <= 0xDFFF;
}

} // namespace

void AppendCp932(std::u16string_view text, std::string& out) {
    const Tables& t = GetTables();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ch = text[i];
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
            continue;
        }
        if (IsHighSurrogate(ch) || IsLowSurrogate(ch)) {
            // A character beyond the BMP, or a lone surrogate: one "?".
            if (IsHighSurrogate(ch) && i + 1 < n && IsLowSurrogate(text[i + 1])) {
                ++i;
            }
            out.push_back('?');
            continue;
        }
        const std::uint16_t code = t.encode[ch];
        if (code == kNoCode) {
            out.push_back('?');
        } else if (code < 0x100) {
            out.push_back(static_cast<char>(code));
        } else {
            out.push_back(static_cast<char>(code >> 8));
            out.push_back(static_cast<char>(code & 0xFF));
        }
    }
}

std::string EncodeCp932(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    AppendCp932(text, out);
    return out;
}

void AppendDecodedCp932(std::string_view bytes, std::u16string& out) {
    const Tables& t = GetTables();
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char16_t>(b));
            continue;
        }
        if (IsCp932LeadByte(b) && i + 1 < n) {
            const char16_t ch = t.pair[b][static_cast<unsigned char>(bytes[i + 1])];
            if (ch != kNoChar) {
                out.push_back(ch);
                ++i;
                continue;
            }
        }
        const char16_t ch = t.single[b];
        out.push_back(ch == kNoChar ? kReplacement : ch);
    }
}

std::u16string DecodeCp932(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    AppendDecodedCp932(bytes, out);
    return out;
}

std::size_t Cp932CharWidth(char16_t ch) {
    if (ch < 0x80) {
        return 1;
    }
    return GetTables().encode[ch] >= 0x100 && GetTables().encode[ch] != kNoCode ? 2 : 1;
}

std::size_t Cp932ByteLength(std::u16string_view text) {
    const Tables& t = GetTables();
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
            const std::uint16_t code = t.encode[ch];
            bytes += (code >= 0x100 && code != kNoCode) ? 2 : 1;
        }
    }
    return bytes;
}

std::u16string Utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) {
            extra = 1, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            extra = 2, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            extra = 3, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool valid = i + static_cast<std::size_t>(extra) < n;
        for (int k = 1; valid && k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(utf8[i + k]);
            if ((b & 0xC0) != 0x80) {
                valid = false;
            } else {
                cp = (cp << 6) | (b & 0x3F);
            }
        }
        if (!valid || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string Utf8FromUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size() * 2);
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
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace zembro::platform
