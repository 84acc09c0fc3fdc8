// Bytes put aside until they can be written: held in memory up to a limit and past it in a
// temporary file of their own under $TMPDIR (or /tmp). The file has no name from the moment it
// is made, so nothing is left behind, whatever ends the program.
#pragma once

#include "platform/WorkFiles.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zembro::platform {

class SpillBuffer {
public:
    explicit SpillBuffer(std::size_t memoryLimit) : limit_(memoryLimit) {}
    ~SpillBuffer();
    SpillBuffer(const SpillBuffer&) = delete;
    SpillBuffer& operator=(const SpillBuffer&) = delete;

    // After a failure nothing more is kept; Drain reports it.
    void Append(std::string_view bytes) {
        memory_ += bytes;
        Settle();
    }
    // For bytes made in place: the memory they are appended to, and Settle after each addition.
    std::string& Memory() { return memory_; }
    void Settle();
    // Gives write every byte put aside, in order, in pieces, and empties the buffer for the
    // next use; the first failure of the file, if any.
    FileError Drain(const std::function<void(std::string_view)>& write);
    // A write to the file has failed: Drain will give nothing but the failure.
    bool Failed() const { return static_cast<bool>(error_); }
    bool UsesFile() const { return fd_ >= 0; }

private:
    void MoveToFile();
    void Fail(int code, std::string_view what);
    void CloseFile();

    std::size_t limit_;
    std::string memory_;
    int fd_ = -1;
    std::string where_; // the file's path when it was made, for a message
    FileError error_;
};

} // namespace zembro::platform
