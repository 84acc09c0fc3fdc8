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
    buffer_.clear();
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
        AppendCp932(text.substr(0, piece), buffer_);
        text.remove_prefix(piece);
        if (buffer_.size() >= kWriteBufferLimit) {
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
    buffer_ += bytes;
    if (buffer_.size() >= kWriteBufferLimit) {
        Flush();
    }
}

void TextFileWriter::Flush() {
    if (buffer_.empty() || file_ == nullptr || error_) {
        buffer_.clear();
        return;
    }
    if (const int fault = InjectedFault(path_, FileOperation::Write)) {
        Fail(fault, "cannot write");
    } else if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
        Fail(errno != 0 ? errno : EIO, "cannot write");
    }
    buffer_.clear();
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
    buffer_.clear();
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
        buffer_.erase(0, pos_);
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
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kReadChunk);
    const std::size_t got = std::fread(buffer_.data() + old, 1, kReadChunk, file_);
    buffer_.resize(old + got);
    if (got < kReadChunk) {
        if (std::ferror(file_)) {
            error_ = MakeError(errno != 0 ? errno : EIO, path_, "cannot read");
        }
        eof_ = true;
    }
    return got > 0;
}

bool TextLineReader::ReadRawLine(std::string& line) {
    if (file_ == nullptr) {
        return false;
    }
    std::size_t scanFrom = pos_;
    for (;;) {
        const std::size_t cr = buffer_.find('\r', scanFrom);
        if (cr != std::string::npos) {
            // A CR at the end of the buffer may be the first half of a CR LF: read on first.
            if (cr + 1 == buffer_.size() && !eof_) {
                const std::size_t relative = cr - pos_;
                Fill();
                scanFrom = relative;
                continue;
            }
            line.assign(buffer_, pos_, cr - pos_);
            pos_ = cr + 1;
            if (pos_ < buffer_.size() && buffer_[pos_] == '\n') {
                ++pos_;
            }
            return true;
        }
        if (eof_) {
            if (pos_ < buffer_.size()) {
                line.assign(buffer_, pos_, std::string::npos);
                pos_ = buffer_.size();
                return true;
            }
            return false;
        }
        const std::size_t scanned = buffer_.size() - pos_;
        Fill();
        scanFrom = scanned;
    }
}

bool TextLineReader::ReadLine(std::u16string& line) {
    if (!ReadRawLine(raw_)) {
        return false;
    }
    line.clear();
    AppendDecodedCp932(raw_, line);
    return true;
}

bool TextLineReader::AtEnd() {
    if (file_ == nullptr) {
        return true;
    }
    if (pos_ < buffer_.size()) {
        return false;
    }
    Fill();
    return pos_ >= buffer_.size();
}

void TextLineReader::Close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    buffer_.clear();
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
