// Records of a data file, read in order with bounded memory: fixed-length records back to
// back, variable records each behind a 4-byte record descriptor word (RDW: the length with
// the RDW itself, big-endian, then two zero bytes), or lines ended by LF or CR LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::decode {

enum class RecordFormat { Fixed, Variable, Line };

std::string_view RecordFormatName(RecordFormat format);
std::optional<RecordFormat> RecordFormatFromName(std::string_view name);

// A data file opened for reading by its name's bytes.
class DataFile {
public:
    DataFile() = default;
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Returns an empty string or the reason the file cannot be read; ErrorNumber() then
    // holds its errno.
    std::string Open(const std::string& path);
    std::int64_t Size() const { return size_; }
    // Reads up to size bytes at offset into out (fewer at the file's end); false on a read
    // error, with the reason in Error().
    bool ReadAt(std::int64_t offset, std::size_t size, std::string& out);
    // The same into a buffer; returns the bytes read, or -1 on a read error.
    std::int64_t ReadInto(std::int64_t offset, char* data, std::size_t size);
    const std::string& Error() const { return error_; }
    int ErrorNumber() const { return errorNumber_; }

private:
    int fd_ = -1;
    int errorNumber_ = 0;
    std::int64_t size_ = 0;
    std::string error_;
};

// What is wrong with a record, or why reading stopped: its kind and the figures a message of
// it names, so that each user of the reader words it in its own language.
struct RecordProblem {
    enum class Kind {
        None,
        ShortLastRecord, // a fixed record of `bytes` of `expected`
        LongLine,        // a line of `bytes`, more than the record's `expected`
        LongRecord,      // a variable record of `bytes` whose items take `expected`
        ReadError,       // the file cannot be read at `offset`: errorNumber
        RdwCut,          // the file ends inside the RDW at `offset`
        BadRdw,          // the RDW at `offset` is no RDW: rdw in hex
        RdwPastEnd,      // the RDW at `offset` gives `bytes`, the file ends after `expected`
    };
    Kind kind = Kind::None;
    std::int64_t offset = 0; // in the file
    std::int64_t bytes = 0;
    std::int64_t expected = 0;
    std::string rdw;
    int errorNumber = 0;
    std::string errorText; // the system's words for errorNumber
    explicit operator bool() const { return kind != Kind::None; }
};

RecordProblem MakeRecordProblem(RecordProblem::Kind kind, std::int64_t offset,
                                std::int64_t bytes = 0, std::int64_t expected = 0);

// The problem in English: zembro-count's messages and the JSON output.
std::string DescribeRecordProblem(const RecordProblem& problem);

class RecordReader {
public:
    // recordLength: bytes of the layout's record; padByte: a space in the data's code page
    // (short lines are filled with it).
    RecordReader(DataFile& file, RecordFormat format, std::int64_t recordLength,
                 unsigned char padByte);

    enum class Status { Record, End, Failed };

    // Moves on to record number first (1-based) without decoding those before it: fixed
    // records by a seek, the others by reading over them.
    Status SkipTo(std::int64_t first);
    // Goes on reading at a byte offset where a record starts, the records before it being
    // numberBefore (from a RecordIndex).
    void StartAt(std::int64_t offset, std::int64_t numberBefore);
    // The next record. Record: Bytes(), Offset(), Number() and Problem() describe it (a
    // problem of a record that is still decoded: a short last fixed record, a line longer than
    // the layout). Failed: Problem() says why reading cannot go on (a bad RDW and its offset,
    // a read error); nothing after it is read.
    Status Next();

    std::string_view Bytes() const { return record_; }
    std::int64_t Offset() const { return offset_; } // of the record (its RDW) in the file
    std::int64_t Number() const { return number_; } // 1-based
    const std::string& Problem() const { return problem_; }
    const RecordProblem& Issue() const { return issue_; }

private:
    // Bytes available from the read position, at least `wanted` unless the file ends first.
    std::size_t Fill(std::size_t wanted);
    void Consume(std::size_t bytes);
    Status Fail(RecordProblem problem);
    void Note(RecordProblem problem);
    RecordProblem ReadFailure() const;

    DataFile& file_;
    RecordFormat format_;
    std::size_t recordLength_;
    unsigned char pad_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::int64_t position_ = 0; // file offset of buffer_[begin_]
    bool failed_ = false;
    std::string record_;
    std::int64_t offset_ = 0;
    std::int64_t number_ = 0;
    std::string problem_; // issue_ in English
    RecordProblem issue_;
};

} // namespace zembro::decode
