// Inside the engine only: the compiler rules' Step 2 reads the captured text through COPY
// expansion (CopyExpansion.h). What it keeps for the later steps: where each line the reader
// read comes from, and each COPY statement met with the reader's line count at that moment (so
// the log can show it among the entries).
#pragma once

#include "engine/CompilerSource.h"
#include "engine/CopyExpansion.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zembro::compiler {

// The origin of each line the reader read, kept as runs of lines that follow one another in
// one file, so a source that copies nothing costs one run.
class LineOrigins {
public:
    // The origin of the next line read.
    void Add(const copybook::LineOrigin& origin);
    // The origin of the reader's line (1-based).
    copybook::LineOrigin Of(std::int32_t readerLine) const;

private:
    struct Run {
        std::int32_t first = 0; // the reader's line of the run's first line
        copybook::LineOrigin origin;
    };
    std::vector<Run> runs_;
    std::int32_t count_ = 0;
};

struct MetCopy {
    std::int32_t linesRead = 0; // lines the reader had read when the statement ended
    copybook::CopyNote note;
};

struct ExpandedReading {
    LineOrigins origins;
    std::vector<MetCopy> copies;
    std::vector<std::u16string> copybooks; // the copybooks' paths as shown
};

// Reads the captured text through COPY expansion into reader, filling reading as it goes: a
// reader that hands its entries on as they end (SendTo) finds in it the origin of every line
// read so far, the COPY statements met and the copybooks they opened. onTooManyLines is called
// (and must throw) when the reader's line count would pass 32 bits.
template <typename OnTooManyLines>
void ReadExpandedSource(platform::TextLineReader& input, CompilerSourceReader& reader,
                        const copybook::ExpansionOptions& options, copybook::CopyLibrary& library,
                        std::u16string& line, OnTooManyLines onTooManyLines,
                        ExpandedReading& reading);

// The paths of copybooks as the log and the layout show them.
std::u16string CopybookPathText(const std::string& path);

// The log's line for a COPY statement: "COPY name" and what became of it.
std::u16string CopyNoteText(const copybook::CopyNote& note,
                            const std::vector<std::u16string>& copybooks);
// The reason of a line the reader left out, as the rejected lines show it; startColumn is
// the indicator's column.
std::u16string RejectReasonText(RejectReason reason, std::int32_t startColumn);
// The reason of the rejected line of a COPY statement that copied nothing.
std::u16string CopyProblemText(const copybook::CopyNote& note);
// The mark after a copied line in the log: the copybook and the line it is written on.
std::u16string CopiedMark(const std::u16string& copybook, std::int32_t line);

template <typename OnTooManyLines>
void ReadExpandedSource(platform::TextLineReader& input, CompilerSourceReader& reader,
                        const copybook::ExpansionOptions& options, copybook::CopyLibrary& library,
                        std::u16string& line, OnTooManyLines onTooManyLines,
                        ExpandedReading& reading) {
    const copybook::CopyExpander* opened = nullptr;
    // The copybooks' paths as shown, for those opened since the last look.
    const auto showCopybooks = [&] {
        if (opened == nullptr) {
            return;
        }
        const std::vector<std::string>& paths = opened->Copybooks();
        while (reading.copybooks.size() < paths.size()) {
            reading.copybooks.push_back(CopybookPathText(paths[reading.copybooks.size()]));
        }
    };
    copybook::CopyExpander expander(
        options, library,
        [&](copybook::LineForm form, std::u16string_view text, const copybook::LineOrigin& origin) {
            if (reader.Counts().lines == INT32_MAX) {
                onTooManyLines();
            }
            reading.origins.Add(origin);
            showCopybooks();
            if (form == copybook::LineForm::Raw) {
                reader.AddLine(text);
            } else {
                reader.AddProgramText(text);
            }
        },
        [&](const copybook::CopyNote& note) {
            showCopybooks();
            reading.copies.push_back(MetCopy{reader.Counts().lines, note});
        });
    opened = &expander;
    std::string_view raw;
    while (input.ReadRawLineView(raw)) {
        expander.AddLine(platform::DecodeCp932Over(raw, line), raw);
    }
    expander.Finish();
    showCopybooks();
    reader.Finish();
}

} // namespace zembro::compiler
