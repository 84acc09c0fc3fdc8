// The source reader of the compiler counting rules: turns source lines into data description
// entries the way a COBOL compiler reads them. Fixed format (sequence area, indicator column,
// program text up to column 72, tabs expanded to every eighth column first) or free format
// (switched by >>SOURCE FORMAT FREE / FIXED); comment lines (* / and D in the indicator column,
// *> anywhere); continuation lines (a hyphen in the indicator column continues the previous
// line's word or literal); an entry ends at a period followed by a blank, outside literals, so
// several entries may share a line and a literal may hold periods. Columns are counted in code
// page 932 bytes, as the classic rules count them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::compiler {

enum class RejectReason {
    Indicator,    // a character in the indicator column that is no indicator
    Level,        // an entry that does not begin with a valid level number
    NotExpanded,  // a COPY statement (or EXEC ... END-EXEC): its text is not read here
    NoPeriod,     // the source ends inside an entry that no period closed
    NulCharacter, // a line holds NUL characters: they are read as blanks
};

struct SourceEntry {
    std::u16string text;        // the entry with its period replaced by one blank
    std::int32_t startLine = 0; // 1-based line of its first word
    std::int32_t endLine = 0;   // line of its period
    std::int32_t fileArea = 0;  // the file description (FD, SD) it describes a record of: the
                                // 1st, 2nd, ... of the source; 0 outside file descriptions
};

struct SourceReject {
    std::int32_t line = 0; // the rejected line (an entry's first line)
    std::u16string raw;    // that line as read
    RejectReason reason = RejectReason::Level;
};

struct SourceCounts {
    std::int32_t lines = 0;        // every line read
    std::int32_t ignoredLines = 0; // comments, blank lines, directives, headers, the ruler
    std::int32_t indicatorRejected = 0;
    std::int32_t validLines = 0;      // lines that carried program text
    std::int32_t entries = 0;         // entries accepted
    std::int32_t entriesRejected = 0; // entries rejected (level, not expanded)
};

// Where a reader's entries and rejected lines go as they are read, so that a long source is
// never held whole; each is valid during the call only.
class SourceSink {
public:
    virtual void OnEntry(const SourceEntry& entry) = 0;
    virtual void OnReject(const SourceReject& reject) = 0;

protected:
    ~SourceSink() = default;
};

class CompilerSourceReader {
public:
    // indicatorColumn: 1-based column of the indicator in fixed format (7 by default).
    CompilerSourceReader(std::int32_t indicatorColumn, bool freeFormat);

    // One source line as read (no line end). Returns nothing; entries and rejections collect.
    void AddLine(std::u16string_view line);
    // One line given as its program text alone (no sequence area or indicator to cut): a line
    // that COPY expansion built.
    void AddProgramText(std::u16string_view text);
    // Ends the input: an entry that no period closed is rejected, as the compiler rejects it.
    void Finish();

    // The entries and rejected lines from now on go to sink as they are read, not into
    // Entries() and Rejects().
    void SendTo(SourceSink& sink) { sink_ = &sink; }

    const std::vector<SourceEntry>& Entries() const { return entries_; }
    const std::vector<SourceReject>& Rejects() const { return rejects_; }
    const SourceCounts& Counts() const { return counts_; }

private:
    // One line of either kind: counted, NUL characters read as blanks, the entry's first line
    // kept.
    void TakeLine(std::u16string_view line, bool programText);
    // controls: the line may hold a tab (or a NUL, already a blank); narrow: each of its
    // characters takes one column.
    void ReadLine(std::u16string_view line, bool controls, bool narrow);
    void ReadProgramText(std::u16string_view text);
    void Feed(std::u16string_view line, bool continuation);
    void EndEntry(std::int32_t endLine);
    // A period that ended its line ends the entry, now that the next line is no continuation.
    void EndPendingEntry();
    bool HandleDirective(std::u16string_view text);
    void Reject(std::int32_t line, std::u16string_view raw, RejectReason reason);

    std::int32_t indicatorColumn_;
    bool free_;
    bool procedure_ = false;   // past PROCEDURE DIVISION: nothing more is data
    bool outsideData_ = false; // in the identification or environment division
    std::int32_t lineNumber_ = 0;
    std::u16string_view raw_; // the line being read
    std::u16string expanded_; // that line with its tabs expanded, when it has any

    std::u16string open_; // the entry read so far
    std::int32_t openLine_ = 0;
    std::u16string openRaw_;       // its first line, kept once the entry goes on past that line
    std::int32_t openRawLine_ = 0; // the line openRaw_ holds
    char16_t quote_ = 0;           // the quote of an open literal
    // A period ended the last line that carried text: it ends the entry unless the next such
    // line continues it (then it is a character of the continued word: PIC Z9. / -  99).
    bool periodPending_ = false;
    std::int32_t pendingLine_ = 0;
    std::int32_t fileAreas_ = 0; // file descriptions met
    std::int32_t fileArea_ = 0;  // the one whose records follow; 0 after a section header
    bool execBlock_ = false;     // inside EXEC ... END-EXEC

    SourceSink* sink_ = nullptr;
    SourceEntry ended_;   // the entry handed to the sink, its buffer reused
    SourceReject reject_; // the same for a rejected line
    std::vector<SourceEntry> entries_;
    std::vector<SourceReject> rejects_;
    SourceCounts counts_;
};

// Tabs expanded to the next tab stop (stops every 8 columns, columns counted in code page 932
// bytes), as the compiler expands them before it cuts the line.
std::u16string ExpandTabs(std::u16string_view line);
// The same into buffer; a line without tabs is returned as it is.
std::u16string_view ExpandTabs(std::u16string_view line, std::u16string& buffer);

// The characters of text that start within the byte columns [first, last) (0-based).
std::u16string_view SliceColumns(std::u16string_view text, std::size_t first, std::size_t last);

// A character of a line and the byte column (0-based) it starts at.
struct ColumnPlace {
    std::size_t index = 0;
    std::size_t column = 0;
};
// The first character of text that starts at the byte column or after it (index text.size()
// when none does), searched from a place found before.
ColumnPlace FindColumn(std::u16string_view text, std::size_t column, ColumnPlace from = {});

// The compiler reads a source at once: all lines, then Finish.
struct SourceReading {
    std::vector<SourceEntry> entries;
    std::vector<SourceReject> rejects;
    SourceCounts counts;
};
SourceReading ReadCompilerSource(const std::vector<std::u16string>& lines,
                                 std::int32_t indicatorColumn = 7, bool freeFormat = false);

} // namespace zembro::compiler
