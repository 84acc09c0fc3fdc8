// What the data view shows a user of a decoding's problems, in Japanese as the program's own
// texts are. zembro-count and the saved JSON Lines keep the decoder's English words: they are
// read by scripts.
#pragma once

#include "cli/DecodeRun.h"
#include "decode/FieldLayout.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordReader.h"

#include <QString>

namespace zembro {

// Why an item did not decode.
QString DecodeProblemCaption(decode::DecodeProblem problem);
// A record's own problem, or why reading stopped.
QString RecordProblemCaption(const decode::RecordProblem& problem);
// "ITEM (位置 N): REASON (16進 HEX)", or the reason alone for the record.
QString DecodeErrorCaption(const decode::DecodeError& error);
// A line the compiler rules left out of the layout, or a COPY that copied nothing: its line
// and the reason the rejected lines give it. indicatorColumn: where the indicator is read.
QString ReadingNoteCaption(const count::ReadingNote& note, int indicatorColumn);
// Why the box's text gives no layout to decode by.
QString LayoutRefusalCaption(const decode::FieldLayoutResult& result);
// Why the layout gives no decoder.
QString DecoderRefusalCaption(decode::RecordDecoder::Made::Refusal refusal);
// A data file that cannot be opened or read: the error's number and its reason.
QString DataFileErrorCaption(int code);
// A saved file that cannot be written: the error's number and its reason.
QString SaveErrorCaption(int code);

} // namespace zembro
