// The compiler rules' reader and placement alone, without a count around them: any source
// reads and lays out without harm, every entry gets a place that is not negative, every end is
// at least its position less one, and every member lies inside the group it belongs to (the
// first occurrence of a table, where the members' positions lie). The first byte picks the
// source format and the indicator column; the rest is the source in code page 932.
#include "engine/CompilerRules.h"
#include "engine/CompilerSource.h"
#include "engine/Saturating.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace zembro;

namespace {

// The bytes an entry takes: one occurrence (the slack that ends a table entry included) times
// its occurrences.
std::int64_t StoredBytes(const compiler::PlacedEntry& placed) {
    return SaturatingMultiply(placed.size, placed.occurs);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool freeFormat = (data[0] & 1) != 0;
    const std::int32_t indicatorColumn = (data[0] & 2) != 0 ? 1 + (data[0] >> 2) % 8 : 7;
    const std::u16string text =
        platform::DecodeCp932(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    compiler::CompilerSourceReader reader(indicatorColumn, freeFormat);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        reader.AddLine(std::u16string_view(text).substr(start, end - start));
        start =
            end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    reader.Finish();

    std::vector<compiler::EntryClauses> clauses;
    std::vector<std::int32_t> fileAreas;
    for (const compiler::SourceEntry& entry : reader.Entries()) {
        ZEMBRO_FUZZ_CHECK(entry.startLine >= 1 && entry.endLine >= entry.startLine);
        clauses.push_back(compiler::ReadEntryClauses(entry.text));
        fileAreas.push_back(entry.fileArea);
    }
    const compiler::RecordLayout layout = compiler::LayOutEntries(clauses, fileAreas);
    ZEMBRO_FUZZ_CHECK(layout.entries.size() == clauses.size());
    ZEMBRO_FUZZ_CHECK(layout.total >= 0);

    // The open entries of the record, as the layout nests them: 01 and 77 start a record;
    // any other level belongs to the nearest open entry of a lower level, or else to the
    // record's first entry; nothing is below a 77, and another file's record area starts a
    // record of its own (one that no entry heads when it starts below level 01). Levels 66 and
    // 88 take no storage.
    constexpr std::size_t kNoHead = static_cast<std::size_t>(-1); // a record no entry heads
    std::vector<std::size_t> open;
    std::int32_t openArea = 0;
    for (std::size_t e = 0; e < clauses.size(); ++e) {
        const compiler::PlacedEntry& placed = layout.entries[e];
        const std::int32_t level = clauses[e].level;
        if (level == 66 || level == 88) {
            continue;
        }
        ZEMBRO_FUZZ_CHECK(placed.position >= 1);
        ZEMBRO_FUZZ_CHECK(placed.offset >= 0);
        ZEMBRO_FUZZ_CHECK(placed.size >= 0);
        ZEMBRO_FUZZ_CHECK(placed.occurs >= 0);
        ZEMBRO_FUZZ_CHECK(placed.slackBefore >= 0 && placed.slackAfter >= 0);
        ZEMBRO_FUZZ_CHECK(ExtentEnd(placed.position, placed.size) >= placed.position - 1);
        ZEMBRO_FUZZ_CHECK(ExtentEnd(placed.position, StoredBytes(placed)) >= placed.position - 1);

        if (level == 1 || level == 77) {
            open.assign(1, e);
            openArea = fileAreas[e];
            continue;
        }
        if (open.empty() || fileAreas[e] != openArea) {
            open.assign(1, kNoHead);
            openArea = fileAreas[e];
        }
        while (open.size() > 1 && clauses[open.back()].level >= level) {
            open.pop_back();
        }
        if (open.back() != kNoHead && clauses[open.back()].level == 77) {
            open.assign(1, kNoHead);
        }
        if (open.back() != kNoHead) {
            const compiler::PlacedEntry& group = layout.entries[open.back()];
            if (group.role == compiler::EntryRole::Group) {
                ZEMBRO_FUZZ_CHECK(placed.position >= group.position);
                ZEMBRO_FUZZ_CHECK(ExtentEnd(placed.position, StoredBytes(placed)) <=
                                  ExtentEnd(group.position, group.size));
                ZEMBRO_FUZZ_CHECK(placed.record == group.record);
            }
        }
        open.push_back(e);
    }
    return 0;
}
