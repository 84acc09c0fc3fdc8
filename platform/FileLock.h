// An exclusive lock on a file, held for the lifetime of the object. Two copies of the program
// that count in the same folder share its work files; the lock makes them take turns.
#pragma once

#include "platform/TextFile.h"

#include <string>

namespace zembro::platform {

class FileLock {
public:
    // Waits until the lock on path (created when missing) is held. A lock file the user cannot
    // write is locked through a descriptor opened for reading. A lock that cannot be taken (no
    // file can be opened, a link or anything but a plain file is at the path) is reported by
    // Error() and holds nothing: the caller must then not touch the shared files.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsHeld() const { return fd_ >= 0; }
    const FileError& Error() const { return error_; }

private:
    int fd_ = -1;
    FileError error_;
};

// The lock file of the work files in a program folder.
inline constexpr const char* kWorkLockName = "Zembro.lock";

} // namespace zembro::platform
