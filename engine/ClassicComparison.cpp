#include "engine/ClassicComparison.h"

#include "engine/EngineImpl.h"
#include "platform/ByteScan.h"

#include <array>
#include <cstddef>

namespace zembro {

namespace {

using compiler::EntryClauses;
using compiler::Usage;

// An entry without a lower-case letter, a tab or one of kWordsClassicSkips, outside a group
// that passes a usage down, is counted alike by both rules. UTF-16 text or ASCII bytes.
template <typename Char> bool MayCountOtherwise(std::basic_string_view<Char> text) {
    return platform::HasLowerCaseOrTab(text);
}

std::u16string Decimal(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool HasFixedSize(Usage usage) {
    return compiler::ElementarySize(usage, EntryClauses{}).has_value();
}

} // namespace

void ClassicComparison::CloseGroups(std::int32_t level) {
    while (!groups_.empty() && groups_.back().level >= level) {
        groups_.pop_back();
    }
    if (pendingLevel_) {
        if (level <= *pendingLevel_) {
            ++countedOtherwise_; // no subordinate entry: the compiler rules size it
        }
        pendingLevel_.reset();
    }
}

void ClassicComparison::End() {
    CloseGroups(0);
}

template <typename Text>
bool ClassicComparison::CountedAlike(Text text, std::int32_t level, bool ignored,
                                     bool hasSkippedWord) {
    CloseGroups(level);
    const bool inheritsSomething = !groups_.empty();
    return ignored || (!inheritsSomething && !hasSkippedWord && !MayCountOtherwise(text));
}

namespace {

// The ruling on an entry both rules count alike: counted unless the classic rules ignore it.
EntryRuling AlikeRuling(bool ignored) {
    EntryRuling ruling;
    ruling.counted = !ignored;
    return ruling;
}

} // namespace

EntryRuling ClassicComparison::Meet(std::u16string_view text, std::int32_t level,
                                    std::optional<std::int64_t> classicBytes, bool ignored,
                                    bool hasSkippedWord) {
    if (CountedAlike(text, level, ignored, hasSkippedWord)) {
        return AlikeRuling(ignored);
    }
    return Rule(text, classicBytes);
}

EntryRuling ClassicComparison::Meet(std::string_view asciiText, std::int32_t level,
                                    std::optional<std::int64_t> classicBytes, bool ignored,
                                    bool hasSkippedWord) {
    if (CountedAlike(asciiText, level, ignored, hasSkippedWord)) {
        return AlikeRuling(ignored);
    }
    return Rule(WidenAscii(asciiText), classicBytes);
}

void ClassicComparison::Count(std::string_view asciiText, std::int32_t level,
                              std::optional<std::int64_t> classicBytes, bool ignored,
                              bool hasSkippedWord) {
    if (!CountedAlike(asciiText, level, ignored, hasSkippedWord)) {
        Rule(WidenAscii(asciiText), classicBytes);
    }
}

EntryRuling ClassicComparison::Rule(std::u16string_view text,
                                    std::optional<std::int64_t> classicBytes) {
    EntryRuling ruling;
    ruling.counted = true;
    const EntryClauses clauses = compiler::ReadEntryClauses(text);
    if (clauses.level == 0 || clauses.level == kRenamesLevel || clauses.level == kConditionLevel) {
        return ruling;
    }
    std::optional<Usage> usage = clauses.usage;
    EntryClauses effective = clauses;
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group) {
        if (!usage && group->usage) {
            usage = group->usage;
        }
        if (!effective.signClause && group->signClause) {
            effective.signClause = true;
            effective.signSeparate = group->signSeparate;
        }
    }
    const Usage stored = usage.value_or(Usage::Display);
    const bool compilerElementary = clauses.hasPicture || (usage && HasFixedSize(*usage));
    if (!compilerElementary) {
        if (clauses.usage || clauses.signClause) {
            groups_.push_back(
                Group{clauses.level, clauses.usage, clauses.signClause, clauses.signSeparate});
        }
        return ruling;
    }
    const std::optional<std::int64_t> size = compiler::ElementarySize(stored, effective);
    const std::int64_t compilerBytes = size.value_or(0) * clauses.occursMax;
    const bool slack =
        clauses.sync && size && compiler::SyncAlignment(stored, *size) > 1 && classicBytes;
    if (classicBytes && *classicBytes == compilerBytes && !slack) {
        return ruling;
    }
    ruling.usage = compiler::UsageName(stored);
    ruling.note = u"compiler rules: " + Decimal(compilerBytes) + u" bytes";
    if (slack) {
        ruling.note += u" and SYNC slack";
    }
    if (!classicBytes) {
        ruling.counted = false;
        if (!clauses.hasPicture) {
            // A POINTER or INDEX item, or a group of them: known at the next entry.
            pendingLevel_ = clauses.level;
            if (clauses.usage) {
                groups_.push_back(
                    Group{clauses.level, clauses.usage, clauses.signClause, clauses.signSeparate});
            }
            return ruling;
        }
    }
    ++countedOtherwise_;
    return ruling;
}

} // namespace zembro
