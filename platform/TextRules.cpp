/*
 * Copies text with its ASCII letters raised, rounds halves to even and parses plain decimals, with
 * no state kept between calls.
 */
#include "platform/TextRules.h"

#include <cmath>

namespace zembro::platform {

std::string AsciiUpperCopy(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        ch = AsciiUpper(ch);
    }
    return out;
}

std::u16string AsciiUpperCopy(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& ch : out) {
        ch = AsciiUpper(ch);
    }
    return out;
}

double RoundHalfToEven(double value) {
    const double floor = std::floor(value);
    const double rest = value - floor;
    if (rest > 0.5) {
        return floor + 1;
    }
    if (rest < 0.5) {
        return floor;
    }
    // Reached when rest is exactly 0.5 or NaN. For -2.5 floor is -3, which is odd, so the result
    // is -2; NaN fails the comparison and stays NaN.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::optional<double> ReadDecimalNumber(std::string_view text) {
    text = TrimBlanks(text, Blanks::SpaceAndTab);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double number = 0;
    bool hasDigits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        number = number * 10 + (text[i] - '0');
        hasDigits = true;
    }
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            number += (text[i] - '0') * scale;
            scale /= 10;
            hasDigits = true;
        }
    }
    // Needing a digit rejects a bare "-" or "."; needing i at the end rejects "1e5" and "1 2",
    // where the scan stops early.
    if (!hasDigits || i != text.size()) {
        return std::nullopt;
    }
    return negative ? -number : number;
}

} // namespace zembro::platform
