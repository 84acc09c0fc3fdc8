// The text a file load gives, streamed: the two header lines and the file's contents with
// every line end made CR LF, encoded in code page 932 as Step 1 writes it, produced piece by
// piece while the file is read. zembro-count counts a file this way without ever holding its
// whole text; what it writes is byte for byte the encoding of BuildLoadedSourceTextFromFile.
#pragma once

#include "platform/SourceEncoding.h"
#include "platform/WorkFiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zembro {

class LoadedSourceStream {
public:
    // Opens the file anew from its first byte; the automatic encoding choice reads it twice.
    using Opener = std::function<platform::FileError(std::unique_ptr<platform::FileSource>&)>;
    using Writer = std::function<void(std::string_view bytes)>;

    // path: as the first header line names the file. where: how a failure names it. limit: the
    // most bytes the file may hold.
    LoadedSourceStream(std::u16string path, Opener open, std::string where,
                       platform::EncodingChoice choice, int optLinePos1, std::uint64_t limit);

    // Opens the file and settles the encoding (reading the whole file once for the automatic
    // choice); a file that cannot be opened or read, or is too large, fails here.
    platform::FileError Prepare();
    platform::TextEncoding Encoding() const { return encoding_; }
    // The first header line, the start of the text.
    std::u16string FirstLine() const;

    // Writes the text, after Prepare, in pieces; a failure to read the file ends it early.
    platform::FileError WriteTo(const Writer& write);

private:
    // Reads the next piece of at most kPiece bytes into into, or after the end of buffer.
    platform::FileError ReadPiece(platform::FileSource& source, char* into, std::size_t& got);
    platform::FileError ReadPiece(platform::FileSource& source, std::string& buffer,
                                  std::size_t& got);
    // Writes the lines of bytes, each with CR LF after it; bytes ends right after a line end.
    void WriteLines(std::string_view bytes, const Writer& write);
    // Writes one line without its end.
    void WriteLine(std::string_view line, const Writer& write);

    std::u16string path_;
    Opener open_;
    std::string where_;
    platform::EncodingChoice choice_;
    int optLinePos1_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
    platform::TextEncoding encoding_ = platform::TextEncoding::Cp932;
    std::u16string decoded_; // scratch of a line that is not ASCII
    std::string encoded_;
};

} // namespace zembro
