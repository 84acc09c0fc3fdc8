// COPY expansion under the compiler counting rules: the lines of a source turned into the lines
// a COBOL compiler reads once every COPY statement is replaced by its copybook's text.
//
//   COPY name [OF|IN library] [SUPPRESS [PRINTING]] [REPLACING operand BY operand ...].
//   REPLACE [ALSO] ==a== BY ==b== ... .   REPLACE [LAST] OFF.
//
// Text is matched as text words, as the standard separates them: blanks, commas and semicolons
// followed by a blank separate, parentheses are words of their own, a literal is one word.
// Pseudo-text (==a b==) matches across line ends; replaced text is not scanned again. LEADING
// and TRAILING replace a part of a word once, at its start or end; a pseudo-text of one word
// written between colons (==:PFX:==) replaces that tag wherever it stands inside a word. A
// copybook's text goes through the REPLACING of its own COPY statement, then through that of
// every COPY that copied it, then through the REPLACE statement in force.
//
// The expansion is a transformation of lines: a line that nothing changes goes out as read
// (the reader takes it exactly as before); a line whose text a COPY statement or a replacement
// changed goes out as its program text alone (what stands after the indicator, continuation
// lines joined). Every line carries where it comes from: the copybook and its line, and the
// line of the source itself that holds the outermost COPY statement.
#pragma once

#include "platform/CopyLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::copybook {

using platform::CopybookName;
using platform::CopybookText;
using platform::CopyLibrary;
using platform::FolderOf;
using platform::MemoryCopyLibrary;

// The bounds of one expansion.
inline constexpr std::int32_t kMaxCopyDepth = 50;
inline constexpr std::uint64_t kMaxCopiedChars = std::uint64_t{1} << 30; // 1 GiB of text

struct ExpansionOptions {
    std::int32_t indicatorColumn = 7; // as the reader's
    bool freeFormat = false;
    // The folder of the file that holds the source (first searched); nothing for text that
    // has no file and no folder to stand for it.
    std::optional<std::string> sourceFolder;
    // The folders searched after the including file's folder, in order.
    std::vector<std::string> searchFolders;
    // The most characters (line ends included) all copies together may bring in.
    std::uint64_t maxCopiedChars = kMaxCopiedChars;
};

// Where an expanded line comes from.
struct LineOrigin {
    std::int32_t copybook = -1;  // index into Expansion::copybooks; -1: the source itself
    std::int32_t line = 0;       // 1-based line in that file
    std::int32_t sourceLine = 0; // the source's own line (of the outermost COPY statement)
    std::int32_t depth = 0;      // 0: the source; 1: a copybook it copies; ...
};

enum class LineForm {
    Raw,         // the line as read, reference format and all
    ProgramText, // program text alone: no sequence area, no indicator, nothing to cut
};

struct ExpandedLine {
    std::u16string text;
    LineForm form = LineForm::Raw;
    LineOrigin origin;
};

// Why a COPY statement copied nothing.
enum class CopyProblem {
    NotFound,    // no candidate path holds the copybook
    Unreadable,  // found but not read (not a regular file, too large, no access, ...)
    Recursive,   // the copybook is already being copied
    TooDeep,     // more than kMaxCopyDepth nested COPY statements
    TooMuchText, // the copied text would pass kMaxCopiedChars
    Malformed,   // a COPY or REPLACE statement that cannot be read
};

// One COPY statement met, for the log: what it named and what was found.
struct CopyNote {
    LineOrigin origin;          // of the line that holds the word COPY
    CopybookName name;          // empty for a malformed statement
    std::int32_t copybook = -1; // index into Expansion::copybooks when copied
    std::optional<CopyProblem> problem;
    std::string detail;                // the path or the read failure (UTF-8)
    std::vector<std::string> searched; // the folders searched (UTF-8) when not found
    std::u16string raw;                // the line that holds the word COPY, as read
};

// The result of expanding a whole source at once (tests; the steps stream through
// CopyExpander).
struct Expansion {
    std::vector<ExpandedLine> lines;
    std::vector<std::string> copybooks; // paths of the copybooks copied, in the order first met
    std::vector<CopyNote> notes;
};

// Expands a source fed line by line. Lines come out through the sink as soon as they are
// settled: at once for a line outside any COPY or REPLACE statement when no REPLACE is in force,
// else once the statement ends (and under REPLACE at its end, REPLACE OFF or the end of the
// source, since a pseudo-text may match across any number of lines).
class CopyExpander {
public:
    // Each line as it is settled; text is valid during the call only.
    using LineSink =
        std::function<void(LineForm form, std::u16string_view text, const LineOrigin& origin)>;
    using NoteSink = std::function<void(const CopyNote&)>;

    CopyExpander(ExpansionOptions options, CopyLibrary& library, LineSink onLine, NoteSink onNote);
    ~CopyExpander();
    CopyExpander(const CopyExpander&) = delete;
    CopyExpander& operator=(const CopyExpander&) = delete;

    void AddLine(std::u16string_view line);
    // The same line with its bytes as read in code page 932 (line is their decoding): a line
    // that holds no word the expansion reads is found so in half the steps.
    void AddLine(std::u16string_view line, std::string_view cp932);
    void Finish();

    // The copybooks copied so far (UTF-8 paths), in the order first met.
    const std::vector<std::string>& Copybooks() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

Expansion ExpandCopies(const std::vector<std::u16string>& lines, const ExpansionOptions& options,
                       CopyLibrary& library);

// The expanded program text of lines, one line per output line, each line's words joined by
// single blanks (Raw lines cut to their program text first): the form `cobc -E` prints,
// for comparing the two.
std::vector<std::u16string> ExpandedWords(const Expansion& expansion,
                                          const ExpansionOptions& options);

} // namespace zembro::copybook
