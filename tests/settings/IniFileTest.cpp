/*
 * Exercises the INI reader and writer against real files, largely by comparing whole file contents
 * byte for byte. Each test gets a folder of its own and a clsIniFile pointed at a path in it;
 * PutFile plants bytes past the class, the getters and setters then work through it, and FileBytes
 * shows the result. One object serves many planted files, so it must notice contents that changed
 * since its last call. Failures are injected by pointing pFiles at a wrapper around the disk,
 * which has to be undone before the wrapper is destroyed.
 */
#include "IniTestSupport.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "settings/clsIniFile.h"
#include "tests/support/FailingFiles.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zembro {
namespace {

using testing::FailingFiles;
using testing::FileOperation;

// Double-byte test text: U+691C and U+7D22 take two bytes each in code page 932.
const std::string kKanji = "\u691C\u7D22";
// Mixes double-byte characters with a one-byte blank: 13 bytes in code page 932 but 19 in UTF-8,
// so a value stored unconverted cannot pass for the right one.
const std::string kFontName = "ＭＳ ゴシック";

// Expected bytes come from the platform's own encoder by way of UTF-16, so these tests check that
// text is converted, not the conversion table itself.
std::string Cp932(const std::string& utf8) {
    return platform::EncodeCp932(platform::Utf16FromUtf8(utf8));
}

class IniFileTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        ini_.pFileName = PathOf("Zembro.ini");
    }
    // Writes the bytes exactly as given, so a test can plant line ends, blanks and garbage that
    // mSetString does not produce.
    void PutFile(const std::string& bytes) { WriteBytes(ini_.pFileName, bytes); }
    std::string FileBytes() const { return ReadBytes(ini_.pFileName); }

    clsIniFile ini_;
};

TEST_F(IniFileTest, MissingFileGivesDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(ini_.mGetString("Option", "OptPath", "dflt"), "dflt");
    EXPECT_EQ(ini_.mGetString("Option", "OptPath"), "");
    EXPECT_EQ(ini_.mGetInteger("Option", "OptLinePos1", 7), 7);
    // The reads above must leave no file behind; only a write may create it.
    EXPECT_FALSE(Exists(ini_.pFileName));

    EXPECT_TRUE(ini_.mSetString("Option", "OptLinePos1", "12"));
    EXPECT_EQ(FileBytes(), "[Option]\r\nOptLinePos1=12\r\n");
    EXPECT_EQ(ini_.mGetString("Option", "OptLinePos1", "7"), "12");
}

// The writer does not make folders: with the parent missing, a read still gives the default, but
// the write has to report false.
TEST_F(IniFileTest, MissingFolderGivesDefaultAndFailedWrite) {
    ini_.pFileName = PathOf("no-such-folder/Zembro.ini");
    EXPECT_EQ(ini_.mGetString("Option", "OptPath", "dflt"), "dflt");
    EXPECT_FALSE(ini_.mSetString("Option", "OptPath", "x"));
}

// An empty value and an absent key look the same to a reader that passes a default.
TEST_F(IniFileTest, EmptyValueReadsAsTheDefault) {
    PutFile("[Option]\r\nOptLinePos1=\r\n");
    EXPECT_EQ(ini_.mGetString("Option", "OptLinePos1", "7"), "7");
}

// Writing an empty value does not delete the line, so the key keeps its place in the file for the
// next write.
TEST_F(IniFileTest, EmptyWriteKeepsTheKeyAndReadsAsTheDefault) {
    ASSERT_TRUE(ini_.mSetString("Search", "KeyWord00", "abc"));
    ASSERT_TRUE(ini_.mSetString("Search", "KeyWord00", ""));
    EXPECT_EQ(FileBytes(), "[Search]\r\nKeyWord00=\r\n");
    EXPECT_EQ(ini_.mGetString("Search", "KeyWord00", "X"), "X");
}

TEST_F(IniFileTest, JapaneseValuesAreStoredInCodePage932AndSurvive) {
    ASSERT_TRUE(ini_.mSetString("Option", "TextFontName", kFontName));
    ASSERT_TRUE(ini_.mSetString("Search", "KeyWord00", kKanji + " WK-ABC"));
    EXPECT_EQ(FileBytes(), "[Option]\r\nTextFontName=" + Cp932(kFontName) +
                               "\r\n[Search]\r\nKeyWord00=" + Cp932(kKanji + " WK-ABC") + "\r\n");
    EXPECT_EQ(ini_.mGetString("Option", "TextFontName"), kFontName);
    EXPECT_EQ(ini_.mGetString("Search", "KeyWord00"), kKanji + " WK-ABC");
}

// The limit counts code page 932 bytes although values go in and come out as UTF-8: 127 times
// U+691C is 254 bytes in the file, yet 381 bytes in the string returned.
TEST_F(IniFileTest, LongValuesComeBackCutTo255BytesOnACharacterBoundary) {
    struct Case {
        std::string value;
        std::string expected;
    };
    std::string kanji128;
    std::string kanji127;
    for (int i = 0; i < 128; ++i) {
        kanji128 += "\u691C";
    }
    for (int i = 0; i < 127; ++i) {
        kanji127 += "\u691C";
    }
    const Case cases[] = {
        {std::string(300, 'A'), std::string(255, 'A')},
        {std::string(255, 'B'), std::string(255, 'B')},
        // 1 + 2 * 127 = 255 bytes fit; the 128th character would end at byte 257.
        {"a" + kanji128, "a" + kanji127},
        // 256 bytes: the last character does not fit whole and is dropped, not split.
        {kanji128, kanji127},
    };
    // Each pass overwrites the same key, so after the loop the file holds the last case; the check
    // below relies on kanji128 staying last.
    for (const Case& c : cases) {
        ASSERT_TRUE(ini_.mSetString("S", "K", c.value));
        EXPECT_EQ(ini_.mGetString("S", "K"), c.expected) << c.value.size() << " bytes";
    }
    // The file keeps the whole value; only the reader cuts it.
    EXPECT_EQ(FileBytes(), "[S]\r\nK=" + Cp932(kanji128) + "\r\n");
}

TEST_F(IniFileTest, NamesCompareWithoutLetterCase) {
    PutFile("[option]\r\noptlinepos1=11\r\n[SEARCH]\r\nKeyWord00=abc\r\n");
    EXPECT_EQ(ini_.mGetString("Option", "OptLinePos1"), "11");
    EXPECT_EQ(ini_.mGetString("OPTION", "OPTLINEPOS1"), "11");
    EXPECT_EQ(ini_.mGetString("search", "keyword00"), "abc");
    // The key exists, but under [SEARCH]; a lookup must not run on past the end of its section.
    EXPECT_EQ(ini_.mGetString("Option", "KeyWord00", "none"), "none");

    // A write finds its line in any letter case and then rewrites it with the caller's spelling of
    // the key, while the section header keeps the file's spelling.
    ASSERT_TRUE(ini_.mSetString("Option", "OptLinePos1", "12"));
    ASSERT_TRUE(ini_.mSetString("Search", "KEYWORD00", "x"));
    EXPECT_EQ(FileBytes(), "[option]\r\nOptLinePos1=12\r\n[SEARCH]\r\nKEYWORD00=x\r\n");
}

TEST_F(IniFileTest, DoubleByteNamesCompareExactly) {
    // U+30A2 is 0x83 0x41 and U+30C2 is 0x83 0x61: their second bytes are "A" and "a", which a
    // fold over raw bytes would take for one name.
    const std::string a = "\u30A2";
    PutFile(Cp932("[S]\r\n" + a + "=1\r\n"));
    EXPECT_EQ(ini_.mGetString("S", a), "1");
    EXPECT_EQ(ini_.mGetString("S", "\u30C2", "none"), "none");
}

TEST_F(IniFileTest, ADoubleByteSectionNameEndingIn0x5DIsNotCutThere) {
    // U+042C is 0x84 0x5D: its second byte is "]", which does not close the section name.
    const std::string section = "\u042C";
    ASSERT_TRUE(ini_.mSetString(section, "Key", "1"));
    EXPECT_EQ(FileBytes(), Cp932("[" + section + "]\r\nKey=1\r\n"));
    EXPECT_EQ(ini_.mGetString(section, "Key", "none"), "1");
    // The second write proves the match: had the header been cut at 0x5D, the section would not be
    // found again and a duplicate would be appended.
    ASSERT_TRUE(ini_.mSetString(section, "Key", "2"));
    EXPECT_EQ(FileBytes(), Cp932("[" + section + "]\r\nKey=2\r\n"));
}

// The end of a section is its last line before any blank ones: MainTop and MainWidth land right
// after MainLeft, and the blank line still stands between them and [Option].
TEST_F(IniFileTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd) {
    PutFile("; settings\r\n[Settings]\r\nMainLeft=1\r\n\r\n[Option]\r\nOptLine1=1\r\n");
    ASSERT_TRUE(ini_.mSetString("Settings", "MainTop", "2"));
    ASSERT_TRUE(ini_.mSetString("Option", "OptLine2", "0"));
    ASSERT_TRUE(ini_.mSetString("Search", "KeyWord00", "a"));
    ASSERT_TRUE(ini_.mSetString("Settings", "MainWidth", "3"));
    EXPECT_EQ(FileBytes(),
              "; settings\r\n[Settings]\r\nMainLeft=1\r\nMainTop=2\r\nMainWidth=3\r\n"
              "\r\n[Option]\r\nOptLine1=1\r\nOptLine2=0\r\n[Search]\r\nKeyWord00=a\r\n");
}

// The replaced line is normalised as a whole, so "  OptPath = /a " loses its blanks, while the key
// of the same name under [Other] is untouched.
TEST_F(IniFileTest, ReplacingAValueLeavesEveryOtherLineAsItWas) {
    const std::string before = "junk without equals\r\n[Option]\r\n; comment\r\n  OptPath = /a \r\n"
                               "OptLine1=1\r\n[Other]\r\nOptPath=/other\r\n";
    PutFile(before);
    ASSERT_TRUE(ini_.mSetString("Option", "OptPath", "/b"));
    EXPECT_EQ(FileBytes(), "junk without equals\r\n[Option]\r\n; comment\r\nOptPath=/b\r\n"
                           "OptLine1=1\r\n[Other]\r\nOptPath=/other\r\n");
    EXPECT_EQ(ini_.mGetString("Other", "OptPath"), "/other");
}

TEST_F(IniFileTest, ToleratesGarbageBlanksAndOtherLineEnds) {
    struct Case {
        const char* name;
        std::string file;
    };
    // In the garbage row a lone "[" must not swallow the header that follows it, and "]]" must not
    // end [Option], since OptLine1 is read from after it.
    const Case cases[] = {
        {"LF only", "[Option]\nOptPath=/p\nOptLine1=0\n"},
        {"CR only", "[Option]\rOptPath=/p\rOptLine1=0"},
        {"blanks around names and =", "  [ Option ]  \r\n\t OptPath \t=  /p  \r\nOptLine1 = 0\r\n"},
        {"garbage lines", "\x01\x02garbage\r\n[\r\n=novalue\r\n[Option]\r\nnonsense\r\n"
                          "OptPath=/p\r\n]]\r\nOptLine1=0\r\n"},
        {"no line end at the end", "[Option]\r\nOptPath=/p\r\nOptLine1=0"},
    };
    for (const Case& c : cases) {
        PutFile(c.file);
        EXPECT_EQ(ini_.mGetString("Option", "OptPath"), "/p") << c.name;
        EXPECT_EQ(ini_.mGetString("Option", "OptLine1"), "0") << c.name;
        // For files with no final line end the writer has to end the last line first, or the new
        // key would run on from the value "0".
        ASSERT_TRUE(ini_.mSetString("Option", "OptLine2", "1")) << c.name;
        EXPECT_EQ(ini_.mGetString("Option", "OptLine2"), "1") << c.name;
        EXPECT_EQ(ini_.mGetString("Option", "OptPath"), "/p") << c.name;
    }
}

// A value is cut at its first line break. Stored whole, the rest of this one would be read back as
// a section and key of its own.
TEST_F(IniFileTest, ALineBreakInAValueCannotAddLinesToTheFile) {
    ASSERT_TRUE(ini_.mSetString("Search", "KeyWord00", "abc\r\n[Option]\r\nOptLine1=0"));
    EXPECT_EQ(FileBytes(), "[Search]\r\nKeyWord00=abc\r\n");
    EXPECT_EQ(ini_.mGetString("Option", "OptLine1", "none"), "none");
}

TEST_F(IniFileTest, FailedWritesKeepTheOldFile) {
    const std::string before = "[Option]\r\nOptLine1=1\r\n";
    struct Case {
        const char* name;
        FileOperation operation;
        // Whether the call that fails is on the new file beside the target or not.
        bool onTemporaryFile;
    };
    // The last case matters most for other settings: an existing file that cannot be read must
    // stop the write, not count as empty and be replaced by a single key.
    const Case cases[] = {
        {"temporary file cannot be created", FileOperation::Open, true},
        {"disk full while writing", FileOperation::Write, true},
        {"rename refused", FileOperation::Rename, false},
        {"existing file cannot be read", FileOperation::Read, false},
    };
    for (const Case& c : cases) {
        PutFile(before);
        const std::string target = ini_.pFileName;
        FailingFiles files(platform::DiskPaths());
        // The rule returns an errno to fail a call and 0 to let it through. The temporary file is
        // told by its name, so the writer must build that name by adding to the full target path.
        files.SetRule([&](std::string_view path, FileOperation operation) {
            const bool isTemporary = path != target && path.starts_with(target);
            return (operation == c.operation && isTemporary == c.onTemporaryFile) ? ENOSPC : 0;
        });
        ini_.pFiles = &files;
        EXPECT_FALSE(ini_.mSetString("Option", "OptLine1", "0")) << c.name;
        // The wrapper dies with this pass, so the real disk is put back before the pointer would
        // dangle.
        ini_.pFiles = &platform::DiskPaths();
        EXPECT_EQ(FileBytes(), before) << c.name;
    }
}

// Many values written in one replace give the file byte for byte what as many single writes
// give: the same places for new keys and sections, the same cuts, the same line ends.
// A Zembro.ini the user may not write is never replaced, though the folder would let the
// rename through. The writer runs as another user when the test runs as root, since root may
// write any file.
TEST_F(IniFileTest, AReadOnlyFileIsNotReplaced) {
    const std::string before = "[Option]\r\nOptLinePos1=7\r\n";
    PutFile(before);
    ASSERT_EQ(::chmod(ini_.pFileName.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(folder_.c_str(), 0777), 0); // anyone may make and rename files here
    // The write runs in a child because giving up root cannot be undone in the test process; the
    // outcome comes back as the exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, changing the group would be
        // refused.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(10);
        }
        if (::access(ini_.pFileName.c_str(), W_OK) == 0) {
            ::_exit(11); // the file could be written: the case is not the one meant
        }
        clsIniFile ini;
        ini.pFileName = ini_.pFileName;
        ::_exit(ini.mSetString("Option", "OptLinePos1", "12") ? 12 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no other user, 11: writable, 12: replaced";
    EXPECT_EQ(FileBytes(), before);
    ::chmod(folder_.c_str(), 0700);
}

TEST_F(IniFileTest, ManyValuesInOneWriteGiveWhatSingleWritesGive) {
    // The entries are meant to collide, so list order counts: OptLine1 gets 0, then 1 under the
    // spelling OPTLINE1, and the later one must win. An empty value, a line break, an over-long
    // value and an unknown section are mixed in.
    const std::vector<IniValue> values = {
        {"Settings", "MainLeft", "1"},         {"Option", "OptLine1", "0"},
        {"option", "OPTLINE1", "1"},           {"Search", "KeyWord00", kKanji},
        {"Option", "TextFontName", kFontName}, {"New", "Key", "a\r\nb"},
        {"Settings", "MainTop", ""},           {"Search", "KeyWord00", std::string(300, 'x')},
    };
    const std::string starts[] = {
        "",
        "; settings\r\n[Settings]\r\nMainLeft=9\r\n\r\n[Option]\r\nOptLine1=1\r\n",
        "[Option]\nOptPath=/p\nOptLine1=0",
        "junk\r[Search]\r\n  KeyWord00 = old \r\n[Other]\r\n",
    };
    for (const std::string& start : starts) {
        PutFile(start);
        for (const IniValue& value : values) {
            ASSERT_TRUE(ini_.mSetString(value.section, value.key, value.value));
        }
        const std::string oneByOne = FileBytes();
        // Both ways must begin from the same bytes; the result of the single writes is the
        // expected value, so none is spelled out here.
        PutFile(start);
        ASSERT_TRUE(ini_.mSetStrings(values));
        EXPECT_EQ(FileBytes(), oneByOne) << start;
    }
}

// Digits are read up to the first other character, so "12abc" is 12 and "abc" is 0, not the
// default. The default comes back for an empty value, a missing key or a number outside -32768 to
// 32767.
TEST_F(IniFileTest, ReadsTheLeadingDecimalNumberAsA16BitInteger) {
    struct Case {
        const char* value;
        std::int16_t expected;
        // False only for a number out of range; an empty value or text without digits still counts
        // as ok.
        bool ok;
    };
    const Case cases[] = {
        {"12", 12, true},       {"-5", -5, true},         {"+8", 8, true},
        {"12abc", 12, true},    {"abc", 0, true},         {"", -1, true},
        {"32767", 32767, true}, {"-32768", -32768, true}, {"32768", -1, false},
        {"-32769", -1, false},  {"40000", -1, false},     {"99999999999999", -1, false},
    };
    for (const Case& c : cases) {
        PutFile(std::string("[S]\r\nK=") + c.value + "\r\n");
        // Starts as the opposite of what is expected, so a flag that is never set fails the check.
        bool ok = !c.ok;
        EXPECT_EQ(ini_.mGetInteger("S", "K", -1, &ok), c.expected) << c.value;
        EXPECT_EQ(ok, c.ok) << c.value;
    }
    bool ok = false;
    EXPECT_EQ(ini_.mGetInteger("S", "Missing", 42, &ok), 42);
    EXPECT_TRUE(ok);
}

} // namespace
} // namespace zembro
