#include "platform/WorkFiles.h"

#include "platform/Program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {

FileError MakeFileError(int code, std::string_view where, std::string_view what) {
    return MakeFileError(code, where, what, std::strerror(code));
}

FileError MakeFileError(int code, std::string_view where, std::string_view what,
                        std::string_view reason) {
    FileError error;
    error.code = code;
    error.message.assign(where);
    error.message += ": ";
    error.message += what;
    error.message += ": ";
    error.message += reason;
    return error;
}

FileError ReadDescriptor(int fd, std::string_view where, char* buffer, std::size_t room,
                         std::size_t& got) {
    got = 0;
    while (got < room) {
        const ssize_t n = ::read(fd, buffer + got, room - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return MakeFileError(errno, where, "cannot read");
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return {};
}

namespace {

constexpr std::string_view kLinkRefused = "it is a symbolic link, which is not followed";
// A second name of the same file (a hard link) planted at one of the program's names would let
// a run write or truncate the file it shares, as a symbolic link would.
constexpr std::string_view kHardLinkRefused =
    "it has more than one link (a hard link to another file), which is not followed";

// The error of an open that failed. An open that does not follow a link fails with ELOOP when
// the name is one; that is said in words, since "too many levels of symbolic links" is not
// what happened.
FileError OpenError(int code, const std::string& path, std::string_view what) {
    struct stat info {};
    if (code == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return MakeFileError(code, path, what, kLinkRefused);
    }
    return MakeFileError(code, path, what);
}

std::string_view KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a plain file";
}

void DropNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}

class DiskSource final : public FileSource {
public:
    DiskSource(int fd, std::string path, std::size_t size)
        : fd_(fd), path_(std::move(path)), size_(size) {}
    ~DiskSource() override { ::close(fd_); }
    DiskSource(const DiskSource&) = delete;
    DiskSource& operator=(const DiskSource&) = delete;

    FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
        return ReadDescriptor(fd_, path_, buffer, room, got);
    }
    std::size_t SizeHint() const override { return size_; }

private:
    int fd_;
    std::string path_;
    std::size_t size_;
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

// ---- Replacing a file on disk ----

// The temporary file of a replace is the file's name, this mark and six random letters or
// digits: no other program can guess the name of the next one.
constexpr std::string_view kReplaceMark = ".tmp-";
constexpr std::size_t kRandomLetters = 6;

std::string RandomLetters() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[kRandomLetters] = {};
    std::size_t got = 0;
    while (got < sizeof random) {
        const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break; // the letters are then less random, but O_EXCL still keeps the file ours
        }
        got += static_cast<std::size_t>(n);
    }
    std::string letters;
    for (const unsigned char r : random) {
        letters += kLetters[r % (sizeof kLetters - 1)];
    }
    return letters;
}

// Creates a file that did not exist, named prefix and six random letters or digits, in the
// given mode (less the umask). Returns its descriptor, or -1 with errno set.
int CreateUniqueFile(const std::string& prefix, mode_t mode, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = prefix + RandomLetters();
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool IsLiveProcess(std::string_view digits) {
    if (digits.empty() || digits.size() > 10) {
        return false;
    }
    const long long pid = std::strtoll(std::string(digits).c_str(), nullptr, 10);
    if (pid <= 0 || pid > 0x7FFFFFFF) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// A temporary file that a killed replace of name left behind: one of this version (the mark
// and six letters or digits) or of earlier ones (".tmp" and the saver's process number).
bool IsLeftoverReplacement(std::string_view entry, std::string_view name) {
    if (!entry.starts_with(name)) {
        return false;
    }
    std::string_view rest = entry.substr(name.size());
    if (rest.starts_with(kReplaceMark) && rest.size() == kReplaceMark.size() + kRandomLetters) {
        rest.remove_prefix(kReplaceMark.size());
        return std::all_of(rest.begin(), rest.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        });
    }
    if (!rest.starts_with(".tmp") || rest.size() == 4) {
        return false;
    }
    rest.remove_prefix(4);
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // An earlier version named its file after its process: one that still runs may be saving.
    return !IsLiveProcess(rest);
}

std::string FolderOf(const std::string& folder) {
    return folder.empty() ? std::string(".") : folder;
}

// Removes what killed replaces of the file left in its folder. A replace holds a lock on its
// temporary file until the rename, so the file of a replace under way is left alone; so is
// every file of another name, and anything that is not a plain file.
void RemoveLeftoverReplacements(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(FolderOf(folder).c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsLeftoverReplacement(entry->d_name, name)) {
            continue;
        }
        const std::string path = folder + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

enum class ReplaceStep { Done, Failed, TemporaryVanished };

// One attempt of DiskFiles::Replace on path, whose folder (with its separator, or "") and own
// name are given.
ReplaceStep TryReplace(const std::string& path, const std::string& folder, const std::string& name,
                       std::string_view bytes, LinkRule links, FileError& error) {
    struct stat old {};
    bool hasOld = ::lstat(path.c_str(), &old) == 0;
    if (hasOld && S_ISLNK(old.st_mode)) {
        if (links == LinkRule::Refuse) {
            error = MakeFileError(ELOOP, path, "cannot replace", kLinkRefused);
            return ReplaceStep::Failed;
        }
        hasOld = ::stat(path.c_str(), &old) == 0;
    }
    if (hasOld && !S_ISREG(old.st_mode)) {
        std::string reason = "it is ";
        reason += S_ISDIR(old.st_mode) ? std::string_view("a folder") : KindOf(old.st_mode);
        error = MakeFileError(EINVAL, path, "cannot replace", reason);
        return ReplaceStep::Failed;
    }
    if (hasOld && links == LinkRule::Refuse && old.st_nlink > 1) {
        error = MakeFileError(EMLINK, path, "cannot replace", kHardLinkRefused);
        return ReplaceStep::Failed;
    }
    // The rename would replace a read-only file; like the profile writer, a replace refuses.
    if (hasOld && ::access(path.c_str(), W_OK) != 0) {
        error = MakeFileError(EACCES, path, "cannot replace", "the file is read-only");
        return ReplaceStep::Failed;
    }
    std::string temp;
    const std::string prefix = folder + name + std::string(kReplaceMark);
    // A new file gets the mode any new file gets; a replaced one keeps its own.
    const int fd = CreateUniqueFile(prefix, hasOld ? S_IRUSR | S_IWUSR : 0666, temp);
    if (fd < 0) {
        error = MakeFileError(errno, path, "cannot create a temporary file beside it");
        return ReplaceStep::Failed;
    }
    const auto fail = [&](FileError failure) {
        ::unlink(temp.c_str());
        ::close(fd);
        error = std::move(failure);
        return ReplaceStep::Failed;
    };
    // Held until the rename, so the clean-up of another copy leaves this file alone.
    ::flock(fd, LOCK_EX);
    if (hasOld && ::fchmod(fd, old.st_mode & 07777) != 0) {
        return fail(MakeFileError(errno, temp, "cannot take the mode of the file it replaces"));
    }
    if (!WriteAll(fd, bytes)) {
        return fail(MakeFileError(errno, temp, "cannot write"));
    }
    // The bytes are on the disk before the name points to them: a crash just after the
    // rename finds the new file whole.
    if (::fsync(fd) != 0) {
        return fail(MakeFileError(errno, temp, "cannot write"));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int code = errno;
        if (code == ENOENT && ::access(FolderOf(folder).c_str(), F_OK) == 0) {
            // The clean-up of another copy took the file in the moment before it was locked.
            ::close(fd);
            return ReplaceStep::TemporaryVanished;
        }
        return fail(MakeFileError(code, path, "cannot replace"));
    }
    ::close(fd);
    // The rename itself is kept by syncing the folder; a file system that cannot is no error.
    const int folderFd = ::open(FolderOf(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return ReplaceStep::Done;
}

} // namespace

FileError WorkFiles::Replace(std::string_view name, std::string_view bytes) {
    std::string temp(name);
    temp += kReplaceMark;
    temp += RandomLetters();
    std::unique_ptr<FileSink> sink;
    if (FileError error = OpenWriter(temp, WriteMode::Create, sink)) {
        return error;
    }
    FileError error = sink->Write(bytes);
    if (FileError closed = sink->Close(); !error) {
        error = std::move(closed);
    }
    sink.reset();
    if (!error) {
        error = Rename(temp, name);
    }
    if (error) {
        Remove(temp);
    }
    return error;
}

DiskFiles::DiskFiles(std::string folder, LinkRule links)
    : folder_(std::move(folder)), links_(links) {}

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
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; its kind is then refused.
    const int flags =
        O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links_ == LinkRule::Refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        return OpenError(errno, path, "cannot open for reading");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return MakeFileError(code, path, "cannot open for reading");
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return MakeFileError(EISDIR, path, "cannot read");
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        std::string reason = "it is ";
        reason += KindOf(info.st_mode);
        reason += ", and only plain files are read";
        return MakeFileError(EINVAL, path, "cannot read", reason);
    }
    if (links_ == LinkRule::Refuse && info.st_nlink > 1) {
        ::close(fd);
        return MakeFileError(EMLINK, path, "cannot open for reading", kHardLinkRefused);
    }
    DropNonBlocking(fd);
    source = std::make_unique<DiskSource>(
        fd, std::move(path), static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    return {};
}

FileError DiskFiles::OpenWriter(std::string_view name, WriteMode mode,
                                std::unique_ptr<FileSink>& sink) {
    sink.reset();
    std::string path = PathOf(name);
    // A FIFO at the name must not hold the run until someone reads it: the open does not
    // wait, and the writes that follow do.
    // Under LinkRule::Refuse the file is cut only once it is known to have no other name.
    const bool refuse = links_ == LinkRule::Refuse;
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | (refuse ? O_NOFOLLOW : 0) |
                      (mode == WriteMode::Create ? (refuse ? 0 : O_TRUNC) : O_APPEND);
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        return OpenError(errno, path, "cannot open for writing");
    }
    if (refuse) {
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            const int code = errno;
            ::close(fd);
            return MakeFileError(code, path, "cannot open for writing");
        }
        if (info.st_nlink > 1) {
            ::close(fd);
            return MakeFileError(EMLINK, path, "cannot open for writing", kHardLinkRefused);
        }
        if (mode == WriteMode::Create && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
            const int code = errno;
            ::close(fd);
            return MakeFileError(code, path, "cannot open for writing");
        }
    }
    DropNonBlocking(fd);
    std::FILE* file = ::fdopen(fd, mode == WriteMode::Create ? "wb" : "ab");
    if (file == nullptr) {
        const int code = errno;
        ::close(fd);
        return MakeFileError(code, path, "cannot open for writing");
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

FileError DiskFiles::Replace(std::string_view name, std::string_view bytes) {
    const std::string path = PathOf(name);
    const std::size_t cut = path.rfind(kPathSeparator);
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string own = path.substr(folder.size());
    RemoveLeftoverReplacements(folder, own);
    FileError error;
    // Another attempt only when the clean-up of another copy took the temporary file away.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (TryReplace(path, folder, own, bytes, links_, error) != ReplaceStep::TemporaryVanished) {
            return error;
        }
    }
    return MakeFileError(ENOENT, path, "cannot replace");
}

bool DiskFiles::Exists(std::string_view name) {
    struct stat info {};
    return ::stat(PathOf(name).c_str(), &info) == 0;
}

WorkFiles& DiskPaths() {
    static DiskFiles paths;
    return paths;
}

WorkFiles& UserPaths() {
    static DiskFiles paths({}, LinkRule::Follow);
    return paths;
}

} // namespace zembro::platform
