/*
 * Computes window positions from plain numbers: a pass yields nothing, one size correction or a
 * full placement, and two helpers turn a ruler column into a marker line's left edge.
 */
#include "window/WindowGeometry.h"

#include "platform/Program.h"

#include <cmath>

namespace zembro {

LayoutResult ComputeLayout(const LayoutInput& in) {
    LayoutResult out;
    if (in.minimized) {
        return out;
    }
    // One side is snapped per pass; if both are too small, the height waits for the layout that
    // the width's resize raises.
    if (in.outerWidth < in.minWidth) {
        out.action = LayoutResult::Action::SnapWidth;
        out.snapWidth = in.minWidth;
        return out;
    }
    if (in.outerHeight < in.minHeight) {
        out.action = LayoutResult::Action::SnapHeight;
        out.snapHeight = in.minHeight;
        return out;
    }
    out.action = LayoutResult::Action::Place;
    out.searchBarVisible = in.searchBarChecked;
    if (in.searchBarChecked) {
        out.rulerTop = kSearchBarHeight;
        out.boxTop = in.rulerHeight + kRulerGap + kSearchBarHeight;
    } else {
        out.rulerTop = 0;
        out.boxTop = in.rulerHeight + kRulerGap;
    }
    out.markerTop = out.boxTop;
    out.boxWidth = in.innerWidth;
    // With innerHeight 4545, rulerHeight 180 and the search bar shown, boxTop is 695, leaving 4545
    // - 655 - 695 = 3195.
    out.boxHeight = in.innerHeight - (kCommandBarHeight + kCommandBarGap) - out.boxTop;
    out.markerHeight = out.boxHeight;
    out.markerLeft1 = in.lineLeft1;
    out.markerLeft2 = in.lineLeft2;
    return out;
}

std::optional<std::u16string_view> RulerPrefixForColumn(int column) {
    if (column <= 0) {
        return std::nullopt;
    }
    // The column is at least 1 here, so the cast cannot wrap; column 7 takes 6 characters.
    const auto length = static_cast<std::size_t>(column - 1);
    return platform::RulerText.substr(0, std::min(length, platform::RulerText.size()));
}

std::int32_t MarkerLineLeft(double prefixWidthTwips, double textInsetTwips) {
    return static_cast<std::int32_t>(std::lround(prefixWidthTwips + textInsetTwips));
}

} // namespace zembro
