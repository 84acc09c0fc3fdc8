/*
 * Builds a COBOL copybook as one string by repeating a fixed pattern of 31 lines, with field
 * lengths and table sizes drawn from a seeded random generator. GenerateCopybook asks for whole
 * records until the line count reaches the minimum. A record's entries go through Entry, which
 * indents them, and its comment lines go straight to Line, which numbers, cuts and ends each line
 * and appends it to the shared text. The text is moved out as the last step, so the writer is
 * spent after that.
 */
#include "bench/CopybookGenerator.h"

#include <cstdio>
#include <random>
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
        // Columns 7 to 72 hold 66 characters; a longer text is cut there, its closing period
        // included.
        text_ += fromColumn7.substr(0, 66);
        text_ += "\r\n";
    }
    // An entry: area A or B text indented by depth.
    void Entry(int depth, const std::string& body) {
        // The first blank fills the indicator column, so depth 0 starts in column 8, depth 1 in
        // column 12 and depth 5 in column 28.
        std::string line(static_cast<std::size_t>(1 + 4 * depth), ' ');
        line += body;
        Line(line);
    }
    // Each call advances random_, so adding, dropping or reordering calls changes the later values
    // for the same seed.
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
        Entry(1, "05  REC-DATE-R-" + n + " REDEFINES REC-DATE-" + n + ".");
        Entry(2, "10  REC-YYYY-" + n + "      PIC 9(4).");
        Entry(2, "10  REC-MM-" + n + "        PIC 99.");
        Entry(2, "10  REC-DD-" + n + "        PIC 99.");
        Line("*    AMOUNTS, WRITTEN OVER TWO LINES");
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

} // namespace

std::string GenerateCopybook(std::size_t minLines, std::uint32_t seed) {
    CopybookWriter writer(seed);
    // For 50000 lines this writes 1613 records, 50003 lines in all; a minimum of 0 gives an empty
    // string.
    for (std::size_t record = 1; writer.Lines() < minLines; ++record) {
        writer.Record(record);
    }
    return writer.TakeText();
}

} // namespace zembro::bench
