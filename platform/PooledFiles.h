// A store in memory for a run that writes its files, reads them back and is gone: zembro-count.
// On a virtual machine every fresh page costs a trap, and a file written to disk costs the kernel
// a page of cache per 4 KB and a copy each way; here a file is a chain of 64 KB blocks cut from
// 2 MB slabs that the kernel is asked to back with huge pages, lent to a reader where they lie,
// and a removed file's blocks go to the next one. Past a budget of slabs a file goes on in the
// store it overflows to (a folder on disk), so the memory a run holds stays bounded whatever the
// size of its input.
#pragma once

#include "platform/WorkFiles.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::platform {

class PooledFiles final : public WorkFiles {
public:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    static constexpr std::size_t kSlabSize = 2 * 1024 * 1024;

    // budget: the bytes of slabs the store may hold; overflow takes what does not fit, under
    // the same names. Sources and sinks opened on the store must end before it does.
    PooledFiles(WorkFiles& overflow, std::size_t budget);
    ~PooledFiles() override;
    PooledFiles(const PooledFiles&) = delete;
    PooledFiles& operator=(const PooledFiles&) = delete;

    // A reader sees the blocks a file had when it was opened, then what overflowed of it.
    FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) override;
    // The same, and each block the reader has passed goes back to the pool for the files still
    // being written; it lends at most kLastReadPiece bytes at a time. A file read so cannot be
    // opened again, only removed or made anew.
    FileError OpenLastReader(std::string_view name, std::unique_ptr<FileSource>& source) override;
    static constexpr std::size_t kLastReadPiece = 4 * kBlockSize;
    FileError OpenWriter(std::string_view name, WriteMode mode,
                         std::unique_ptr<FileSink>& sink) override;
    FileError Remove(std::string_view name) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    bool Exists(std::string_view name) override;
    std::string Where(std::string_view name) const override { return overflow_.Where(name); }

    // Writes the file whole to the overflow store under its name and lets go of it, so what a
    // run leaves behind lies where the overflow store keeps its files. A file not held is no
    // error; one that has had its last reading has lost bytes: it is removed there instead.
    FileError MoveToOverflow(std::string_view name);

    // The bytes of slabs taken from the system so far (never more than the budget).
    std::size_t SlabBytes() const;

    // Defined with the sources and sinks in PooledFiles.cpp.
    struct Pool;
    struct File;

private:
    WorkFiles& overflow_;
    std::shared_ptr<Pool> pool_;
    std::map<std::string, std::shared_ptr<File>, std::less<>> files_;
};

} // namespace zembro::platform
