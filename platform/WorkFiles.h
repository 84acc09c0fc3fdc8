// Where the program's own files live: a store of named files that a run opens a reader or a
// writer on, or removes. The program uses the store on disk (a folder); zembro-count may count
// in memory; tests use a store in memory or one that fails on demand. Nothing that writes
// through a store knows which one it has.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zembro::platform {

struct FileError {
    int code = 0;        // errno of the failed call, 0 when nothing failed
    std::string message; // UTF-8, names the file and the failure

    explicit operator bool() const { return code != 0; }
};

// The failure of an operation on a file: "where: what: the system's reason".
FileError MakeFileError(int code, std::string_view where, std::string_view what);

enum class WriteMode { Create, Append };

// The bytes of one file, read from the start.
class FileSource {
public:
    virtual ~FileSource() = default;
    // Reads up to room bytes into buffer; got below room means the end of the file.
    virtual FileError Read(char* buffer, std::size_t room, std::size_t& got) = 0;
    // The size of the file when the store knows it cheaply, else 0 (a hint for buffers).
    virtual std::size_t SizeHint() const { return 0; }
};

// The bytes written to one file, in order.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual FileError Write(std::string_view bytes) = 0;
    // Ends the file; a sink is closed once, and a destructor closes one left open.
    virtual FileError Close() = 0;
};

class WorkFiles {
public:
    virtual ~WorkFiles() = default;

    virtual FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) = 0;
    virtual FileError OpenWriter(std::string_view name, WriteMode mode,
                                 std::unique_ptr<FileSink>& sink) = 0;
    // A missing file is no error.
    virtual FileError Remove(std::string_view name) = 0;
    // Puts the file from in the place of to, in one step.
    virtual FileError Rename(std::string_view from, std::string_view to) = 0;
    virtual bool Exists(std::string_view name) = 0;
    // How a message names the file (a path for a store on disk).
    virtual std::string Where(std::string_view name) const { return std::string(name); }
};

// The files of a folder on disk: a name is a file of that folder. With an empty folder a name
// is a path of its own.
class DiskFiles final : public WorkFiles {
public:
    explicit DiskFiles(std::string folder = {});

    const std::string& Folder() const { return folder_; }
    std::string PathOf(std::string_view name) const;

    FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) override;
    FileError OpenWriter(std::string_view name, WriteMode mode,
                         std::unique_ptr<FileSink>& sink) override;
    FileError Remove(std::string_view name) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    bool Exists(std::string_view name) override;
    std::string Where(std::string_view name) const override { return PathOf(name); }

private:
    std::string folder_;
};

// The disk with names taken as paths: for files named by the user or the command line.
WorkFiles& DiskPaths();

} // namespace zembro::platform
