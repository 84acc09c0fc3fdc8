// A file's load under each encoding choice and the count of what it gave, in-process: the
// text zembro-count and the window put before the engine, and the engine's total of it.
#include "cli/CountRun.h"
#include "engine/SourceText.h"
#include "platform/Program.h"
#include "settings/EngineSettings.h"
#include "tests/support/EncodingCases.h"

#include <gtest/gtest.h>
#include <sstream>

namespace zembro {
namespace {

std::string ChoiceName(platform::EncodingChoice choice) {
    return std::string(platform::EncodingChoiceWord(choice));
}

TEST(SourceEncodingCount, EveryFileUnderEveryChoice) {
    const std::u16string header =
        LoadedFileHeaderLine(u"a.cbl", 7) + u"\r\n" + std::u16string(platform::RulerText) + u"\r\n";
    for (const testing::EncodingCase& file : testing::EncodingCases()) {
        for (std::size_t i = 0; i < testing::kEncodingChoices.size(); ++i) {
            const platform::EncodingChoice choice = testing::kEncodingChoices[i];
            const testing::EncodingOutcome& expected = file.outcomes[i];
            SCOPED_TRACE(std::string(file.name) + " read with " + ChoiceName(choice));
            LoadedSourceText loaded =
                BuildLoadedSourceTextFromFile(u"a.cbl", file.bytes, choice, 7);
            EXPECT_EQ(loaded.encoding, expected.encoding);
            EXPECT_EQ(platform::Utf8FromUtf16(loaded.text),
                      platform::Utf8FromUtf16(header + expected.contents));
            std::ostringstream messages;
            const count::CountResult result =
                count::CountSourceText(std::move(loaded.text), EngineOptionsFromSettings({}),
                                       count::CountOutputs{}, messages);
            EXPECT_FALSE(result.failed) << messages.str();
            EXPECT_EQ(result.report.total, expected.total);
            EXPECT_EQ(result.report.errorSeen, expected.rejected);
        }
    }
}

TEST(SourceEncodingCount, DecodedTextCountsAsTheSamePastedText) {
    // The copybook pasted (no header lines) and the copybook loaded from UTF-8 give one total:
    // once decoded, a file's text is counted in code page 932 bytes like any other.
    std::ostringstream messages;
    const count::CountResult pasted =
        count::CountSourceText(testing::kKanjiNameCopybook, EngineOptionsFromSettings({}),
                               count::CountOutputs{}, messages);
    LoadedSourceText loaded = BuildLoadedSourceTextFromFile(
        u"a.cbl", platform::Utf8FromUtf16(testing::kKanjiNameCopybook),
        platform::EncodingChoice::Auto, 7);
    const count::CountResult file = count::CountSourceText(
        std::move(loaded.text), EngineOptionsFromSettings({}), count::CountOutputs{}, messages);
    EXPECT_EQ(pasted.report.total, 7);
    EXPECT_EQ(file.report.total, pasted.report.total);
    EXPECT_FALSE(file.report.errorSeen);
}

} // namespace
} // namespace zembro
