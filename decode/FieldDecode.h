// The value of one elementary item from its bytes: numbers as exact decimal strings with the
// picture's scale, floating point as the shortest decimal that reads back to the same value,
// text as UTF-8, addresses as hex.
#pragma once

#include "decode/CodePage.h"
#include "decode/FieldLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zembro::decode {

enum class ByteOrder { Big, Little };

// What the data's writer chose: the code page, and the byte order of binary items. COMP,
// COMP-4 and BINARY follow binaryOrder; COMP-5, BINARY-CHAR/SHORT/LONG/DOUBLE and IEEE
// floating point (PC code pages) follow nativeOrder.
struct DataConventions {
    DataEncoding encoding = DataEncoding::Cp932;
    ByteOrder binaryOrder = ByteOrder::Big;
    ByteOrder nativeOrder = ByteOrder::Big;
};

// Why an item did not decode.
enum class DecodeProblem {
    None,
    BadDigit,         // a zoned byte that is no digit, a packed half byte above 9
    BadSign,          // a sign zone, sign half byte or separate sign that is none
    NegativeUnsigned, // a negative sign in an unsigned item
    BadCharacter,     // text that does not decode in the code page
    NoDoubleByte,     // a double-byte item in a code page without double-byte characters
    BadLength,        // bytes that no value of the usage has (a binary item of 3 bytes)
};

// English words for the problem, for messages and the error lists.
std::string_view DecodeProblemText(DecodeProblem problem);

struct FieldResult {
    DecodeProblem problem = DecodeProblem::None;
    std::size_t at = 0; // the byte of the field where the problem is
    explicit operator bool() const { return problem == DecodeProblem::None; }
};

// Appends the value of the item's bytes to out. text decodes the text items and must be of
// conventions.encoding. On a problem what was appended is to be dropped by the caller.
FieldResult DecodeField(const FieldSpec& field, std::string_view bytes,
                        const DataConventions& conventions, TextDecoder& text, std::string& out);

// Whether the item's value is a number (numeric items and floating point).
bool IsNumericStorage(FieldStorage storage);

// The decimal string of digits (ASCII, leading zeros allowed) scaled by 10^-scale: no plus
// sign, no leading zeros, exactly scale decimal places; P scaling written out in zeros. A
// zero value has no minus sign.
void AppendScaledDecimal(bool negative, std::string_view digits, std::int32_t scale,
                         std::string& out);

// The decoders, one per storage, each appending its value or giving its problem.
FieldResult DecodeZoned(std::string_view bytes, SignForm sign, std::int32_t scale, bool host,
                        std::string& out);
FieldResult DecodePacked(std::string_view bytes, bool isSigned, std::int32_t scale,
                         std::string& out);
FieldResult DecodeBinary(std::string_view bytes, ByteOrder order, bool isSigned, std::int32_t scale,
                         std::string& out);
FieldResult DecodeIeeeFloat(std::string_view bytes, ByteOrder order, std::string& out);
FieldResult DecodeIbmHexFloat(std::string_view bytes, std::string& out);

// Upper-case hex of the bytes, two digits a byte, nothing between them.
void AppendHex(std::string_view bytes, std::string& out);

} // namespace zembro::decode
