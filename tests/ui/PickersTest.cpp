/*
 * Runs the colour and font pickers as modal dialogs and checks what they show and what they
 * return. Because a picker holds its caller until it closes, a test first arms a callback through
 * WhenShown or WhenFontPickerShown and then calls RunColorPicker or RunFontPicker. The callback
 * reads or changes the controls while the dialog is open, copies what it saw into the test's
 * locals, and has to accept or reject the dialog so that the call returns. The checks on those
 * locals and on the returned choice follow after that.
 */
#include "ui/Pickers.h"

#include "settings/AppSettings.h"
#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace zembro {
namespace {

// Compared character by character with what the picker shows and returns, so the full-width
// letters have to survive the round trip.
const QString kFontName = QStringLiteral("ＭＳ ゴシック");

// Runs act on the picker of type T once it is shown modally; act accepts or rejects it.
template <typename T> void WhenShown(std::function<void(T&)> act) {
    // On the heap, because WhenShown returns before the dialog exists and the timer has to outlive
    // it.
    auto* timer = new QTimer;
    timer->setInterval(5);
    // Captures by value: the locals of WhenShown are gone when the timer fires. While no modal
    // widget of type T is up the cast gives null and the next tick, 5 ms later, tries again.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so a tick during act cannot call it a second time. One
            // arming therefore serves one dialog, and a second opening needs its own.
            timer->stop();
            // Not a plain delete: this code runs inside the timer's own signal, and deleting the
            // timer here would destroy the lambda, and act with it, while it is still executing.
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

// Ties go to the even neighbour: 10.5 gives 10 but 11.5 gives 12, and 8.5 gives 8 but 9.5 gives
// 10. The other fractions go to the nearest whole number, such as 9.75 to 10 and 24.4 to 24.
TEST(WholePointSizeTest, RoundsHalvesToEven) {
    const std::pair<double, int> cases[] = {{9.0, 9},  {9.75, 10}, {10.5, 10}, {11.5, 12},
                                            {8.25, 8}, {8.5, 8},   {9.5, 10},  {24.4, 24}};
    for (const auto& [points, whole] : cases) {
        EXPECT_EQ(WholePointSize(points), whole) << points;
    }
}

TEST(ColorPickerTest, StartsOnTheColourWithSixteenWhiteCustomColours) {
    // Qt keeps the custom colours in static storage shared by all colour dialogs of the process,
    // so this red would show up in the picker unless the picker resets the slots.
    QColorDialog::setCustomColor(3, QColor(Qt::red)); // left over from an earlier opening
    QColor shown;
    std::vector<QColor> customs;
    WhenShown<QColorDialog>([&](QColorDialog& dialog) {
        shown = dialog.currentColor();
        for (int i = 0; i < QColorDialog::customCount(); ++i) {
            customs.push_back(QColorDialog::customColor(i));
        }
        // Set after the slots were copied into customs, so it does not disturb the checks on this
        // opening; it is there for the second opening below.
        QColorDialog::setCustomColor(0, QColor(Qt::green)); // the user defines one
        dialog.accept();
    });
    EXPECT_EQ(RunColorPicker(nullptr, 0x00123456), 0x00123456);
    // A colour number holds red in its lowest byte, then green, then blue: 0x00123456 is red 0x56,
    // green 0x34, blue 0x12.
    EXPECT_EQ(shown, QColor(0x56, 0x34, 0x12));
    ASSERT_EQ(customs.size(), 16u);
    for (const QColor& custom : customs) {
        EXPECT_EQ(custom, QColor(Qt::white));
    }

    // The second opening shows that the reset happens each time and not just once per process:
    // slot 0 was left green by the first.
    QColor nextCustom;
    WhenShown<QColorDialog>([&](QColorDialog& dialog) {
        nextCustom = QColorDialog::customColor(0);
        dialog.accept();
    });
    RunColorPicker(nullptr, 0);
    EXPECT_EQ(nextCustom, QColor(Qt::white));
}

TEST(ColorPickerTest, ReturnsTheChosenColourOrMinusOneOnCancel) {
    WhenShown<QColorDialog>([](QColorDialog& dialog) {
        dialog.setCurrentColor(QColor(0, 0, 255));
        dialog.accept();
    });
    // Blue sits in the third byte, so QColor(0, 0, 255) comes back as 0x00FF0000. Starting from a
    // system colour shows that the answer is the colour chosen and not the one passed in.
    EXPECT_EQ(RunColorPicker(nullptr, kSystemColourButtonFace), 0x00FF0000);

    WhenShown<QColorDialog>([](QColorDialog& dialog) {
        // Changed before the cancel, so that neither the new colour nor the starting one may come
        // back, just -1.
        dialog.setCurrentColor(QColor(0, 0, 255));
        dialog.reject();
    });
    EXPECT_EQ(RunColorPicker(nullptr, 0x00123456), -1);
}

TEST(ColorPickerTest, ASystemColourStartsOnItsPaletteColour) {
    QColor shown;
    WhenShown<QColorDialog>([&](QColorDialog& dialog) {
        shown = dialog.currentColor();
        dialog.reject();
    });
    RunColorPicker(nullptr, kSystemColourButtonFace);
    // Compared through ColourFromReference and not with fixed RGB values, since a system colour
    // depends on the palette in force.
    EXPECT_EQ(shown, ColourFromReference(kSystemColourButtonFace));
}

// The common starting request. Italic and underline are on and strikethrough is off, so a picker
// that mixes up the effects is caught; bold is left to the caller.
FontRequest Request(bool bold) {
    FontRequest request;
    request.faceName = kFontName;
    request.colour = 0x00FF0000; // blue
    request.size = 9;
    request.bold = bold;
    request.italic = true;
    request.strikethrough = false;
    request.underline = true;
    return request;
}

// The controls of the font picker, found by name.
struct FontPickerControls {
    // findChild gives null for a control that is missing or of another type, so IsComplete must be
    // true before any pointer is used. The dialog owns the controls; the pointers are good only
    // while it exists.
    explicit FontPickerControls(QDialog& dialog)
        : family(dialog.findChild<QComboBox*>("FontFamily")),
          size(dialog.findChild<QComboBox*>("FontSize")),
          bold(dialog.findChild<QCheckBox*>("FontBold")),
          italic(dialog.findChild<QCheckBox*>("FontItalic")),
          strikeOut(dialog.findChild<QCheckBox*>("FontStrikeout")),
          underline(dialog.findChild<QCheckBox*>("FontUnderline")),
          colour(dialog.findChild<QComboBox*>("FontColour")) {}
    bool IsComplete() const {
        return family && size && bold && italic && strikeOut && underline && colour;
    }
    QComboBox* family;
    QComboBox* size;
    QCheckBox* bold;
    QCheckBox* italic;
    QCheckBox* strikeOut;
    QCheckBox* underline;
    QComboBox* colour;
};

// Waits for any QDialog, not just the font picker, so that a wrong dialog is caught here and
// closed instead of being waited on.
void WhenFontPickerShown(std::function<void(QDialog&, FontPickerControls&)> act) {
    WhenShown<QDialog>([act](QDialog& dialog) {
        FontPickerControls controls(dialog);
        if (dialog.objectName() != "FontPicker" || !controls.IsComplete()) {
            ADD_FAILURE() << "no font picker";
            // The dialog must be closed on this path too, or the modal call that opened it would
            // not return and the test would hang.
            dialog.reject();
            return;
        }
        act(dialog, controls);
    });
}

TEST(FontPickerTest, ConfirmedUnchangedItReturnsWhatItWasGiven) {
    for (const bool bold : {true, false}) {
        QString family;
        // Each local starts at a value the checks below refuse, so a callback that never ran
        // cannot pass for a picker that showed the right state.
        bool shownBold = !bold;
        bool shownItalic = false;
        bool shownUnderline = false;
        bool shownStrikeOut = true;
        int shownSize = 0;
        std::int32_t shownColour = 0;
        WhenFontPickerShown([&](QDialog& dialog, FontPickerControls& c) {
            family = c.family->currentText();
            // The size and colour lists carry their numbers as item data; reading those keeps the
            // test free of how the entries are worded.
            shownSize = c.size->currentData().toInt();
            shownBold = c.bold->isChecked();
            shownItalic = c.italic->isChecked();
            shownUnderline = c.underline->isChecked();
            shownStrikeOut = c.strikeOut->isChecked();
            shownColour = c.colour->currentData().toInt();
            dialog.accept();
        });
        const std::optional<FontChoice> choice = RunFontPicker(nullptr, Request(bold));
        EXPECT_EQ(family, kFontName);
        EXPECT_EQ(shownSize, 9);
        EXPECT_EQ(shownBold, bold);
        EXPECT_TRUE(shownItalic);
        EXPECT_TRUE(shownUnderline);
        EXPECT_FALSE(shownStrikeOut);
        EXPECT_EQ(shownColour, 0x00FF0000);
        // An ASSERT and not an EXPECT: the lines below dereference the optional, which must hold a
        // value.
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->faceName, kFontName);
        EXPECT_EQ(choice->size, 9);
        EXPECT_EQ(choice->bold, bold);
        EXPECT_TRUE(choice->italic);
        EXPECT_FALSE(choice->strikethrough);
        EXPECT_TRUE(choice->underline);
        EXPECT_EQ(choice->colour, 0x00FF0000);
    }
}

TEST(FontPickerTest, ReportsTheChosenFontEffectsAndColour) {
    // Every setting is moved away from Request(false): size 9 to 14, blue to red, and each of the
    // four effects flipped. A field the picker failed to report would keep its old value and be
    // noticed.
    WhenFontPickerShown([](QDialog& dialog, FontPickerControls& c) {
        c.family->setCurrentText("IPAMincho");
        // Looks the entry up by its number and not by its place in the list. If 14 were not
        // offered, findData would give -1, which clears the selection.
        c.size->setCurrentIndex(c.size->findData(14));
        c.bold->setChecked(true);
        c.italic->setChecked(false);
        c.strikeOut->setChecked(true);
        c.underline->setChecked(false);
        c.colour->setCurrentIndex(c.colour->findData(0x000000FF)); // red
        dialog.accept();
    });
    const std::optional<FontChoice> choice = RunFontPicker(nullptr, Request(false));
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->faceName, "IPAMincho");
    EXPECT_EQ(choice->size, 14);
    EXPECT_TRUE(choice->bold);
    EXPECT_FALSE(choice->italic);
    EXPECT_TRUE(choice->strikethrough);
    EXPECT_FALSE(choice->underline);
    EXPECT_EQ(choice->colour, 0x000000FF);
}

// The options dialog recommends both MS fonts; the picker offers them by these names whatever
// font was asked for, and keeps the name it was given.
TEST(FontPickerTest, OffersBothRecommendedFontsByTheirNames) {
    // Two of the names are the recommended fonts themselves, which must not be listed twice, and
    // the last stands for a font that is not installed but has to be listed all the same.
    for (const QString& asked : {QStringLiteral("IPAGothic"), FromView(kFontGothic),
                                 FromView(kFontMincho), QStringLiteral("No Such Font")}) {
        QStringList families;
        QString shown;
        WhenFontPickerShown([&](QDialog& dialog, FontPickerControls& c) {
            for (int i = 0; i < c.family->count(); ++i) {
                families << c.family->itemText(i);
            }
            shown = c.family->currentText();
            dialog.reject();
        });
        FontRequest request = Request(false);
        request.faceName = asked;
        EXPECT_FALSE(RunFontPicker(nullptr, request).has_value());
        EXPECT_EQ(families.count(FromView(kFontGothic)), 1) << asked.toStdString();
        EXPECT_EQ(families.count(FromView(kFontMincho)), 1) << asked.toStdString();
        EXPECT_EQ(families.count(asked), 1) << asked.toStdString();
        EXPECT_EQ(shown, asked);
    }
}

// Everything the picker shows is Japanese, as the options dialog is; its sample is a line of a
// copybook with kana and kanji.
TEST(FontPickerTest, SpeaksJapaneseAndShowsACopybookLine) {
    QString title;
    QStringList captions;
    QStringList colours;
    QString sample;
    WhenFontPickerShown([&](QDialog& dialog, FontPickerControls& c) {
        title = dialog.windowTitle();
        for (const QCheckBox* check : dialog.findChildren<QCheckBox*>()) {
            captions << check->text();
        }
        for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
            captions << button->text();
        }
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            // The sample is kept out of the captions, as it is checked by itself and may hold
            // Latin text such as PIC.
            if (label->objectName() == "FontSample") {
                sample = label->text();
            } else if (!label->text().isEmpty()) {
                captions << label->text();
            }
        }
        for (int i = 0; i < c.colour->count(); ++i) {
            colours << c.colour->itemText(i);
        }
        dialog.reject();
    });
    FontRequest request = Request(false);
    request.colour = kSystemColourWindowText; // not among the sixteen: offered as it came
    RunFontPicker(nullptr, request);
    EXPECT_EQ(title, QStringLiteral("ﾌｫﾝﾄ"));
    for (const char* caption : {"ﾌｫﾝﾄ名", "固定ﾋﾟｯﾁのみ", "ｻｲｽﾞ", "ｽﾀｲﾙ", "太字", "斜体",
                                "取り消し線", "下線", "文字色", "OK", "ｷｬﾝｾﾙ"}) {
        EXPECT_TRUE(captions.contains(QString::fromUtf8(caption))) << caption;
    }
    for (const QString& caption : captions) {
        // Three small Latin letters in a row mark an English word: "Cancel" would fail, while "OK"
        // passes.
        EXPECT_FALSE(caption.contains(QRegularExpression(QStringLiteral("[a-z]{3}"))))
            << "English caption " << caption.toStdString();
    }
    // Sixteen fixed colours plus the one asked for, which comes first under its own caption; black
    // and white then stand at the two ends of the sixteen.
    ASSERT_EQ(colours.size(), 17);
    EXPECT_EQ(colours.front(), QStringLiteral("現在の色"));
    EXPECT_EQ(colours.at(1), QStringLiteral("黒"));
    EXPECT_EQ(colours.back(), QStringLiteral("白"));
    EXPECT_TRUE(sample.contains(QStringLiteral("PIC"))) << sample.toStdString();
    // The ranges are the common kanji block and, below, half-width katakana; full-width kana would
    // not satisfy the second check.
    EXPECT_TRUE(sample.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"))))
        << "kanji";
    EXPECT_TRUE(sample.contains(QRegularExpression(QStringLiteral("[\\x{FF66}-\\x{FF9F}]"))))
        << "kana";
}

// The source box lines up its columns only in a fixed-pitch font: the picker lists those alone
// while "固定ﾋﾟｯﾁのみ" is on (its first state), and all families, the fixed-pitch ones first,
// while it is off. The recommended fonts and the name asked for stay listed either way.
TEST(FontPickerTest, ListsFixedPitchFontsFirstAndOnlyThoseByDefault) {
    const std::vector<FontFamilyFacts> installed = InstalledFontFamilies();
    // Has three answers: fixed-pitch, proportional, or empty for a family not installed. The
    // checks compare with a filled optional, so an unknown name in the list fails instead of
    // counting as proportional.
    const auto isMonospaced = [&](const QString& family) {
        for (const FontFamilyFacts& f : installed) {
            if (f.family == family) {
                return std::optional<bool>(f.isMonospaced);
            }
        }
        return std::optional<bool>();
    };
    const bool anyProportional = std::any_of(installed.begin(), installed.end(),
                                             [](const auto& f) { return !f.isMonospaced; });
    // Without a proportional font the two lists could not differ in length. It is checked before
    // the callback is armed, so leaving here leaves no timer waiting.
    ASSERT_TRUE(anyProportional) << "the test needs a proportional font installed";
    bool checkedAtFirst = false;
    QStringList fixedList;
    QStringList allList;
    QString shownAfterToggle;
    WhenFontPickerShown([&](QDialog& dialog, FontPickerControls& c) {
        auto* fixedOnly = dialog.findChild<QCheckBox*>("FontFixedOnly");
        if (fixedOnly == nullptr) {
            ADD_FAILURE() << "no check box FontFixedOnly";
            dialog.reject();
            return;
        }
        checkedAtFirst = fixedOnly->isChecked();
        for (int i = 0; i < c.family->count(); ++i) {
            fixedList << c.family->itemText(i);
        }
        // Clicks near the left edge, at the box itself: the default is the widget's centre, which
        // may lie beyond the caption when the layout has stretched the check box. The click is
        // delivered at once, so the list can be read again right after it.
        QTest::mouseClick(fixedOnly, Qt::LeftButton, {}, QPoint(4, fixedOnly->height() / 2));
        for (int i = 0; i < c.family->count(); ++i) {
            allList << c.family->itemText(i);
        }
        shownAfterToggle = c.family->currentText();
        dialog.reject();
    });
    FontRequest request = Request(false);
    request.faceName = QStringLiteral("DejaVu Sans"); // proportional, asked for: kept
    RunFontPicker(nullptr, request);
    EXPECT_TRUE(checkedAtFirst);
    // These are listed whatever their pitch, so the fixed-pitch check below passes over them.
    const QStringList pinned = {QStringLiteral("DejaVu Sans"), FromView(kFontGothic),
                                FromView(kFontMincho)};
    for (const QString& family : fixedList) {
        if (!pinned.contains(family)) {
            EXPECT_EQ(isMonospaced(family), std::optional<bool>(true)) << family.toStdString();
        }
    }
    EXPECT_GT(allList.size(), fixedList.size()) << "unchecked, the proportional fonts come too";
    // The shorter list must be an exact prefix of the longer one, names and order alike, so
    // turning the box off only adds entries at the end.
    EXPECT_EQ(allList.mid(0, fixedList.size()), fixedList) << "the fixed-pitch ones first";
    for (const QString& family : allList.mid(fixedList.size())) {
        EXPECT_EQ(isMonospaced(family), std::optional<bool>(false)) << family.toStdString();
    }
    EXPECT_EQ(shownAfterToggle, QStringLiteral("DejaVu Sans")) << "the choice stays";
}

TEST(FontPickerTest, OffersNoSizeBelowEightOrAboveTwentyFour) {
    // 6 and 30 lie outside the range and must come back as 8 and 24; 8, 13 and 24 must come back
    // as they are.
    for (const int asked : {6, 8, 13, 24, 30}) {
        QList<int> sizes;
        int shown = 0;
        WhenFontPickerShown([&](QDialog& dialog, FontPickerControls& c) {
            for (int i = 0; i < c.size->count(); ++i) {
                sizes << c.size->itemData(i).toInt();
            }
            shown = c.size->currentData().toInt();
            // With no typing allowed, the entries checked below are the only sizes a user can
            // pick.
            EXPECT_FALSE(c.size->isEditable());
            dialog.accept();
        });
        FontRequest request = Request(false);
        request.size = asked;
        const std::optional<FontChoice> choice = RunFontPicker(nullptr, request);
        // Stops the test before min_element and max_element are dereferenced, which an empty list
        // would not allow.
        ASSERT_FALSE(sizes.isEmpty()) << asked;
        EXPECT_EQ(*std::min_element(sizes.begin(), sizes.end()), 8) << asked;
        EXPECT_EQ(*std::max_element(sizes.begin(), sizes.end()), 24) << asked;
        EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end())) << asked;
        EXPECT_EQ(shown, std::clamp(asked, 8, 24)) << asked;
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->size, std::clamp(asked, 8, 24)) << asked;
    }
}

TEST(FontPickerTest, ASystemTextColourComesBackUnchanged) {
    WhenFontPickerShown([](QDialog& dialog, FontPickerControls&) { dialog.accept(); });
    FontRequest request = Request(false);
    request.colour = kSystemColourWindowText;
    const std::optional<FontChoice> choice = RunFontPicker(nullptr, request);
    ASSERT_TRUE(choice.has_value());
    // The system colour must return as the same number and not turned into the RGB value it stands
    // for at the moment, or it would no longer follow the palette.
    EXPECT_EQ(choice->colour, kSystemColourWindowText);
}

TEST(FontPickerTest, CancelReportsNoChoice) {
    // An accepted run with the same request comes first, to show that the empty result below is
    // due to the cancel and that no earlier choice is handed out again.
    WhenFontPickerShown([](QDialog& dialog, FontPickerControls&) { dialog.accept(); });
    ASSERT_TRUE(RunFontPicker(nullptr, Request(true)).has_value());
    WhenFontPickerShown([](QDialog& dialog, FontPickerControls& c) {
        c.size->setCurrentIndex(c.size->findData(20));
        dialog.reject();
    });
    EXPECT_FALSE(RunFontPicker(nullptr, Request(true)).has_value());
}

} // namespace
} // namespace zembro
