#include "platform/WorkFiles.h"

#include "platform/Program.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {

FileError MakeFileError(int code, std::string_view where, std::string_view what) {
    FileError error;
    error.code = code;
    error.message.assign(where);
    error.message += ": ";
    error.message += what;
    error.message += ": ";
    error.message += std::strerror(code);
    return error;
}

namespace {

class DiskSource final : public FileSource {
public:
    DiskSource(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
        struct stat info {};
        if (fstat(fileno(file_), &info) == 0) {
            isFolder_ = S_ISDIR(info.st_mode);
            if (info.st_size > 0) {
                size_ = static_cast<std::size_t>(info.st_size);
            }
        }
    }
    ~DiskSource() override { std::fclose(file_); }
    DiskSource(const DiskSource&) = delete;
    DiskSource& operator=(const DiskSource&) = delete;

    FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
        got = 0;
        if (isFolder_) {
            return MakeFileError(EISDIR, path_, "cannot read");
        }
        errno = 0;
        got = std::fread(buffer, 1, room, file_);
        if (got < room && std::ferror(file_)) {
            return MakeFileError(errno != 0 ? errno : EIO, path_, "cannot read");
        }
        return {};
    }
    std::size_t SizeHint() const override { return size_; }

private:
    std::FILE* file_;
    std::string path_;
    std::size_t size_ = 0;
    bool isFolder_ = false;
};

class DiskSink final : public FileSink {
public:
    DiskSink(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {
        // The writers buffer on their own: each write is one system call.
        std::setvbuf(file_, nullptr, _IONBF, 0);
    }
    ~DiskSink() override {
        if (file_ != nullptr) {
            std::fclose(file_);
        }
    }
    DiskSink(const DiskSink&) = delete;
    DiskSink& operator=(const DiskSink&) = delete;

    FileError Write(std::string_view bytes) override {
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            return MakeFileError(errno != 0 ? errno : EIO, path_, "cannot write");
        }
        return {};
    }
    FileError Close() override {
        errno = 0;
        const bool flushed = std::fflush(file_) == 0;
        const int flushErrno = errno;
        const bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!flushed) {
            return MakeFileError(flushErrno != 0 ? flushErrno : EIO, path_, "cannot write");
        }
        if (!closed) {
            return MakeFileError(errno != 0 ? errno : EIO, path_, "cannot close");
        }
        return {};
    }

private:
    std::FILE* file_;
    std::string path_;
};

} // namespace

DiskFiles::DiskFiles(std::string folder) : folder_(std::move(folder)) {}

std::string DiskFiles::PathOf(std::string_view name) const {
    if (folder_.empty()) {
        return std::string(name);
    }
    std::string path = AddTrailingBackslash(folder_);
    path += name;
    return path;
}

FileError DiskFiles::OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) {
    source.reset();
    std::string path = PathOf(name);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return MakeFileError(errno, path, "cannot open for reading");
    }
    source = std::make_unique<DiskSource>(file, std::move(path));
    return {};
}

FileError DiskFiles::OpenWriter(std::string_view name, WriteMode mode,
                                std::unique_ptr<FileSink>& sink) {
    sink.reset();
    std::string path = PathOf(name);
    std::FILE* file = std::fopen(path.c_str(), mode == WriteMode::Create ? "wb" : "ab");
    if (file == nullptr) {
        return MakeFileError(errno, path, "cannot open for writing");
    }
    sink = std::make_unique<DiskSink>(file, std::move(path));
    return {};
}

FileError DiskFiles::Remove(std::string_view name) {
    const std::string path = PathOf(name);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return MakeFileError(errno, path, "cannot delete");
    }
    return {};
}

FileError DiskFiles::Rename(std::string_view from, std::string_view to) {
    const std::string target = PathOf(to);
    if (std::rename(PathOf(from).c_str(), target.c_str()) != 0) {
        return MakeFileError(errno, target, "cannot replace");
    }
    return {};
}

bool DiskFiles::Exists(std::string_view name) {
    struct stat info {};
    return ::stat(PathOf(name).c_str(), &info) == 0;
}

WorkFiles& DiskPaths() {
    static DiskFiles paths;
    return paths;
}

} // namespace zembro::platform
