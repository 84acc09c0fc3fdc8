#include "engine/CompilerSource.h"

#include "engine/CompilerRules.h"
#include "platform/ByteScan.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <cstring>

namespace zembro::compiler {

namespace {

// Columns 8 to 72 of a fixed-format line: 65 bytes after the indicator.
constexpr std::size_t kProgramTextBytes = 65;
constexpr std::size_t kTabStop = 8;

using platform::AsciiUpperCopy;
using platform::EqualsAsciiNoCase;
using platform::IsAsciiDigits;
using platform::IsBlankOrTab;

// Levels that describe data: 01-49, 66 (RENAMES), 77 and 88 (condition names).
bool IsDataLevel(std::u16string_view word) {
    if (!IsAsciiDigits(word) || word.size() > 2) {
        return false;
    }
    const int level = word.size() == 1 ? word[0] - u'0' : (word[0] - u'0') * 10 + (word[1] - u'0');
    return (level >= 1 && level <= 49) || level == kRenamesLevel || level == kIndependentLevel ||
           level == kConditionLevel;
}

// A character that a plain run of an entry's text stops at: a quote, a period, the start of
// a comment, a tab.
constexpr char16_t kSpecialUnits[] = {u'\'', u'"', u'.', u'*', u'\t'};

// Page-control words of the listing, written alone on a line (any letter case).
bool IsListingControl(std::u16string_view text) {
    if (!text.empty() && text.back() == u'.') {
        text.remove_suffix(1);
    }
    using platform::EqualsAsciiNoCase;
    return text.size() == 5 &&
           (EqualsAsciiNoCase(text, u"EJECT") || EqualsAsciiNoCase(text, u"SKIP1") ||
            EqualsAsciiNoCase(text, u"SKIP2") || EqualsAsciiNoCase(text, u"SKIP3"));
}

// Whether text holds the code unit, four a step.
bool HoldsUnit(std::u16string_view text, char16_t unit) {
    constexpr std::uint64_t kLowBits = 0x0001000100010001u;
    constexpr std::uint64_t kTopBits = 0x8000800080008000u;
    const std::uint64_t pattern = kLowBits * unit;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t units = 0;
        std::memcpy(&units, text.data() + i, sizeof units);
        const std::uint64_t differ = units ^ pattern; // a unit of 0 where it is there
        if (((differ - kLowBits) & ~differ & kTopBits) != 0) {
            return true;
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] == unit) {
            return true;
        }
    }
    return false;
}

// Whether text holds a code unit below 0x0A (a NUL or a tab among them), four a step: most
// lines hold neither, and are passed in one look.
bool HoldsControlBelowNewline(std::u16string_view text) {
    constexpr std::uint64_t kLowBits = 0x0001000100010001u;
    constexpr std::uint64_t kTopBits = 0x8000800080008000u;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t units = 0;
        std::memcpy(&units, text.data() + i, sizeof units);
        if (((units - kLowBits * 0x0A) & ~units & kTopBits) != 0) {
            return true;
        }
    }
    for (; i < text.size(); ++i) {
        if (text[i] < 0x0A) {
            return true;
        }
    }
    return false;
}

// The length of text without the blanks at its end, four a step.
std::size_t LengthWithoutTrailingBlanks(std::u16string_view text) {
    constexpr std::uint64_t kFourBlanks = 0x0020002000200020u;
    std::size_t n = text.size();
    while (n >= 4) {
        std::uint64_t units = 0;
        std::memcpy(&units, text.data() + n - 4, sizeof units);
        if (units != kFourBlanks) {
            break;
        }
        n -= 4;
    }
    while (n > 0 && text[n - 1] == u' ') {
        --n;
    }
    return n;
}

// Without blanks and tabs at either end; the blanks at the end, where a line of fixed format
// has most of them, four a step.
std::u16string_view Trim(std::u16string_view text) {
    std::size_t n = LengthWithoutTrailingBlanks(text);
    while (n > 0 && IsBlankOrTab(text[n - 1])) {
        --n;
    }
    std::size_t i = 0;
    while (i < n && IsBlankOrTab(text[i])) {
        ++i;
    }
    return text.substr(i, n - i);
}

} // namespace

ColumnPlace FindColumn(std::u16string_view text, std::size_t column, ColumnPlace from) {
    if (from.column >= column || from.index >= text.size()) {
        return from;
    }
    // A run of ASCII (NUL aside) is one column a character.
    const std::u16string_view run =
        text.substr(from.index, std::min(column - from.column, text.size()));
    const std::size_t ascii = platform::FindUnitOutside(run, 0, 1, 0x7F);
    from.index += ascii;
    from.column += ascii;
    while (from.index < text.size() && from.column < column) {
        from.column += platform::Cp932CharWidth(text[from.index]);
        ++from.index;
    }
    return from;
}

std::u16string_view ExpandTabs(std::u16string_view line, std::u16string& buffer) {
    if (!HoldsUnit(line, u'\t')) {
        return line;
    }
    buffer.clear();
    std::size_t column = 0;
    for (const char16_t ch : line) {
        if (ch == u'\t') {
            do {
                buffer += u' ';
                ++column;
            } while (column % kTabStop != 0);
            continue;
        }
        buffer += ch;
        column += platform::Cp932CharWidth(ch);
    }
    return buffer;
}

std::u16string ExpandTabs(std::u16string_view line) {
    std::u16string buffer;
    return std::u16string(ExpandTabs(line, buffer));
}

std::u16string_view SliceColumns(std::u16string_view text, std::size_t first, std::size_t last) {
    const ColumnPlace begin = FindColumn(text, first);
    const ColumnPlace end = FindColumn(text, std::max(first, last), begin);
    return text.substr(begin.index, end.index - begin.index);
}

// AddLine subtracts one from the column and converts it to an unsigned index, so a value below 1
// would wrap.
CompilerSourceReader::CompilerSourceReader(std::int32_t indicatorColumn, bool freeFormat)
    : indicatorColumn_(indicatorColumn < 1 ? 1 : indicatorColumn), free_(freeFormat) {}

bool CompilerSourceReader::HandleDirective(std::u16string_view text) {
    text = Trim(text);
    if (text.empty() || (text[0] != u'>' && text[0] != u'$')) {
        return false; // most lines: no copy in upper case
    }
    const std::u16string upper = AsciiUpperCopy(text);
    const bool directive = upper.starts_with(u">>");
    const bool setDirective = upper.starts_with(u"$SET");
    if (!directive && !setDirective) {
        return false;
    }
    if (upper.find(u"SOURCE") != std::u16string::npos) {
        if (upper.find(u"FREE") != std::u16string::npos) {
            free_ = true;
        } else if (upper.find(u"FIXED") != std::u16string::npos) {
            free_ = false;
        }
    }
    return true;
}

void CompilerSourceReader::AddLine(std::u16string_view line) {
    TakeLine(line, false);
}

void CompilerSourceReader::AddProgramText(std::u16string_view text) {
    TakeLine(text, true);
}

void CompilerSourceReader::TakeLine(std::u16string_view line, bool programText) {
    ++lineNumber_;
    ++counts_.lines;
    std::u16string blanked;
    // One look settles most lines: every unit ASCII from a line feed up holds no NUL and no
    // tab, and takes one column.
    const bool narrow = platform::FindUnitOutside(line, 0, 0x0A, 0x7F) == line.size();
    const bool controls = !narrow && HoldsControlBelowNewline(line);
    if (controls && HoldsUnit(line, u'\0')) {
        // A source padded with NUL characters: the compiler reads them as blanks.
        blanked.assign(line);
        std::replace(blanked.begin(), blanked.end(), u'\0', u' ');
        Reject(lineNumber_, blanked, RejectReason::NulCharacter);
        line = blanked;
    }
    raw_ = line;
    if (programText) {
        ReadProgramText(line);
    } else {
        ReadLine(line, controls, narrow);
    }
    if (!open_.empty() && openLine_ == lineNumber_) {
        openRaw_.assign(line); // the entry goes on: keep the line it started on
        openRawLine_ = lineNumber_;
    }
    raw_ = {};
}

void CompilerSourceReader::EndPendingEntry() {
    if (periodPending_) {
        periodPending_ = false;
        open_ += u' ';
        EndEntry(pendingLine_);
    }
}

void CompilerSourceReader::Finish() {
    EndPendingEntry();
    if (!open_.empty()) {
        ++counts_.entriesRejected;
        Reject(openLine_, openRaw_, RejectReason::NoPeriod);
        open_.clear();
    }
}

void CompilerSourceReader::ReadLine(std::u16string_view line, bool controls, bool narrow) {
    if (procedure_ || line == platform::RulerText) {
        ++counts_.ignoredLines;
        return;
    }
    const std::u16string_view expanded = controls ? ExpandTabs(line, expanded_) : line;
    std::u16string_view text;
    bool continuation = false;
    if (free_) {
        text = expanded;
        const std::u16string_view trimmed = Trim(text);
        // The header line a file load puts first (asterisks, the path, asterisks) is no source.
        const bool loadHeader = line.starts_with(u"*") && line.ends_with(u" *******");
        if (trimmed.empty() || trimmed.starts_with(u"*>") || loadHeader ||
            HandleDirective(trimmed)) {
            ++counts_.ignoredLines;
            return;
        }
        text = trimmed;
    } else {
        // The indicator column, the program text after it and the end of that text, found
        // from one place to the next; a comment line needs only the first.
        const std::size_t indicator = static_cast<std::size_t>(indicatorColumn_) - 1;
        // On a narrow line a column is the index of its character.
        const auto columnAt = [&](std::size_t column, ColumnPlace from) {
            if (narrow) {
                const std::size_t at = std::min(column, expanded.size());
                return ColumnPlace{at, at};
            }
            return FindColumn(expanded, column, from);
        };
        const ColumnPlace markAt = columnAt(indicator, {});
        const char16_t mark = markAt.index < expanded.size() ? expanded[markAt.index] : u' ';
        if (mark == u'*' || mark == u'/' || mark == u'D' || mark == u'd') {
            ++counts_.ignoredLines; // comments and debugging lines
            return;
        }
        const ColumnPlace textAt = columnAt(indicator + 1, markAt);
        const ColumnPlace endAt = columnAt(indicator + 1 + kProgramTextBytes, textAt);
        const std::u16string_view fromIndicator =
            expanded.substr(markAt.index, endAt.index - markAt.index);
        text = expanded.substr(textAt.index, endAt.index - textAt.index);
        const std::u16string_view trimmedLine = Trim(fromIndicator);
        if (trimmedLine.empty()) {
            ++counts_.ignoredLines;
            return;
        }
        if (mark != u'-') {
            EndPendingEntry();
            if (procedure_) {
                ++counts_.ignoredLines; // the entry just ended was the procedure division's
                return;
            }
        }
        if (HandleDirective(trimmedLine)) {
            ++counts_.ignoredLines;
            return;
        }
        if (mark == u'-') {
            continuation = true;
        } else if (mark != u' ') {
            ++counts_.indicatorRejected;
            Reject(lineNumber_, line, RejectReason::Indicator);
            return;
        }
        // What Feed reads: the program text without the blanks around it. It ends where the
        // line from the indicator on ends, whose blanks at the end are passed already; behind
        // a blank indicator it is that line itself, whose blanks at the start are passed too.
        const std::ptrdiff_t textEnd = (trimmedLine.data() + trimmedLine.size()) - text.data();
        text = mark == u' '   ? trimmedLine
               : textEnd <= 0 ? std::u16string_view()
                              : Trim(text.substr(0, static_cast<std::size_t>(textEnd)));
        if (text.empty()) {
            ++counts_.validLines;
            return;
        }
    }
    if (!continuation && open_.empty() && IsListingControl(Trim(text))) {
        ++counts_.ignoredLines;
        return;
    }
    ++counts_.validLines;
    Feed(text, continuation);
}

void CompilerSourceReader::ReadProgramText(std::u16string_view text) {
    EndPendingEntry(); // such a line never continues the one before
    if (procedure_) {
        ++counts_.ignoredLines;
        return;
    }
    ++counts_.validLines;
    Feed(text, false);
}

void CompilerSourceReader::Feed(std::u16string_view line, bool continuation) {
    const std::u16string_view text = Trim(line);
    const std::size_t n = text.size();
    std::size_t i = 0;
    if (continuation) {
        // A continued literal goes on after the quote that opens the continuation line; a
        // continued word goes on with the first character of the line.
        if (quote_ != 0 && i < n && text[i] == quote_) {
            ++i;
        }
    } else {
        quote_ = 0; // a literal ends with its line unless the next line continues it
        if (!open_.empty()) {
            open_ += u"  ";
        }
    }
    if (periodPending_) {
        periodPending_ = false; // the continuation goes on after the period
        open_ += u'.';
    }
    for (; i < n; ++i) {
        const char16_t ch = text[i];
        if (open_.empty()) {
            if (IsBlankOrTab(ch)) {
                continue;
            }
            openLine_ = lineNumber_;
        }
        if (quote_ == 0 && !execBlock_ && open_.size() >= 4) {
            // A run of characters that end nothing and begin nothing goes on whole (past
            // four characters the entry can no longer begin with EXEC).
            const std::size_t end = platform::FindUnitOf(text.substr(0, n), i, kSpecialUnits);
            if (end > i) {
                open_.append(text.substr(i, end - i));
                i = end - 1;
                continue;
            }
        }
        if (quote_ != 0) {
            open_ += ch;
            if (ch == quote_) {
                if (i + 1 < n && text[i + 1] == quote_) {
                    open_ += text[++i];
                } else {
                    quote_ = 0;
                }
            }
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote_ = ch;
            open_ += ch;
            continue;
        }
        if (ch == u'*' && i + 1 < n && text[i + 1] == u'>') {
            break; // a comment to the end of the line
        }
        if (ch == u'.' && (i + 1 == n || IsBlankOrTab(text[i + 1])) && !execBlock_) {
            if (i + 1 == n && !free_) {
                // The line's last character: a continuation line may yet make it part of a
                // word or a numeric literal.
                periodPending_ = true;
                pendingLine_ = lineNumber_;
                continue;
            }
            open_ += u' ';
            EndEntry(lineNumber_);
            continue;
        }
        open_ += IsBlankOrTab(ch) ? u' ' : ch;
        if (execBlock_ && open_.ends_with(u"END-EXEC") &&
            (i + 1 == n || IsBlankOrTab(text[i + 1]) || text[i + 1] == u'.')) {
            // EXEC ... END-EXEC ends with its END-EXEC, a period after it or not.
            execBlock_ = false;
            open_ += u' ';
            if (i + 1 < n && text[i + 1] == u'.') {
                ++i;
            }
            EndEntry(lineNumber_);
            continue;
        }
        if (!execBlock_ && open_.size() == 4 && EqualsAsciiNoCase(open_, u"EXEC") &&
            (i + 1 == n || IsBlankOrTab(text[i + 1]))) {
            execBlock_ = true;
        }
    }
}

void CompilerSourceReader::EndEntry(std::int32_t endLine) {
    EntryWordReader words(open_);
    const std::u16string_view first = words.Word();
    words.Advance();
    const std::u16string_view second = words.Word();
    const auto firstIs = [&](std::u16string_view upper) { return EqualsAsciiNoCase(first, upper); };
    const bool division = EqualsAsciiNoCase(second, u"DIVISION");
    if (division || EqualsAsciiNoCase(second, u"SECTION")) {
        // Division and section headers are no data; the paragraphs of the identification and
        // environment divisions are none either, and the procedure division ends the data.
        fileArea_ = 0;
        if (division) {
            outsideData_ = firstIs(u"IDENTIFICATION") || firstIs(u"ID") || firstIs(u"ENVIRONMENT");
        }
        if (firstIs(u"PROCEDURE")) {
            procedure_ = true;
        }
    } else if (outsideData_) {
        // Paragraphs outside the data division.
    } else if (firstIs(u"FD") || firstIs(u"SD") || firstIs(u"RD") || firstIs(u"CD")) {
        // A file description: its records follow as 01 entries and share one record area.
        fileArea_ = (firstIs(u"FD") || firstIs(u"SD")) ? ++fileAreas_ : 0;
    } else if (IsDataLevel(first)) {
        ++counts_.entries;
        if (sink_ != nullptr) {
            // The entry's text changes places with the buffer of the one handed on before.
            ended_.text.swap(open_);
            ended_.startLine = openLine_;
            ended_.endLine = endLine;
            ended_.fileArea = fileArea_;
            sink_->OnEntry(ended_);
        } else {
            entries_.push_back(SourceEntry{open_, openLine_, endLine, fileArea_});
        }
    } else {
        ++counts_.entriesRejected;
        const RejectReason reason = (firstIs(u"COPY") || firstIs(u"EXEC") || firstIs(u"INCLUDE"))
                                        ? RejectReason::NotExpanded
                                        : RejectReason::Level;
        const std::u16string_view raw = openRawLine_ == openLine_ ? openRaw_ : raw_;
        Reject(openLine_, raw, reason);
    }
    open_.clear();
}

void CompilerSourceReader::Reject(std::int32_t line, std::u16string_view raw, RejectReason reason) {
    if (sink_ != nullptr) {
        reject_.line = line;
        reject_.raw.assign(raw);
        reject_.reason = reason;
        sink_->OnReject(reject_);
    } else {
        rejects_.push_back(SourceReject{line, std::u16string(raw), reason});
    }
}

SourceReading ReadCompilerSource(const std::vector<std::u16string>& lines,
                                 std::int32_t indicatorColumn, bool freeFormat) {
    CompilerSourceReader reader(indicatorColumn, freeFormat);
    for (const std::u16string& line : lines) {
        reader.AddLine(line);
    }
    reader.Finish();
    // The lists are copied out because the accessors return references into the local reader. An
    // entry still open after the last line appears in neither list.
    return SourceReading{reader.Entries(), reader.Rejects(), reader.Counts()};
}

} // namespace zembro::compiler
