// The window's texts: captions, tool tips, messages and the welcome text.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string_view>

namespace zembro {

// The welcome text, line by line; line 9 is built from its two parts and the version.
inline constexpr std::u16string_view kWelcomeLines[] = {
    u"ここにカウントしたいソースの一部を１桁目からペースト",
    u"または「開く」ボタン、ドラッグ＆ドロップでコピー句を選択",
    u"（例）",
    u"000010 01  WORK-AREA.",
    u"000020     03  WK-AAA             PIC  X(5).",
    u"000030     03  WK-BBB             PIC  X(4)  OCCURS  3.",
    u"000040     03  WK-CCC             PIC S9(9)  COMP-3.",
    u"",
    u"", // the version line: kWelcomeVersionHead, version, kWelcomeVersionTail
    u"COBOLｿｰｽ･ｺﾋﾟｰ句の「PIC」句の Byte数を計算します。",
    u"COBOLｺﾝﾊﾟｲﾗでｴﾗｰの無い状態が最低条件です。",
    u" （ﾚﾍﾞﾙ番号、ﾋﾟﾘｵﾄﾞは判定に使用しています）",
    u"",
    u"対応type(Keyword)",
    u" LEVEL(01～99) / X(99) / 9(99) / 9(99)V9(99) / N(99) / J(99)",
    u" COMP-3 / PACKED-DECIMAL / COMP / BINARY / REDEFINES / OCCURS(複数次元対応)",
    u" 9typeの編集項目( 999 Z,ZZZ Z9.9 -,--- etc...) / 1(99) BIT",
};
inline constexpr std::u16string_view kWelcomeVersionHead = u"■■■■ Zembro 概要 ■■■■ Version ";
inline constexpr std::u16string_view kWelcomeVersionTail = u" ■■■■";
inline constexpr std::size_t kWelcomeVersionLine = 8;
inline constexpr std::u16string_view kCaptionHead = u"Zembro   Version ";
// Between the caption and the name of the encoding of a file read as UTF-8.
inline constexpr std::u16string_view kCaptionEncodingGap = u"   ";
inline constexpr std::u16string_view kCaptionMenuGrpFile = u"ﾌｧｲﾙ(&F)";
inline constexpr std::u16string_view kCaptionMenuGrpOpt = u"ｵﾌﾟｼｮﾝ(&O)";
inline constexpr std::u16string_view kCaptionMenuGrpHelp = u"ﾍﾙﾌﾟ(&H)";
inline constexpr std::u16string_view kCaptionMenuStart = u"開始(&S)";
inline constexpr std::u16string_view kCaptionMenuOpen = u"開く(&O)";
// The layout view: the File menu item after Open.
inline constexpr std::u16string_view kCaptionMenuLayout = u"ﾚｲｱｳﾄ表示(&L)";
inline constexpr std::u16string_view kCaptionMenuEnd = u"Zembro の終了(&X)";
inline constexpr std::u16string_view kCaptionMenuClear = u"ｸﾘｱ(&C)";
inline constexpr std::u16string_view kCaptionMenuSearch = u"検索機能";
inline constexpr std::u16string_view kCaptionMenuDEBUG = u"ﾃﾞﾊﾞｯｸﾞﾓｰﾄﾞ(&D)";
inline constexpr std::u16string_view kCaptionMenuOpt = u"ｵﾌﾟｼｮﾝ設定(&O)";
inline constexpr std::u16string_view kCaptionMenuReadme = u"Readme.txt(&R)";
inline constexpr std::u16string_view kCaptionMenuHP = u"HomePage(&H)";
inline constexpr std::u16string_view kCaptionMenuVersion = u"ﾊﾞｰｼﾞｮﾝ情報(&A)";
inline constexpr std::u16string_view kCaptionLabel2 = u"検索機能";
inline constexpr std::u16string_view kCaptionBtnSearch1 = u"△(F2)";
inline constexpr std::u16string_view kToolTipBtnSearch1 = u"前検索 (F2)";
inline constexpr std::u16string_view kCaptionBtnSearch0 = u"▽(F3)";
inline constexpr std::u16string_view kToolTipBtnSearch0 = u"次検索 (F3)";
inline constexpr std::u16string_view kCaptionBtnStart = u"開始(&S)";
inline constexpr std::u16string_view kToolTipBtnStart = u"開始";
inline constexpr std::u16string_view kCaptionBtnOpen = u"開く";
inline constexpr std::u16string_view kToolTipBtnOpen = u"開く";
inline constexpr std::u16string_view kCaptionBtnEnd = u"終了";
inline constexpr std::u16string_view kToolTipBtnEnd = u"終了";
inline constexpr std::u16string_view kOpenFilterName1 = u"COBOLｿｰｽ(*.CBL;*.COB)";
inline constexpr std::u16string_view kOpenFilterPattern1 = u"*.CBL;*.COB";
inline constexpr std::u16string_view kOpenFilterName2 = u"全てのﾌｧｲﾙ(*.*)";
inline constexpr std::u16string_view kOpenFilterPattern2 = u"*.*";
// The Open dialog's filters, the first one chosen when it opens: sources and copybooks
// together (the dialog asks for a copybook), each kind alone, every file.
struct OpenFilterRow {
    std::u16string_view name;
    std::u16string_view patterns;
};
inline constexpr OpenFilterRow kOpenFilters[] = {
    {u"COBOLｿｰｽ･ｺﾋﾟｰ句(*.CBL;*.COB;*.CPY)", u"*.CBL;*.COB;*.CPY"},
    {kOpenFilterName1, kOpenFilterPattern1},
    {u"ｺﾋﾟｰ句(*.CPY)", u"*.CPY"},
    {kOpenFilterName2, kOpenFilterPattern2},
};
inline constexpr std::u16string_view kOpenDialogTitle = u"入力ｺﾋﾟｰ句の指定";
inline constexpr std::u16string_view kStatusLoading = u"ファイル展開中･･･";
// The status text of a copied entry chosen in the layout view: head, the copybook, its line, tail.
inline constexpr std::u16string_view kStatusCopiedHead = u"ｺﾋﾟｰ句 ";
inline constexpr std::u16string_view kStatusCopiedTail = u" 行目";
// Shown when the lock on the work files (Zembro.lock) could not be taken, so nothing was
// counted; the file and the reason follow on the next line.
inline constexpr std::u16string_view kLockFailedText =
    u"作業ファイルのロック（Zembro.lock）を取得できないため、カウントしませんでした。";
inline constexpr std::u16string_view kLoadErrorText = u"ファイル展開中にエラーが発生しました";
// Why a file could not be loaded, by the error's number: said after the number on the second
// line of the load error, so the user need not look the number up.
struct LoadErrorReasonRow {
    int code;
    std::u16string_view reason;
};
inline constexpr LoadErrorReasonRow kLoadErrorReasons[] = {
    {ENOENT, u"ファイルが見つかりません"},
    {EACCES, u"ファイルを読む権限がありません"},
    {EPERM, u"ファイルを読む権限がありません"},
    {EISDIR, u"ファイルではなくフォルダです"},
    {ENOTDIR, u"パスの途中にフォルダでないものがあります"},
    {EINVAL, u"通常のファイルではありません"},
    {EFBIG, u"ファイルが大きすぎます"},
    {EIO, u"ファイルを読み込めませんでした"},
    {ENAMETOOLONG, u"パスが長すぎます"},
    {ELOOP, u"シンボリックリンクの参照が多すぎます"},
    {ENOMEM, u"メモリが足りません"},
};
// The reason for code; for a number the table does not know, a plain "could not be read".
constexpr std::u16string_view LoadErrorReason(int code) {
    for (const LoadErrorReasonRow& row : kLoadErrorReasons) {
        if (row.code == code) {
            return row.reason;
        }
    }
    return u"ファイルを読み込めませんでした";
}
inline constexpr std::u16string_view kSearchNotFound = u"検索文字列は見つかりませんでした";
inline constexpr std::u16string_view kSearchAgainFromTop = u"先頭から再検索しますか？";
inline constexpr std::u16string_view kSearchAgainFromEnd = u"末尾から再検索しますか？";

} // namespace zembro
