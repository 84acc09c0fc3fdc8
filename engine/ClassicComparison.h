// Beside a count under the classic rules: which of its entries the compiler rules would count
// otherwise (a lower-case picture or keyword, a usage or clause the classic rules do not read,
// a tab between words), so the user can be told that --rules compiler counts them as a
// compiler does. It never changes the classic count.
#pragma once

#include "engine/CobolWords.h"
#include "engine/CompilerRules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

// How the compiler rules read an entry that the classic rules count otherwise: what the
// comparison writes on the entry's row. Empty (otherwise and pending false) for an entry both
// rules count alike.
struct CompilerReading {
    bool otherwise = false; // the entry is one of those CountedOtherwise counts
    // An item without a picture that the compiler rules size (USAGE POINTER, INDEX): counted
    // otherwise when no subordinate entry follows, which the next entry tells
    // (TakePendingDecision).
    bool pending = false;
    std::u16string usage;   // the usage the compiler rules store it with, as COBOL writes it
    std::u16string picture; // the picture they read where the classic rules read none
    std::int64_t bytes = 0; // the bytes they give it, every occurrence
    bool slack = false;     // and SYNC slack bytes beside it
};

class ClassicComparison {
public:
    // One entry of the classic walk, in order. classicBytes: the bytes the classic rules gave
    // an elementary entry (its size times its count); std::nullopt for an entry they took as a
    // group. ignored: the classic rules skipped it (a redefinition or below one).
    // hasSkippedWord: the entry holds one of kWordsClassicSkips.
    CompilerReading Meet(std::u16string_view text, std::int32_t level,
                         std::optional<std::int64_t> classicBytes, bool ignored,
                         bool hasSkippedWord);
    // The same for an entry of ASCII bytes.
    CompilerReading Meet(std::string_view asciiText, std::int32_t level,
                         std::optional<std::int64_t> classicBytes, bool ignored,
                         bool hasSkippedWord);
    // Meet for a walk that shows nobody the reading: only the count of entries counted
    // otherwise follows.
    void Count(std::string_view asciiText, std::int32_t level,
               std::optional<std::int64_t> classicBytes, bool ignored, bool hasSkippedWord);
    // The walk has ended: an entry still waiting for its subordinates has none.
    void End();

    // Entries met so far that the compiler rules count otherwise.
    std::int64_t CountedOtherwise() const { return countedOtherwise_; }
    // Whether the pending entry of an earlier reading turned out counted otherwise, once the
    // entry after it (or the end) has been met; asked once.
    std::optional<bool> TakePendingDecision() {
        std::optional<bool> decision = decision_;
        decision_.reset();
        return decision;
    }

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
    // The reading of an entry that may be counted otherwise, from its clauses.
    CompilerReading Rule(std::u16string_view text, std::optional<std::int64_t> classicBytes);

    std::vector<Group> groups_;
    // An entry the classic rules took as a group that the compiler rules size when no
    // subordinate entry follows (a USAGE POINTER or INDEX item written without PICTURE).
    std::optional<std::int32_t> pendingLevel_;
    std::optional<bool> decision_; // of the pending entry, not yet taken
    std::int64_t countedOtherwise_ = 0;
};

} // namespace zembro
