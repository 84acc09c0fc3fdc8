// The engine's Japanese texts, word for word as the user sees them.
#pragma once

#include <string_view>

namespace zembro::texts {

// Start command: the source box is empty.
inline constexpr std::u16string_view kTextNothingToCount = u"カウント対象文字列がありません";
// Start command: a line was rejected (first line of the box).
inline constexpr std::u16string_view kTextCountMayBeWrong1 =
    u"カウント処理でエラー発生のため、正しく計算されていない可能性があります。";
// Start command: a line was rejected (second line of the box).
inline constexpr std::u16string_view kTextCountMayBeWrong2 =
    u"オプションのDEBUGモードでエラー内容を確認してください";
// closing log line, after the elapsed seconds
inline constexpr std::u16string_view kTextSeconds = u" 秒";
inline constexpr std::u16string_view kTextStep1Heading = u"画面入力テキストは以下の通りです。";
inline constexpr std::u16string_view kTextStep2Heading =
    u"有効行を抽出します。抽出された有効行は以下の通りです。";
inline constexpr std::u16string_view kTextStep2RejectHeading =
    u"無効、エラー、解析不能な行とその理由は以下の通りです。";
inline constexpr std::u16string_view kTextStep3Heading =
    u"各行を解析・計算しながら以下のように判定しました。";
// between a line or entry number and its text
inline constexpr std::u16string_view kTextLineMark = u" 行目 ";
// starts the reason line of a rejection
inline constexpr std::u16string_view kTextReason = u" ERR理由 ";
// indicator column: head, start column, tail
inline constexpr std::u16string_view kTextReasonIndicatorHead = u"上記";
inline constexpr std::u16string_view kTextReasonIndicatorTail =
    u"桁目に不正な文字を検出しました。この行は処理対象外とします。";
inline constexpr std::u16string_view kTextReasonSequence =
    u"上記行番号に不正な文字を検出しました。この行は処理対象外とします。";
inline constexpr std::u16string_view kTextReasonLevel =
    u"レベル番号が不正です。この行は処理対象外とします。";
inline constexpr std::u16string_view kTextCountTail = u" ) 行";
inline constexpr std::u16string_view kTextCountAllLines = u"入力テキスト　総行数　　 (";
inline constexpr std::u16string_view kTextCountValidLines = u"　　　　　　　　　有効行 (";
inline constexpr std::u16string_view kTextCountInvalidLines = u"　　　　　　　　　無効行 (";
inline constexpr std::u16string_view kTextCountEntries = u"判定対象有効行数　　　　 (";
inline constexpr std::u16string_view kTextCountSequenceRejected = u"シーケンス判定不能行数　 (";
inline constexpr std::u16string_view kTextCountLevelRejected = u"レベル番号判定不能行数　 (";
inline constexpr std::u16string_view kTextUnexpectedError = u"予期せぬエラーが発生しました";
// Step 3 annotation of an ignored entry
inline constexpr std::u16string_view kTextIgnored = u"   →   無視";
// Step 3 annotation of an elementary entry, before its sizes
inline constexpr std::u16string_view kTextSizeArrow = u"   →  ";
// Step 3 annotation of a group entry
inline constexpr std::u16string_view kTextGroup = u"   →   集団項目";
inline constexpr std::u16string_view kTextExpandFailed =
    u"位置計算データの展開中にエラーが発生しました";

// The banners of the debug log's sections; the time of day follows each directly.
inline constexpr std::u16string_view kBannerStep1 =
    u"----+----1---+----2----+----< Step 1 >-4----+----5----+----6----+----7-- << ";
inline constexpr std::u16string_view kBannerStep2 =
    u"--LINE---LV--DATA-----------< Step 2 >---------------------------------- << ";
inline constexpr std::u16string_view kBannerStep3 =
    u"--LINE---LV--DATA-----------< Step 3 >---------------------------------- << ";
inline constexpr std::u16string_view kBannerStepEnd =
    u"----------------------------< Step END >-------------------------------- << ";

// The line that closes the entry and start-line files; it reads as one more level-01 entry.
inline constexpr std::u16string_view kEndMarker = u"01 dummy eof";

// The warning after a work file could not be read or written: the total then misses entries.
inline constexpr std::u16string_view kTextWorkFileFailed =
    u"作業ファイルの読み書きに失敗したため、カウント結果は正しくありません。";

// Step 2's unexpected error for a start column below 1.
inline constexpr std::u16string_view kTextStartColumnBelowOne =
    u"開始桁に1未満の値が設定されています";
// Step 2's unexpected error for a line count beyond 32 bits.
inline constexpr std::u16string_view kTextCounterOverflow = u"行数が32ビット整数の上限を超えました";

// Compiler rules: the reason of a COPY (or EXEC) statement, whose text is not read.
inline constexpr std::u16string_view kTextReasonNotExpanded =
    u"COPY文は展開しないため、この行は処理対象外とします。";
// Compiler rules: the reason of an entry that the source ends in, no period closing it.
inline constexpr std::u16string_view kTextReasonNoPeriod =
    u"終止符（ピリオド）がないまま原始プログラムが終わったため、この記述は処理対象外とします。";
// Compiler rules: the reason of a line that holds NUL characters.
inline constexpr std::u16string_view kTextReasonNul =
    u"NUL文字を検出しました。NUL文字は空白として読みます。";
// Compiler rules, COPY expansion: the log's line of a COPY statement ("COPY name", then the
// arrow and the copybook's path, or the reason it copied nothing) and the mark of a copied line.
inline constexpr std::u16string_view kTextCopyArrow = u"  →  ";
inline constexpr std::u16string_view kTextCopyInBookHead = u"  （";
inline constexpr std::u16string_view kTextCopyInBookTail = u" 行目）";
inline constexpr std::u16string_view kTextCopiedHead = u"  ［ｺﾋﾟｰ句 ";
inline constexpr std::u16string_view kTextCopiedTail = u" 行目］";
// The reasons of a COPY statement that copied nothing: head, the copybook's name or path, tail.
inline constexpr std::u16string_view kTextCopybookHead = u"ｺﾋﾟｰ句 ";
inline constexpr std::u16string_view kTextCopyNotFound = u" が見つかりません。探したﾌｫﾙﾀﾞ: ";
inline constexpr std::u16string_view kTextCopyNoFolder = u"(なし)";
inline constexpr std::u16string_view kTextCopyUnreadable = u" を読めません: ";
inline constexpr std::u16string_view kTextCopyRecursive =
    u" は展開中のｺﾋﾟｰ句のため、再び展開しません";
inline constexpr std::u16string_view kTextCopyTooDeep =
    u" は COPY文の入れ子が 50 段を超えるため展開しません";
inline constexpr std::u16string_view kTextCopyTooMuch =
    u" は展開したﾃｷｽﾄが合計 1 GiB を超えるため展開しません";
inline constexpr std::u16string_view kTextCopyMalformed = u"COPY文・REPLACE文を解析できません";
inline constexpr std::u16string_view kTextCopyRejectTail = u"。この行は処理対象外とします。";
// Compiler rules: Step 3 annotations and reasons.
inline constexpr std::u16string_view kTextConditionName = u"   →   条件名（領域なし）";
inline constexpr std::u16string_view kTextRenames = u"   →   別名（領域なし）  ";
inline constexpr std::u16string_view kTextRedefined = u"  再定義";
inline constexpr std::u16string_view kTextSlackBefore = u"  境界合わせ ";
inline constexpr std::u16string_view kTextSlackAfter = u"  表の要素末尾に境界合わせ ";
inline constexpr std::u16string_view kTextUnsized =
    u"この項目のサイズを決められないため、0 Byte として計算しました。";
inline constexpr std::u16string_view kTextRedefinedMissing =
    u"再定義される項目が見つからないため、続きの位置に配置しました。";
inline constexpr std::u16string_view kTextRedefinesNotAdjacent =
    u"REDEFINESが再定義される項目の直後にありません。再定義される項目の位置に配置しました。";
inline constexpr std::u16string_view kTextRenamedMissing =
    u"RENAMESの対象が見つからないため、位置とサイズは正しくありません。";
// The box for a total beyond 32 bits, and the total it gives.
inline constexpr std::u16string_view kTextTotalOverflow =
    u"バイト数が32ビット整数の範囲を超えたため、合計は正しくありません。";
inline constexpr std::u16string_view kTextComputedTotal = u"計算上の合計 ";

} // namespace zembro::texts
