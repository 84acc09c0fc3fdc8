// The layout writers: the rows of a count's report, as the walk of its rules placed them,
// written as CSV or JSON Lines, or as the text of one cell.
#pragma once

#include "engine/CountReport.h"
#include "engine/Layout.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zembro {

std::u16string_view LayoutRowKindName(LayoutRowKind kind);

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
// column is the caller's.
std::u16string LayoutFieldText(const CountReport& report, const LayoutRow& row,
                               LayoutColumn column);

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

// One line of JSON Lines: {"file","rules","total","listingTotal","errorSeen","entries":[...]}
// and LF; numbers as numbers, empty values as null. "total" is the walk's 64-bit total and
// "listingTotal" the 32-bit one the listing and the status show. A file name that is not UTF-8
// also gets "file_bytes", its bytes in hex, after "file".
std::string FormatLayoutJsonLine(const CountReport& report, std::string_view fileName);

// Text as valid UTF-8: every byte that does not form UTF-8 becomes U+FFFD.
std::string ValidUtf8(std::string_view bytes);

// RFC 4180: a field with a comma, a quote, CR or LF is quoted, its quotes doubled.
std::string QuoteCsvField(std::string_view field);

// A JSON string literal of UTF-8 text, quotes included.
std::string QuoteJsonString(std::string_view utf8);

} // namespace zembro
