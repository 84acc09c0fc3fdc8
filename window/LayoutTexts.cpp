#include "window/LayoutTexts.h"

#include "ui/QtText.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace zembro {

namespace {

// The view's column headers, in the order of LayoutColumn (the file's first, never shown).
constexpr std::u16string_view kColumnCaptions[] = {
    u"ﾌｧｲﾙ", u"行",       u"ﾚﾍﾞﾙ",   u"項目名", u"種類",   u"用途", u"PIC",  u"位置",
    u"長さ", u"終了位置", u"OCCURS", u"合計",   u"再定義", u"計上", u"備考", u"ｺﾋﾟｰ句"};
static_assert(std::size(kColumnCaptions) == kLayoutColumnCount);

// The notes the counting rules write, with the Japanese the view shows for each; \1 and \2 in
// a caption stand for what the first and second groups of the pattern caught (a name, a number).
struct NoteRow {
    const char16_t* pattern;
    std::u16string_view caption;
};
constexpr NoteRow kNotes[] = {
    {u"no PICTURE clause the classic rules read: no bytes",
     u"従来の規則が読む PIC 句がありません：0 Byte です"},
    {u"redefines (.+): its bytes are counted once, in the area it redefines",
     u"\\1 の再定義：その Byte は再定義される領域で一度だけ数えます"},
    {u"inside the redefinition (.+): not counted", u"再定義 \\1 の内側：数えません"},
    {u"the first entry: nothing counted before it to redefine, so it alone is left out and its "
     u"members are counted",
     u"最初の項目：再定義される項目が前にないため、この項目だけを除き従属項目を数えます"},
    {u"USAGE (.+) without a PICTURE clause: the classic rules give it no bytes",
     u"PIC 句のない USAGE \\1：従来の規則では 0 Byte です"},
    {u"without a PICTURE clause: the classic rules give it no bytes",
     u"PIC 句がありません：従来の規則では 0 Byte です"},
    {u"a binary item of no digits or more than 18 digits: no size under the classic rules",
     u"桁数が 0 または 18 桁を超える２進項目：従来の規則では長さがありません"},
    {u"the parentheses of the picture do not pair: the size may be wrong",
     u"PIC の括弧が対になっていません：長さが違っているかもしれません"},
    {u"a negative repeat factor counted as 0", u"負の繰り返し数を 0 として数えました"},
    {u"a negative OCCURS count counted as 0", u"負の OCCURS 回数を 0 として数えました"},
    {u"the OCCURS count cannot be read: counted as 0",
     u"OCCURS 回数が読めません：0 として数えました"},
    {u"a size beyond 32 bits", u"長さが 32 ﾋﾞｯﾄを超えます"},
    {u"its level reads as 0: the classic rules stop here and count nothing from here on",
     u"ﾚﾍﾞﾙ番号が 0 と読まれます：従来の規則はここで止まり、以降を数えません"},
    {u"after an entry whose level reads as 0: not counted", u"ﾚﾍﾞﾙ番号が 0 の項目の後：数えません"},
    {u"compiler rules: ([0-9]+) bytes as (.+) and SYNC slack",
     u"ｺﾝﾊﾟｲﾗの規則では \\2 で \\1 Byte（SYNC の境界合わせを含む）"},
    {u"compiler rules: ([0-9]+) bytes as (.+)", u"ｺﾝﾊﾟｲﾗの規則では \\2 で \\1 Byte"},
    {u"condition name, no storage", u"条件名：領域を持ちません"},
    {u"renames, no storage of its own", u"RENAMES：自身の領域を持ちません"},
    {u"no size: 0 bytes", u"長さがありません：0 Byte"},
    {u"SYNC: ([0-9]+) slack bytes", u"SYNC：境界合わせ \\1 Byte"},
    {u"table entry ends with ([0-9]+) slack bytes", u"表の要素末尾に境界合わせ \\1 Byte"},
    {u"redefines", u"再定義"},
    {u"redefined entry not found", u"再定義される項目が見つかりません"},
};

// The patterns of kNotes, each matching a whole part; made once.
const std::vector<QRegularExpression>& NotePatterns() {
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> made;
        for (const NoteRow& row : kNotes) {
            made.emplace_back(QRegularExpression::anchoredPattern(QString::fromUtf16(row.pattern)));
        }
        return made;
    }();
    return patterns;
}

QString NotePartCaption(const QString& part) {
    const std::vector<QRegularExpression>& patterns = NotePatterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(part);
        if (match.hasMatch()) {
            QString caption = FromView(kNotes[i].caption);
            for (int group = 1; group <= match.lastCapturedIndex(); ++group) {
                caption.replace(u'\\' + QString::number(group), match.captured(group));
            }
            return caption;
        }
    }
    return part;
}

} // namespace

QString LayoutColumnCaption(LayoutColumn column) {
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
    return {};
}

QString LayoutCountedCaption(bool counted) {
    return counted ? QStringLiteral("○") : QStringLiteral("－");
}

QString LayoutRulesCaption(std::string_view rules) {
    return rules == kCompilerRulesName ? QStringLiteral("ｺﾝﾊﾟｲﾗと同じ規則")
                                       : QStringLiteral("従来の規則");
}

QString LayoutNoteCaption(std::u16string_view note) {
    if (note.empty()) {
        return {};
    }
    QStringList parts = FromView(note).split(QStringLiteral("; "));
    for (QString& part : parts) {
        part = NotePartCaption(part);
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
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(static_cast<qlonglong>(value));
}

} // namespace zembro
