// The window's layout arithmetic, in twips, apart from the widgets so tests can call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zembro {

// Design sizes of the window's parts, in twips.
inline constexpr std::int32_t kClientDesignWidth = 7485;
inline constexpr std::int32_t kClientDesignHeight = 4545;
inline constexpr std::int32_t kSearchBarHeight = 495;  // Picture2
inline constexpr std::int32_t kCommandBarHeight = 615; // Picture1
inline constexpr std::int32_t kRulerGap = 20;          // between ruler and source box
inline constexpr std::int32_t kCommandBarGap = 40;     // between source box and command bar
inline constexpr std::int32_t kMarkerLineWidth = 10;
inline constexpr std::int32_t kMarkerLineOffset = 35; // text inset of the original text box

struct LayoutInput {
    bool minimized = false;
    std::int32_t outerWidth = 0;
    std::int32_t outerHeight = 0;
    std::int32_t minWidth = 0;
    std::int32_t minHeight = 0;
    bool searchBarChecked = false;
    std::int32_t rulerHeight = 0;
    std::int32_t innerWidth = 0; // client area, in which the docked bars also lie
    std::int32_t innerHeight = 0;
    std::int32_t lineLeft1 = 0;
    std::int32_t lineLeft2 = 0;
};

struct LayoutResult {
    enum class Action {
        None,       // minimized: nothing is laid out
        SnapWidth,  // set the outer width to snapWidth; the resize lays out again
        SnapHeight, // set the outer height to snapHeight, likewise
        Place,      // place the parts as below
    };
    Action action = Action::None;
    std::int32_t snapWidth = 0;
    std::int32_t snapHeight = 0;
    bool searchBarVisible = false;
    std::int32_t rulerTop = 0;
    std::int32_t boxTop = 0;
    std::int32_t boxWidth = 0;
    std::int32_t boxHeight = 0;
    std::int32_t markerTop = 0;
    std::int32_t markerHeight = 0;
    std::int32_t markerLeft1 = 0;
    std::int32_t markerLeft2 = 0;
};

// One run of the layout for the window's current state.
LayoutResult ComputeLayout(const LayoutInput& input);

// The ruler characters before column n, which measure where marker line n stands: the first
// n - 1 characters of the ruler (all 78 from column 79 on). Nothing for a column of 0 or less.
std::optional<std::u16string_view> RulerPrefixForColumn(int column);

// A marker line's left edge: the width of the ruler prefix plus the text inset, whole twips.
std::int32_t MarkerLineLeft(double prefixWidthTwips, double textInsetTwips);

} // namespace zembro
