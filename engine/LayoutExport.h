// The layout writers: the rows of a count's report, as the walk of its rules placed them,
// written as CSV or JSON Lines, or as the text of one cell.
#pragma once

#include "engine/CountReport.h"
#include "engine/Layout.h"
#include "platform/SpillBuffer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

std::u16string_view LayoutRowKindName(LayoutRowKind kind);

// A row's note as the export writes it: each part in English, "; " between them; appended to
// out. Empty for no note.
void AppendLayoutNoteText(const LayoutNotes& notes, std::u16string& out);
std::u16string LayoutNoteText(const LayoutNotes& notes);
// One part of a note as the export writes it.
std::u16string LayoutNoteText(const LayoutNote& note);

// The export's columns, in order.
inline constexpr const char* kLayoutColumnNames[] = {
    "file",   "line", "level",  "name",  "kind",      "usage",   "picture", "position",
    "length", "end",  "occurs", "total", "redefines", "counted", "note",    "copybook"};

enum class LayoutColumn {
    File,
    Line,
    Level,
    Name,
    Kind,
    Usage,
    Picture,
    Position,
    Length,
    End,
    Occurs,
    Total,
    Redefines,
    Counted,
    Note,
    Copybook
};
inline constexpr std::size_t kLayoutColumnCount = std::size(kLayoutColumnNames);

// Columns whose values are text (quoted in JSON); the others are numbers or true/false.
inline bool IsLayoutTextColumn(LayoutColumn column) {
    return column == LayoutColumn::File || column == LayoutColumn::Name ||
           column == LayoutColumn::Kind || column == LayoutColumn::Usage ||
           column == LayoutColumn::Picture || column == LayoutColumn::Redefines ||
           column == LayoutColumn::Note || column == LayoutColumn::Copybook;
}

// A row's value in one column as the export writes it; empty for an empty value. The file
// column is the caller's. headerLines: those of the count's report (CountReport::headerLines).
std::u16string LayoutFieldText(std::int32_t headerLines, const LayoutRow& row, LayoutColumn column);
inline std::u16string LayoutFieldText(const CountReport& report, const LayoutRow& row,
                                      LayoutColumn column) {
    return LayoutFieldText(report.headerLines, row, column);
}

// Who reads a CSV. A program takes every cell as written. A spreadsheet runs a cell that starts
// like a formula, so there every text cell is written in its safe form (SpreadsheetSafeText);
// numbers stay numbers.
enum class CsvReader { Program, Spreadsheet };

// A text cell that a spreadsheet shows rather than runs: one that starts with "=", "+", "-",
// "@", a tab or CR gets a leading apostrophe. Pictures such as +ZZ9 and -9(5) get it too: a
// spreadsheet reads them as formulas as well.
std::string SpreadsheetSafeText(std::string_view utf8);
std::u16string SpreadsheetSafeText(std::u16string_view text);

// LayoutFieldText as a spreadsheet gets it: a text column in its safe form.
std::u16string LayoutSpreadsheetFieldText(const CountReport& report, const LayoutRow& row,
                                          LayoutColumn column);

// The file column of a file name's bytes (UTF-8): decoded as the header line of a loaded file
// shows the name, except that a byte that decodes in neither encoding is written as \xHH, so
// two names that differ in such bytes never give the same cell.
std::string LayoutFileText(std::string_view nameBytes);

// UTF-8 CSV, RFC 4180 quoting, CR LF record ends: the header row alone, and the rows of one
// count under a file name (its bytes, see LayoutFileText). Several files give one header and
// then their rows.
std::string FormatLayoutCsvHeader();
std::string FormatLayoutCsvRows(const CountReport& report, std::string_view fileName,
                                CsvReader reader = CsvReader::Program);

// The CSV records of one count's rows, one row at a time, as they come.
class LayoutCsvRowWriter {
public:
    LayoutCsvRowWriter(std::string_view fileName, std::int32_t headerLines,
                       CsvReader reader = CsvReader::Program);
    // Appends the row's record, CR LF included, to out.
    void Append(const LayoutRow& row, std::string& out) const;

private:
    std::string fileCell_; // quoted, and safe for a spreadsheet when it reads them
    std::int32_t headerLines_;
    bool spreadsheet_;
};

// One line of JSON Lines: {"file","rules","total","listingTotal","errorSeen","entries":[...]}
// and LF; numbers as numbers, empty values as null. "total" is the walk's 64-bit total and
// "listingTotal" the 32-bit one the listing and the status show. A file name that is not UTF-8
// also gets "file_bytes", its bytes in hex, after "file".
std::string FormatLayoutJsonLine(const CountReport& report, std::string_view fileName);

// The line's parts: all before the first entry, one entry (its object), and the end.
std::string FormatLayoutJsonHead(const CountReport& report, std::string_view fileName);
void AppendLayoutJsonEntry(std::int32_t headerLines, const LayoutRow& row, std::string& out);
inline constexpr std::string_view kLayoutJsonEnd = "]}\n";

// The JSON line of one count whose rows come one at a time: its head needs the total, known
// only when the count ends, so the entries are put aside as they come (in memory up to
// entryMemory bytes, past that in a temporary file) and written after it. A buffer that stays
// small is the faster one: it is written out while it is in the cache.
class LayoutJsonLineWriter {
public:
    static constexpr std::size_t kEntryMemory = 1024 * 1024;
    explicit LayoutJsonLineWriter(std::int32_t headerLines, std::size_t entryMemory = kEntryMemory)
        : headerLines_(headerLines), entries_(entryMemory) {}
    void Add(const LayoutRow& row);
    // The count has ended: its whole line to write, in pieces, with the entries added since
    // the last line. A failure of the temporary file is returned; the line is then not
    // written whole.
    platform::FileError WriteLine(const CountReport& report, std::string_view fileName,
                                  const std::function<void(std::string_view)>& write);

private:
    std::int32_t headerLines_;
    platform::SpillBuffer entries_;
    bool first_ = true;
};

// Text as valid UTF-8: every byte that does not form UTF-8 becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// RFC 4180: a field with a comma, a quote, CR or LF is quoted, its quotes doubled.
std::string QuoteCsvField(std::string_view field);

// A JSON string literal of UTF-8 text, quotes included.
std::string QuoteJsonString(std::string_view utf8);

} // namespace zembro
