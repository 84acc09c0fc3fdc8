// Decoded records as text: CSV (a header of the items' names, the record number first) and
// JSON Lines (one object a record, groups as objects, tables as arrays). UTF-8 throughout.
#pragma once

#include "decode/RecordDecoder.h"

#include <cstdint>
#include <string>

namespace zembro::decode {

// "record,NAME,NAME(2),..." and CR LF. spreadsheet: the byte order mark first, and cells safe
// from formulas.
std::string FormatDecodedCsvHeader(const RecordDecoder& decoder, bool spreadsheet);

// One record's row: its number, then each column's value (empty when it failed or is absent),
// RFC 4180 quoting, CR LF. spreadsheet: text values in their safe form (SpreadsheetSafeText);
// numbers stay numbers.
void AppendDecodedCsvRow(const RecordDecoder& decoder, std::int64_t number,
                         const DecodedRecord& record, bool spreadsheet, std::string& out);

// {"record":N,"offset":BYTE,"fields":{...},"errors":[...]} and LF. Values are strings (numbers
// too: exact decimals), null when they failed; an absent ODO occurrence is left out of its
// array. Each error: {"field","position","bytes","message"} (field null for the record).
void AppendDecodedJsonLine(const RecordDecoder& decoder, std::int64_t number, std::int64_t offset,
                           const DecodedRecord& record, std::string& out);

} // namespace zembro::decode
