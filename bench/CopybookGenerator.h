// Large, realistic copybooks for measuring the count: records with nested tables,
// REDEFINES, condition names, entries over two lines, comments and sequence numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zembro::bench {

// ASCII fixed-format lines (columns 1-6 sequence number, 7 indicator, 8-72 text), each ended
// by CR LF; at least minLines lines, ending with a complete record. The same seed gives the
// same text.
std::string GenerateCopybook(std::size_t minLines, std::uint32_t seed = 932);

// Lines as a user's editor keeps them: every line 80 columns (sequence number in 1-6, text
// padded with blanks to column 72, an identification area in 73-80), in code page 932 with
// Japanese comments, N pictures, REDEFINES and OCCURS, each ended by CR LF; at least minLines
// lines, ending with a complete record. The same seed gives the same text.
std::string GenerateCardCopybook(std::size_t minLines, std::uint32_t seed = 80);

} // namespace zembro::bench
