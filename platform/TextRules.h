// Small rules over text that several parts of the program apply: blanks at the ends, letter
// case of ASCII, rounding of halves, and the reading of a decimal number. Each has one home,
// here, so the parts can never drift apart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zembro::platform {

// Which characters a trim takes away.
enum class Blanks {
    Space,       // " " only
    SpaceAndTab, // " " and TAB
};

namespace detail {

template <typename Char> constexpr bool IsTrimmed(Char ch, Blanks blanks) {
    return ch == Char(' ') || (blanks == Blanks::SpaceAndTab && ch == Char('\t'));
}
template <typename Char>
constexpr std::basic_string_view<Char> TrimLeading(std::basic_string_view<Char> text,
                                                   Blanks blanks) {
    std::size_t start = 0;
    while (start < text.size() && IsTrimmed(text[start], blanks)) {
        ++start;
    }
    return text.substr(start);
}
template <typename Char>
constexpr std::basic_string_view<Char> TrimTrailing(std::basic_string_view<Char> text,
                                                    Blanks blanks) {
    std::size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1], blanks)) {
        --end;
    }
    return text.substr(0, end);
}
template <typename Char> constexpr Char AsciiUpper(Char ch) {
    return (ch >= Char('a') && ch <= Char('z')) ? static_cast<Char>(ch - Char('a') + Char('A'))
                                                : ch;
}
template <typename Char>
constexpr bool EqualsAsciiNoCase(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace detail

// The text without the blanks at its start, at its end, or at both.
constexpr std::string_view TrimLeadingBlanks(std::string_view text, Blanks blanks = Blanks::Space) {
    return detail::TrimLeading(text, blanks);
}
constexpr std::u16string_view TrimLeadingBlanks(std::u16string_view text,
                                                Blanks blanks = Blanks::Space) {
    return detail::TrimLeading(text, blanks);
}
constexpr std::string_view TrimTrailingBlanks(std::string_view text,
                                              Blanks blanks = Blanks::Space) {
    return detail::TrimTrailing(text, blanks);
}
constexpr std::u16string_view TrimTrailingBlanks(std::u16string_view text,
                                                 Blanks blanks = Blanks::Space) {
    return detail::TrimTrailing(text, blanks);
}
constexpr std::string_view TrimBlanks(std::string_view text, Blanks blanks = Blanks::Space) {
    return TrimTrailingBlanks(TrimLeadingBlanks(text, blanks), blanks);
}
constexpr std::u16string_view TrimBlanks(std::u16string_view text, Blanks blanks = Blanks::Space) {
    return TrimTrailingBlanks(TrimLeadingBlanks(text, blanks), blanks);
}

// ASCII letters in upper case; every other character, a byte of a multi-byte character
// included, stays as it is.
constexpr char AsciiUpper(char ch) {
    return detail::AsciiUpper(ch);
}
constexpr char16_t AsciiUpper(char16_t ch) {
    return detail::AsciiUpper(ch);
}

// The text with its ASCII letters in upper case.
std::string AsciiUpperCopy(std::string_view text);
std::u16string AsciiUpperCopy(std::u16string_view text);

// Equal when only the case of ASCII letters differs.
constexpr bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
    return detail::EqualsAsciiNoCase(a, b);
}
constexpr bool EqualsAsciiNoCase(std::u16string_view a, std::u16string_view b) {
    return detail::EqualsAsciiNoCase(a, b);
}

// A blank between words of a COBOL entry: a space or a tab.
constexpr bool IsBlankOrTab(char16_t ch) {
    return ch == u' ' || ch == u'\t';
}

// At least one character, and every one an ASCII digit.
constexpr bool IsAsciiDigits(std::u16string_view text) {
    if (text.empty()) {
        return false;
    }
    for (const char16_t ch : text) {
        if (ch < u'0' || ch > u'9') {
            return false;
        }
    }
    return true;
}

// The nearest whole number; a half goes to the even neighbour (2.5 gives 2, 3.5 gives 4), as
// the conversions of a number to an integer do. NaN stays NaN.
double RoundHalfToEven(double value);

// A decimal number written alone: blanks and tabs around it, an optional sign, digits and an
// optional point with more digits (".5" and "5." read). Nothing when anything else is there.
std::optional<double> ReadDecimalNumber(std::string_view text);

} // namespace zembro::platform
