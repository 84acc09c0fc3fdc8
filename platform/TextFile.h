// Text files as the program's own files hold them: code page 932, lines ended by CR LF.
// Reading splits at CR LF or at a lone CR; a lone LF stays inside the line.
//
// Failures are values: every operation keeps the first error it met (the errno and a message
// that names the file), and later writes of a failed writer do nothing.
#pragma once

#include "platform/ByteScan.h"
#include "platform/WorkFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zembro::platform {

// Sequential writer of code page 932 text lines, buffered.
class TextFileWriter {
public:
    using Mode = WriteMode;

    TextFileWriter() = default;
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;
    ~TextFileWriter(); // closes, ignoring errors

    // Opens the named file of the store.
    FileError Open(WorkFiles& files, std::string_view name, Mode mode);
    // Opens a file by its path on disk.
    FileError Open(const std::string& path, Mode mode) { return Open(DiskPaths(), path, mode); }
    // Writes to a sink the caller gives (not owned: Close closes it, and it must outlive the
    // writer's use of it); where names it in failures.
    void Open(FileSink& sink, std::string where);
    bool IsOpen() const { return sink_ != nullptr; }

    // Appends text encoded in code page 932 (no line end).
    void Write(std::u16string_view text);
    // Appends text and CR LF.
    void WriteLine(std::u16string_view text);
    // Appends bytes as they are.
    void WriteBytes(std::string_view bytes);
    // Appends bytes and CR LF.
    void WriteLineBytes(std::string_view bytes);
    // Room for up to size bytes after the waiting ones, for a caller that builds a line in
    // place; Commit keeps the first used of them. Null once the writer has failed or closed.
    // Inline, for the lines of a work file. The room is the store's own memory where the store
    // lends it (FileSink::Room), so the bytes are not copied a second time.
    char* Reserve(std::size_t size) {
        if (sink_ != nullptr && !error_ && used_ + size <= capacity_) {
            return base_ + used_;
        }
        return ReserveGrowing(size);
    }
    void Commit(std::size_t used) {
        used_ += used;
        if (used_ >= flushAt_) {
            Flush();
        }
    }

    // Bytes gathered before they are written.
    static constexpr std::size_t kBufferLimit = 1 << 16;

    // Flushes and closes; returns the first error of the writer's life.
    FileError Close();
    const FileError& Error() const { return error_; }
    const std::string& Path() const { return path_; }

private:
    char* ReserveGrowing(std::size_t size);
    void Flush();
    void Fail(FileError error);

    std::unique_ptr<FileSink> sink_;
    std::string path_;
    std::string buffer_; // the writer's own room, kept between flushes
    // The first used_ of capacity_ bytes at base_ are waiting: in buffer_, or in the room the
    // sink lent (lent_), where they are the file's once advanced.
    char* base_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::size_t flushAt_ = kBufferLimit; // waiting bytes that are handed over at once
    bool lent_ = false;
    bool noRoom_ = false; // the sink lends no room: only buffer_ is used
    FileError error_;
};

// Sequential reader of lines of a code page 932 file.
class TextLineReader {
public:
    TextLineReader() = default;
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;
    ~TextLineReader();

    // Opens the named file of the store.
    FileError Open(WorkFiles& files, std::string_view name);
    // Opens the named file for its last reading (WorkFiles::OpenLastReader): a store in memory
    // takes back what has been read for the files still being written.
    FileError OpenForLastRead(WorkFiles& files, std::string_view name);
    // Opens a file by its path on disk.
    FileError Open(const std::string& path) { return Open(DiskPaths(), path); }
    bool IsOpen() const { return source_ != nullptr; }

    // Reads the next line without its line end, as raw code page 932 bytes. Returns false at
    // the end of the file or on a read error (see Error()). A file that ends with a line end
    // has no empty line after it.
    bool ReadRawLine(std::string& line);
    // The same, as a view of the reader's buffer, valid until the next call on the reader.
    bool ReadRawLineView(std::string_view& line) {
        bool ascii;
        return ReadRawLineView(line, ascii);
    }
    // The same, and whether every byte of the line is below 0x80 (found in the same pass).
    // Inline for a line that ends inside the buffer, as nearly every line does.
    bool ReadRawLineView(std::string_view& line, bool& ascii) {
        if (source_ != nullptr && pos_ < end_) {
            const char* const data = data_;
            unsigned high = 0;
            const char* const cr = FindCr(data + pos_, data + end_, high);
            if (cr != nullptr && cr + 1 < data + end_) {
                EndLineAt(static_cast<std::size_t>(cr - data), high, line, ascii);
                return true;
            }
        }
        return ReadRawLineViewRefilling(line, ascii);
    }
    // The same, decoded.
    bool ReadLine(std::u16string& line);
    // True when no more line can be read. Inline while bytes are at hand.
    bool AtEnd() { return source_ == nullptr || pos_ >= end_ ? AtEndRefilling() : false; }
    // Reads the rest of the file without splitting it into lines; false on a read error.
    bool ReadThrough();
    // The next bytes of the file as they come, not split into lines, as a view valid until the
    // next call on the reader. False at the end of the file or on a read error (see Error()).
    bool ReadPiece(std::string_view& piece);

    void Close();
    const FileError& Error() const { return error_; }

private:
    bool Fill();
    // AtEnd once the bytes at hand are read: whether more can be read.
    bool AtEndRefilling();
    // ReadRawLineView at the end of the buffer: reads on until the line is whole.
    bool ReadRawLineViewRefilling(std::string_view& line, bool& ascii);
    // The line from pos_ to the CR at cr, and pos_ past its line end (CR LF or a lone CR).
    void EndLineAt(std::size_t cr, unsigned high, std::string_view& line, bool& ascii) {
        const char* const data = data_;
        line = std::string_view(data + pos_, cr - pos_);
        ascii = high == 0;
        pos_ = cr + 1;
        if (pos_ < end_ && data[pos_] == '\n') {
            ++pos_;
        }
    }

    // The unread part moved to the front of the buffer, with room for room bytes after it.
    void KeepUnreadInBuffer(std::size_t room);
    // Appends the lent bytes of piece up to the end of its first line, and keeps the rest.
    void TakeFirstLineOf(std::string_view piece);
    // The lent bytes to go on with: the rest of the last piece, or the source's next one.
    bool NextLentPiece(std::string_view& piece);

    std::unique_ptr<FileSource> source_;
    // The bytes at hand are [0, end_) of data_, the unread ones [pos_, end_). data_ is the
    // buffer, or a piece the store lent: a lent piece is used where it is, and only a line
    // that goes on past its end is put together in the buffer.
    std::string buffer_;
    const char* data_ = buffer_.data();
    std::size_t end_ = 0;
    std::size_t pos_ = 0;
    std::string_view pending_; // lent bytes after the line put together in the buffer
    bool lends_ = true;        // whether the source may still lend
    bool eof_ = false;
    FileError error_;
    std::string raw_;
};

// Reads a whole file as bytes. A folder, a missing file or a file without read access fails;
// on disk so do a FIFO, a device and, for the program's own files, a link.
FileError ReadWholeFile(WorkFiles& files, std::string_view name, std::string& bytes);
inline FileError ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadWholeFile(DiskPaths(), path, bytes);
}

// The largest file the user may name as a source or a settings file: a larger one, or a
// stream that goes on past it, is refused before it fills the memory.
inline constexpr std::uint64_t kMaxUserFileBytes = std::uint64_t{1} << 30; // 1 GiB

// Reads a file the user named (a source, a settings file) whole: links are followed, but only
// a plain file of at most kMaxUserFileBytes is read.
FileError ReadUserFile(const std::string& path, std::string& bytes);

// Reads standard input to its end, at most kMaxUserFileBytes.
FileError ReadStandardInput(std::string& bytes);

// Standard input as a source read piece by piece (whatever it is: a file, a pipe, a terminal);
// it is named "standard input" in a failure.
std::unique_ptr<FileSource> OpenStandardInput();
inline constexpr std::string_view kStandardInputName = "standard input";

// Writes a whole file in one step (WorkFiles::Replace): through a temporary file beside it and
// a rename, so a crash or a full disk never leaves a half-written file in place of the old one.
FileError ReplaceWholeFile(WorkFiles& files, std::string_view name, std::string_view bytes);
inline FileError ReplaceWholeFile(const std::string& path, std::string_view bytes) {
    return ReplaceWholeFile(DiskPaths(), path, bytes);
}

// Deletes a file; a missing file is no error.
inline FileError RemoveFile(const std::string& path) {
    return DiskPaths().Remove(path);
}

// Splits code page 932 bytes into lines exactly as TextLineReader does.
template <typename F> void ForEachRawLine(std::string_view bytes, F&& onLine) {
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (bytes[i] == '\r') {
            onLine(bytes.substr(start, i - start));
            if (i + 1 < n && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n) {
        onLine(bytes.substr(start));
    }
}

} // namespace zembro::platform
