#include "platform/SpillBuffer.h"

#include "platform/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <unistd.h>

namespace zembro::platform {

namespace {

// The bytes the memory may take beyond its limit before it is written out (a last addition
// passes the limit), and those read back from the file at a time.
constexpr std::size_t kSlack = 64 * 1024;
constexpr std::size_t kReadPiece = 64 * 1024;

// Writes all of bytes to fd; 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        } else if (wrote == 0) {
            return EIO;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

SpillBuffer::~SpillBuffer() {
    CloseFile();
}

void SpillBuffer::CloseFile() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void SpillBuffer::Fail(int code, std::string_view what) {
    if (!error_) {
        error_ = MakeFileError(code, where_, what);
    }
    std::string().swap(memory_);
    CloseFile();
}

void SpillBuffer::MoveToFile() {
    std::string pattern = TemporaryFolder::PathPattern("zembro-spill.");
    where_ = pattern;
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        Fail(errno, "cannot create the temporary file");
        return;
    }
    // Unnamed from now on: closed or not, the file goes with the program.
    ::unlink(pattern.c_str());
    fd_ = fd;
}

void SpillBuffer::Settle() {
    if (error_) {
        memory_.clear();
        return;
    }
    if (memory_.size() < limit_) {
        if (memory_.capacity() < limit_) {
            // Grown once to its limit: growing step by step would copy it and touch new pages
            // each time.
            memory_.reserve(limit_ + kSlack);
        }
        return;
    }
    if (fd_ < 0) {
        MoveToFile();
        if (error_) {
            return;
        }
    }
    if (const int code = WriteAll(fd_, memory_)) {
        Fail(code, "cannot write the temporary file");
        return;
    }
    memory_.clear();
}

FileError SpillBuffer::Drain(const std::function<void(std::string_view)>& write) {
    if (!error_ && fd_ >= 0 && !memory_.empty()) {
        // The last bytes join the file, so that the memory is free to read it back through.
        if (const int code = WriteAll(fd_, memory_)) {
            Fail(code, "cannot write the temporary file");
        }
    }
    if (!error_ && fd_ >= 0) {
        if (::lseek(fd_, 0, SEEK_SET) != 0) {
            Fail(errno, "cannot read the temporary file back");
        } else {
            // Read back through the memory already held: it is spent, and a piece of it stays
            // in the cache until written.
            memory_.resize(kReadPiece);
            std::string& piece = memory_;
            for (;;) {
                const ssize_t got = ::read(fd_, piece.data(), piece.size());
                if (got > 0) {
                    write(std::string_view(piece.data(), static_cast<std::size_t>(got)));
                } else if (got == 0) {
                    break;
                } else if (errno != EINTR) {
                    Fail(errno, "cannot read the temporary file back");
                    break;
                }
            }
        }
        CloseFile();
        memory_.clear();
    }
    if (!error_ && !memory_.empty()) {
        write(memory_);
    }
    memory_.clear();
    FileError error = std::move(error_);
    error_ = {};
    return error;
}

} // namespace zembro::platform
