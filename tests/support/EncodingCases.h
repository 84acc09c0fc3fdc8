// Source files in the encodings users keep them in, each with what a load under the three
// encoding choices must give: the encoding used, the decoded contents and the total. Shared by
// the count tool's and the window's tests, so both read every file alike.
#pragma once

#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zembro::testing {

// A copybook with Japanese comments and a data name of fourteen kanji. In code page 932 bytes
// the name takes 28 columns and the last entry's period stands in column 69. Read as code
// page 932, its UTF-8 bytes take 42 columns: the period falls past column 72, the entry is
// lost and only the 4 bytes of KOKYAKU-NO are counted.
inline const std::u16string kKanjiNameCopybook =
    u"      * 顧客マスタのレコード（UTF-8 で保存）\r\n"
    u"       01  KOKYAKU-REC.\r\n"
    u"           05  KOKYAKU-NO                                   PIC X(4).\r\n"
    u"           05  顧客連絡先電話番号確認用区分                 PIC X(3).\r\n";

inline constexpr std::array<platform::EncodingChoice, 3> kEncodingChoices = {
    platform::EncodingChoice::Auto, platform::EncodingChoice::Cp932,
    platform::EncodingChoice::Utf8};

struct EncodingOutcome {
    platform::TextEncoding encoding;
    std::u16string contents; // the file's text after the two header lines, line ends CR LF
    std::int32_t total;
    bool rejected = false; // a line was rejected: the count warns, zembro-count exits 1
};

struct EncodingCase {
    const char* name; // also a file name
    std::string bytes;
    // For auto, cp932 and utf-8, in the order of kEncodingChoices.
    std::array<EncodingOutcome, 3> outcomes;
};

inline std::vector<EncodingCase> EncodingCases() {
    using platform::TextEncoding;
    const std::string mark(platform::kUtf8Mark);
    const std::string utf8 = platform::Utf8FromUtf16(kKanjiNameCopybook);
    const std::string cp932 = platform::EncodeCp932(kKanjiNameCopybook);
    const std::u16string ascii = u"       01  A.\r\n           05  B  PIC X(5).\r\n"
                                 u"           05  C  PIC 9(3) COMP-3.\r\n";
    // 0x85 0x40 is no character of code page 932, and 0x85 starts no UTF-8 sequence.
    const std::string broken = "      * \x85\x40\xFF\r\n       01  A.\r\n"
                               "           05  B  PIC X(6).\r\n";
    const std::u16string brokenAsUtf8 = u"      * \uFFFD@\uFFFD\r\n       01  A.\r\n"
                                        u"           05  B  PIC X(6).\r\n";
    // What the program has always read: code page 932, the mark's bytes included.
    const auto classic = [](const std::string& bytes) { return platform::DecodeCp932(bytes); };
    return {
        {"utf8-kanji-name.cbl",
         utf8,
         {{{TextEncoding::Utf8, kKanjiNameCopybook, 7},
           {TextEncoding::Cp932, classic(utf8), 4},
           {TextEncoding::Utf8, kKanjiNameCopybook, 7}}}},
        // Read as code page 932 the mark's bytes move the comment's "*" out of column 7.
        {"utf8-mark-kanji-name.cbl",
         mark + utf8,
         {{{TextEncoding::Utf8, kKanjiNameCopybook, 7},
           {TextEncoding::Cp932, classic(mark + utf8), 4, true},
           {TextEncoding::Utf8, kKanjiNameCopybook, 7}}}},
        // Only the mark tells UTF-8 here; read as code page 932 it stands before column 1.
        {"utf8-mark-ascii.cbl",
         mark + platform::Utf8FromUtf16(ascii),
         {{{TextEncoding::Utf8, ascii, 7},
           {TextEncoding::Cp932, classic(mark + platform::Utf8FromUtf16(ascii)), 7},
           {TextEncoding::Utf8, ascii, 7}}}},
        {"cp932-kanji-name.cbl",
         cp932,
         {{{TextEncoding::Cp932, kKanjiNameCopybook, 7},
           {TextEncoding::Cp932, kKanjiNameCopybook, 7},
           {TextEncoding::Utf8, platform::Utf16FromUtf8(cp932), 7}}}},
        {"ascii.cbl",
         platform::Utf8FromUtf16(ascii),
         {{{TextEncoding::Cp932, ascii, 7},
           {TextEncoding::Cp932, ascii, 7},
           {TextEncoding::Utf8, ascii, 7}}}},
        {"broken.cbl",
         broken,
         {{{TextEncoding::Cp932, classic(broken), 6},
           {TextEncoding::Cp932, classic(broken), 6},
           {TextEncoding::Utf8, brokenAsUtf8, 6}}}},
    };
}

} // namespace zembro::testing
