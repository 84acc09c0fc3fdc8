// What one count tells whoever started it, in one value: the Start command's caller (the
// window, zembro-count, a test) reads the run from here and from nowhere else.
#pragma once

#include "engine/EngineOptions.h"
#include "engine/Layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

struct CountReport {
    CountRules rules = CountRules::Classic; // the rules the count used
    std::int32_t total = 0;                 // TotalBytes of the run: the nearest 32-bit value
    std::int64_t walkTotal = 0;             // the walk's total, in 64 bits
    // A line was rejected, a file failed or the listing could not be expanded: the count may
    // be wrong, and the Start command warns.
    bool errorSeen = false;
    // The first failure of a file or of the 32-bit range met during the run, shown in one
    // warning box after it; empty when there was none.
    std::u16string warning;
    // A work file, the log or the list could not be written or read back: the count is not
    // complete, whatever its total says. The warning names the file.
    bool fileFailed = false;
    // Step 2 met an unexpected error and has shown it: the program must end.
    bool endProgram = false;
    // Under the classic rules, when the comparison was asked for: the entries that the
    // compiler rules count otherwise.
    std::int64_t compilerCountedOtherwise = 0;
    // Where the run's debug log went: its name in the run's store of work files; empty when
    // the run wrote none.
    std::string logFile;
    // The placed entries, when the run was asked to keep them (Engine::KeepLayoutRows).
    std::vector<LayoutRow> rows;
    // Lines of the counted text before the source's own first line: the two header lines of a
    // loaded file, none for pasted text. The caller that knows the input sets it.
    std::int32_t headerLines = 0;
};

// The name of the counting rules in the export's "rules" field.
inline constexpr std::string_view kClassicRulesName = "classic";
inline constexpr std::string_view kCompilerRulesName = "compiler";

inline std::string_view LayoutRulesName(CountRules rules) {
    return rules == CountRules::Compiler ? kCompilerRulesName : kClassicRulesName;
}

// The line of the source itself (the file, or the pasted text) on which a row's entry starts;
// for a copied entry, the line of the COPY statement that brought it in. headerLines: the
// report's, known before the count to a caller that writes the rows as they come.
inline std::int64_t LayoutSourceLine(std::int32_t headerLines, const LayoutRow& row) {
    return static_cast<std::int64_t>(row.line) - headerLines;
}
inline std::int64_t LayoutSourceLine(const CountReport& report, const LayoutRow& row) {
    return LayoutSourceLine(report.headerLines, row);
}

// The line the export shows: in the copybook for a copied entry, in the source otherwise.
inline std::int64_t LayoutShownLine(std::int32_t headerLines, const LayoutRow& row) {
    return row.copybook.empty() ? LayoutSourceLine(headerLines, row) : row.copybookLine;
}
inline std::int64_t LayoutShownLine(const CountReport& report, const LayoutRow& row) {
    return LayoutShownLine(report.headerLines, row);
}

} // namespace zembro
