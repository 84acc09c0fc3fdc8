#include "settings/clsIniFile.h"

#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace zembro {

namespace {

// A value comes back in a buffer of 256 bytes, one of them for the terminating NUL.
constexpr std::size_t kMaxValueBytes = 255;

std::string_view TrimBlanks(std::string_view text) {
    return platform::TrimBlanks(text, platform::Blanks::SpaceAndTab);
}

// ASCII is the same bytes in UTF-8 and in code page 932; the names of the settings keys and
// most values are ASCII, and every call converts its names.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Cp932FromUtf8(std::string_view utf8) {
    if (IsAscii(utf8)) {
        return std::string(utf8);
    }
    return platform::EncodeCp932(platform::Utf16FromUtf8(utf8));
}

std::string Utf8FromCp932(std::string_view bytes) {
    if (IsAscii(bytes)) {
        return std::string(bytes);
    }
    return platform::Utf8FromUtf16(platform::DecodeCp932(bytes));
}

// Names compare without regard to letter case. Only single-byte letters fold: the second byte
// of a double-byte character may fall in the ASCII letter range and must compare exactly.
bool IsSameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(a[i])) && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
                return false;
            }
            ++i;
        } else if (platform::AsciiUpper(a[i]) != platform::AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

// The first ']' that is a character of its own: the second byte of a double-byte character
// may be 0x5D (U+042C "Ь" is 0x84 0x5D) and does not close the section name.
std::size_t FindSectionClose(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ']') {
            return i;
        }
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(text[i]))) {
            ++i;
        }
    }
    return std::string_view::npos;
}

enum class LineKind { Other, Section, Key };

struct IniLine {
    std::string_view raw; // the line as the file holds it, without its line end
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, blanks around it removed
    std::string_view value; // key lines only, blanks around it removed
};

// Calls onLine with each line of bytes, without its line end, until it returns false. Lines end
// at CR LF, a lone CR or a lone LF, so files edited with LF-only tools still read. The ends are
// found with memchr, each kind once over the bytes: a load reads the file for every key.
template <typename F> void ForEachIniLine(std::string_view bytes, F&& onLine) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* start = begin;
    const char* cr = next(begin, '\r');
    const char* lf = next(begin, '\n');
    while (start < end) {
        if (cr < start) {
            cr = next(start, '\r');
        }
        if (lf < start) {
            lf = next(start, '\n');
        }
        const char* lineEnd = std::min(cr, lf);
        if (!onLine(std::string_view(start, static_cast<std::size_t>(lineEnd - start))) ||
            lineEnd == end) {
            return;
        }
        start = lineEnd + (lineEnd == cr && lineEnd + 1 == lf ? 2 : 1);
    }
}

IniLine ParseIniLine(std::string_view raw) {
    IniLine line;
    line.raw = raw;
    const std::string_view text = TrimBlanks(raw);
    if (text.empty() || text.front() == ';') {
        return line;
    }
    if (text.front() == '[') {
        const std::size_t close = FindSectionClose(text);
        if (close != std::string_view::npos) {
            line.kind = LineKind::Section;
            line.name = TrimBlanks(text.substr(1, close - 1));
        }
        return line;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = LineKind::Key;
    line.name = TrimBlanks(text.substr(0, equals));
    line.value = TrimBlanks(text.substr(equals + 1));
    return line;
}

std::vector<IniLine> ParseIniLines(std::string_view bytes) {
    std::vector<IniLine> lines;
    ForEachIniLine(bytes, [&lines](std::string_view raw) {
        lines.push_back(ParseIniLine(raw));
        return true;
    });
    return lines;
}

// The index of the first line of the first section of that name, if any.
std::optional<std::size_t> FindSection(const std::vector<IniLine>& lines,
                                       std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == LineKind::Section && IsSameName(lines[i].name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// The index of the line just past the section that starts at sectionLine.
std::size_t FindSectionEnd(const std::vector<IniLine>& lines, std::size_t sectionLine) {
    std::size_t i = sectionLine + 1;
    while (i < lines.size() && lines[i].kind != LineKind::Section) {
        ++i;
    }
    return i;
}

std::optional<std::size_t> FindKey(const std::vector<IniLine>& lines, std::size_t sectionLine,
                                   std::string_view key) {
    const std::size_t end = FindSectionEnd(lines, sectionLine);
    for (std::size_t i = sectionLine + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key && IsSameName(lines[i].name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

// The settings file whole, if it is no larger than kMaxSettingsFileBytes (EFBIG otherwise).
platform::FileError ReadSettingsBytes(platform::WorkFiles& files, const std::string& path,
                                      std::string& bytes) {
    bytes.clear();
    std::unique_ptr<platform::FileSource> source;
    if (platform::FileError error = files.OpenReader(path, source)) {
        return error;
    }
    const auto tooLarge = [&] {
        return platform::MakeFileError(EFBIG, files.Where(path), "cannot read",
                                       "larger than 16 MiB, which no settings file is");
    };
    if (source->SizeHint() > kMaxSettingsFileBytes) {
        return tooLarge();
    }
    bytes.reserve(source->SizeHint());
    constexpr std::size_t kPiece = 64 * 1024;
    for (;;) {
        const std::size_t start = bytes.size();
        bytes.resize(start + kPiece);
        std::size_t got = 0;
        if (platform::FileError error = source->Read(bytes.data() + start, kPiece, got)) {
            bytes.clear();
            return error;
        }
        bytes.resize(start + got);
        if (bytes.size() > kMaxSettingsFileBytes) {
            bytes.clear();
            return tooLarge();
        }
        if (got < kPiece) {
            return {};
        }
    }
}

// A name as IsSameName compares it: single-byte letters in upper case, double-byte characters
// as they are.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (platform::IsCp932LeadByte(static_cast<unsigned char>(folded[i])) &&
            i + 1 < folded.size()) {
            ++i;
        } else {
            folded[i] = platform::AsciiUpper(folded[i]);
        }
    }
    return folded;
}

std::string LoadedKey(std::string_view section, std::string_view key) {
    std::string joined = FoldedName(section);
    joined += '\0'; // between the two names: a section name ends at its ']'
    joined += FoldedName(key);
    return joined;
}

// The raw value of the key, or nothing when the file, the section or the key is missing.
std::optional<std::string> ReadRawValue(platform::WorkFiles& files, const std::string& path,
                                        std::string_view section, std::string_view key) {
    std::string bytes;
    if (ReadSettingsBytes(files, path, bytes)) {
        return std::nullopt;
    }
    // One pass, as FindSection and FindKey would go: the first section of that name only, and
    // the first key of that name in it. Nothing is kept of the lines before.
    const std::string sectionBytes = Cp932FromUtf8(section);
    const std::string keyBytes = Cp932FromUtf8(key);
    enum class Place { Before, Inside, After } place = Place::Before;
    std::optional<std::string> value;
    ForEachIniLine(bytes, [&](std::string_view raw) {
        const IniLine line = ParseIniLine(raw);
        if (line.kind == LineKind::Section) {
            if (place == Place::Inside) {
                place = Place::After;
            } else if (place == Place::Before && IsSameName(line.name, sectionBytes)) {
                place = Place::Inside;
            }
        } else if (place == Place::Inside && line.kind == LineKind::Key &&
                   IsSameName(line.name, keyBytes)) {
            value.emplace(line.value);
        }
        return place != Place::After && !value;
    });
    return value;
}

void AppendLine(std::string& out, std::string_view line) {
    out.append(line);
    out.append("\r\n");
}

// The file's bytes after one write of value under key in section, by the rules of the profile
// writer: an existing key is replaced in place, a new key goes to the end of its section, a new
// section to the end of the file; every line ends with CR LF.
std::string WithValue(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string sectionBytes = Cp932FromUtf8(section);
    const std::string keyBytes = Cp932FromUtf8(key);
    std::string valueBytes = Cp932FromUtf8(value);
    // A line break inside the value would start a new line of the file and let the rest pass
    // for keys or sections of its own; the value ends where its first line ends.
    valueBytes.resize(std::min(valueBytes.size(), valueBytes.find_first_of("\r\n")));
    const std::string keyLine = keyBytes + "=" + valueBytes;

    const std::vector<IniLine> lines = ParseIniLines(bytes);
    const std::optional<std::size_t> sectionLine = FindSection(lines, sectionBytes);

    std::string out;
    out.reserve(bytes.size() + keyLine.size() + sectionBytes.size() + 8);
    if (!sectionLine) {
        for (const IniLine& line : lines) {
            AppendLine(out, line.raw);
        }
        AppendLine(out, "[" + sectionBytes + "]");
        AppendLine(out, keyLine);
    } else if (const std::optional<std::size_t> found = FindKey(lines, *sectionLine, keyBytes)) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            AppendLine(out, i == *found ? std::string_view(keyLine) : lines[i].raw);
        }
    } else {
        // New keys go after the last non-blank line of their section, so blank lines that
        // separate it from the next section stay where they are.
        std::size_t insertAfter = *sectionLine;
        const std::size_t end = FindSectionEnd(lines, *sectionLine);
        for (std::size_t i = *sectionLine + 1; i < end; ++i) {
            if (!TrimBlanks(lines[i].raw).empty()) {
                insertAfter = i;
            }
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            AppendLine(out, lines[i].raw);
            if (i == insertAfter) {
                AppendLine(out, keyLine);
            }
        }
    }
    return out;
}

} // namespace

bool clsIniFile::mSetString(std::string_view section, std::string_view key,
                            std::string_view value) {
    const IniValue one{std::string(section), std::string(key), std::string(value)};
    return mSetStrings(std::span<const IniValue>(&one, 1));
}

platform::FileError clsIniFile::mLoad() {
    loaded_.emplace();
    std::string bytes;
    if (platform::FileError error = ReadSettingsBytes(*pFiles, pFileName, bytes)) {
        return error;
    }
    // As ReadRawValue reads: the first section of a name only, the first key of a name in it.
    std::unordered_map<std::string, std::string>& values = *loaded_;
    std::unordered_map<std::string, bool> sectionsSeen;
    std::string section;
    bool inside = false;
    ForEachIniLine(bytes, [&](std::string_view raw) {
        const IniLine line = ParseIniLine(raw);
        if (line.kind == LineKind::Section) {
            section = FoldedName(line.name);
            inside = sectionsSeen.emplace(section, true).second;
        } else if (inside && line.kind == LineKind::Key) {
            values.emplace(LoadedKey(section, line.name), std::string(line.value));
        }
        return true;
    });
    return {};
}

bool clsIniFile::mSetStrings(std::span<const IniValue> values) {
    loaded_.reset();
    std::string bytes;
    if (const platform::FileError error = ReadSettingsBytes(*pFiles, pFileName, bytes)) {
        // A file that exists but cannot be read must not be replaced by these keys alone.
        if (error.code != ENOENT) {
            return false;
        }
        bytes.clear();
    }
    for (const IniValue& value : values) {
        bytes = WithValue(bytes, value.section, value.key, value.value);
    }
    return !platform::ReplaceWholeFile(*pFiles, pFileName, bytes);
}

std::optional<std::string> clsIniFile::RawValue(std::string_view section,
                                                std::string_view key) const {
    if (!loaded_) {
        return ReadRawValue(*pFiles, pFileName, section, key);
    }
    const auto found = loaded_->find(LoadedKey(Cp932FromUtf8(section), Cp932FromUtf8(key)));
    if (found == loaded_->end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string clsIniFile::mGetString(std::string_view section, std::string_view key,
                                   std::string_view def) {
    const std::optional<std::string> raw = RawValue(section, key);
    if (!raw || raw->empty()) {
        return std::string(def);
    }
    return Utf8FromCp932(
        std::string_view(*raw).substr(0, platform::Cp932CutLength(*raw, kMaxValueBytes)));
}

std::int16_t clsIniFile::mGetInteger(std::string_view section, std::string_view key,
                                     std::int16_t def, bool* ok) {
    if (ok) {
        *ok = true;
    }
    const std::optional<std::string> raw = RawValue(section, key);
    if (!raw || raw->empty()) {
        return def;
    }
    // The decimal number at the start of the value; text after it is ignored, no digits is 0.
    std::string_view text =
        std::string_view(*raw).substr(0, platform::Cp932CutLength(*raw, kMaxValueBytes));
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t magnitude = 0;
    constexpr std::int64_t kBeyondAnyInt16 = 1 << 20;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        if (magnitude < kBeyondAnyInt16) {
            magnitude = magnitude * 10 + (text.front() - '0');
        }
        text.remove_prefix(1);
    }
    const std::int64_t number = negative ? -magnitude : magnitude;
    if (number < std::numeric_limits<std::int16_t>::min() ||
        number > std::numeric_limits<std::int16_t>::max()) {
        if (ok) {
            *ok = false;
        }
        return def;
    }
    return static_cast<std::int16_t>(number);
}

} // namespace zembro
