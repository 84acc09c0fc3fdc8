// Where copybooks are found and how they are read: the candidate paths of a name in the search
// folders, and the library that answers for them (the disk for the programs, memory for tests
// and the fuzzer).
#pragma once

#include "platform/SourceEncoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::platform {

// The copybook a COPY statement names.
struct CopybookName {
    std::u16string name;    // as written, quotes removed
    std::u16string library; // the OF/IN library; empty without one
    bool quoted = false;    // a literal: a file name, tried as written only
};

// The extensions tried after a name as written, in this order.
inline constexpr std::u16string_view kCopybookExtensions[] = {u".cpy", u".CPY", u".cbl",
                                                              u".CBL", u".cob", u".COB"};

// The paths where a copybook may stand, in the order they are tried: in each folder (or its
// library subfolder), the name as written, then with each extension. An absolute quoted name
// is its own only candidate. Paths are UTF-8.
std::vector<std::string> CandidatePaths(const CopybookName& name,
                                        const std::vector<std::string>& folders);

// The folder that holds a file: the path up to its last "/" (no "/": the empty folder, which
// names the current one).
std::string FolderOf(std::string_view path);

// The lines of a copybook, or why it could not be read.
struct CopybookText {
    std::vector<std::u16string> lines;
    std::string error; // empty on success; else names the file and the failure (UTF-8)
};

// Where copybooks come from: the disk for the programs, memory for tests and the fuzzer.
class CopyLibrary {
public:
    virtual ~CopyLibrary() = default;
    // The first of the candidate paths that holds a file (of any kind but a folder: what
    // cannot be read is reported by Open); nothing when none does.
    virtual std::optional<std::string> Find(const std::vector<std::string>& candidates) = 0;
    // The copybook at path, read with the source rules: decoded as a loaded file is, its lines
    // split at CR LF, CR or LF.
    virtual CopybookText Open(const std::string& path) = 0;
};

// A library held in memory: path → text (lines split as a file's are).
class MemoryCopyLibrary final : public CopyLibrary {
public:
    void Add(std::string path, std::u16string text);
    std::optional<std::string> Find(const std::vector<std::string>& candidates) override;
    CopybookText Open(const std::string& path) override;
    // How many times each path was opened, for tests of the read-once rule.
    std::int32_t OpenCount(const std::string& path) const;

private:
    struct Book {
        std::string path;
        std::u16string text;
        std::int32_t opened = 0;
    };
    std::vector<Book> books_;
};

// Splits text into lines at CR LF, a lone CR or LF (a last empty piece after a line end is no
// line).
std::vector<std::u16string> SplitCopybookLines(std::u16string_view text);

// The disk: a candidate is taken when it exists and is no folder (links followed, so a linked
// library folder serves); a copybook is read as a source file the user names is (a regular
// file, at most kMaxUserFileBytes) and decoded with the source encoding choice.
class DiskCopyLibrary final : public CopyLibrary {
public:
    explicit DiskCopyLibrary(EncodingChoice choice) : choice_(choice) {}
    std::optional<std::string> Find(const std::vector<std::string>& candidates) override;
    CopybookText Open(const std::string& path) override;

private:
    EncodingChoice choice_;
};

} // namespace zembro::platform
