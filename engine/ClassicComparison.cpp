#include "engine/ClassicComparison.h"

#include <array>

namespace zembro {

namespace {

using compiler::EntryClauses;
using compiler::Usage;

// An entry without a lower-case letter, a tab or one of kWordsClassicSkips, outside a group
// that passes a usage down, is counted alike by both rules.
bool MayCountOtherwise(std::u16string_view text) {
    // One pass without an early exit, so it runs several characters a step.
    bool lowerOrTab = false;
    for (const char16_t ch : text) {
        lowerOrTab |= static_cast<char16_t>(ch - u'a') < 26 || ch == u'\t';
    }
    return lowerOrTab;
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

EntryRuling ClassicComparison::Meet(std::u16string_view text, std::int32_t level,
                                    std::optional<std::int64_t> classicBytes, bool ignored,
                                    bool hasSkippedWord) {
    CloseGroups(level);
    EntryRuling ruling;
    ruling.counted = !ignored;
    const bool inheritsSomething = !groups_.empty();
    if (ignored || (!inheritsSomething && !hasSkippedWord && !MayCountOtherwise(text))) {
        return ruling;
    }
    const EntryClauses clauses = compiler::ReadEntryClauses(text);
    if (clauses.level == 0 || clauses.level == 66 || clauses.level == 88) {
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
