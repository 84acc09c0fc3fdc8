// The OCCURS clause of an entry as Step 3 reads it.
#pragma once

#include <cstdint>
#include <string_view>

namespace zembro {

struct OccursClause {
    bool present = false;     // the entry holds the word " OCCURS"
    std::int64_t written = 1; // the count as written (1 without the clause), for the layout
    std::int64_t times = 1;   // how often the entry is counted: a negative count counts 0 times
    bool negative = false;    // the count written is below 0
    bool unreadable = false;  // no digit follows "OCCURS" (past blanks and tabs): it reads as 0
};

// entry: as Step 2 wrote it, its period turned into a blank. hasOccursWord: whether " OCCURS"
// stands in it (the walk has looked already). The count is the number after the first
// "OCCURS", read up to that last blank and rounded half to even; none reads as 0.
OccursClause ReadOccurs(std::u16string_view entry, bool hasOccursWord);
// The same for an entry of ASCII bytes.
OccursClause ReadOccurs(std::string_view asciiEntry, bool hasOccursWord);

} // namespace zembro
