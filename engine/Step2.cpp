// Step 2: keeps the valid lines of the captured text and joins each data description entry.
#include "engine/Engine.h"
#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/PicSize.h"
#include "platform/Cp932.h"
#include "platform/Program.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>

namespace zembro {

namespace {

using texts::kBannerStep2;
using texts::kBannerStepEnd;
using texts::kEndMarker;

// Columns 7 to 72 of a fixed-format line: the area Step 2 examines is 66 bytes wide.
constexpr std::size_t kAreaBytes = 66;

// Descriptions of the failures that end the program (number and text are ours to choose).

[[noreturn]] void ThrowFileFailure(const platform::FileError& error) {
    throw Step2Failure{error.code, platform::Utf16FromUtf8(error.message)};
}

void Increment(std::int32_t& counter) {
    if (counter == std::numeric_limits<std::int32_t>::max()) {
        throw Step2Failure{EOVERFLOW, std::u16string(texts::kTextCounterOverflow)};
    }
    ++counter;
}

std::u16string_view TrimLeadingBlanks(std::u16string_view text) {
    std::size_t start = 0;
    while (start < text.size() && text[start] == u' ') {
        ++start;
    }
    return text.substr(start);
}

void EraseTrailingBlanks(std::u16string& text) {
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == u' ') {
        --end;
    }
    text.resize(end);
}

// The area of a valid line: the tail cut to its first 66 code page 932 bytes. When the cut
// falls inside a double-byte character, the broken half is dropped rather than shown as a
// replacement character.
void TakeArea(std::u16string_view tail, std::string& encoded, std::u16string& area) {
    area.clear();
    // Ored together without stopping early, so the check runs several characters a step.
    const std::size_t checked = std::min(tail.size(), kAreaBytes);
    char16_t ored = 0;
    for (std::size_t i = 0; i < checked; ++i) {
        ored |= tail[i];
    }
    if (ored < 0x80) {
        area.assign(tail.substr(0, kAreaBytes));
    } else {
        encoded.clear();
        platform::AppendCp932(tail, encoded);
        const std::size_t cut = Cp932CutLength(encoded, kAreaBytes);
        platform::AppendDecodedCp932(std::string_view(encoded).substr(0, cut), area);
    }
    EraseTrailingBlanks(area);
}

} // namespace

void WriteCountLine(platform::TextFileWriter& log, std::u16string_view label, std::int64_t count) {
    std::u16string line(label);
    line += AlignRight(FormatGrouped(count), 8);
    line += texts::kTextCountTail;
    log.WriteLine(line);
}

void Engine::SetDataColumns() {
    if (!options_.OptCOMEPos) {
        state_.DataStartColumn = 7;
        state_.DataEndColumn = 73;
    } else {
        state_.DataStartColumn = options_.OptLinePos1;
        state_.DataEndColumn = options_.OptLine2 ? options_.OptLinePos2 : 999;
    }
}

void Engine::Step2ExtractLines() {
    if (options_.OptCountRules == CountRules::Compiler) {
        Step2CompilerEntries();
        return;
    }
    try {
        Impl& run = *impl_;
        const bool logOn = state_.LogOn;
        platform::TextFileWriter& log = state_.LogFile;

        SetDataColumns();

        platform::TextFileWriter rejected;
        if (logOn) {
            log.WriteLine(texts::kTextStep2Heading);
            std::u16string banner(kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            if (const platform::FileError error =
                    rejected.Open(files_, kWorkFile0021, platform::TextFileWriter::Mode::Create)) {
                ThrowFileFailure(error);
            }
        }

        platform::TextLineReader input;
        platform::TextFileWriter entries;
        platform::TextFileWriter startLines;
        if (const platform::FileError error = input.Open(files_, kWorkFile001)) {
            ThrowFileFailure(error);
        }
        if (const platform::FileError error =
                entries.Open(files_, kWorkFile002, platform::TextFileWriter::Mode::Create)) {
            ThrowFileFailure(error);
        }
        if (const platform::FileError error =
                startLines.Open(files_, kWorkFile003, platform::TextFileWriter::Mode::Create)) {
            ThrowFileFailure(error);
        }
        if (state_.DataStartColumn < 1) {
            std::u16string description(texts::kTextStartColumnBelowOne);
            description += u" (";
            AppendDecimal(description, state_.DataStartColumn);
            description += u')';
            throw Step2Failure{EINVAL, description};
        }
        const std::size_t startIndex = static_cast<std::size_t>(state_.DataStartColumn) - 1;

        std::int32_t lineNumber = 0;
        std::int32_t ignoredLines = 0;
        std::int32_t sequenceRejected = 0;
        std::int32_t validLines = 0;
        std::int32_t acceptedEntries = 0;
        std::int32_t levelRejected = 0;
        std::int32_t entryStartLine = 0;

        std::string& raw = run.raw;
        std::string_view rawLine;
        std::u16string& lineBuffer = run.line;
        std::u16string& area = run.area;
        std::u16string& open = run.entry;
        std::u16string& scratch = run.text;
        std::string encoded;
        open.clear();

        const auto writeRejection = [&](std::u16string_view reason) {
            scratch.clear();
            AppendAtLeastThreeDigits(scratch, lineNumber);
            scratch += texts::kTextLineMark;
            rejected.Write(scratch);
            rejected.WriteBytes(rawLine); // the line exactly as read, all columns
            rejected.WriteBytes("\r\n");
            scratch.assign(texts::kTextReason);
            scratch += reason;
            rejected.WriteLine(scratch);
        };

        while (input.ReadRawLineView(rawLine)) {
            Increment(lineNumber);
            const std::u16string_view line = platform::DecodeCp932Over(rawLine, lineBuffer);
            const std::u16string_view tail =
                line.size() > startIndex ? line.substr(startIndex) : std::u16string_view();

            if (line == platform::RulerText || tail.empty() || tail[0] == u'*') {
                Increment(ignoredLines);
                continue;
            }
            if (tail[0] != u' ') {
                Increment(sequenceRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    std::u16string reason(texts::kTextReasonIndicatorHead);
                    AppendDecimal(reason, state_.DataStartColumn);
                    reason += texts::kTextReasonIndicatorTail;
                    writeRejection(reason);
                }
                continue;
            }
            // The sequence area must be six single-byte characters; any such characters will do.
            if (line.size() < 6 || platform::Cp932ByteLength(line.substr(0, 6)) != 6) {
                Increment(sequenceRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    writeRejection(texts::kTextReasonSequence);
                }
                continue;
            }

            Increment(validLines);
            TakeArea(tail, encoded, area);
            const std::u16string_view piece = TrimLeadingBlanks(area);
            if (IsLevelPrefix(piece)) {
                entryStartLine = lineNumber;
            }
            if (area.empty() || area.back() != u'.') {
                open += piece;
                open += u"  ";
                continue;
            }

            open += piece;
            open.erase(0, open.size() - TrimLeadingBlanks(open).size());
            if (IsLevelPrefix(open)) {
                Increment(acceptedEntries);
                open.back() = u' '; // the period becomes the blank that ends every entry
                entries.WriteLine(open);
                if (logOn) {
                    scratch.clear();
                    AppendAtLeastThreeDigits(scratch, lineNumber);
                    scratch += texts::kTextLineMark;
                    scratch += open;
                    log.WriteLine(scratch);
                }
                // " n " and CR LF, all single bytes, written as bytes.
                char startLine[24] = {' '};
                char* end = std::to_chars(startLine + 1, startLine + 20, entryStartLine).ptr;
                *end++ = ' ';
                *end++ = '\r';
                *end++ = '\n';
                startLines.WriteBytes(
                    std::string_view(startLine, static_cast<std::size_t>(end - startLine)));
            } else {
                Increment(levelRejected);
                state_.ErrorSeen = true;
                if (logOn) {
                    writeRejection(texts::kTextReasonLevel);
                }
            }
            open.clear();
        }
        if (const platform::FileError& error = input.Error()) {
            ThrowFileFailure(error);
        }

        if (logOn && state_.ErrorSeen) {
            log.WriteLine(u"");
            log.WriteLine(texts::kTextStep2RejectHeading);
            std::u16string banner(kBannerStep2);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            platform::TextLineReader copy;
            if (const platform::FileError error = copy.Open(files_, kWorkFile0021)) {
                ThrowFileFailure(error);
            }
            while (copy.ReadRawLine(raw)) {
                log.WriteBytes(raw);
                log.WriteBytes("\r\n");
            }
            if (const platform::FileError& error = copy.Error()) {
                ThrowFileFailure(error);
            }
        }
        if (logOn) {
            std::u16string banner(kBannerStepEnd);
            banner += WidenAscii(clock_.TimeOfDay());
            log.WriteLine(banner);
            const std::int64_t invalid = static_cast<std::int64_t>(ignoredLines) + sequenceRejected;
            WriteCountLine(log, texts::kTextCountAllLines, invalid + validLines);
            WriteCountLine(log, texts::kTextCountValidLines, validLines);
            WriteCountLine(log, texts::kTextCountInvalidLines, invalid);
            WriteCountLine(log, texts::kTextCountEntries, acceptedEntries);
            WriteCountLine(log, texts::kTextCountSequenceRejected, sequenceRejected);
            WriteCountLine(log, texts::kTextCountLevelRejected, levelRejected);
            if (const platform::FileError error = rejected.Close()) {
                ThrowFileFailure(error);
            }
            files_.Remove(kWorkFile0021);
        }

        // An entry that no period closed is dropped without a message.
        input.Close();
        entries.WriteLine(kEndMarker);
        if (const platform::FileError error = entries.Close()) {
            ThrowFileFailure(error);
        }
        startLines.WriteLine(kEndMarker);
        if (const platform::FileError error = startLines.Close()) {
            ThrowFileFailure(error);
        }
        if (logOn) {
            log.WriteLine(u"");
            log.WriteLine(u"");
        }
    } catch (const Step2Failure& failure) {
        EndOnStep2Failure(failure);
    }
}

void Engine::EndOnStep2Failure(const Step2Failure& failure) {
    std::u16string detail = u"( ";
    AppendDecimal(detail, failure.code);
    detail += u" )";
    detail += failure.description;
    if (state_.LogOn) {
        state_.LogFile.WriteLine(texts::kTextUnexpectedError);
        state_.LogFile.WriteLine(detail);
        // The host may end the process at once; what the log holds must be on disk first.
        state_.LogFile.Close();
    }
    std::u16string text(texts::kTextUnexpectedError);
    text += u'\r';
    text += detail;
    host_.ShowMessage(text, MessageIcon::Critical, MessageButtons::Ok);
    impl_->outcome.endProgram = true; // the Start command ends the program
}

} // namespace zembro
