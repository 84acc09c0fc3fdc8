/*
 * Turns layout values into the Japanese texts shown to a user. Column captions come from a table
 * indexed by the enum value, kinds and single notes from switches, and a row's whole note from
 * captioning each of its parts and joining them. The functions keep no state between calls, so
 * they can be called in any order.
 */
#include "window/LayoutTexts.h"

#include "ui/QtText.h"

#include <QLocale>
#include <QStringList>

namespace zembro {

namespace {

// The view's column headers, in the order of LayoutColumn (the file's first, never shown).
constexpr std::u16string_view kColumnCaptions[] = {
    u"ﾌｧｲﾙ", u"行",       u"ﾚﾍﾞﾙ",   u"項目名", u"種類",   u"用途", u"PIC",  u"位置",
    u"長さ", u"終了位置", u"OCCURS", u"合計",   u"再定義", u"計上", u"備考", u"ｺﾋﾟｰ句"};
// Stops the build when the number of captions and kLayoutColumnCount differ. The order is not
// checked, so a reordering of LayoutColumn has to be repeated in the table by hand.
static_assert(std::size(kColumnCaptions) == kLayoutColumnCount);

} // namespace

QString LayoutColumnCaption(LayoutColumn column) {
    // The cast has no range check: column must be a real column, below kLayoutColumnCount.
    return FromView(kColumnCaptions[static_cast<std::size_t>(column)]);
}

QString LayoutKindCaption(LayoutRowKind kind) {
    switch (kind) {
    case LayoutRowKind::Group:
        return QStringLiteral("集団項目");
    case LayoutRowKind::Elementary:
        return QStringLiteral("基本項目");
    case LayoutRowKind::Redefines:
        return QStringLiteral("再定義");
    case LayoutRowKind::Condition:
        return QStringLiteral("条件名");
    case LayoutRowKind::Renames:
        return QStringLiteral("RENAMES");
    }
    // Reached only by a value outside the cases above. Leaving out a default lets a compiler that
    // warns about unhandled enumerators point at a kind without a caption.
    return {};
}

QString LayoutCountedCaption(bool counted) {
    return counted ? QStringLiteral("○") : QStringLiteral("－");
}

QString LayoutRulesCaption(std::string_view rules) {
    // Any name other than kCompilerRulesName is captioned as the classic rules.
    return rules == kCompilerRulesName ? QStringLiteral("ｺﾝﾊﾟｲﾗと同じ規則")
                                       : QStringLiteral("従来の規則");
}

QString LayoutNoteCaption(const LayoutNote& note) {
    // Both are prepared for every kind, and a case takes what its wording has room for:
    // CompilerBytes puts the text in %1 and the number in %2, while SyncSlack puts the number in
    // %1.
    const QString text = FromView(note.text);
    const QString number = QString::number(note.number);
    switch (note.kind) {
    case LayoutNoteKind::ClassicPictureUnread:
        return QStringLiteral("従来の規則が読む PIC 句がありません：0 Byte です");
    case LayoutNoteKind::Redefines:
        return QStringLiteral("%1 の再定義：その Byte は再定義される領域で一度だけ数えます")
            .arg(text);
    case LayoutNoteKind::InsideRedefinition:
        return QStringLiteral("再定義 %1 の内側：数えません").arg(text);
    case LayoutNoteKind::FirstEntryRedefines:
        return QStringLiteral(
            "最初の項目：再定義される項目が前にないため、この項目だけを除き従属項目を数えます");
    case LayoutNoteKind::UsageWithoutPicture:
        return QStringLiteral("PIC 句のない USAGE %1：従来の規則では 0 Byte です").arg(text);
    case LayoutNoteKind::WithoutPicture:
        return QStringLiteral("PIC 句がありません：従来の規則では 0 Byte です");
    case LayoutNoteKind::BinaryWithoutSize:
        return QStringLiteral(
            "桁数が 0 または 18 桁を超える２進項目：従来の規則では長さがありません");
    case LayoutNoteKind::UnpairedParentheses:
        return QStringLiteral("PIC の括弧が対になっていません：長さが違っているかもしれません");
    case LayoutNoteKind::NegativeRepeat:
        return QStringLiteral("負の繰り返し数を 0 として数えました");
    case LayoutNoteKind::NegativeOccurs:
        return QStringLiteral("負の OCCURS 回数を 0 として数えました");
    case LayoutNoteKind::UnreadableOccurs:
        return QStringLiteral("OCCURS 回数が読めません：0 として数えました");
    case LayoutNoteKind::SizeBeyond32Bits:
        return QStringLiteral("長さが 32 ﾋﾞｯﾄを超えます");
    case LayoutNoteKind::LevelReadsAsZero:
        return QStringLiteral(
            "ﾚﾍﾞﾙ番号が 0 と読まれます：従来の規則はここで止まり、以降を数えません");
    case LayoutNoteKind::AfterLevelZero:
        return QStringLiteral("ﾚﾍﾞﾙ番号が 0 の項目の後：数えません");
    case LayoutNoteKind::CompilerBytes:
        // The two-argument arg fills both markers in one pass, so a %2 inside the text itself is
        // not replaced by the number, as it would be with chained calls.
        return QStringLiteral("ｺﾝﾊﾟｲﾗの規則では %1 で %2 Byte").arg(text, number);
    case LayoutNoteKind::CompilerBytesWithSlack:
        return QStringLiteral("ｺﾝﾊﾟｲﾗの規則では %1 で %2 Byte（SYNC の境界合わせを含む）")
            .arg(text, number);
    case LayoutNoteKind::Filler:
        return QStringLiteral("名前のない項目：FILLER です");
    case LayoutNoteKind::ConditionName:
        return QStringLiteral("条件名：領域を持ちません");
    case LayoutNoteKind::RenamesWithoutStorage:
        return QStringLiteral("RENAMES：自身の領域を持ちません");
    case LayoutNoteKind::Unsized:
        return QStringLiteral("長さがありません：0 Byte");
    case LayoutNoteKind::SyncSlack:
        return QStringLiteral("SYNC：境界合わせ %1 Byte").arg(number);
    case LayoutNoteKind::TableEndSlack:
        return QStringLiteral("表の要素末尾に境界合わせ %1 Byte").arg(number);
    case LayoutNoteKind::RedefinesFound:
        return QStringLiteral("再定義");
    case LayoutNoteKind::RedefinedNotFound:
        return QStringLiteral("再定義される項目が見つかりません");
    case LayoutNoteKind::RedefinesNotAdjacent:
        return QStringLiteral("直前にない項目の再定義：ｺﾝﾊﾟｲﾗでは誤りです");
    }
    return {};
}

QString LayoutNoteCaption(const LayoutNotes& notes) {
    if (notes.empty()) {
        return {};
    }
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(notes.size()));
    for (const LayoutNote& note : notes) {
        parts.push_back(LayoutNoteCaption(note));
    }
    return parts.join(u'／');
}

QString CompilerRulesNote(std::int64_t countedOtherwise) {
    if (countedOtherwise <= 0) {
        return {};
    }
    return QStringLiteral("ｺﾝﾊﾟｲﾗと同じ規則では ") + GroupedNumber(countedOtherwise) +
           QStringLiteral(
               " 項目の数え方が変わります（小文字の語、この規則が読まない用途や句、ﾀﾌﾞ）。");
}

QString GroupedNumber(std::int64_t value) {
    // The C locale makes the result independent of the user's settings. It leaves out group
    // separators unless its number options are reset, which the next line does: 1234567 then gives
    // 1,234,567.
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(static_cast<qlonglong>(value));
}

} // namespace zembro
