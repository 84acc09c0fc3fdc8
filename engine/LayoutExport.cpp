/*
 * Turns layout rows into CSV records, JSON entries and the text of single cells. End and total are
 * not stored in a row but worked out from its position, length and occurs whenever a column asks
 * for them. The whole-report functions and the row-by-row writers share one routine per format,
 * LayoutCsvRowWriter::Append and AppendLayoutJsonEntry, so both paths give the same bytes for a
 * row. Those two and kLayoutColumnNames each spell out the column order and must change together.
 * A JSON line opens with the report's totals, so LayoutJsonLineWriter holds the entries from Add
 * until WriteLine has written the head.
 */
#include "engine/LayoutExport.h"

#include "engine/CobolWords.h"
#include "engine/EngineImpl.h"
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace zembro {

// Length is that of one occurrence, so for a table this is the end of the first one: position 11,
// length 4 and occurs 3 end at 14, while LayoutRowTotal gives 12.
std::optional<std::int64_t> LayoutRowEnd(const LayoutRow& row) {
    if (!row.position || !row.length) {
        return std::nullopt;
    }
    return ExtentEnd(*row.position, *row.length);
}

std::optional<std::int64_t> LayoutRowTotal(const LayoutRow& row) {
    if (!row.length) {
        // No length and a total of 0 stay apart: the first becomes an empty cell or null, the
        // second the number 0.
        return std::nullopt;
    }
    return SaturatingMultiply(*row.length, row.occurs);
}

// The views point at literals, so callers may keep them. Append writes these words without the
// spreadsheet guard, so a new one must not begin like a formula.
std::u16string_view LayoutRowKindName(LayoutRowKind kind) {
    switch (kind) {
    case LayoutRowKind::Group:
        return u"group";
    case LayoutRowKind::Elementary:
        return u"elementary";
    case LayoutRowKind::Redefines:
        return u"redefines";
    case LayoutRowKind::Condition:
        return u"condition";
    case LayoutRowKind::Renames:
        return u"renames";
    }
    // Reached only by a value that is no enumerator. The switch has no default, so a compiler can
    // warn when a new kind lacks its case.
    return u"";
}

namespace {

// One part of a note, in English.
void AppendLayoutNotePart(const LayoutNote& note, std::u16string& out) {
    // Each case adds its words to the end of out and never clears it, because AppendLayoutNoteText
    // builds a joined note in the same string.
    switch (note.kind) {
    case LayoutNoteKind::ClassicPictureUnread:
        out += u"no PICTURE clause the classic rules read: no bytes";
        return;
    case LayoutNoteKind::Redefines:
        out += u"redefines ";
        out += note.text;
        out += u": its bytes are counted once, in the area it redefines";
        return;
    case LayoutNoteKind::InsideRedefinition:
        out += u"inside the redefinition ";
        out += note.text;
        out += u": not counted";
        return;
    case LayoutNoteKind::FirstEntryRedefines:
        out += u"the first entry: nothing counted before it to redefine, so it alone is left out "
               u"and its members are counted";
        return;
    case LayoutNoteKind::UsageWithoutPicture:
        out += u"USAGE ";
        out += note.text;
        out += u" without a PICTURE clause: the classic rules give it no bytes";
        return;
    case LayoutNoteKind::WithoutPicture:
        out += u"without a PICTURE clause: the classic rules give it no bytes";
        return;
    case LayoutNoteKind::BinaryWithoutSize:
        out += u"a binary item of no digits or more than 18 digits: no size under the classic "
               u"rules";
        return;
    case LayoutNoteKind::UnpairedParentheses:
        out += u"the parentheses of the picture do not pair: the size may be wrong";
        return;
    case LayoutNoteKind::NegativeRepeat:
        out += u"a negative repeat factor counted as 0";
        return;
    case LayoutNoteKind::NegativeOccurs:
        out += u"a negative OCCURS count counted as 0";
        return;
    case LayoutNoteKind::UnreadableOccurs:
        out += u"the OCCURS count cannot be read: counted as 0";
        return;
    case LayoutNoteKind::SizeBeyond32Bits:
        out += u"a size beyond 32 bits";
        return;
    case LayoutNoteKind::LevelReadsAsZero:
        out += u"its level reads as 0: the classic rules stop here and count nothing from here on";
        return;
    case LayoutNoteKind::AfterLevelZero:
        out += u"after an entry whose level reads as 0: not counted";
        return;
    // Both kinds share the wording and differ only in the tail: number 8 and text COMP give
    // "compiler rules: 8 bytes as COMP", with " and SYNC slack" added for the second kind.
    case LayoutNoteKind::CompilerBytes:
    case LayoutNoteKind::CompilerBytesWithSlack:
        out += u"compiler rules: ";
        AppendDecimal(out, note.number);
        out += u" bytes as ";
        out += note.text;
        if (note.kind == LayoutNoteKind::CompilerBytesWithSlack) {
            out += u" and SYNC slack";
        }
        return;
    case LayoutNoteKind::Filler:
        out += u"no name: a FILLER";
        return;
    case LayoutNoteKind::ConditionName:
        out += u"condition name, no storage";
        return;
    case LayoutNoteKind::RenamesWithoutStorage:
        out += u"renames, no storage of its own";
        return;
    case LayoutNoteKind::Unsized:
        out += u"no size: 0 bytes";
        return;
    case LayoutNoteKind::SyncSlack:
        out += u"SYNC: ";
        AppendDecimal(out, note.number);
        out += u" slack bytes";
        return;
    case LayoutNoteKind::TableEndSlack:
        out += u"table entry ends with ";
        AppendDecimal(out, note.number);
        out += u" slack bytes";
        return;
    case LayoutNoteKind::RedefinesFound:
        out += u"redefines";
        return;
    case LayoutNoteKind::RedefinedNotFound:
        out += u"redefined entry not found";
        return;
    case LayoutNoteKind::RedefinesNotAdjacent:
        out += u"redefines an entry it does not directly follow: rejected by the compiler";
        return;
    }
}

// Looks at the first character only, since that is what makes a spreadsheet take a cell for a
// formula. An edited picture such as -ZZ9 or +9(3) qualifies. A template, so that UTF-8 bytes and
// UTF-16 text get the same test; the characters compared are all ASCII.
template <typename Char> bool StartsLikeAFormula(std::basic_string_view<Char> text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// A row's value in one column, as LayoutFieldText gives it, without making a string of it:
// a number (empty when the row has none) or a text.
struct FieldValue {
    // Tells a number column without a value from a text column that is empty, though both print as
    // nothing.
    bool numeric = false;
    std::optional<std::int64_t> number;
    // Borrowed from the row, a literal or the caller's noteText, so it must not outlive them.
    std::u16string_view text;
};

// noteText holds the note's text while the value is read.
FieldValue ValueOf(std::int32_t headerLines, const LayoutRow& row, LayoutColumn column,
                   std::u16string& noteText) {
    // Takes an optional so that plain integers and columns that may be empty go through the same
    // path.
    const auto number = [](std::optional<std::int64_t> value) {
        return FieldValue{true, value, {}};
    };
    const auto text = [](std::u16string_view value) { return FieldValue{false, {}, value}; };
    switch (column) {
    case LayoutColumn::File:
        // A row does not know its file; the writers that are given the file's name put it in
        // themselves.
        return text({});
    case LayoutColumn::Line:
        return number(LayoutShownLine(headerLines, row));
    case LayoutColumn::Level:
        return number(row.level);
    case LayoutColumn::Name:
        return text(row.name);
    case LayoutColumn::Kind:
        return text(LayoutRowKindName(row.kind));
    case LayoutColumn::Usage:
        return text(row.usage);
    case LayoutColumn::Picture:
        return text(row.picture);
    case LayoutColumn::Position:
        return number(row.position);
    case LayoutColumn::Length:
        return number(row.length);
    case LayoutColumn::End:
        return number(LayoutRowEnd(row));
    case LayoutColumn::Occurs:
        return number(row.occurs);
    case LayoutColumn::Total:
        return number(LayoutRowTotal(row));
    case LayoutColumn::Redefines:
        return text(row.redefines);
    case LayoutColumn::Counted:
        return text(row.counted ? u"true" : u"false");
    case LayoutColumn::Note:
        // The value returned is a view, so the note is built in the caller's string; a local one
        // would be gone on return. It is cleared first because the note is appended.
        noteText.clear();
        AppendLayoutNoteText(row.notes, noteText);
        return text(noteText);
    case LayoutColumn::Copybook:
        return text(row.copybook);
    }
    return text({});
}

void AppendNumber(std::int64_t value, std::string& out) {
    char digits[24];
    // The longest 64-bit value takes 20 characters with its sign, so 24 always suffice and the
    // error code needs no look. to_chars writes no terminator, hence the length taken from its end
    // pointer.
    out.append(digits, static_cast<std::size_t>(
                           std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
}

// Appends text as UTF-8; an ASCII character for which special holds goes through put (which
// escapes it), runs of the others are copied as they stand.
template <typename Special, typename Put>
void AppendUtf8(std::u16string_view text, std::string& out, Special special, Put put) {
    std::size_t i = 0;
    // Each turn takes a run of plain ASCII, one special character or a run of non-ASCII text, so i
    // always moves on. With the CSV functions, a"b is copied as a, put as two quotes, then copied
    // as b.
    while (i < text.size()) {
        std::size_t end = i;
        while (end < text.size() && text[end] < 0x80 && !special(text[end])) {
            ++end;
        }
        if (end > i) {
            const std::size_t at = out.size();
            out.resize(at + (end - i));
            std::transform(text.begin() + static_cast<std::ptrdiff_t>(i),
                           text.begin() + static_cast<std::ptrdiff_t>(end),
                           out.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char16_t ch) { return static_cast<char>(ch); });
            i = end;
        } else if (text[i] < 0x80) {
            put(static_cast<char>(text[i]), out);
            ++i;
        } else {
            // The whole run is converted in one call. Both halves of a surrogate pair are above
            // 0x80, so a pair is never split between two conversions.
            while (end < text.size() && text[end] >= 0x80) {
                ++end;
            }
            out += platform::Utf8FromUtf16(text.substr(i, end - i));
            i = end;
        }
    }
}

constexpr bool IsCsvQuote(char16_t ch) {
    return ch == u'"';
}

// Must pick the same characters as PutJsonChar escapes and as the scan in PutJsonText looks for;
// one missed here would be copied into the JSON string raw.
constexpr bool IsJsonEscaped(char16_t ch) {
    return ch == u'"' || ch == u'\\' || ch < 0x20;
}

// CSV escapes a quote by doubling it; commas and line breaks need only the quotes around the
// field.
void PutCsvChar(char ch, std::string& out) {
    if (ch == '"') {
        out += '"';
    }
    out += ch;
}

// As QuoteJsonString escapes a character.
void PutJsonChar(char ch, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
        out += '\\';
        out += ch;
    } else if (byte < 0x20) {
        out += "\\u00";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    } else {
        out += ch;
    }
}

} // namespace

void AppendLayoutNoteText(const LayoutNotes& notes, std::u16string& out) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The separator depends on the index, not on whether out is empty, so a note can be added
        // after text that is already there.
        if (i > 0) {
            out += u"; ";
        }
        AppendLayoutNotePart(notes[i], out);
    }
}

std::u16string LayoutNoteText(const LayoutNotes& notes) {
    std::u16string text;
    AppendLayoutNoteText(notes, text);
    return text;
}

std::u16string LayoutNoteText(const LayoutNote& note) {
    std::u16string text;
    AppendLayoutNotePart(note, text);
    return text;
}

std::u16string LayoutFieldText(std::int32_t headerLines, const LayoutRow& row,
                               LayoutColumn column) {
    // Declared ahead of value, which may hold a view of it until the text is copied out.
    std::u16string noteText;
    const FieldValue value = ValueOf(headerLines, row, column, noteText);
    if (!value.numeric) {
        return std::u16string(value.text);
    }
    std::u16string text;
    // A missing number gives an empty string, not 0.
    if (value.number) {
        AppendDecimal(text, *value.number);
    }
    return text;
}

// A leading apostrophe makes a spreadsheet read the cell as text: =A1 becomes '=A1. It has to go
// on before any CSV quoting, so that it stands inside the quotes.
std::string SpreadsheetSafeText(std::string_view utf8) {
    if (!StartsLikeAFormula(utf8)) {
        return std::string(utf8);
    }
    std::string safe = "'";
    safe += utf8;
    return safe;
}

std::u16string SpreadsheetSafeText(std::u16string_view text) {
    if (!StartsLikeAFormula(text)) {
        return std::u16string(text);
    }
    std::u16string safe = u"'";
    safe += text;
    return safe;
}

std::u16string LayoutSpreadsheetFieldText(const CountReport& report, const LayoutRow& row,
                                          LayoutColumn column) {
    std::u16string text = LayoutFieldText(report, row, column);
    // Number columns are left alone: a negative number begins with a minus sign, and the
    // apostrophe would turn it into text.
    return IsLayoutTextColumn(column) ? SpreadsheetSafeText(text) : text;
}

// The result is for showing and need not match the name byte for byte; FormatLayoutJsonHead adds
// the exact bytes where the name is not valid UTF-8.
std::string LayoutFileText(std::string_view nameBytes) {
    return platform::Utf8FromUtf16(platform::DecodeFileNameEscapingBytes(nameBytes));
}

std::string ValidUtf8(std::string_view bytes) {
    return platform::Utf8FromUtf16(platform::Utf16FromUtf8(bytes));
}

std::string QuoteCsvField(std::string_view field) {
    // Only a comma, a quote or a line break makes quotes necessary; other fields are returned as
    // they are. The field a"b,c comes out as "a""b,c".
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string out = "\"";
    for (const char ch : field) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
    return out;
}

// Expects UTF-8 and does not check it, as bytes from 0x80 up go through untouched. Empty text
// gives a pair of quotes here, whereas PutJsonText writes null for it.
std::string QuoteJsonString(std::string_view utf8) {
    std::string out = "\"";
    for (const char ch : utf8) {
        PutJsonChar(ch, out);
    }
    out += '"';
    return out;
}

std::string FormatLayoutCsvHeader() {
    std::string out;
    for (const char* name : kLayoutColumnNames) {
        // An empty out marks the first name, which works as long as that name is not empty itself.
        if (!out.empty()) {
            out += ',';
        }
        out += name;
    }
    out += "\r\n";
    return out;
}

LayoutCsvRowWriter::LayoutCsvRowWriter(std::string_view fileName, std::int32_t headerLines,
                                       CsvReader reader)
    : headerLines_(headerLines), spreadsheet_(reader == CsvReader::Spreadsheet) {
    const std::string file = LayoutFileText(fileName);
    // Built once because the cell is the same in every row. The guard comes before the quoting:
    // =a,b becomes "'=a,b" with the apostrophe inside the quotes.
    fileCell_ = QuoteCsvField(spreadsheet_ ? SpreadsheetSafeText(file) : file);
}

namespace {

// A text cell of a CSV record, as QuoteCsvField(SpreadsheetSafeText(text)) would write it when
// safe is set, as QuoteCsvField(text) otherwise.
void AppendCsvText(std::u16string_view text, bool safe, std::string& out) {
    // One pass without branches: cells are short, and most are plain.
    unsigned wide = 0;
    unsigned quotes = 0;
    for (const char16_t ch : text) {
        // Any bit left after the shift means a character of 0x80 or more. The bits are gathered
        // over the whole cell and tested once after the loop.
        wide |= static_cast<unsigned>(ch >> 7);
        quotes |= static_cast<unsigned>(ch == u',') | static_cast<unsigned>(ch == u'"') |
                  static_cast<unsigned>(ch == u'\r') | static_cast<unsigned>(ch == u'\n');
    }
    const bool ascii = wide == 0;
    const bool quoted = quotes != 0;
    if (quoted) {
        out += '"';
    }
    // Comes after the opening quote, so the apostrophe lands inside it. The test reads text, not
    // out, which already ends in that quote or in earlier cells.
    if (safe && StartsLikeAFormula(text)) {
        out += '\'';
    }
    if (ascii && !quoted) {
        // The common cell: its characters are its bytes.
        const std::size_t at = out.size();
        out.resize(at + text.size());
        // Taken after the resize, which may move the string's memory.
        char* to = out.data() + at;
        for (const char16_t ch : text) {
            *to++ = static_cast<char>(ch);
        }
    } else {
        // Serves cells that are quoted, not ASCII, or both. In an unquoted cell no quote character
        // occurs, so PutCsvChar is not called.
        AppendUtf8(text, out, IsCsvQuote, PutCsvChar);
    }
    if (quoted) {
        out += '"';
    }
}

// Writes nothing for a missing value, so the cell between its commas stays empty and differs from
// a 0.
void AppendOptionalNumber(std::optional<std::int64_t> value, std::string& out) {
    if (value) {
        AppendNumber(*value, out);
    }
}

} // namespace

void LayoutCsvRowWriter::Append(const LayoutRow& row, std::string& out) const {
    // The columns in the order of kLayoutColumnNames; numbers are digits and a sign, never
    // quoted, and the kind and counted cells are words that need no quoting or safe form.
    thread_local std::u16string noteText; // kept: a note's text needs no allocation each row
    const bool safe = spreadsheet_;
    // Already guarded and quoted by the constructor; running it through AppendCsvText would quote
    // it twice.
    out += fileCell_;
    out += ',';
    AppendNumber(LayoutShownLine(headerLines_, row), out);
    out += ',';
    AppendNumber(row.level, out);
    out += ',';
    AppendCsvText(row.name, safe, out);
    out += ',';
    AppendCsvText(LayoutRowKindName(row.kind), false, out);
    out += ',';
    AppendCsvText(row.usage, safe, out);
    out += ',';
    AppendCsvText(row.picture, safe, out);
    out += ',';
    AppendOptionalNumber(row.position, out);
    out += ',';
    AppendOptionalNumber(row.length, out);
    out += ',';
    AppendOptionalNumber(LayoutRowEnd(row), out);
    out += ',';
    AppendNumber(row.occurs, out);
    out += ',';
    AppendOptionalNumber(LayoutRowTotal(row), out);
    out += ',';
    AppendCsvText(row.redefines, safe, out);
    // Carries the comma before the counted cell and the one after it, so the note follows
    // directly. A row without notes adds nothing there, and the next comma closes an empty cell.
    out += row.counted ? std::string_view(",true,") : std::string_view(",false,");
    if (!row.notes.empty()) {
        // The buffer still holds the note of an earlier row on this thread.
        noteText.clear();
        AppendLayoutNoteText(row.notes, noteText);
        AppendCsvText(noteText, safe, out);
    }
    out += ',';
    AppendCsvText(row.copybook, safe, out);
    out += "\r\n";
}

std::string FormatLayoutCsvRows(const CountReport& report, std::string_view fileName,
                                CsvReader reader) {
    // One writer for all rows, so the file cell is made once. The header line is not part of the
    // result; FormatLayoutCsvHeader gives it.
    const LayoutCsvRowWriter writer(fileName, report.headerLines, reader);
    std::string out;
    for (const LayoutRow& row : report.rows) {
        writer.Append(row, out);
    }
    return out;
}

// Leaves the object and its entries array open: the entries, separated by commas, and then
// kLayoutJsonEnd must follow to make the line valid JSON.
std::string FormatLayoutJsonHead(const CountReport& report, std::string_view fileName) {
    std::string out = "{\"file\":" + QuoteJsonString(LayoutFileText(fileName));
    if (!platform::IsValidUtf8(fileName)) {
        // The cell is for people; the bytes name the file exactly.
        static constexpr char kHex[] = "0123456789abcdef";
        out += ",\"file_bytes\":\"";
        for (const char ch : fileName) {
            const auto byte = static_cast<unsigned char>(ch);
            // Two hex digits for each byte, high half first and without separators: the bytes 0x82
            // and 0xA0 give 82a0.
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        out += '"';
    }
    out += ",\"rules\":" + QuoteJsonString(LayoutRulesName(report.rules)) +
           ",\"total\":" + std::to_string(report.walkTotal) +
           ",\"listingTotal\":" + std::to_string(report.total) +
           ",\"errorSeen\":" + (report.errorSeen ? "true" : "false") + ",\"entries\":[";
    return out;
}

namespace {

// A row's bytes written through a pointer into room made once for the longest the row can
// be, rather than appended piece by piece: the room is given back when the row is done.
class RowBytes {
public:
    // The Put functions do not check the room left, so room must be an upper bound for everything
    // written. While the object lives, nothing else may grow out, because a reallocation would
    // leave to_ pointing at freed memory.
    RowBytes(std::string& out, std::size_t room) : out_(out) {
        const std::size_t at = out.size();
        out.resize(at + room);
        to_ = out.data() + at;
    }
    // Cuts the string back to the last byte written. Until then out ends in unused filler, so it
    // must not be read before the object is gone.
    ~RowBytes() { out_.resize(static_cast<std::size_t>(to_ - out_.data())); }
    // A copy would have its own write pointer, and each destructor would cut the same string to a
    // different end.
    RowBytes(const RowBytes&) = delete;
    RowBytes& operator=(const RowBytes&) = delete;

    // String literals choose this overload, with the length known at compile time; N counts the
    // terminating zero, which is left out.
    template <std::size_t N> void Put(const char (&literal)[N]) {
        std::memcpy(to_, literal, N - 1);
        to_ += N - 1;
    }
    void Put(char ch) { *to_++ = ch; }
    void Put(std::string_view bytes) {
        std::memcpy(to_, bytes.data(), bytes.size());
        to_ += bytes.size();
    }
    // The bound is exactly the longest value, 19 digits and a sign, so to_chars cannot run out of
    // room and its error code is not read.
    void Number(std::int64_t value) { to_ = std::to_chars(to_, to_ + kNumberRoom, value).ptr; }
    // Text known to be ASCII: its characters are its bytes.
    void Ascii(std::u16string_view text) {
        // Callers check the text first; the cast would cut a wider character down to its low byte.
        for (const char16_t ch : text) {
            *to_++ = static_cast<char>(ch);
        }
    }

    static constexpr std::size_t kNumberRoom = 20; // -9223372036854775808

private:
    std::string& out_;
    char* to_;
};

// The most bytes a JSON value of text takes: null, or the string with its quotes, a code unit
// at most three bytes of UTF-8 or six of an escape.
std::size_t JsonTextRoom(std::u16string_view text) {
    return 6 * text.size() + 4;
}

// A JSON value of a text column after its key: null when empty, else the string, escaped as
// QuoteJsonString escapes it.
void PutJsonText(std::u16string_view text, RowBytes& out) {
    if (text.empty()) {
        out.Put("null");
        return;
    }
    out.Put('"');
    // One scan decides between copying the characters straight into the row and the slower path
    // that converts and escapes.
    unsigned special = 0;
    for (const char16_t ch : text) {
        special |= static_cast<unsigned>(ch >= 0x80) | static_cast<unsigned>(ch < 0x20) |
                   static_cast<unsigned>(ch == u'"') | static_cast<unsigned>(ch == u'\\');
    }
    if (special == 0) {
        out.Ascii(text);
    } else {
        thread_local std::string escaped; // kept from row to row
        // AppendUtf8 can only append to a string, so the escaped text is built here and then
        // copied into the room already reserved.
        escaped.clear();
        AppendUtf8(text, escaped, IsJsonEscaped, PutJsonChar);
        out.Put(escaped);
    }
    out.Put('"');
}

// Null keeps a missing value apart from a real 0.
void PutJsonNumber(std::optional<std::int64_t> value, RowBytes& out) {
    if (value) {
        out.Number(*value);
    } else {
        out.Put("null");
    }
}

} // namespace

void AppendLayoutJsonEntry(std::int32_t headerLines, const LayoutRow& row, std::string& out) {
    thread_local std::u16string noteText; // kept: a note's text needs no allocation each row
    noteText.clear();
    // Made before the room is reserved, because the length of the note is part of that sum.
    AppendLayoutNoteText(row.notes, noteText);
    const std::u16string_view kind = LayoutRowKindName(row.kind);
    // The keys and punctuation, eight numbers (or null), and seven texts.
    constexpr std::size_t kFixedRoom = 256 + 8 * RowBytes::kNumberRoom;
    // The keys and punctuation below take at most 151 of the 256 bytes. A new key has to fit in
    // what is left, and a new text column needs its own JsonTextRoom term, or the writes run past
    // the reserved room.
    RowBytes bytes(out, kFixedRoom + JsonTextRoom(row.name) + JsonTextRoom(kind) +
                            JsonTextRoom(row.usage) + JsonTextRoom(row.picture) +
                            JsonTextRoom(row.redefines) + JsonTextRoom(noteText) +
                            JsonTextRoom(row.copybook));
    // The keys in the order of kLayoutColumnNames; empty values are null.
    bytes.Put("{\"line\":");
    bytes.Number(LayoutShownLine(headerLines, row));
    bytes.Put(",\"level\":");
    bytes.Number(row.level);
    bytes.Put(",\"name\":");
    PutJsonText(row.name, bytes);
    bytes.Put(",\"kind\":");
    PutJsonText(kind, bytes);
    bytes.Put(",\"usage\":");
    PutJsonText(row.usage, bytes);
    bytes.Put(",\"picture\":");
    PutJsonText(row.picture, bytes);
    bytes.Put(",\"position\":");
    PutJsonNumber(row.position, bytes);
    bytes.Put(",\"length\":");
    PutJsonNumber(row.length, bytes);
    bytes.Put(",\"end\":");
    PutJsonNumber(LayoutRowEnd(row), bytes);
    bytes.Put(",\"occurs\":");
    bytes.Number(row.occurs);
    bytes.Put(",\"total\":");
    PutJsonNumber(LayoutRowTotal(row), bytes);
    bytes.Put(",\"redefines\":");
    PutJsonText(row.redefines, bytes);
    // Each literal also holds the key of the note, whose value comes next.
    if (row.counted) {
        bytes.Put(",\"counted\":true,\"note\":");
    } else {
        bytes.Put(",\"counted\":false,\"note\":");
    }
    PutJsonText(noteText, bytes);
    bytes.Put(",\"copybook\":");
    PutJsonText(row.copybook, bytes);
    // On return the destructor of bytes trims out to end at this brace.
    bytes.Put('}');
}

// Builds the whole line in memory from the finished report; LayoutJsonLineWriter writes the same
// head, entries and end for rows that arrive one at a time.
std::string FormatLayoutJsonLine(const CountReport& report, std::string_view fileName) {
    std::string out = FormatLayoutJsonHead(report, fileName);
    bool firstRow = true;
    for (const LayoutRow& row : report.rows) {
        if (!firstRow) {
            out += ',';
        }
        firstRow = false;
        AppendLayoutJsonEntry(report.headerLines, row, out);
    }
    out += kLayoutJsonEnd;
    return out;
}

void LayoutJsonLineWriter::Add(const LayoutRow& row) {
    std::string& entries = entries_.Memory();
    // The comma goes before every entry but the first, since the writer cannot tell which one will
    // be the last.
    if (!first_) {
        entries += ',';
    }
    first_ = false;
    AppendLayoutJsonEntry(headerLines_, row, entries);
    // Called only once the entry is complete, and the next Add asks for Memory again instead of
    // keeping the reference.
    entries_.Settle();
}

platform::FileError
LayoutJsonLineWriter::WriteLine(const CountReport& report, std::string_view fileName,
                                const std::function<void(std::string_view)>& write) {
    // Reset ahead of every return, so the first Add after this call starts a new list without a
    // comma, even if this line fails.
    first_ = true;
    // Asked before the head goes out, while the line can still be left out as a whole.
    if (entries_.Failed()) {
        return entries_.Drain(write); // no line rather than one without its entries
    }
    write(FormatLayoutJsonHead(report, fileName));
    if (platform::FileError error = entries_.Drain(write)) {
        // The head has been passed to write by now, so an error here tells the caller that the
        // line was begun and has no end.
        return error;
    }
    write(kLayoutJsonEnd);
    return {};
}

} // namespace zembro
