/*
 * Turns the raw bytes of one elementary item into text. DecodeField picks the decoder from the
 * item's storage and hands it the sign, scale and byte order it needs. The zoned, packed and
 * binary decoders reduce their bytes to ASCII digits and a sign, and AppendScaledDecimal places
 * the decimal point, so these values never pass through floating point. For hexadecimal floating
 * point, longer and longer decimals are tried until RoundToIbm maps one back to the same value. A
 * decoder that fails returns the problem with the index of the byte inside the field.
 */
#include "decode/FieldDecode.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zembro::decode {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

FieldResult Problem(DecodeProblem problem, std::size_t at) {
    return FieldResult{problem, at};
}

// The sign a host zone (the high half byte of a zoned digit) or a packed sign half byte
// stands for: A, C, E and F are positive, B and D negative (C and D as written, F unsigned).
enum class SignNibble { Positive, Negative, None };
// The values 0 to 9 give None, which the callers report as a problem rather than take as positive.
SignNibble ReadSignNibble(unsigned nibble) {
    switch (nibble) {
    case 0xA:
    case 0xC:
    case 0xE:
    case 0xF:
        return SignNibble::Positive;
    case 0xB:
    case 0xD:
        return SignNibble::Negative;
    default:
        return SignNibble::None;
    }
}

// A PC zoned byte that carries the sign: a plain digit is positive; GnuCOBOL's -fsign=ASCII
// writes a negative digit as 0x70 + digit; the EBCDIC-like form writes { A-I for positive and
// } J-R for negative digits. Returns the digit, or -1.
int ReadPcSignByte(unsigned char byte, bool& negative) {
    negative = false;
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    // For example 0x73, the letter s, is digit 3 with a negative sign.
    if (byte >= 0x70 && byte <= 0x79) {
        negative = true;
        return byte - 0x70;
    }
    if (byte == '{') {
        return 0;
    }
    if (byte >= 'A' && byte <= 'I') {
        return byte - 'A' + 1;
    }
    // The forms still to be tested are negative, so the flag is set ahead of them. It is also set
    // when -1 is returned, so a caller has to check the digit before it looks at the sign.
    negative = true;
    if (byte == '}') {
        return 0;
    }
    if (byte >= 'J' && byte <= 'R') {
        return byte - 'J' + 1;
    }
    return -1;
}

bool IsPlainDigit(unsigned char byte, bool host) {
    return host ? (byte >= 0xF0 && byte <= 0xF9) : (byte >= '0' && byte <= '9');
}

// The digits in to_chars' scientific form: "d.ddde+XX" as digits and the exponent.
void SplitScientific(std::string_view text, std::string& digits, int& exponent) {
    digits.clear();
    const std::size_t e = text.find_first_of("eE");
    // Only digit characters are kept, so the decimal separator drops out whatever the C locale
    // makes it. "1.50e+03" ends as digits 15 and exponent 3.
    for (const char ch : text.substr(0, e)) {
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        }
    }
    exponent = e == std::string_view::npos ? 0 : std::atoi(std::string(text.substr(e + 1)).c_str());
    // The exponent belongs to the first digit, so zeros at the end can go without changing the
    // value. One digit stays, which keeps a zero as "0".
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
}

// Digits d1 d2 ... with the value d1.d2... x 10^exponent, as std::to_chars writes a shortest
// value: plain when that is no longer than the scientific form.
void AppendShortestForm(bool negative, const std::string& digits, int exponent, std::string& out) {
    if (digits == "0") {
        out += '0';
        return;
    }
    if (negative) {
        out += '-';
    }
    const int n = static_cast<int>(digits.size());
    // The length of the plain form, sign left out as both forms share it: an integer padded with
    // zeros, a point inside the digits, or zeros after "0.". Digits 15 with exponent -2 make
    // 0.015, which is 2 + 1 + 2 = 5 characters.
    int fixedLength = 0;
    if (exponent >= n - 1) {
        fixedLength = exponent + 1;
    } else if (exponent >= 0) {
        fixedLength = n + 1;
    } else {
        fixedLength = n + 1 - exponent;
    }
    // An exponent is written with at least two digits; the 2 in the sum below counts the e and its
    // sign. Digit 1 with exponent 5 takes five characters as 1e+05 and six as 100000, so the
    // scientific form is used. On a tie the plain form wins.
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    if (fixedLength <= scientificLength) {
        if (exponent >= n - 1) {
            out += digits;
            out.append(static_cast<std::size_t>(exponent - (n - 1)), '0');
        } else if (exponent >= 0) {
            out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
            out += '.';
            out.append(digits, static_cast<std::size_t>(exponent) + 1);
        } else {
            // The first digit stands at place -exponent after the point, so exponent -1 needs no
            // filling zero: digit 5 gives 0.5.
            out += "0.";
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
        }
        return;
    }
    out += digits[0];
    if (n > 1) {
        out += '.';
        out.append(digits, 1);
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "e%c%0*d", exponent < 0 ? '-' : '+', exponentDigits,
                  std::abs(exponent));
    out += buffer;
}

// An IBM hexadecimal floating-point value of the given fraction bits (24 or 56) nearest to v,
// or NaN when its exponent would leave the range (16^-65 to 16^63).
long double RoundToIbm(long double v, int bits) {
    if (v == 0) {
        return 0;
    }
    int binaryExponent = 0;
    // frexp gives a fraction in [1/2, 1) and a power of two. For v = 1 the binary exponent is 1,
    // which makes the hexadecimal exponent 1 and the fraction 1/16.
    std::frexp(v, &binaryExponent);
    // The power of 16 that puts the fraction in [1/16, 1): binaryExponent / 4 rounded up.
    int hexExponent = binaryExponent >= 0 ? (binaryExponent + 3) / 4 : -((-binaryExponent) / 4);
    // The scaling moves the bits the format can hold into the integer part, so rint rounds exactly
    // at the last of them.
    long double mantissa = std::rint(std::ldexp(v, bits - 4 * hexExponent));
    // Rounding up can carry to 2^bits, one more than the fraction holds. The next power of 16
    // makes room, and v is rounded afresh at that coarser step.
    if (std::fabs(mantissa) >= std::ldexp(1.0L, bits)) {
        ++hexExponent;
        mantissa = std::rint(std::ldexp(v, bits - 4 * hexExponent));
    }
    // The stored exponent has seven bits in excess 64, so it can express -64 to 63 and nothing
    // beyond.
    if (hexExponent < -64) {
        // Below 16^-65 the fraction is no longer normalised: the exponent stays at its least.
        hexExponent = -64;
        mantissa = std::rint(std::ldexp(v, bits - 4 * hexExponent));
    }
    // NaN compares unequal to everything, so DecodeIbmHexFloat takes such a reading as no match
    // and tries another digit.
    if (hexExponent > 63) {
        return NAN;
    }
    return std::ldexp(mantissa, 4 * hexExponent - bits);
}

} // namespace

std::string_view DecodeProblemText(DecodeProblem problem) {
    switch (problem) {
    case DecodeProblem::None:
        return "";
    case DecodeProblem::BadDigit:
        return "not a digit";
    case DecodeProblem::BadSign:
        return "not a sign";
    case DecodeProblem::NegativeUnsigned:
        return "a negative sign in an unsigned item";
    case DecodeProblem::BadCharacter:
        return "not a character of the code page";
    case DecodeProblem::NoDoubleByte:
        return "the code page has no double-byte characters";
    case DecodeProblem::BadLength:
        return "no value of the usage has this length";
    }
    return "";
}

// The CSV export also uses this to choose the values that bypass SpreadsheetSafeText. An address
// is not a number here, as its value is hex text; a storage not listed counts as no number either.
bool IsNumericStorage(FieldStorage storage) {
    switch (storage) {
    case FieldStorage::Zoned:
    case FieldStorage::Packed:
    case FieldStorage::Binary:
    case FieldStorage::NativeBinary:
    case FieldStorage::CompX:
    case FieldStorage::Float4:
    case FieldStorage::Float8:
        return true;
    default:
        return false;
    }
}

void AppendScaledDecimal(bool negative, std::string_view digits, std::int32_t scale,
                         std::string& out) {
    // With the leading zeros gone, the count of digits left tells whether there is an integer
    // part. Digits 00123 give 1.23 at scale 2, 0.00123 at scale 5 and 12300 at scale -2.
    std::size_t first = 0;
    while (first < digits.size() && digits[first] == '0') {
        ++first;
    }
    const std::string_view significant = digits.substr(first);
    // All digits were zero, or there were none. The sign is dropped but the decimal places stay:
    // scale 2 gives 0.00.
    if (significant.empty()) {
        out += '0';
        if (scale > 0) {
            out += '.';
            out.append(static_cast<std::size_t>(scale), '0');
        }
        return;
    }
    if (negative) {
        out += '-';
    }
    if (scale <= 0) {
        out += significant;
        // Widened before the negation, since negating the least 32-bit value would overflow.
        out.append(static_cast<std::size_t>(-static_cast<std::int64_t>(scale)), '0');
        return;
    }
    const auto places = static_cast<std::size_t>(scale);
    if (significant.size() <= places) {
        out += "0.";
        out.append(places - significant.size(), '0');
        out += significant;
        return;
    }
    out += significant.substr(0, significant.size() - places);
    out += '.';
    out += significant.substr(significant.size() - places);
}

// Reads a sign held in a byte of its own or in the zone of a digit. Host bytes F1 F2 D3 with a
// trailing embedded sign and scale 1: F1 and F2 are plain digits, D3 is digit 3 with a negative
// zone, and the result is -12.3. The bytes must not be empty; DecodeField turns such a field away
// first.
FieldResult DecodeZoned(std::string_view bytes, SignForm sign, std::int32_t scale, bool host,
                        std::string& out) {
    constexpr DigitBytes kHostSigns{0x40, 0x4E, 0x60}; // as DigitBytesOf gives them
    constexpr DigitBytes kPcSigns{0x20, 0x2B, 0x2D};
    const DigitBytes& signs = host ? kHostSigns : kPcSigns;
    std::string_view digitBytes = bytes;
    bool negative = false;
    const bool separate = sign == SignForm::LeadingSeparate || sign == SignForm::TrailingSeparate;
    if (separate) {
        // The sign takes one byte, and at least one digit has to remain.
        if (bytes.size() < 2) {
            return Problem(DecodeProblem::BadLength, 0);
        }
        const bool leading = sign == SignForm::LeadingSeparate;
        const std::size_t at = leading ? 0 : bytes.size() - 1;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // There is no default sign: a space or a digit in this place is a problem.
        if (byte != signs.plus && byte != signs.minus) {
            return Problem(DecodeProblem::BadSign, at);
        }
        negative = byte == signs.minus;
        digitBytes = leading ? bytes.substr(1) : bytes.substr(0, bytes.size() - 1);
    }
    // The byte whose zone carries the sign: the last, or the first with SIGN LEADING. An
    // unsigned item is read the same way, a positive zone there being allowed.
    const bool signedZone = sign == SignForm::TrailingEmbedded || sign == SignForm::LeadingEmbedded;
    const std::size_t signAt = sign == SignForm::LeadingEmbedded ? 0 : digitBytes.size() - 1;
    // Problems are placed by the field's first byte, so a leading separate sign shifts the digit
    // positions by one.
    const auto offset = static_cast<std::size_t>(digitBytes.data() - bytes.data());
    char digits[64];
    std::string longDigits;
    char* target = digits;
    // Up to 64 digits stay in the stack buffer, and only a longer item costs an allocation.
    if (digitBytes.size() > sizeof digits) {
        longDigits.resize(digitBytes.size());
        target = longDigits.data();
    }
    for (std::size_t i = 0; i < digitBytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(digitBytes[i]);
        // A plain digit is accepted in the sign position too and leaves the item positive.
        if (IsPlainDigit(byte, host)) {
            target[i] = static_cast<char>('0' + (byte & 0x0F));
            continue;
        }
        // Only the sign position may hold anything but a plain digit, and with a separate sign no
        // position may.
        if (separate || i != signAt) {
            return Problem(DecodeProblem::BadDigit, offset + i);
        }
        int digit = -1;
        bool byteNegative = false;
        if (host) {
            const SignNibble zone = ReadSignNibble(byte >> 4);
            // Both halves have to be valid: C3 is a positive 3, while CA has a sign zone but no
            // digit and fails.
            if ((byte & 0x0F) <= 9 && zone != SignNibble::None) {
                digit = byte & 0x0F;
                byteNegative = zone == SignNibble::Negative;
            }
        } else {
            digit = ReadPcSignByte(byte, byteNegative);
        }
        // The same bad byte is reported by what the item expects there: a sign if its zone carries
        // one, otherwise a digit.
        if (digit < 0) {
            return Problem(signedZone ? DecodeProblem::BadSign : DecodeProblem::BadDigit,
                           offset + i);
        }
        // In an unsigned host item C5 reads as 5, but D5 is refused.
        if (byteNegative && !signedZone) {
            return Problem(DecodeProblem::NegativeUnsigned, offset + i);
        }
        negative = byteNegative;
        target[i] = static_cast<char>('0' + digit);
    }
    AppendScaledDecimal(negative, std::string_view(target, digitBytes.size()), scale, out);
    return {};
}

// Bytes 12 3D with scale 2 give the digits 1, 2, 3 and the sign D, so -1.23. An item of n bytes
// holds 2n - 1 digits, which the buffer size of 2n covers.
FieldResult DecodePacked(std::string_view bytes, bool isSigned, std::int32_t scale,
                         std::string& out) {
    if (bytes.empty()) {
        return Problem(DecodeProblem::BadLength, 0);
    }
    // Two digits a byte but the last, which holds one digit and the sign.
    char shortDigits[64];
    std::string longDigits;
    char* digits = shortDigits;
    if (bytes.size() * 2 > sizeof shortDigits) {
        longDigits.resize(bytes.size() * 2);
        digits = longDigits.data();
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const unsigned high = byte >> 4;
        const unsigned low = byte & 0x0F;
        // This also covers the spare leading half byte of an item with an even number of digits,
        // which has to be a digit like the others.
        if (high > 9) {
            return Problem(DecodeProblem::BadDigit, i);
        }
        digits[count++] = static_cast<char>('0' + high);
        // The low half of the last byte is the sign and is read after the loop, so a bad digit is
        // reported ahead of a bad sign.
        if (i + 1 < bytes.size()) {
            if (low > 9) {
                return Problem(DecodeProblem::BadDigit, i);
            }
            digits[count++] = static_cast<char>('0' + low);
        }
    }
    const SignNibble sign = ReadSignNibble(static_cast<unsigned char>(bytes.back()) & 0x0F);
    if (sign == SignNibble::None) {
        return Problem(DecodeProblem::BadSign, bytes.size() - 1);
    }
    if (sign == SignNibble::Negative && !isSigned) {
        return Problem(DecodeProblem::NegativeUnsigned, bytes.size() - 1);
    }
    AppendScaledDecimal(sign == SignNibble::Negative, std::string_view(digits, count), scale, out);
    return {};
}

// Takes any length from 1 to 8 bytes. The picture's digit count is not passed in, so a stored
// value that exceeds it is still written in full.
FieldResult DecodeBinary(std::string_view bytes, ByteOrder order, bool isSigned, std::int32_t scale,
                         std::string& out) {
    if (bytes.empty() || bytes.size() > 8) {
        return Problem(DecodeProblem::BadLength, 0);
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Little-endian bytes are taken from the last to the first, so value is built from the
        // most significant byte in both orders.
        const std::size_t k = order == ByteOrder::Big ? i : bytes.size() - 1 - i;
        value = (value << 8) | static_cast<unsigned char>(bytes[k]);
    }
    const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
    bool negative = false;
    if (isSigned && (value >> (bits - 1)) != 0) {
        negative = true;
        // Eight bytes already fill the value, and shifting a 64-bit integer by 64 would be
        // undefined.
        if (bits < 64) {
            value |= ~std::uint64_t{0} << bits; // sign-extend
        }
        // Unsigned arithmetic negates without overflow: FF 85, extended, becomes 7B, so 123 with
        // the negative flag. It also holds for the least 64-bit value, whose magnitude 2^63 fits
        // no signed 64-bit integer.
        value = ~value + 1; // the magnitude
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    AppendScaledDecimal(negative, std::string_view(digits, static_cast<std::size_t>(end - digits)),
                        scale, out);
    return {};
}

// The number of bytes, not the item's storage, picks single or double precision. A NaN or an
// infinity is not a problem here and is written as to_chars spells it.
FieldResult DecodeIeeeFloat(std::string_view bytes, ByteOrder order, std::string& out) {
    if (bytes.size() != 4 && bytes.size() != 8) {
        return Problem(DecodeProblem::BadLength, 0);
    }
    std::uint64_t bitsValue = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t k = order == ByteOrder::Big ? i : bytes.size() - 1 - i;
        bitsValue = (bitsValue << 8) | static_cast<unsigned char>(bytes[k]);
    }
    char buffer[64];
    char* end = nullptr;
    if (bytes.size() == 4) {
        // Kept as a float, because the shortest form depends on the type: 3D CC CC CD in
        // big-endian order gives 0.1, but widened to double it would give 0.10000000149011612.
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bitsValue));
        // Minus zero compares equal to 0, so it is replaced and written without a sign.
        end = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0F : value).ptr;
    } else {
        const double value = std::bit_cast<double>(bitsValue);
        end = std::to_chars(buffer, buffer + sizeof buffer, value == 0 ? 0.0 : value).ptr;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
    return {};
}

// Bytes C2 64 00 00: the sign bit is set, the exponent is 0x42 - 64 = 2 and the fraction is
// 0x640000. Scaled by 2^(4 * 2 - 24) that is 100, written as -100.
FieldResult DecodeIbmHexFloat(std::string_view bytes, std::string& out) {
    if (bytes.size() != 4 && bytes.size() != 8) {
        return Problem(DecodeProblem::BadLength, 0);
    }
    // Sign bit, a 7-bit exponent of 16 in excess 64, then the fraction: 24 or 56 bits.
    const auto first = static_cast<unsigned char>(bytes[0]);
    const bool negative = (first & 0x80) != 0;
    const int exponent = (first & 0x7F) - 64;
    std::uint64_t fraction = 0;
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        fraction = (fraction << 8) | static_cast<unsigned char>(bytes[i]);
    }
    const int bits = static_cast<int>(bytes.size() - 1) * 8;
    // A zero fraction is zero whatever the sign and exponent bits say, so neither is looked at.
    if (fraction == 0) {
        out += '0';
        return {};
    }
    // The value is exact in long double (64-bit mantissa); the shortest decimal is the first
    // precision whose reading rounds back to it.
    const long double value = std::ldexp(static_cast<long double>(fraction), 4 * exponent - bits);
    char buffer[64];
    // The sign is kept apart, so only the magnitude is searched. Precision counts significant
    // digits, one of them before the point, hence the precision - 1 below.
    for (int precision = 1; precision <= 21; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*Le", precision - 1, value);
        // The last precision is accepted without a match, so buffer holds a usable reading in
        // either case.
        if (RoundToIbm(std::strtold(buffer, nullptr), bits) == value || precision == 21) {
            break;
        }
    }
    std::string digits;
    int decimalExponent = 0;
    SplitScientific(buffer, digits, decimalExponent);
    AppendShortestForm(negative, digits, decimalExponent, out);
    return {};
}

void AppendHex(std::string_view bytes, std::string& out) {
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
}

// The encoding settles the digit and sign bytes of zoned items and the floating-point format; the
// two byte orders matter only to binary and IEEE items.
FieldResult DecodeField(const FieldSpec& field, std::string_view bytes,
                        const DataConventions& conventions, TextDecoder& text, std::string& out) {
    const bool host = IsHostEncoding(conventions.encoding);
    const bool isSigned = field.sign != SignForm::None;
    switch (field.storage) {
    // A group has no value of its own, so it succeeds with nothing appended.
    case FieldStorage::Group:
        return {};
    case FieldStorage::Text: {
        const std::size_t stop = text.DecodeText(bytes, out);
        return stop == kDecodedWhole ? FieldResult{} : Problem(DecodeProblem::BadCharacter, stop);
    }
    case FieldStorage::DoubleByte: {
        // Asked first, so that the problem names the code page as the cause instead of a bad
        // character in the item.
        if (!text.HasDoubleByte()) {
            return Problem(DecodeProblem::NoDoubleByte, 0);
        }
        const std::size_t stop = text.DecodeDoubleByte(bytes, out);
        return stop == kDecodedWhole ? FieldResult{} : Problem(DecodeProblem::BadCharacter, stop);
    }
    case FieldStorage::National: {
        const std::size_t stop = DecodeUtf16Be(bytes, out);
        return stop == kDecodedWhole ? FieldResult{} : Problem(DecodeProblem::BadCharacter, stop);
    }
    case FieldStorage::Zoned:
        // DecodeZoned takes the size less one as a sign position and counts on at least one byte.
        if (bytes.empty()) {
            return Problem(DecodeProblem::BadLength, 0);
        }
        return DecodeZoned(bytes, field.sign, field.scale, host, out);
    case FieldStorage::Packed:
        return DecodePacked(bytes, isSigned, field.scale, out);
    case FieldStorage::Binary:
        return DecodeBinary(bytes, conventions.binaryOrder, isSigned, field.scale, out);
    case FieldStorage::NativeBinary:
        return DecodeBinary(bytes, conventions.nativeOrder, isSigned, field.scale, out);
    case FieldStorage::CompX:
        // COMP-X is read big-endian whatever the conventions say.
        return DecodeBinary(bytes, ByteOrder::Big, isSigned, field.scale, out);
    case FieldStorage::Float4:
    case FieldStorage::Float8:
        // The hexadecimal format is read from its sign and exponent byte onwards, so it takes no
        // byte order.
        return host ? DecodeIbmHexFloat(bytes, out)
                    : DecodeIeeeFloat(bytes, conventions.nativeOrder, out);
    case FieldStorage::Address:
        AppendHex(bytes, out);
        return {};
    }
    // Reached only by a storage value without a case above, as each case returns.
    return {};
}

} // namespace zembro::decode
