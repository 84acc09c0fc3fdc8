#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {

namespace {

constexpr std::string_view kOpenFailed = "cannot open the lock file";

// Opens the lock file without following a link and without waiting on a FIFO. One the user
// cannot write (another user's, in a shared folder) is opened for reading: flock works on it
// all the same, and nothing is ever written to the file.
int OpenLockFile(const std::string& path, FileError& error) {
    constexpr int kCommon = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kCommon, 0644);
    if (fd >= 0) {
        return fd;
    }
    const int writeErrno = errno;
    if (writeErrno != ELOOP) {
        fd = ::open(path.c_str(), O_RDONLY | kCommon);
        if (fd >= 0) {
            return fd;
        }
    }
    // A file that is not there tells less than why it could not be made.
    const int code = (writeErrno == ELOOP || errno == ENOENT) ? writeErrno : errno;
    struct stat info {};
    if (code == ELOOP && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        error =
            MakeFileError(code, path, kOpenFailed, "it is a symbolic link, which is not followed");
    } else {
        error = MakeFileError(code, path, kOpenFailed);
    }
    return -1;
}

} // namespace

FileLock::FileLock(const std::string& path) {
    fd_ = OpenLockFile(path, error_);
    if (fd_ < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        error_ = MakeFileError(EINVAL, path, kOpenFailed, "it is not a plain file");
        ::close(fd_);
        fd_ = -1;
        return;
    }
    if (info.st_nlink > 1) {
        // A hard link planted at the name, as a symbolic link would be: refused.
        error_ = MakeFileError(EMLINK, path, kOpenFailed,
                               "it has more than one link (a hard link to another file), which "
                               "is not followed");
        ::close(fd_);
        fd_ = -1;
        return;
    }
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = MakeFileError(errno, path, "cannot lock");
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
}

} // namespace zembro::platform
