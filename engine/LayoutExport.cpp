#include "engine/LayoutExport.h"

#include "engine/CobolWords.h"
#include "engine/EngineImpl.h"
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>

namespace zembro {

std::optional<std::int64_t> LayoutRowEnd(const LayoutRow& row) {
    if (!row.position || !row.length) {
        return std::nullopt;
    }
    return ExtentEnd(*row.position, *row.length);
}

std::optional<std::int64_t> LayoutRowTotal(const LayoutRow& row) {
    if (!row.length) {
        return std::nullopt;
    }
    return SaturatingMultiply(*row.length, row.occurs);
}

namespace {

using platform::AsciiUpper;
using platform::AsciiUpperCopy;
using platform::EqualsAsciiNoCase;

// Calls visit(word, start) for every blank-separated word of the text; stops when it returns
// true.
template <typename Visit> void ForEachWord(std::u16string_view text, Visit visit) {
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == u' ') {
            ++i;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != u' ') {
            ++end;
        }
        if (end > i && visit(text.substr(i, end - i), i)) {
            return;
        }
        i = end;
    }
}

// The word after the first word equal (in any letter case) to keyword; empty without one.
std::u16string_view WordAfter(std::u16string_view text, std::u16string_view keyword) {
    std::u16string_view after;
    bool next = false;
    ForEachWord(text, [&](std::u16string_view word, std::size_t) {
        if (next) {
            after = word;
            return true;
        }
        next = EqualsAsciiNoCase(word, keyword);
        return false;
    });
    return after;
}

// The classic rules read "PIC" and "PICTURE" only in upper case: a picture in another letter
// case makes the entry a group that takes no bytes. Returns its picture string, or nothing.
std::optional<std::u16string> PictureNotReadByClassicRules(std::u16string_view text) {
    std::optional<std::u16string> picture;
    bool next = false;
    ForEachWord(text, [&](std::u16string_view word, std::size_t) {
        if (next) {
            picture = std::u16string(word);
            return true;
        }
        next = word != u"PIC" && word != u"PICTURE" &&
               (EqualsAsciiNoCase(word, u"PIC") || EqualsAsciiNoCase(word, u"PICTURE"));
        return false;
    });
    if (next && !picture) {
        picture = std::u16string();
    }
    return picture;
}

// A usage word the classic rules do not read (another usage, or one of theirs written in
// lower case), as written in the entry; empty when there is none.
std::u16string_view UnreadUsageWord(std::u16string_view text) {
    std::u16string_view found;
    ForEachWord(text, [&](std::u16string_view word, std::size_t) {
        // Most words are levels, names and pictures: only a word of a usage's length and first
        // letter is compared.
        const char16_t first = AsciiUpper(word[0]);
        if (word.size() < 3 || word.size() > 17 ||
            std::u16string_view(u"BCDFINP").find(first) == std::u16string_view::npos) {
            return false;
        }
        for (const UsageWord& usage : kUsageWords) {
            // DISPLAY is what the classic rules size by anyway; their own words count only in
            // upper case.
            if (usage.usage != compiler::Usage::Display && EqualsAsciiNoCase(word, usage.word) &&
                !(usage.classic && word == usage.word)) {
                found = word;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::u16string Join(std::u16string note, std::u16string_view more) {
    if (more.empty()) {
        return note;
    }
    if (!note.empty()) {
        note += u"; ";
    }
    note += more;
    return note;
}

// The usage an elementary entry was sized by under the classic rules, in the order the rules
// try them, named as the compiler rules name them.
std::u16string_view ClassicUsage(std::u16string_view text, std::u16string_view picture) {
    if (picture.find(u'N') != std::u16string_view::npos) {
        return u"NATIONAL";
    }
    if (picture.find_first_of(u"GJ") != std::u16string_view::npos) {
        return u"DISPLAY-1";
    }
    if (picture.find(u'H') != std::u16string_view::npos) {
        return u"COMP"; // sized in the steps of a binary item
    }
    // kPicSizeWords: PIC, then PACKED-DECIMAL, COMP-3, BINARY, COMP and BIT.
    static constexpr BlankWordList kWordList(kPicSizeWords);
    const auto words = FindBlankWords(text, kWordList);
    const auto has = [&](std::size_t k) { return words[k] != std::u16string_view::npos; };
    if (has(1) || has(2)) {
        return u"COMP-3";
    }
    if (has(3) || has(4)) {
        return u"COMP";
    }
    if (has(5) && !picture.empty() && picture[0] == u'1') {
        return u"BIT";
    }
    return u"DISPLAY";
}

// The OCCURS count is read after the first "OCCURS" of the entry, even one inside a name.
bool IsOccursCountUnreadable(std::u16string_view text) {
    const std::size_t at = text.find(u"OCCURS");
    if (at == std::u16string_view::npos) {
        return false;
    }
    std::size_t i = at + 6;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    return i >= text.size() || !(text[i] >= u'0' && text[i] <= u'9');
}

// Sizes the classic rules gave an elementary entry, and what may be wrong with them.
void FillClassicElementary(const LayoutEntry& entry, std::int64_t size, LayoutRow& row) {
    row.usage = ClassicUsage(entry.text, entry.picture);
    row.picture = entry.picture;
    row.length = size;
    row.counted = true;
    std::u16string note;
    if (size == 0 && (row.usage == u"COMP" || entry.picture.find(u'H') != std::u16string::npos)) {
        row.length.reset();
        row.counted = false;
        note = Join(std::move(note), u"a binary item of no digits or more than 18 digits: no size "
                                     u"under the classic rules");
    }
    if (row.usage == u"DISPLAY") {
        if (const std::u16string_view word = UnreadUsageWord(entry.text); !word.empty()) {
            std::u16string text(word);
            text += u" is not read by the classic rules: sized as DISPLAY";
            note = Join(std::move(note), text);
        }
    }
    if (entry.unpairedParen) {
        note = Join(std::move(note), u"the parentheses of the picture do not pair: the size may "
                                     u"be wrong");
    }
    if (entry.negativeRepeat) {
        note = Join(std::move(note), u"a negative repeat factor counted as 0");
    }
    if (entry.negativeOccurs) {
        note = Join(std::move(note), u"a negative OCCURS count counted as 0");
    } else if (entry.hasOccurs && entry.occurs == 0 && IsOccursCountUnreadable(entry.text)) {
        note = Join(std::move(note), u"the OCCURS count cannot be read: counted as 0");
    }
    if (entry.sizeOverflow) {
        note = Join(std::move(note), u"a size beyond 32 bits");
    }
    row.note = std::move(note);
}

// The entry as the walk sizes it.
std::u16string WithShortPictureKeyword(std::u16string_view entry) {
    std::u16string text(entry);
    ReplacePictureKeyword(text);
    return text;
}

bool IsOwnStorageLevel(std::int32_t level) {
    return level != kConditionLevel && level != kRenamesLevel;
}

} // namespace

void LayoutRecorder::OnEntry(const LayoutEntry& entry) {
    if (entry.afterWalkEnd) {
        RecordAfterWalk(entry);
        return;
    }
    if (entry.length) {
        // The compiler rules laid the records out before listing them: the entry comes with
        // its place, its length and its ruling.
        LayoutRow row;
        row.line = entry.line;
        row.level = entry.level;
        row.name = entry.name;
        row.occurs = std::max<std::int64_t>(entry.occurs, 0);
        row.picture = entry.picture;
        if (entry.level == kConditionLevel) {
            row.kind = LayoutRowKind::Condition;
        } else if (entry.level == kRenamesLevel) {
            row.kind = LayoutRowKind::Renames;
            if (entry.position > 0) {
                // The area it renames: its place and length, its bytes counted once, there.
                row.position = entry.position;
                row.length = entry.length;
            }
        } else {
            row.kind = entry.kind == LayoutKind::Ignored      ? LayoutRowKind::Redefines
                       : entry.kind == LayoutKind::Elementary ? LayoutRowKind::Elementary
                                                              : LayoutRowKind::Group;
            row.position = entry.position;
            row.length = entry.length;
            row.usage = entry.ruling.usage;
        }
        row.redefines = entry.redefines;
        row.counted = entry.ruling.counted;
        row.note = entry.ruling.note;
        row.copybook = entry.copybook;
        row.copybookLine = entry.copybookLine;
        rows_.push_back(std::move(row));
        walkGroup_.push_back(false);
        return;
    }
    LayoutRow row;
    row.line = entry.line;
    row.level = entry.level;
    row.name = entry.name;
    row.occurs = std::max<std::int64_t>(entry.occurs, 0);
    if (entry.level == kConditionLevel) {
        row.kind = LayoutRowKind::Condition;
    } else if (entry.level == kRenamesLevel) {
        row.kind = LayoutRowKind::Renames;
    } else if (entry.kind == LayoutKind::Ignored) {
        row.kind = LayoutRowKind::Redefines;
    } else if (entry.kind == LayoutKind::Elementary) {
        row.kind = LayoutRowKind::Elementary;
    }
    bool walkGroup = false;
    if (entry.kind == LayoutKind::Ignored) {
        RecordSkipped(entry, row);
    } else {
        RecordCounted(entry, row);
        walkGroup = entry.kind == LayoutKind::Group;
    }
    rows_.push_back(std::move(row));
    walkGroup_.push_back(walkGroup);
    if (walkGroup && rows_.back().kind == LayoutRowKind::Group && !entry.hasOccurs &&
        IsOwnStorageLevel(entry.level)) {
        openGroups_.push_back(rows_.size() - 1);
    }
}

void LayoutRecorder::RecordAfterWalk(const LayoutEntry& entry) {
    LayoutRow row;
    row.line = entry.line;
    row.level = entry.level;
    row.name = entry.name;
    row.kind = entry.level == kConditionLevel ? LayoutRowKind::Condition
               : entry.level == kRenamesLevel ? LayoutRowKind::Renames
                                              : LayoutRowKind::Group;
    const std::u16string text = WithShortPictureKeyword(entry.text);
    if (text.find(u" PIC ") != std::u16string::npos) {
        row.picture = PicSizeDetailed(text).picture;
        if (row.kind == LayoutRowKind::Group) {
            row.kind = LayoutRowKind::Elementary;
        }
    }
    const bool first = !walkEndedEarly_;
    walkEndedEarly_ = true;
    row.note = first ? u"its level reads as 0: the classic rules stop here and count nothing "
                       u"from here on"
                     : u"after an entry whose level reads as 0: not counted";
    rows_.push_back(std::move(row));
    walkGroup_.push_back(false);
}

void LayoutRecorder::RecordCounted(const LayoutEntry& entry, LayoutRow& row) {
    // The walk counts this entry, so every entry it skipped has ended, except a redefining first
    // entry whose members the walk counts: that one becomes a group of the walk's own.
    CloseSkippedAtOrBelow(entry.level);
    for (const SkippedFrame& frame : skipped_) {
        if (frame.isGroup) {
            openGroups_.push_back(frame.index);
            walkGroup_[frame.index] = true;
        }
    }
    skipped_.clear();

    runningOffset_ = PositionOffset(entry.position);
    CloseGroupsAtOrBelow(entry.level);
    if (!IsOwnStorageLevel(entry.level)) {
        return; // no storage of its own: no position
    }
    row.position = entry.position;
    if (entry.kind == LayoutKind::Elementary) {
        FillClassicElementary(entry, entry.picSize, row);
        runningOffset_ =
            SaturatingAdd(runningOffset_, SaturatingMultiply(entry.picSize, row.occurs));
        return;
    }
    row.counted = true;
    if (entry.negativeOccurs) {
        row.note = u"a negative OCCURS count counted as 0";
    } else if (entry.hasOccurs && entry.occurs == 0 && IsOccursCountUnreadable(entry.text)) {
        row.note = u"the OCCURS count cannot be read: counted as 0";
    }
    // The usage word stays until the walk ends and shows whether the entry is a group (which
    // shows none) or an item without a picture.
    row.usage = AsciiUpperCopy(UnreadUsageWord(entry.text));
    if (std::optional<std::u16string> picture = PictureNotReadByClassicRules(entry.text)) {
        row.kind = LayoutRowKind::Elementary;
        row.picture = std::move(*picture);
        row.counted = false;
        row.usage.clear();
        row.note = u"PIC in lower case: the classic rules read PIC and PICTURE only in upper case";
    }
}

void LayoutRecorder::RecordSkipped(const LayoutEntry& entry, LayoutRow& row) {
    CloseSkippedAtOrBelow(entry.level);
    if (!IsOwnStorageLevel(entry.level)) {
        return;
    }
    const bool firstEntry = rows_.empty();
    const std::int64_t current = skipped_.empty() ? runningOffset_ : skippedOffset_;
    const bool hasRedefines = entry.text.find(u" REDEFINES") != std::u16string_view::npos;
    const bool redefining = hasRedefines || skipped_.empty();
    std::int64_t start = current;
    std::u16string note;
    if (redefining) {
        row.redefines = WordAfter(entry.text, u"REDEFINES");
        if (const std::optional<std::int64_t> area =
                RedefinedAreaStart(entry.level, row.redefines)) {
            start = *area;
        }
        if (skipped_.empty()) {
            redefiningName_ = entry.name;
        }
        if (firstEntry) {
            note = u"the first entry: nothing counted before it to redefine, so it alone is left "
                   u"out and its members are counted";
        } else {
            note = u"redefines ";
            note += row.redefines;
            note += u": its bytes are counted once, in the area it redefines";
        }
    } else {
        note = u"inside the redefinition ";
        note += redefiningName_;
        note += u": not counted";
    }
    row.position = SaturatingAdd(start, 1);

    const std::u16string text = WithShortPictureKeyword(entry.text);
    const bool isGroup = text.find(u" PIC ") == std::u16string::npos;
    skippedOffset_ = start;
    if (!isGroup) {
        const PicSizeResult picture = PicSizeDetailed(text);
        LayoutEntry sized = entry;
        sized.text = text;
        sized.picture = picture.picture;
        sized.unpairedParen = picture.unpairedParen;
        sized.negativeRepeat = picture.negativeRepeat;
        sized.negativeOccurs = entry.occurs < 0;
        sized.sizeOverflow = picture.overflow;
        FillClassicElementary(sized, picture.size, row);
        skippedOffset_ = SaturatingAdd(start, SaturatingMultiply(picture.size, row.occurs));
    } else if (std::optional<std::u16string> picture = PictureNotReadByClassicRules(entry.text)) {
        row.picture = std::move(*picture);
        row.note = u"PIC in lower case: the classic rules read PIC and PICTURE only in upper case";
    }
    row.counted = false;
    row.note = Join(std::move(note), row.note);
    skipped_.push_back({rows_.size(), start, current, isGroup, redefining});
}

std::optional<std::int64_t> LayoutRecorder::RedefinedAreaStart(std::int32_t level,
                                                               std::u16string_view name) const {
    // The entry of that name among the earlier entries of this level in the same group, or
    // else the one just before it, as COBOL requires a redefined entry to be.
    std::optional<std::int64_t> sibling;
    for (std::size_t i = rows_.size(); i-- > 0;) {
        const LayoutRow& earlier = rows_[i];
        if (earlier.level < level && IsOwnStorageLevel(earlier.level)) {
            break;
        }
        if (earlier.level != level || !earlier.position) {
            continue;
        }
        if (EqualsAsciiNoCase(earlier.name, AsciiUpperCopy(name))) {
            return PositionOffset(*earlier.position);
        }
        if (!sibling) {
            sibling = PositionOffset(*earlier.position);
        }
    }
    return sibling;
}

void LayoutRecorder::OnOccursGroupEnd(std::size_t entryIndex, std::int64_t occurrenceBytes) {
    if (entryIndex >= rows_.size()) {
        return;
    }
    CloseSkipped();
    LayoutRow& group = rows_[entryIndex];
    group.length = occurrenceBytes;
    if (!group.position) {
        return;
    }
    // Groups inside the table end with its first occurrence, where their positions lie.
    const std::int64_t start = PositionOffset(*group.position);
    runningOffset_ = SaturatingAdd(start, occurrenceBytes);
    CloseGroupsAbove(entryIndex);
    runningOffset_ = SaturatingAdd(start, SaturatingMultiply(occurrenceBytes, group.occurs));
}

void LayoutRecorder::OnWalkEnd(std::int64_t total) {
    walkTotal_ = total;
    CloseSkipped();
    runningOffset_ = total;
    CloseGroupsAbove(0);
    Finish();
    walkEnded_ = true;
}

void LayoutRecorder::CloseGroup(std::size_t index) {
    LayoutRow& group = rows_[index];
    if (group.position) {
        group.length = ExtentLength(PositionOffset(*group.position), runningOffset_);
    }
}

void LayoutRecorder::CloseGroupsAbove(std::size_t firstIndex) {
    while (!openGroups_.empty() && openGroups_.back() >= firstIndex) {
        CloseGroup(openGroups_.back());
        openGroups_.pop_back();
    }
}

void LayoutRecorder::CloseGroupsAtOrBelow(std::int32_t level) {
    // Open groups nest, so their levels rise from the front to the back.
    while (!openGroups_.empty() && rows_[openGroups_.back()].level >= level) {
        CloseGroup(openGroups_.back());
        openGroups_.pop_back();
    }
}

void LayoutRecorder::CloseSkippedAtOrBelow(std::int32_t level) {
    while (!skipped_.empty() && rows_[skipped_.back().index].level >= level) {
        const SkippedFrame frame = skipped_.back();
        skipped_.pop_back();
        LayoutRow& row = rows_[frame.index];
        if (frame.isGroup) {
            const std::int64_t length = ExtentLength(frame.start, skippedOffset_);
            row.length = length;
            skippedOffset_ = SaturatingAdd(frame.start, SaturatingMultiply(length, row.occurs));
        }
        if (frame.redefining) {
            skippedOffset_ = frame.resumeOffset; // a redefinition takes no bytes of its own
        }
    }
}

void LayoutRecorder::CloseSkipped() {
    CloseSkippedAtOrBelow(0);
}

void LayoutRecorder::Finish() {
    // An entry the walk took for a group, with no entry of its own storage under it, is an
    // elementary entry without a picture (USAGE INDEX, POINTER, COMP-1): no bytes under the
    // classic rules.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        LayoutRow& row = rows_[i];
        if (!walkGroup_[i] || row.kind != LayoutRowKind::Group) {
            continue;
        }
        std::size_t next = i + 1;
        while (next < rows_.size() && !IsOwnStorageLevel(rows_[next].level)) {
            ++next;
        }
        if (next < rows_.size() && rows_[next].level > row.level) {
            row.usage.clear(); // the usage of a group is its members'
            continue;
        }
        row.kind = LayoutRowKind::Elementary;
        row.length.reset();
        row.counted = false;
        std::u16string note;
        if (!row.usage.empty()) {
            note = u"USAGE " + row.usage + u" ";
        }
        note += u"without a PICTURE clause: the classic rules give it no bytes";
        row.note = Join(std::move(note), row.note);
        row.usage.clear();
    }
}

std::u16string_view LayoutRowKindName(LayoutRowKind kind) {
    switch (kind) {
    case LayoutRowKind::Group:
        return u"group";
    case LayoutRowKind::Elementary:
        return u"elementary";
    case LayoutRowKind::Redefines:
        return u"redefines";
    case LayoutRowKind::Condition:
        return u"condition";
    case LayoutRowKind::Renames:
        return u"renames";
    }
    return u"";
}

std::u16string LayoutFieldText(const CountReport& report, const LayoutRow& row,
                               LayoutColumn column) {
    const auto number = [](const std::optional<std::int64_t>& value) {
        std::u16string text;
        if (value) {
            AppendDecimal(text, *value);
        }
        return text;
    };
    switch (column) {
    case LayoutColumn::File:
        return {};
    case LayoutColumn::Line:
        return number(LayoutShownLine(report, row));
    case LayoutColumn::Level:
        return number(row.level);
    case LayoutColumn::Name:
        return row.name;
    case LayoutColumn::Kind:
        return std::u16string(LayoutRowKindName(row.kind));
    case LayoutColumn::Usage:
        return row.usage;
    case LayoutColumn::Picture:
        return row.picture;
    case LayoutColumn::Position:
        return number(row.position);
    case LayoutColumn::Length:
        return number(row.length);
    case LayoutColumn::End:
        return number(LayoutRowEnd(row));
    case LayoutColumn::Occurs:
        return number(row.occurs);
    case LayoutColumn::Total:
        return number(LayoutRowTotal(row));
    case LayoutColumn::Redefines:
        return row.redefines;
    case LayoutColumn::Counted:
        return row.counted ? u"true" : u"false";
    case LayoutColumn::Note:
        return row.note;
    case LayoutColumn::Copybook:
        return row.copybook;
    }
    return {};
}

namespace {

template <typename Char> bool StartsLikeAFormula(std::basic_string_view<Char> text) {
    if (text.empty()) {
        return false;
    }
    switch (text.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string SpreadsheetSafeText(std::string_view utf8) {
    if (!StartsLikeAFormula(utf8)) {
        return std::string(utf8);
    }
    std::string safe = "'";
    safe += utf8;
    return safe;
}

std::u16string SpreadsheetSafeText(std::u16string_view text) {
    if (!StartsLikeAFormula(text)) {
        return std::u16string(text);
    }
    std::u16string safe = u"'";
    safe += text;
    return safe;
}

std::u16string LayoutSpreadsheetFieldText(const CountReport& report, const LayoutRow& row,
                                          LayoutColumn column) {
    std::u16string text = LayoutFieldText(report, row, column);
    return IsLayoutTextColumn(column) ? SpreadsheetSafeText(text) : text;
}

std::string LayoutFileText(std::string_view nameBytes) {
    return platform::Utf8FromUtf16(platform::DecodeFileNameEscapingBytes(nameBytes));
}

std::string ValidUtf8(std::string_view bytes) {
    return platform::Utf8FromUtf16(platform::Utf16FromUtf8(bytes));
}

std::string QuoteCsvField(std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(field);
    }
    std::string out = "\"";
    for (const char ch : field) {
        if (ch == '"') {
            out += '"';
        }
        out += ch;
    }
    out += '"';
    return out;
}

std::string QuoteJsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string FormatLayoutCsvHeader() {
    std::string out;
    for (const char* name : kLayoutColumnNames) {
        if (!out.empty()) {
            out += ',';
        }
        out += name;
    }
    out += "\r\n";
    return out;
}

std::string FormatLayoutCsvRows(const CountReport& report, std::string_view fileName,
                                CsvReader reader) {
    const bool spreadsheet = reader == CsvReader::Spreadsheet;
    const auto field = spreadsheet ? LayoutSpreadsheetFieldText : LayoutFieldText;
    std::string out;
    std::string file = LayoutFileText(fileName);
    file = QuoteCsvField(spreadsheet ? SpreadsheetSafeText(file) : file);
    for (const LayoutRow& row : report.rows) {
        out += file;
        for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
            out += ',';
            out += QuoteCsvField(
                platform::Utf8FromUtf16(field(report, row, static_cast<LayoutColumn>(column))));
        }
        out += "\r\n";
    }
    return out;
}

std::string FormatLayoutJsonLine(const CountReport& report, std::string_view fileName) {
    std::string out = "{\"file\":" + QuoteJsonString(LayoutFileText(fileName));
    if (!platform::IsValidUtf8(fileName)) {
        // The cell is for people; the bytes name the file exactly.
        static constexpr char kHex[] = "0123456789abcdef";
        out += ",\"file_bytes\":\"";
        for (const char ch : fileName) {
            const auto byte = static_cast<unsigned char>(ch);
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        out += '"';
    }
    out += ",\"rules\":" + QuoteJsonString(LayoutRulesName(report.rules)) +
           ",\"total\":" + std::to_string(report.walkTotal) +
           ",\"listingTotal\":" + std::to_string(report.total) +
           ",\"errorSeen\":" + (report.errorSeen ? "true" : "false") + ",\"entries\":[";
    bool firstRow = true;
    for (const LayoutRow& row : report.rows) {
        out += firstRow ? "{" : ",{";
        firstRow = false;
        for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
            const auto id = static_cast<LayoutColumn>(column);
            if (column > 1) {
                out += ',';
            }
            out += '"';
            out += kLayoutColumnNames[column];
            out += "\":";
            const std::string text = platform::Utf8FromUtf16(LayoutFieldText(report, row, id));
            if (text.empty()) {
                out += "null";
            } else if (IsLayoutTextColumn(id)) {
                out += QuoteJsonString(text);
            } else {
                out += text; // a number, or true or false
            }
        }
        out += '}';
    }
    out += "]}\n";
    return out;
}

} // namespace zembro
