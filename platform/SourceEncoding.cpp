/*
 * Decides whether source bytes are UTF-8 or code page 932 and turns them into UTF-16. The
 * automatic choice rests on a small state machine that carries an unfinished sequence from one
 * piece to the next, so all pieces must be fed in file order before its verdict is asked. A
 * whole-file decode picks the encoding, strips the mark that belongs to it, then decodes the rest.
 * File names reuse the same validity check but decode first and escape control characters
 * afterwards.
 */
#include "platform/SourceEncoding.h"

#include "platform/ByteScan.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cstdint>

namespace zembro::platform {

namespace {

// One table serves both directions, word to choice and back. Its first row is also the answer for
// a choice that has no row, so "auto" has to stay first.
struct ChoiceWord {
    EncodingChoice choice;
    std::string_view word;
};

// The words of the setting, in the order the options dialog offers them.
constexpr ChoiceWord kChoiceWords[] = {
    {EncodingChoice::Auto, "auto"},
    {EncodingChoice::Cp932, "cp932"},
    {EncodingChoice::Utf8, "utf-8"},
};

} // namespace

std::string_view EncodingChoiceWord(EncodingChoice choice) {
    for (const ChoiceWord& row : kChoiceWords) {
        if (row.choice == choice) {
            return row.word;
        }
    }
    return kChoiceWords[0].word;
}

// " UTF-8 " gives Utf8; an empty or blank word matches no row and gives nothing.
std::optional<EncodingChoice> ReadEncodingChoice(std::string_view word) {
    word = TrimBlanks(word, Blanks::SpaceAndTab);
    for (const ChoiceWord& row : kChoiceWords) {
        if (EqualsAsciiNoCase(word, row.word)) {
            return row.choice;
        }
    }
    return std::nullopt;
}

std::u16string_view TextEncodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Utf8 ? u"UTF-8" : u"Shift_JIS";
}

void EncodingDetector::Feed(std::string_view bytes) {
    // The mark may arrive cut into pieces too: its bytes are compared as they come (and, as
    // a sequence, checked below like every other).
    for (std::size_t i = 0; seen_ < kUtf8Mark.size() && i < bytes.size(); ++i, ++seen_) {
        if (bytes[i] != kUtf8Mark[seen_]) {
            // A mismatch jumps the counter to its end, so later pieces are never compared with the
            // mark.
            seen_ = kUtf8Mark.size();
            break;
        }
        hasMark_ = seen_ + 1 == kUtf8Mark.size();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Once a byte breaks the rules the scan stops for good, here and in later calls. A cut such as
    // E3 81 | 82 leaves one byte pending, and the next call takes 82 to complete it.
    while (p < end && valid_) {
        if (pending_ == 0) {
            p += AsciiPrefixLength(std::string_view(reinterpret_cast<const char*>(p),
                                                    static_cast<std::size_t>(end - p)));
            if (p == end) {
                break;
            }
            const unsigned char b0 = *p++; // from 0x80 up
            lower_ = 0x80;
            upper_ = 0xBF;
            // C0 and C1 could only start overlong forms, and 80 to BF cannot start a sequence, so
            // all of them end as invalid, as do F5 and up.
            if (b0 >= 0xC2 && b0 <= 0xDF) {
                pending_ = 1;
            } else if (b0 >= 0xE0 && b0 <= 0xEF) {
                pending_ = 2;
                // After E0 a second byte below A0 would be overlong; after ED one above 9F would
                // encode a surrogate.
                lower_ = b0 == 0xE0 ? 0xA0 : 0x80;
                upper_ = b0 == 0xED ? 0x9F : 0xBF;
            } else if (b0 >= 0xF0 && b0 <= 0xF4) {
                pending_ = 3;
                // F0 needs 90 or more to reach U+10000, and F4 stops at 8F, which ends at
                // U+10FFFF.
                lower_ = b0 == 0xF0 ? 0x90 : 0x80;
                upper_ = b0 == 0xF4 ? 0x8F : 0xBF;
            } else {
                valid_ = false;
            }
            continue;
        }
        const unsigned char b = *p++;
        if (b < lower_ || b > upper_) {
            valid_ = false;
            continue;
        }
        // The narrowed bounds hold for the second byte only; later ones take the full 80 to BF.
        lower_ = 0x80;
        upper_ = 0xBF;
        if (--pending_ == 0) {
            hasMultiByte_ = true;
        }
    }
}

bool EncodingDetector::IsValidUtf8() const {
    // A sequence still open at the end is cut short.
    return valid_ && pending_ == 0;
}

TextEncoding EncodingDetector::Verdict() const {
    // The mark outweighs malformed bytes after it; without one, both conditions are needed.
    return hasMark_ || (IsValidUtf8() && hasMultiByte_) ? TextEncoding::Utf8 : TextEncoding::Cp932;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
    EncodingDetector detector;
    detector.Feed(bytes);
    return detector.Verdict();
}

TextEncoding ChooseTextEncoding(EncodingChoice choice, std::string_view bytes) {
    switch (choice) {
    case EncodingChoice::Cp932:
        return TextEncoding::Cp932;
    case EncodingChoice::Utf8:
        return TextEncoding::Utf8;
    case EncodingChoice::Auto:
        break;
    }
    return DetectTextEncoding(bytes);
}

std::string_view TextWithoutMark(std::string_view bytes, TextEncoding encoding) {
    // Input shorter than the mark yields a shorter piece that compares unequal, so empty input is
    // fine.
    if (encoding == TextEncoding::Utf8 && bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
        bytes.remove_prefix(kUtf8Mark.size());
    }
    return bytes;
}

void AppendDecodedText(std::string_view bytes, TextEncoding encoding, std::u16string& out) {
    if (encoding == TextEncoding::Utf8) {
        AppendDecodedUtf8(bytes, out);
    } else {
        AppendDecodedCp932(bytes, out);
    }
}

DecodedText DecodeSourceText(std::string_view bytes, EncodingChoice choice) {
    DecodedText decoded;
    decoded.encoding = ChooseTextEncoding(choice, bytes);
    const std::string_view text = TextWithoutMark(bytes, decoded.encoding);
    // UTF-8 never needs more UTF-16 units than it has bytes: three bytes make one unit, four make
    // a surrogate pair.
    decoded.text.reserve(text.size());
    AppendDecodedText(text, decoded.encoding, decoded.text);
    return decoded;
}

bool IsValidUtf8(std::string_view bytes) {
    EncodingDetector detector;
    detector.Feed(bytes);
    return detector.IsValidUtf8();
}

namespace {

bool IsControlCharacter(char16_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch == 0x2028 || ch == 0x2029;
}

void AppendEscape(std::u16string& out, unsigned code) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    out += u'\\';
    const int digits = code > 0xFF ? 4 : 2;
    out += digits == 4 ? u'u' : u'x';
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHex[(code >> shift) & 0xF];
    }
}

std::u16string EscapeControlCharacters(std::u16string text) {
    if (std::none_of(text.begin(), text.end(), IsControlCharacter)) {
        return text;
    }
    std::u16string out;
    for (const char16_t ch : text) {
        if (IsControlCharacter(ch)) {
            AppendEscape(out, ch);
        } else {
            out += ch;
        }
    }
    return out;
}

// Code page 932, a byte that starts no character it holds written as \xHH.
std::u16string DecodeCp932EscapingBytes(std::string_view bytes) {
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // A pair counts only if it decodes to one real character: 82 A0 is taken whole. Otherwise
        // just the lead byte is handled below, and the byte after it gets its own turn, so it
        // isn't swallowed.
        if (IsCp932LeadByte(byte) && i + 1 < bytes.size()) {
            const std::u16string pair = DecodeCp932(bytes.substr(i, 2));
            if (pair.size() == 1 && pair[0] != 0xFFFD) {
                out += pair;
                i += 2;
                continue;
            }
        }
        const std::u16string single = DecodeCp932(bytes.substr(i, 1));
        if (single.size() == 1 && single[0] != 0xFFFD) {
            out += single;
        } else {
            AppendEscape(out, byte);
        }
        ++i;
    }
    return out;
}

} // namespace

std::u16string DecodeFileNameForDisplay(std::string_view nameBytes) {
    // Escaping must follow decoding: bytes 80 to 9F are parts of multi-byte characters in both
    // encodings and become control characters only if decoded as such.
    return EscapeControlCharacters(IsValidUtf8(nameBytes) ? Utf16FromUtf8(nameBytes)
                                                          : DecodeCp932(nameBytes));
}

std::u16string DecodeFileNameEscapingBytes(std::string_view nameBytes) {
    return EscapeControlCharacters(IsValidUtf8(nameBytes) ? Utf16FromUtf8(nameBytes)
                                                          : DecodeCp932EscapingBytes(nameBytes));
}

} // namespace zembro::platform
