#include "window/SourceView.h"

#include "platform/Program.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"
#include "ui/Twips.h"
#include "window/SourceBox.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace zembro {

namespace {

void SetGeometryPx(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
}

} // namespace

SourceView::SourceView(QWidget* parent) : QObject(parent) {
    setObjectName(QStringLiteral("SourceView"));
    ruler_ = new QLabel(FromView(platform::RulerText), parent);
    ruler_->setObjectName(QStringLiteral("LblLine"));
    ruler_->setTextFormat(Qt::PlainText);
    box_ = new SourceBox(parent);
    QFont font(FromView(kFontGothic));
    font.setPointSizeF(9);
    box_->setFont(font);
    QPalette textPalette = box_->palette();
    textPalette.setColor(QPalette::Text, ColourFromReference(textColour_));
    box_->setPalette(textPalette);
    for (int i = 1; i <= 2; ++i) {
        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("PicLine(%1)").arg(i));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->setAutoFillBackground(true);
        SetGeometryPx(line, Px(i == 1 ? 575 : 6515), Px(200), Px(kMarkerLineWidth), 0);
        markerLines_[static_cast<std::size_t>(i)] = line;
    }
    measure_ = new QLabel(parent);
    measure_->setObjectName(QStringLiteral("LblSize"));
    measure_->setTextFormat(Qt::PlainText);
    measure_->move(Px(360), Px(3120));
    measure_->hide();
    // The ruler and the marker lines stand over columns of the text: when the text scrolls
    // sideways (End, the scroll bar, a search), they move with it.
    connect(box_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &SourceView::FollowScroll);
}

double SourceView::Dpi() const {
    return box_->logicalDpiX();
}

int SourceView::Px(double twips) const {
    return PixelsFromTwips(twips, Dpi());
}

bool SourceView::Style(const AppSettings& settings) {
    // The box's text is uniform (paste inserts plain text), so its format is the widget's font
    // and text colour. They are set only when one of the seven attributes differs from the
    // settings: setting a font on a 100,000-line text lays it out again.
    const QFont current = box_->font();
    const QString wantedName = QString::fromStdString(settings.TextFontName);
    const bool same = current.bold() == settings.TextFontBold &&
                      current.italic() == settings.TextFontItalic &&
                      current.family().compare(wantedName, Qt::CaseInsensitive) == 0 &&
                      current.pointSize() == settings.TextFontSize &&
                      current.strikeOut() == settings.TextFontStrikethru &&
                      current.underline() == settings.TextFontUnderline &&
                      std::to_string(textColour_) == settings.TextForeColor;
    if (!same) {
        EnsureFontFallback(wantedName); // a font that is gone must still line up the columns
        QFont font(wantedName);
        font.setBold(settings.TextFontBold);
        font.setItalic(settings.TextFontItalic);
        if (settings.TextFontSize > 0) {
            font.setPointSize(settings.TextFontSize);
        }
        font.setStrikeOut(settings.TextFontStrikethru);
        font.setUnderline(settings.TextFontUnderline);
        if (font != current) {
            box_->setFont(font);
        }
        // A colour that is not a number ends the styling here, before the marker lines.
        const std::optional<std::int32_t> colour = ColourReferenceFromText(settings.TextForeColor);
        if (!colour) {
            return false;
        }
        textColour_ = *colour;
        QPalette palette = box_->palette();
        palette.setColor(QPalette::Text, ColourFromReference(textColour_));
        box_->setPalette(palette);
    }

    const std::optional<std::int32_t> markerColour = ColourReferenceFromText(settings.PicBackColor);
    if (!markerColour) {
        return false;
    }
    markerColour_ = *markerColour;
    for (std::size_t i = 1; i <= 2; ++i) {
        QPalette palette = markerLines_[i]->palette();
        palette.setColor(QPalette::Window, ColourFromReference(markerColour_));
        markerLines_[i]->setPalette(palette);
    }

    // The measuring label and the ruler take the box's bold flag, size and name (not its
    // italic, underline or colour): the ruler's columns then stand over the text's.
    const QFont boxFont = box_->font();
    QFont measureFont(boxFont.family());
    measureFont.setPointSizeF(boxFont.pointSizeF());
    measureFont.setBold(boxFont.bold());
    if (measure_->font() != measureFont) {
        measure_->setFont(measureFont);
    }
    if (ruler_->font() != measureFont) {
        ruler_->setFont(measureFont);
    }
    const int rulerHeight = static_cast<int>(std::ceil(QFontMetricsF(measureFont).height()));
    ruler_->resize(
        static_cast<int>(std::ceil(QFontMetricsF(measureFont).horizontalAdvance(ruler_->text()))) +
            1,
        rulerHeight);

    // Each shown marker line is measured at its column; a column of 0 or less has no ruler
    // prefix to measure and ends the styling.
    if (settings.OptLine1 && settings.OptLinePos1 <= 0) {
        return false;
    }
    PlaceMarkerLine(1, settings.OptLine1, settings.OptLinePos1, measureFont);
    if (settings.OptLine2 && settings.OptLinePos2 <= 0) {
        return false;
    }
    PlaceMarkerLine(2, settings.OptLine2, settings.OptLinePos2, measureFont);
    return true;
}

void SourceView::PlaceMarkerLine(int index, bool shown, int column, const QFont& font) {
    const auto i = static_cast<std::size_t>(index);
    markerPlaced_[i] = shown;
    QWidget* line = markerLines_[i];
    if (!shown) {
        line->hide();
        return;
    }
    const std::optional<std::u16string_view> prefix = RulerPrefixForColumn(column);
    const QString caption = FromView(*prefix);
    measure_->setText(caption);
    // The line ends where column n begins: the prefix's width, then the text inset less the
    // line's own width.
    const double prefixTwips =
        QFontMetricsF(font).horizontalAdvance(caption) * kTwipsPerInch / Dpi();
    const double insetTwips =
        (box_->TextInsetPixels() - std::max(Px(kMarkerLineWidth), 1)) * kTwipsPerInch / Dpi();
    lineLeft_[i] = MarkerLineLeft(prefixTwips, insetTwips);
    line->show();
}

void SourceView::Place(const LayoutResult& layout) {
    // The ruler starts where the text of column 1 does, so its columns stand over the text's.
    rulerLeft_ = static_cast<int>(std::lround(box_->TextInsetPixels()));
    ruler_->move(rulerLeft_, Px(layout.rulerTop));
    SetGeometryPx(box_, 0, Px(layout.boxTop), Px(layout.boxWidth), Px(layout.boxHeight));
    const std::int32_t lefts[] = {0, layout.markerLeft1, layout.markerLeft2};
    for (std::size_t i = 1; i <= 2; ++i) {
        markerLeft_[i] = Px(lefts[i]);
        SetGeometryPx(markerLines_[i], markerLeft_[i], Px(layout.markerTop),
                      std::max(Px(kMarkerLineWidth), 1), Px(layout.markerHeight));
        markerLines_[i]->raise();
    }
    FollowScroll();
}

void SourceView::FollowScroll() {
    const int scroll = box_->horizontalScrollBar()->value();
    ruler_->move(rulerLeft_ - scroll, ruler_->y());
    // A marker line whose column has scrolled out of the text area is not drawn over the
    // box's frame or beyond it.
    const int textLeft = box_->x() + box_->frameWidth();
    const int textRight = box_->x() + box_->frameWidth() + box_->viewport()->width();
    for (std::size_t i = 1; i <= 2; ++i) {
        QWidget* line = markerLines_[i];
        const int left = markerLeft_[i] - scroll;
        line->move(left, line->y());
        if (markerPlaced_[i]) {
            line->setVisible(scroll == 0 ||
                             (left >= textLeft && left + line->width() <= textRight));
        }
    }
}

void SourceView::CaretToStart() {
    QTextCursor cursor = box_->textCursor();
    cursor.setPosition(0);
    box_->setTextCursor(cursor);
}

bool SourceView::SelectLine(std::int32_t textLine) {
    const QTextBlock block = box_->document()->findBlockByNumber(textLine - 1);
    if (!block.isValid()) {
        return false;
    }
    // The caret at the start of the line, the selection back from its end: the box shows
    // the line from column 1, not scrolled sideways to a long listing line's end.
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.setPosition(block.position(), QTextCursor::KeepAnchor);
    box_->setTextCursor(cursor);
    box_->ensureCursorVisible();
    return true;
}

std::int32_t SourceView::CaretLine() const {
    return box_->textCursor().blockNumber() + 1;
}

SettingsWindow::SourceBoxFormat SourceView::CurrentFormat() const {
    const QFont font = box_->font();
    SettingsWindow::SourceBoxFormat format;
    format.bold = font.bold();
    format.italic = font.italic();
    format.fontName = font.family().toStdString();
    format.fontSize = static_cast<std::int16_t>(font.pointSize());
    format.strikethru = font.strikeOut();
    format.underline = font.underline();
    format.colour = textColour_;
    return format;
}

} // namespace zembro
