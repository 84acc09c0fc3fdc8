// The data decoder over random layouts and random bytes: a layout the compiler rules place is
// decoded record by record in every format and code page without a crash, with a value or a
// named error for every item, numbers in their decimal form, and bounded work.
#include "decode/DecodeOutput.h"
#include "decode/FieldLayout.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordReader.h"
#include "engine/CompilerSource.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

using namespace zembro;
using namespace zembro::decode;

namespace {

// The clauses an item is made of, one chosen per byte.
constexpr std::array<const char*, 22> kItems = {"PIC X(%)",
                                                "PIC 9(%)",
                                                "PIC S9(%)V99",
                                                "PIC S9(%) COMP-3",
                                                "PIC 9(%)V9 COMP-3",
                                                "PIC S9(4) COMP",
                                                "PIC 9(9) BINARY",
                                                "PIC S9(18) COMP-5",
                                                "COMP-1",
                                                "COMP-2",
                                                "PIC G(%)",
                                                "PIC N(%)",
                                                "PIC N(%) DISPLAY-1",
                                                "PIC S9(%) SIGN LEADING SEPARATE",
                                                "PIC S9(%) SIGN LEADING",
                                                "PIC S9(%) SIGN TRAILING SEPARATE",
                                                "POINTER",
                                                "PIC ZZ9.99-",
                                                "PIC 9(%)PP",
                                                "PIC SVPP9(%)",
                                                "BINARY-CHAR",
                                                "PIC A(%)"};

// Accepts an optional leading minus, digits and at most one point, so "-12.50" passes while
// "1.2.3", "+5" and "1e3" do not.
bool IsDecimal(const std::string& text) {
    std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // The digit flag turns away texts that hold no number at all: the empty string, "-" and ".".
    return digits;
}

// A copybook of one record from the choices: items at levels 05/10, tables, an ODO table at
// the end, redefinitions of the item before.
std::string MakeCopybook(fuzz::ByteReader& reader) {
    // N comes first because the table at the end depends on it, and the record then has at least
    // one item whatever the bytes choose.
    std::string copybook = "       01 R.\n       05 N PIC 9.\n";
    const int items = 1 + reader.TakeByte() % 10;
    bool inGroup = false;
    for (int k = 0; k < items; ++k) {
        const unsigned char choice = reader.TakeByte();
        // One shape byte drives several choices at once. With k = 0, choice 0 and shape 0xD2
        // (210), the length is 1 + 210 % 9 = 4, bit 0x80 opens a group, bit 0x40 makes it OCCURS 3
        // and bits 0x30 equal 0x10, giving "05 G0 OCCURS 3." and then "10 F0 PIC X(4) OCCURS 2."
        const unsigned char shape = reader.TakeByte();
        std::string item = kItems[choice % kItems.size()];
        const std::size_t percent = item.find('%');
        if (percent != std::string::npos) {
            item.replace(percent, 1, std::to_string(1 + shape % 9));
        }
        const std::string name = "F" + std::to_string(k);
        // Bit 0x40 has two meanings: on the item that opens a group it makes the group a table,
        // and on an item met inside a group it closes the group, so that this item is back at
        // level 05. Groups therefore never nest.
        if (shape & 0x80 && !inGroup) {
            copybook +=
                "       05 G" + std::to_string(k) + (shape & 0x40 ? " OCCURS 3" : "") + ".\n";
            inGroup = true;
        } else if (shape & 0x40 && inGroup) {
            inGroup = false;
        }
        std::string level = inGroup ? "10 " : "05 ";
        std::string clauses = item;
        if ((shape & 0x30) == 0x10) {
            clauses += " OCCURS 2";
        } else if ((shape & 0x30) == 0x20 && k > 0) {
            // The item before may stand at another level, for example when this item has just
            // opened a group. Such a copybook is still produced, and the layout step decides
            // whether it can be placed.
            clauses = "REDEFINES F" + std::to_string(k - 1) + " " + item;
        }
        copybook += "       " + level + name + " " + clauses + ".\n";
    }
    // N is a single digit, so data can ask for 6 to 9 occurrences where the table allows 5. Level
    // 05 also ends a group that is still open.
    if (reader.TakeByte() & 1) {
        copybook += "       05 T OCCURS 0 TO 5 DEPENDING ON N.\n          10 TV PIC XX.\n";
    }
    return copybook;
}

// Turns the copybook into entry texts by way of the compiler-rules source reader, the form
// LayOutRecordFields takes.
std::vector<std::u16string> EntriesOf(const std::string& copybook) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < copybook.size()) {
        // Every line must end with a newline, as MakeCopybook writes them. Without the last one,
        // find would give npos and end + 1 would wrap to 0, starting the loop over from the first
        // line.
        const std::size_t end = copybook.find('\n', start);
        lines.push_back(platform::Utf16FromUtf8(copybook.substr(start, end - start)));
        start = end + 1;
    }
    std::vector<std::u16string> texts;
    for (const compiler::SourceEntry& entry : compiler::ReadCompilerSource(lines).entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

// Checks one decoded record against the decoder's columns: values and states run parallel to them,
// and errors point into them by index.
void CheckRecord(const RecordDecoder& decoder, const DecodedRecord& record) {
    const std::vector<FieldColumn>& columns = decoder.Columns();
    ZEMBRO_FUZZ_CHECK(record.values.size() == columns.size());
    ZEMBRO_FUZZ_CHECK(record.states.size() == columns.size());
    bool ended = false;
    for (const DecodeError& error : record.errors) {
        ZEMBRO_FUZZ_CHECK(!DescribeReason(error).empty());
        ZEMBRO_FUZZ_CHECK(error.column < static_cast<std::int32_t>(columns.size()));
        // A negative column marks an error that belongs to no single column, so there is no name
        // to compare.
        if (error.column >= 0) {
            ZEMBRO_FUZZ_CHECK(error.field == columns[static_cast<std::size_t>(error.column)].name);
        }
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const FieldSpec& field =
            decoder.Layout().fields[static_cast<std::size_t>(columns[c].field)];
        if (record.states[c] == ValueState::Failed) {
            // Once a failed column carries a RecordEnds error, the failed columns after it need no
            // error of their own. If columns 3, 4 and 5 fail and only 3 is named, with RecordEnds,
            // all three pass; this relies on walking the columns in order.
            bool named = ended;
            for (const DecodeError& error : record.errors) {
                if (error.column == static_cast<std::int32_t>(c)) {
                    named = true;
                    ended = ended || error.kind == DecodeErrorKind::RecordEnds;
                }
            }
            ZEMBRO_FUZZ_CHECK(named); // every item that fails is named by an error
        } else if (record.states[c] == ValueState::Decoded &&
                   (field.storage == FieldStorage::Zoned || field.storage == FieldStorage::Packed ||
                    field.storage == FieldStorage::Binary ||
                    field.storage == FieldStorage::NativeBinary)) {
            ZEMBRO_FUZZ_CHECK(IsDecimal(record.values[c]));
            const std::size_t point = record.values[c].find('.');
            // Counts the digits after the point: "-12.50" has size 6 and its point at index 3, so
            // 6 - 3 - 1 = 2 places.
            const std::size_t places =
                point == std::string::npos ? 0 : record.values[c].size() - point - 1;
            // Trailing zeros must be kept, since the places have to equal the scale exactly; a
            // scale below 0 calls for none.
            ZEMBRO_FUZZ_CHECK(static_cast<std::int64_t>(places) == std::max(0, field.scale));
        }
    }
}

} // namespace

// The input is read in a fixed order: the copybook's bytes, one byte of decoding choices, then the
// record data. A change to how many bytes MakeCopybook takes shifts the meaning of saved inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const std::string copybook = MakeCopybook(reader);
    FieldLayoutResult layout = LayOutRecordFields(EntriesOf(copybook), u"");
    // Random clauses can form a record that cannot be laid out; that is an accepted outcome, and
    // the input ends here.
    if (!layout) {
        return 0;
    }
    const unsigned char choices = reader.TakeByte();
    DecodeOptions options;
    const std::vector<DataEncoding>& encodings = AllDataEncodings();
    options.conventions.encoding = encodings[choices % encodings.size()];
    options.conventions.binaryOrder = choices & 0x10 ? ByteOrder::Little : ByteOrder::Big;
    options.conventions.nativeOrder = choices & 0x20 ? ByteOrder::Little : ByteOrder::Big;
    // Taken before the layout is moved into the decoder, because the reader below still needs it.
    const std::int64_t length = layout.layout.recordLength;
    RecordDecoder::Made made = RecordDecoder::Make(std::move(layout.layout), options);
    ZEMBRO_FUZZ_CHECK(made.decoder != nullptr || !made.error.empty());
    if (!made.decoder || length < 1) {
        return 0;
    }
    RecordDecoder& decoder = *made.decoder;

    // The rest of the input as a data file in one of the three formats.
    const std::string path = fuzz::PrivateFolder() + "/data";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Open reads the path. Opening it also truncates what an earlier input left there.
    std::ofstream(path, std::ios::binary) << reader.Rest();
    DataFile file;
    ZEMBRO_FUZZ_CHECK(file.Open(path).empty());
    // The top two bits give 0 to 3, and the remainder folds 3 back onto format 0.
    const auto format = static_cast<RecordFormat>((choices >> 6) % 3);
    RecordReader records(file, format, length, DigitBytesOf(options.conventions.encoding).space);
    DecodedRecord record;
    std::string out;
    std::int64_t count = 0;
    RecordReader::Status status;
    // Next runs before the count is tested, so after 64 records the loop leaves with the status of
    // a 65th read, which may still be Record. The cap bounds the work on long data with short
    // records.
    while ((status = records.Next()) == RecordReader::Status::Record && count < 64) {
        ++count;
        ZEMBRO_FUZZ_CHECK(records.Number() == count);
        ZEMBRO_FUZZ_CHECK(records.Bytes().size() <= static_cast<std::size_t>(length) ||
                          format == RecordFormat::Variable);
        decoder.Decode(records.Bytes(), record);
        CheckRecord(decoder, record);
        // Both output forms append, so the shared buffer is emptied before each; otherwise the
        // JSON prefix check would see the previous row.
        out.clear();
        AppendDecodedJsonLine(decoder, records.Number(), records.Offset(), record, out);
        ZEMBRO_FUZZ_CHECK(out.starts_with("{\"record\":") && out.ends_with("]}\n"));
        out.clear();
        AppendDecodedCsvRow(decoder, records.Number(), record, (choices & 8) != 0, out);
        ZEMBRO_FUZZ_CHECK(out.ends_with("\r\n"));
    }
    if (status == RecordReader::Status::Failed) {
        ZEMBRO_FUZZ_CHECK(!records.Problem().empty()); // a reading that stops says why
    }
    return 0;
}
