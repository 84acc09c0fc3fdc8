// An exclusive lock on a file, held for the lifetime of the object. Two copies of the program
// that count in the same folder share its work files; the lock makes them take turns.
#pragma once

#include "platform/TextFile.h"

#include <string>

namespace zembro::platform {

class FileLock {
public:
    // Waits until the lock on path (created when missing) is held. A lock that cannot be
    // taken (the file cannot be created) is reported by Error() and holds nothing.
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
