// Both forms of every byte scan (the scalar one and the SSE2 one, where the build has it)
// through the same tables, and against a plain loop over random texts whose lengths cross the
// steps of eight and sixteen bytes.
#include "platform/ByteScan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zembro::platform;

// The fixture holds nothing and only carries the type. GoogleTest runs each test body once per
// type in Scans, and the body calls that type's static functions through TypeParam, so one table
// judges both forms.
template <typename Scan> class ByteScanTest : public ::testing::Test {};

#if defined(__SSE2__)
using Scans = ::testing::Types<ScalarScan, Sse2Scan>;
#else
using Scans = ::testing::Types<ScalarScan>;
#endif
class ScanNames {
public:
    template <typename Scan> static std::string GetName(int) {
        // GoogleTest takes the suffix of the suite's name from here. Any type but ScalarScan is
        // reported as Sse2, so a third one would need its own branch.
        return std::is_same_v<Scan, ScalarScan> ? "Scalar" : "Sse2";
    }
};
TYPED_TEST_SUITE(ByteScanTest, Scans, ScanNames);

// Text of length n from bytes that the scans tell apart, drawn at random.
std::string RandomBytes(std::mt19937& random, std::size_t n, std::string_view alphabet) {
    std::string text(n, ' ');
    // The alphabet must hold at least one byte: for an empty one, size() - 1 would wrap round to
    // the largest size_t.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    for (char& ch : text) {
        ch = alphabet[pick(random)];
    }
    return text;
}

// Mostly one byte, with now and then another: long runs, as in source lines.
std::string RunsOf(std::mt19937& random, std::size_t n, char common, std::string_view others) {
    std::string text(n, common);
    // For n of 0 the bound is forced to 0, since n - 1 would wrap; nothing is drawn then, because
    // the loop tests n too.
    std::uniform_int_distribution<std::size_t> where(0, n == 0 ? 0 : n - 1);
    std::uniform_int_distribution<std::size_t> pick(0, others.size() - 1);
    std::uniform_int_distribution<int> count(0, 2);
    for (int k = count(random); k > 0 && n > 0; --k) {
        text[where(random)] = others[pick(random)];
    }
    return text;
}

constexpr std::string_view kMixed = "AZaz \t\r\n.-9\x7F\x80\x81\xA0\xFF";

// The texts of the random checks: every length from 0 to 80 several times over, as runs of
// one byte with a few others (long prefixes) and as any mix.
std::vector<std::string> RandomTexts(char common, std::string_view others) {
    // The seed is fixed, so calls with the same arguments return the same texts: both forms are
    // judged on equal input, and a failure comes back on the next run.
    std::mt19937 random(932);
    std::vector<std::string> texts;
    for (std::size_t n = 0; n <= 80; ++n) {
        for (int k = 0; k < 12; ++k) {
            texts.push_back(RunsOf(random, n, common, others));
            texts.push_back(RandomBytes(random, n, kMixed));
        }
    }
    return texts;
}

// The prefix ends at the first byte of 0x80 or more, or with the text. The table puts that byte
// after 7 and 8 bytes and after 15 and 16, so it is once the last of a step and once the first
// after it.
TYPED_TEST(ByteScanTest, AsciiPrefixLength) {
    const struct {
        std::string_view bytes;
        std::size_t length;
    } cases[] = {
        {"", 0},
        {"A", 1},
        {"\x80", 0},
        {"ABCDEFG\x81", 7},
        {"ABCDEFGH\x81", 8},
        {"0123456789ABCDE\xFF", 15},
        {"0123456789ABCDEF\xFF", 16},
        {"0123456789ABCDEF0123456789ABCDEF", 32},
        {"0123456789ABCDEF0123456789ABCDEF\x82\xA0", 32},
        {"\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x7F\x80", 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::AsciiPrefixLength(c.bytes), c.length) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "\x80\xFF\x81")) {
        std::size_t expected = 0;
        // The cast matters where char is signed: there 0x80 reads as -128, which is below 0x80,
        // and the loop would run past it.
        while (expected < text.size() && static_cast<unsigned char>(text[expected]) < 0x80) {
            ++expected;
        }
        ASSERT_EQ(TypeParam::AsciiPrefixLength(text), expected) << text;
    }
}

TYPED_TEST(ByteScanTest, IsAscii) {
    // The long rows put the high byte last among 64, 65th, and first. The literal with 0x81 in
    // front is cut in two because a hex escape takes in the hex digits that follow it.
    const struct {
        std::string_view bytes;
        bool ascii;
    } cases[] = {
        {"", true},
        {"\x7F", true},
        {"\x80", false},
        {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF", true},
        {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDE\xE0", false},
        {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF\xE0", false},
        {"\x81"
         "123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF",
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::IsAscii(c.bytes), c.ascii) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "\x80\xFF")) {
        bool expected = true;
        for (const char ch : text) {
            expected = expected && static_cast<unsigned char>(ch) < 0x80;
        }
        ASSERT_EQ(TypeParam::IsAscii(text), expected) << text;
    }
}

TYPED_TEST(ByteScanTest, WidenAsciiPrefixWritesTheAsciiPrefixAsCodeUnits) {
    for (const std::string& text : RandomTexts('A', "\x80\xFF\x7F")) {
        // One unit more than the text, filled with a mark, so that a write past the text shows.
        // Units between the end of the prefix and the end of the text are not compared: a scan may
        // write there.
        std::u16string out(text.size() + 1, u'#');
        const std::size_t widened = TypeParam::WidenAsciiPrefix(text, out.data());
        // The scalar prefix length is the yardstick for both types; it is itself held against a
        // plain loop in the AsciiPrefixLength test.
        ASSERT_EQ(widened, ScalarScan::AsciiPrefixLength(text)) << text;
        for (std::size_t i = 0; i < widened; ++i) {
            ASSERT_EQ(out[i], static_cast<char16_t>(text[i])) << text;
        }
        // Nothing is written past the prefix... at least nothing past the text.
        ASSERT_EQ(out[text.size()], u'#');
    }
}

TYPED_TEST(ByteScanTest, NarrowAsciiPrefixWritesTheUnitsBelow0x80AsBytes) {
    std::mt19937 random(80);
    constexpr std::u16string_view kUnits = u"AZ \r\x7F\x80\xFF\u0100\u3042\uFF21\xD800";
    std::uniform_int_distribution<std::size_t> pick(0, kUnits.size() - 1);
    std::uniform_int_distribution<int> stop(0, 40);
    for (std::size_t n = 0; n <= 80; ++n) {
        for (int k = 0; k < 12; ++k) {
            std::u16string units(n, u'A');
            // The place is drawn up to 40 whatever n is. For n = 10 and a draw of 25 nothing is
            // replaced, and the whole 10 units are expected.
            const std::size_t at = static_cast<std::size_t>(stop(random));
            if (at < n) {
                units[at] = kUnits[pick(random)];
            }
            std::string out(n + 1, '#');
            std::size_t expected = 0;
            while (expected < n && units[expected] < 0x80) {
                ++expected;
            }
            ASSERT_EQ(TypeParam::NarrowAsciiPrefix(units, out.data()), expected);
            for (std::size_t i = 0; i < expected; ++i) {
                ASSERT_EQ(static_cast<char16_t>(out[i]), units[i]) << n << " " << at;
            }
            ASSERT_EQ(out[n], '#');
        }
    }
}

TYPED_TEST(ByteScanTest, FindCrTellsWhetherABytePast0x7FStandsBeforeIt) {
    // A high byte counts only before the CR. In "0123456789\rBCDE\x82" the CR at 10 and the 0x82
    // at 15 share one sixteen, and high must still be false, so a form that tests a whole step at
    // once has to drop what follows the CR.
    const struct {
        std::string_view bytes;
        std::ptrdiff_t cr; // -1: none
        bool high;
    } cases[] = {
        {"", -1, false},
        {"\r", 0, false},
        {"\x81\r", 1, true},
        {"\r\x81", 0, false},
        {"0123456789ABCDE\r", 15, false},
        {"0123456789ABCDEF\r", 16, false},
        {"0123456789ABCDE\x81\r", 16, true},
        {"0123456789ABCDEF0123456789ABCDEF", -1, false},
        {"0123456789ABCDEF0123456789ABCDE\x82", -1, true},
        {"0123456789\rBCDE\x82", 10, false},
        {"\x82"
         "123456789ABCDEF01234\r\x82",
         21, true},
    };
    for (const auto& c : cases) {
        // Only zero or nonzero is asked of this argument, not a particular value. It starts from 0
        // for each text.
        unsigned high = 0;
        const char* const found =
            TypeParam::FindCr(c.bytes.data(), c.bytes.data() + c.bytes.size(), high);
        EXPECT_EQ(found == nullptr ? -1 : found - c.bytes.data(), c.cr) << c.bytes;
        EXPECT_EQ(high != 0, c.high) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "\r\x80\xFF")) {
        const std::size_t cr = text.find('\r');
        bool high = false;
        // Without a CR, find gives npos, and the minimum turns the bound into the whole length.
        for (std::size_t i = 0; i < std::min(cr, text.size()); ++i) {
            high = high || static_cast<unsigned char>(text[i]) >= 0x80;
        }
        unsigned found = 0;
        const char* at = TypeParam::FindCr(text.data(), text.data() + text.size(), found);
        ASSERT_EQ(at == nullptr ? std::string::npos : static_cast<std::size_t>(at - text.data()),
                  cr)
            << text;
        ASSERT_EQ(found != 0, high) << text;
    }
}

TYPED_TEST(ByteScanTest, FindLineEnd) {
    // The start may equal the length, which is then the answer. In the last row the search begins
    // at 3, so a step of sixteen ends at 19, and the CR at 26 lies in the 14 bytes that remain.
    const struct {
        std::string_view bytes;
        std::size_t from;
        std::size_t end;
    } cases[] = {
        {"", 0, 0},
        {"\n", 0, 0},
        {"A\r", 0, 1},
        {"A\r", 2, 2},
        {"A\rB\n", 2, 3},
        {"0123456789ABCDEF0123", 0, 20},
        {"0123456789ABCDEF\n", 0, 16},
        {"0123456789ABCDEF0123456789\rABCDEF", 3, 26},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::FindLineEnd(c.bytes, c.from), c.end) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "\r\n\x80")) {
        // Starts of 0, 7, 14 and so on shift the steps against the text, since 7 shares no factor
        // with 8 or 16.
        for (std::size_t from = 0; from <= text.size(); from += 7) {
            const std::size_t end = text.find_first_of("\r\n", from);
            ASSERT_EQ(TypeParam::FindLineEnd(text, from),
                      end == std::string::npos ? text.size() : end)
                << text;
        }
    }
}

// A text passes when its bytes are ASCII, each CR has a LF right after it and each LF a CR right
// before it. The last line needs no end.
TYPED_TEST(ByteScanTest, IsAsciiWithCrLfLines) {
    // Two such lines with CR LF make 144 bytes, with pairs at 70 and 71 and at 142 and 143, so the
    // second pair ends on a multiple of sixteen.
    const std::string line(70, 'A');
    const struct {
        // A string and not a view, since the rows made with + are temporaries that would be gone
        // before the loop reads them.
        std::string bytes;
        bool crLf;
    } cases[] = {
        {"", true},
        {"A", true},
        {"\r\n", true},
        {"\n", false},
        {"\r", false},
        {"A\r\nB", true},
        {"A\rB", false},
        {"A\nB", false},
        {"A\r\r\nB", false},
        {line + "\r\n" + line + "\r\n", true},
        {line + "\r\n" + line + "\n", false},
        {line + "\r\n" + line + "\r", false},
        {line + "\r" + line + "\r\n", false},
        {line + "\r\n" + line + "\x81\r\n", false},
        {"\x81" + line, false},
        {line + "\r\n\n" + line, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::IsAsciiWithCrLfLines(c.bytes), c.crLf) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "\r\n\x80")) {
        // The text as drawn, and with a LF after each of its CRs.
        std::string paired;
        for (const char ch : text) {
            paired += ch;
            // A lone CR becomes a good pair, which lets more of the drawn texts pass. One that
            // already had its LF becomes CR LF LF and must fail.
            if (ch == '\r') {
                paired += '\n';
            }
        }
        for (const std::string& bytes : {text, paired}) {
            // The loop looks only backwards and would miss a CR in the last place. The test for
            // empty comes first because back() on an empty string is undefined.
            bool expected = bytes.empty() || bytes.back() != '\r';
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                // A byte must be LF exactly when the one before it is CR. In "A\r\r\nB" the second
                // CR follows a CR without being LF, and the text fails.
                const bool lfAfterCr = i > 0 && bytes[i - 1] == '\r';
                expected = expected && static_cast<unsigned char>(bytes[i]) < 0x80 &&
                           (bytes[i] == '\n') == lfAfterCr;
            }
            ASSERT_EQ(TypeParam::IsAsciiWithCrLfLines(bytes), expected) << bytes;
        }
    }
}

// Only the space counts as a blank: a tab stops both counts, so "\t A \t" gives 0 and 5.
TYPED_TEST(ByteScanTest, LeadingAndTrailingBlanks) {
    const struct {
        std::string_view bytes;
        std::size_t leading;
        std::size_t withoutTrailing;
    } cases[] = {
        {"", 0, 0},
        {" ", 1, 0},
        {"A", 0, 1},
        {"  A  ", 2, 3},
        {"\t A \t", 0, 5},
        {"        A       ", 8, 9},
        {"                A                ", 16, 17},
        {"                                 ", 33, 0},
        {"01  REC-A                PIC X(10).                              ", 0, 35},
        {"     05  ITEM-A           PIC S9(7)V99 COMP-3.", 5, 46},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::LeadingBlankCount(c.bytes), c.leading) << c.bytes;
        EXPECT_EQ(TypeParam::LengthWithoutTrailingBlanks(c.bytes), c.withoutTrailing) << c.bytes;
    }
    for (const std::string& text : RandomTexts(' ', "A\t\x80\xFF")) {
        // For blanks alone the results are opposite: the leading count is the whole length and the
        // length without trailing blanks is 0.
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        ASSERT_EQ(TypeParam::LeadingBlankCount(text),
                  first == std::string::npos ? text.size() : first)
            << text;
        ASSERT_EQ(TypeParam::LengthWithoutTrailingBlanks(text),
                  last == std::string::npos ? 0 : last + 1)
            << text;
    }
}

TYPED_TEST(ByteScanTest, HasLowerCaseOrTab) {
    // The row with the backquote holds the direct neighbours of a, z, A and Z, against a range one
    // too wide. The row of high bytes holds letters and a tab with the top bit set, such as 0xE1
    // for a, which must not count.
    const struct {
        std::string_view bytes;
        bool found;
    } cases[] = {
        {"", false},
        {"a", true},
        {"\t", true},
        {"z", true},
        {"`{@[", false},
        {"05  ITEM-A  PIC X(10) ", false},
        {"05  ITEM-A  PIC X(10)              a", true},
        {"a5  ITEM-A  PIC X(10)              A", true},
        {"05  ITEM-A  PIC X(10)  \t           A", true},
        {"\xE1\xFA\x81\x89\xC1\xDA\xE9\xF9\x81\x81\x81\x81\x81\x81\x81\x81\x81", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::HasLowerCaseOrTab(c.bytes), c.found) << c.bytes;
        // The same text as code units, and with units beyond ASCII whose low byte is a letter.
        std::u16string units(c.bytes.begin(), c.bytes.end());
        for (char16_t& unit : units) {
            // Where char is signed, building units from chars extends the sign, and 0xE1 arrives
            // as 0xFFE1. The cast brings it back to 0x00E1.
            unit = static_cast<unsigned char>(unit);
        }
        EXPECT_EQ(TypeParam::HasLowerCaseOrTab(std::u16string_view(units)), c.found) << c.bytes;
        for (char16_t& unit : units) {
            if (unit >= 0x80) {
                // 0x8061 has the low byte of a without being that letter, so a scan that looked at
                // single bytes would report it.
                unit = static_cast<char16_t>(0x8000 | u'a');
            }
        }
        EXPECT_EQ(TypeParam::HasLowerCaseOrTab(std::u16string_view(units)), c.found) << c.bytes;
    }
    for (const std::string& text : RandomTexts('A', "az\t`{\x80\xE1")) {
        bool expected = false;
        for (const char ch : text) {
            expected = expected || (ch >= 'a' && ch <= 'z') || ch == '\t';
        }
        ASSERT_EQ(TypeParam::HasLowerCaseOrTab(std::string_view(text)), expected) << text;
        const std::u16string units(text.begin(), text.end()); // bytes past 0x7F: above 0xFF7F
        ASSERT_EQ(TypeParam::HasLowerCaseOrTab(std::u16string_view(units)), expected) << text;
    }
}

// Bit i is set when byte i is a blank and byte i + 1 a capital, so sixteen places need seventeen
// bytes. In "  PIC X(10) COMP " the capitals after blanks stand at 2, 6 and 12, which gives bits
// 1, 5 and 11.
TYPED_TEST(ByteScanTest, BlankBeforeCapitalBits) {
    const struct {
        std::string_view bytes; // seventeen bytes
        unsigned bits;
    } cases[] = {
        {"                 ", 0},
        {" A               ", 0x0001},
        {"A A              ", 0x0002},
        {"  PIC X(10) COMP ", 0x0002 | 0x0020 | 0x0800},
        {" a @ [ Z \x81 A     ", 0x0040 | 0x0400},
        {"               ZZ", 0x4000},
        {"                Z", 0x8000},
    };
    for (const auto& c : cases) {
        // The scan gets a bare pointer and no length, so a row typed too short has to stop the
        // test before the call.
        ASSERT_EQ(c.bytes.size(), 17u);
        EXPECT_EQ(TypeParam::BlankBeforeCapitalBits(c.bytes.data()), c.bits) << c.bytes;
    }
    for (const std::string& text : RandomTexts(' ', "AZ@[az\x80\xC1")) {
        if (text.size() < 17) {
            continue;
        }
        for (std::size_t from = 0; from + 17 <= text.size(); from += 5) {
            unsigned bits = 0;
            unsigned units = 0;
            for (unsigned i = 0; i < 16; ++i) {
                const char next = text[from + i + 1];
                if (text[from + i] == ' ' && next >= 'A' && next <= 'Z') {
                    bits |= 1u << i;
                    // The code unit form covers eight places with two bits for each: a blank in
                    // place 3 before a capital sets bits 6 and 7, or 0xC0.
                    units |= i < 8 ? 3u << (2 * i) : 0;
                }
            }
            ASSERT_EQ(TypeParam::BlankBeforeCapitalBits(text.data() + from), bits) << text;
            std::u16string wide(text.begin() + static_cast<std::ptrdiff_t>(from),
                                text.begin() + static_cast<std::ptrdiff_t>(from) + 9);
            ASSERT_EQ(TypeParam::BlankBeforeCapitalBits(wide.data()), units) << text;
        }
    }
}

TYPED_TEST(ByteScanTest, BlockEqualsUnderMask) {
    // The bytes not listed are zero. The blank after PICTURE belongs to the pattern, which is why
    // PICTURES fails in place 7.
    const char pattern[16] = {'P', 'I', 'C', 'T', 'U', 'R', 'E', ' '};
    char mask[16] = {};
    for (int i = 0; i < 8; ++i) {
        mask[i] = static_cast<char>(0xFF);
    }
    EXPECT_TRUE(TypeParam::BlockEqualsUnderMask("PICTURE X(10).  ", pattern, mask));
    EXPECT_TRUE(
        TypeParam::BlockEqualsUnderMask("PICTURE \x81\x82\x83\x84\x85\x86\x87\x88", pattern, mask));
    EXPECT_FALSE(TypeParam::BlockEqualsUnderMask("PICTURES X(10). ", pattern, mask));
    EXPECT_FALSE(TypeParam::BlockEqualsUnderMask("pICTURE X(10).  ", pattern, mask));
    // Now the last byte counts too, and pattern holds 0 there: a text ending in a blank fails, one
    // ending in a zero byte passes.
    mask[15] = static_cast<char>(0xFF);
    EXPECT_FALSE(TypeParam::BlockEqualsUnderMask("PICTURE X(10).  ", pattern, mask));
    // The length is given because a string built from the literal alone would end before its zero
    // byte. The temporary lives until the call has returned.
    EXPECT_TRUE(TypeParam::BlockEqualsUnderMask(std::string("PICTURE X(10). \0", 16).data(),
                                                pattern, mask));
}

TYPED_TEST(ByteScanTest, FindUnitOutside) {
    // The box's breaks: a unit at or below CR, or from U+2028 up.
    constexpr char16_t kLow = 0x0E;
    // Both bounds belong to the range passed over: U+2027 followed by 0x0E runs to the full length
    // of 10, but with 0x0D in that place the answer is 9.
    constexpr char16_t kHigh = 0x2027;
    // Sixteen bytes hold eight code units, so the rows put the stop in the eighth place and in the
    // ninth.
    const struct {
        std::u16string_view text;
        std::size_t from;
        std::size_t at;
    } cases[] = {
        {u"", 0, 0},
        {u"ABC", 0, 3},
        {u"AB\r\n", 0, 2},
        {u"0123456\u2028", 0, 7},
        {u"01234567\u2029", 0, 8},
        {u"01234567\u2027\u3042\uFF21\x0E", 0, 9},
        {u"01234567\u2027\x0E", 0, 10},
        {u"01234567\u2027\x0D", 0, 9},
        {u"\r0123456789ABCDEF\n", 1, 17},
        {u"0123456789ABCDEF\uFDD0", 3, 16},
        {u"0123456789ABCDEF\xFFFF", 3, 16},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::FindUnitOutside(c.text, c.from, kLow, kHigh), c.at);
    }
    std::mt19937 random(2028);
    constexpr std::u16string_view kUnits = u"A\r\n\t\x0D\x0E\u2027\u2028\uFFFF\u3042";
    std::uniform_int_distribution<std::size_t> pick(0, kUnits.size() - 1);
    std::uniform_int_distribution<int> stop(0, 40);
    for (std::size_t n = 0; n <= 60; ++n) {
        for (int k = 0; k < 12; ++k) {
            std::u16string text(n, u'A');
            for (int put = 0; put < 2; ++put) {
                if (const auto at = static_cast<std::size_t>(stop(random)); at < n) {
                    text[at] = kUnits[pick(random)];
                }
            }
            for (std::size_t from = 0; from <= n; from += 5) {
                std::size_t expected = from;
                while (expected < n && text[expected] >= kLow && text[expected] <= kHigh) {
                    ++expected;
                }
                ASSERT_EQ(TypeParam::FindUnitOutside(text, from, kLow, kHigh), expected);
            }
        }
    }
}

TYPED_TEST(ByteScanTest, FindFoldedPair) {
    // The reference below sets bit 0x20 in a text unit before comparing, so the pairs must have
    // that bit already. C, 0x43, becomes 0x63, which is c; > and $ have the bit and stay as they
    // are.
    constexpr FoldedPair kPairs[] = {{u'c', u'o'}, {u'>', u'>'}, {u'$', u's'}};
    // A first half alone at the end is no match, and the answer is the length. U+0143 folds to
    // 0x0163, whose low byte is that of c, so the whole unit has to be compared.
    const struct {
        std::u16string_view text;
        std::size_t from;
        std::size_t at;
    } cases[] = {
        {u"", 0, 0},
        {u"C", 0, 1},
        {u"CO", 0, 0},
        {u"xcOPY", 0, 1},
        {u"01234567Co", 0, 8},
        {u"012345678Co", 0, 9},
        {u"0123456789ABCDEFcO", 0, 16},
        {u"0123456789ABCDE>>", 0, 15},
        {u"co co", 1, 3},
        {u"$Set", 0, 0},
        {u"CÏ", 0, 2}, // U+00CF is no letter O in any case
        {u"Ńo", 0, 2}, // nor U+0143 a C
        {u"0123456789ABCDEFc", 0, 17},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::FindFoldedPair(c.text, c.from, kPairs), c.at)
            << std::string(c.text.begin(), c.text.end());
    }
    std::mt19937 random(932);
    constexpr std::u16string_view kUnits = u"cCoO>$sS あŃÏ";
    std::uniform_int_distribution<std::size_t> pick(0, kUnits.size() - 1);
    std::uniform_int_distribution<int> stop(0, 40);
    for (std::size_t n = 0; n <= 60; ++n) {
        for (int k = 0; k < 12; ++k) {
            std::u16string text(n, u'A');
            for (int put = 0; put < 4; ++put) {
                if (const auto at = static_cast<std::size_t>(stop(random)); at < n) {
                    text[at] = kUnits[pick(random)];
                }
            }
            for (std::size_t from = 0; from <= n; from += 3) {
                std::size_t expected = text.size();
                // Written as i + 1 < n because n - 1 would wrap for the empty text.
                for (std::size_t i = from; i + 1 < n; ++i) {
                    const auto folded = [&](std::size_t at) {
                        return static_cast<char16_t>(text[at] | 0x20);
                    };
                    // The order of the pairs has no say: the lowest place where one of them fits
                    // is the answer.
                    if (std::any_of(std::begin(kPairs), std::end(kPairs), [&](const FoldedPair& p) {
                            return folded(i) == p.first && folded(i + 1) == p.second;
                        })) {
                        expected = i;
                        break;
                    }
                }
                ASSERT_EQ(TypeParam::FindFoldedPair(text, from, kPairs), expected);
            }
        }
    }
}

TYPED_TEST(ByteScanTest, FindFoldedPairInBytes) {
    constexpr FoldedPair kPairs[] = {{u'c', u'o'}, {u'>', u'>'}, {u'$', u's'}};
    // A pair at 15 needs bytes 15 and 16, one more than a step of sixteen holds. The scan knows
    // nothing of double-byte characters, so a hit may be the second half of one.
    const struct {
        std::string_view bytes;
        std::size_t from;
        std::size_t at;
    } cases[] = {
        {"", 0, 0},
        {"C", 0, 1},
        {"CO", 0, 0},
        {"xcOPY", 0, 1},
        {"0123456789ABCDEcO", 0, 15},  // the last place of one step's length and one more
        {"0123456789ABCDEFcO", 0, 16}, // the last place, looked at from the end
        {"0123456789ABCDEFGcO", 0, 17},
        {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ123456CO", 0, 78},
        {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ1234567C", 0, 80},
        {"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ12345678", 0, 80},
        {"co 0123456789ABCDEFGHIJ co", 1, 24},
        {"co 0123456789ABCDEFGHIJ co", 25, 26},
        {"0123456789ABCDE>>", 0, 15},
        {"$Set", 0, 0},
        {"\xe3o\xc3O\x83\x4f", 0, 6}, // 0xE3 and 0xC3 are no C in any case
        {"\x83\x43o", 0, 1},          // a second byte that looks like C: found too
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::FindFoldedPair(c.bytes, c.from, kPairs), c.at) << c.bytes;
    }
    std::mt19937 random(1932);
    for (std::size_t n = 0; n <= 90; ++n) {
        for (int k = 0; k < 12; ++k) {
            // A makes up 10 of the 22 bytes to draw from, which thins the matches out and lets
            // some lie far from the start.
            const std::string bytes = RandomBytes(random, n, "AAAAAAAAAAcCoO>$sS \xe3\xc3\x83");
            for (std::size_t from = 0; from <= n; ++from) {
                std::size_t expected = n;
                for (std::size_t i = from; i + 1 < n; ++i) {
                    const auto folded = [&](std::size_t at) {
                        return static_cast<char16_t>(static_cast<unsigned char>(bytes[at]) | 0x20);
                    };
                    if (std::any_of(std::begin(kPairs), std::end(kPairs), [&](const FoldedPair& p) {
                            return folded(i) == p.first && folded(i + 1) == p.second;
                        })) {
                        expected = i;
                        break;
                    }
                }
                ASSERT_EQ(TypeParam::FindFoldedPair(bytes, from, kPairs), expected)
                    << bytes << " from " << from;
            }
        }
    }
}

TYPED_TEST(ByteScanTest, FindUnitOf) {
    constexpr char16_t kUnits[] = {u'\'', u'"', u'.', u'*', u'\t'};
    // The VALUE text has quotes at 23 and 25 and its full stop at 26, so the starts 24, 26 and 27
    // give 25, 26 and the length. In the last row U+2E2E consists of two bytes 0x2E, yet is no
    // full stop.
    const struct {
        std::u16string_view text;
        std::size_t from;
        std::size_t at;
    } cases[] = {
        {u"", 0, 0},
        {u".", 0, 0},
        {u"A", 0, 1},
        {u"0123456.", 0, 7},  // the last unit of one step
        {u"01234567.", 0, 8}, // the first after it, looked at from the end
        {u"0123456789ABCDEF*", 0, 16},
        {u"05  A  PIC X(10) VALUE 'A'.", 0, 23},
        {u"05  A  PIC X(10) VALUE 'A'.", 24, 25},
        {u"05  A  PIC X(10) VALUE 'A'.", 26, 26},
        {u"05  A  PIC X(10) VALUE 'A'.", 27, 27},
        {u"\u2e2e\u2e27\u222e\u272e.", 0, 4}, // units whose bytes are those sought
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeParam::FindUnitOf(c.text, c.from, kUnits), c.at)
            << std::string(c.text.begin(), c.text.end());
    }
    std::mt19937 random(72);
    constexpr std::u16string_view kAlphabet = u"AAAAAAAA  --9('\".*\t\u2e2e";
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    for (std::size_t n = 0; n <= 40; ++n) {
        for (int k = 0; k < 12; ++k) {
            std::u16string text(n, u'A');
            for (char16_t& unit : text) {
                unit = kAlphabet[pick(random)];
            }
            for (std::size_t from = 0; from <= n; ++from) {
                std::size_t expected = n;
                for (std::size_t i = from; i < n; ++i) {
                    if (std::find(std::begin(kUnits), std::end(kUnits), text[i]) !=
                        std::end(kUnits)) {
                        expected = i;
                        break;
                    }
                }
                ASSERT_EQ(TypeParam::FindUnitOf(text, from, kUnits), expected)
                    << n << " from " << from;
            }
        }
    }
}

} // namespace
