#include "engine/CompilerRules.h"

#include "engine/Saturating.h"
#include "platform/TextRules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

namespace zembro::compiler {

namespace {

using platform::AsciiUpperCopy;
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

bool IsClauseWord(std::u16string_view upper) {
    return UsageFromWord(upper).has_value() ||
           std::find(kClauseWords.begin(), kClauseWords.end(), upper) != kClauseWords.end();
}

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
    const std::u16string upper = AsciiUpperCopy(word);
    for (const UsageWord& entry : kUsageWords) {
        if (entry.usage && entry.word == upper) {
            return entry.usage;
        }
    }
    return std::nullopt;
}

std::vector<std::u16string> SplitEntryWords(std::u16string_view text) {
    std::vector<std::u16string> words;
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto separatorAt = [&](std::size_t at) {
        if (IsBlankOrTab(text[at])) {
            return true;
        }
        // A comma or semicolon is a separator only before a blank or at the end.
        return (text[at] == u',' || text[at] == u';') &&
               (at + 1 == n || IsBlankOrTab(text[at + 1]));
    };
    while (i < n) {
        if (separatorAt(i)) {
            ++i;
            continue;
        }
        std::u16string word;
        while (i < n && !separatorAt(i)) {
            const char16_t ch = text[i];
            if (ch == u'\'' || ch == u'"') {
                // A literal runs to its closing quote; a doubled quote stands for one.
                word += ch;
                ++i;
                while (i < n) {
                    word += text[i];
                    if (text[i] == ch) {
                        if (i + 1 < n && text[i + 1] == ch) {
                            word += text[i + 1];
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    ++i;
                }
                continue;
            }
            word += ch;
            ++i;
        }
        words.push_back(std::move(word));
    }
    return words;
}

EntryClauses ReadEntryClauses(std::u16string_view text) {
    EntryClauses clauses;
    const std::vector<std::u16string> words = SplitEntryWords(text);
    if (words.empty() || !IsAsciiDigits(words[0]) || words[0].size() > 2) {
        return clauses;
    }
    clauses.level = static_cast<std::int32_t>(*ReadCount(words[0]));
    std::size_t i = 1;
    const auto upperAt = [&](std::size_t at) {
        return at < words.size() ? AsciiUpperCopy(words[at]) : std::u16string();
    };
    if (i < words.size() && !IsClauseWord(upperAt(i))) {
        const std::u16string name = upperAt(i);
        if (name != u"FILLER") {
            clauses.name = name;
        }
        ++i;
    }
    const auto skipWord = [&](std::u16string_view optional) {
        if (upperAt(i) == optional) {
            ++i;
        }
    };
    // Names up to the next clause word (KEY IS a b, INDEXED BY x y).
    const auto skipNames = [&] {
        while (i < words.size() && !IsClauseWord(upperAt(i))) {
            ++i;
        }
    };
    while (i < words.size()) {
        const std::u16string word = upperAt(i++);
        if (word == u"PIC" || word == u"PICTURE") {
            skipWord(u"IS");
            if (i < words.size()) {
                clauses.picture = words[i++];
                clauses.hasPicture = true;
            }
        } else if (word == u"USAGE") {
            skipWord(u"IS");
        } else if (const std::optional<Usage> usage = UsageFromWord(word)) {
            clauses.usage = usage;
            skipWord(u"SIGNED");
            skipWord(u"UNSIGNED");
        } else if (word == u"REDEFINES") {
            clauses.redefines = upperAt(i++);
        } else if (word == u"SIGN" || word == u"LEADING" || word == u"TRAILING") {
            clauses.signClause = true;
            if (word != u"SIGN") {
                clauses.signLeading = word == u"LEADING";
            }
        } else if (word == u"SEPARATE") {
            clauses.signClause = true;
            clauses.signSeparate = true;
            skipWord(u"CHARACTER");
        } else if (word == u"SYNC" || word == u"SYNCHRONIZED") {
            clauses.sync = true;
            skipWord(u"LEFT");
            skipWord(u"RIGHT");
        } else if (word == u"OCCURS") {
            clauses.hasOccurs = true;
            const std::optional<std::int64_t> first = ReadCount(upperAt(i));
            if (first) {
                ++i;
                clauses.occursMin = *first;
                clauses.occursMax = *first;
            }
            if (upperAt(i) == u"TO") {
                ++i;
                if (const std::optional<std::int64_t> last = ReadCount(upperAt(i))) {
                    ++i;
                    clauses.occursMax = *last;
                }
            }
            skipWord(u"TIMES");
        } else if (word == u"DEPENDING") {
            clauses.dependingOn = true;
            skipWord(u"ON");
            clauses.dependingOnName = upperAt(i++); // the object of the table
        } else if (word == u"ASCENDING" || word == u"DESCENDING") {
            skipWord(u"KEY");
            skipWord(u"IS");
            skipNames();
        } else if (word == u"INDEXED") {
            skipWord(u"BY");
            skipNames();
        } else if (word == u"VALUE" || word == u"VALUES") {
            skipNames(); // literals, THRU, figurative constants
        } else if (word == u"RENAMES") {
            clauses.renamesFrom = upperAt(i++);
            while (upperAt(i) == u"IN" || upperAt(i) == u"OF") {
                i += 2; // the qualifier
            }
            if (upperAt(i) == u"THRU" || upperAt(i) == u"THROUGH") {
                ++i;
                clauses.renamesThru = upperAt(i++);
            }
        }
    }
    return clauses;
}

PictureFacts ReadPicture(std::u16string_view picture) {
    PictureFacts facts;
    const std::u16string text = AsciiUpperCopy(picture);
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t symbol = text[i++];
        std::int64_t repeat = 1;
        if (symbol == u'(' || symbol == u')') {
            facts.readable = false;
            continue;
        }
        if (i < text.size() && text[i] == u'(') {
            const std::size_t close = text.find(u')', i);
            if (close == std::u16string::npos) {
                facts.readable = false;
                break;
            }
            const std::optional<std::int64_t> count =
                ReadCount(std::u16string_view(text).substr(i + 1, close - i - 1));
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
            if (i < text.size() && text[i] == (symbol == u'C' ? u'R' : u'B')) {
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

std::int64_t BinarySize(std::int64_t digits) {
    // Bytes of a binary item by its digits: up to 4 digits 2, up to 9 4, up to 18 8.
    constexpr std::array<std::pair<std::int64_t, std::int64_t>, 3> kBinarySizes = {
        {{4, 2}, {9, 4}, {18, 8}}};
    if (digits < 1) {
        return 0;
    }
    for (const auto& [maxDigits, bytes] : kBinarySizes) {
        if (digits <= maxDigits) {
            return bytes;
        }
    }
    return 0;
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

std::optional<std::int64_t> ElementarySize(Usage usage, const EntryClauses& clauses) {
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
        // COMP-5 follows the same table: one or two digits take a halfword, as on IBM.
        const std::int64_t bytes = BinarySize(picture.digits);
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
    const bool wide = usage == Usage::National || usage == Usage::Display1 || picture.national ||
                      picture.doubleByte;
    // A separate sign is one more character position.
    const std::int64_t positions =
        picture.positions + ((clauses.signSeparate && picture.hasSign) ? 1 : 0);
    return wide ? SaturatingMultiply(2, positions) : positions;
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

struct Node {
    std::size_t entry = 0; // index into the entries; npos for the implicit record
    std::vector<std::size_t> children;
};

constexpr std::size_t kNoEntry = std::numeric_limits<std::size_t>::max();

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
    std::optional<Found> Find(std::u16string_view name) const {
        const auto found = latest_.find(name);
        if (found == latest_.end()) {
            return std::nullopt;
        }
        return Found{found->second, lastPlain_ != kNoEntry && found->second >= lastPlain_};
    }

    // Member at has been placed; plain: it redefines nothing (or nothing that is there).
    void Add(std::size_t at, std::u16string_view name, bool plain) {
        if (!name.empty()) {
            latest_[name] = at;
        }
        if (plain) {
            lastPlain_ = at;
        }
    }

private:
    std::unordered_map<std::u16string_view, std::size_t> latest_;
    std::size_t lastPlain_ = kNoEntry;
};

class Layout {
public:
    Layout(const std::vector<EntryClauses>& entries, const std::vector<Node>& nodes,
           RecordLayout& out)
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

    const std::vector<EntryClauses>& entries_;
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
    if (node.children.empty()) {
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
    EntryClauses effective = clauses;
    effective.signSeparate = sign != nullptr && sign->signSeparate;
    self.signSeparate = effective.signSeparate;
    self.signLeading = sign != nullptr && sign->signLeading;
    const std::optional<std::int64_t> size = ElementarySize(usage, effective);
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
    const bool anyRedefines =
        std::any_of(node.children.begin(), node.children.end(), [&](std::size_t child) {
            return !entries_[nodes_[child].entry].redefines.empty();
        });
    RedefinedNames names;
    for (std::size_t k = 0; k < node.children.size(); ++k) {
        const std::size_t childNode = node.children[k];
        const std::size_t childEntry = nodes_[childNode].entry;
        const EntryClauses& child = entries_[childEntry];
        PlacedEntry& placed = out_.entries[childEntry];
        if (!child.redefines.empty()) {
            placed.redefines = true;
            if (const std::optional<RedefinedNames::Found> target = names.Find(child.redefines)) {
                placed.redefinesAdjacent = target->adjacent;
                const std::size_t targetEntry = nodes_[node.children[target->at]].entry;
                const std::int64_t inner =
                    Place(childNode, out_.entries[targetEntry].offset, usage, sign);
                if (!nodes_[childNode].children.empty()) {
                    keep = inner; // a redefining group sets the table's fill as any group does
                }
                // The area takes the larger of the two.
                used =
                    std::max(used, Plus(placed.offset - offset, Times(placed.size, placed.occurs)));
                names.Add(k, child.name, false);
                continue;
            }
            placed.redefinesFound = false;
        }
        if (anyRedefines) {
            names.Add(k, child.name, true);
        }
        const std::int64_t at = Plus(offset, used);
        const std::int64_t inner = Place(childNode, at, usage, sign);
        if (!nodes_[childNode].children.empty()) {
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
    std::u16string redefines;
    std::u16string name;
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
void StartRecord(RecordTree& tree, const std::vector<EntryClauses>& entries, std::size_t entry,
                 std::int32_t fileArea) {
    tree.nodes.push_back(Node{entry, {}});
    tree.records.push_back(Record{tree.nodes.size() - 1,
                                  entry == kNoEntry ? u"" : entries[entry].redefines,
                                  entry == kNoEntry ? u"" : entries[entry].name, fileArea});
    tree.open.assign(1, tree.nodes.size() - 1);
}

// An entry of level 02-49 hangs below the nearest open entry of a lower level number; one in
// another file's record area (or outside the one before) starts a record of its own.
void AddSubordinateEntry(RecordTree& tree, const std::vector<EntryClauses>& entries, std::size_t e,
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
    tree.nodes.push_back(Node{e, {}});
    tree.nodes[tree.open.back()].children.push_back(tree.nodes.size() - 1);
    tree.open.push_back(tree.nodes.size() - 1);
}

// Levels 88 and 66 take no node (no storage of their own); 01 and 77 start a record.
RecordTree BuildRecordTree(const std::vector<EntryClauses>& entries,
                           const std::vector<std::int32_t>& fileAreas, RecordLayout& out) {
    RecordTree tree;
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
    return tree;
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
    for (const std::size_t child : tree.nodes[root].children) {
        const PlacedEntry& placed = out.entries[tree.nodes[child].entry];
        size = std::max(size, Plus(placed.offset, Times(placed.size, placed.occurs)));
    }
    return size;
}

// Places the records one after the other. The records of one file description share its
// record area, and so does a redefining record the area of the record it redefines (the
// nearest earlier record of that name); an area takes its largest record's size. Returns each
// record's start and sets the total.
std::vector<std::int64_t> PlaceRecords(Layout& layout, const RecordTree& tree, RecordLayout& out) {
    std::vector<std::int64_t> recordStart(tree.records.size(), 0);
    std::int64_t next = 0;
    RedefinedNames names;
    std::int32_t openFileArea = 0;
    std::int64_t fileAreaStart = 0;
    for (std::size_t r = 0; r < tree.records.size(); ++r) {
        const Record& record = tree.records[r];
        layout.Place(record.root, 0, Usage::Display, nullptr);
        const std::size_t rootEntry = tree.nodes[record.root].entry;
        const std::int64_t size = RecordSize(tree, r, out);
        if (record.fileArea != openFileArea) {
            openFileArea = record.fileArea;
            fileAreaStart = next;
        }
        std::int64_t start = openFileArea != 0 ? fileAreaStart : next;
        bool plain = true;
        if (!record.redefines.empty()) {
            const std::optional<RedefinedNames::Found> redefined = names.Find(record.redefines);
            if (redefined) {
                start = recordStart[redefined->at];
                plain = false;
            }
            if (rootEntry != kNoEntry) {
                PlacedEntry& root = out.entries[rootEntry];
                root.redefines = true;
                root.redefinesFound = redefined.has_value();
                root.redefinesAdjacent = !redefined || redefined->adjacent;
            }
        }
        names.Add(r, record.name, plain);
        recordStart[r] = start;
        next = std::max(next, Plus(start, size));
    }
    out.total = next;
    return recordStart;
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
void PlaceRenames(const std::vector<EntryClauses>& entries, const RenamedNames& names,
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

RecordLayout LayOutEntries(const std::vector<EntryClauses>& entries,
                           const std::vector<std::int32_t>& fileAreas) {
    RecordLayout out;
    out.entries.resize(entries.size());
    const RecordTree tree = BuildRecordTree(entries, fileAreas, out);
    Layout layout(entries, tree.nodes, out);
    const std::vector<std::int64_t> recordStart = PlaceRecords(layout, tree, out);

    // Positions, and the entries without storage of their own: a condition name stands where
    // its conditional variable (the nearest earlier entry with storage) starts and takes no
    // bytes; a RENAMES entry takes the area it names.
    const bool anyRenames =
        std::any_of(entries.begin(), entries.end(),
                    [](const EntryClauses& entry) { return entry.level == 66; });
    RenamedNames renamed;
    std::optional<std::size_t> lastStored;
    for (std::size_t e = 0; e < entries.size(); ++e) {
        PlacedEntry& placed = out.entries[e];
        placed.record = static_cast<std::int32_t>(tree.recordOf[e]);
        if (placed.role == EntryRole::Condition) {
            if (lastStored) {
                const PlacedEntry& variable = out.entries[*lastStored];
                placed.offset = variable.offset;
                placed.usage = variable.usage;
                placed.record = variable.record;
            }
            placed.size = 0;
        } else if (placed.role == EntryRole::Renames) {
            PlaceRenames(entries, renamed, tree.recordOf[e], out, e);
        } else {
            lastStored = e;
            if (anyRenames) {
                renamed.Add(e, tree.recordOf[e], entries[e].name);
            }
        }
        placed.position = Plus(Plus(recordStart[tree.recordOf[e]], placed.offset), 1);
    }
    return out;
}

} // namespace zembro::compiler
