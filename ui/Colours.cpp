/*
 * Converts between the settings' 32-bit colour references, their decimal text and QColor.
 * ColourReferenceFromText yields the number, which ColourFromReference splits into channels or,
 * for a system colour, looks up in the application palette. The way back packs channels alone, so
 * a system colour that has become a QColor does not regain its index.
 */
#include "ui/Colours.h"

#include <QGuiApplication>
#include <QPalette>
#include <charconv>

namespace zembro {

namespace {

// System colour indices of the colour references, with the palette role standing in for each.
struct SystemColourRole {
    std::uint32_t index;
    QPalette::ColorRole role;
};
constexpr SystemColourRole kSystemColourRoles[] = {
    {5, QPalette::Base},        // window background
    {8, QPalette::Text},        // window text
    {15, QPalette::Button},     // button face
    {18, QPalette::ButtonText}, // button text
    {4, QPalette::Window},      // menu
    {7, QPalette::WindowText},  // menu text
    {13, QPalette::Highlight},  {14, QPalette::HighlightedText},
};

} // namespace

QColor ColourFromReference(std::int32_t reference) {
    const auto bits = static_cast<std::uint32_t>(reference);
    if (bits & 0x80000000u) {
        const std::uint32_t index = bits & 0x00FFFFFFu;
        const QPalette palette = QGuiApplication::palette();
        for (const auto& entry : kSystemColourRoles) {
            if (entry.index == index) {
                return palette.color(QPalette::Active, entry.role);
            }
        }
        // An index missing from the table still gets a colour, that of the window.
        return palette.color(QPalette::Active, QPalette::Window);
    }
    // Red is the lowest byte: 0x000080 gives red 128, green 0, blue 0.
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

std::optional<std::int32_t> ColourReferenceFromText(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    // std::from_chars accepts a minus sign but no plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // "12x" stops short of the end and "2147483648" overflows, so both give nothing; "-2147483633"
    // gives 0x8000000F, the button face.
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::int32_t ReferenceFromColour(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    const auto value = static_cast<std::uint32_t>(rgb.red()) |
                       (static_cast<std::uint32_t>(rgb.green()) << 8) |
                       (static_cast<std::uint32_t>(rgb.blue()) << 16);
    return static_cast<std::int32_t>(value);
}

} // namespace zembro
