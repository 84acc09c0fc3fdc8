// Beside a count under the classic rules: which of its entries the compiler rules would count
// otherwise (a lower-case picture or keyword, a usage or clause the classic rules do not read,
// a tab between words), so the user can be told that --rules compiler counts them as a
// compiler does. It never changes the classic count.
#pragma once

#include "engine/CobolWords.h"
#include "engine/CompilerRules.h"
#include "engine/Layout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zembro {

class ClassicComparison {
public:
    // One entry of the classic walk, in order. classicBytes: the bytes the classic rules gave
    // an elementary entry (its size times its count); std::nullopt for an entry they took as a
    // group. ignored: the classic rules skipped it (a redefinition or below one).
    // hasSkippedWord: the entry holds one of kWordsClassicSkips.
    EntryRuling Meet(std::u16string_view text, std::int32_t level,
                     std::optional<std::int64_t> classicBytes, bool ignored, bool hasSkippedWord);
    // The same for an entry of ASCII bytes.
    EntryRuling Meet(std::string_view asciiText, std::int32_t level,
                     std::optional<std::int64_t> classicBytes, bool ignored, bool hasSkippedWord);
    // Meet for a walk that shows nobody the ruling: only the count of entries counted
    // otherwise follows.
    void Count(std::string_view asciiText, std::int32_t level,
               std::optional<std::int64_t> classicBytes, bool ignored, bool hasSkippedWord);
    // The walk has ended: an entry still waiting for its subordinates has none.
    void End();

    // Entries met so far that the compiler rules count otherwise.
    std::int64_t CountedOtherwise() const { return countedOtherwise_; }

private:
    // An open group whose usage or sign clause its members inherit.
    struct Group {
        std::int32_t level = 0;
        std::optional<compiler::Usage> usage;
        bool signClause = false;
        bool signSeparate = false;
    };
    void CloseGroups(std::int32_t level);
    // Closes the groups the entry ends; true when both rules count it alike at a glance (it is
    // ignored, or holds nothing the classic rules do not read, outside a group that passes a
    // usage down).
    template <typename Text>
    bool CountedAlike(Text text, std::int32_t level, bool ignored, bool hasSkippedWord);
    // The ruling of an entry that may be counted otherwise, from its clauses.
    EntryRuling Rule(std::u16string_view text, std::optional<std::int64_t> classicBytes);

    std::vector<Group> groups_;
    // An entry the classic rules took as a group that the compiler rules size when no
    // subordinate entry follows (a USAGE POINTER or INDEX item written without PICTURE).
    std::optional<std::int32_t> pendingLevel_;
    std::int64_t countedOtherwise_ = 0;
};

} // namespace zembro
