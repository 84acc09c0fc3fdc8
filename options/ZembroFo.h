// The options dialog "ｵﾌﾟｼｮﾝ設定": edits the settings record on its own controls and copies them
// into it only when OK is pressed. Modal, fixed size, centred on its owner.
#pragma once

#include "settings/AppSettings.h"

#include <QDialog>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace zembro {

class ZembroFo : public QDialog {
    Q_OBJECT

public:
    // Loads the controls from settings; OK writes them back into the same record.
    ZembroFo(AppSettings& settings, QWidget* owner);

    // The colour references the swatch PicColor and the sample box hold now.
    std::int32_t PicColorReference() const { return picColour_; }
    std::int32_t SampleColourReference() const { return sampleColour_; }

private:
    void CreateControls();
    void LoadControls();
    void ScrLinePosChange(int index);
    void BtnDefClick();
    void BtnOKClick();
    // Appends the folder the picker returns to TxtCopyPath.
    void BtnCopyPathClick();
    void BtnColorClick();
    void BtnFontClick();
    void SetPicColor(std::int32_t reference);
    void SetSampleColour(std::int32_t reference);
    // A row of a label and a combo box of items below the check boxes, its top in twips; the
    // label is the combo's buddy.
    struct ChoiceRow {
        QLabel* label;
        QComboBox* combo;
    };
    ChoiceRow AddChoiceRow(const char* labelName, std::u16string_view caption,
                           const char* comboName, std::span<const std::u16string_view> items,
                           int top);
    // Places a control at its design place, given in twips.
    void PlaceInTwips(QWidget* control, int left, int top, int width, int height);

    AppSettings& settings_;
    std::int32_t picColour_ = kSystemColourButtonFace;
    std::int32_t sampleColour_ = kSystemColourWindowText;

    // Control arrays: ChkLinePos(1), ChkLinePos(2) at [0], [1]; CmbFKey(0), CmbFKey(1).
    std::array<QCheckBox*, 2> ChkLinePos{};
    std::array<QLabel*, 2> LblLinePos{};
    std::array<QScrollBar*, 2> ScrLinePos{};
    std::array<QComboBox*, 2> CmbFKey{};
    QFrame* PicColor = nullptr;
    QCheckBox* ChkCOMEPos = nullptr;
    QLineEdit* Text1 = nullptr;
    QCheckBox* ChkColCalc = nullptr;
    QCheckBox* ChkDropCalc = nullptr;
    QComboBox* CmbEncoding = nullptr;   // OptEncoding; item i is kEncodingChoices[i]
    QCheckBox* ChkCountRules = nullptr; // on: the compiler counting rules (OptCountRules 1)
    // OptSourceFormat, item i the value i; offered while ChkCountRules is on.
    QComboBox* CmbSourceFormat = nullptr;
    QLineEdit* TxtCopyPath = nullptr; // OptCopyPath: copybook folders separated by ";"
};

} // namespace zembro
