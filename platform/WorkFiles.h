// Where the program's own files live: a store of named files that a run opens a reader or a
// writer on, or removes. The program uses the store on disk (a folder); zembro-count may count
// in memory; tests use a store in memory or one that fails on demand. Nothing that writes
// through a store knows which one it has.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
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
// The same with a reason of its own in place of the system's: "where: what: reason".
FileError MakeFileError(int code, std::string_view where, std::string_view what,
                        std::string_view reason);

enum class WriteMode { Create, Append };

// Whether a store on disk goes through a symbolic link at a file's own name. The program's own
// files (work files, Zembro.log, ZembroList.txt, Zembro.ini) never do: a link planted at one
// of those names would make a run overwrite, or read without end, whatever it points to. Only
// files the user names are followed.
enum class LinkRule { Follow, Refuse };

// The bytes of one file, read from the start.
class FileSource {
public:
    virtual ~FileSource() = default;
    // Reads up to room bytes into buffer; got below room means the end of the file.
    virtual FileError Read(char* buffer, std::size_t room, std::size_t& got) = 0;
    // The size of the file when the store knows it cheaply, else 0 (a hint for buffers).
    virtual std::size_t SizeHint() const { return 0; }
    // The next bytes of the file where the store holds them in memory, without a copy; they
    // stay valid while the source lives, and an empty piece is the end of the file. False when
    // the bytes from here on must be read with Read (a store that holds no memory of its own).
    virtual bool Lend(std::string_view& piece) {
        (void)piece;
        return false;
    }
};

// FileSource::Read over an open descriptor: up to room bytes into buffer, got below room at
// its end; an interrupted read is tried again. where names the file in the error.
FileError ReadDescriptor(int fd, std::string_view where, char* buffer, std::size_t room,
                         std::size_t& got);

// The bytes written to one file, in order.
class FileSink {
public:
    virtual ~FileSink() = default;
    virtual FileError Write(std::string_view bytes) = 0;
    // Room in the store's own memory just after the bytes written, where a writer may put the
    // next bytes itself rather than hand them over to be copied; empty when the store has none
    // to lend (then Write). The first used bytes put there become the file's with Advance;
    // Write or Close ends the loan of what was not advanced.
    virtual std::span<char> Room() { return {}; }
    virtual void Advance(std::size_t used) { (void)used; }
    // Ends the file; a sink is closed once, and a destructor closes one left open.
    virtual FileError Close() = 0;
};

class WorkFiles {
public:
    virtual ~WorkFiles() = default;

    virtual FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) = 0;
    // Opens the file for its last reading, after which it is only removed: a store that holds
    // it in memory may take back what the reader has passed for its other files, so a piece
    // it lent stays valid only until the next is taken. Here it is OpenReader.
    virtual FileError OpenLastReader(std::string_view name, std::unique_ptr<FileSource>& source) {
        return OpenReader(name, source);
    }
    virtual FileError OpenWriter(std::string_view name, WriteMode mode,
                                 std::unique_ptr<FileSink>& sink) = 0;
    // A missing file is no error.
    virtual FileError Remove(std::string_view name) = 0;
    // Puts the file from in the place of to, in one step.
    virtual FileError Rename(std::string_view from, std::string_view to) = 0;
    // Writes the whole file anew so that it is the old file or the new one at every moment,
    // never a part: here through a temporary file beside it and a rename.
    virtual FileError Replace(std::string_view name, std::string_view bytes);
    virtual bool Exists(std::string_view name) = 0;
    // How a message names the file (a path for a store on disk).
    virtual std::string Where(std::string_view name) const { return std::string(name); }
};

// The files of a folder on disk: a name is a file of that folder. With an empty folder a name
// is a path of its own. Only plain files are read (a FIFO, a device or a folder is refused
// before anything is read); with LinkRule::Refuse a link at a name is neither read, written
// nor replaced, and the error says so.
class DiskFiles final : public WorkFiles {
public:
    explicit DiskFiles(std::string folder = {}, LinkRule links = LinkRule::Refuse);

    const std::string& Folder() const { return folder_; }
    std::string PathOf(std::string_view name) const;

    FileError OpenReader(std::string_view name, std::unique_ptr<FileSource>& source) override;
    FileError OpenWriter(std::string_view name, WriteMode mode,
                         std::unique_ptr<FileSink>& sink) override;
    FileError Remove(std::string_view name) override;
    FileError Rename(std::string_view from, std::string_view to) override;
    // Into a new file of an unguessable name in the same folder (created with O_EXCL, never
    // through a link), which keeps the old file's mode and is synced to the disk before the
    // rename. What killed replaces of the same file left behind is removed first, and nothing
    // else.
    FileError Replace(std::string_view name, std::string_view bytes) override;
    bool Exists(std::string_view name) override;
    std::string Where(std::string_view name) const override { return PathOf(name); }

private:
    std::string folder_;
    LinkRule links_;
};

// The disk with names taken as paths, for the program's own files named by their path (the
// settings file, the log at start-up): no link is followed.
WorkFiles& DiskPaths();

// The disk with names taken as paths, links followed: for files named by the user or the
// command line (sources, a settings file given to zembro-count).
WorkFiles& UserPaths();

} // namespace zembro::platform
