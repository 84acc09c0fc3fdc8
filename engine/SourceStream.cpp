#include "engine/SourceStream.h"

#include "engine/SourceText.h"
#include "platform/ByteScan.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zembro {

namespace {

constexpr std::size_t kPiece = 1 << 16;

// The end of the last whole line in bytes (just after its line end), so that what follows is
// an unfinished line; a CR at the very end may be the first half of a CR LF and waits, unless
// the file ends there. Only bytes from scanFrom on can hold a line end not yet taken (the
// unfinished line before them has none), so a long line is not scanned again and again.
std::size_t EndOfWholeLines(std::string_view bytes, std::size_t scanFrom, bool atEnd) {
    std::size_t end = bytes.size();
    if (!atEnd && end > scanFrom && bytes[end - 1] == '\r') {
        --end; // held back with the unfinished line
    }
    for (std::size_t i = end; i > scanFrom; --i) {
        if (bytes[i - 1] == '\r' || bytes[i - 1] == '\n') {
            return i;
        }
    }
    return 0;
}

} // namespace

LoadedSourceStream::LoadedSourceStream(std::u16string path, Opener open, std::string where,
                                       platform::EncodingChoice choice, int optLinePos1,
                                       std::uint64_t limit)
    : path_(std::move(path)), open_(std::move(open)), where_(std::move(where)), choice_(choice),
      optLinePos1_(optLinePos1), limit_(limit) {}

platform::FileError LoadedSourceStream::ReadPiece(platform::FileSource& source, char* into,
                                                  std::size_t& got, std::uint64_t& read) const {
    got = 0;
    platform::FileError error = source.Read(into, kPiece, got);
    if (error) {
        return error;
    }
    read += got;
    if (read > limit_) {
        return platform::MakeFileError(EFBIG, where_, "cannot read",
                                       "more than the " + std::to_string(limit_) +
                                           " bytes allowed");
    }
    return {};
}

platform::FileError LoadedSourceStream::ReadPiece(platform::FileSource& source, std::string& buffer,
                                                  std::size_t& got) {
    const std::size_t start = buffer.size();
    buffer.resize(start + kPiece);
    platform::FileError error = ReadPiece(source, buffer.data() + start, got, read_);
    buffer.resize(start + got);
    return error;
}

platform::FileError LoadedSourceStream::Prepare() {
    std::unique_ptr<platform::FileSource> source;
    if (platform::FileError error = open_(source)) {
        return error;
    }
    if (pasted_) {
        // Read once, as it comes: the first piece now, for the start of the text.
        read_ = 0;
        std::size_t got = 0;
        encoding_ = platform::TextEncoding::Utf8;
        source_ = std::move(source);
        platform::FileError error = ReadPiece(*source_, start_, got);
        pastedEmpty_ = !error && start_.empty();
        return error;
    }
    if (source->SizeHint() > limit_) {
        return platform::MakeFileError(EFBIG, where_, "cannot read",
                                       std::to_string(source->SizeHint()) +
                                           " bytes, more than the " + std::to_string(limit_) +
                                           " allowed");
    }
    switch (choice_) {
    case platform::EncodingChoice::Cp932:
        encoding_ = platform::TextEncoding::Cp932;
        break;
    case platform::EncodingChoice::Utf8:
        encoding_ = platform::TextEncoding::Utf8;
        break;
    case platform::EncodingChoice::Auto:
        encoding_ = platform::TextEncoding::Cp932; // what an ASCII file is read as
        encodingSettled_ = false;
        break;
    }
    return {};
}

platform::FileError LoadedSourceStream::SettleEncoding(std::string_view line) {
    if (encodingSettled_) {
        return {};
    }
    encodingSettled_ = true;
    // Every byte before the line was ASCII, and the file has no mark: one ASCII byte stands for
    // them all. The bytes at hand from the line on mostly settle the choice (a code page 932
    // file shows itself at its first double-byte character), or are the rest of the file.
    platform::EncodingDetector detector;
    detector.Feed("\n");
    detector.Feed(atHand_.substr(static_cast<std::size_t>(line.data() - atHand_.data())));
    if (detector.IsVerdictFinal() || atHandEndsFile_) {
        encoding_ = detector.Verdict();
        return {};
    }
    // Otherwise the choice needs every byte.
    return SettleEncodingByReading();
}

platform::FileError LoadedSourceStream::SettleEncodingByReading() {
    // A pass of its own over the whole file, beside the one that writes. The pieces are only
    // looked at: one buffer, never filled with zeros.
    encodingSettled_ = true;
    std::unique_ptr<platform::FileSource> source;
    if (platform::FileError error = open_(source)) {
        return error;
    }
    platform::EncodingDetector detector;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    std::uint64_t read = 0;
    for (;;) {
        std::size_t got = 0;
        if (platform::FileError error = ReadPiece(*source, piece.get(), got, read)) {
            return error;
        }
        detector.Feed(std::string_view(piece.get(), got));
        if (got < kPiece || detector.IsVerdictFinal()) {
            break;
        }
    }
    encoding_ = detector.Verdict();
    return {};
}

platform::FileError LoadedSourceStream::SettleEncodingFirst() {
    return encodingSettled_ ? platform::FileError{} : SettleEncodingByReading();
}

std::u16string LoadedSourceStream::FirstLine() const {
    return pasted_ ? std::u16string() : LoadedFileHeaderLine(path_, optLinePos1_);
}

std::u16string LoadedSourceStream::TextStart(std::size_t length) const {
    // Pasted text starts with its first piece; a character cut at the piece's end only comes
    // after more characters than a start is asked for.
    std::u16string start =
        pasted_ ? NormaliseLineEnds(platform::Utf16FromUtf8(start_)) : FirstLine();
    start.resize(std::min(start.size(), length));
    return start;
}

LoadedSourceStream LoadedSourceStream::OfUserFile(const std::string& path,
                                                  platform::EncodingChoice choice,
                                                  int optLinePos1) {
    return LoadedSourceStream(
        platform::DecodeFileNameForDisplay(path),
        [path](std::unique_ptr<platform::FileSource>& source) {
            return platform::UserPaths().OpenReader(path, source);
        },
        platform::UserPaths().Where(path), choice, optLinePos1, platform::kMaxUserFileBytes);
}

LoadedSourceStream LoadedSourceStream::Pasted(Opener open, std::string where, std::uint64_t limit) {
    LoadedSourceStream stream(std::u16string(), std::move(open), std::move(where),
                              platform::EncodingChoice::Utf8, 0, limit);
    stream.pasted_ = true;
    return stream;
}

LoadedSourceStream LoadedSourceStream::OfStandardInput() {
    return Pasted(
        [](std::unique_ptr<platform::FileSource>& source) {
            source = platform::OpenStandardInput();
            return platform::FileError{};
        },
        std::string(platform::kStandardInputName), platform::kMaxUserFileBytes);
}

platform::FileError LoadedSourceStream::EncodeLine(std::string_view line, std::string_view& out) {
    if (platform::IsAscii(line)) {
        out = line; // ASCII reads and writes as itself in either encoding
        return {};
    }
    if (platform::FileError error = SettleEncoding(line)) {
        return error;
    }
    encoded_.clear();
    if (encoding_ == platform::TextEncoding::Cp932) {
        if (platform::Cp932RecodesToItself(line)) {
            out = line; // as nearly every code page 932 line does: no copy to make
            return {};
        }
        platform::AppendRecodedCp932(line, encoded_);
    } else {
        decoded_.clear();
        platform::AppendDecodedText(line, encoding_, decoded_);
        platform::AppendCp932(decoded_, encoded_);
    }
    out = encoded_;
    return {};
}

platform::FileError LoadedSourceStream::WriteLine(std::string_view line, const Writer& write) {
    std::string_view out;
    if (platform::FileError error = EncodeLine(line, out)) {
        return error;
    }
    write(out);
    return {};
}

platform::FileError LoadedSourceStream::WriteLines(std::string_view bytes, const Writer& write) {
    if (platform::IsAsciiWithCrLfLines(bytes)) {
        write(bytes); // the lines are already as they are written
        return {};
    }
    // Line by line; the lines that end in CR LF and are written as they are read (ASCII, and
    // code page 932 that encodes back to itself) still go out together, between the others.
    std::size_t asIs = 0; // where the lines not yet written start
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = platform::FindLineEnd(bytes, start);
        const bool crLf = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n';
        const std::size_t next = end + (crLf ? 2 : 1);
        const std::string_view line = bytes.substr(start, end - start);
        std::string_view out = line;
        if (!crLf || !platform::IsAscii(line)) {
            if (platform::FileError error = EncodeLine(line, out)) {
                return error;
            }
        }
        if (!crLf || (out.data() != line.data() && out != line)) {
            if (asIs < start) {
                write(bytes.substr(asIs, start - asIs));
            }
            write(out);
            write("\r\n");
            asIs = next;
        }
        start = next;
    }
    if (asIs < start) {
        write(bytes.substr(asIs, start - asIs));
    }
    return {};
}

platform::FileError LoadedSourceStream::WriteTo(const Writer& write) {
    std::unique_ptr<platform::FileSource> source;
    std::string buffer; // an unfinished line, then the piece read after it
    bool first = true;  // a mark may still be looked for
    bool startTaken = true;
    if (pasted_) {
        // Pasted text has no header lines, and a mark at its start is a character of it.
        source = std::move(source_);
        buffer = std::move(start_);
        start_.clear();
        first = false;
        startTaken = false;
    } else {
        std::u16string header = LoadedFileHeaderLine(path_, optLinePos1_);
        header += u"\r\n";
        header += platform::RulerText;
        header += u"\r\n";
        write(platform::EncodeCp932(header));
        if (platform::FileError error = open_(source)) {
            return error;
        }
        read_ = 0;
    }
    if (!source) {
        return platform::MakeFileError(EBADF, where_, "cannot read", "already read");
    }
    for (;;) {
        // The unfinished line kept from the last piece holds no line end but perhaps its last
        // byte, a CR held back.
        std::size_t kept = buffer.size();
        std::size_t got = 0;
        if (!startTaken) {
            startTaken = true; // the piece Prepare read
            kept = 0;
            got = buffer.size();
        } else if (platform::FileError error = ReadPiece(*source, buffer, got)) {
            return error;
        }
        const bool atEnd = got < kPiece;
        std::size_t from = 0;
        if (first && (buffer.size() >= platform::kUtf8Mark.size() || atEnd)) {
            first = false;
            if (std::string_view(buffer).starts_with(platform::kUtf8Mark)) {
                if (!encodingSettled_) {
                    encodingSettled_ = true; // the mark settles the automatic choice
                    encoding_ = platform::TextEncoding::Utf8;
                }
                if (encoding_ == platform::TextEncoding::Utf8) {
                    from = platform::kUtf8Mark.size();
                }
            }
        } else if (first) {
            continue; // too few bytes yet to tell a mark
        }
        const std::string_view rest = std::string_view(buffer).substr(from);
        const std::size_t scanFrom = kept > from + 1 ? kept - from - 1 : 0;
        const std::size_t whole = EndOfWholeLines(rest, scanFrom, atEnd);
        atHand_ = rest;
        atHandEndsFile_ = atEnd;
        if (platform::FileError error = WriteLines(rest.substr(0, whole), write)) {
            return error;
        }
        if (atEnd) {
            return WriteLine(rest.substr(whole), write); // the last line has no end of its own
        }
        buffer.erase(0, from + whole);
    }
}

} // namespace zembro
