/*
 * Writes decoded records as CSV rows and JSON lines. Both formats rest on one rule: a record's
 * states and values run parallel to the decoder's columns. A CSV row walks those columns by index,
 * while the JSON writer walks the tree of items and moves a column cursor along with it, so the
 * two must meet the columns in the same order. A value is written where its state is Decoded;
 * otherwise CSV leaves the cell empty, and JSON writes null or leaves out an absent table
 * occurrence.
 */
#include "decode/DecodeOutput.h"

#include "engine/LayoutExport.h"
#include "platform/SourceEncoding.h"

#include <charconv>

namespace zembro::decode {

namespace {

// The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of room
// and its error code needs no check.
void AppendDecimal(std::int64_t value, std::string& out) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// A byte loop: find_first_of looks each byte up with memchr, which shows in a large export.
bool NeedsQuotes(std::string_view cell) {
    for (const char ch : cell) {
        if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') {
            return true;
        }
    }
    return false;
}

void AppendCsvCell(std::string_view cell, std::string& out) {
    if (NeedsQuotes(cell)) {
        out += QuoteCsvField(cell);
    } else {
        out += cell;
    }
}

// Walks the item tree depth first and uses up one column per elementary item. An object serves one
// record and one pass from the root, since the cursor starts at 0 and is never set back.
class JsonRecordWriter {
public:
    JsonRecordWriter(const RecordDecoder& decoder, const DecodedRecord& record, std::string& out)
        : decoder_(decoder), fields_(decoder.Layout().fields), record_(record), out_(out) {}

    void WriteMembers(std::int32_t group, bool& first) {
        for (const std::int32_t member : decoder_.Members(group)) {
            const FieldSpec& field = fields_[static_cast<std::size_t>(member)];
            // A repeating FILLER group is not dissolved, because its occurrences need an array.
            // Handing first on keeps the commas right across the dissolved level.
            if (field.name.empty() && !field.hasOccurs && field.storage == FieldStorage::Group) {
                WriteMembers(member, first); // a FILLER group's items belong to its group
                continue;
            }
            if (!first) {
                out_ += ',';
            }
            first = false;
            out_ += QuoteJsonString(field.name.empty() ? "FILLER" : field.name);
            out_ += ':';
            if (!field.hasOccurs) {
                WriteOccurrence(member);
                continue;
            }
            out_ += '[';
            bool firstElement = true;
            const std::size_t per = decoder_.ColumnsPerOccurrence(member);
            for (std::int64_t i = 0; i < field.occursMax; ++i) {
                // The first column's state speaks for the whole occurrence. The cursor must still
                // pass the skipped columns: with two columns per occurrence and three of five
                // present, it moves on by four, and the next item reads its own values. The test
                // of per keeps states from being read for an item without columns.
                if (per > 0 && record_.states[column_] == ValueState::Absent) {
                    column_ += per;
                    continue;
                }
                if (!firstElement) {
                    out_ += ',';
                }
                firstElement = false;
                WriteOccurrence(member);
            }
            out_ += ']';
        }
    }

private:
    void WriteOccurrence(std::int32_t member) {
        const FieldSpec& field = fields_[static_cast<std::size_t>(member)];
        if (field.storage != FieldStorage::Group) {
            if (record_.states[column_] == ValueState::Decoded) {
                out_ += QuoteJsonString(record_.values[column_]);
            } else {
                out_ += "null";
            }
            // A failed value uses up its column just as a decoded one does.
            ++column_;
            return;
        }
        out_ += '{';
        bool first = true;
        WriteMembers(member, first);
        out_ += '}';
    }

    const RecordDecoder& decoder_;
    const std::vector<FieldSpec>& fields_;
    const DecodedRecord& record_;
    std::string& out_;
    // Index into states and values of the next elementary item.
    std::size_t column_ = 0;
};

} // namespace

std::string FormatDecodedCsvHeader(const RecordDecoder& decoder, bool spreadsheet) {
    std::string out;
    if (spreadsheet) {
        out += platform::kUtf8Mark;
    }
    out += "record";
    for (const FieldColumn& column : decoder.Columns()) {
        out += ',';
        AppendCsvCell(spreadsheet ? SpreadsheetSafeText(column.name) : column.name, out);
    }
    out += "\r\n";
    return out;
}

void AppendDecodedCsvRow(const RecordDecoder& decoder, std::int64_t number,
                         const DecodedRecord& record, bool spreadsheet, std::string& out) {
    AppendDecimal(number, out);
    const std::vector<FieldColumn>& columns = decoder.Columns();
    const std::vector<FieldSpec>& fields = decoder.Layout().fields;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        out += ',';
        // The comma is already out, so a failed or absent value leaves an empty cell and later
        // values stay under their headings.
        if (record.states[c] != ValueState::Decoded) {
            continue;
        }
        const std::string& value = record.values[c];
        const bool isNumber =
            IsNumericStorage(fields[static_cast<std::size_t>(columns[c].field)].storage);
        // Numbers bypass SpreadsheetSafeText, so a value such as -12.30 is written exactly as
        // decoded.
        if (spreadsheet && !isNumber) {
            AppendCsvCell(SpreadsheetSafeText(value), out);
        } else {
            AppendCsvCell(value, out);
        }
    }
    out += "\r\n";
}

void AppendDecodedJsonLine(const RecordDecoder& decoder, std::int64_t number, std::int64_t offset,
                           const DecodedRecord& record, std::string& out) {
    out += "{\"record\":";
    AppendDecimal(number, out);
    out += ",\"offset\":";
    AppendDecimal(offset, out);
    out += ",\"fields\":{";
    JsonRecordWriter writer(decoder, record, out);
    bool first = true;
    // Item 0 is the root group; its members go straight into the fields object.
    writer.WriteMembers(0, first);
    out += "},\"errors\":[";
    for (std::size_t e = 0; e < record.errors.size(); ++e) {
        const DecodeError& error = record.errors[e];
        if (e > 0) {
            out += ',';
        }
        out += "{\"field\":";
        // An error with neither field nor bytes concerns the whole record, so it has no position
        // to give.
        if (error.field.empty() && error.bytes.empty()) {
            out += "null,\"position\":null,\"bytes\":null";
        } else {
            out += QuoteJsonString(error.field);
            out += ",\"position\":";
            // Offsets count from 0, the written positions from 1.
            AppendDecimal(error.offset + 1, out);
            out += ",\"bytes\":";
            out += QuoteJsonString(error.bytes);
        }
        out += ",\"message\":";
        out += QuoteJsonString(DescribeReason(error));
        out += '}';
    }
    out += "]}\n";
}

} // namespace zembro::decode
