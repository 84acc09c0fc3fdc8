#include "platform/TextFile.h"

#include "platform/Cp932.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {
namespace {

constexpr std::size_t kWriteBufferLimit = TextFileWriter::kBufferLimit;
constexpr std::size_t kReadChunk = 1 << 16;

// Code units of text encoded before the buffer is flushed, so a large text (the whole source
// box) never needs a buffer of twice its size. A surrogate pair stays in one piece: it encodes
// as one "?".
std::size_t TextPieceLength(std::u16string_view text) {
    if (text.size() <= kWriteBufferLimit) {
        return text.size();
    }
    const char16_t last = text[kWriteBufferLimit - 1];
    return last >= 0xD800 && last <= 0xDBFF ? kWriteBufferLimit + 1 : kWriteBufferLimit;
}

} // namespace

TextFileWriter::~TextFileWriter() {
    if (sink_ != nullptr) {
        Close();
    }
}

FileError TextFileWriter::Open(WorkFiles& files, std::string_view name, Mode mode) {
    if (sink_ != nullptr) {
        Close();
    }
    path_ = files.Where(name);
    error_ = {};
    base_ = nullptr;
    capacity_ = 0;
    used_ = 0;
    flushAt_ = kWriteBufferLimit;
    lent_ = false;
    noRoom_ = false;
    Fail(files.OpenWriter(name, mode, sink_));
    return error_;
}

namespace {

// A sink the caller keeps, written through.
class BorrowedSink final : public FileSink {
public:
    explicit BorrowedSink(FileSink& sink) : sink_(sink) {}
    FileError Write(std::string_view bytes) override { return sink_.Write(bytes); }
    FileError Close() override { return sink_.Close(); }

private:
    FileSink& sink_;
};

} // namespace

void TextFileWriter::Open(FileSink& sink, std::string where) {
    if (sink_ != nullptr) {
        Close();
    }
    path_ = std::move(where);
    error_ = {};
    used_ = 0;
    sink_ = std::make_unique<BorrowedSink>(sink);
}

void TextFileWriter::Fail(FileError error) {
    if (!error_ && error) {
        error_ = std::move(error);
    }
}

void TextFileWriter::Write(std::u16string_view text) {
    while (sink_ != nullptr && !error_) {
        const std::size_t piece = TextPieceLength(text);
        // At most two bytes a code unit, written straight into the room after the waiting bytes.
        char* const room = Reserve(2 * piece);
        if (room == nullptr) {
            return;
        }
        Commit(EncodeCp932To(text.substr(0, piece), room));
        text.remove_prefix(piece);
        if (text.empty()) {
            return;
        }
    }
}

void TextFileWriter::WriteLine(std::u16string_view text) {
    Write(text);
    WriteBytes("\r\n");
}

void TextFileWriter::WriteBytes(std::string_view bytes) {
    if (sink_ == nullptr || error_) {
        return;
    }
    // A piece as large as half the buffer goes out as it is, after what waits, without a copy
    // into the buffer (a streamed source's pieces of lines).
    if (bytes.size() >= kWriteBufferLimit / 2) {
        Flush();
        if (!error_) {
            Fail(sink_->Write(bytes));
        }
        return;
    }
    char* const room = Reserve(bytes.size());
    std::memcpy(room, bytes.data(), bytes.size());
    Commit(bytes.size());
}

void TextFileWriter::WriteLineBytes(std::string_view bytes) {
    char* const room = Reserve(bytes.size() + 2);
    if (room == nullptr) {
        return;
    }
    std::memcpy(room, bytes.data(), bytes.size());
    room[bytes.size()] = '\r';
    room[bytes.size() + 1] = '\n';
    Commit(bytes.size() + 2);
}

char* TextFileWriter::ReserveGrowing(std::size_t size) {
    if (sink_ == nullptr || error_) {
        return nullptr;
    }
    if (lent_) {
        Flush(); // the rest of the lent room is too small: the next room is asked for
    }
    if (used_ == 0 && !noRoom_) {
        const std::span<char> room = sink_->Room();
        if (room.size() >= size) {
            base_ = room.data();
            capacity_ = room.size();
            flushAt_ = capacity_;
            lent_ = true;
            return base_;
        }
        // Room too small for these bytes (they go on past the store's block): they are put
        // together in the buffer and handed over at once, after which room is lent again. A
        // store that lends none is not asked again.
        noRoom_ = room.empty();
        flushAt_ = noRoom_ ? kWriteBufferLimit : 1;
    }
    if (buffer_.size() < used_ + size) {
        buffer_.resize(used_ + size + kWriteBufferLimit);
    }
    base_ = buffer_.data();
    capacity_ = buffer_.size();
    return base_ + used_;
}

void TextFileWriter::Flush() {
    if (sink_ != nullptr && !error_ && used_ != 0) {
        if (lent_) {
            sink_->Advance(used_); // the bytes are already in place
        } else {
            Fail(sink_->Write(std::string_view(base_, used_))); // one write of the whole buffer
        }
    }
    used_ = 0;
    if (!noRoom_) {
        // The next bytes go to the room the sink lends then (a direct Write may come first).
        lent_ = false;
        capacity_ = 0;
    }
}

FileError TextFileWriter::Close() {
    if (sink_ == nullptr) {
        return error_;
    }
    Flush();
    FileError closed = sink_->Close();
    sink_.reset();
    Fail(std::move(closed));
    return error_;
}

TextLineReader::~TextLineReader() {
    Close();
}

FileError TextLineReader::Open(WorkFiles& files, std::string_view name) {
    Close();
    error_ = files.OpenReader(name, source_);
    eof_ = false;
    return error_;
}

FileError TextLineReader::OpenForLastRead(WorkFiles& files, std::string_view name) {
    Close();
    error_ = files.OpenLastReader(name, source_);
    eof_ = false;
    return error_;
}

bool TextLineReader::Fill() {
    // Afterwards the unread part always starts at index 0.
    std::string_view piece;
    if (pos_ == end_ && NextLentPiece(piece)) {
        data_ = piece.data(); // nothing is left over: the piece is used where it is
        end_ = piece.size();
        pos_ = 0;
        return true;
    }
    KeepUnreadInBuffer(0);
    if (NextLentPiece(piece)) {
        TakeFirstLineOf(piece);
        return true;
    }
    if (eof_ || source_ == nullptr || error_) {
        return false;
    }
    // The buffer only grows (a line longer than a chunk makes it grow), so it is filled with
    // zeros once, not before every read.
    KeepUnreadInBuffer(kReadChunk);
    std::size_t got = 0;
    error_ = source_->Read(buffer_.data() + end_, kReadChunk, got);
    end_ += got;
    if (got < kReadChunk || error_) {
        eof_ = true;
    }
    return got > 0;
}

bool TextLineReader::NextLentPiece(std::string_view& piece) {
    if (!pending_.empty()) {
        piece = pending_;
        pending_ = {};
        return true;
    }
    if (!lends_ || eof_ || source_ == nullptr || error_) {
        return false;
    }
    if (!source_->Lend(piece)) {
        lends_ = false; // read from here on
        return false;
    }
    if (piece.empty()) {
        eof_ = true;
        return false;
    }
    return true;
}

void TextLineReader::KeepUnreadInBuffer(std::size_t room) {
    const std::size_t left = end_ - pos_;
    if (data_ != buffer_.data()) {
        if (buffer_.size() < left + room) {
            buffer_.resize(left + room);
        }
        std::memcpy(buffer_.data(), data_ + pos_, left);
    } else {
        if (pos_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + pos_, left);
        }
        if (buffer_.size() < left + room) {
            buffer_.resize(left + room);
        }
    }
    data_ = buffer_.data();
    end_ = left;
    pos_ = 0;
}

void TextLineReader::TakeFirstLineOf(std::string_view piece) {
    std::size_t take = piece.size();
    if (const void* cr = std::memchr(piece.data(), '\r', piece.size()); cr != nullptr) {
        take = static_cast<std::size_t>(static_cast<const char*>(cr) - piece.data()) + 1;
        if (take < piece.size() && piece[take] == '\n') {
            ++take;
        }
    }
    if (buffer_.size() < end_ + take) {
        buffer_.resize(end_ + take);
    }
    std::memcpy(buffer_.data() + end_, piece.data(), take);
    data_ = buffer_.data();
    end_ += take;
    pending_ = piece.substr(take);
}

bool TextLineReader::ReadRawLineViewRefilling(std::string_view& line, bool& ascii) {
    if (source_ == nullptr) {
        return false;
    }
    // Each byte of the line is looked at once, also across a refill of the buffer.
    unsigned high = 0;
    std::size_t scanFrom = pos_;
    for (;;) {
        const char* const data = data_;
        const char* const found =
            scanFrom < end_ ? FindCr(data + scanFrom, data + end_, high) : nullptr;
        if (found != nullptr) {
            const std::size_t cr = static_cast<std::size_t>(found - data);
            // A CR at the end of the buffer may be the first half of a CR LF: read on first.
            if (cr + 1 == end_ && !eof_) {
                const std::size_t relative = cr - pos_;
                Fill();
                scanFrom = relative;
                continue;
            }
            EndLineAt(cr, high, line, ascii);
            return true;
        }
        if (eof_) {
            if (pos_ < end_) {
                line = std::string_view(data + pos_, end_ - pos_);
                ascii = high == 0;
                pos_ = end_;
                return true;
            }
            return false;
        }
        const std::size_t scanned = end_ - pos_;
        Fill();
        scanFrom = scanned;
    }
}

bool TextLineReader::ReadRawLine(std::string& line) {
    std::string_view view;
    if (!ReadRawLineView(view)) {
        return false;
    }
    line.assign(view);
    return true;
}

bool TextLineReader::ReadLine(std::u16string& line) {
    std::string_view raw;
    if (!ReadRawLineView(raw)) {
        return false;
    }
    // Never more characters than bytes. The line is only made longer when it must be, and a
    // shorter result only moves its end, so a run of lines fills nothing with zeros.
    if (line.size() < raw.size()) {
        line.resize(raw.size());
    }
    line.resize(DecodeCp932To(raw, line.data()));
    return true;
}

bool TextLineReader::AtEndRefilling() {
    if (source_ == nullptr) {
        return true;
    }
    if (pos_ < end_) {
        return false;
    }
    Fill();
    return pos_ >= end_;
}

bool TextLineReader::ReadThrough() {
    if (source_ == nullptr) {
        return !error_;
    }
    pos_ = end_;
    while (Fill()) {
        pos_ = end_;
    }
    pos_ = end_;
    return !error_;
}

bool TextLineReader::ReadPiece(std::string_view& piece) {
    if (source_ == nullptr) {
        return false;
    }
    if (pos_ >= end_) {
        pos_ = end_;
        if (!Fill()) {
            return false;
        }
    }
    piece = std::string_view(data_ + pos_, end_ - pos_);
    pos_ = end_;
    return true;
}

void TextLineReader::Close() {
    source_.reset();
    data_ = buffer_.data();
    end_ = 0;
    pos_ = 0;
    pending_ = {};
    lends_ = true;
}

namespace {

// Reads the whole source into bytes, at most limit of them: more is a failure, so a file that
// grows while it is read cannot make the read go on without end.
FileError ReadAll(FileSource& source, std::string_view where, std::string& bytes,
                  std::uint64_t limit) {
    constexpr std::size_t kFirstChunk = 1 << 12;
    constexpr std::size_t kLargestChunk = 1 << 20;
    if (source.SizeHint() > limit) {
        return MakeFileError(EFBIG, where, "cannot read",
                             std::to_string(source.SizeHint()) + " bytes, more than the " +
                                 std::to_string(limit) + " allowed");
    }
    // A file of known size is asked for one byte more than it holds, so one read takes it
    // whole and finds its end, and the buffer is held once and filled with zeros no further
    // than that; a file of unknown size (or none), or one that grew, goes on in chunks that
    // start small and double.
    const std::size_t hint = source.SizeHint();
    std::size_t room = hint > 0 ? hint + 1 : kFirstChunk;
    bytes.reserve(room);
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + room);
        std::size_t got = 0;
        FileError error = source.Read(bytes.data() + start, room, got);
        bytes.resize(start + got);
        if (error) {
            bytes.clear();
            return error;
        }
        if (bytes.size() > limit) {
            bytes.clear();
            return MakeFileError(EFBIG, where, "cannot read",
                                 "more than the " + std::to_string(limit) + " bytes allowed");
        }
        if (got < room) {
            return {};
        }
        room = std::min(std::max(room, kFirstChunk) * 2, kLargestChunk);
    }
}

FileError ReadWholeFileUpTo(WorkFiles& files, std::string_view name, std::string& bytes,
                            std::uint64_t limit) {
    bytes.clear();
    std::unique_ptr<FileSource> source;
    if (FileError error = files.OpenReader(name, source)) {
        return error;
    }
    return ReadAll(*source, files.Where(name), bytes, limit);
}

// Standard input as a source: whatever it is (a file, a pipe, a terminal), read to its end.
class StandardInput final : public FileSource {
public:
    FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
        return ReadDescriptor(STDIN_FILENO, kStandardInputName, buffer, room, got);
    }
};

} // namespace

FileError ReadWholeFile(WorkFiles& files, std::string_view name, std::string& bytes) {
    return ReadWholeFileUpTo(files, name, bytes, UINT64_MAX);
}

FileError ReadUserFile(const std::string& path, std::string& bytes) {
    return ReadWholeFileUpTo(UserPaths(), path, bytes, kMaxUserFileBytes);
}

FileError ReadStandardInput(std::string& bytes) {
    bytes.clear();
    StandardInput input;
    return ReadAll(input, kStandardInputName, bytes, kMaxUserFileBytes);
}

std::unique_ptr<FileSource> OpenStandardInput() {
    return std::make_unique<StandardInput>();
}

FileError ReplaceWholeFile(WorkFiles& files, std::string_view name, std::string_view bytes) {
    return files.Replace(name, bytes);
}

} // namespace zembro::platform
