#include "engine/Step2Lines.h"

#include "engine/EngineImpl.h"
#include "engine/EngineTexts.h"
#include "engine/PicSize.h"
#include "platform/ByteScan.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextRules.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zembro {

LineKind ClassifyLine(std::u16string_view line, std::size_t startIndex) {
    const std::u16string_view tail =
        line.size() > startIndex ? line.substr(startIndex) : std::u16string_view();
    if (line == platform::RulerText || tail.empty() || tail[0] == u'*') {
        return LineKind::Ignored;
    }
    if (tail[0] != u' ') {
        return LineKind::IndicatorRejected;
    }
    // The sequence area must be six single-byte characters; any such characters will do.
    if (line.size() < 6 || platform::Cp932ByteLength(line.substr(0, 6)) != 6) {
        return LineKind::SequenceRejected;
    }
    return LineKind::Valid;
}

LineKind ClassifyLine(std::string_view asciiLine, std::size_t startIndex) {
    static constexpr auto kRuler = [] {
        std::array<char, platform::RulerText.size()> bytes{};
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(platform::RulerText[i]);
        }
        return bytes;
    }();
    const std::string_view tail =
        asciiLine.size() > startIndex ? asciiLine.substr(startIndex) : std::string_view();
    if (asciiLine == std::string_view(kRuler.data(), kRuler.size()) || tail.empty() ||
        tail[0] == '*') {
        return LineKind::Ignored;
    }
    if (tail[0] != ' ') {
        return LineKind::IndicatorRejected;
    }
    // Six ASCII characters are six single-byte characters.
    return asciiLine.size() < 6 ? LineKind::SequenceRejected : LineKind::Valid;
}

std::optional<LineKind> ClassifyByLeadingAscii(std::string_view rawLine, std::size_t startIndex) {
    if (platform::AsciiPrefixLength(rawLine.substr(0, startIndex + 1)) <= startIndex ||
        rawLine[startIndex] == ' ') {
        return std::nullopt;
    }
    // No byte from 0x80 up decodes to ASCII, so the line is not the ruler.
    return rawLine[startIndex] == '*' ? LineKind::Ignored : LineKind::IndicatorRejected;
}

std::string_view TakeArea(std::string_view asciiTail) {
    const std::string_view area = asciiTail.substr(0, kAreaBytes);
    return area.substr(0, platform::LengthWithoutTrailingBlanks(area));
}

void TakeArea(std::u16string_view tail, std::string& area) {
    // Cut by the bytes the entry is written in. A decoded line encodes and decodes back to
    // itself, so these are also the bytes of the area cut as text; a blank is never the
    // second byte of a character.
    area.clear();
    platform::AppendCp932(tail, area);
    area.resize(platform::Cp932CutLength(area, kAreaBytes));
    area.resize(platform::LengthWithoutTrailingBlanks(area));
}

namespace {

// The area from its first non-blank byte, as most areas begin with the blanks of their
// indentation.
std::string_view SkipLeadingBlanks(std::string_view area) {
    return area.substr(platform::LeadingBlankCount(area));
}

} // namespace

EntryJoiner::Step EntryJoiner::Add(std::string_view area, std::int32_t lineNumber) {
    if (closed_) {
        open_.clear();
        closed_ = false;
    }
    const std::string_view piece = SkipLeadingBlanks(area);
    const bool levelFirst = IsLevelPrefix(piece);
    if (levelFirst) {
        startLine_ = lineNumber;
    }
    if (area.empty() || area.back() != '.') {
        open_ += piece;
        open_ += "  ";
        return Step::Open;
    }
    closed_ = true;
    if (open_.empty()) {
        // An entry on one line: the piece is the whole entry.
        body_ = piece.substr(0, piece.size() - 1);
        return levelFirst ? Step::Entry : Step::LevelRejected;
    }
    open_ += piece;
    // The lines before may all have been blank.
    open_.erase(0, open_.size() - SkipLeadingBlanks(open_).size());
    if (!IsLevelPrefix(open_)) {
        return Step::LevelRejected;
    }
    body_ = std::string_view(open_).substr(0, open_.size() - 1);
    return Step::Entry;
}

namespace {

// A count line: label, the count grouped by thousands right-aligned in 8, " ) 行".
std::u16string CountLine(std::u16string_view label, std::int64_t count) {
    std::u16string line(label);
    line += AlignRight(FormatGrouped(count), 8);
    line += texts::kTextCountTail;
    return line;
}

} // namespace

Step2LogCounts LogCounts(const Step2Counts& counts) {
    const std::int64_t invalid =
        static_cast<std::int64_t>(counts.ignored) + counts.sequenceRejected;
    return {invalid + counts.valid,  counts.valid,        invalid, counts.entries,
            counts.sequenceRejected, counts.levelRejected};
}

std::array<std::u16string, 6> CountReportLines(const Step2LogCounts& counts) {
    return {
        CountLine(texts::kTextCountAllLines, counts.all),
        CountLine(texts::kTextCountValidLines, counts.valid),
        CountLine(texts::kTextCountInvalidLines, counts.invalid),
        CountLine(texts::kTextCountEntries, counts.entries),
        CountLine(texts::kTextCountSequenceRejected, counts.sequenceRejected),
        CountLine(texts::kTextCountLevelRejected, counts.levelRejected),
    };
}

} // namespace zembro
