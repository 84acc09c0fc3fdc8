// Step 3 under the classic rules: walks the entries as a tree by level, sizes them, sums the
// total and writes the listing with each entry's starting position.
#include "engine/ClassicComparison.h"
#include "engine/ClassicRows.h"
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/EntryWords.h"
#include "engine/PicSize.h"
#include "engine/Saturating.h"
#include "engine/Step3Occurs.h"
#include "platform/Cp932.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace zembro {

namespace {

using texts::kEndMarker;
// Above every two-digit level: no entry is being skipped.
constexpr std::int32_t kNoSkip = 100;
constexpr std::size_t kPositionWidth = 10;

// Reasons appended to an entry's log line when its size could not be read as written, and the
// box for a total beyond the 32-bit range.
constexpr std::u16string_view kTextUnpairedParen =
    u"PICTURE文字列の括弧が対応していません。サイズが正しくない可能性があります。";
constexpr std::u16string_view kTextNegativeRepeat =
    u"繰り返し回数が負の値のため、0回として計算しました。";
constexpr std::u16string_view kTextNegativeOccurs =
    u"OCCURSの回数が負の値のため、0回として計算しました。";
constexpr std::u16string_view kTextSizeOverflow = u"サイズが32ビット整数の範囲を超えました。";

// The words that classify an entry, each with a blank before it, and after them the words
// that size a picture, so one pass over the entry finds them all.
// Last, the words that the comparison with the compiler rules looks for.
enum WalkWord { kRedefines, kPicture, kOccurs, kFirstPicSizeWord };
constexpr std::size_t kFirstClassicSkipWord = kFirstPicSizeWord + kPicSizeWords.size();
constexpr auto kWalkWords = [] {
    std::array<std::u16string_view, kFirstClassicSkipWord + kWordsClassicSkips.size()> words{};
    words[kRedefines] = u"REDEFINES";
    words[kPicture] = u"PICTURE ";
    words[kOccurs] = u"OCCURS";
    for (std::size_t k = 0; k < kPicSizeWords.size(); ++k) {
        words[kFirstPicSizeWord + k] = kPicSizeWords[k];
    }
    for (std::size_t k = 0; k < kWordsClassicSkips.size(); ++k) {
        words[kFirstClassicSkipWord + k] = kWordsClassicSkips[k];
    }
    return words;
}();
constexpr BlankWordList kWalkWordList(kWalkWords);
using WalkWords = std::array<std::size_t, kWalkWords.size()>;
// " PIC " is the first word that sizes a picture.
constexpr std::size_t kPic = kFirstPicSizeWord;
// The bits of the words found (FindBlankWords) that are kWordsClassicSkips, and the usage
// words that size a picture.
constexpr std::uint32_t BitsOf(std::size_t from, std::size_t to) {
    return static_cast<std::uint32_t>((std::uint64_t{1} << to) - (std::uint64_t{1} << from));
}
constexpr std::uint32_t kClassicSkipBits = BitsOf(kFirstClassicSkipWord, kWalkWords.size());
constexpr std::uint32_t kPicUsageBits = BitsOf(kFirstPicSizeWord + 1, kFirstClassicSkipWord);

// The blank-separated word that starts at from or after the blanks there, in UTF-16 (the
// entry's text or its ASCII bytes).
template <typename Char>
std::u16string WordFrom(std::basic_string_view<Char> text, std::size_t from) {
    std::size_t i = from;
    while (i < text.size() && text[i] == Char(' ')) {
        ++i;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != Char(' ')) {
        ++end;
    }
    return std::u16string(text.begin() + static_cast<std::ptrdiff_t>(i),
                          text.begin() + static_cast<std::ptrdiff_t>(end));
}

// The word after the keyword whose blank stands at blankAt; empty when the keyword runs on
// into more letters.
template <typename Char>
std::u16string WordAfterKeyword(std::basic_string_view<Char> text, std::size_t blankAt,
                                std::u16string_view keyword) {
    const std::size_t after = blankAt + 1 + keyword.size();
    if (after > text.size() || (after < text.size() && text[after] != Char(' '))) {
        return {};
    }
    return WordFrom(text, after);
}

// The end marker's bytes, as Step 2 writes it.
constexpr std::string_view kEndMarkerBytes = "01 dummy eof";
static_assert(kEndMarkerBytes.size() == kEndMarker.size());

template <typename Char>
OccursClause ReadOccursOf(std::basic_string_view<Char> entry, bool hasOccursWord) {
    static constexpr Char kOccursWord[] = {'O', 'C', 'C', 'U', 'R', 'S'};
    OccursClause clause;
    if (!hasOccursWord) {
        return clause;
    }
    clause.present = true;
    clause.written = 0;
    const std::size_t at = entry.find(kOccursWord, 0, std::size(kOccursWord));
    if (at != std::basic_string_view<Char>::npos) {
        std::size_t digit = at + 6;
        while (digit < entry.size() && (entry[digit] == Char(' ') || entry[digit] == Char('\t'))) {
            ++digit;
        }
        clause.unreadable =
            digit >= entry.size() || entry[digit] < Char('0') || entry[digit] > Char('9');
    }
    if (at != std::basic_string_view<Char>::npos && !entry.empty()) {
        const std::size_t start = at + 6;
        const std::size_t end = entry.size() - 1;
        if (start < end) {
            clause.written = RoundedLeadingNumber(entry.substr(start, end - start));
        }
    }
    clause.negative = clause.written < 0;
    // A negative count would take bytes away from the record.
    clause.times = clause.negative ? 0 : clause.written;
    return clause;
}

} // namespace

OccursClause ReadOccurs(std::u16string_view entry, bool hasOccursWord) {
    return ReadOccursOf(entry, hasOccursWord);
}

OccursClause ReadOccurs(std::string_view asciiEntry, bool hasOccursWord) {
    return ReadOccursOf(asciiEntry, hasOccursWord);
}

namespace {

// The word after the level number.
template <typename Char> std::u16string EntryName(std::basic_string_view<Char> entry) {
    std::size_t i = 0;
    while (i < entry.size() && entry[i] != Char(' ')) {
        ++i;
    }
    return WordFrom(entry, i);
}

// An entry as the walk reads it from wkZembro.002: an ASCII entry (most of them) is read as
// its bytes, any other decoded. Both give the same count; the bytes are read faster.
struct WalkEntry {
    // Zero bytes kept after an ASCII entry's bytes: the keyword pass reads a whole block
    // there without copying the end of the entry.
    static constexpr std::size_t kPadding = kBlankWordsPadding;

    // When ascii: the entry's length bytes, then kPadding zero bytes; the buffer only grows,
    // so an entry is one copy into it.
    std::string bytes;
    std::size_t length = 0;
    std::u16string text; // when not ascii
    bool ascii = true;
    std::int64_t line = 0; // the line number on the line of wkZembro.003 beside it

    std::string_view Ascii() const { return {bytes.data(), length}; }
    void SetAscii(std::string_view raw) {
        if (bytes.size() < raw.size() + kPadding) {
            bytes.resize(raw.size() + kPadding + 64);
        }
        std::memcpy(bytes.data(), raw.data(), raw.size());
        std::memset(bytes.data() + raw.size(), 0, kPadding);
        length = raw.size();
    }
    // The same entry, in the room this one has.
    void CopyFrom(const WalkEntry& other) {
        ascii = other.ascii;
        line = other.line;
        if (ascii) {
            SetAscii(other.Ascii());
        } else {
            text = other.text;
        }
    }
    // f called with a view of the entry's text, as bytes or as UTF-16.
    template <typename F> decltype(auto) Visit(F&& f) const {
        return ascii ? f(Ascii()) : f(std::u16string_view(text));
    }
    // The walk's keywords in the entry; the padding lets the pass read whole blocks.
    // found gets bit k set for each kWalkWords[k] found.
    std::array<std::size_t, kWalkWords.size()> FindWalkWords(std::uint32_t& found) const {
        return ascii ? FindBlankWords(Ascii(), kWalkWordList, kPadding, &found)
                     : FindBlankWords(std::u16string_view(text), kWalkWordList, &found);
    }
    // The size of an elementary entry, from the picture words found or looking for them
    // (words null); an ASCII entry keeps its picture string only when keepPicture.
    PicSizeResult SizePicture(const std::array<std::size_t, kPicSizeWords.size()>* words,
                              bool keepPicture) const {
        if (ascii) {
            return words != nullptr ? PicSizeDetailed(Ascii(), *words, keepPicture)
                                    : PicSizeDetailed(Ascii(), keepPicture);
        }
        const std::u16string_view wide(text);
        return words != nullptr ? PicSizeDetailed(wide, *words) : PicSizeDetailed(wide);
    }
    // Every " PICTURE " becomes " PIC " (the padding holds no blank: it stays at the end).
    void ShortenPictureKeyword() {
        if (ascii) {
            bytes.resize(length + kPadding); // what lies beyond is no part of the entry
            ReplacePictureKeyword(bytes);
            length = bytes.size() - kPadding;
        } else {
            ReplacePictureKeyword(text);
        }
    }
    // The text in UTF-16: an ASCII entry widened into scratch.
    std::u16string_view Utf16(std::u16string& scratch) const {
        if (!ascii) {
            return text;
        }
        const std::string_view ascii = Ascii();
        scratch.assign(ascii.begin(), ascii.end());
        return scratch;
    }
    bool IsEndMarker() const { return ascii && Ascii() == kEndMarkerBytes; }
    // The level number: the value of the first two characters.
    std::int32_t Level() const {
        return static_cast<std::int32_t>(
            Visit([](auto view) { return RoundedLeadingNumber(view.substr(0, 2)); }));
    }
};

// The walk of one run of Step 3 over the open work files: it reads each entry with its start
// line, sizes it, keeps the running offset and the OCCURS groups open around it, and writes
// the log and listing lines.
class ItemWalk {
public:
    ItemWalk(RunState& state, ClassicRows* rows, ClassicComparison* comparison,
             platform::TextLineReader& entries, platform::TextLineReader& startLines,
             platform::TextLineReader& source, platform::TextFileWriter& listing,
             bool listingWanted)
        : state_(state), rows_(rows), comparison_(comparison), entries_(entries),
          startLines_(startLines), source_(source), listing_(listing),
          listingWanted_(listingWanted),
          width_(state.DataEndColumn > 1 ? static_cast<std::size_t>(state.DataEndColumn) - 1 : 0) {}

    // Returns the bytes of the entries it consumed; parentLevel 0 for the top call.
    std::int64_t AnalyzeItem(std::int32_t parentLevel);

    // Copies the rest of wkZembro.001 unchanged.
    void CopyRemainingSource() {
        std::string_view raw;
        while (source_.ReadRawLineView(raw)) {
            WriteRawLine(raw);
        }
    }

    // The entries from the one whose level ended the walk to the end marker, for the rows
    // alone: read without a log line, neither counted nor listed.
    void PlaceEntriesAfterWalk() {
        if (rows_ == nullptr || !hasPending_ || pending_.IsEndMarker()) {
            return;
        }
        WalkEntry entry = std::move(pending_);
        hasPending_ = false;
        do {
            if (entry.IsEndMarker()) {
                return;
            }
            WalkedEntry walked;
            walked.kind = WalkedEntry::Kind::AfterWalkEnd;
            walked.line = static_cast<std::int32_t>(entry.line);
            walked.level = entry.Level();
            walked.name = EntryName(entry.Utf16(rowText_));
            entry.ShortenPictureKeyword();
            if (entry.Utf16(rowText_).find(u" PIC ") != std::u16string_view::npos) {
                walked.sized = true;
                walked.picture = entry.SizePicture(nullptr, true).picture;
            }
            rows_->Place(std::move(walked));
            entry.line = ReadStartLine();
        } while (ReadEntryText(entry));
    }

    std::int64_t RunningOffset() const { return runningOffset_; }
    bool OverflowSeen() const { return overflowSeen_; }

private:
    bool ReadEntryText(WalkEntry& entry);
    bool ReadEntry(WalkEntry& entry);
    void WriteListingLine(std::int64_t line, bool ignored);
    // The line number of the next line of wkZembro.003; that of an empty line when it has none.
    std::int64_t ReadStartLine() {
        std::string_view bytes;
        if (!startLines_.ReadRawLineView(bytes)) {
            bytes = {};
        }
        return RoundedLeadingNumber(bytes);
    }
    void WriteRawLine(std::string_view bytes) { listing_.WriteLineBytes(bytes); }
    void LogEnd(std::u16string_view annotation) {
        if (state_.LogOn) {
            state_.LogFile.WriteLine(annotation);
        }
    }
    // A reason line under the entry's log line; the count may be wrong, so the run warns.
    void ReportDoubt(std::u16string_view reason) {
        state_.ErrorSeen = true;
        if (state_.LogOn) {
            std::u16string line(texts::kTextReason);
            line += reason;
            state_.LogFile.WriteLine(line);
        }
    }
    void CheckRange(std::int64_t value) {
        if (IsBeyond32Bits(value)) {
            overflowSeen_ = true;
        }
    }
    // The entry to the comparison, and to the rows when they are kept; returns its row.
    // count: the OCCURS count the walk took (as written for an ignored entry).
    // The picture's string is moved into the row: the caller reads it no more.
    std::size_t PlaceEntry(WalkEntry& entry, std::int32_t level, WalkedEntry::Kind kind,
                           PicSizeResult* picture, std::int64_t count, const OccursClause* occurs,
                           const WalkWords& words) {
        const bool ignored = kind == WalkedEntry::Kind::Ignored;
        std::optional<std::int64_t> bytes;
        if (picture != nullptr && !ignored) {
            bytes = SaturatingMultiply(picture->size, count);
        }
        if (rows_ == nullptr) {
            if (comparison_ != nullptr && entry.ascii) {
                comparison_->Count(entry.Ascii(), level, bytes, ignored, hasSkippedWord_);
            } else if (comparison_ != nullptr) {
                comparison_->Meet(std::u16string_view(entry.text), level, bytes, ignored,
                                  hasSkippedWord_);
            }
            return 0;
        }
        WalkedEntry walked;
        if (comparison_ != nullptr) {
            walked.reading = entry.Visit([&](const auto& text) {
                return comparison_->Meet(text, level, bytes, ignored, hasSkippedWord_);
            });
            // The entry met has told whether the one before it is counted otherwise.
            if (const std::optional<bool> decision = comparison_->TakePendingDecision()) {
                rows_->DecidePending(*decision);
            }
        }
        const auto found = [&](std::size_t word) {
            return words[word] != std::u16string_view::npos;
        };
        walked.kind = kind;
        walked.line = static_cast<std::int32_t>(entry.line);
        walked.level = level;
        walked.name = entry.Visit([](const auto& text) { return EntryName(text); });
        walked.position = SaturatingAdd(runningOffset_, 1);
        const bool hasOccurs = occurs != nullptr && occurs->present;
        walked.occurs = hasOccurs ? count : 1;
        walked.hasOccurs = hasOccurs;
        walked.negativeOccurs = occurs != nullptr && occurs->negative && !ignored;
        walked.occursUnreadable = occurs != nullptr && occurs->unreadable;
        if (picture != nullptr) {
            walked.sized = true;
            walked.picSize = picture->size;
            walked.picture = std::move(picture->picture);
            walked.usage = ClassicUsageName(
                walked.picture, found(kFirstPicSizeWord + 1) || found(kFirstPicSizeWord + 2),
                found(kFirstPicSizeWord + 3) || found(kFirstPicSizeWord + 4),
                found(kFirstPicSizeWord + 5));
            walked.unpairedParen = picture->unpairedParen;
            walked.negativeRepeat = picture->negativeRepeat;
            walked.sizeOverflow =
                picture->overflow ||
                (!ignored && (IsBeyond32Bits(count) ||
                              IsBeyond32Bits(SaturatingMultiply(picture->size, count))));
        }
        if (found(kRedefines)) {
            walked.hasRedefines = true;
            walked.redefines = entry.Visit([&](const auto& text) {
                return WordAfterKeyword(text, words[kRedefines], kWalkWords[kRedefines]);
            });
        }
        return rows_->Place(std::move(walked));
    }

    RunState& state_;
    ClassicRows* rows_;             // kept when the count keeps its rows; else null
    ClassicComparison* comparison_; // may be null
    bool hasSkippedWord_ = false;   // the entry met holds one of kWordsClassicSkips
    platform::TextLineReader& entries_;
    platform::TextLineReader& startLines_;
    platform::TextLineReader& source_;
    platform::TextFileWriter& listing_;
    bool listingWanted_;      // off: neither the captured text nor the listing is open
    const std::size_t width_; // DataEndColumn - 1 bytes of source line before the position

    std::int64_t runningOffset_ = 0;
    std::int64_t entriesRead_ = 0;
    std::int64_t sourceLinesRead_ = 0;
    WalkEntry pending_;
    bool hasPending_ = false;
    bool overflowSeen_ = false;

    std::u16string scratch_;
    std::u16string rowText_; // an ASCII entry widened for its row
    WalkEntry shortened_;    // a redefining entry's copy sized for its row; its room is kept
};

// The next line of wkZembro.002 into entry: as bytes when it is ASCII, else decoded.
bool ItemWalk::ReadEntryText(WalkEntry& entry) {
    std::string_view raw;
    if (!entries_.ReadRawLineView(raw, entry.ascii)) {
        return false;
    }
    if (entry.ascii) {
        entry.SetAscii(raw);
    } else {
        // Never more characters than bytes.
        entry.text.resize(raw.size());
        entry.text.resize(platform::DecodeCp932To(raw, entry.text.data()));
    }
    return true;
}

bool ItemWalk::ReadEntry(WalkEntry& entry) {
    if (!ReadEntryText(entry)) {
        return false;
    }
    entry.line = ReadStartLine();
    ++entriesRead_;
    if (state_.LogOn) {
        scratch_.clear();
        AppendAtLeastThreeDigits(scratch_, entriesRead_);
        scratch_ += texts::kTextLineMark;
        state_.LogFile.Write(scratch_);
        // The decision ends the line.
        if (entry.ascii) {
            state_.LogFile.WriteBytes(entry.Ascii());
        } else {
            state_.LogFile.Write(entry.text);
        }
    }
    return true;
}

std::int64_t ItemWalk::AnalyzeItem(std::int32_t parentLevel) {
    std::int32_t skipLevel = kNoSkip;
    std::int64_t sum = 0;
    WalkEntry entry;
    for (;;) {
        if (entries_.AtEnd()) {
            return sum; // a pending entry here is the end marker
        }
        if (hasPending_) {
            std::swap(entry, pending_);
            hasPending_ = false;
        } else if (!ReadEntry(entry)) {
            return sum;
        }

        const std::int32_t level = entry.Level();
        if (level <= parentLevel) {
            std::swap(pending_, entry);
            hasPending_ = true;
            return sum;
        }
        if (entry.IsEndMarker()) {
            return sum;
        }

        std::uint32_t foundBits = 0;
        const auto words = entry.FindWalkWords(foundBits);
        const auto has = [&](std::size_t word) { return (foundBits >> word & 1u) != 0; };
        // A usage word the classic rules read is one they skip on a group (no picture): its
        // members would take it under the compiler rules.
        const bool pictured = has(kPicture) || has(kPic);
        hasSkippedWord_ =
            (foundBits & kClassicSkipBits) != 0 || (!pictured && (foundBits & kPicUsageBits) != 0);
        const bool redefines = has(kRedefines);
        if (level > skipLevel || redefines) {
            // The very first entry redefines nothing the walk has counted: only it is ignored.
            if (redefines && level <= skipLevel && entriesRead_ != 1) {
                skipLevel = level;
            }
            const OccursClause occurs =
                entry.Visit([&](const auto& text) { return ReadOccurs(text, has(kOccurs)); });
            if (rows_ == nullptr) {
                PlaceEntry(entry, level, WalkedEntry::Kind::Ignored, nullptr, occurs.written,
                           &occurs, words);
            } else {
                // Its row is placed over the area it redefines, sized by its picture.
                // Sized apart: the words found stay where they are in the entry.
                std::optional<PicSizeResult> picture;
                if (has(kPicture) || has(kPic)) {
                    shortened_.CopyFrom(entry);
                    shortened_.ShortenPictureKeyword();
                    picture = shortened_.SizePicture(nullptr, true);
                }
                PlaceEntry(entry, level, WalkedEntry::Kind::Ignored, picture ? &*picture : nullptr,
                           occurs.written, &occurs, words);
            }
            LogEnd(texts::kTextIgnored);
            WriteListingLine(entry.line, true);
            continue;
        }
        skipLevel = kNoSkip;

        if (has(kPicture) || has(kPic)) {
            // Only an observer is shown the picture string.
            const bool keepPicture = rows_ != nullptr;
            PicSizeResult picture;
            if (has(kPicture)) {
                // The replacement moves the words: they are looked for again.
                entry.ShortenPictureKeyword();
                picture = entry.SizePicture(nullptr, keepPicture);
            } else {
                std::array<std::size_t, kPicSizeWords.size()> picWords;
                std::copy_n(words.begin() + kFirstPicSizeWord, picWords.size(), picWords.begin());
                picture = entry.SizePicture(&picWords, keepPicture);
            }
            // The replacement keeps every " OCCURS".
            const OccursClause occurs =
                entry.Visit([&](const auto& text) { return ReadOccurs(text, has(kOccurs)); });
            const std::int64_t count = occurs.times;
            const std::int64_t size = SaturatingMultiply(picture.size, count);
            PlaceEntry(entry, level, WalkedEntry::Kind::Elementary, &picture, count, &occurs,
                       words);
            WriteListingLine(entry.line, false);
            sum = SaturatingAdd(sum, size);
            runningOffset_ = SaturatingAdd(runningOffset_, size);
            if (state_.LogOn) {
                scratch_.assign(texts::kTextSizeArrow);
                if (count != 1) {
                    AppendDecimal(scratch_, picture.size);
                    scratch_ += u" x ";
                    AppendDecimal(scratch_, count);
                    scratch_ += u" = ";
                }
                AppendDecimal(scratch_, size);
                scratch_ += u" Byte";
                state_.LogFile.WriteLine(scratch_);
            }
            if (picture.unpairedParen) {
                ReportDoubt(kTextUnpairedParen);
            }
            if (picture.negativeRepeat) {
                ReportDoubt(kTextNegativeRepeat);
            }
            if (occurs.negative) {
                ReportDoubt(kTextNegativeOccurs);
            }
            if (picture.overflow || IsBeyond32Bits(count) || IsBeyond32Bits(size)) {
                overflowSeen_ = true;
                ReportDoubt(kTextSizeOverflow);
            }
            CheckRange(sum);
            CheckRange(runningOffset_);
            continue;
        }

        if (!has(kOccurs)) {
            // Its subordinate entries are counted by this same call.
            PlaceEntry(entry, level, WalkedEntry::Kind::Group, nullptr, 1, nullptr, words);
            LogEnd(texts::kTextGroup);
            WriteListingLine(entry.line, false);
            continue;
        }

        const OccursClause occurs =
            entry.Visit([](const auto& text) { return ReadOccurs(text, true); });
        const std::int64_t count = occurs.times;
        const std::size_t index =
            PlaceEntry(entry, level, WalkedEntry::Kind::Group, nullptr, count, &occurs, words);
        LogEnd(texts::kTextGroup);
        if (occurs.negative) {
            ReportDoubt(kTextNegativeOccurs);
        }
        WriteListingLine(entry.line, false);
        // Positions below are those of the first occurrence.
        const std::int64_t tableStart = runningOffset_;
        const std::int64_t occurrence = AnalyzeItem(level);
        sum = SaturatingAdd(sum, SaturatingMultiply(count, occurrence));
        // The next entry starts after all occurrences. Taken from the table's start rather than
        // by adding count - 1 more: once a size has stopped at the 64-bit end, taking the
        // occurrence back off would move the offset before the table, even below zero.
        runningOffset_ = SaturatingAdd(tableStart, SaturatingMultiply(count, occurrence));
        CheckRange(count);
        CheckRange(SaturatingMultiply(count, occurrence));
        CheckRange(sum);
        CheckRange(runningOffset_);
        if (rows_ != nullptr) {
            rows_->EndOccursGroup(index, occurrence);
        }
    }
}

void ItemWalk::WriteListingLine(std::int64_t target, bool ignored) {
    if (!listingWanted_) {
        return;
    }
    std::string_view raw;
    for (;;) {
        // A view into the reader's buffer: used before the next read of wkZembro.001.
        if (!source_.ReadRawLineView(raw)) {
            return; // a read failure is reported when the walk ends
        }
        ++sourceLinesRead_;
        if (sourceLinesRead_ >= target) {
            break;
        }
        WriteRawLine(raw);
    }
    // Digits, "-" or "R": single bytes, formatted as bytes.
    char position[24] = {'R'};
    std::size_t length = 1;
    if (!ignored) {
        length = static_cast<std::size_t>(
            std::to_chars(position, position + sizeof position, SaturatingAdd(runningOffset_, 1))
                .ptr -
            position);
    }
    const std::size_t padding = length < kPositionWidth ? kPositionWidth - length : 0;
    const std::size_t blanks = width_ + padding; // the line and the blanks before the position
    // Built in the listing's buffer: blanks first, then the line over them.
    // Up to 96 (a 72-byte line and its padding) in a store of fixed size: a few wide stores.
    constexpr std::size_t kBlankBytes = 96;
    char* const out = listing_.Reserve(std::max(blanks, kBlankBytes) + length + 2);
    if (out == nullptr) {
        return; // the failure is reported when the walk ends
    }
    if (blanks <= kBlankBytes) {
        std::memset(out, ' ', kBlankBytes);
    } else {
        std::memset(out, ' ', blanks);
    }
    // Cut or padded by bytes, so the position field starts at the same column of a fixed-pitch
    // display. A cut inside a double-byte character leaves a blank in place of its first half.
    const std::size_t kept =
        raw.size() <= width_ ? raw.size() : platform::Cp932CutLength(raw, width_);
    std::memcpy(out, raw.data(), kept);
    char* at = std::copy_n(position, length, out + blanks);
    *at++ = '\r';
    *at++ = '\n';
    listing_.Commit(static_cast<std::size_t>(at - out));
}

} // namespace

// The classic walk: the entries read and placed in one pass, the listing written as it goes.
Step3Layout Engine::LayOutClassic(Step3Files& files) {
    // The rows are annotated by the comparison, so keeping them compares too.
    ClassicComparison comparison;
    const bool comparing = comparisonWanted_ || keepRows_;
    std::optional<ClassicRows> rows;
    if (keepRows_) {
        // Each row goes on as soon as the walk has placed it for good: straight to the run's
        // sink when it has one.
        if (impl_->rows) {
            rows.emplace(impl_->rows);
        } else {
            rows.emplace([this](LayoutRow&& row) { impl_->EmitRow(std::move(row)); });
        }
        if (!impl_->rows) {
            impl_->report.rows.reserve(impl_->expectedEntries);
        }
    }
    ItemWalk walk(state_, rows ? &*rows : nullptr, comparing ? &comparison : nullptr, files.entries,
                  files.startLines, files.source, files.listing, files.listingWanted);
    const std::int64_t total = walk.AnalyzeItem(0);
    walk.PlaceEntriesAfterWalk();
    comparison.End();
    if (comparing) {
        impl_->report.compilerCountedOtherwise = comparison.CountedOtherwise();
    }
    if (rows) {
        if (const std::optional<bool> decision = comparison.TakePendingDecision()) {
            rows->DecidePending(*decision);
        }
        rows->EndWalk(total);
    }
    if (options_.OptColCalc && files.listingWanted) {
        walk.CopyRemainingSource();
    }
    return Step3Layout{total, walk.OverflowSeen() || IsBeyond32Bits(total)};
}

} // namespace zembro
