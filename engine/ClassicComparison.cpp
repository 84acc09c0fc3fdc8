#include "engine/ClassicComparison.h"

#include "engine/EngineImpl.h"
#include "engine/Saturating.h"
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

bool HasFixedSize(Usage usage) {
    return compiler::ElementarySize(usage, EntryClauses{}).has_value();
}

} // namespace

void ClassicComparison::CloseGroups(std::int32_t level) {
    while (!groups_.empty() && groups_.back().level >= level) {
        groups_.pop_back();
    }
    // A condition name or a RENAMES entry under the pending item is none of its members: the
    // next entry of its own storage tells, as it does for the rows.
    if (pendingLevel_ && level != kConditionLevel && level != kRenamesLevel) {
        const bool otherwise = level <= *pendingLevel_;
        if (otherwise) {
            ++countedOtherwise_; // no subordinate entry: the compiler rules size it
        }
        decision_ = otherwise;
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

CompilerReading ClassicComparison::Meet(std::u16string_view text, std::int32_t level,
                                        std::optional<std::int64_t> classicBytes, bool ignored,
                                        bool hasSkippedWord) {
    if (CountedAlike(text, level, ignored, hasSkippedWord)) {
        return {};
    }
    return Rule(text, classicBytes);
}

CompilerReading ClassicComparison::Meet(std::string_view asciiText, std::int32_t level,
                                        std::optional<std::int64_t> classicBytes, bool ignored,
                                        bool hasSkippedWord) {
    if (CountedAlike(asciiText, level, ignored, hasSkippedWord)) {
        return {};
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

CompilerReading ClassicComparison::Rule(std::u16string_view text,
                                        std::optional<std::int64_t> classicBytes) {
    CompilerReading reading;
    const EntryClauses clauses = compiler::ReadEntryClauses(text);
    if (clauses.level == 0 || clauses.level == kRenamesLevel || clauses.level == kConditionLevel) {
        return reading;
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
        return reading;
    }
    const std::optional<std::int64_t> size = compiler::ElementarySize(stored, effective);
    const std::int64_t compilerBytes = SaturatingMultiply(size.value_or(0), clauses.occursMax);
    const bool slack =
        clauses.sync && size && compiler::SyncAlignment(stored, *size) > 1 && classicBytes;
    if (classicBytes && *classicBytes == compilerBytes && !slack) {
        return reading;
    }
    reading.usage = compiler::UsageName(stored);
    reading.bytes = compilerBytes;
    reading.slack = slack;
    if (!classicBytes) {
        if (clauses.hasPicture) {
            reading.picture = clauses.picture; // one the classic rules do not read
        } else {
            reading.pending = true;
            // A POINTER or INDEX item, or a group of them: known at the next entry.
            pendingLevel_ = clauses.level;
            if (clauses.usage) {
                groups_.push_back(
                    Group{clauses.level, clauses.usage, clauses.signClause, clauses.signSeparate});
            }
            return reading;
        }
    }
    reading.otherwise = true;
    ++countedOtherwise_;
    return reading;
}

} // namespace zembro
