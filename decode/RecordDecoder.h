// One record's bytes through its layout: every occurrence of every named elementary item,
// OCCURS DEPENDING ON by the object's value in that record, one alternative of each
// REDEFINES (the redefined entry, or the one chosen).
#pragma once

#include "decode/CodePage.h"
#include "decode/FieldDecode.h"
#include "decode/FieldLayout.h"
#include "decode/RecordReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::decode {

// REDEFINES NAME shown as ALTERNATIVE: NAME the redefined entry, ALTERNATIVE the entry (NAME
// itself or one that redefines it) to decode in its place. Names in any letter case.
struct RedefineChoice {
    std::string name;
    std::string alternative;
};

struct DecodeOptions {
    DataConventions conventions;
    std::vector<RedefineChoice> redefines;
};

// One occurrence of an elementary item: a column of the CSV.
struct FieldColumn {
    std::int32_t field = 0;
    std::vector<std::int32_t> subscripts; // 1-based, outermost table first
    std::int64_t offset = 0;              // in the record, every table at its maximum
    std::string name;                     // qualified where the name repeats, with subscripts
    std::vector<std::pair<std::int32_t, std::int32_t>> dependsOn; // (table, subscript index)
    std::vector<std::int32_t> shiftedBy; // tables of variable length that stand before it
};

enum class ValueState : unsigned char { Decoded, Failed, Absent };

// What a record's or a field's problem is.
enum class DecodeErrorKind {
    Item,          // the item's bytes do not decode: problem, at
    RecordEnds,    // the record ends after recordBytes, before this item and those after it
    ObjectMissing, // the record ends before this OCCURS DEPENDING ON object
    ObjectBad,     // the object's bytes do not decode: problem
    ObjectOutside, // the object's value lies outside the table's minimum to maximum
    Record,        // of the record itself: record
};

// A record's or a field's problem, with what a message of it names.
struct DecodeError {
    DecodeErrorKind kind = DecodeErrorKind::Item;
    std::int32_t column = -1; // -1 for the record itself or an ODO object
    std::string field;        // the item's name as in the columns; empty for the record
    std::int64_t offset = 0;  // of the item (or of the fault) in the record
    std::string bytes;        // hex of the item's bytes (the first 64 when it is longer)
    DecodeProblem problem = DecodeProblem::None; // Item, ObjectBad
    std::int64_t at = 0;          // Item: the problem's byte of the item (1-based); 0 for one byte
    std::int64_t recordBytes = 0; // RecordEnds
    // The ODO kinds: the table decoded with its maximum, its bounds, the object's value.
    std::string table;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::string value;
    RecordProblem record; // Record
};

// The error of a record's own problem.
DecodeError RecordError(RecordProblem problem);

// Why, in English: "not a digit at its byte 3", or the record's problem.
std::string DescribeReason(const DecodeError& error);

// "FIELD at position OFFSET: REASON (bytes HEX)", or the reason alone for the record.
std::string DescribeError(const DecodeError& error);

struct DecodedRecord {
    std::vector<std::string> values; // one per column; empty unless Decoded
    std::vector<ValueState> states;
    std::vector<std::int64_t> offsets; // where each column's item stands in this record; -1 absent
    std::vector<DecodeError> errors;
    std::int64_t length = 0; // bytes the record's fields take with its ODO counts
    bool HasErrors() const { return !errors.empty(); }
};

// More occurrences than this in one record are refused (nested tables multiply).
inline constexpr std::size_t kMaxColumns = 1'000'000;

class RecordDecoder {
public:
    struct Made;
    // Fails with a message for an unknown REDEFINES choice or a record of too many
    // occurrences.
    static Made Make(FieldLayout layout, const DecodeOptions& options);

    const FieldLayout& Layout() const { return layout_; }
    const std::vector<FieldColumn>& Columns() const { return columns_; }
    const DataConventions& Conventions() const { return conventions_; }
    // Whether a field is shown (its REDEFINES alternative is the chosen one).
    bool IsShown(std::int32_t field) const { return shown_[static_cast<std::size_t>(field)]; }
    // The shown members of a group that hold columns, in order.
    const std::vector<std::int32_t>& Members(std::int32_t field) const {
        return members_[static_cast<std::size_t>(field)];
    }
    // Columns of one occurrence of a field.
    std::size_t ColumnsPerOccurrence(std::int32_t field) const {
        return columnsPer_[static_cast<std::size_t>(field)];
    }

    // Decodes the record's bytes (shorter ones give their missing items as errors). out is
    // reused from record to record.
    void Decode(std::string_view record, DecodedRecord& out);

private:
    struct VariableTable {
        std::int32_t field = 0;  // the table's entry
        std::int32_t object = 0; // its ODO object
        std::int64_t stride = 0;
        std::int64_t end = 0;   // static end of the whole table
        bool outermost = false; // no table around it: what follows moves with its count
        std::vector<std::int32_t> shiftedBy;
    };

    RecordDecoder() = default;
    std::int64_t ObjectValue(const VariableTable& table, std::string_view record,
                             DecodedRecord& out);

    FieldLayout layout_;
    DataConventions conventions_;
    std::unique_ptr<TextDecoder> text_;
    std::vector<bool> shown_;
    std::vector<std::vector<std::int32_t>> members_;
    std::vector<std::size_t> columnsPer_;
    std::vector<FieldColumn> columns_;
    std::vector<VariableTable> tables_;
    std::vector<std::int64_t> counts_; // per table, this record's
    std::vector<std::int64_t> shifts_; // per table, bytes it is shorter than its maximum
    std::string scratch_;
};

struct RecordDecoder::Made {
    // Why no decoder was made; the name is the REDEFINES choice's.
    enum class Refusal { None, NoEntries, NoRedefinedEntry, NoAlternative, TooManyItems };
    std::unique_ptr<RecordDecoder> decoder;
    std::string error; // in English
    Refusal refusal = Refusal::None;
};

} // namespace zembro::decode
