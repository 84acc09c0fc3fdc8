// The text a file load gives, streamed: the two header lines and the file's contents with
// every line end made CR LF, encoded in code page 932 as Step 1 writes it, produced piece by
// piece while the file is read. zembro-count counts a file this way without ever holding its
// whole text; what it writes is byte for byte the encoding of BuildLoadedSourceTextFromFile.
// Standard input streams the same way as pasted text: UTF-8, no header lines, no mark dropped,
// the bytes of NormaliseLineEnds of its decoding.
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
    // Opens the file anew from its first byte; the automatic encoding choice may read it twice.
    using Opener = std::function<platform::FileError(std::unique_ptr<platform::FileSource>&)>;
    using Writer = std::function<void(std::string_view bytes)>;

    // path: as the first header line names the file. where: how a failure names it. limit: the
    // most bytes the file may hold.
    LoadedSourceStream(std::u16string path, Opener open, std::string where,
                       platform::EncodingChoice choice, int optLinePos1, std::uint64_t limit);
    // A file the user named, as a load opens it: by the bytes of its name (a link followed),
    // at most kMaxUserFileBytes, named in the header line as shown.
    static LoadedSourceStream OfUserFile(const std::string& path, platform::EncodingChoice choice,
                                         int optLinePos1);
    // Pasted text that open gives (opened once: its first piece is read by Prepare, for
    // TextStart, the rest by WriteTo), at most limit bytes.
    static LoadedSourceStream Pasted(Opener open, std::string where, std::uint64_t limit);
    // Standard input so, at most kMaxUserFileBytes.
    static LoadedSourceStream OfStandardInput();

    // Opens the file: one that cannot be opened, or is larger than the limit, fails here.
    platform::FileError Prepare();
    // Settles the automatic choice now, by a pass of its own over the file when the first
    // bytes do not settle it, for a caller that must know the encoding before the text is
    // written (after Prepare). Nothing for a named encoding.
    platform::FileError SettleEncodingFirst();
    // Pasted text (standard input): no header lines, and a text with no bytes is empty.
    bool IsPasted() const { return pasted_; }
    bool IsEmpty() const { return pastedEmpty_; }
    // The lines before the source's own: the two header lines of a loaded file, none pasted.
    std::int32_t HeaderLines() const { return pasted_ ? 0 : 2; }
    // The encoding the file is read in: after Prepare for an encoding the choice names; for the
    // automatic choice, after WriteTo (an ASCII file reads the same in either, as code page 932).
    platform::TextEncoding Encoding() const { return encoding_; }
    // The first header line, the start of the text (none for pasted text).
    std::u16string FirstLine() const;
    // The first length characters of the text (for a file they stand in its first line).
    std::u16string TextStart(std::size_t length) const;

    // Writes the text, after Prepare, in pieces; a failure to read the file ends it early.
    // Under the automatic choice the encoding is settled when the first line that is not ASCII
    // is met, from the bytes at hand when they settle it, else by a second read of the whole
    // file; an ASCII file, or one in code page 932, is read only once.
    platform::FileError WriteTo(const Writer& write);

private:
    // Reads the next piece of at most kPiece bytes into into, adding it to read (the bytes of
    // that pass over the file), or after the end of buffer for the pass that writes.
    platform::FileError ReadPiece(platform::FileSource& source, char* into, std::size_t& got,
                                  std::uint64_t& read) const;
    platform::FileError ReadPiece(platform::FileSource& source, std::string& buffer,
                                  std::size_t& got);
    // The automatic choice, the first time a line (one of atHand_, after lines of ASCII alone)
    // needs the encoding; nothing for a named encoding or once settled.
    platform::FileError SettleEncoding(std::string_view line);
    // The automatic choice from a pass of its own over the whole file.
    platform::FileError SettleEncodingByReading();
    // Writes the lines of bytes, each with CR LF after it; bytes ends right after a line end.
    platform::FileError WriteLines(std::string_view bytes, const Writer& write);
    // The bytes one line (without its end) is written as: the line itself, or encoded_.
    platform::FileError EncodeLine(std::string_view line, std::string_view& out);
    // Writes one line without its end.
    platform::FileError WriteLine(std::string_view line, const Writer& write);

    std::u16string path_;
    Opener open_;
    std::string where_;
    platform::EncodingChoice choice_;
    int optLinePos1_;
    std::uint64_t limit_;
    std::uint64_t read_ = 0;
    platform::TextEncoding encoding_ = platform::TextEncoding::Cp932;
    bool encodingSettled_ = true; // false until the automatic choice is made
    std::string_view atHand_;     // the bytes read and not yet written, from the next line on
    bool atHandEndsFile_ = false; // no bytes of the file follow atHand_
    bool pasted_ = false;
    bool pastedEmpty_ = false;                     // pasted text that Prepare found without a byte
    std::unique_ptr<platform::FileSource> source_; // pasted: opened by Prepare, read once
    std::string start_;                            // pasted: the first piece, read by Prepare
    std::u16string decoded_;                       // scratch of a line that is not ASCII
    std::string encoded_;
};

} // namespace zembro
