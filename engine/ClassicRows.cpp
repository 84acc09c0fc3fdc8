#include "engine/ClassicRows.h"

#include "engine/CobolWords.h"
#include "engine/EngineImpl.h"
#include "engine/Saturating.h"
#include "platform/TextRules.h"

#include <algorithm>

namespace zembro {

namespace {

using platform::AsciiUpperCopy;
using platform::EqualsAsciiNoCase;

// What the comparison says of an entry that the compiler rules count otherwise.
LayoutNote CompilerNote(const CompilerReading& reading) {
    return {reading.slack ? LayoutNoteKind::CompilerBytesWithSlack : LayoutNoteKind::CompilerBytes,
            reading.bytes, reading.usage};
}

// The sizes the classic rules gave an elementary entry, and what may be wrong with them;
// negativeOccurs and reading as the row tells them (a skipped entry has no reading).
void FillElementary(WalkedEntry& entry, LayoutRow& row, bool negativeOccurs,
                    const CompilerReading* reading) {
    row.usage = entry.usage;
    row.picture = std::move(entry.picture); // the entry's picture is not read after this
    row.length = entry.picSize;
    row.counted = true;
    LayoutNotes& notes = row.notes;
    notes.clear();
    const auto add = [&notes](LayoutNoteKind kind) { notes.push_back({kind, 0, {}}); };
    if (entry.picSize == 0 &&
        (row.usage == u"COMP" || row.picture.find(u'H') != std::u16string::npos)) {
        row.length.reset();
        row.counted = false;
        add(LayoutNoteKind::BinaryWithoutSize);
    }
    if (reading != nullptr && reading->otherwise) {
        notes.push_back(CompilerNote(*reading));
    }
    if (entry.unpairedParen) {
        add(LayoutNoteKind::UnpairedParentheses);
    }
    if (entry.negativeRepeat) {
        add(LayoutNoteKind::NegativeRepeat);
    }
    if (negativeOccurs) {
        add(LayoutNoteKind::NegativeOccurs);
    } else if (entry.hasOccurs && entry.occurs == 0 && entry.occursUnreadable) {
        add(LayoutNoteKind::UnreadableOccurs);
    }
    if (entry.sizeOverflow) {
        add(LayoutNoteKind::SizeBeyond32Bits);
    }
}

// Puts a part of the note before those the row has.
void PutFirst(LayoutRow& row, LayoutNote note) {
    row.notes.insert(row.notes.begin(), std::move(note));
}

bool IsOwnStorageLevel(std::int32_t level) {
    return level != kConditionLevel && level != kRenamesLevel;
}

} // namespace

std::u16string_view ClassicUsageName(std::u16string_view picture, bool packed, bool binary,
                                     bool bit) {
    // In the order PicSize tries them, the picture's letters seen in one pass.
    bool national = false;
    bool dbcs = false;
    bool bits = false;
    for (const char16_t ch : picture) {
        national = national || ch == u'N';
        dbcs = dbcs || ch == u'G' || ch == u'J';
        bits = bits || ch == u'H';
    }
    if (national) {
        return u"NATIONAL";
    }
    if (dbcs) {
        return u"DISPLAY-1";
    }
    if (bits) {
        return u"COMP"; // sized in the steps of a binary item
    }
    if (packed) {
        return u"COMP-3";
    }
    if (binary) {
        return u"COMP";
    }
    if (bit && !picture.empty() && picture[0] == u'1') {
        return u"BIT";
    }
    return u"DISPLAY";
}

std::size_t ClassicRows::Place(WalkedEntry&& entry) {
    // Made where it is held, so that holding it moves nothing.
    LayoutRow& row = held_.emplace_back();
    row.line = entry.line;
    row.level = entry.level;
    row.name = std::move(entry.name);
    row.occurs = std::max<std::int64_t>(entry.occurs, 0);
    if (entry.kind == WalkedEntry::Kind::AfterWalkEnd) {
        PlaceAfterWalk(entry, row);
        const std::size_t index = Hold(row, false);
        HandOnFinished();
        return index;
    }
    if (entry.level == kConditionLevel) {
        row.kind = LayoutRowKind::Condition;
    } else if (entry.level == kRenamesLevel) {
        row.kind = LayoutRowKind::Renames;
    } else if (entry.kind == WalkedEntry::Kind::Ignored) {
        row.kind = LayoutRowKind::Redefines;
    } else if (entry.kind == WalkedEntry::Kind::Elementary) {
        row.kind = LayoutRowKind::Elementary;
    }
    bool walkGroup = false;
    if (entry.kind == WalkedEntry::Kind::Ignored) {
        PlaceSkipped(entry, row);
    } else {
        PlaceCounted(entry, row);
        walkGroup = entry.kind == WalkedEntry::Kind::Group;
    }
    const bool openGroup = walkGroup && row.kind == LayoutRowKind::Group && !entry.hasOccurs &&
                           IsOwnStorageLevel(entry.level);
    const std::size_t index = Hold(row, walkGroup);
    if (openGroup) {
        openGroups_.push_back(index);
    }
    if (entry.kind == WalkedEntry::Kind::Group && entry.hasOccurs) {
        openTables_.push_back(index); // until the walk ends the table: EndOccursGroup
    }
    if (entry.reading.pending) {
        pendingRow_ = index;
        pendingNote_ = CompilerNote(entry.reading);
    }
    HandOnFinished();
    return index;
}

std::size_t ClassicRows::Hold(const LayoutRow& row, bool walkGroup) {
    const std::size_t index = placed_++;
    held_[index - base_].walkGroup = walkGroup;
    if (IsOwnStorageLevel(row.level)) {
        if (lastOwnStorage_ && *lastOwnStorage_ >= base_) {
            held_[*lastOwnStorage_ - base_].nextOwnLevel = row.level;
        }
        lastOwnStorage_ = index;
        NoteSibling(row);
    }
    return index;
}

namespace {

// A name as the index of siblings keeps it, appended to out: ASCII letters in upper case, and
// an ASCII name as its bytes, any other as its code units after a byte that no ASCII name holds.
void AppendSiblingKey(std::u16string_view name, std::string& out) {
    // Taken as ASCII in one pass, and taken back if it is not.
    const std::size_t at = out.size();
    out.resize(at + name.size());
    char* to = out.data() + at;
    unsigned wide = 0;
    for (const char16_t ch : name) {
        wide |= static_cast<unsigned>(ch >> 7);
        *to++ = static_cast<char>(platform::AsciiUpper(ch));
    }
    if (wide == 0) {
        return;
    }
    out.resize(at);
    out += '\x80';
    for (const char16_t ch : name) {
        const char16_t upper = platform::AsciiUpper(ch);
        out += static_cast<char>(upper >> 8);
        out += static_cast<char>(upper & 0xFF);
    }
}

} // namespace

void ClassicRows::NoteSibling(const LayoutRow& row) {
    // An entry of a lower level ends the siblings of every higher one.
    // The levels it ends keep their room for the next ones.
    while (openLevels_ > 0 && siblings_[openLevels_ - 1].level > row.level) {
        --openLevels_;
    }
    if (openLevels_ == 0 || siblings_[openLevels_ - 1].level != row.level) {
        if (openLevels_ == siblings_.size()) {
            siblings_.emplace_back();
        }
        siblings_[openLevels_++].Reset(row.level);
    }
    if (row.position) {
        LevelSiblings& level = siblings_[openLevels_ - 1];
        AppendSiblingKey(row.name, level.names);
        level.starts.push_back({level.names.size(), PositionOffset(*row.position)});
    }
}

void ClassicRows::DecidePending(bool countedOtherwise) {
    if (!pendingRow_) {
        return;
    }
    LayoutRow& row = RowAt(*pendingRow_);
    if (countedOtherwise) {
        row.notes.push_back(std::move(pendingNote_));
    } else {
        row.usage.clear(); // a group: the usage is its members'
    }
    pendingRow_.reset();
    HandOnFinished();
}

void ClassicRows::PlaceAfterWalk(const WalkedEntry& entry, LayoutRow& row) {
    row.kind = entry.level == kConditionLevel ? LayoutRowKind::Condition
               : entry.level == kRenamesLevel ? LayoutRowKind::Renames
                                              : LayoutRowKind::Group;
    if (entry.sized) {
        row.picture = entry.picture;
        if (row.kind == LayoutRowKind::Group) {
            row.kind = LayoutRowKind::Elementary;
        }
    }
    const bool first = !walkEndedEarly_;
    walkEndedEarly_ = true;
    row.notes = {
        {first ? LayoutNoteKind::LevelReadsAsZero : LayoutNoteKind::AfterLevelZero, 0, {}}};
}

void ClassicRows::PlaceCounted(WalkedEntry& entry, LayoutRow& row) {
    // The walk counts this entry, so every entry it skipped has ended, except a redefining first
    // entry whose members the walk counts: that one becomes a group of the walk's own.
    CloseSkippedAtOrBelow(entry.level);
    for (const SkippedFrame& frame : skipped_) {
        if (frame.isGroup) {
            openGroups_.push_back(frame.index);
            held_[frame.index - base_].walkGroup = true;
        }
    }
    skipped_.clear();

    runningOffset_ = PositionOffset(entry.position);
    CloseGroupsAtOrBelow(entry.level);
    if (!IsOwnStorageLevel(entry.level)) {
        return; // no storage of its own: no position
    }
    row.position = entry.position;
    if (entry.kind == WalkedEntry::Kind::Elementary) {
        FillElementary(entry, row, entry.negativeOccurs, &entry.reading);
        runningOffset_ =
            SaturatingAdd(runningOffset_, SaturatingMultiply(entry.picSize, row.occurs));
        return;
    }
    row.counted = true;
    if (entry.negativeOccurs) {
        row.notes = {{LayoutNoteKind::NegativeOccurs, 0, {}}};
    } else if (entry.hasOccurs && entry.occurs == 0 && entry.occursUnreadable) {
        row.notes = {{LayoutNoteKind::UnreadableOccurs, 0, {}}};
    }
    const CompilerReading& reading = entry.reading;
    if (reading.otherwise && !reading.picture.empty()) {
        // A picture the classic rules do not read (a lower-case PIC, a tab before it): to them a
        // group that takes no bytes.
        row.kind = LayoutRowKind::Elementary;
        row.picture = reading.picture;
        row.counted = false;
        PutFirst(row, CompilerNote(reading));
        PutFirst(row, {LayoutNoteKind::ClassicPictureUnread, 0, {}});
    } else if (reading.pending) {
        // Kept until the walk ends: an item without a picture, or a group if members follow.
        row.usage = reading.usage;
    }
}

void ClassicRows::PlaceSkipped(WalkedEntry& entry, LayoutRow& row) {
    CloseSkippedAtOrBelow(entry.level);
    if (!IsOwnStorageLevel(entry.level)) {
        return;
    }
    const bool firstEntry = placed_ == 0;
    const std::int64_t current = skipped_.empty() ? runningOffset_ : skippedOffset_;
    const bool redefining = entry.hasRedefines || skipped_.empty();
    std::int64_t start = current;
    LayoutNote note;
    if (redefining) {
        row.redefines = std::move(entry.redefines);
        if (const std::optional<std::int64_t> area =
                RedefinedAreaStart(entry.level, row.redefines)) {
            start = *area;
        }
        if (skipped_.empty()) {
            redefiningName_ = row.name;
        }
        if (firstEntry) {
            note.kind = LayoutNoteKind::FirstEntryRedefines;
        } else {
            note = {LayoutNoteKind::Redefines, 0, row.redefines};
        }
    } else {
        note = {LayoutNoteKind::InsideRedefinition, 0, redefiningName_};
    }
    row.position = SaturatingAdd(start, 1);

    const bool isGroup = !entry.sized;
    skippedOffset_ = start;
    if (!isGroup) {
        FillElementary(entry, row, entry.occurs < 0, nullptr);
        skippedOffset_ = SaturatingAdd(start, SaturatingMultiply(entry.picSize, row.occurs));
    }
    row.counted = false;
    PutFirst(row, std::move(note));
    skipped_.push_back({placed_, start, current, isGroup, redefining});
}

std::optional<std::int64_t> ClassicRows::RedefinedAreaStart(std::int32_t level,
                                                            std::u16string_view name) {
    // The entry of that name among the earlier entries of this level in the same group, or
    // else the one just before it, as COBOL requires a redefined entry to be.
    const auto open = siblings_.rend() - static_cast<std::ptrdiff_t>(openLevels_);
    auto at = open;
    while (at != siblings_.rend() && at->level > level) {
        ++at;
    }
    if (at == siblings_.rend() || at->level != level || at->starts.empty()) {
        return std::nullopt;
    }
    LevelSiblings& siblings = *at;
    std::string key;
    AppendSiblingKey(name, key);
    // A few are looked through; past that, an index spares a walk over a whole file's records.
    constexpr std::size_t kLookedThrough = 16;
    if (siblings.starts.size() <= kLookedThrough) {
        for (std::size_t i = siblings.starts.size(); i-- > 0;) {
            if (siblings.NameOf(i) == key) {
                return siblings.starts[i].start;
            }
        }
    } else {
        for (; siblings.indexed < siblings.starts.size(); ++siblings.indexed) {
            siblings.index.insert_or_assign(std::string(siblings.NameOf(siblings.indexed)),
                                            siblings.starts[siblings.indexed].start);
        }
        if (const auto found = siblings.index.find(key); found != siblings.index.end()) {
            return found->second;
        }
    }
    return siblings.starts.back().start;
}

void ClassicRows::EndOccursGroup(std::size_t rowIndex, std::int64_t occurrenceBytes) {
    if (rowIndex >= placed_ || rowIndex < base_) {
        return;
    }
    CloseSkipped();
    if (const auto table = std::find(openTables_.rbegin(), openTables_.rend(), rowIndex);
        table != openTables_.rend()) {
        openTables_.erase(std::next(table).base());
    }
    LayoutRow& group = RowAt(rowIndex);
    group.length = occurrenceBytes;
    if (group.position) {
        // Groups inside the table end with its first occurrence, where their positions lie.
        const std::int64_t start = PositionOffset(*group.position);
        runningOffset_ = SaturatingAdd(start, occurrenceBytes);
        CloseGroupsAbove(rowIndex);
        runningOffset_ = SaturatingAdd(start, SaturatingMultiply(occurrenceBytes, group.occurs));
    }
    HandOnFinished();
}

void ClassicRows::EndWalk(std::int64_t total) {
    CloseSkipped();
    runningOffset_ = total;
    CloseGroupsAbove(0);
    // Nothing is open any more, and no entry follows.
    walkEnded_ = true;
    openTables_.clear();
    pendingRow_.reset();
    HandOnFinished();
}

void ClassicRows::CloseGroup(std::size_t index) {
    LayoutRow& group = RowAt(index);
    if (group.position) {
        group.length = ExtentLength(PositionOffset(*group.position), runningOffset_);
    }
}

void ClassicRows::CloseGroupsAbove(std::size_t firstIndex) {
    while (!openGroups_.empty() && openGroups_.back() >= firstIndex) {
        CloseGroup(openGroups_.back());
        openGroups_.pop_back();
    }
}

void ClassicRows::CloseGroupsAtOrBelow(std::int32_t level) {
    // Open groups nest, so their levels rise from the front to the back.
    while (!openGroups_.empty() && RowAt(openGroups_.back()).level >= level) {
        CloseGroup(openGroups_.back());
        openGroups_.pop_back();
    }
}

void ClassicRows::CloseSkippedAtOrBelow(std::int32_t level) {
    while (!skipped_.empty() && RowAt(skipped_.back().index).level >= level) {
        const SkippedFrame frame = skipped_.back();
        skipped_.pop_back();
        LayoutRow& row = RowAt(frame.index);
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

void ClassicRows::CloseSkipped() {
    CloseSkippedAtOrBelow(0);
}

void ClassicRows::HandOnFinished() {
    // Rows from the first one still open on are held.
    std::size_t limit = placed_;
    const auto before = [&limit](std::size_t index) { limit = std::min(limit, index); };
    for (const std::size_t index : openGroups_) {
        before(index);
    }
    for (const std::size_t index : openTables_) {
        before(index);
    }
    for (const SkippedFrame& frame : skipped_) {
        before(frame.index);
    }
    if (pendingRow_) {
        before(*pendingRow_);
    }
    while (!held_.empty() && base_ < limit) {
        HeldRow& held = held_.front();
        LayoutRow& row = held.row;
        if (held.walkGroup && row.kind == LayoutRowKind::Group) {
            if (!held.nextOwnLevel && !walkEnded_) {
                break; // whether it has members is told by the next entry of its own storage
            }
            if (held.nextOwnLevel && *held.nextOwnLevel > row.level) {
                row.usage.clear(); // the usage of a group is its members'
            } else {
                // An entry the walk took for a group, with no entry of its own storage under
                // it, is an elementary entry without a picture (USAGE INDEX, POINTER, COMP-1):
                // no bytes under the classic rules.
                row.kind = LayoutRowKind::Elementary;
                row.length.reset();
                row.counted = false;
                if (row.usage.empty()) {
                    PutFirst(row, {LayoutNoteKind::WithoutPicture, 0, {}});
                } else {
                    PutFirst(row, {LayoutNoteKind::UsageWithoutPicture, 0, std::move(row.usage)});
                    row.usage.clear();
                }
            }
        }
        HandOn(std::move(row));
        held_.pop_front();
        ++base_;
    }
}

void ClassicRows::HandOn(LayoutRow&& row) {
    if (sink_) {
        sink_(std::move(row));
    } else {
        kept_.push_back(std::move(row));
    }
}

} // namespace zembro
