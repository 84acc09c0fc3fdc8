// The code pages data files are read in: the PC ones (code page 932, UTF-8) and the host
// EBCDIC ones, single-byte (037, 1140) or Japanese with double-byte runs between SO and SI
// (930, 939, 1390, 1399). Host text goes through glibc's iconv tables; nothing here holds a
// code page table of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::decode {

enum class DataEncoding { Cp932, Utf8, Cp037, Cp1140, Cp930, Cp939, Cp1390, Cp1399 };

// The names as the command line and the settings write them (cp932, utf-8, cp930, ...).
std::string_view DataEncodingName(DataEncoding encoding);
std::optional<DataEncoding> DataEncodingFromName(std::string_view name);
// Every encoding, in the order the names above list them.
const std::vector<DataEncoding>& AllDataEncodings();

// EBCDIC: digits are F0-F9 with the sign in a zone, floating point is IBM hexadecimal.
bool IsHostEncoding(DataEncoding encoding);

// The characters a numeric item is written with in that code page.
struct DigitBytes {
    unsigned char space;
    unsigned char plus;
    unsigned char minus;
};
DigitBytes DigitBytesOf(DataEncoding encoding);

inline constexpr std::size_t kDecodedWhole = static_cast<std::size_t>(-1);

// Decodes text fields to UTF-8. Each call returns kDecodedWhole, or the index of the first
// byte that does not decode (what was decoded before it stays appended).
class TextDecoder {
public:
    explicit TextDecoder(DataEncoding encoding);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    DataEncoding Encoding() const { return encoding_; }

    // PIC X / A and edited items: single-byte text, with double-byte runs between SO (0x0E)
    // and SI (0x0F) in the Japanese host code pages (the shift codes are dropped).
    std::size_t DecodeText(std::string_view bytes, std::string& out);
    // PIC G, PIC N USAGE DISPLAY-1: double-byte characters only, no shift codes. A code page
    // without double-byte characters (037, 1140) decodes none.
    std::size_t DecodeDoubleByte(std::string_view bytes, std::string& out);
    // Whether the code page has double-byte characters at all.
    bool HasDoubleByte() const;

private:
    struct Iconv;
    std::size_t DecodeHostRun(std::string_view bytes, bool shifted, std::string& out);

    DataEncoding encoding_;
    std::unique_ptr<Iconv> iconv_; // host code pages only
    // Host code pages: each single byte's UTF-8, empty where it does not decode.
    std::vector<std::string> singleBytes_;
    std::string scratch_;
};

// USAGE NATIONAL: UTF-16 big-endian. Returns kDecodedWhole or the index of the first byte of
// the unit that does not decode (an odd length, an unpaired surrogate).
std::size_t DecodeUtf16Be(std::string_view bytes, std::string& out);

// Appends the UTF-8 of one code point.
void AppendUtf8(char32_t code, std::string& out);

} // namespace zembro::decode
