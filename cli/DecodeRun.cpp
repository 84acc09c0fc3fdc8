/*
 * Turns a copybook and a data file into CSV rows, JSON lines or a check report. RunDecode first
 * reads the copybook, has ReadCompilerEntries expand its COPY statements and lays the entries out
 * as a record, so a bad copybook or data file is found before any output is written. It then loops
 * over the data, decoding one record at a time into a single reused DecodedRecord and gathering
 * text in a chunk that is written out as it fills. Error counts kept along the way decide the
 * closing messages and the exit status.
 */
#include "cli/DecodeRun.h"

#include "decode/DecodeOutput.h"
#include "decode/FieldLayout.h"
#include "engine/CompilerSource.h"
#include "engine/CopyExpansion.h"
#include "engine/SourceText.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <map>

namespace zembro::count {

namespace {

using namespace zembro::decode;

// Error lines on standard error stop after this many; the count of the rest follows.
constexpr std::int64_t kShownErrors = 100;
// Output is written in pieces of about this size.
constexpr std::size_t kOutputChunk = 1 << 16;

// The views returned are of string literals, so they stay valid after the call. A value outside
// the listed cases gives an empty text.
std::string_view RejectText(compiler::RejectReason reason) {
    switch (reason) {
    case compiler::RejectReason::Indicator:
        return "a character in the indicator column that is no indicator";
    case compiler::RejectReason::Level:
        return "an entry that does not begin with a level number";
    case compiler::RejectReason::NotExpanded:
        return "COPY is not expanded";
    case compiler::RejectReason::NoPeriod:
        return "the source ends inside an entry that no period closed";
    case compiler::RejectReason::NulCharacter:
        return "NUL characters, read as blanks";
    }
    return "";
}

// The entries of the copybook as the compiler rules read them, with a note on standard error
// for each line they do not read.
bool ReadCopybookEntries(const std::string& path, const CopybookReading& reading,
                         std::vector<std::u16string>& entries, std::ostream& errors) {
    std::string bytes;
    // The error object tests true when the read failed, and its scope covers the message below.
    if (const platform::FileError error = platform::ReadUserFile(path, bytes)) {
        errors << "zembro-count: cannot read " << path << ": " << error.message << '\n';
        return false;
    }
    // The text a count of the file reads, without its two header lines.
    const LoadedSourceText loaded = BuildLoadedSourceTextFromFile(
        platform::DecodeFileNameForDisplay(path), bytes, reading.encoding, reading.indicatorColumn);
    // Splits the text at CR LF pairs. "A\r\nB" gives two lines; "A\r\n" gives one, because start
    // then equals the text's size and no empty last line is added.
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start <= loaded.text.size()) {
        const std::size_t end = loaded.text.find(u"\r\n", start);
        if (end == std::u16string::npos) {
            if (start < loaded.text.size()) {
                lines.push_back(loaded.text.substr(start));
            }
            break;
        }
        lines.push_back(loaded.text.substr(start, end - start));
        start = end + 2;
    }
    // The minimum keeps the erase inside the vector when the text has fewer than two lines.
    lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(
                                                   2, static_cast<std::ptrdiff_t>(lines.size())));
    std::vector<ReadingNote> notes;
    entries = ReadCompilerEntries(lines, reading, platform::FolderOf(path), notes);
    for (const ReadingNote& note : notes) {
        errors << "zembro-count: " << path << ": " << DescribeReadingNote(note) << '\n';
    }
    // Notes do not fail the read: what was understood goes on to the layout, which reports its own
    // error if it cannot use the entries.
    return true;
}

// The item a column shows, without its subscripts: the errors are counted by it.
std::string ItemName(const std::string& column) {
    // "AMOUNT(3)" is cut at index 6 and gives "AMOUNT". Without a parenthesis find returns npos,
    // and substr then keeps the whole name.
    return column.substr(0, column.find('('));
}

} // namespace

// A reject reason takes precedence; note.copy is used only when none is set, so whoever builds a
// note must fill one of the two.
std::string DescribeReadingNote(const ReadingNote& note) {
    if (note.rejected) {
        return "line " + std::to_string(note.line) +
               " is left out of the layout: " + std::string(RejectText(*note.rejected));
    }
    return "line " + std::to_string(note.line) + ": COPY " +
           platform::Utf8FromUtf16(note.copy.name.name) + " copied nothing" +
           (note.copy.detail.empty() ? std::string() : ": " + note.copy.detail);
}

// Notes are appended to what the caller's vector already holds, the COPY problems first and the
// rejected lines after them, so they are not in line order overall.
std::vector<std::u16string> ReadCompilerEntries(const std::vector<std::u16string>& lines,
                                                const CopybookReading& reading,
                                                std::optional<std::string> sourceFolder,
                                                std::vector<ReadingNote>& notes) {
    copybook::ExpansionOptions expansion;
    expansion.indicatorColumn = reading.indicatorColumn;
    expansion.freeFormat = reading.freeFormat;
    expansion.sourceFolder = std::move(sourceFolder);
    expansion.searchFolders = reading.copyFolders;
    // Copied members are read in copybookEncoding, which may differ from the encoding used for the
    // copybook itself.
    platform::DiskCopyLibrary disk(reading.copybookEncoding);
    const copybook::Expansion expanded = copybook::ExpandCopies(lines, expansion, disk);
    compiler::CompilerSourceReader reader(reading.indicatorColumn, reading.freeFormat);
    for (const copybook::ExpandedLine& line : expanded.lines) {
        // The form that expansion gave a line decides how the reader takes it, so the two kinds
        // must be fed in one pass to keep their order.
        if (line.form == copybook::LineForm::Raw) {
            reader.AddLine(line.text);
        } else {
            reader.AddProgramText(line.text);
        }
    }
    // Must come before Rejects and Entries are read: that an entry lacks its period is known only
    // once the source has ended.
    reader.Finish();
    for (const copybook::CopyNote& note : expanded.notes) {
        // Expansion notes without a problem are dropped. The line kept is the one in the source,
        // not its place in the expanded text.
        if (note.problem) {
            notes.push_back(ReadingNote{note.origin.sourceLine, std::nullopt, note});
        }
    }
    for (const compiler::SourceReject& reject : reader.Rejects()) {
        notes.push_back(ReadingNote{reject.line, reject.reason, {}});
    }
    std::vector<std::u16string> entries;
    for (const compiler::SourceEntry& entry : reader.Entries()) {
        entries.push_back(entry.text);
    }
    return entries;
}

// With arguments.check set, json and spreadsheet have no effect. Failures before the loop return
// kDecodeUnusable; once records are being read, a bad item or an early stop is counted and leads
// to kDecodeFailedItems at the end.
int RunDecode(const DecodeArguments& arguments, const std::string& copybookPath,
              const CopybookReading& reading, bool json, bool spreadsheet, std::ostream& out,
              std::ostream& errors) {
    std::vector<std::u16string> entries;
    if (!ReadCopybookEntries(copybookPath, reading, entries, errors)) {
        return kDecodeUnusable;
    }
    FieldLayoutResult layout =
        LayOutRecordFields(entries, platform::Utf16FromUtf8(arguments.record));
    if (!layout) {
        errors << "zembro-count: " << copybookPath << ": " << layout.error << '\n';
        return kDecodeUnusable;
    }
    // Length and name are taken here because the layout is moved into the decoder below, and the
    // report still needs both.
    const std::int64_t recordLength = layout.layout.recordLength;
    const std::string recordName = layout.layout.Record().name;
    // The check report divides the file size by this length, so zero must not get past this point.
    if (recordLength < 1) {
        errors << "zembro-count: " << copybookPath << ": the record " << recordName
               << " takes no bytes\n";
        return kDecodeUnusable;
    }
    DecodeOptions options;
    options.conventions.encoding = arguments.encoding;
    options.conventions.binaryOrder = arguments.byteOrder;
    options.conventions.nativeOrder = arguments.nativeOrder;
    options.redefines = arguments.redefines;
    // An empty decoder means the options did not suit the layout, with made.error saying why. made
    // owns the decoder and has to outlive the reference taken below.
    RecordDecoder::Made made = RecordDecoder::Make(std::move(layout.layout), options);
    if (!made.decoder) {
        errors << "zembro-count: " << copybookPath << ": " << made.error << '\n';
        return kDecodeUnusable;
    }
    RecordDecoder& decoder = *made.decoder;
    DataFile file;
    // Open reports success as an empty string.
    if (const std::string error = file.Open(arguments.dataPath); !error.empty()) {
        errors << "zembro-count: cannot read " << arguments.dataPath << ": " << error << '\n';
        return kDecodeUnusable;
    }
    // The space byte follows the data's encoding: 0x40 for the EBCDIC pages, 0x20 for the others.
    RecordReader reader(file, arguments.format, recordLength,
                        DigitBytesOf(arguments.encoding).space);

    const std::string where = "zembro-count: " + arguments.dataPath + ": ";
    std::string chunk;
    // The header waits in the chunk with the rows, so it is written even when no record follows.
    if (!arguments.check && !json) {
        chunk = FormatDecodedCsvHeader(decoder, spreadsheet);
    }
    // Reused for each record, so the loop relies on Decode to replace the previous record's values
    // and errors.
    DecodedRecord record;
    std::int64_t decoded = 0;
    std::int64_t errorCount = 0;
    std::int64_t recordsWithErrors = 0;
    std::int64_t longRecords = 0;
    std::map<std::string, std::int64_t> failuresByItem;
    std::string stopped; // why reading ended before the file's end
    // A status other than Record keeps the loop from starting. Only Failed leaves a reason in
    // stopped, so reaching the end here is not an error.
    RecordReader::Status status = reader.SkipTo(arguments.first);
    if (status == RecordReader::Status::Failed) {
        stopped = reader.Problem();
    }
    // The count is tested before Next, so with a count of 2 a third record is never fetched and a
    // problem in it goes unreported.
    while (status == RecordReader::Status::Record &&
           (!arguments.count || decoded < *arguments.count)) {
        status = reader.Next();
        if (status == RecordReader::Status::Failed) {
            stopped = reader.Problem();
            break;
        }
        if (status == RecordReader::Status::End) {
            break;
        }
        ++decoded;
        decoder.Decode(reader.Bytes(), record);
        // A problem alongside a successful Next concerns this record alone. It is inserted after
        // Decode has filled the errors, at the front, so it is listed before the item errors.
        if (!reader.Problem().empty()) {
            record.errors.insert(record.errors.begin(), RecordError(reader.Issue()));
            // A Variable record is measured against record.length as Decode left it, not against
            // the layout's recordLength: 90 bytes read for a length of 80 add a LongRecord error.
            ++longRecords;
        } else if (arguments.format == RecordFormat::Variable &&
                   static_cast<std::int64_t>(reader.Bytes().size()) > record.length) {
            record.errors.push_back(RecordError(MakeRecordProblem(
                RecordProblem::Kind::LongRecord, reader.Offset(),
                static_cast<std::int64_t>(reader.Bytes().size()), record.length)));
            ++longRecords;
        }
        if (arguments.check) {
            // Made anew for each record so that an item counts once per record: if AMOUNT(1) and
            // AMOUNT(3) both fail, AMOUNT goes up by one.
            std::map<std::string, bool> seen;
            for (const DecodeError& error : record.errors) {
                const std::string item =
                    error.field.empty() ? "(the record)" : ItemName(error.field);
                if (!seen[item]) {
                    seen[item] = true;
                    ++failuresByItem[item];
                }
            }
        } else if (json) {
            AppendDecodedJsonLine(decoder, reader.Number(), reader.Offset(), record, chunk);
        } else {
            AppendDecodedCsvRow(decoder, reader.Number(), record, spreadsheet, chunk);
        }
        if (record.HasErrors()) {
            ++recordsWithErrors;
            for (const DecodeError& error : record.errors) {
                // Errors past the limit are still counted below, since the closing message gives
                // the total: 130 errors print 100 lines and then "130 errors".
                if (!arguments.check && errorCount < kShownErrors) {
                    errors << where << "record " << reader.Number() << ": " << DescribeError(error)
                           << '\n';
                }
                ++errorCount;
            }
        }
        // The chunk can pass the limit by one record's text. In check mode it stays empty
        // throughout the loop, so nothing is written before the report.
        if (chunk.size() >= kOutputChunk) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
            if (!out) {
                return kDecodeUnusable; // the caller reports the failed output
            }
        }
    }
    if (arguments.check) {
        chunk += "data: " + arguments.dataPath + ", " + std::to_string(file.Size()) + " bytes\n";
        chunk += "record: " + recordName + ", " + std::to_string(recordLength) + " bytes, " +
                 std::string(RecordFormatName(arguments.format)) + " records\n";
        bool fits = stopped.empty();
        // Worked out from the whole file's size, whatever range of records was asked for. With
        // 80-byte records, 250 bytes make 3 whole records and leave 10 bytes from offset 240.
        if (arguments.format == RecordFormat::Fixed) {
            const std::int64_t whole = file.Size() / recordLength;
            const std::int64_t rest = file.Size() % recordLength;
            if (rest == 0) {
                chunk += "size: " + std::to_string(whole) + " whole records\n";
            } else {
                fits = false;
                chunk += "size: " + std::to_string(whole) + " whole records, then " +
                         std::to_string(rest) + " bytes from offset " +
                         std::to_string(whole * recordLength) + " that make no whole record\n";
            }
        } else if (arguments.format == RecordFormat::Variable) {
            const std::int64_t end = stopped.empty() ? file.Size() : 0;
            chunk += stopped.empty() ? "RDWs: the records' lengths add up to the file's " +
                                           std::to_string(end) + " bytes\n"
                                     : "RDWs: " + stopped + "\n";
        } else {
            chunk += "lines: " + std::to_string(longRecords) + " longer than the record\n";
            fits = fits && longRecords == 0;
        }
        chunk += "records decoded: " + std::to_string(decoded) + "\n";
        chunk +=
            "records with items that do not decode: " + std::to_string(recordsWithErrors) + "\n";
        // The map keeps the items in name order; each count is a number of records, not of failed
        // occurrences.
        for (const auto& [item, count] : failuresByItem) {
            chunk += "  " + item + ": " + std::to_string(count) + "\n";
        }
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // Leftover bytes or an early stop give kDecodeFailedItems even when every decoded item was
        // good.
        return fits && recordsWithErrors == 0 ? kDecodeClean : kDecodeFailedItems;
    }
    // Writes what remains below the chunk size, ahead of the closing messages.
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (!stopped.empty()) {
        errors << where << stopped << "; decoding stops there\n";
    }
    if (errorCount > kShownErrors) {
        errors << where << errorCount << " errors in " << recordsWithErrors
               << " records; the first " << kShownErrors << " are shown\n";
    }
    return errorCount == 0 && stopped.empty() ? kDecodeClean : kDecodeFailedItems;
}

} // namespace zembro::count
