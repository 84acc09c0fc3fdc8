#include "engine/CompilerRules.h"

#include "engine/Saturating.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <unordered_map>

namespace zembro::compiler {

namespace {

using platform::AsciiUpper;
using platform::EqualsAsciiNoCase;
using platform::IsAsciiDigits;
using platform::IsBlankOrTab;

// A whole number of at most 18 digits; nullopt for anything else.
std::optional<std::int64_t> ReadCount(std::u16string_view text) {
    if (!IsAsciiDigits(text) || text.size() > 18) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char16_t ch : text) {
        value = value * 10 + (ch - u'0');
    }
    return value;
}

// The words the clause reading acts on, besides the usages.
enum class Keyword : std::uint8_t {
    None,
    Pic,
    Usage,
    Is,
    Signed,
    Unsigned,
    Redefines,
    Sign,
    Leading,
    Trailing,
    Separate,
    Character,
    Sync,
    Left,
    Right,
    Occurs,
    To,
    Times,
    Depending,
    On,
    AscendingOrDescending,
    Key,
    Indexed,
    By,
    Value,
    Renames,
    InOrOf,
    Thru,
    Filler,
    OtherClause, // begins a clause that decides no storage (JUST, BLANK, EXTERNAL, ...)
};

// What one word of an entry is to the clause reading.
struct WordFacts {
    Keyword keyword = Keyword::None;
    std::optional<Usage> usage;
    bool clauseWord = false; // a usage or a word that begins a clause: no data name
};

struct KnownWord {
    std::u16string_view word; // upper case
    WordFacts facts;
};

struct KeywordSpelling {
    std::u16string_view word;
    Keyword keyword;
};

// The keywords, each with what it does; the clause words among them (kClauseWords) end a list
// of names.
constexpr std::array kKeywords = {
    KeywordSpelling{u"PIC", Keyword::Pic},
    KeywordSpelling{u"PICTURE", Keyword::Pic},
    KeywordSpelling{u"USAGE", Keyword::Usage},
    KeywordSpelling{u"IS", Keyword::Is},
    KeywordSpelling{u"SIGNED", Keyword::Signed},
    KeywordSpelling{u"UNSIGNED", Keyword::Unsigned},
    KeywordSpelling{u"REDEFINES", Keyword::Redefines},
    KeywordSpelling{u"SIGN", Keyword::Sign},
    KeywordSpelling{u"LEADING", Keyword::Leading},
    KeywordSpelling{u"TRAILING", Keyword::Trailing},
    KeywordSpelling{u"SEPARATE", Keyword::Separate},
    KeywordSpelling{u"CHARACTER", Keyword::Character},
    KeywordSpelling{u"SYNC", Keyword::Sync},
    KeywordSpelling{u"SYNCHRONIZED", Keyword::Sync},
    KeywordSpelling{u"LEFT", Keyword::Left},
    KeywordSpelling{u"RIGHT", Keyword::Right},
    KeywordSpelling{u"OCCURS", Keyword::Occurs},
    KeywordSpelling{u"TO", Keyword::To},
    KeywordSpelling{u"TIMES", Keyword::Times},
    KeywordSpelling{u"DEPENDING", Keyword::Depending},
    KeywordSpelling{u"ON", Keyword::On},
    KeywordSpelling{u"ASCENDING", Keyword::AscendingOrDescending},
    KeywordSpelling{u"DESCENDING", Keyword::AscendingOrDescending},
    KeywordSpelling{u"KEY", Keyword::Key},
    KeywordSpelling{u"INDEXED", Keyword::Indexed},
    KeywordSpelling{u"BY", Keyword::By},
    KeywordSpelling{u"VALUE", Keyword::Value},
    KeywordSpelling{u"VALUES", Keyword::Value},
    KeywordSpelling{u"RENAMES", Keyword::Renames},
    KeywordSpelling{u"IN", Keyword::InOrOf},
    KeywordSpelling{u"OF", Keyword::InOrOf},
    KeywordSpelling{u"THRU", Keyword::Thru},
    KeywordSpelling{u"THROUGH", Keyword::Thru},
    KeywordSpelling{u"FILLER", Keyword::Filler},
};

// Every word with facts, found by its length and first letter: a word of an entry is looked
// up without a copy in upper case and with a few comparisons at most.
class KnownWords {
public:
    KnownWords() {
        std::vector<KnownWord> words;
        const auto facts = [&](std::u16string_view word) -> WordFacts& {
            for (KnownWord& known : words) {
                if (known.word == word) {
                    return known.facts;
                }
            }
            return words.emplace_back(KnownWord{word, {}}).facts;
        };
        for (const UsageWord& usage : kUsageWords) {
            if (usage.usage) {
                facts(usage.word).usage = usage.usage;
                facts(usage.word).clauseWord = true;
            }
        }
        for (const std::u16string_view word : kClauseWords) {
            facts(word).clauseWord = true;
            facts(word).keyword = Keyword::OtherClause;
        }
        for (const KeywordSpelling& keyword : kKeywords) {
            facts(keyword.word).keyword = keyword.keyword;
        }
        std::sort(words.begin(), words.end(), [](const KnownWord& a, const KnownWord& b) {
            return Bucket(a.word) < Bucket(b.word);
        });
        words_ = std::move(words);
        std::size_t at = 0;
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
            starts_[bucket] = at;
            while (at < words_.size() && Bucket(words_[at].word) == bucket) {
                ++at;
            }
        }
        starts_[kBuckets] = at;
    }

    WordFacts Find(std::u16string_view word) const {
        const std::size_t bucket = Bucket(word);
        if (bucket == kNoBucket) {
            return {};
        }
        for (std::size_t i = starts_[bucket]; i < starts_[bucket + 1]; ++i) {
            if (EqualsAsciiNoCase(word, words_[i].word)) {
                return words_[i].facts;
            }
        }
        return {};
    }

private:
    static constexpr std::size_t kLongest = 17; // PROCEDURE-POINTER
    static constexpr std::size_t kBuckets = (kLongest + 1) * 26;
    static constexpr std::size_t kNoBucket = kBuckets;

    // Words of the same length and first letter share a bucket; a word that cannot be one of
    // these has none.
    static std::size_t Bucket(std::u16string_view word) {
        if (word.empty() || word.size() > kLongest) {
            return kNoBucket;
        }
        const char16_t first = AsciiUpper(word[0]);
        if (first < u'A' || first > u'Z') {
            return kNoBucket;
        }
        return word.size() * 26 + static_cast<std::size_t>(first - u'A');
    }

    std::vector<KnownWord> words_;
    std::array<std::size_t, kBuckets + 1> starts_{};
};

// Made before main (nothing uses it earlier), so a look-up needs no first-use check.
const KnownWords kKnownWords;

inline WordFacts FactsOf(std::u16string_view word) {
    return kKnownWords.Find(word);
}

// text in upper case into to, its buffer reused.
void AssignUpper(std::u16string& to, std::u16string_view text) {
    to.assign(text);
    for (char16_t& ch : to) {
        ch = AsciiUpper(ch);
    }
}

// The words of an entry as the clause reading walks them: the current word and its facts.
class ClauseWords {
public:
    explicit ClauseWords(std::u16string_view text) : words_(text) { Look(); }

    std::u16string_view Word() const { return words_.Word(); }
    bool AtEnd() const { return words_.Word().empty(); }
    const WordFacts& Facts() const { return facts_; }
    void Advance() {
        words_.Advance();
        Look();
    }
    // Takes the current word when it is that keyword.
    void Skip(Keyword keyword) {
        if (facts_.keyword == keyword && !AtEnd()) {
            Advance();
        }
    }
    // The current word in upper case into upper (empty at the end), then on to the next.
    void TakeUpper(std::u16string& upper) {
        AssignUpper(upper, Word());
        Advance();
    }

private:
    void Look() { facts_ = AtEnd() ? WordFacts{} : FactsOf(words_.Word()); }

    EntryWordReader words_;
    WordFacts facts_;
};

} // namespace

std::u16string_view UsageName(Usage usage) {
    switch (usage) {
    case Usage::Display:
        return u"DISPLAY";
    case Usage::National:
        return u"NATIONAL";
    case Usage::Display1:
        return u"DISPLAY-1";
    case Usage::Binary:
        return u"COMP";
    case Usage::Comp5:
        return u"COMP-5";
    case Usage::Packed:
        return u"COMP-3";
    case Usage::Comp1:
        return u"COMP-1";
    case Usage::Comp2:
        return u"COMP-2";
    case Usage::Pointer:
        return u"POINTER";
    case Usage::ProcedurePointer:
        return u"PROCEDURE-POINTER";
    case Usage::FunctionPointer:
        return u"FUNCTION-POINTER";
    case Usage::Index:
        return u"INDEX";
    case Usage::BinaryChar:
        return u"BINARY-CHAR";
    case Usage::BinaryShort:
        return u"BINARY-SHORT";
    case Usage::BinaryLong:
        return u"BINARY-LONG";
    case Usage::BinaryDouble:
        return u"BINARY-DOUBLE";
    case Usage::CompX:
        return u"COMP-X";
    }
    return u"";
}

std::optional<Usage> UsageFromWord(std::u16string_view word) {
    return FactsOf(word).usage;
}

namespace {

// The code units that may end a word or open a literal, as bits of the units below 64.
constexpr std::uint64_t kWordStops = (std::uint64_t{1} << u' ') | (std::uint64_t{1} << u'\t') |
                                     (std::uint64_t{1} << u',') | (std::uint64_t{1} << u';') |
                                     (std::uint64_t{1} << u'\'') | (std::uint64_t{1} << u'"');

constexpr bool IsWordStop(char16_t ch) {
    return ch < 64 && ((kWordStops >> ch) & 1) != 0;
}

} // namespace

void EntryWordReader::Advance() {
    const std::u16string_view text = text_;
    const std::size_t n = text.size();
    std::size_t i = next_;
    // A comma or semicolon is a separator only before a blank or at the end.
    const auto separatorAt = [&](std::size_t at) {
        const char16_t ch = text[at];
        return IsBlankOrTab(ch) ||
               ((ch == u',' || ch == u';') && (at + 1 == n || IsBlankOrTab(text[at + 1])));
    };
    while (i < n && separatorAt(i)) {
        ++i;
    }
    const std::size_t start = i;
    while (i < n) {
        // Only a blank, a tab, a comma, a semicolon or a quote may end a word or open a
        // literal: letters, digits, hyphens and parentheses go on in one test.
        if (!IsWordStop(text[i])) {
            ++i;
            continue;
        }
        if (separatorAt(i)) {
            break;
        }
        const char16_t ch = text[i++];
        if (ch == u'\'' || ch == u'"') {
            // A literal runs to its closing quote; a doubled quote stands for one.
            while (i < n) {
                if (text[i++] == ch) {
                    if (i < n && text[i] == ch) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        }
    }
    word_ = text.substr(start, i - start);
    next_ = i;
}

std::vector<std::u16string> SplitEntryWords(std::u16string_view text) {
    std::vector<std::u16string> words;
    for (EntryWordReader reader(text); !reader.Word().empty(); reader.Advance()) {
        words.emplace_back(reader.Word());
    }
    return words;
}

EntryClauses ReadEntryClauses(std::u16string_view text) {
    EntryClauses clauses;
    ReadEntryClauses(text, clauses);
    return clauses;
}

void ReadEntryClauses(std::u16string_view text, EntryClauses& clauses) {
    // Back to no clauses, the strings' buffers kept.
    clauses.level = 0;
    clauses.name.clear();
    clauses.picture.clear();
    clauses.hasPicture = false;
    clauses.usage.reset();
    clauses.redefines.clear();
    clauses.hasOccurs = false;
    clauses.occursMin = 1;
    clauses.occursMax = 1;
    clauses.dependingOn = false;
    clauses.dependingOnName.clear();
    clauses.sync = false;
    clauses.signClause = false;
    clauses.signLeading = false;
    clauses.signSeparate = false;
    clauses.renamesFrom.clear();
    clauses.renamesThru.clear();
    ClauseWords words(text);
    if (words.AtEnd() || !IsAsciiDigits(words.Word()) || words.Word().size() > 2) {
        return;
    }
    clauses.level = static_cast<std::int32_t>(*ReadCount(words.Word()));
    words.Advance();
    if (!words.AtEnd() && !words.Facts().clauseWord) {
        if (words.Facts().keyword != Keyword::Filler) {
            AssignUpper(clauses.name, words.Word());
        }
        words.Advance();
    }
    // Names up to the next clause word (KEY IS a b, INDEXED BY x y).
    const auto skipNames = [&] {
        while (!words.AtEnd() && !words.Facts().clauseWord) {
            words.Advance();
        }
    };
    while (!words.AtEnd()) {
        const WordFacts word = words.Facts();
        words.Advance();
        if (word.usage) {
            clauses.usage = word.usage;
            words.Skip(Keyword::Signed);
            words.Skip(Keyword::Unsigned);
            continue;
        }
        switch (word.keyword) {
        case Keyword::Pic:
            words.Skip(Keyword::Is);
            if (!words.AtEnd()) {
                clauses.picture = words.Word();
                clauses.hasPicture = true;
                words.Advance();
            }
            break;
        case Keyword::Usage:
            words.Skip(Keyword::Is);
            break;
        case Keyword::Redefines:
            words.TakeUpper(clauses.redefines);
            break;
        case Keyword::Sign:
            clauses.signClause = true;
            break;
        case Keyword::Leading:
        case Keyword::Trailing:
            clauses.signClause = true;
            clauses.signLeading = word.keyword == Keyword::Leading;
            break;
        case Keyword::Separate:
            clauses.signClause = true;
            clauses.signSeparate = true;
            words.Skip(Keyword::Character);
            break;
        case Keyword::Sync:
            clauses.sync = true;
            words.Skip(Keyword::Left);
            words.Skip(Keyword::Right);
            break;
        case Keyword::Occurs:
            clauses.hasOccurs = true;
            if (const std::optional<std::int64_t> first = ReadCount(words.Word())) {
                words.Advance();
                clauses.occursMin = *first;
                clauses.occursMax = *first;
            }
            if (words.Facts().keyword == Keyword::To) {
                words.Advance();
                if (const std::optional<std::int64_t> last = ReadCount(words.Word())) {
                    words.Advance();
                    clauses.occursMax = *last;
                }
            }
            words.Skip(Keyword::Times);
            break;
        case Keyword::Depending:
            clauses.dependingOn = true;
            words.Skip(Keyword::On);
            words.TakeUpper(clauses.dependingOnName); // the object of the table
            break;
        case Keyword::AscendingOrDescending:
            words.Skip(Keyword::Key);
            words.Skip(Keyword::Is);
            skipNames();
            break;
        case Keyword::Indexed:
            words.Skip(Keyword::By);
            skipNames();
            break;
        case Keyword::Value:
            skipNames(); // literals, THRU, figurative constants
            break;
        case Keyword::Renames:
            words.TakeUpper(clauses.renamesFrom);
            while (words.Facts().keyword == Keyword::InOrOf && !words.AtEnd()) {
                words.Advance(); // the qualifier
                words.Advance();
            }
            if (words.Facts().keyword == Keyword::Thru) {
                words.Advance();
                words.TakeUpper(clauses.renamesThru);
            }
            break;
        default:
            break;
        }
    }
}

PictureFacts ReadPicture(std::u16string_view picture) {
    PictureFacts facts;
    const std::u16string_view text = picture;
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t symbol = AsciiUpper(text[i++]);
        std::int64_t repeat = 1;
        if (symbol == u'(' || symbol == u')') {
            facts.readable = false;
            continue;
        }
        if (i < text.size() && text[i] == u'(') {
            const std::size_t close = text.find(u')', i);
            if (close == std::u16string_view::npos) {
                facts.readable = false;
                break;
            }
            const std::optional<std::int64_t> count = ReadCount(text.substr(i + 1, close - i - 1));
            if (!count || *count > std::numeric_limits<std::int32_t>::max()) {
                facts.readable = false;
                repeat = 0;
            } else {
                repeat = *count;
            }
            i = close + 1;
        }
        switch (symbol) {
        case u'S':
            facts.hasSign = true;
            break;
        case u'V':
        case u'P':
            break; // an assumed decimal point and scaling positions take no storage
        case u'C':
        case u'D':
            // CR and DB are one symbol of two positions: count the pair once.
            if (i < text.size() && AsciiUpper(text[i]) == (symbol == u'C' ? u'R' : u'B')) {
                ++i;
            }
            facts.positions = SaturatingAdd(facts.positions, 2 * repeat);
            break;
        case u'9':
            facts.digits = SaturatingAdd(facts.digits, repeat);
            facts.positions = SaturatingAdd(facts.positions, repeat);
            break;
        case u'N':
            facts.national = true;
            facts.positions = SaturatingAdd(facts.positions, repeat);
            break;
        case u'G':
            facts.doubleByte = true;
            facts.positions = SaturatingAdd(facts.positions, repeat);
            break;
        default:
            facts.positions = SaturatingAdd(facts.positions, repeat);
            break;
        }
    }
    return facts;
}

namespace {

// The bytes a table of the dialect gives an item of that many digits; 0 beyond it.
std::int64_t SizeByDigits(const std::array<DigitsBytes, 3>& sizes, std::int64_t digits) {
    if (digits < 1) {
        return 0;
    }
    for (const auto& [mostDigits, bytes] : sizes) {
        if (digits <= mostDigits) {
            return bytes;
        }
    }
    return 0;
}

} // namespace

std::int64_t BinarySize(std::int64_t digits) {
    return SizeByDigits(kDialect.binarySizes, digits);
}

std::int64_t CompXSize(std::int64_t digits) {
    // Bytes of a COMP-X item by its digits: the first n whose 256^n exceeds 10^digits - 1.
    constexpr std::array<std::int64_t, 8> kMostDigits = {2, 4, 7, 9, 12, 14, 16, 18};
    if (digits < 1) {
        return 0;
    }
    for (std::size_t bytes = 0; bytes < kMostDigits.size(); ++bytes) {
        if (digits <= kMostDigits[bytes]) {
            return static_cast<std::int64_t>(bytes) + 1;
        }
    }
    return 0;
}

namespace {

// ElementarySize under the SIGN clause that holds for the item (its own or its group's).
std::optional<std::int64_t> ItemSize(Usage usage, const EntryClauses& clauses, bool signSeparate) {
    switch (usage) {
    case Usage::Comp1:
        return 4;
    case Usage::Comp2:
        return 8;
    case Usage::Pointer:
    case Usage::ProcedurePointer:
    case Usage::FunctionPointer:
        return 8; // an address on a 64-bit machine
    case Usage::Index:
        return 4;
    case Usage::BinaryChar:
        return 1;
    case Usage::BinaryShort:
        return 2;
    case Usage::BinaryLong:
        return 4;
    case Usage::BinaryDouble:
        return 8;
    default:
        break;
    }
    if (!clauses.hasPicture) {
        return std::nullopt;
    }
    const PictureFacts picture = ReadPicture(clauses.picture);
    if (!picture.readable) {
        return std::nullopt;
    }
    switch (usage) {
    case Usage::Binary:
    case Usage::Comp5: {
        const std::int64_t bytes = SizeByDigits(
            usage == Usage::Comp5 ? kDialect.comp5Sizes : kDialect.binarySizes, picture.digits);
        return bytes == 0 ? std::nullopt : std::optional<std::int64_t>(bytes);
    }
    case Usage::Packed:
        // Two digits a byte and a half byte for the sign.
        return picture.digits / 2 + 1;
    case Usage::CompX: {
        // PIC X(n) COMP-X is n bytes; a numeric picture takes the bytes its digits need.
        if (picture.digits == 0) {
            return picture.positions > 0 ? std::optional<std::int64_t>(picture.positions)
                                         : std::nullopt;
        }
        const std::int64_t bytes = CompXSize(picture.digits);
        return bytes == 0 ? std::nullopt : std::optional<std::int64_t>(bytes);
    }
    default:
        break;
    }
    const bool national = usage == Usage::National || picture.national;
    const bool doubleByte = usage == Usage::Display1 || picture.doubleByte;
    // A separate sign is one more character position.
    const std::int64_t positions = picture.positions + ((signSeparate && picture.hasSign) ? 1 : 0);
    if (national) {
        return SaturatingMultiply(kDialect.nationalPositionBytes, positions);
    }
    return doubleByte ? SaturatingMultiply(kDialect.doubleBytePositionBytes, positions) : positions;
}

} // namespace

std::optional<std::int64_t> ElementarySize(Usage usage, const EntryClauses& clauses) {
    return ItemSize(usage, clauses, clauses.signSeparate);
}

std::int64_t SyncAlignment(Usage usage, std::int64_t size) {
    switch (usage) {
    case Usage::Binary:
    case Usage::Comp5:
    case Usage::BinaryChar:
    case Usage::BinaryShort:
    case Usage::BinaryLong:
    case Usage::BinaryDouble:
        return size > 0 ? size : 1;
    case Usage::CompX:
        // SYNC aligns a COMP-X item only where its size is a machine word's.
        return (size == 2 || size == 4 || size == 8) ? size : 1;
    case Usage::Comp1:
    case Usage::Index:
        return 4;
    case Usage::Comp2:
    case Usage::Pointer:
    case Usage::ProcedurePointer:
    case Usage::FunctionPointer:
        return 8;
    default:
        return 1;
    }
}

namespace {

constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kNoNode = kNoEntry;

// The subordinate entries of a node are linked in order: its first and last, each one's next.
struct Node {
    std::size_t entry = 0; // index into the entries; npos for the implicit record
    std::size_t firstChild = kNoNode;
    std::size_t lastChild = kNoNode;
    std::size_t nextSibling = kNoNode;

    bool HasChildren() const { return firstChild != kNoNode; }
};

// Sizes and offsets stop at the 64-bit end (a count that large is reported, never wrapped).
std::int64_t Times(std::int64_t a, std::int64_t b) {
    return SaturatingMultiply(a, b);
}

std::int64_t Plus(std::int64_t a, std::int64_t b) {
    return SaturatingAdd(a, b);
}

std::int64_t AlignSyncItem(PlacedEntry& placed, std::int64_t at);
std::int64_t PadTableEntry(PlacedEntry& self, std::int64_t used, std::int64_t keep);

// The names met so far among the members of one group (or among the records), for REDEFINES:
// the last member of each name, and the last member that redefines nothing. The compiler
// wants a redefined entry to be that last one, with only other redefinitions of it between.
class RedefinedNames {
public:
    struct Found {
        std::size_t at; // the member's place among the members
        bool adjacent;  // it is the last member that redefines nothing, or follows that one
    };

    // The nearest earlier member of that name.
    std::optional<Found> Find(std::u16string_view name) {
        std::size_t at = kNoEntry;
        if (named_.size() <= kScanned) {
            // A group's few members: looked through from the last, without a table.
            for (auto member = named_.rbegin(); member != named_.rend(); ++member) {
                if (member->first == name) {
                    at = member->second;
                    break;
                }
            }
        } else {
            if (latest_.empty()) {
                for (const auto& [memberName, member] : named_) {
                    latest_[memberName] = member;
                }
            }
            const auto found = latest_.find(name);
            at = found == latest_.end() ? kNoEntry : found->second;
        }
        if (at == kNoEntry) {
            return std::nullopt;
        }
        return Found{at, lastPlain_ != kNoEntry && at >= lastPlain_};
    }

    // Member at has been placed; plain: it redefines nothing (or nothing that is there).
    void Add(std::size_t at, std::u16string_view name, bool plain) {
        if (!name.empty()) {
            named_.emplace_back(name, at);
            if (!latest_.empty()) {
                latest_[name] = at;
            }
        }
        if (plain) {
            lastPlain_ = at;
        }
    }

private:
    static constexpr std::size_t kScanned = 32;
    std::vector<std::pair<std::u16string_view, std::size_t>> named_; // in the order placed
    // The last member of each name, made once a group has more members than are scanned.
    std::unordered_map<std::u16string_view, std::size_t> latest_;
    std::size_t lastPlain_ = kNoEntry;
};

class Layout {
public:
    Layout(std::span<const EntryClauses> entries, const std::vector<Node>& nodes, RecordLayout& out)
        : entries_(entries), nodes_(nodes), out_(out) {}

    // Places a subtree starting at offset (from the record's start); returns the alignment
    // that a table around it has to keep (1 when it holds no SYNC item that counts).
    // inherited: the usage and sign clause of the groups above.
    std::int64_t Place(std::size_t node, std::int64_t offset, Usage inherited,
                       const EntryClauses* inheritedSign);

private:
    // The storage of an elementary item of that usage, under the SIGN clause that applies.
    void SizeElementary(PlacedEntry& self, const EntryClauses& clauses, Usage usage,
                        const EntryClauses* sign) const;
    // Places a group's members one after the other from offset, a redefining member over the
    // entry it redefines (the nearest earlier member of that name); returns the bytes they take
    // and raises keep for a table around them.
    std::int64_t PlaceMembers(const Node& node, std::int64_t offset, Usage usage,
                              const EntryClauses* sign, std::int64_t& keep);

    std::span<const EntryClauses> entries_;
    const std::vector<Node>& nodes_;
    RecordLayout& out_;
};

std::int64_t Layout::Place(std::size_t nodeIndex, std::int64_t offset, Usage inherited,
                           const EntryClauses* inheritedSign) {
    const Node& node = nodes_[nodeIndex];
    PlacedEntry* self = node.entry == kNoEntry ? nullptr : &out_.entries[node.entry];
    const EntryClauses* clauses = node.entry == kNoEntry ? nullptr : &entries_[node.entry];
    const Usage usage = (clauses != nullptr && clauses->usage) ? *clauses->usage : inherited;
    // The SIGN clause of a group holds for its signed members that have none of their own.
    const EntryClauses* sign =
        (clauses != nullptr && clauses->signClause) ? clauses : inheritedSign;
    if (self != nullptr) {
        self->offset = offset;
        self->usage = usage;
        self->occurs = clauses->hasOccurs ? clauses->occursMax : 1;
    }
    if (!node.HasChildren()) {
        if (self != nullptr) {
            SizeElementary(*self, *clauses, usage, sign);
        }
        return 1;
    }
    if (self != nullptr) {
        self->role = EntryRole::Group;
    }
    std::int64_t keep = 1;
    std::int64_t used = PlaceMembers(node, offset, usage, sign, keep);
    if (self != nullptr) {
        used = PadTableEntry(*self, used, keep);
        self->size = used;
    }
    return keep;
}

void Layout::SizeElementary(PlacedEntry& self, const EntryClauses& clauses, Usage usage,
                            const EntryClauses* sign) const {
    self.signSeparate = sign != nullptr && sign->signSeparate;
    self.signLeading = sign != nullptr && sign->signLeading;
    const std::optional<std::int64_t> size = ItemSize(usage, clauses, self.signSeparate);
    self.role = size ? EntryRole::Elementary : EntryRole::Unsized;
    self.size = size.value_or(0);
}

std::int64_t Layout::PlaceMembers(const Node& node, std::int64_t offset, Usage usage,
                                  const EntryClauses* sign, std::int64_t& keep) {
    // used: bytes of the group so far; keep: the alignment a table of this group keeps. A SYNC
    // item raises it; a subordinate group sets it to its own (so a group without SYNC items
    // after a SYNC item leaves a table unpadded, as the compiler does).
    std::int64_t used = 0;
    // The members' names are looked up only in a group where one of them redefines another.
    bool anyRedefines = false;
    for (std::size_t child = node.firstChild; child != kNoNode; child = nodes_[child].nextSibling) {
        anyRedefines = anyRedefines || !entries_[nodes_[child].entry].redefines.empty();
    }
    // The members are found among the names by their nodes (later members, higher nodes).
    RedefinedNames names;
    for (std::size_t childNode = node.firstChild; childNode != kNoNode;
         childNode = nodes_[childNode].nextSibling) {
        const std::size_t childEntry = nodes_[childNode].entry;
        const EntryClauses& child = entries_[childEntry];
        PlacedEntry& placed = out_.entries[childEntry];
        if (!child.redefines.empty()) {
            placed.redefines = true;
            if (const std::optional<RedefinedNames::Found> target = names.Find(child.redefines)) {
                placed.redefinesAdjacent = target->adjacent;
                const std::size_t targetEntry = nodes_[target->at].entry;
                const std::int64_t inner =
                    Place(childNode, out_.entries[targetEntry].offset, usage, sign);
                if (nodes_[childNode].HasChildren()) {
                    keep = inner; // a redefining group sets the table's fill as any group does
                }
                // The area takes the larger of the two.
                used =
                    std::max(used, Plus(placed.offset - offset, Times(placed.size, placed.occurs)));
                names.Add(childNode, child.name, false);
                continue;
            }
            placed.redefinesFound = false;
        }
        if (anyRedefines) {
            names.Add(childNode, child.name, true);
        }
        const std::int64_t at = Plus(offset, used);
        const std::int64_t inner = Place(childNode, at, usage, sign);
        if (nodes_[childNode].HasChildren()) {
            keep = inner;
        } else if (child.sync && placed.role == EntryRole::Elementary) {
            const std::int64_t align = AlignSyncItem(placed, at);
            used = Plus(used, placed.slackBefore);
            keep = std::max(keep, align);
        }
        used = Plus(used, Times(placed.size, placed.occurs));
    }
    return used;
}

// A SYNC item placed at `at` moves on to the next multiple of its boundary, the bytes it skips
// being its slack before; returns the boundary.
std::int64_t AlignSyncItem(PlacedEntry& placed, std::int64_t at) {
    const std::int64_t align = SyncAlignment(placed.usage, placed.size);
    const std::int64_t slack = (align - at % align) % align;
    placed.offset = Plus(placed.offset, slack);
    placed.slackBefore = slack;
    return align;
}

// Every entry of a table keeps its SYNC items aligned: the entry is filled up to a multiple of
// their alignment (keep), the slack standing at its end. Returns the entry's bytes.
std::int64_t PadTableEntry(PlacedEntry& self, std::int64_t used, std::int64_t keep) {
    static_assert(kDialect.tableSlack == TableSlack::AtEntryEnd,
                  "the slack of a table's SYNC items is placed at each entry's end only");
    if (self.occurs <= 1 || used % keep == 0) {
        return used;
    }
    const std::int64_t slack = keep - used % keep;
    self.slackAfter = slack;
    return Plus(used, slack);
}

// A record of the layout: its root node, for a redefining 01 record the name it redefines,
// and the file description whose record area it is in (0: none).
struct Record {
    std::size_t root;
    std::u16string_view redefines; // of the entries laid out
    std::u16string_view name;
    std::int32_t fileArea = 0;
};

// The entries as a tree: a root node per record, each entry below the nearest open entry of a
// lower level number.
struct RecordTree {
    std::vector<Node> nodes;
    std::vector<Record> records;
    std::vector<std::size_t> recordOf; // the record of each entry
    std::vector<std::size_t> open;     // nodes of the open entries, outermost first
};

// entry is kNoEntry for the implicit record of entries that no 01 or 77 entry heads.
void StartRecord(RecordTree& tree, std::span<const EntryClauses> entries, std::size_t entry,
                 std::int32_t fileArea) {
    tree.nodes.push_back(Node{entry});
    Record record{tree.nodes.size() - 1, {}, {}, fileArea};
    if (entry != kNoEntry) {
        record.redefines = entries[entry].redefines;
        record.name = entries[entry].name;
    }
    tree.records.push_back(record);
    tree.open.assign(1, tree.nodes.size() - 1);
}

// An entry of level 02-49 hangs below the nearest open entry of a lower level number; one in
// another file's record area (or outside the one before) starts a record of its own.
void AddSubordinateEntry(RecordTree& tree, std::span<const EntryClauses> entries, std::size_t e,
                         std::int32_t fileArea) {
    const std::int32_t level = entries[e].level;
    if (tree.records.empty() || tree.open.empty() || tree.records.back().fileArea != fileArea) {
        StartRecord(tree, entries, kNoEntry, fileArea);
    }
    // Close the entries at this level or deeper; the root stays.
    while (tree.open.size() > 1 && entries[tree.nodes[tree.open.back()].entry].level >= level) {
        tree.open.pop_back();
    }
    const std::size_t parent = tree.open.back();
    if (tree.nodes[parent].entry != kNoEntry && entries[tree.nodes[parent].entry].level == 77) {
        // Nothing is subordinate to a level-77 item: the entry starts a record of its own.
        StartRecord(tree, entries, kNoEntry, fileArea);
    }
    tree.nodes.push_back(Node{e});
    const std::size_t added = tree.nodes.size() - 1;
    Node& above = tree.nodes[tree.open.back()];
    if (above.HasChildren()) {
        tree.nodes[above.lastChild].nextSibling = added;
    } else {
        above.firstChild = added;
    }
    above.lastChild = added;
    tree.open.push_back(added);
}

// Levels 88 and 66 take no node (no storage of their own); 01 and 77 start a record.
// Into tree, its buffers reused.
void BuildRecordTree(std::span<const EntryClauses> entries, std::span<const std::int32_t> fileAreas,
                     RecordLayout& out, RecordTree& tree) {
    tree.nodes.clear();
    tree.records.clear();
    tree.open.clear();
    tree.recordOf.assign(entries.size(), 0);
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::int32_t level = entries[e].level;
        const std::int32_t fileArea = e < fileAreas.size() ? fileAreas[e] : 0;
        if (level == 88 || level == 66) {
            out.entries[e].role = level == 88 ? EntryRole::Condition : EntryRole::Renames;
            if (tree.records.empty()) {
                StartRecord(tree, entries, kNoEntry, fileArea);
            }
        } else if (level == 1 || level == 77) {
            StartRecord(tree, entries, e, fileArea);
        } else {
            AddSubordinateEntry(tree, entries, e, fileArea);
        }
        tree.recordOf[e] = tree.records.size() - 1;
    }
}

// The bytes of a placed record: its root entry's storage, or for the implicit record the end
// of its furthest entry.
std::int64_t RecordSize(const RecordTree& tree, std::size_t r, const RecordLayout& out) {
    const std::size_t root = tree.records[r].root;
    const std::size_t rootEntry = tree.nodes[root].entry;
    if (rootEntry != kNoEntry) {
        return Times(out.entries[rootEntry].size, out.entries[rootEntry].occurs);
    }
    std::int64_t size = 0;
    for (std::size_t child = tree.nodes[root].firstChild; child != kNoNode;
         child = tree.nodes[child].nextSibling) {
        const PlacedEntry& placed = out.entries[tree.nodes[child].entry];
        size = std::max(size, Plus(placed.offset, Times(placed.size, placed.occurs)));
    }
    return size;
}

// The entries met so far that a RENAMES entry may name: the last of each name, with its record.
// Only the last one matters: an earlier one of that name in the same record lies behind it.
class RenamedNames {
public:
    void Add(std::size_t entry, std::size_t record, std::u16string_view name) {
        if (!name.empty()) {
            latest_[name] = {entry, record};
        }
    }
    // The nearest earlier entry of that name in that record.
    std::optional<std::size_t> Find(std::u16string_view name, std::size_t record) const {
        const auto found = latest_.find(name);
        if (found == latest_.end() || found->second.second != record) {
            return std::nullopt;
        }
        return found->second.first;
    }

private:
    std::unordered_map<std::u16string_view, std::pair<std::size_t, std::size_t>> latest_;
};

// RENAMES a THRU b: from the start of a to the end of b, in the same record.
void PlaceRenames(std::span<const EntryClauses> entries, const RenamedNames& names,
                  std::size_t record, RecordLayout& out, std::size_t e) {
    PlacedEntry& placed = out.entries[e];
    const std::optional<std::size_t> from = names.Find(entries[e].renamesFrom, record);
    const std::optional<std::size_t> thru =
        entries[e].renamesThru.empty() ? from : names.Find(entries[e].renamesThru, record);
    if (!from || !thru) {
        placed.redefinesFound = false;
        return;
    }
    const PlacedEntry& a = out.entries[*from];
    const PlacedEntry& b = out.entries[*thru];
    placed.offset = a.offset;
    placed.size = std::max<std::int64_t>(0, Plus(b.offset, Times(b.size, b.occurs)) - a.offset);
    placed.usage = a.usage;
}

} // namespace

namespace {

// A record's name as a key of one byte a character where it is ASCII, as nearly every name
// is: most then fit in the key itself, with no block of their own. Another name is its code
// units, two bytes each, after a byte no ASCII name holds.
const std::string& NameKey(std::u16string_view name, std::string& key) {
    key.clear();
    if (std::all_of(name.begin(), name.end(), [](char16_t ch) { return ch < 0x80; })) {
        for (const char16_t ch : name) {
            key += static_cast<char>(ch);
        }
        return key;
    }
    key += '\x80';
    for (const char16_t ch : name) {
        key += static_cast<char>(ch >> 8);
        key += static_cast<char>(ch & 0xFF);
    }
    return key;
}

} // namespace

// What the records placed so far leave for the records still to come: where the next one
// starts, the area of the open file description, the last entry that took storage (a condition
// name stands over it), and for REDEFINES each record name's last record and where it starts.
struct RecordPlacer::State {
    struct NamedRecord {
        std::size_t record = 0;
        std::int64_t start = 0;
    };

    // BeginsRecord's view of the record open now.
    bool anyRecord = false;
    std::int32_t recordFileArea = 0;
    bool recordIs77 = false;

    std::size_t records = 0; // placed so far
    std::int64_t next = 0;   // the end of the furthest record area so far
    std::int32_t openFileArea = 0;
    std::int64_t fileAreaStart = 0;
    // Keyed by NameKey: kept for every record of the source, so kept small.
    std::unordered_map<std::string, NamedRecord> named;
    std::string key;                  // the key looked up, its buffer reused
    std::size_t lastPlain = kNoEntry; // the last record that redefines nothing (that is there)
    // The last entry that took storage: offset, usage, record.
    std::optional<PlacedEntry> lastStored;

    // The record being placed, its buffers kept for the next one.
    RecordLayout unit;
    RecordTree tree;
};

RecordPlacer::RecordPlacer() : state_(std::make_unique<State>()) {}
RecordPlacer::~RecordPlacer() = default;
RecordPlacer::RecordPlacer(RecordPlacer&&) noexcept = default;
RecordPlacer& RecordPlacer::operator=(RecordPlacer&&) noexcept = default;

bool RecordPlacer::BeginsRecord(std::int32_t level, std::int32_t fileArea) {
    State& s = *state_;
    bool begins = false;
    if (level == 88 || level == 66) {
        begins = !s.anyRecord;
    } else if (level == 1 || level == 77) {
        begins = true;
    } else {
        // Nothing is subordinate to a level-77 item, and a record does not run from one file's
        // record area into another's.
        begins = !s.anyRecord || s.recordFileArea != fileArea || s.recordIs77;
    }
    if (begins) {
        s.anyRecord = true;
        s.recordFileArea = fileArea;
        s.recordIs77 = level == 77;
    }
    return begins;
}

std::int64_t RecordPlacer::Total() const {
    return state_->next;
}

// The records are placed one after the other. The records of one file description share its
// record area, and so does a redefining record the area of the record it redefines (the nearest
// earlier record of that name); an area takes its largest record's size.
void RecordPlacer::PlaceRecord(std::span<const EntryClauses> entries,
                               std::span<const std::int32_t> fileAreas,
                               std::vector<PlacedEntry>& placed) {
    State& s = *state_;
    RecordLayout& out = s.unit;
    out.entries.swap(placed);
    out.entries.assign(entries.size(), PlacedEntry{});
    RecordTree& tree = s.tree;
    BuildRecordTree(entries, fileAreas, out, tree);
    Layout layout(entries, tree.nodes, out);
    const std::size_t record = s.records;
    std::int64_t start = s.next;
    if (!tree.records.empty()) {
        // The entries from one that begins a record up to the next such form one record.
        const Record& first = tree.records.front();
        layout.Place(first.root, 0, Usage::Display, nullptr);
        const std::size_t rootEntry = tree.nodes[first.root].entry;
        const std::int64_t size = RecordSize(tree, 0, out);
        if (first.fileArea != s.openFileArea) {
            s.openFileArea = first.fileArea;
            s.fileAreaStart = s.next;
        }
        start = s.openFileArea != 0 ? s.fileAreaStart : s.next;
        bool plain = true;
        if (!first.redefines.empty()) {
            const auto redefined = s.named.find(NameKey(first.redefines, s.key));
            const bool found = redefined != s.named.end();
            // The compiler wants the redefined record to be the last one that redefines
            // nothing, or only other redefinitions of it to come between.
            const bool adjacent =
                !found || (s.lastPlain != kNoEntry && redefined->second.record >= s.lastPlain);
            if (found) {
                start = redefined->second.start;
                plain = false;
            }
            if (rootEntry != kNoEntry) {
                PlacedEntry& root = out.entries[rootEntry];
                root.redefines = true;
                root.redefinesFound = found;
                root.redefinesAdjacent = adjacent;
            }
        }
        if (!first.name.empty()) {
            s.named.insert_or_assign(NameKey(first.name, s.key), State::NamedRecord{record, start});
        }
        if (plain) {
            s.lastPlain = record;
        }
        s.next = std::max(s.next, Plus(start, size));
        s.records += tree.records.size();
    }

    // Positions, and the entries without storage of their own: a condition name stands where
    // its conditional variable (the nearest earlier entry with storage) starts and takes no
    // bytes; a RENAMES entry takes the area it names.
    const bool anyRenames =
        std::any_of(entries.begin(), entries.end(),
                    [](const EntryClauses& entry) { return entry.level == 66; });
    RenamedNames renamed;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        PlacedEntry& entry = out.entries[e];
        entry.record = static_cast<std::int32_t>(record);
        std::int64_t offset = entry.offset;
        if (entry.role == EntryRole::Condition) {
            if (s.lastStored) {
                entry.offset = s.lastStored->offset;
                entry.usage = s.lastStored->usage;
                entry.record = s.lastStored->record;
            }
            entry.size = 0;
            offset = entry.offset;
        } else if (entry.role == EntryRole::Renames) {
            PlaceRenames(entries, renamed, tree.recordOf[e], out, e);
            offset = entry.offset;
        } else {
            s.lastStored = entry;
            if (anyRenames) {
                renamed.Add(e, tree.recordOf[e], entries[e].name);
            }
        }
        entry.position = Plus(Plus(start, offset), 1);
    }
    out.entries.swap(placed);
}

RecordLayout LayOutEntries(const std::vector<EntryClauses>& entries,
                           const std::vector<std::int32_t>& fileAreas) {
    RecordLayout out;
    out.entries.reserve(entries.size());
    RecordPlacer placer;
    std::vector<EntryClauses> unit;
    std::vector<std::int32_t> unitAreas;
    std::vector<PlacedEntry> placed;
    const auto placeUnit = [&] {
        if (!unit.empty()) {
            placer.PlaceRecord(unit, unitAreas, placed);
            out.entries.insert(out.entries.end(), placed.begin(), placed.end());
            unit.clear();
            unitAreas.clear();
        }
    };
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::int32_t fileArea = e < fileAreas.size() ? fileAreas[e] : 0;
        if (placer.BeginsRecord(entries[e].level, fileArea)) {
            placeUnit();
        }
        unit.push_back(entries[e]);
        unitAreas.push_back(fileArea);
    }
    placeUnit();
    out.total = placer.Total();
    return out;
}

} // namespace zembro::compiler
