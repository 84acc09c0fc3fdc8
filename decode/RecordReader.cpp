/*
 * Cuts a data file into records of three formats through a buffer filled by positioned reads.
 * Next() asks Fill() for bytes, copies a record out of the buffer and lets Consume() move the
 * buffer index and the file offset on together. A failure sets a flag that stops further reading
 * until StartAt() clears it. Problems travel as a kind with figures, and a single function words
 * them in English.
 */
#include "decode/RecordReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::decode {

namespace {

// Both lookups below search this one table, so a name and its format stay paired. Names match in
// lower case only.
constexpr std::array<std::pair<std::string_view, RecordFormat>, 3> kFormatNames = {
    {{"fixed", RecordFormat::Fixed},
     {"variable", RecordFormat::Variable},
     {"line", RecordFormat::Line}}};

// The reads go by this many bytes at a time.
constexpr std::size_t kReadBlock = 1 << 20;

std::string Decimal(std::int64_t value) {
    return std::to_string(value);
}

} // namespace

std::string_view RecordFormatName(RecordFormat format) {
    for (const auto& [name, value] : kFormatNames) {
        if (value == format) {
            return name;
        }
    }
    return "";
}

std::optional<RecordFormat> RecordFormatFromName(std::string_view name) {
    for (const auto& [text, value] : kFormatNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

// fd_ stays open when Open() fails after ::open succeeded; it is closed here.
DataFile::~DataFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string DataFile::Open(const std::string& path) {
    const auto failed = [this](int code) {
        errorNumber_ = code;
        return std::string(std::strerror(code));
    };
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        return failed(errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        return failed(errno);
    }
    // Opening a directory read-only succeeds, so it has to be refused here and not at the first
    // read.
    if (S_ISDIR(info.st_mode)) {
        return failed(EISDIR);
    }
    size_ = static_cast<std::int64_t>(info.st_size);
    return {};
}

// pread may give fewer bytes than asked, so it is repeated until the buffer is full or it returns
// 0 at the file's end. An interrupted call is tried again. An error after some bytes still returns
// -1, and those bytes do not count.
std::int64_t DataFile::ReadInto(std::int64_t offset, char* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd_, data + done, size - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            errorNumber_ = errno;
            error_ = std::strerror(errno);
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool DataFile::ReadAt(std::int64_t offset, std::size_t size, std::string& out) {
    out.resize(size);
    const std::int64_t got = ReadInto(offset, out.data(), size);
    if (got < 0) {
        out.clear();
        return false;
    }
    out.resize(static_cast<std::size_t>(got));
    return true;
}

RecordReader::RecordReader(DataFile& file, RecordFormat format, std::int64_t recordLength,
                           unsigned char padByte)
    : file_(file), format_(format), recordLength_(static_cast<std::size_t>(recordLength)),
      pad_(padByte) {}

// Gives fewer bytes than wanted both at the file's end and on a read error; callers test failed_
// to tell them apart. Nothing is consumed, so a second call with a larger size counts from the
// same byte. The buffer may move or grow, which makes earlier pointers into it stale.
std::size_t RecordReader::Fill(std::size_t wanted) {
    if (end_ - begin_ >= wanted || failed_) {
        return end_ - begin_;
    }
    // With the unread bytes moved to the front, end_ is their count and position_ + end_ is the
    // file offset of the next byte to read.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    const std::size_t room = std::max(wanted, kReadBlock);
    if (buffer_.size() < room) {
        buffer_.resize(room);
    }
    // Each read asks for all the room left, not just for what is wanted, so that later small
    // records come from memory.
    while (end_ < wanted) {
        const std::int64_t got = file_.ReadInto(position_ + static_cast<std::int64_t>(end_),
                                                buffer_.data() + end_, buffer_.size() - end_);
        if (got < 0) {
            failed_ = true;
            break;
        }
        if (got == 0) {
            break;
        }
        end_ += static_cast<std::size_t>(got);
    }
    return end_ - begin_;
}

void RecordReader::Consume(std::size_t bytes) {
    begin_ += bytes;
    position_ += static_cast<std::int64_t>(bytes);
}

RecordProblem MakeRecordProblem(RecordProblem::Kind kind, std::int64_t offset, std::int64_t bytes,
                                std::int64_t expected) {
    RecordProblem problem;
    problem.kind = kind;
    problem.offset = offset;
    problem.bytes = bytes;
    problem.expected = expected;
    return problem;
}

std::string DescribeRecordProblem(const RecordProblem& problem) {
    using Kind = RecordProblem::Kind;
    const std::string at = Decimal(problem.offset);
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::ShortLastRecord:
        return "the last record has " + Decimal(problem.bytes) + " bytes of " +
               Decimal(problem.expected);
    case Kind::LongLine:
        return "the line has " + Decimal(problem.bytes) + " bytes, more than the record's " +
               Decimal(problem.expected);
    case Kind::LongRecord:
        return "the record has " + Decimal(problem.bytes) + " bytes, its items take " +
               Decimal(problem.expected);
    case Kind::ReadError:
        return "cannot read the file at offset " + at + ": " + problem.errorText;
    case Kind::RdwCut:
        return "the file ends inside the RDW at offset " + at;
    case Kind::BadRdw:
        return "bad RDW " + problem.rdw + " at offset " + at;
    case Kind::RdwPastEnd:
        return "the RDW at offset " + at + " gives " + Decimal(problem.bytes) +
               " bytes, the file ends after " + Decimal(problem.expected);
    }
    return {};
}

// The text is made first, because the move empties the problem's strings.
void RecordReader::Note(RecordProblem problem) {
    problem_ = DescribeRecordProblem(problem);
    issue_ = std::move(problem);
}

RecordReader::Status RecordReader::Fail(RecordProblem problem) {
    Note(std::move(problem));
    failed_ = true;
    return Status::Failed;
}

// position_ is the first byte not yet consumed, which can lie before the byte where the read
// failed.
RecordProblem RecordReader::ReadFailure() const {
    RecordProblem problem;
    problem.kind = RecordProblem::Kind::ReadError;
    problem.offset = position_;
    problem.errorNumber = file_.ErrorNumber();
    problem.errorText = file_.Error();
    return problem;
}

// Leaves the reader just before record first, so that the next Next() returns it. For fixed
// records of 80 bytes, first = 4 sets the position to 240 and number_ to 3.
RecordReader::Status RecordReader::SkipTo(std::int64_t first) {
    if (first <= 1) {
        return Status::Record;
    }
    if (format_ == RecordFormat::Fixed) {
        position_ = (first - 1) * static_cast<std::int64_t>(recordLength_);
        begin_ = end_ = 0;
        number_ = first - 1;
        return position_ < file_.Size() ? Status::Record : Status::End;
    }
    while (number_ < first - 1) {
        const Status status = Next();
        if (status != Status::Record) {
            return status;
        }
    }
    return Status::Record;
}

// The buffered bytes belong to the old position and are dropped. Clearing failed_ lets a reader be
// used again after a failure.
void RecordReader::StartAt(std::int64_t offset, std::int64_t numberBefore) {
    position_ = offset;
    begin_ = end_ = 0;
    number_ = numberBefore;
    failed_ = false;
}

RecordReader::Status RecordReader::Next() {
    problem_.clear();
    issue_ = {};
    record_.clear();
    if (failed_) {
        return Status::Failed;
    }
    // Taken before Consume() moves position_, so it stays the start of the record, or of its RDW.
    offset_ = position_;
    switch (format_) {
    case RecordFormat::Fixed: {
        const std::size_t length = std::max<std::size_t>(recordLength_, 1);
        const std::size_t available = Fill(length);
        if (failed_) {
            return Fail(ReadFailure());
        }
        if (available == 0) {
            return Status::End;
        }
        const std::size_t take = std::min(available, length);
        record_.assign(buffer_.data() + begin_, take);
        Consume(take);
        ++number_;
        // The short record keeps its real length and is still returned as a record: 200 bytes in
        // records of 80 end with one of 40 and this note.
        if (take < length) {
            Note(MakeRecordProblem(RecordProblem::Kind::ShortLastRecord, offset_,
                                   static_cast<std::int64_t>(take),
                                   static_cast<std::int64_t>(length)));
        }
        return Status::Record;
    }
    case RecordFormat::Variable: {
        const std::size_t available = Fill(4);
        if (failed_) {
            return Fail(ReadFailure());
        }
        if (available == 0) {
            return Status::End;
        }
        // Read as unsigned, so that a byte of 0x80 or more does not turn negative in the length.
        const auto* rdw = reinterpret_cast<const unsigned char*>(buffer_.data() + begin_);
        if (available < 4) {
            return Fail(MakeRecordProblem(RecordProblem::Kind::RdwCut, position_));
        }
        // Bytes 00 54 00 00 give 84: the RDW's own 4 and 80 of data. A length of exactly 4 is
        // valid and gives an empty record.
        const std::size_t length = (static_cast<std::size_t>(rdw[0]) << 8) | rdw[1];
        if (length < 4 || rdw[2] != 0 || rdw[3] != 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", rdw[0], rdw[1], rdw[2], rdw[3]);
            RecordProblem problem = MakeRecordProblem(RecordProblem::Kind::BadRdw, position_);
            problem.rdw = hex;
            return Fail(std::move(problem));
        }
        // The RDW is not consumed yet, so length covers it and the data together. rdw must not be
        // used after this call, which may move the buffer.
        if (Fill(length) < length) {
            if (failed_) {
                return Fail(ReadFailure());
            }
            return Fail(MakeRecordProblem(RecordProblem::Kind::RdwPastEnd, position_,
                                          static_cast<std::int64_t>(length),
                                          static_cast<std::int64_t>(end_ - begin_)));
        }
        record_.assign(buffer_.data() + begin_ + 4, length - 4);
        Consume(length);
        ++number_;
        return Status::Record;
    }
    case RecordFormat::Line: {
        // The line up to LF; what lies beyond the record's length is counted, not kept.
        const std::size_t cap = recordLength_ + 1; // one more, to see a CR before the LF
        std::size_t lineBytes = 0;
        char last = 0;
        bool ended = false;
        while (!ended) {
            const std::size_t available = Fill(1);
            if (failed_) {
                return Fail(ReadFailure());
            }
            if (available == 0) {
                break;
            }
            const char* start = buffer_.data() + begin_;
            const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
            const std::size_t take =
                lf == nullptr ? available : static_cast<std::size_t>(lf - start);
            // When the LF is the first byte of a block, take is 0 and last keeps the byte before
            // it, so a CR LF split between two blocks is still seen.
            if (take > 0) {
                last = start[take - 1];
            }
            // record_ never grows beyond cap, so the subtraction cannot wrap; a very long line
            // costs no more memory than the buffer and cap bytes.
            record_.append(start, std::min(take, cap - record_.size()));
            lineBytes += take;
            Consume(take);
            if (lf != nullptr) {
                Consume(1);
                ended = true;
            }
        }
        // An empty line that has its LF is a record, and so is a last line without one. Only a
        // file with no bytes left gives End.
        if (!ended && lineBytes == 0) {
            return Status::End;
        }
        // With a record length of 3, ABC CR LF counts 4 bytes, then 3 without the CR, and so is
        // not reported as too long.
        if (lineBytes > 0 && last == '\r') {
            --lineBytes;
            record_.resize(std::min(record_.size(), lineBytes));
        }
        record_.resize(std::min(record_.size(), recordLength_));
        ++number_;
        if (lineBytes > recordLength_) {
            Note(MakeRecordProblem(RecordProblem::Kind::LongLine, offset_,
                                   static_cast<std::int64_t>(lineBytes),
                                   static_cast<std::int64_t>(recordLength_)));
        }
        // A short line is filled up to the record length, so each Line record has exactly
        // recordLength_ bytes.
        record_.resize(recordLength_, static_cast<char>(pad_));
        return Status::Record;
    }
    }
    return Status::End;
}

} // namespace zembro::decode
