/*
 * Runs the modal colour and font pickers and reports the result in the program's own terms: colour
 * references and whole point sizes. Each call builds its dialog on the stack, fills it from the
 * request, runs it and reads the choice only after acceptance. In the font picker the widgets
 * themselves hold the state. Choice() reads them both for the live sample and for the final
 * result, so what the sample shows is what the caller gets.
 */
#include "ui/Pickers.h"

#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zembro {

int WholePointSize(double points) {
    const double floor = std::floor(points);
    const double rest = points - floor;
    double whole = floor;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0)) {
        whole = floor + 1;
    }
    return static_cast<int>(whole);
}

std::int32_t RunColorPicker(QWidget* owner, std::int32_t initialColour) {
    // Nothing survives a call: the custom colours start as sixteen whites every time.
    for (int i = 0; i < QColorDialog::customCount(); ++i) {
        // Custom colours are static in QColorDialog and shared by the whole process, so without
        // this reset the colours of an earlier call would reappear.
        QColorDialog::setCustomColor(i, QColor(Qt::white));
    }
    // A system colour is resolved to its present RGB value here. Accepting the dialog untouched
    // therefore returns a plain reference, not the system colour that came in.
    QColorDialog dialog(ColourFromReference(initialColour), owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted) {
        // Cannot be mistaken for a colour, since ReferenceFromColour yields only values from 0 to
        // 0xFFFFFF.
        return -1;
    }
    return ReferenceFromColour(dialog.selectedColor());
}

namespace {

// The font sizes offered, in points, as the system picker lists them for scalable fonts.
constexpr int kListedFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24};

// The colours offered for the text: the sixteen basic colours, as colour references.
struct NamedColour {
    const char* name;
    // Blue is the high byte and red the low one, the reverse of the usual web notation: Maroon is
    // 0x000080 and Navy 0x800000.
    std::int32_t reference;
};
constexpr NamedColour kTextColours[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

// Going through ColourFromReference lets a system colour show as the palette has it at this
// moment.
QIcon SwatchIcon(std::int32_t reference) {
    QPixmap swatch(16, 16);
    swatch.fill(ColourFromReference(reference));
    return QIcon(swatch);
}

// The font picker: family, style, size within the limits, effects and text colour.
// QFontDialog does not do here: it lists only the faces a family has (the IPA fonts have a
// regular face alone, so bold could never be chosen), has no size limits and no colour.
class FontPicker : public QDialog {
public:
    FontPicker(QWidget* owner, const FontRequest& request) : QDialog(owner) {
        setObjectName(QStringLiteral("FontPicker"));
        setWindowTitle(QStringLiteral("Font"));

        family_ = new QComboBox(this);
        family_->setObjectName(QStringLiteral("FontFamily"));
        QStringList families = QFontDatabase::families();
        // The two recommended fonts and the name asked for stay selectable by their own names,
        // also where a substitute draws them (ＭＳ ゴシック by IPAGothic, ＭＳ 明朝 by IPAMincho).
        for (const std::u16string_view name : {kFontMincho, kFontGothic}) {
            // Each missing name goes to the front, so with both missing ＭＳ ゴシック ends up above ＭＳ
            // 明朝, and a missing requested name above them.
            if (!families.contains(FromView(name))) {
                families.prepend(FromView(name));
            }
        }
        if (!request.faceName.isEmpty() && !families.contains(request.faceName)) {
            families.prepend(request.faceName);
        }
        family_->addItems(families);
        // The box is not editable, so this selects the matching entry; an empty name matches none
        // and leaves the first entry selected.
        family_->setCurrentText(request.faceName);

        size_ = new QComboBox(this);
        size_->setObjectName(QStringLiteral("FontSize"));
        // A size outside the limits starts at the nearer limit.
        const int initialSize = std::clamp(request.size, kFontSizeMin, kFontSizeMax);
        bool listed = false;
        for (const int size : kListedFontSizes) {
            // Puts a size missing from the list in its sorted place. For 13, the entries 8 to 12
            // are added, then 13 goes in before 14 and the flag stops a second insertion. For 9,
            // the flag is set once 9 itself has been added.
            if (!listed && initialSize < size) {
                size_->addItem(QString::number(initialSize), initialSize);
                listed = true;
            }
            size_->addItem(QString::number(size), size);
            listed = listed || size == initialSize;
        }
        size_->setCurrentIndex(size_->findData(initialSize));

        bold_ = AddCheck(QStringLiteral("FontBold"), QStringLiteral("Bold"), request.bold);
        italic_ = AddCheck(QStringLiteral("FontItalic"), QStringLiteral("Italic"), request.italic);
        strikeOut_ = AddCheck(QStringLiteral("FontStrikeout"), QStringLiteral("Strikeout"),
                              request.strikethrough);
        underline_ = AddCheck(QStringLiteral("FontUnderline"), QStringLiteral("Underline"),
                              request.underline);

        colour_ = new QComboBox(this);
        colour_->setObjectName(QStringLiteral("FontColour"));
        for (const NamedColour& colour : kTextColours) {
            colour_->addItem(SwatchIcon(colour.reference), QString::fromLatin1(colour.name),
                             colour.reference);
        }
        // A colour outside the list (a system colour among them) is offered as it came.
        if (colour_->findData(request.colour) < 0) {
            colour_->insertItem(0, SwatchIcon(request.colour), QStringLiteral("Current"),
                                request.colour);
        }
        // The entry exists by now, either from the list or from the insertion above. Its data is
        // the reference itself, so a system colour such as 0x80000008 goes back unchanged if the
        // user leaves it selected.
        colour_->setCurrentIndex(colour_->findData(request.colour));

        sample_ = new QLabel(QStringLiteral("AaBbYyZz"), this);
        sample_->setObjectName(QStringLiteral("FontSample"));
        sample_->setMinimumHeight(48);
        sample_->setAlignment(Qt::AlignCenter);
        sample_->setFrameShape(QFrame::StyledPanel);

        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Font"), family_);
        form->addRow(QStringLiteral("Size"), size_);
        auto* styles = new QHBoxLayout;
        for (QCheckBox* check : {bold_, italic_, strikeOut_, underline_}) {
            styles->addWidget(check);
        }
        form->addRow(QStringLiteral("Style"), styles);
        form->addRow(QStringLiteral("Color"), colour_);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(sample_);
        layout->addWidget(buttons);

        // Connected only after all widgets exist and hold their initial values: ShowSample reads
        // every one of them, and an earlier signal would reach a pointer that is still null. The
        // direct call at the end draws the first sample.
        for (QComboBox* combo : {family_, size_, colour_}) {
            connect(combo, &QComboBox::currentIndexChanged, this, [this] { ShowSample(); });
        }
        for (QCheckBox* check : {bold_, italic_, strikeOut_, underline_}) {
            connect(check, &QCheckBox::toggled, this, [this] { ShowSample(); });
        }
        ShowSample();
    }

    FontChoice Choice() const {
        FontChoice choice;
        choice.faceName = family_->currentText();
        // Size and colour come from the item data, not the caption, as "Current" or "Red" says
        // nothing of the number.
        choice.size = size_->currentData().toInt();
        choice.bold = bold_->isChecked();
        choice.italic = italic_->isChecked();
        choice.strikethrough = strikeOut_->isChecked();
        choice.underline = underline_->isChecked();
        choice.colour = colour_->currentData().toInt();
        return choice;
    }

private:
    QCheckBox* AddCheck(const QString& name, const QString& caption, bool checked) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(name);
        check->setChecked(checked);
        return check;
    }

    void ShowSample() {
        const FontChoice choice = Choice();
        // The font is looked up by name, so registered substitutes apply and ＭＳ ゴシック can be drawn
        // in IPAGothic.
        QFont font(choice.faceName);
        font.setPointSize(choice.size);
        font.setBold(choice.bold);
        font.setItalic(choice.italic);
        font.setStrikeOut(choice.strikethrough);
        font.setUnderline(choice.underline);
        sample_->setFont(font);
        QPalette palette = sample_->palette();
        // WindowText is the role a QLabel paints its text with.
        palette.setColor(QPalette::WindowText, ColourFromReference(choice.colour));
        sample_->setPalette(palette);
    }

    // Plain pointers to children of the dialog, which Qt deletes together with it.
    QComboBox* family_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* strikeOut_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* colour_ = nullptr;
    QLabel* sample_ = nullptr;
};

} // namespace

std::optional<FontChoice> RunFontPicker(QWidget* owner, const FontRequest& request) {
    FontPicker picker(owner, request);
    if (picker.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The dialog is closed but still alive here, so its widgets can be read.
    return picker.Choice();
}

} // namespace zembro
