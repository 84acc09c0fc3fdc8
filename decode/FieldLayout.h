// The layout a data record is decoded by: one record's entries with what decoding needs of
// each (how its bytes are stored, its picture's digits and scale, its sign, where it lies,
// its tables and redefinitions). It is built from the compiler counting rules' placed entries
// by one adapter (LayOutRecordFields); everything else in this folder reads only these types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zembro::compiler {
struct EntryClauses;
struct RecordLayout;
} // namespace zembro::compiler

namespace zembro::decode {

// How an elementary item's bytes hold its value.
enum class FieldStorage {
    Group,
    Text,         // PIC X / A, alphanumeric and numeric edited: characters of the code page
    DoubleByte,   // PIC G, PIC N USAGE DISPLAY-1: double-byte characters without shift codes
    National,     // USAGE NATIONAL: UTF-16 big-endian
    Zoned,        // numeric USAGE DISPLAY: a digit a byte, the sign in a zone or a byte
    Packed,       // COMP-3: two digits a byte, the sign in the last half byte
    Binary,       // COMP, COMP-4, BINARY: two's complement in the binary byte order
    NativeBinary, // COMP-5, BINARY-CHAR/SHORT/LONG/DOUBLE: two's complement, native order
    CompX,        // COMP-X: big-endian whatever the byte order of COMP, as few bytes as fit
    Float4,       // COMP-1
    Float8,       // COMP-2
    Address,      // POINTER, PROCEDURE-POINTER, FUNCTION-POINTER, INDEX: shown as hex
};

// Where a numeric item keeps its sign.
enum class SignForm {
    None,             // unsigned
    TrailingEmbedded, // in the zone of the last byte (the default for S)
    LeadingEmbedded,  // in the zone of the first byte
    TrailingSeparate, // a '+' or '-' byte after the digits
    LeadingSeparate,  // a '+' or '-' byte before the digits
};

inline constexpr std::int32_t kNoField = -1;

struct FieldSpec {
    std::int32_t level = 0;
    std::string name; // UTF-8, as written; empty for FILLER and an unnamed entry
    FieldStorage storage = FieldStorage::Group;
    std::string usage;       // as COBOL writes it (DISPLAY, COMP-3, ...), for showing
    std::string picture;     // as written
    std::int32_t digits = 0; // digit positions (9) of a numeric picture
    // Decimal places of the value: digits after V, P positions after V or before the digits
    // add, P positions after the digits make it negative (PIC 9(3)PP holds hundreds).
    std::int32_t scale = 0;
    SignForm sign = SignForm::None;
    std::int64_t offset = 0; // from the record's start, in the first occurrence of every table
    std::int64_t length = 0; // bytes of one occurrence
    bool hasOccurs = false;
    std::int64_t occursMin = 1;
    std::int64_t occursMax = 1;
    std::int32_t dependingOn = kNoField; // the ODO object's index in the record's fields
    std::int32_t redefines = kNoField;   // the entry this one redefines
    std::int32_t parent = kNoField;      // the group it belongs to
};

// One record: its fields in source order, the record's own 01 entry first (index 0).
struct FieldLayout {
    std::vector<FieldSpec> fields;
    std::int64_t recordLength = 0; // the longest the record can be (ODO at its maximum)

    const FieldSpec& Record() const { return fields.front(); }
};

struct FieldLayoutResult {
    // Why no layout was built: no 01 record (of the name wanted), an entry without a size
    // (name), an ODO object that is no earlier numeric item (name of the table, its object).
    enum class Refusal { None, NoRecord, Unsized, BadObject };
    FieldLayout layout;
    std::string error; // in English; empty when the layout was built
    Refusal refusal = Refusal::None;
    std::string name;
    std::string object;
    explicit operator bool() const { return error.empty(); }
};

// The record named recordName (ASCII letters in any case), or the first 01 record when the
// name is empty, from the entries as the compiler rules read and placed them. Fails with a
// message when there is no such record, when an entry of it has no size under the rules, or
// when the object of an OCCURS DEPENDING ON is not an earlier numeric item of the record.
FieldLayoutResult LayOutRecordFields(const std::vector<std::u16string>& entryTexts,
                                     const std::vector<compiler::EntryClauses>& clauses,
                                     const compiler::RecordLayout& placed,
                                     std::u16string_view recordName);

// The same from the entries' texts alone (the clauses read and placed here).
FieldLayoutResult LayOutRecordFields(const std::vector<std::u16string>& entryTexts,
                                     std::u16string_view recordName);

// The names of the 01 records among the entries, as written, in order.
std::vector<std::string> RecordNames(const std::vector<std::u16string>& entryTexts);

// What a PICTURE string says about decoding an item of USAGE DISPLAY.
enum class PictureClass { Numeric, Edited, Text, DoubleByte, National };
struct PictureReading {
    PictureClass kind = PictureClass::Text;
    std::int32_t digits = 0;
    std::int32_t scale = 0;
    bool hasSign = false;
};
PictureReading ReadPictureForDecoding(std::u16string_view picture);

} // namespace zembro::decode
