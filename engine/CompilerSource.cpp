#include "engine/CompilerSource.h"

#include "engine/CompilerRules.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

#include <algorithm>

namespace zembro::compiler {

namespace {

// Columns 8 to 72 of a fixed-format line: 65 bytes after the indicator.
constexpr std::size_t kProgramTextBytes = 65;
constexpr std::size_t kTabStop = 8;

using platform::AsciiUpperCopy;
using platform::IsAsciiDigits;
using platform::IsBlankOrTab;

std::u16string_view Trim(std::u16string_view text) {
    return platform::TrimBlanks(text, platform::Blanks::SpaceAndTab);
}

// Levels that describe data: 01-49, 66 (RENAMES), 77 and 88 (condition names).
bool IsDataLevel(std::u16string_view word) {
    if (!IsAsciiDigits(word) || word.size() > 2) {
        return false;
    }
    const int level = word.size() == 1 ? word[0] - u'0' : (word[0] - u'0') * 10 + (word[1] - u'0');
    return (level >= 1 && level <= 49) || level == kRenamesLevel || level == kIndependentLevel ||
           level == kConditionLevel;
}

// Page-control words of the listing, written alone on a line.
bool IsListingControl(std::u16string_view upper) {
    if (!upper.empty() && upper.back() == u'.') {
        upper.remove_suffix(1);
    }
    return upper == u"EJECT" || upper == u"SKIP1" || upper == u"SKIP2" || upper == u"SKIP3";
}

} // namespace

std::u16string ExpandTabs(std::u16string_view line) {
    if (line.find(u'\t') == std::u16string_view::npos) {
        return std::u16string(line);
    }
    std::u16string out;
    std::size_t column = 0;
    for (const char16_t ch : line) {
        if (ch == u'\t') {
            do {
                out += u' ';
                ++column;
            } while (column % kTabStop != 0);
            continue;
        }
        out += ch;
        column += platform::Cp932CharWidth(ch);
    }
    return out;
}

std::u16string_view SliceColumns(std::u16string_view text, std::size_t first, std::size_t last) {
    std::size_t column = 0;
    std::size_t begin = text.size();
    std::size_t end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (column >= first && begin == text.size()) {
            begin = i;
        }
        if (column >= last) {
            end = i;
            break;
        }
        column += platform::Cp932CharWidth(text[i]);
    }
    if (begin > end) {
        begin = end;
    }
    return text.substr(begin, end - begin);
}

CompilerSourceReader::CompilerSourceReader(std::int32_t indicatorColumn, bool freeFormat)
    : indicatorColumn_(indicatorColumn < 1 ? 1 : indicatorColumn), free_(freeFormat) {}

bool CompilerSourceReader::HandleDirective(std::u16string_view text) {
    const std::u16string upper = AsciiUpperCopy(Trim(text));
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
    if (line.find(u'\0') != std::u16string_view::npos) {
        // A source padded with NUL characters: the compiler reads them as blanks.
        blanked.assign(line);
        std::replace(blanked.begin(), blanked.end(), u'\0', u' ');
        rejects_.push_back(SourceReject{lineNumber_, blanked, RejectReason::NulCharacter});
        line = blanked;
    }
    raw_ = line;
    if (programText) {
        ReadProgramText(line);
    } else {
        ReadLine(line);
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
        rejects_.push_back(SourceReject{openLine_, openRaw_, RejectReason::NoPeriod});
        open_.clear();
    }
}

void CompilerSourceReader::ReadLine(std::u16string_view line) {
    if (procedure_ || line == platform::RulerText) {
        ++counts_.ignoredLines;
        return;
    }
    const std::u16string expanded = ExpandTabs(line);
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
    } else {
        const std::size_t indicator = static_cast<std::size_t>(indicatorColumn_) - 1;
        const std::u16string_view fromIndicator =
            SliceColumns(expanded, indicator, indicator + 1 + kProgramTextBytes);
        if (Trim(fromIndicator).empty()) {
            ++counts_.ignoredLines;
            return;
        }
        const char16_t mark = fromIndicator[0];
        text = SliceColumns(expanded, indicator + 1, indicator + 1 + kProgramTextBytes);
        if (mark == u'*' || mark == u'/' || mark == u'D' || mark == u'd') {
            ++counts_.ignoredLines; // comments and debugging lines
            return;
        }
        if (mark != u'-') {
            EndPendingEntry();
            if (procedure_) {
                ++counts_.ignoredLines; // the entry just ended was the procedure division's
                return;
            }
        }
        if (HandleDirective(fromIndicator)) {
            ++counts_.ignoredLines;
            return;
        }
        if (mark == u'-') {
            continuation = true;
        } else if (mark != u' ') {
            ++counts_.indicatorRejected;
            rejects_.push_back(
                SourceReject{lineNumber_, std::u16string(line), RejectReason::Indicator});
            return;
        }
        if (Trim(text).empty()) {
            ++counts_.validLines;
            return;
        }
    }
    if (!continuation && open_.empty() && IsListingControl(AsciiUpperCopy(Trim(text)))) {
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

void CompilerSourceReader::Feed(std::u16string_view text, bool continuation) {
    std::size_t n = text.size();
    while (n > 0 && IsBlankOrTab(text[n - 1])) {
        --n;
    }
    std::size_t i = 0;
    while (i < n && IsBlankOrTab(text[i])) {
        ++i;
    }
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
        if (!execBlock_ && open_.size() == 4 && AsciiUpperCopy(open_) == u"EXEC" &&
            (i + 1 == n || IsBlankOrTab(text[i + 1]))) {
            execBlock_ = true;
        }
    }
}

void CompilerSourceReader::EndEntry(std::int32_t endLine) {
    const std::vector<std::u16string> words = SplitEntryWords(open_);
    const std::u16string first = words.empty() ? std::u16string() : AsciiUpperCopy(words[0]);
    const std::u16string second = words.size() > 1 ? AsciiUpperCopy(words[1]) : std::u16string();
    if (second == u"DIVISION" || second == u"SECTION") {
        // Division and section headers are no data; the paragraphs of the identification and
        // environment divisions are none either, and the procedure division ends the data.
        fileArea_ = 0;
        if (second == u"DIVISION") {
            outsideData_ = first == u"IDENTIFICATION" || first == u"ID" || first == u"ENVIRONMENT";
        }
        if (first == u"PROCEDURE") {
            procedure_ = true;
        }
    } else if (outsideData_) {
        // Paragraphs outside the data division.
    } else if (first == u"FD" || first == u"SD" || first == u"RD" || first == u"CD") {
        // A file description: its records follow as 01 entries and share one record area.
        fileArea_ = (first == u"FD" || first == u"SD") ? ++fileAreas_ : 0;
    } else if (IsDataLevel(first)) {
        ++counts_.entries;
        entries_.push_back(SourceEntry{open_, openLine_, endLine, fileArea_});
    } else {
        ++counts_.entriesRejected;
        const RejectReason reason = (first == u"COPY" || first == u"EXEC" || first == u"INCLUDE")
                                        ? RejectReason::NotExpanded
                                        : RejectReason::Level;
        const std::u16string_view raw = openRawLine_ == openLine_ ? openRaw_ : raw_;
        rejects_.push_back(SourceReject{openLine_, std::u16string(raw), reason});
    }
    open_.clear();
}

SourceReading ReadCompilerSource(const std::vector<std::u16string>& lines,
                                 std::int32_t indicatorColumn, bool freeFormat) {
    CompilerSourceReader reader(indicatorColumn, freeFormat);
    for (const std::u16string& line : lines) {
        reader.AddLine(line);
    }
    reader.Finish();
    return SourceReading{reader.Entries(), reader.Rejects(), reader.Counts()};
}

} // namespace zembro::compiler
