/*
 * Puts into words the problem values of the decoder, the record reader and the layout, for the
 * data view's cells, tool tips, summary and messages. DecodeErrorCaption frames an error with its
 * item, position and bytes and takes the reason from ReasonCaption, which passes value problems on
 * to DecodeProblemCaption and record problems to RecordProblemCaption. The functions keep no
 * state. Where there is no problem or refusal the text is empty, and the view takes an empty
 * DecoderRefusalCaption to mean that a decoder was made.
 */
#include "window/DataTexts.h"

#include "engine/CompilerCopies.h"
#include "ui/QtText.h"
#include "window/WindowTexts.h"

#include <cerrno>

namespace zembro {

using decode::DecodeErrorKind;
using decode::DecodeProblem;
using decode::RecordProblem;

namespace {

QString Number(std::int64_t value) {
    // The cast settles on one overload of QString::number, whatever integer type std::int64_t is
    // on the platform.
    return QString::number(static_cast<qlonglong>(value));
}

// What follows an ODO object's problem: the table shown at its maximum.
QString DecodedWithMaximum(const decode::DecodeError& error) {
    return QStringLiteral("（") + FromUtf8(error.table) + QStringLiteral(" は最大の ") +
           Number(error.maximum) + QStringLiteral(" 回で表示）");
}

// The three kinds about an OCCURS DEPENDING ON object each end with DecodedWithMaximum, since the
// values shown then come from the table at its largest size and not from a count in the data.
QString ReasonCaption(const decode::DecodeError& error) {
    switch (error.kind) {
    case DecodeErrorKind::Item: {
        QString reason = DecodeProblemCaption(error.problem);
        // The byte counts from 1, and 0 means that no single byte is to blame: with at = 3 the
        // reason is led by "3 ﾊﾞｲﾄ目が", with at = 0 it stands alone.
        if (error.at > 0) {
            reason = Number(error.at) + QStringLiteral(" ﾊﾞｲﾄ目が") + reason;
        }
        return reason;
    }
    case DecodeErrorKind::RecordEnds:
        return QStringLiteral("ﾚｺｰﾄﾞが ") + Number(error.recordBytes) +
               QStringLiteral(" ﾊﾞｲﾄで終わり、この項目から後がありません");
    case DecodeErrorKind::ObjectMissing:
        return QStringLiteral("OCCURS DEPENDING ON の目的語の前でﾚｺｰﾄﾞが終わります") +
               DecodedWithMaximum(error);
    case DecodeErrorKind::ObjectBad:
        return QStringLiteral("OCCURS DEPENDING ON の目的語が") +
               DecodeProblemCaption(error.problem) + DecodedWithMaximum(error);
    case DecodeErrorKind::ObjectOutside:
        return QStringLiteral("OCCURS DEPENDING ON の値 ") + FromUtf8(error.value) +
               QStringLiteral(" が ") + Number(error.minimum) + QStringLiteral("～") +
               Number(error.maximum) + QStringLiteral(" の範囲外です") + DecodedWithMaximum(error);
    case DecodeErrorKind::Record:
        return RecordProblemCaption(error.record);
    }
    return {};
}

} // namespace

QString DecodeProblemCaption(DecodeProblem problem) {
    switch (problem) {
    case DecodeProblem::None:
        return {};
    case DecodeProblem::BadDigit:
        return QStringLiteral("数字ではありません");
    case DecodeProblem::BadSign:
        return QStringLiteral("符号ではありません");
    case DecodeProblem::NegativeUnsigned:
        return QStringLiteral("符号なしの項目に負の符号があります");
    case DecodeProblem::BadCharacter:
        return QStringLiteral("文字ｺｰﾄﾞにない文字です");
    case DecodeProblem::NoDoubleByte:
        return QStringLiteral("この文字ｺｰﾄﾞには２ﾊﾞｲﾄ文字がありません");
    case DecodeProblem::BadLength:
        return QStringLiteral("この用途にない長さです");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new problem gets no text.
    return {};
}

// The meaning of problem.expected depends on the kind: the record length for a short last record
// or a long line, the length of the items for a long record, and the bytes left in the file for an
// RDW that runs past its end.
QString RecordProblemCaption(const RecordProblem& problem) {
    const QString at = QStringLiteral("ｵﾌｾｯﾄ ") + Number(problem.offset);
    switch (problem.kind) {
    case RecordProblem::Kind::None:
        return {};
    case RecordProblem::Kind::ShortLastRecord:
        return QStringLiteral("最後のﾚｺｰﾄﾞが ") + Number(problem.bytes) +
               QStringLiteral(" ﾊﾞｲﾄしかありません（ﾚｺｰﾄﾞ長 ") + Number(problem.expected) +
               QStringLiteral(" ﾊﾞｲﾄ）");
    case RecordProblem::Kind::LongLine:
        return QStringLiteral("行が ") + Number(problem.bytes) +
               QStringLiteral(" ﾊﾞｲﾄあり、ﾚｺｰﾄﾞ長 ") + Number(problem.expected) +
               QStringLiteral(" ﾊﾞｲﾄを超えています");
    case RecordProblem::Kind::LongRecord:
        return QStringLiteral("ﾚｺｰﾄﾞが ") + Number(problem.bytes) +
               QStringLiteral(" ﾊﾞｲﾄあり、項目は ") + Number(problem.expected) +
               QStringLiteral(" ﾊﾞｲﾄです");
    case RecordProblem::Kind::ReadError:
        return at + QStringLiteral(" でﾌｧｲﾙを読めません：") +
               DataFileErrorCaption(problem.errorNumber);
    case RecordProblem::Kind::RdwCut:
        return at + QStringLiteral(" の RDW の途中でﾌｧｲﾙが終わります");
    case RecordProblem::Kind::BadRdw:
        return at + QStringLiteral(" の RDW ") + FromUtf8(problem.rdw) +
               QStringLiteral(" は正しくありません");
    case RecordProblem::Kind::RdwPastEnd:
        return at + QStringLiteral(" の RDW は ") + Number(problem.bytes) +
               QStringLiteral(" ﾊﾞｲﾄですが、ﾌｧｲﾙはその ") + Number(problem.expected) +
               QStringLiteral(" ﾊﾞｲﾄ後で終わります");
    }
    return {};
}

QString DecodeErrorCaption(const decode::DecodeError& error) {
    // An error with neither item nor bytes concerns the record as a whole, so there is nothing to
    // name or place. With bytes but no item, the record stands in for the name below.
    if (error.field.empty() && error.bytes.empty()) {
        return ReasonCaption(error);
    }
    QString text = error.field.empty() ? QStringLiteral("ﾚｺｰﾄﾞ") : FromUtf8(error.field);
    // Offsets count from 0 but are shown from 1, as in the record pane: offset 0 reads as position
    // 1.
    text += QStringLiteral("（位置 ") + Number(error.offset + 1) + QStringLiteral("）：") +
            ReasonCaption(error);
    if (!error.bytes.empty()) {
        text += QStringLiteral("（16進 ") + FromUtf8(error.bytes) + QStringLiteral("）");
    }
    return text;
}

QString ReadingNoteCaption(const count::ReadingNote& note, int indicatorColumn) {
    // A rejected line takes its reason from the compiler rules; without a rejection the note is
    // about a COPY. The indicator column matters to the first alone.
    const std::u16string reason = note.rejected
                                      ? compiler::RejectReasonText(*note.rejected, indicatorColumn)
                                      : compiler::CopyProblemText(note.copy);
    return QString::number(note.line) + QStringLiteral(" 行目：") + FromView(reason);
}

QString LayoutRefusalCaption(const decode::FieldLayoutResult& result) {
    using Refusal = decode::FieldLayoutResult::Refusal;
    switch (result.refusal) {
    case Refusal::None:
        return {};
    case Refusal::NoRecord:
        // An empty name means that the text has no 01 record at all, a filled one that the named
        // record is not there.
        return result.name.empty() ? QStringLiteral("01 ﾚﾍﾞﾙのﾚｺｰﾄﾞがありません")
                                   : QStringLiteral("01 ﾚﾍﾞﾙのﾚｺｰﾄﾞ ") + FromUtf8(result.name) +
                                         QStringLiteral(" がありません");
    case Refusal::Unsized:
        return QStringLiteral("項目 ") + FromUtf8(result.name) +
               QStringLiteral(" はｺﾝﾊﾟｲﾗの規則で長さが決まりません");
    case Refusal::BadObject:
        return FromUtf8(result.name) + QStringLiteral(" の OCCURS DEPENDING ON の目的語 ") +
               FromUtf8(result.object) +
               QStringLiteral(" がﾚｺｰﾄﾞ内のそれより前の数字項目ではありません");
    }
    return {};
}

QString DecoderRefusalCaption(decode::RecordDecoder::Made::Refusal refusal) {
    using Refusal = decode::RecordDecoder::Made::Refusal;
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::NoEntries:
        return QStringLiteral("ﾚｺｰﾄﾞに項目がありません");
    // Both refusals come from a choice of redefinition that fits no item, so they share one text.
    case Refusal::NoRedefinedEntry:
    case Refusal::NoAlternative:
        return QStringLiteral("再定義の選択に合う項目がありません");
    case Refusal::TooManyItems:
        return QStringLiteral("ﾚｺｰﾄﾞの項目 (OCCURS の繰り返しを含む) が ") +
               QString::number(static_cast<qulonglong>(decode::kMaxColumns)) +
               QStringLiteral(" を超えています");
    }
    return {};
}

// Also gives the reason inside RecordProblemCaption when reading stops, so opening and reading
// failures are worded alike. The number stays in front to identify an error whose reason is
// general.
QString DataFileErrorCaption(int code) {
    return QString::number(code) + u' ' + FromView(LoadErrorReason(code));
}

QString SaveErrorCaption(int code) {
    QString reason;
    switch (code) {
    case EACCES:
    case EPERM:
        reason = QStringLiteral("ﾌｧｲﾙに書き込む権限がありません");
        break;
    case ENOSPC:
    case EDQUOT:
        reason = QStringLiteral("ﾃﾞｨｽｸの空きが足りません");
        break;
    case EROFS:
        reason = QStringLiteral("読み取り専用の場所です");
        break;
    case ENOENT:
    case ENOTDIR:
        reason = QStringLiteral("保存先のﾌｫﾙﾀﾞが見つかりません");
        break;
    case EISDIR:
        reason = QStringLiteral("同じ名前のﾌｫﾙﾀﾞがあります");
        break;
    // Save passes on errno from opening, writing, closing or renaming, so other codes can arrive
    // here; the number in front still tells them apart.
    default:
        reason = QStringLiteral("ﾌｧｲﾙに書き込めませんでした");
        break;
    }
    return QString::number(code) + u' ' + reason;
}

} // namespace zembro
