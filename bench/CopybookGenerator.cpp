/*
 * Builds COBOL copybook text in memory from numbered records whose field lengths and OCCURS counts
 * come from a seeded random generator. One writer makes ASCII lines of varying length, the other
 * 80-byte card images in code page 932. In both, Record is a run of Entry and Line calls, and Line
 * appends the text and counts the lines. The two functions at the end call Record until that count
 * reaches the minimum, then move the text out.
 */
#include "bench/CopybookGenerator.h"

#include "platform/Cp932.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>
#include <vector>

namespace zembro::bench {

namespace {

class CopybookWriter {
public:
    explicit CopybookWriter(std::uint32_t seed) : random_(seed) {}

    // One line: sequence number, then the indicator and the text from column 7.
    void Line(const std::string& fromColumn7) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "%06zu", (++lines_ * 10) % 1000000);
        text_ += sequence;
        // Columns 7 to 72 hold 66 characters; more is cut without notice, so a body that grows too
        // long would lose its closing period. Shorter text is not padded here.
        text_ += fromColumn7.substr(0, 66);
        text_ += "\r\n";
    }
    // An entry: area A or B text indented by depth.
    void Entry(int depth, const std::string& body) {
        // The first blank is the indicator column: depth 0 starts its text in column 8 (area A),
        // and depth 1, after 5 blanks, in column 12 (area B).
        std::string line(static_cast<std::size_t>(1 + 4 * depth), ' ');
        line += body;
        Line(line);
    }
    // Both ends are included. The standard fixes the numbers of mt19937 but not how the
    // distribution maps them, so another standard library may give other text for the same seed.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void Record(std::size_t number) {
        const std::string n = std::to_string(number);
        Line("*----------------------------------------------------------------");
        Line("* RECORD " + n + " OF THE GENERATED MASTER FILE");
        Line("*----------------------------------------------------------------");
        Entry(0, "01  REC-" + n + ".");
        Entry(1, "05  REC-ID-" + n + "          PIC 9(" + std::to_string(Pick(4, 12)) + ").");
        Entry(1, "05  REC-NAME-" + n + ".");
        Entry(2, "10  REC-LAST-" + n + "      PIC X(" + std::to_string(Pick(10, 30)) + ").");
        Entry(2, "10  REC-FIRST-" + n + "     PIC X(" + std::to_string(Pick(10, 20)) + ").");
        Entry(2, "10  REC-KANA-" + n + "      PIC N(" + std::to_string(Pick(5, 15)) + ").");
        Entry(1, "05  REC-BAL-" + n + "         PIC S9(" + std::to_string(Pick(5, 11)) +
                     ")V99 COMP-3.");
        Entry(1, "05  REC-STATUS-" + n + "      PIC X.");
        Entry(2, "88  REC-ACTIVE-" + n + "    VALUE 'A'.");
        Entry(2, "88  REC-CLOSED-" + n + "    VALUE 'C' 'D'.");
        Entry(1, "05  REC-HIST-" + n + " OCCURS " + std::to_string(Pick(2, 12)) + " TIMES.");
        Entry(2, "10  REC-HAMT-" + n + "      PIC S9(9) COMP.");
        Entry(2, "10  REC-HCNT-" + n + "      PIC S9(4) BINARY.");
        Entry(2, "10  REC-HDAY-" + n + " OCCURS " + std::to_string(Pick(2, 7)) + ".");
        Entry(3, "15  REC-HCODE-" + n + "  PIC XX.");
        Entry(3, "15  REC-HQTY-" + n + "   PIC 9(5)V9(2) PACKED-DECIMAL.");
        Entry(1, "05  REC-DATE-" + n + "        PIC 9(8).");
        // The redefinition stays directly after the item whose storage it shares, and its parts
        // add up to the same 8 digits: 4 + 2 + 2.
        Entry(1, "05  REC-DATE-R-" + n + " REDEFINES REC-DATE-" + n + ".");
        Entry(2, "10  REC-YYYY-" + n + "      PIC 9(4).");
        Entry(2, "10  REC-MM-" + n + "        PIC 99.");
        Entry(2, "10  REC-DD-" + n + "        PIC 99.");
        Line("*    AMOUNTS, WRITTEN OVER TWO LINES");
        // No period here: the entry runs on to the next line, which completes it. Depth 5 there
        // only indents the text and opens no deeper level.
        Entry(1, "05  REC-TOTAL-" + n + "       PIC S9(13)V99");
        Entry(5, "COMP-3.");
        Entry(1, "05  REC-EDIT-" + n + "        PIC Z,ZZZ,ZZ9.99-.");
        Entry(1, "05  REC-FLAGS-" + n);
        Entry(5, "PIC X(" + std::to_string(Pick(3, 24)) + ")  VALUE SPACES.");
        Entry(1, "05  FILLER              PIC X(" + std::to_string(Pick(1, 40)) + ").");
    }

    std::string TakeText() { return std::move(text_); }
    std::size_t Lines() const { return lines_; }

private:
    std::mt19937 random_;
    std::string text_;
    std::size_t lines_ = 0;
};

// Card images: the area from column 7 padded to column 72 by bytes of code page 932, then an
// identification area; the text is written in UTF-8 here and encoded as the file holds it.
class CardWriter {
public:
    explicit CardWriter(std::uint32_t seed) : random_(seed) {}

    void Line(std::u16string_view fromColumn7) {
        char sequence[16];
        std::snprintf(sequence, sizeof sequence, "%06zu", (++lines_ * 10) % 1000000);
        text_ += sequence;
        // Columns are bytes, so the width is measured after encoding: a kanji here is one UTF-16
        // unit but two bytes in code page 932.
        std::string area = platform::EncodeCp932(fromColumn7);
        area.resize(platform::Cp932CutLength(area, 66));
        // Brings the area to exactly 66 bytes whatever the cut left, so that 6 + 66 + 8 makes 80
        // columns.
        area.resize(66, ' ');
        text_ += area;
        text_ += identification_;
        text_ += "\r\n";
    }
    void Entry(int depth, std::u16string_view body) {
        std::u16string line(static_cast<std::size_t>(1 + 4 * depth), u' ');
        line += body;
        Line(line);
    }
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    std::u16string Number(int low, int high) { return Digits(Pick(low, high)); }
    // Widening char by char works because decimal digits are ASCII. The value is unsigned, so a
    // range given to Number must not be negative.
    static std::u16string Digits(std::size_t value) {
        const std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }

    void Record(std::size_t number) {
        static constexpr std::array<std::u16string_view, 6> kSubjects = {
            u"顧客マスタ", u"受注明細", u"請求残高", u"在庫引当", u"社員台帳", u"取引先"};
        static constexpr std::array<std::u16string_view, 4> kChanges = {u"CHG0", u"FIX1", u"ADD2",
                                                                        u"UPD3"};
        const std::u16string n = Digits(number);
        const std::u16string_view subject = kSubjects[number % kSubjects.size()];
        // Set before the record's first Line, which already appends it. The number stays between
        // 100000 and 999999, so the field keeps 8 bytes: record 1 gives ZC100001, record 900000
        // gives ZC100000.
        identification_ = "ZC";
        identification_ += std::to_string(100000 + number % 900000);
        Line(u"*================================================================");
        Line(u"*  " + std::u16string(subject) + u"のレコード定義（" + n + u"）");
        Line(u"*  更新履歴: " + std::u16string(kChanges[number % kChanges.size()]) +
             u" 項目を追加した");
        Line(u"*================================================================");
        Entry(0, u"01  CR" + n + u"-REC.");
        Line(u"*    キー項目");
        Entry(1, u"03  CR" + n + u"-KEY.");
        Entry(2, u"05  CR" + n + u"-CODE         PIC X(" + Number(6, 12) + u").");
        Entry(2, u"05  CR" + n + u"-BRANCH       PIC 9(03).");
        Entry(1, u"03  CR" + n + u"-NAME-AREA.");
        Entry(2, u"05  CR" + n + u"-KANJI-NAME   PIC N(" + Number(10, 20) + u").");
        Entry(2, u"05  CR" + n + u"-KANA-NAME    PIC X(" + Number(20, 40) + u").");
        Line(u"*    金額（符号付き、パック）");
        Entry(1, u"03  CR" + n + u"-AMOUNT       PIC S9(" + Number(7, 11) + u")V99");
        Entry(5, u"COMP-3.");
        Entry(1, u"03  CR" + n + u"-RATE         PIC SV9(4) COMP.");
        Entry(1, u"03  CR" + n + u"-KUBUN        PIC X(01).");
        Entry(2, u"88  CR" + n + u"-KUBUN-NEW    VALUE '1'.");
        Entry(2, u"88  CR" + n + u"-KUBUN-OLD    VALUE '2' '3'.");
        // The comment draws its own number, which need not equal the OCCURS count drawn next.
        // Removing this draw would shift the later random values for the same seed.
        Line(u"*    月別の実績（" + Number(2, 12) + u"か月分まで）");
        Entry(1, u"03  CR" + n + u"-MONTHLY OCCURS " + Number(2, 12) + u" TIMES.");
        Entry(2, u"05  CR" + n + u"-M-QTY        PIC S9(07) COMP-3.");
        Entry(2, u"05  CR" + n + u"-M-MEMO       PIC N(" + Number(4, 8) + u").");
        Entry(2, u"05  CR" + n + u"-M-DAYS OCCURS " + Number(2, 5) + u".");
        Entry(3, u"07  CR" + n + u"-M-DAY-FLAG PIC X.");
        Entry(3, u"07  CR" + n + u"-M-DAY-CNT  PIC 9(4) BINARY.");
        Entry(1, u"03  CR" + n + u"-DATE         PIC 9(08).");
        Entry(1, u"03  CR" + n + u"-DATE-R REDEFINES CR" + n + u"-DATE.");
        Entry(2, u"05  CR" + n + u"-YYYY         PIC 9(04).");
        Entry(2, u"05  CR" + n + u"-MMDD         PIC 9(04).");
        Entry(1, u"03  CR" + n + u"-NOTE         PIC N(" + Number(8, 30) + u").");
        Entry(1, u"03  CR" + n + u"-EDITED       PIC ---,---,--9.");
        Entry(1, u"03  FILLER                PIC X(" + Number(1, 30) + u").");
    }

    std::string TakeText() { return std::move(text_); }
    std::size_t Lines() const { return lines_; }

private:
    std::mt19937 random_;
    std::string text_;
    std::string identification_ = "ZC000000";
    std::size_t lines_ = 0;
};

} // namespace

std::string GenerateCardCopybook(std::size_t minLines, std::uint32_t seed) {
    CardWriter writer(seed);
    // The minimum is tested between records, so the text can overshoot it: at 33 lines a record,
    // 100 asked for gives 4 records and 132 lines. A minimum of 0 gives an empty text.
    for (std::size_t record = 1; writer.Lines() < minLines; ++record) {
        writer.Record(record);
    }
    return writer.TakeText();
}

std::string GenerateCopybook(std::size_t minLines, std::uint32_t seed) {
    CopybookWriter writer(seed);
    // At 31 lines a record, 100 asked for gives 4 records and 124 lines.
    for (std::size_t record = 1; writer.Lines() < minLines; ++record) {
        writer.Record(record);
    }
    return writer.TakeText();
}

} // namespace zembro::bench
