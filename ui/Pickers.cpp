#include "ui/Pickers.h"

#include "ui/Colours.h"
#include "ui/Fonts.h"
#include "ui/QtText.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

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

// The picker's texts, in the manner of the options dialog's.
constexpr std::u16string_view kCaptionFontPicker = u"ﾌｫﾝﾄ";
constexpr std::u16string_view kCaptionFamily = u"ﾌｫﾝﾄ名";
constexpr std::u16string_view kCaptionFixedOnly = u"固定ﾋﾟｯﾁのみ";
constexpr std::u16string_view kCaptionSize = u"ｻｲｽﾞ";
constexpr std::u16string_view kCaptionStyle = u"ｽﾀｲﾙ";
constexpr std::u16string_view kCaptionBold = u"太字";
constexpr std::u16string_view kCaptionItalic = u"斜体";
constexpr std::u16string_view kCaptionStrikeout = u"取り消し線";
constexpr std::u16string_view kCaptionUnderline = u"下線";
constexpr std::u16string_view kCaptionColour = u"文字色";
constexpr std::u16string_view kCaptionCurrentColour = u"現在の色";
constexpr std::u16string_view kCaptionOk = u"OK";
constexpr std::u16string_view kCaptionCancel = u"ｷｬﾝｾﾙ";
// A line of a copybook, with kana and kanji: how the source box will show it.
constexpr std::u16string_view kFontSampleText = u"000100 01  WK-顧客ﾒｲ      PIC N(10).";

// The font sizes offered, in points, as the system picker lists them for scalable fonts.
constexpr int kListedFontSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24};

// The colours offered for the text: the sixteen basic colours, as colour references.
struct NamedColour {
    std::u16string_view name;
    // Blue is the high byte and red the low one, the reverse of the usual web notation: Maroon is
    // 0x000080 and Navy 0x800000.
    std::int32_t reference;
};
constexpr NamedColour kTextColours[] = {
    {u"黒", 0x000000},    {u"ﾏﾙｰﾝ", 0x000080},  {u"緑", 0x008000},   {u"ｵﾘｰﾌﾞ", 0x008080},
    {u"ﾈｲﾋﾞｰ", 0x800000}, {u"紫", 0x800080},    {u"ﾃｨｰﾙ", 0x808000}, {u"灰色", 0x808080},
    {u"ｼﾙﾊﾞｰ", 0xC0C0C0}, {u"赤", 0x0000FF},    {u"ﾗｲﾑ", 0x00FF00},  {u"黄", 0x00FFFF},
    {u"青", 0xFF0000},    {u"ﾌｭｰｼｬ", 0xFF00FF}, {u"ｱｸｱ", 0xFFFF00},  {u"白", 0xFFFFFF},
};

// Families that draw every character in one advance (two for a full-width one), as the source
// box's columns need, before the others; each list in the order of their names. Measured once:
// the installed fonts do not change while the program runs.
const std::vector<FontFamilyFacts>& MeasuredFamilies() {
    static const std::vector<FontFamilyFacts> families = InstalledFontFamilies();
    return families;
}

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
        setWindowTitle(FromView(kCaptionFontPicker));

        family_ = new QComboBox(this);
        family_->setObjectName(QStringLiteral("FontFamily"));
        fixedOnly_ = new QCheckBox(FromView(kCaptionFixedOnly), this);
        fixedOnly_->setObjectName(QStringLiteral("FontFixedOnly"));
        fixedOnly_->setChecked(true);
        requestedFamily_ = request.faceName;
        ListFamilies(request.faceName);
        connect(fixedOnly_, &QCheckBox::toggled, this,
                [this] { ListFamilies(family_->currentText()); });

        size_ = new QComboBox(this);
        size_->setObjectName(QStringLiteral("FontSize"));
        const int initialSize = std::clamp(request.size, kFontSizeMin, kFontSizeMax);
        bool listed = false;
        for (const int size : kListedFontSizes) {
            if (!listed && initialSize < size) {
                size_->addItem(QString::number(initialSize), initialSize);
                listed = true;
            }
            size_->addItem(QString::number(size), size);
            listed = listed || size == initialSize;
        }
        size_->setCurrentIndex(size_->findData(initialSize));

        bold_ = AddCheck(QStringLiteral("FontBold"), kCaptionBold, request.bold);
        italic_ = AddCheck(QStringLiteral("FontItalic"), kCaptionItalic, request.italic);
        strikeOut_ =
            AddCheck(QStringLiteral("FontStrikeout"), kCaptionStrikeout, request.strikethrough);
        underline_ =
            AddCheck(QStringLiteral("FontUnderline"), kCaptionUnderline, request.underline);

        colour_ = new QComboBox(this);
        colour_->setObjectName(QStringLiteral("FontColour"));
        for (const NamedColour& colour : kTextColours) {
            colour_->addItem(SwatchIcon(colour.reference), FromView(colour.name), colour.reference);
        }
        // A colour outside the list (a system colour among them) is offered as it came.
        if (colour_->findData(request.colour) < 0) {
            colour_->insertItem(0, SwatchIcon(request.colour), FromView(kCaptionCurrentColour),
                                request.colour);
        }
        colour_->setCurrentIndex(colour_->findData(request.colour));

        sample_ = new QLabel(FromView(kFontSampleText), this);
        sample_->setObjectName(QStringLiteral("FontSample"));
        sample_->setMinimumHeight(48);
        sample_->setAlignment(Qt::AlignCenter);
        sample_->setFrameShape(QFrame::StyledPanel);

        auto* buttons = new QDialogButtonBox(this);
        QPushButton* ok = buttons->addButton(FromView(kCaptionOk), QDialogButtonBox::AcceptRole);
        ok->setObjectName(QStringLiteral("FontOK"));
        ok->setDefault(true);
        buttons->addButton(FromView(kCaptionCancel), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("FontCancel"));
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        auto* form = new QFormLayout;
        form->addRow(FromView(kCaptionFamily), family_);
        form->addRow(QString(), fixedOnly_);
        form->addRow(FromView(kCaptionSize), size_);
        auto* styles = new QHBoxLayout;
        for (QCheckBox* check : {bold_, italic_, strikeOut_, underline_}) {
            styles->addWidget(check);
        }
        form->addRow(FromView(kCaptionStyle), styles);
        form->addRow(FromView(kCaptionColour), colour_);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(sample_);
        layout->addWidget(buttons);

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
    // Fills the family list: the fixed-pitch families first (only those while the check box
    // is on), then the others. The two recommended fonts and the name asked for stay
    // selectable by their own names, also where a substitute draws them (ＭＳ ゴシック by
    // IPAGothic, ＭＳ 明朝 by IPAMincho). current stays chosen.
    void ListFamilies(const QString& current) {
        QStringList families;
        for (const QString& name :
             {requestedFamily_, FromView(kFontGothic), FromView(kFontMincho)}) {
            if (!name.isEmpty() && !families.contains(name)) {
                families.append(name);
            }
        }
        for (const bool fixed : {true, false}) {
            if (!fixed && fixedOnly_->isChecked()) {
                break;
            }
            for (const FontFamilyFacts& facts : MeasuredFamilies()) {
                if (facts.isMonospaced == fixed && !families.contains(facts.family)) {
                    families.append(facts.family);
                }
            }
        }
        const QSignalBlocker blocker(family_);
        family_->clear();
        family_->addItems(families);
        family_->setCurrentText(current);
        ShowSample();
    }

    QCheckBox* AddCheck(const QString& name, std::u16string_view caption, bool checked) {
        auto* check = new QCheckBox(FromView(caption), this);
        check->setObjectName(name);
        check->setChecked(checked);
        return check;
    }

    void ShowSample() {
        if (sample_ == nullptr) {
            return;
        }
        const FontChoice choice = Choice();
        QFont font(choice.faceName);
        font.setPointSize(choice.size);
        font.setBold(choice.bold);
        font.setItalic(choice.italic);
        font.setStrikeOut(choice.strikethrough);
        font.setUnderline(choice.underline);
        sample_->setFont(font);
        QPalette palette = sample_->palette();
        palette.setColor(QPalette::WindowText, ColourFromReference(choice.colour));
        sample_->setPalette(palette);
    }

    QComboBox* family_ = nullptr;
    QCheckBox* fixedOnly_ = nullptr;
    QString requestedFamily_;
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
