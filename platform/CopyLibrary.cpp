/*
 * Turns the name in a COPY statement into an ordered list of paths, picks the first one a library
 * holds and reads it as lines. CandidatePaths builds the list, Find returns one entry of it, and
 * Open takes that path. The memory and disk libraries share SplitCopybookLines, so the same text
 * gives the same lines from either. A failed Open comes back as text in the error field with no
 * lines.
 */
#include "platform/CopyLibrary.h"

#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextFile.h"

#include <sys/stat.h>

namespace zembro::platform {

std::string FolderOf(std::string_view path) {
    const std::size_t slash = path.rfind(kPathSeparator);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::vector<std::string> CandidatePaths(const CopybookName& name,
                                        const std::vector<std::string>& folders) {
    const std::string file = Utf8FromUtf16(name.name);
    std::vector<std::string> candidates;
    if (name.quoted && file.starts_with(kPathSeparator)) {
        candidates.push_back(file);
        return candidates;
    }
    const std::string library = Utf8FromUtf16(name.library);
    for (const std::string& folder : folders) {
        std::string base = folder;
        // An empty folder gets no separator: with one, the path would start at the root instead of
        // the current folder.
        if (!base.empty() && !base.ends_with(kPathSeparator)) {
            base += kPathSeparator;
        }
        if (!library.empty()) {
            base += library;
            base += kPathSeparator;
        }
        base += file;
        candidates.push_back(base);
        // Every form is tried in one folder before the next folder: for "lib" and an unquoted A,
        // "lib/A", "lib/A.cpy" and so on to "lib/A.COB".
        if (!name.quoted) {
            for (const std::u16string_view extension : kCopybookExtensions) {
                candidates.push_back(base + Utf8FromUtf16(extension));
            }
        }
    }
    return candidates;
}

std::vector<std::u16string> SplitCopybookLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.emplace_back(text.substr(start, i - start));
            // Steps over the LF of a CR LF, which would otherwise add an empty line. "A\r\nB" ends
            // A at index 1 and starts B at 3.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

void MemoryCopyLibrary::Add(std::string path, std::u16string text) {
    books_.push_back(Book{std::move(path), std::move(text), 0});
}

std::optional<std::string> MemoryCopyLibrary::Find(const std::vector<std::string>& candidates) {
    // Candidates form the outer loop, so their order decides, not the order in which books were
    // added.
    for (const std::string& candidate : candidates) {
        for (const Book& book : books_) {
            if (book.path == candidate) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

CopybookText MemoryCopyLibrary::Open(const std::string& path) {
    for (Book& book : books_) {
        if (book.path == path) {
            // Only an open that finds its book counts; Find leaves the count alone.
            ++book.opened;
            return CopybookText{SplitCopybookLines(book.text), {}};
        }
    }
    return CopybookText{{}, path + ": cannot open: No such file or directory"};
}

std::int32_t MemoryCopyLibrary::OpenCount(const std::string& path) const {
    for (const Book& book : books_) {
        if (book.path == path) {
            return book.opened;
        }
    }
    return 0;
}

std::optional<std::string> DiskCopyLibrary::Find(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        struct stat info {};
        // A stat that fails for whatever reason just moves the search to the next candidate.
        if (::stat(candidate.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            return candidate;
        }
    }
    return std::nullopt;
}

CopybookText DiskCopyLibrary::Open(const std::string& path) {
    std::string bytes;
    if (const FileError error = ReadUserFile(path, bytes)) {
        return CopybookText{{}, error.message};
    }
    // The split copies each line into its own string, so the result outlives bytes.
    return CopybookText{SplitCopybookLines(DecodeSourceText(bytes, choice_).text), {}};
}

} // namespace zembro::platform
