#include "platform/TextFile.h"

#include "platform/Cp932.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {
namespace {

FileFaultInjector& Injector() {
    static FileFaultInjector injector;
    return injector;
}

int InjectedFault(const std::string& path, FileOperation operation) {
    const FileFaultInjector& injector = Injector();
    return injector ? injector(path, operation) : 0;
}

FileError MakeError(int code, const std::string& path, std::string_view what) {
    FileError error;
    error.code = code;
    error.message = path + ": ";
    error.message += what;
    error.message += ": ";
    error.message += std::strerror(code);
    return error;
}

constexpr std::size_t kWriteBufferLimit = 1 << 16;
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

void SetFileFaultInjector(FileFaultInjector injector) {
    Injector() = std::move(injector);
}

TextFileWriter::~TextFileWriter() {
    if (file_ != nullptr) {
        Close();
    }
}

FileError TextFileWriter::Open(const std::string& path, Mode mode) {
    if (file_ != nullptr) {
        Close();
    }
    path_ = path;
    error_ = {};
    used_ = 0;
    if (const int fault = InjectedFault(path, FileOperation::Open)) {
        Fail(fault, "cannot open for writing");
        return error_;
    }
    file_ = std::fopen(path.c_str(), mode == Mode::Create ? "wb" : "ab");
    if (file_ == nullptr) {
        Fail(errno, "cannot open for writing");
    } else {
        // The writer buffers on its own: each flush is one write of the whole buffer.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    return error_;
}

void TextFileWriter::Fail(int code, std::string_view what) {
    if (!error_) {
        error_ = MakeError(code, path_, what);
    }
}

void TextFileWriter::Write(std::u16string_view text) {
    while (file_ != nullptr && !error_) {
        const std::size_t piece = TextPieceLength(text);
        // At most two bytes a code unit, written straight into the room after the waiting bytes.
        if (buffer_.size() < used_ + 2 * piece) {
            buffer_.resize(used_ + 2 * piece + kWriteBufferLimit);
        }
        used_ += EncodeCp932To(text.substr(0, piece), buffer_.data() + used_);
        text.remove_prefix(piece);
        if (used_ >= kWriteBufferLimit) {
            Flush();
        }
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
    if (file_ == nullptr || error_) {
        return;
    }
    if (buffer_.size() < used_ + bytes.size()) {
        buffer_.resize(used_ + bytes.size() + kWriteBufferLimit);
    }
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    if (used_ >= kWriteBufferLimit) {
        Flush();
    }
}

void TextFileWriter::Flush() {
    if (used_ == 0 || file_ == nullptr || error_) {
        used_ = 0;
        return;
    }
    if (const int fault = InjectedFault(path_, FileOperation::Write)) {
        Fail(fault, "cannot write");
    } else if (std::fwrite(buffer_.data(), 1, used_, file_) != used_) {
        Fail(errno != 0 ? errno : EIO, "cannot write");
    }
    used_ = 0;
}

FileError TextFileWriter::Close() {
    if (file_ == nullptr) {
        return error_;
    }
    Flush();
    errno = 0;
    const bool flushed = std::fflush(file_) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed) {
        Fail(flushErrno != 0 ? flushErrno : EIO, "cannot write");
    } else if (!closed) {
        Fail(errno != 0 ? errno : EIO, "cannot close");
    } else if (const int fault = InjectedFault(path_, FileOperation::Close)) {
        Fail(fault, "cannot close");
    }
    return error_;
}

TextLineReader::~TextLineReader() {
    Close();
}

FileError TextLineReader::Open(const std::string& path) {
    Close();
    path_ = path;
    error_ = {};
    end_ = 0;
    pos_ = 0;
    eof_ = false;
    if (const int fault = InjectedFault(path, FileOperation::Open)) {
        error_ = MakeError(fault, path, "cannot open for reading");
        return error_;
    }
    file_ = std::fopen(path.c_str(), "rb");
    if (file_ == nullptr) {
        error_ = MakeError(errno, path, "cannot open for reading");
    }
    return error_;
}

bool TextLineReader::Fill() {
    // Compacts first, so the unread part always starts at index 0 afterwards.
    if (pos_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (eof_ || file_ == nullptr || error_) {
        return false;
    }
    if (const int fault = InjectedFault(path_, FileOperation::Read)) {
        error_ = MakeError(fault, path_, "cannot read");
        eof_ = true;
        return false;
    }
    // The buffer only grows (a line longer than a chunk makes it grow), so it is filled with
    // zeros once, not before every read.
    if (buffer_.size() < end_ + kReadChunk) {
        buffer_.resize(end_ + kReadChunk);
    }
    const std::size_t got = std::fread(buffer_.data() + end_, 1, kReadChunk, file_);
    end_ += got;
    if (got < kReadChunk) {
        if (std::ferror(file_)) {
            error_ = MakeError(errno != 0 ? errno : EIO, path_, "cannot read");
        }
        eof_ = true;
    }
    return got > 0;
}

bool TextLineReader::ReadRawLineView(std::string_view& line) {
    if (file_ == nullptr) {
        return false;
    }
    std::size_t scanFrom = pos_;
    for (;;) {
        const char* const data = buffer_.data();
        const void* found =
            scanFrom < end_ ? std::memchr(data + scanFrom, '\r', end_ - scanFrom) : nullptr;
        if (found != nullptr) {
            const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(found) - data);
            // A CR at the end of the buffer may be the first half of a CR LF: read on first.
            if (cr + 1 == end_ && !eof_) {
                const std::size_t relative = cr - pos_;
                Fill();
                scanFrom = relative;
                continue;
            }
            line = std::string_view(data + pos_, cr - pos_);
            pos_ = cr + 1;
            if (pos_ < end_ && data[pos_] == '\n') {
                ++pos_;
            }
            return true;
        }
        if (eof_) {
            if (pos_ < end_) {
                line = std::string_view(data + pos_, end_ - pos_);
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

bool TextLineReader::AtEnd() {
    if (file_ == nullptr) {
        return true;
    }
    if (pos_ < end_) {
        return false;
    }
    Fill();
    return pos_ >= end_;
}

bool TextLineReader::ReadThrough() {
    if (file_ == nullptr) {
        return !error_;
    }
    pos_ = end_;
    while (Fill()) {
        pos_ = end_;
    }
    pos_ = end_;
    return !error_;
}

void TextLineReader::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    end_ = 0;
    pos_ = 0;
}

FileError ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    if (const int fault = InjectedFault(path, FileOperation::Open)) {
        return MakeError(fault, path, "cannot open for reading");
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return MakeError(errno, path, "cannot open for reading");
    }
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return MakeError(EISDIR, path, "cannot read");
    }
    if (info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        if (const int fault = InjectedFault(path, FileOperation::Read)) {
            std::fclose(file);
            bytes.clear();
            return MakeError(fault, path, "cannot read");
        }
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        if (got < sizeof chunk) {
            break;
        }
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        bytes.clear();
        return MakeError(readErrno != 0 ? readErrno : EIO, path, "cannot read");
    }
    return {};
}

FileError ReplaceWholeFile(const std::string& path, std::string_view bytes) {
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    TextFileWriter writer;
    if (FileError error = writer.Open(temp, TextFileWriter::Mode::Create)) {
        return error;
    }
    writer.WriteBytes(bytes);
    if (FileError error = writer.Close()) {
        ::unlink(temp.c_str());
        return error;
    }
    if (const int fault = InjectedFault(path, FileOperation::Write)) {
        ::unlink(temp.c_str());
        return MakeError(fault, path, "cannot replace");
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return MakeError(code, path, "cannot replace");
    }
    return {};
}

FileError RemoveFile(const std::string& path) {
    if (const int fault = InjectedFault(path, FileOperation::Remove)) {
        return MakeError(fault, path, "cannot delete");
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return MakeError(errno, path, "cannot delete");
    }
    return {};
}

} // namespace zembro::platform
