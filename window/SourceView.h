// The source view: the source box Text1 with the column ruler LblLine over it, the two marker
// lines PicLine(1) and PicLine(2) across it and the measuring label LblSize, styled from the
// settings. The ruler and the marker lines follow the box's text when it scrolls sideways.
#pragma once

#include "settings/AppSettings.h"
#include "settings/SettingsIO.h"
#include "window/WindowGeometry.h"

#include <QObject>
#include <array>
#include <cstdint>

class QLabel;
class QWidget;

namespace zembro {

class SourceBox;

class SourceView final : public QObject {
    Q_OBJECT

public:
    // The parts are made as children of parent (the client area), in the order of the focus
    // chain after the search bar.
    explicit SourceView(QWidget* parent);

    SourceBox& Box() const { return *box_; }
    QLabel& Ruler() const { return *ruler_; }

    // Applies the settings' font and colours to the box, the ruler and the marker lines, and
    // measures the marker lines' columns. False where a step failed (an unreadable colour, a
    // marker column of 0 or less): the styling stops there, as the window's always did.
    bool Style(const AppSettings& settings);
    // Places the ruler, the box and the marker lines as the window's layout says (in twips).
    void Place(const LayoutResult& layout);
    // Puts the caret at the start of the text, nothing selected.
    void CaretToStart();
    // Selects the whole line textLine (1-based) and shows it; false when there is none.
    bool SelectLine(std::int32_t textLine);
    // The 1-based line the caret stands on.
    std::int32_t CaretLine() const;

    // Left edges of marker lines 1 and 2 in twips, as the styling measured them.
    std::int32_t LineLeft1() const { return lineLeft_[1]; }
    std::int32_t LineLeft2() const { return lineLeft_[2]; }
    std::int32_t TextColour() const { return textColour_; }
    std::int32_t MarkerColour() const { return markerColour_; }
    SettingsWindow::SourceBoxFormat CurrentFormat() const;

private:
    void PlaceMarkerLine(int index, bool shown, int column, const QFont& font);
    // Moves the ruler and the marker lines by the box's sideways scroll.
    void FollowScroll();
    int Px(double twips) const;
    double Dpi() const;

    SourceBox* box_ = nullptr;              // Text1
    QLabel* ruler_ = nullptr;               // LblLine
    std::array<QWidget*, 3> markerLines_{}; // PicLine(1), PicLine(2); [0] unused
    QLabel* measure_ = nullptr;             // LblSize, never shown: measures text widths
    std::array<std::int32_t, 3> lineLeft_{};
    std::int32_t textColour_ = kSystemColourWindowText; // the colour reference Text1 carries
    std::int32_t markerColour_ = kSystemColourButtonFace;
    // Where the layout put the ruler and the marker lines before any sideways scroll, in pixels.
    int rulerLeft_ = 0;
    std::array<int, 3> markerLeft_{};
    std::array<bool, 3> markerPlaced_{};
};

} // namespace zembro
