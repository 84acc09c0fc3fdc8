#include "engine/SourceStream.h"

#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace zembro {

namespace {

constexpr std::size_t kPiece = 1 << 16;

bool IsAscii(std::string_view bytes) {
    // Ored together without stopping early, so the check runs several bytes a step.
    unsigned char ored = 0;
    for (const char byte : bytes) {
        ored |= static_cast<unsigned char>(byte);
    }
    return ored < 0x80;
}

// True when every line end in bytes is a CR LF (neither a lone CR nor a lone LF).
bool HasOnlyCrLf(std::string_view bytes) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        if (p == begin || p[-1] != '\r') {
            return false;
        }
    }
    for (const char* p = begin; p < end; ++p) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (p == nullptr) {
            break;
        }
        if (p + 1 == end || p[1] != '\n') {
            return false;
        }
    }
    return true;
}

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
                                                  std::size_t& got) {
    got = 0;
    platform::FileError error = source.Read(into, kPiece, got);
    if (error) {
        return error;
    }
    read_ += got;
    if (read_ > limit_) {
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
    platform::FileError error = ReadPiece(source, buffer.data() + start, got);
    buffer.resize(start + got);
    return error;
}

platform::FileError LoadedSourceStream::Prepare() {
    std::unique_ptr<platform::FileSource> source;
    if (platform::FileError error = open_(source)) {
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
        return {};
    case platform::EncodingChoice::Utf8:
        encoding_ = platform::TextEncoding::Utf8;
        return {};
    case platform::EncodingChoice::Auto:
        break;
    }
    // The automatic choice needs every byte: one pass to choose, one to write.
    // The pieces are only looked at: one buffer, never filled with zeros first.
    platform::EncodingDetector detector;
    const auto piece = std::make_unique_for_overwrite<char[]>(kPiece);
    read_ = 0;
    for (;;) {
        std::size_t got = 0;
        if (platform::FileError error = ReadPiece(*source, piece.get(), got)) {
            return error;
        }
        detector.Feed(std::string_view(piece.get(), got));
        if (got < kPiece) {
            break;
        }
    }
    encoding_ = detector.Verdict();
    return {};
}

std::u16string LoadedSourceStream::FirstLine() const {
    return LoadedFileHeaderLine(path_, optLinePos1_);
}

void LoadedSourceStream::WriteLine(std::string_view line, const Writer& write) {
    if (IsAscii(line)) {
        write(line); // ASCII reads and writes as itself in either encoding
        return;
    }
    decoded_.clear();
    platform::AppendDecodedText(line, encoding_, decoded_);
    encoded_.clear();
    platform::AppendCp932(decoded_, encoded_);
    write(encoded_);
}

void LoadedSourceStream::WriteLines(std::string_view bytes, const Writer& write) {
    if (IsAscii(bytes) && HasOnlyCrLf(bytes)) {
        write(bytes); // the lines are already as they are written
        return;
    }
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        WriteLine(bytes.substr(start, end - start), write);
        write("\r\n");
        start =
            end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
}

platform::FileError LoadedSourceStream::WriteTo(const Writer& write) {
    std::u16string header = LoadedFileHeaderLine(path_, optLinePos1_);
    header += u"\r\n";
    header += platform::RulerText;
    header += u"\r\n";
    write(platform::EncodeCp932(header));

    std::unique_ptr<platform::FileSource> source;
    if (platform::FileError error = open_(source)) {
        return error;
    }
    read_ = 0;
    std::string buffer; // an unfinished line, then the piece read after it
    bool first = true;
    for (;;) {
        // The unfinished line kept from the last piece holds no line end but perhaps its last
        // byte, a CR held back.
        const std::size_t kept = buffer.size();
        std::size_t got = 0;
        if (platform::FileError error = ReadPiece(*source, buffer, got)) {
            return error;
        }
        const bool atEnd = got < kPiece;
        std::size_t from = 0;
        if (first && (buffer.size() >= platform::kUtf8Mark.size() || atEnd)) {
            first = false;
            if (encoding_ == platform::TextEncoding::Utf8 &&
                std::string_view(buffer).starts_with(platform::kUtf8Mark)) {
                from = platform::kUtf8Mark.size();
            }
        } else if (first) {
            continue; // too few bytes yet to tell a mark
        }
        const std::string_view rest = std::string_view(buffer).substr(from);
        const std::size_t scanFrom = kept > from + 1 ? kept - from - 1 : 0;
        const std::size_t whole = EndOfWholeLines(rest, scanFrom, atEnd);
        WriteLines(rest.substr(0, whole), write);
        if (atEnd) {
            WriteLine(rest.substr(whole), write); // the last line has no end of its own
            return {};
        }
        buffer.erase(0, from + whole);
    }
}

} // namespace zembro
