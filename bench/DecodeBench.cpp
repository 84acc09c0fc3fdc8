// Decoding 1,000,000 fixed records of a 30-field layout to CSV, against a plain read of the
// same file: both sides alternate, and the minimum and median of each and their ratio are
// printed. Pin it to one CPU on a shared machine: taskset -c N build/zembro_decode_bench.
//   zembro_decode_bench [RECORDS] [ROUNDS]   (the data file is made in TMPDIR and removed)
#include "decode/DecodeOutput.h"
#include "decode/FieldLayout.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordReader.h"
#include "engine/CompilerSource.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace zembro;
using namespace zembro::decode;

namespace {

// 30 items as a typical extract has them: text, zoned and packed amounts, binary counters,
// a date, a floating-point rate.
const char* const kCopybook = "01 CUSTOMER-RECORD.\n"
                              "   05 CUST-ID PIC 9(8).\n"
                              "   05 CUST-NAME PIC X(20).\n"
                              "   05 CUST-KANA PIC X(20).\n"
                              "   05 BRANCH PIC X(4).\n"
                              "   05 OPENED PIC 9(8).\n"
                              "   05 STATUS-CODE PIC X(2).\n"
                              "   05 BALANCE PIC S9(9)V99 COMP-3.\n"
                              "   05 CREDIT-LIMIT PIC S9(9)V99 COMP-3.\n"
                              "   05 LAST-PAYMENT PIC S9(7)V99 COMP-3.\n"
                              "   05 INTEREST PIC S9(5)V9(4) COMP-3.\n"
                              "   05 VISITS PIC S9(4) COMP.\n"
                              "   05 ORDERS PIC S9(9) COMP.\n"
                              "   05 POINTS PIC S9(9) COMP.\n"
                              "   05 RETURNS PIC S9(4) COMP.\n"
                              "   05 ZIP PIC 9(7).\n"
                              "   05 PREF PIC 9(2).\n"
                              "   05 CITY PIC X(16).\n"
                              "   05 STREET PIC X(24).\n"
                              "   05 PHONE PIC X(13).\n"
                              "   05 MAIL PIC X(24).\n"
                              "   05 AGE PIC 9(3).\n"
                              "   05 SEX PIC X.\n"
                              "   05 RANK PIC X(2).\n"
                              "   05 MONTH-SALES PIC S9(7)V99.\n"
                              "   05 YEAR-SALES PIC S9(9)V99.\n"
                              "   05 DISCOUNT PIC SV999.\n"
                              "   05 TAX-RATE COMP-2.\n"
                              "   05 UPDATED PIC 9(14).\n"
                              "   05 UPDATER PIC X(8).\n"
                              "   05 FLAGS PIC X(4).\n";

// Splits the copybook at each '\n', lays the lines out as fixed-format source and returns the text
// of each entry the compiler reader finds. Every line must end in '\n', as in kCopybook: without a
// last one, find gives npos, end + 1 wraps to 0 and the loop starts over.
std::vector<std::u16string> EntriesOf(const std::string& copybook) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < copybook.size()) {
        const std::size_t end = copybook.find('\n', start);
        // Seven blanks fill the sequence area and the indicator column, so the text starts in
        // column 8, where fixed-format COBOL begins.
        lines.push_back(u"       " + platform::Utf16FromUtf8(copybook.substr(start, end - start)));
        start = end + 1;
    }
    std::vector<std::u16string> texts;
    for (const compiler::SourceEntry& entry : compiler::ReadCompilerSource(lines).entries) {
        texts.push_back(entry.text);
    }
    return texts;
}

// One record's bytes of varying values, valid for every item.
void AppendRecord(const FieldLayout& layout, std::uint64_t n, std::string& out) {
    // out may already hold earlier records, so the field offsets count from the old end and not
    // from 0.
    const std::size_t start = out.size();
    // The whole record is filled with blanks first; bytes that no case below writes stay blank.
    out.append(static_cast<std::size_t>(layout.recordLength), ' ');
    // The pointer is taken after the append, which may move the string's storage.
    char* record = out.data() + start;
    // The seed depends on n alone, so a record has the same bytes in every run. The + 1 gives
    // record 0 the state 1; from 0 the shifts and xors below would yield nothing but 0.
    std::uint64_t state = n * 0x9E3779B97F4A7C15ULL + 1;
    for (const FieldSpec& field : layout.fields) {
        char* at = record + field.offset;
        // Each entry moves the state on, even one that writes no bytes, so adding or reordering
        // fields changes the values of those after them. From state 1 the three steps give 8193,
        // 8257 and 1082269761.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        switch (field.storage) {
        case FieldStorage::Zoned:
            for (std::int64_t i = 0; i < field.length; ++i) {
                // The remainder of 60 keeps the shift below the 64 bits of the state, where a
                // shift is undefined. Byte 2 takes its digit from bit 6 up, and byte 20 starts
                // again at bit 0.
                at[i] = static_cast<char>('0' + (state >> (i * 3 % 60)) % 10);
            }
            // An odd state makes a signed item negative through its last byte, which keeps the
            // digit in the low half: '5' (0x35) becomes 0x75. This comes after the loop because it
            // reads the digit written there. Positive values keep a plain digit.
            if (field.sign != SignForm::None && (state & 1)) {
                at[field.length - 1] = static_cast<char>(0x70 + (at[field.length - 1] - '0'));
            }
            break;
        case FieldStorage::Packed:
            for (std::int64_t i = 0; i < field.length; ++i) {
                const unsigned high = (state >> (i * 4 % 60)) % 10;
                // The last low half byte is the sign, D for negative and C for positive; the other
                // halves are digits. The packed items of kCopybook have 9 or 11 digits, which
                // together with the sign fill whole bytes. An even number of digits would leave a
                // spare leading half, which this loop would fill with a digit too.
                const unsigned low = i + 1 == field.length ? ((state & 1) ? 0xD : 0xC)
                                                           : (state >> (i * 5 % 60)) % 10;
                at[i] = static_cast<char>(high << 4 | low);
            }
            break;
        case FieldStorage::Binary:
            for (std::int64_t i = 0; i < field.length; ++i) {
                // Takes the state's bytes from the lowest up. A length of at most 8 keeps the
                // shift at 56 or less.
                at[i] = static_cast<char>(state >> (i * 8));
            }
            break;
        case FieldStorage::Float8: {
            // Gives a rate from 0 to 0.9999 in steps of 0.0001: a state ending in 2345 gives
            // 0.2345.
            const double rate = static_cast<double>(state % 10000) / 10000.0;
            // The offset in the record need not be aligned for a double, so the bytes are copied
            // rather than stored through a double pointer. They are in the byte order of the
            // machine that runs this.
            std::memcpy(at, &rate, sizeof rate);
            break;
        }
        case FieldStorage::Text:
            for (std::int64_t i = 0; i < field.length; ++i) {
                at[i] = static_cast<char>('A' + (state >> (i % 60)) % 26);
            }
            break;
        default:
            break;
        }
    }
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The baseline: reads the file in pieces of 1 MiB and returns the seconds from before the open to
// after the close. One byte of each piece goes into the checksum, so the loop does next to nothing
// beyond reading.
double PlainRead(const std::string& path, std::uint64_t& checksum) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    ssize_t got = 0;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        checksum += static_cast<unsigned char>(buffer[static_cast<std::size_t>(got) - 1]);
    }
    ::close(fd);
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Times the whole path from opening the file to closing the sink: reading, decoding, formatting
// and the writes. The sink is /dev/null, so no disk write enters the time.
double DecodeToCsv(const std::string& path, RecordDecoder& decoder, std::uint64_t& checksum,
                   std::uint64_t& csvBytes) {
    const auto start = std::chrono::steady_clock::now();
    DataFile file;
    file.Open(path);
    RecordReader reader(file, RecordFormat::Fixed, decoder.Layout().recordLength, ' ');
    // One record object and one chunk serve the whole loop, so their storage can be used again
    // from row to row.
    DecodedRecord record;
    std::string chunk = FormatDecodedCsvHeader(decoder, false);
    FILE* sink = std::fopen("/dev/null", "wb");
    // Set anew in each round, so after the last one it holds the CSV size of a single round. The
    // checksum, by contrast, grows over all rounds and both sides.
    csvBytes = 0;
    while (reader.Next() == RecordReader::Status::Record) {
        decoder.Decode(reader.Bytes(), record);
        AppendDecodedCsvRow(decoder, reader.Number(), record, false, chunk);
        // Checked after a whole row, so a chunk passes 65,536 bytes by less than one row and ends
        // where a row ends. It is not empty here, which back() needs.
        if (chunk.size() >= 1 << 16) {
            std::fwrite(chunk.data(), 1, chunk.size(), sink);
            csvBytes += chunk.size();
            checksum += static_cast<unsigned char>(chunk.back());
            chunk.clear();
        }
        checksum += record.errors.size();
    }
    // Writes the rows left since the last full chunk, or just the header when the file has no
    // records.
    std::fwrite(chunk.data(), 1, chunk.size(), sink);
    csvBytes += chunk.size();
    // Closed before the clock is read, so that the flush of the sink's buffer is part of the time.
    std::fclose(sink);
    return Seconds(std::chrono::steady_clock::now() - start);
}

// Takes a copy because it sorts, and main still uses the rounds in their own vectors. The list
// must not be empty. With 5 values it returns index 2, the middle; with 4 also index 2, the higher
// of the two middle ones.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::uint64_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    // At least one round is needed: the minimum and the median below read an element of the lists.
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    FieldLayoutResult layout = LayOutRecordFields(EntriesOf(kCopybook), u"");
    if (!layout) {
        std::fprintf(stderr, "layout: %s\n", layout.error.c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    // The process number keeps the files of runs at the same time apart.
    const std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                             "/zembro-decode-bench-" + std::to_string(::getpid()) + ".dat";
    {
        // The stream lives in a block of its own, so it is flushed and closed before the first
        // round reads the file.
        std::ofstream data(path, std::ios::binary);
        std::string block;
        for (std::uint64_t n = 0; n < records; ++n) {
            AppendRecord(layout.layout, n, block);
            // Collects about 1 MiB before a write, so the memory needed does not grow with the
            // number of records.
            if (block.size() >= 1 << 20) {
                data << block;
                block.clear();
            }
        }
        data << block;
    }
    // Length and field count are read here because the next step moves the layout into the
    // decoder. The count leaves out one entry, the 01 record itself.
    const std::int64_t length = layout.layout.recordLength;
    const std::size_t fields = layout.layout.fields.size() - 1;
    RecordDecoder::Made made = RecordDecoder::Make(std::move(layout.layout), DecodeOptions{});
    std::uint64_t checksum = 0;
    std::uint64_t csvBytes = 0;
    std::vector<double> plain;
    std::vector<double> decode;
    for (int round = 0; round < rounds; ++round) {
        // Taking turns lets a slow spell of the machine fall on both sides instead of on one.
        plain.push_back(PlainRead(path, checksum));
        decode.push_back(DecodeToCsv(path, *made.decoder, checksum, csvBytes));
    }
    std::remove(path.c_str());
    std::printf("%llu records of %lld bytes, %zu fields; %d rounds, alternating\n",
                static_cast<unsigned long long>(records), static_cast<long long>(length), fields,
                rounds);
    std::printf("plain read      min %.3f s  median %.3f s\n",
                *std::min_element(plain.begin(), plain.end()), Median(plain));
    // The rate comes from the fastest round: 1,000,000 records in 0.5 s print as 2,000,000
    // records/s. MB here means 1,000,000 bytes.
    std::printf("decode to CSV   min %.3f s  median %.3f s  (%.1f MB of CSV, %.0f records/s)\n",
                *std::min_element(decode.begin(), decode.end()), Median(decode),
                static_cast<double>(csvBytes) / 1e6,
                static_cast<double>(records) / *std::min_element(decode.begin(), decode.end()));
    // Divides one median by the other; it is not the median of the ratios of single rounds.
    std::printf("ratio (median)  %.1f\n", Median(decode) / Median(plain));
    std::printf("checksum %llu\n", static_cast<unsigned long long>(checksum));
    return 0;
}
