// The compiler counting rules: the storage a COBOL compiler gives each data description entry
// (sizes and offsets as GnuCOBOL 3 lays them out with -std=ibm on a 64-bit machine, with three
// departures towards IBM Enterprise COBOL, all kept in kDialect below).
//
// Everything here is a pure function of entry texts; the count run calls it from its steps.
#pragma once

#include "engine/CobolWords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::compiler {

// A binary item of up to mostDigits digits takes bytes bytes.
struct DigitsBytes {
    std::int64_t mostDigits;
    std::int64_t bytes;
};

// Where the slack bytes that keep a table's SYNC items aligned stand.
enum class TableSlack {
    AtEntryEnd, // after the last item of each table entry
};

// The storage facts of the dialect the rules follow, in one value as a compiler keeps its
// dialect tables: GnuCOBOL 3 with -std=ibm on a 64-bit machine, and where IBM Enterprise COBOL
// departs from it, IBM's.
struct Dialect {
    std::array<DigitsBytes, 3> binarySizes;
    std::array<DigitsBytes, 3> comp5Sizes;
    std::int64_t nationalPositionBytes;
    std::int64_t doubleBytePositionBytes;
    TableSlack tableSlack;
};

inline constexpr Dialect kDialect{
    // BINARY, COMP, COMP-4: 1-4 digits 2 bytes, 5-9 4, 10-18 8; no size beyond.
    .binarySizes = {{{4, 2}, {9, 4}, {18, 8}}},
    // IBM: COMP-5 follows the same table, one or two digits taking a halfword (GnuCOBOL: 1).
    .comp5Sizes = {{{4, 2}, {9, 4}, {18, 8}}},
    // IBM: each position of a national item, a digit or insertion character too, takes 2 bytes.
    .nationalPositionBytes = 2,
    // A double-byte position (G, or an N under DISPLAY-1) takes 2 bytes.
    .doubleBytePositionBytes = 2,
    // IBM: the slack of a table's SYNC items ends each entry (GnuCOBOL: before its last item).
    .tableSlack = TableSlack::AtEntryEnd,
};

// The usage as COBOL writes it (COMP, COMP-3, POINTER, ...), for the log and the layout.
std::u16string_view UsageName(Usage usage);

// The usage a word names (any letter case, COMPUTATIONAL-n spelt out too), or none.
std::optional<Usage> UsageFromWord(std::u16string_view word);

// The blank-separated words of an entry: a literal (quoted, also X'..' N'..') is one word; a
// comma or semicolon followed by a blank separates; tabs count as blanks.
std::vector<std::u16string> SplitEntryWords(std::u16string_view text);

// The words of SplitEntryWords one at a time, each a view into the text: for a reading that
// needs the first few words or walks them once.
class EntryWordReader {
public:
    explicit EntryWordReader(std::u16string_view text) : text_(text) { Advance(); }

    // The current word; empty past the last one.
    std::u16string_view Word() const { return word_; }
    void Advance();

private:
    std::u16string_view text_;
    std::size_t next_ = 0; // where the search for the next word starts
    std::u16string_view word_;
};

// The clauses of one data description entry that decide its storage.
struct EntryClauses {
    std::int32_t level = 0; // 0 when the entry does not begin with a level number
    std::u16string name;    // upper case; empty for FILLER and an unnamed entry
    std::u16string picture; // as written; empty without a PICTURE clause
    bool hasPicture = false;
    std::optional<Usage> usage; // written in this entry
    std::u16string redefines;   // upper case; the entry it redefines
    bool hasOccurs = false;
    std::int64_t occursMin = 1;
    std::int64_t occursMax = 1; // OCCURS n TO m gives m
    bool dependingOn = false;
    std::u16string dependingOnName; // upper case; the object of OCCURS ... DEPENDING ON
    bool sync = false;
    bool signClause = false; // a SIGN clause (LEADING or TRAILING); a group's applies below
    bool signLeading = false;
    bool signSeparate = false;
    std::u16string renamesFrom; // level 66: RENAMES a THRU b (upper case)
    std::u16string renamesThru;
};

EntryClauses ReadEntryClauses(std::u16string_view text);
// The same into clauses, its strings' buffers reused: for a reading of entry after entry.
void ReadEntryClauses(std::u16string_view text, EntryClauses& clauses);

// What a PICTURE character-string describes.
struct PictureFacts {
    std::int64_t positions = 0; // character positions that take storage (S, V and P take none;
                                // CR and DB two each)
    std::int64_t digits = 0;    // the digit positions written as 9 (P scaling positions excluded)
    bool hasSign = false;       // an S
    bool national = false;      // an N: each position takes 2 bytes
    bool doubleByte = false;    // a G: each position takes 2 bytes
    bool readable = true;       // parentheses paired and repeat factors numeric
};

PictureFacts ReadPicture(std::u16string_view picture);

// Binary items: bytes by the number of digits (2-4-8: 1-4 digits 2, 5-9 4, 10-18 8); 0 beyond.
std::int64_t BinarySize(std::int64_t digits);

// COMP-X items: the fewest bytes that hold the largest unsigned value of that many digits
// (1-2 digits 1, 3-4 2, 5-7 3, ... 17-18 8); 0 beyond.
std::int64_t CompXSize(std::int64_t digits);

// The storage of one elementary item of the given usage, or std::nullopt when the rules give it
// no size (a picture that cannot be read, a binary item of more than 18 digits, a usage that
// needs a picture and has none).
std::optional<std::int64_t> ElementarySize(Usage usage, const EntryClauses& clauses);

// The boundary a SYNC item of this usage and size is aligned on, counted from its record's
// start; 1 for usages that SYNC leaves where they are (DISPLAY, COMP-3, national).
std::int64_t SyncAlignment(Usage usage, std::int64_t size);

// How an entry takes part in the layout.
enum class EntryRole {
    Group,      // has subordinate entries
    Elementary, // takes storage of its own
    Condition,  // level 88: no storage
    Renames,    // level 66: no storage of its own
    Unsized,    // elementary, but the rules give it no size
};

// One entry after the layout, in input order.
struct PlacedEntry {
    EntryRole role = EntryRole::Group;
    Usage usage = Usage::Display; // the usage it is stored with (a group's, inherited)
    std::int32_t record = 0;      // index of its record (0-based)
    std::int64_t position = 1;    // 1-based position from the start of all records
    std::int64_t offset = 0;      // from the start of its record
    std::int64_t size = 0;        // bytes of one occurrence
    std::int64_t occurs = 1;      // occurrences it stores (OCCURS m, or n TO m)
    std::int64_t slackBefore = 0; // slack bytes inserted before it (SYNC)
    std::int64_t slackAfter = 0;  // slack bytes that end each entry of its table (SYNC)
    bool redefines = false;       // it redefines an earlier entry
    bool redefinesFound = true;   // the entry it redefines was found (RENAMES: the area it names)
    // The entry it redefines comes just before it, or only other redefinitions of that entry
    // come between, as the compiler requires; laid out over it all the same when not.
    bool redefinesAdjacent = true;
    // The SIGN clause that holds for an elementary item (its own or its group's).
    bool signLeading = false;
    bool signSeparate = false;
};

struct RecordLayout {
    std::vector<PlacedEntry> entries; // one per input entry, same order
    std::int64_t total = 0;           // bytes of all records; a redefining record shares its area
};

// Lays out the records one at a time, in source order, so a long source need not be held
// whole: each entry goes to BeginsRecord first, in order; the entries from one that begins a
// record up to the next such are one record, placed by PlaceRecord once it is complete. What a
// record can need of the records before it is kept between them: where the next record starts,
// the open file description's area, the last entry with storage, and for each record name the
// last record of that name and its start (a record REDEFINES one of those).
class RecordPlacer {
public:
    RecordPlacer();
    ~RecordPlacer();
    RecordPlacer(RecordPlacer&&) noexcept;
    RecordPlacer& operator=(RecordPlacer&&) noexcept;

    // Whether an entry of that level number, in that file description's record area (0: none),
    // begins a record after the entries given so far: an 01 or 77 entry; an entry after a 77
    // item, or in another record area than its record's; the first entry of all.
    bool BeginsRecord(std::int32_t level, std::int32_t fileArea);
    // Places one record's entries (fileAreas as for LayOutEntries, one per entry); placed gets
    // one PlacedEntry per entry, its buffer reused.
    void PlaceRecord(std::span<const EntryClauses> entries, std::span<const std::int32_t> fileAreas,
                     std::vector<PlacedEntry>& placed);
    // Bytes of all records placed so far.
    std::int64_t Total() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Builds the records from the entries (level numbers 01-49 by number; 01 and 77 start a record;
// entries before the first 01 form one record of their own) and places every entry.
// fileAreas: for each entry, the file description (1, 2, ...) whose record area it is in, 0
// outside file descriptions; the records of one share one area. Empty: none in any.
RecordLayout LayOutEntries(const std::vector<EntryClauses>& entries,
                           const std::vector<std::int32_t>& fileAreas = {});

} // namespace zembro::compiler
