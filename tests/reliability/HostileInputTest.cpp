// Input the program should never meet: binary files, broken code page 932, huge lines, a
// period that never comes, sizes beyond 32 bits, the deepest nesting, garbage settings. Each
// run ends normally with a sound result or a message; no size wraps silently.
#include "engine/Engine.h"
#include "platform/Cp932.h"
#include "platform/SourceEncoding.h"
#include "reliability/ReliabilitySupport.h"
#include "settings/EngineSettings.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"
#include "tests/support/FakeSettingsWindow.h"
#include "tests/support/LineBreaks.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace zembro::reliability {
namespace {

using testing::CountLineBreaks;

struct CountOutcome {
    std::int32_t total = 0;
    bool errorSeen = false;
    bool programEnded = false;
    std::u16string text;
    std::u16string status;
    std::size_t messages = 0;
};

class HostileInput : public FolderTest {
protected:
    CountOutcome Count(const std::u16string& source, const AppSettings& settings = {}) {
        RecordingHost host;
        host.sourceText = source;
        FixedClock clock;
        platform::DiskFiles files(folder_);
        Engine engine(host, EngineOptionsFromSettings(settings), files, clock);
        const CountReport run = engine.StartCount();
        CountOutcome outcome{run.total,
                             run.errorSeen,
                             run.endProgram,
                             host.sourceText,
                             host.statusTexts.empty() ? std::u16string() : host.statusTexts.back(),
                             host.messages.size()};
        // Whatever came in, a normal end leaves no work file and a total that is not negative.
        EXPECT_FALSE(outcome.programEnded);
        EXPECT_GE(outcome.total, 0);
        EXPECT_TRUE(WorkFilesLeft().empty());
        EXPECT_EQ(outcome.status.rfind(u"Total  ", 0), 0u);
        if (source.find(u'\0') == std::u16string::npos) {
            EXPECT_EQ(CountLineBreaks(outcome.text), CountLineBreaks(source));
        }
        return outcome;
    }
};

std::u16string Decode(std::string_view bytes) {
    return platform::DecodeCp932(bytes);
}

TEST_F(HostileInput, BinaryFileCountsWithoutHarm) {
    // Every byte value, many times over, with line ends scattered through it.
    std::string bytes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>(seed >> 24);
    }
    const CountOutcome outcome = Count(Decode(bytes));
    EXPECT_TRUE(outcome.errorSeen); // such lines are rejected, and the warning says so
}

TEST_F(HostileInput, BinaryFileWithNulBytesEndsNormally) {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) {
        bytes += static_cast<char>(i % 256);
    }
    Count(Decode(bytes));
}

TEST_F(HostileInput, InvalidCp932SequencesCountAsSingleBytes) {
    // Lead bytes without a trail byte, and bytes no table holds, in a literal and in a comment.
    const std::string bytes = "000010 01  A.\r\n"
                              "000020     03  B PIC X(5) VALUE '\x81 \x9F'.\r\n"
                              "000030*    \xFC\x20\x85\x40\xA0\x80\xFD\xFE\xFF\r\n"
                              "000040     03  C PIC X(3) VALUE '\x81'.";
    const CountOutcome outcome = Count(Decode(bytes));
    EXPECT_EQ(outcome.total, 8);
    EXPECT_FALSE(outcome.errorSeen);
}

TEST_F(HostileInput, BrokenCharacterInTheSequenceAreaIsOneByte) {
    // A byte that does not decode stands for one byte, so the line is no double-byte line.
    const CountOutcome outcome = Count(Decode("\x81\x20"
                                              "0010 01  A PIC X(7)."));
    EXPECT_EQ(outcome.total, 7);
}

TEST_F(HostileInput, OneMegabyteLineIsCutToTheArea) {
    for (const std::u16string& filler :
         {std::u16string(1 << 20, u'X'), std::u16string(1 << 19, u'\u6F22')}) {
        // The filler starts in column 73, beyond the area that Step 2 reads.
        std::u16string first = u"000010 01  A PIC X(5).";
        first.resize(72, u' ');
        const CountOutcome outcome = Count(first + filler + u"\r\n000020 01  B PIC X(2).");
        EXPECT_EQ(outcome.total, 7);
        // The listing line is cut to 72 bytes and gets its position field.
        const std::u16string listed = outcome.text.substr(0, outcome.text.find(u'\r'));
        EXPECT_EQ(listed, first + u"         1");
    }
}

TEST_F(HostileInput, TwoHundredThousandLinesWithoutAPeriod) {
    std::u16string source = u"000010 01  A PIC X(5)";
    for (int i = 0; i < 200000; ++i) {
        source += u"\r\n000020     VALUE 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' 'ABCDEFGHIJKLMNOPQRST'";
    }
    // The entry is never closed, so it is dropped without a message.
    const CountOutcome outcome = Count(source);
    EXPECT_EQ(outcome.total, 0);
    EXPECT_FALSE(outcome.errorSeen);
    EXPECT_EQ(outcome.messages, 0u);
}

struct SizeCase {
    const char* label;
    std::u16string_view source;
    std::int32_t total; // when the count fits 32 bits
    bool beyond32Bits;  // the count must say so
};

void PrintTo(const SizeCase& size, std::ostream* out) {
    *out << size.label;
}

class Beyond32Bits : public HostileInput, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(Beyond32Bits, IsReportedNeverWrapped) {
    const SizeCase& size = GetParam();
    const CountOutcome outcome = Count(std::u16string(size.source));
    if (size.beyond32Bits) {
        EXPECT_TRUE(outcome.errorSeen || outcome.messages > 0) << "overflow passed silently";
        EXPECT_TRUE(outcome.errorSeen);
    } else {
        EXPECT_EQ(outcome.total, size.total);
        EXPECT_FALSE(outcome.errorSeen);
    }
}

const SizeCase kSizeCases[] = {
    {"largest_repeat", u"000010 01  A PIC X(2147483647).", 2147483647, false},
    {"repeat_2_31", u"000010 01  A PIC X(2147483648).", 0, true},
    {"repeat_2_32", u"000010 01  A PIC X(4294967296).", 0, true},
    {"repeat_2_32_plus_5", u"000010 01  A PIC X(4294967301).", 0, true},
    {"repeat_20_digits", u"000010 01  A PIC X(99999999999999999999).", 0, true},
    {"repeat_sum", u"000010 01  A PIC X(2147483647)X(1).", 0, true},
    {"double_byte", u"000010 01  A PIC N(1073741824).", 0, true},
    {"packed", u"000010 01  A PIC 9(4294967296) COMP-3.", 0, true},
    {"elementary_occurs_2_32", u"000010 01  A PIC X OCCURS 4294967296.", 0, true},
    {"elementary_occurs_product", u"000010 01  A PIC X(65536) OCCURS 65536.", 0, true},
    {"group_occurs_product",
     u"000010 01  T.\r\n000020     05  R OCCURS 100000.\r\n000030         10  F PIC X(100000).", 0,
     true},
    {"records_sum", u"000010 01  A PIC X(2147483647).\r\n000020 01  B PIC X(1).", 0, true},
    {"largest_sum", u"000010 01  A PIC X(2147483646).\r\n000020 01  B PIC X(1).", 2147483647,
     false},
};

INSTANTIATE_TEST_SUITE_P(Sizes, Beyond32Bits, ::testing::ValuesIn(kSizeCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Levels 01 to 49 stepping by one, the elementary item at the bottom.
std::u16string NestedGroups(std::u16string_view occurs, int occursFrom, int occursTo) {
    std::u16string source;
    for (int level = 1; level <= 49; ++level) {
        std::string line = "000010 ";
        line +=
            std::to_string(level / 10) + std::to_string(level % 10) + "  G" + std::to_string(level);
        if (level == 49) {
            line += " PIC X(3)";
        } else if (level >= occursFrom && level <= occursTo) {
            line += platform::Utf8FromUtf16(occurs);
        }
        line += ".\r\n";
        source += platform::Utf16FromUtf8(line);
    }
    return source;
}

TEST_F(HostileInput, FortyNineNestedGroups) {
    EXPECT_EQ(Count(NestedGroups(u"", 0, 0)).total, 3);
    // Every group a table of one: 47 nested walks.
    const CountOutcome once = Count(NestedGroups(u" OCCURS 1", 2, 48));
    EXPECT_EQ(once.total, 3);
    EXPECT_FALSE(once.errorSeen);
    // Ten tables of two: 3 × 1024.
    EXPECT_EQ(Count(NestedGroups(u" OCCURS 2", 39, 48)).total, 3072);
    // Forty-seven tables of two: 3 × 2^47 bytes, far beyond 32 bits.
    const CountOutcome deep = Count(NestedGroups(u" OCCURS 2", 2, 48));
    EXPECT_TRUE(deep.errorSeen);
}

// A name that holds line ends: in the header line of a loaded file a CR would start a line of
// its own, counted as source, and in the batch list a line of its own. Both get it escaped.
TEST_F(HostileInput, ControlCharactersOfAFileNameStayOutOfTheTextAndTheList) {
    const std::string name = PathOf("a\r000010 01  EVIL PIC X(100).\r\n\t.cbl");
    WriteBytes(name, "000010 01  A PIC X(3).\r\n");
    const std::string home = PathOf("home");
    std::filesystem::create_directories(home);
    const std::string command = "ZEMBRO_HOME='" + home + "' QT_QPA_PLATFORM=offscreen '" +
                                std::string(ZEMBRO_PROGRAM) + "' '" + name +
                                "' /NOMSG >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadBytes(home + "/ZembroList.txt"),
              PathOf("a\\x0D000010 01  EVIL PIC X(100).\\x0D\\x0A\\x09.cbl") + ",3\r\n");
    EXPECT_EQ(platform::DecodeFileNameForDisplay("a\r\n\t\x7f\xc2\x85\xe2\x80\xa8.cbl"),
              u"a\\x0D\\x0A\\x09\\x7F\\x85\\u2028.cbl");
    EXPECT_EQ(platform::DecodeFileNameForDisplay("\x8c\xda\x8b\x71\x81.cbl"), u"顧客\uFFFD.cbl");
}

using RecordingSettingsWindow = testing::FakeSettingsWindow;

TEST_F(HostileInput, GarbageSettingsFileLoadsDefaultsAndSavesCleanly) {
    std::string garbage;
    std::uint32_t seed = 99;
    for (int i = 0; i < 256 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        garbage += static_cast<char>(seed >> 24);
    }
    const std::string iniPath = PathOf("Zembro.ini");
    WriteBytes(iniPath, garbage);

    RecordingSettingsWindow window;
    AppSettings settings;
    LoadSettings(window, settings, iniPath, folder_);
    EXPECT_EQ(settings.OptLinePos1, 7);
    EXPECT_EQ(settings.OptLinePos2, 73);
    EXPECT_EQ(settings.FunkKey0, "F3");
    EXPECT_EQ(window.width, 9000);

    // A save over the garbage makes every key readable again.
    settings.OptLinePos1 = 11;
    window.history = {"PIC"};
    SaveSettings(window, settings, iniPath);
    RecordingSettingsWindow reloaded;
    AppSettings again;
    LoadSettings(reloaded, again, iniPath, folder_);
    EXPECT_EQ(again.OptLinePos1, 11);
    EXPECT_EQ(reloaded.history, std::vector<std::string>{"PIC"});
}

TEST_F(HostileInput, TenThousandSectionsStillReadAndWrite) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) {
        bytes += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\n";
    }
    bytes += "[Option]\r\nOptLinePos1=9\r\n";
    const std::string iniPath = PathOf("Zembro.ini");
    WriteBytes(iniPath, bytes);

    clsIniFile ini;
    ini.pFileName = iniPath;
    EXPECT_EQ(ini.mGetString("Section9999", "Key"), "9999");
    EXPECT_EQ(ini.mGetString("section5000", "KEY"), "5000");
    EXPECT_EQ(ini.mGetString("Option", "OptLinePos1"), "9");
    RecordingSettingsWindow window;
    AppSettings settings;
    LoadSettings(window, settings, iniPath, folder_);
    EXPECT_EQ(settings.OptLinePos1, 9);

    // A write keeps every other section.
    EXPECT_TRUE(ini.mSetString("Section5000", "Key", "changed"));
    EXPECT_EQ(ini.mGetString("Section5000", "Key"), "changed");
    EXPECT_EQ(ini.mGetString("Section4999", "Key"), "4999");
    EXPECT_EQ(ini.mGetString("Section9999", "Key"), "9999");
}

TEST_F(HostileInput, OverlongSettingsValuesReadBackCut) {
    const std::string iniPath = PathOf("Zembro.ini");
    WriteBytes(iniPath, "[Option]\r\nTextFontName=" + std::string(1 << 20, 'F') +
                            "\r\nOptLinePos1=" + std::string(5000, '9') + "\r\n");
    clsIniFile ini;
    ini.pFileName = iniPath;
    EXPECT_EQ(ini.mGetString("Option", "TextFontName"), std::string(255, 'F'));
    RecordingSettingsWindow window;
    AppSettings settings;
    LoadSettings(window, settings, iniPath, folder_);
    EXPECT_EQ(settings.OptLinePos1, 7); // beyond 16 bits: the default
}

} // namespace
} // namespace zembro::reliability
