/*
 * Converts the bytes of text items to UTF-8 and answers questions about each encoding from one
 * table. TextDecoder walks CP932 and UTF-8 itself; for the EBCDIC pages it uses a 256-entry table
 * built once, or iconv when shift codes or double-byte text are involved. The decoding functions
 * return kDecodedWhole or the index of the byte where they stopped, with the text before it
 * already appended to the output. The iconv handle and scratch buffer are shared by a decoder's
 * calls, so one decoder must not be used by two threads at once.
 */
#include "decode/CodePage.h"

#include "platform/Cp932.h"

#include <array>
#include <cerrno>
#include <iconv.h>

namespace zembro::decode {

namespace {

struct EncodingInfo {
    DataEncoding encoding;
    std::string_view name;
    const char* iconvName; // null for the PC code pages
    // For the EBCDIC pages this also means that SO and SI switch between single and double bytes.
    bool doubleByte;
};

// Row order matters: AllDataEncodings lists the encodings in it, and InfoOf falls back to the
// first row.
constexpr std::array kEncodings = {
    EncodingInfo{DataEncoding::Cp932, "cp932", nullptr, true},
    EncodingInfo{DataEncoding::Utf8, "utf-8", nullptr, true},
    EncodingInfo{DataEncoding::Cp037, "cp037", "IBM037", false},
    EncodingInfo{DataEncoding::Cp1140, "cp1140", "IBM1140", false},
    EncodingInfo{DataEncoding::Cp930, "cp930", "IBM930", true},
    EncodingInfo{DataEncoding::Cp939, "cp939", "IBM939", true},
    EncodingInfo{DataEncoding::Cp1390, "cp1390", "IBM1390", true},
    EncodingInfo{DataEncoding::Cp1399, "cp1399", "IBM1399", true},
};

const EncodingInfo& InfoOf(DataEncoding encoding) {
    for (const EncodingInfo& info : kEncodings) {
        if (info.encoding == encoding) {
            return info;
        }
    }
    // An encoding without a row is treated as cp932, so a new enumerator needs its row above.
    return kEncodings.front();
}

constexpr char kShiftOut = 0x0E;
constexpr char kShiftIn = 0x0F;

} // namespace

std::string_view DataEncodingName(DataEncoding encoding) {
    return InfoOf(encoding).name;
}

// The match is exact, case included: "CP932" gives none.
std::optional<DataEncoding> DataEncodingFromName(std::string_view name) {
    for (const EncodingInfo& info : kEncodings) {
        if (info.name == name) {
            return info.encoding;
        }
    }
    return std::nullopt;
}

const std::vector<DataEncoding>& AllDataEncodings() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<DataEncoding> all = [] {
        std::vector<DataEncoding> list;
        for (const EncodingInfo& info : kEncodings) {
            list.push_back(info.encoding);
        }
        return list;
    }();
    return all;
}

bool IsHostEncoding(DataEncoding encoding) {
    return InfoOf(encoding).iconvName != nullptr;
}

DigitBytes DigitBytesOf(DataEncoding encoding) {
    // EBCDIC writes a space as 0x40, '+' as 0x4E and '-' as 0x60 in every one of these pages.
    return IsHostEncoding(encoding) ? DigitBytes{0x40, 0x4E, 0x60} : DigitBytes{0x20, 0x2B, 0x2D};
}

// Takes a code point, not a UTF-16 unit, and does not test for surrogates. U+3042 falls in the
// three-byte branch and gives E3 81 82.
void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

struct TextDecoder::Iconv {
    // This value is what iconv_open returns on failure, so it also marks a handle that must not be
    // closed.
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
    ~Iconv() {
        if (handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle);
        }
    }
    // Converts the whole input from the initial state; returns kDecodedWhole or the index of
    // the input byte where the conversion stopped.
    std::size_t Convert(std::string_view in, std::string& out) {
        // Puts the converter back in its initial shift state; a run that stopped after SO would
        // otherwise leave the next one reading double bytes.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* outPtr = buffer;
            std::size_t outLeft = sizeof buffer;
            const std::size_t done = iconv(handle, &inPtr, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            // E2BIG only means the buffer is full: its text has been appended, and the loop goes
            // on with the remaining input. On other errors inPtr stands at the byte that failed.
            if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
                return static_cast<std::size_t>(inPtr - in.data());
            }
        }
        return kDecodedWhole;
    }
};

TextDecoder::TextDecoder(DataEncoding encoding) : encoding_(encoding) {
    const char* name = InfoOf(encoding).iconvName;
    // For CP932 and UTF-8 iconv_ stays null, so DecodeText and DecodeDoubleByte must return for
    // these two before reaching DecodeHostRun.
    if (name == nullptr) {
        return;
    }
    iconv_ = std::make_unique<Iconv>();
    iconv_->handle = iconv_open("UTF-8", name);
    // Sized before the handle is tested, because DecodeText indexes the table even when the open
    // failed; its empty strings then stop at the first byte.
    singleBytes_.resize(256);
    if (iconv_->handle == reinterpret_cast<iconv_t>(-1)) {
        return; // every byte fails to decode, and says so
    }
    const bool shifts = InfoOf(encoding).doubleByte;
    for (int byte = 0; byte < 256; ++byte) {
        const char ch = static_cast<char>(byte);
        // A shift code is no character, so its entry stays empty, and an SI in text without an SO
        // stops the decoding there.
        if (shifts && (ch == kShiftOut || ch == kShiftIn)) {
            continue;
        }
        std::string utf8;
        if (iconv_->Convert(std::string_view(&ch, 1), utf8) == kDecodedWhole && !utf8.empty()) {
            singleBytes_[static_cast<std::size_t>(byte)] = std::move(utf8);
        }
    }
}

// Defined here because unique_ptr needs the complete Iconv type to delete it.
TextDecoder::~TextDecoder() = default;

bool TextDecoder::HasDoubleByte() const {
    return InfoOf(encoding_).doubleByte;
}

std::size_t TextDecoder::DecodeHostRun(std::string_view bytes, bool shifted, std::string& out) {
    if (iconv_->handle == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    if (!shifted) {
        return iconv_->Convert(bytes, out);
    }
    // A pure double-byte item is read as if SO and SI stood around it.
    scratch_.assign(1, kShiftOut);
    scratch_ += bytes;
    scratch_ += kShiftIn;
    const std::size_t stop = iconv_->Convert(scratch_, out);
    if (stop == kDecodedWhole) {
        return kDecodedWhole;
    }
    // The added SO shifts indexes by one, and a stop at the added SI is held to the last real
    // byte. For 4 bytes, a stop at 3 becomes 2 and a stop at 5 becomes 3.
    return stop == 0 ? 0 : std::min(stop - 1, bytes.size() > 0 ? bytes.size() - 1 : 0);
}

std::size_t TextDecoder::DecodeText(std::string_view bytes, std::string& out) {
    switch (encoding_) {
    case DataEncoding::Cp932: {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte < 0x80) {
                // A run of ASCII is the same in UTF-8.
                std::size_t end = i + 1;
                while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) < 0x80) {
                    ++end;
                }
                out.append(bytes.substr(i, end - i));
                i = end;
                continue;
            }
            const std::size_t width =
                platform::IsCp932LeadByte(byte) && i + 1 < bytes.size() ? 2 : 1;
            char16_t unit[2];
            const std::size_t units = platform::DecodeCp932To(bytes.substr(i, width), unit);
            // The last test catches a lead byte at the end of the item, which got width 1: "A"
            // followed by a lone 0x82 returns 1.
            if (units != 1 || unit[0] == u'\uFFFD' ||
                platform::IsCp932LeadByte(byte) != (width == 2)) {
                return i;
            }
            AppendUtf8(unit[0], out);
            i += width;
        }
        return kDecodedWhole;
    }
    case DataEncoding::Utf8: {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            std::size_t width = 1;
            if (byte >= 0x80) {
                // Zero means no valid sequence starts here; otherwise its bytes are copied
                // unchanged.
                width = platform::Utf8SequenceLength(bytes.substr(i));
                if (width == 0) {
                    return i;
                }
            }
            out.append(bytes.substr(i, width));
            i += width;
        }
        return kDecodedWhole;
    }
    default:
        break;
    }
    // Once an SO occurs, a byte's meaning depends on those before it, so the whole item goes
    // through iconv. Without one, each byte stands alone and the table is enough.
    if (HasDoubleByte() && bytes.find(kShiftOut) != std::string_view::npos) {
        return DecodeHostRun(bytes, false, out);
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::string& utf8 = singleBytes_[static_cast<unsigned char>(bytes[i])];
        if (utf8.empty()) {
            return i;
        }
        out += utf8;
    }
    return kDecodedWhole;
}

std::size_t TextDecoder::DecodeDoubleByte(std::string_view bytes, std::string& out) {
    switch (encoding_) {
    case DataEncoding::Cp932: {
        for (std::size_t i = 0; i < bytes.size(); i += 2) {
            // An odd length fails at its last byte, and so does a single-byte character at its own
            // position, since every pair must begin with a lead byte.
            if (i + 1 == bytes.size() ||
                !platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[i]))) {
                return i;
            }
            char16_t unit[2];
            if (platform::DecodeCp932To(bytes.substr(i, 2), unit) != 1 || unit[0] == u'\uFFFD') {
                return i;
            }
            AppendUtf8(unit[0], out);
        }
        return kDecodedWhole;
    }
    case DataEncoding::Utf8:
        return DecodeText(bytes, out); // UTF-8 has no double-byte form of its own
    default:
        break;
    }
    if (!HasDoubleByte()) {
        return 0;
    }
    if (bytes.size() % 2 != 0) {
        // The odd byte is left out because it would otherwise pair with the added SI. If the rest
        // decodes, the odd byte is reported: 5 bytes return 4.
        const std::size_t stop = DecodeHostRun(bytes.substr(0, bytes.size() - 1), true, out);
        return stop == kDecodedWhole ? bytes.size() - 1 : stop;
    }
    return DecodeHostRun(bytes, true, out);
}

// Units are read high byte first, and a byte order mark gets no special treatment.
std::size_t DecodeUtf16Be(std::string_view bytes, std::string& out) {
    const auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                     static_cast<unsigned char>(bytes[i + 1]));
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (i + 1 >= bytes.size()) {
            return i;
        }
        const char32_t unit = unitAt(i);
        // A low surrogate is valid only as the second half of a pair, which the branch below
        // consumes.
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return i;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size()) {
                return i;
            }
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return i;
            }
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), out);
            i += 4;
            continue;
        }
        AppendUtf8(unit, out);
        i += 2;
    }
    return kDecodedWhole;
}

} // namespace zembro::decode
