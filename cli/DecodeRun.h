// zembro-count --decode: a data file through the layout of a copybook's record under the
// compiler rules, streamed record by record with bounded memory.
#pragma once

#include "cli/DecodeCommandLine.h"
#include "engine/CompilerSource.h"
#include "engine/CopyExpansion.h"
#include "platform/SourceEncoding.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zembro::count {

// How the copybook is read: as a count reads it.
struct CopybookReading {
    platform::EncodingChoice encoding = platform::EncodingChoice::Auto;
    int indicatorColumn = 7;
    bool freeFormat = false;
    // COPY: the folders searched after the copybook's own, and the encoding of what it copies.
    std::vector<std::string> copyFolders;
    platform::EncodingChoice copybookEncoding = platform::EncodingChoice::Auto;
};

// A line the compiler rules left out of the layout, or a COPY that copied nothing.
struct ReadingNote {
    std::int32_t line = 0; // of the source
    std::optional<compiler::RejectReason> rejected;
    copybook::CopyNote copy; // when nothing was rejected
};

// The note in English, as zembro-count writes it.
std::string DescribeReadingNote(const ReadingNote& note);

// The entries of a source's lines as the compiler rules read them once COPY is expanded;
// sourceFolder is the folder COPY looks in first (none for text without a file). Each line
// left out and each COPY that copied nothing is a note.
std::vector<std::u16string> ReadCompilerEntries(const std::vector<std::u16string>& lines,
                                                const CopybookReading& reading,
                                                std::optional<std::string> sourceFolder,
                                                std::vector<ReadingNote>& notes);

// The exit statuses of a decode: every item decoded; an item or a record failed (the rest is
// decoded and printed); a usage error or a file that cannot be read (nothing printed).
inline constexpr int kDecodeClean = 0;
inline constexpr int kDecodeFailedItems = 1;
inline constexpr int kDecodeUnusable = 2;

// Decodes arguments.dataPath through the copybook's record and writes the records (or, with
// check, the report) to out; problems go to errors, each naming the record and the item.
int RunDecode(const DecodeArguments& arguments, const std::string& copybookPath,
              const CopybookReading& reading, bool json, bool spreadsheet, std::ostream& out,
              std::ostream& errors);

} // namespace zembro::count
