// The texts of the options dialog.
#pragma once

#include <string_view>

namespace zembro {

// The dialog.
inline constexpr std::u16string_view kCaptionZembroFo = u"ｵﾌﾟｼｮﾝ設定";
inline constexpr std::u16string_view kCaptionFrame1 = u" Line ";
// Both marker-line check boxes.
inline constexpr std::u16string_view kCaptionChkLinePos = u"表示する";
inline constexpr std::u16string_view kCaptionBtnColor = u"COLOR";
inline constexpr std::u16string_view kCaptionChkCOMEPos = u"この桁位置を区切りとする";
inline constexpr std::u16string_view kCaptionFrame2 = u" ﾃｷｽﾄﾎﾞｯｸｽ ";
// The read-only sample box.
inline constexpr std::u16string_view kTextSample = u"01 WK-ABC PIC X(3)";
inline constexpr std::u16string_view kCaptionBtnFont = u"FONT";
inline constexpr std::u16string_view kCaptionLabel1 = u"（推奨） MSゴシック または MS明朝";
// The advice label's font, 8.25 pt.
inline constexpr std::u16string_view kFontLabel1 = u"ＭＳ Ｐゴシック";
inline constexpr std::u16string_view kCaptionFrame3 = u" 検索ﾎﾞﾀﾝ設定 ";
inline constexpr std::u16string_view kCaptionLabel2 = u"△ 前検索";
inline constexpr std::u16string_view kCaptionLabel3 = u"▽ 次検索";
inline constexpr std::u16string_view kCaptionChkColCalc = u"位置計算を行う";
inline constexpr std::u16string_view kCaptionChkDropCalc = u"ドロップと同時に計算を行う";
inline constexpr std::u16string_view kCaptionChkCountRules = u"コンパイラと同じ規則で数える";
// The encoding of loaded files: the label and the combo box's items, in the order of the
// choices auto, cp932, utf-8.
inline constexpr std::u16string_view kCaptionLblEncoding = u"ﾌｧｲﾙの文字ｺｰﾄﾞ";
inline constexpr std::u16string_view kEncodingItems[] = {u"自動判定", u"Shift_JIS", u"UTF-8"};
// The source format the compiler rules read: the label and the combo box's items, in the order
// of OptSourceFormat's values 0 (fixed) and 1 (free).
inline constexpr std::u16string_view kCaptionLblSourceFormat = u"ｿｰｽ形式";
inline constexpr std::u16string_view kSourceFormatItems[] = {u"固定形式", u"ﾌﾘｰ形式"};
// The folders COPY searches under the compiler rules (OptCopyPath): the label, which also
// titles the folder picker, and the button that appends a folder to the line edit.
inline constexpr std::u16string_view kCaptionLblCopyPath = u"ｺﾋﾟｰ句の検索ﾌｫﾙﾀﾞ";
inline constexpr std::u16string_view kCaptionBtnCopyPath = u"...";
inline constexpr std::u16string_view kCaptionBtnDef = u"標準";
inline constexpr std::u16string_view kCaptionBtnOK = u"OK";
inline constexpr std::u16string_view kCaptionBtnEnd = u"ｷｬﾝｾﾙ";
// Shown when both search keys are the same text.
inline constexpr std::u16string_view kMessageDuplicateKeys =
    u"前検索ﾎﾞﾀﾝと次検索ﾎﾞﾀﾝが重複しています。";

} // namespace zembro
