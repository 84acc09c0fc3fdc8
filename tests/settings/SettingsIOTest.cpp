/*
 * Follows settings on their way between the INI file, the AppSettings record, the window and the
 * engine's options. Tests typically plant a file or fill a fake window and a record, call
 * LoadSettings or SaveSettings, and then compare the record, the window or the raw bytes. The
 * window carries its place, the search bar and the search history, while the record carries the
 * option values, so a round trip has to check both. A further group disturbs the save with write
 * errors, kills, links and oversized files, where the old file must stay whole. The last tests
 * cover plain conversions that need no folder.
 */
#include "settings/SettingsIO.h"

#include "IniTestSupport.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "settings/EngineSettings.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/FakeSettingsWindow.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zembro {
namespace {

// Must equal both the font the fake source box starts with and the one in a default AppSettings:
// the first-run test relies on the former, the whole-file test on the latter.
const std::string kFontName = "ＭＳ ゴシック";
// Its UTF-8 and code page 932 bytes differ, so a value written without conversion shows up in a
// byte comparison.
const std::string kKanji = "\u691C\u7D22";

// Turns the UTF-8 used in memory into the bytes expected in the file.
std::string Cp932(const std::string& utf8) {
    return platform::EncodeCp932(platform::Utf16FromUtf8(utf8));
}

using FakeWindow = testing::FakeSettingsWindow;

// The test folder plays the program folder, and the settings path is derived from it by
// SettingsFilePath.
class SettingsIOTest : public testing::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        iniPath_ = SettingsFilePath(folder_);
    }
    // Loads into a record that starts with wrong values. What belongs to the window goes to the
    // window passed in, so callers check both that and the returned record.
    AppSettings Load(FakeWindow& window) {
        AppSettings settings;
        settings.OptLinePos1 = 0; // proves that loading sets every field
        settings.TextFontName = "stale";
        // The folder passed after the path is the one that comes back as OptPath when the file
        // names none.
        LoadSettings(window, settings, iniPath_, folder_);
        return settings;
    }
    void PutIni(const std::string& bytes) { WriteBytes(iniPath_, bytes); }

    std::string iniPath_;
};

// A trailing slash on the folder must not be doubled.
TEST(SettingsFilePathTest, IsZembroIniInTheProgramFolder) {
    EXPECT_EQ(SettingsFilePath("/opt/zembro"), "/opt/zembro/Zembro.ini");
    EXPECT_EQ(SettingsFilePath("/opt/zembro/"), "/opt/zembro/Zembro.ini");
}

// With no file, values come from three places: fixed defaults for the options, the source box for
// the font and colours, and the window itself for its place.
TEST_F(SettingsIOTest, FirstRunTakesTheDefaultsAndTheWindowsCurrentValues) {
    FakeWindow window;
    const AppSettings settings = Load(window);

    EXPECT_TRUE(settings.OptLine1);
    EXPECT_TRUE(settings.OptLine2);
    EXPECT_EQ(settings.OptPath, folder_);
    EXPECT_EQ(settings.OptLinePos1, 7);
    EXPECT_EQ(settings.OptLinePos2, 73);
    EXPECT_TRUE(settings.OptColCalc);
    EXPECT_TRUE(settings.OptDropCalc);
    EXPECT_TRUE(settings.OptCOMEPos);
    EXPECT_EQ(settings.OptCountRules, 0); // an older file without the key: classic rules
    EXPECT_FALSE(settings.TextFontBold);
    EXPECT_FALSE(settings.TextFontItalic);
    EXPECT_EQ(settings.TextFontName, kFontName);
    EXPECT_EQ(settings.TextFontSize, 9);
    EXPECT_FALSE(settings.TextFontStrikethru);
    EXPECT_FALSE(settings.TextFontUnderline);
    // Colours are kept as the decimal text of a signed 32-bit number: -2147483640 has the bit
    // pattern 0x80000008.
    EXPECT_EQ(settings.TextForeColor, "-2147483640");
    EXPECT_EQ(settings.PicBackColor, "-2147483633");
    EXPECT_EQ(settings.FunkKey0, "F3");
    EXPECT_EQ(settings.FunkKey1, "F2");
    // Loading must not create the file; that is left to the first save.
    EXPECT_FALSE(Exists(iniPath_));

    // The order is checked as well as the calls. The window is handed its own current place even
    // without a file, and ApplySearchKeys comes last, once the history is settled.
    const std::vector<std::string> expectedCalls = {"SetLeft 1000",          "SetTop 2000",
                                                    "SetWidth 9000",         "SetHeight 7000",
                                                    "SetSearchBarChecked 1", "ApplySearchKeys"};
    EXPECT_EQ(window.calls, expectedCalls);
}

TEST_F(SettingsIOTest, FontDefaultsFollowTheSourceBox) {
    FakeWindow window;
    // These become the defaults for the font keys. The colours turn into decimal text: 0x00FF0000
    // is 255 * 65536 = 16711680, and the marker colour 0x000000FF becomes PicBackColor 255.
    window.format = {true, true, "IPAGothic", 12, true, true, 0x00FF0000};
    window.markerColour = 0x000000FF;
    const AppSettings settings = Load(window);
    EXPECT_TRUE(settings.TextFontBold);
    EXPECT_TRUE(settings.TextFontItalic);
    EXPECT_EQ(settings.TextFontName, "IPAGothic");
    EXPECT_EQ(settings.TextFontSize, 12);
    EXPECT_TRUE(settings.TextFontStrikethru);
    EXPECT_TRUE(settings.TextFontUnderline);
    EXPECT_EQ(settings.TextForeColor, "16711680");
    EXPECT_EQ(settings.PicBackColor, "255");
}

// One stored value per row and what loading makes of it. The fake source box is bold, so a
// truth key that falls back reads true.
TEST_F(SettingsIOTest, ValuesLoadInTheFormOfTheirKey) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
        // Takes both the record and the window, because keys such as OptSearch and MainLeft end up
        // only in the window.
        std::function<bool(const AppSettings&, const FakeWindow&)> holds;
        const char* expectation;
    };
    using S = const AppSettings&;
    using W = const FakeWindow&;
    // Numbers round half to even before they are used. OptSearch shows the bar for 1 only, so 1.5
    // becomes 2 and hides it, whereas OptLine1 and OptLine2 take 2 and -1 as true. OptColCalc at
    // 0.4 rounds to 0 and is false.
    const Case cases[] = {
        {"Option", "OptLinePos1", "", [](S s, W) { return s.OptLinePos1 == 7; }, "empty is 7"},
        {"Option", "OptLinePos1", "12", [](S s, W) { return s.OptLinePos1 == 12; }, "12"},
        {"Option", "OptLinePos1", "12.5", [](S s, W) { return s.OptLinePos1 == 12; },
         "half down to even"},
        {"Option", "OptLinePos1", "13.5", [](S s, W) { return s.OptLinePos1 == 14; },
         "half up to even"},
        {"Option", "OptLinePos1", "0", [](S s, W) { return s.OptLinePos1 == 0; }, "no range test"},
        {"Option", "OptLinePos2", "200", [](S s, W) { return s.OptLinePos2 == 200; },
         "no range test"},
        {"Option", "OptLinePos1", "abc", [](S s, W) { return s.OptLinePos1 == 7; },
         "text falls back"},
        {"Option", "OptLinePos1", "40000", [](S s, W) { return s.OptLinePos1 == 7; },
         "overflow falls back"},
        {"Option", "OptSearch", "2", [](S, W w) { return !w.searchBar; }, "2 hides"},
        {"Option", "OptSearch", "0", [](S, W w) { return !w.searchBar; }, "0 hides"},
        {"Option", "OptSearch", "1.5", [](S, W w) { return !w.searchBar; }, "1.5 hides"},
        {"Option", "OptSearch", "1", [](S, W w) { return w.searchBar; }, "1 shows"},
        {"Option", "OptSearch", "01", [](S, W w) { return w.searchBar; }, "01 shows"},
        {"Option", "OptSearch", "1.0", [](S, W w) { return w.searchBar; }, "1.0 shows"},
        {"Option", "OptSearch", "abc", [](S, W w) { return w.searchBar; },
         "text falls back: shown"},
        {"Option", "OptLine1", "2", [](S s, W) { return s.OptLine1; }, "2 shows the line"},
        {"Option", "OptLine1", "0", [](S s, W) { return !s.OptLine1; }, "0 hides the line"},
        {"Option", "OptLine2", "-1", [](S s, W) { return s.OptLine2; }, "-1 is true"},
        {"Option", "OptColCalc", "0.4", [](S s, W) { return !s.OptColCalc; }, "0.4 rounds to 0"},
        {"Option", "OptDropCalc", "x", [](S s, W) { return s.OptDropCalc; }, "text falls back"},
        {"Option", "OptCOMEPos", "70000", [](S s, W) { return s.OptCOMEPos; },
         "overflow falls back"},
        {"Option", "OptCountRules", "1", [](S s, W) { return s.OptCountRules == 1; },
         "1: compiler rules"},
        {"Option", "OptCountRules", "0", [](S s, W) { return s.OptCountRules == 0; },
         "0: classic rules"},
        {"Option", "OptCountRules", "abc", [](S s, W) { return s.OptCountRules == 0; },
         "text falls back to classic"},
        {"Option", "OptCountRules", "", [](S s, W) { return s.OptCountRules == 0; },
         "empty falls back to classic"},
        {"Option", "TextFontBold", "1", [](S s, W) { return s.TextFontBold; }, "1 is true"},
        {"Option", "TextFontBold", "False", [](S s, W) { return !s.TextFontBold; }, "False"},
        {"Option", "TextFontBold", "fALSE", [](S s, W) { return !s.TextFontBold; }, "any case"},
        {"Option", "TextFontBold", "0", [](S s, W) { return !s.TextFontBold; }, "0 is false"},
        {"Option", "TextFontBold", "yes", [](S s, W) { return s.TextFontBold; }, "falls back"},
        {"Option", "TextFontItalic", "TRUE", [](S s, W) { return s.TextFontItalic; }, "TRUE"},
        {"Option", "TextFontUnderline", "5", [](S s, W) { return s.TextFontUnderline; }, "5"},
        {"Option", "TextFontSize", "11", [](S s, W) { return s.TextFontSize == 11; }, "11"},
        {"Option", "TextFontSize", "big", [](S s, W) { return s.TextFontSize == 9; }, "falls back"},
        {"Option", "TextForeColor", "255", [](S s, W) { return s.TextForeColor == "255"; }, "text"},
        {"Option", "FunkKey0", "Shift + F4", [](S s, W) { return s.FunkKey0 == "Shift + F4"; },
         "text"},
        {"Option", "FunkKey1", "Ctrl", [](S s, W) { return s.FunkKey1 == "Ctrl"; }, "any text"},
        {"Option", "OptEncoding", "utf-8",
         [](S s, W) { return s.OptEncoding == platform::EncodingChoice::Utf8; }, "utf-8"},
        {"Option", "OptEncoding", "CP932",
         [](S s, W) { return s.OptEncoding == platform::EncodingChoice::Cp932; }, "any case"},
        {"Option", "OptEncoding", "latin-1",
         [](S s, W) { return s.OptEncoding == platform::EncodingChoice::Auto; }, "unknown is auto"},
        {"Option", "OptEncoding", "",
         [](S s, W) { return s.OptEncoding == platform::EncodingChoice::Auto; }, "empty is auto"},
        {"Settings", "MainLeft", "-300", [](S, W w) { return w.left == -300; }, "negative"},
        {"Settings", "MainTop", "1500.5", [](S, W w) { return w.top == 1500; }, "half to even"},
        {"Settings", "MainWidth", "1501.5", [](S, W w) { return w.width == 1502; }, "half to even"},
        {"Settings", "MainLeft", "40000", [](S, W w) { return w.left == 1000; }, "overflow keeps"},
        {"Settings", "MainHeight", "tall", [](S, W w) { return w.height == 7000; }, "text keeps"},
    };
    for (const Case& c : cases) {
        // The file holds just this one key, so no other stored value can influence the row.
        PutIni(std::string("[") + c.section + "]\r\n" + c.key + "=" + c.value + "\r\n");
        // A new window for each row, since loading writes the place and the search bar into it.
        FakeWindow window;
        window.format.bold = true;
        const AppSettings settings = Load(window);
        EXPECT_TRUE(c.holds(settings, window)) << c.key << "=" << c.value << ": " << c.expectation;
    }
}

// What a faulty value falls back to depends on its key: the window's own place, the source box's
// font or a fixed default. Seven of the values here are unusable, and FunkKey0 after them must
// still load.
TEST_F(SettingsIOTest, AFaultyValueFallsBackAndTheLaterKeysStillLoad) {
    PutIni("[Settings]\r\nMainLeft=40000\r\nMainTop=200\r\nMainWidth=x\r\nMainHeight=6000\r\n"
           "[Option]\r\nOptSearch=zz\r\nOptLine1=on\r\nOptLine2=0\r\nOptLinePos1=abc\r\n"
           "OptLinePos2=50\r\nTextFontBold=maybe\r\nTextFontItalic=True\r\nTextFontSize=1e9\r\n"
           "TextFontStrikethru=1\r\nFunkKey0=F4\r\n");
    FakeWindow window;
    const AppSettings settings = Load(window);
    EXPECT_EQ(window.left, 1000);
    EXPECT_EQ(window.top, 200);
    EXPECT_EQ(window.width, 9000);
    EXPECT_EQ(window.height, 6000);
    EXPECT_TRUE(window.searchBar);
    EXPECT_TRUE(settings.OptLine1);
    EXPECT_FALSE(settings.OptLine2);
    EXPECT_EQ(settings.OptLinePos1, 7);
    EXPECT_EQ(settings.OptLinePos2, 50);
    EXPECT_FALSE(settings.TextFontBold);
    EXPECT_TRUE(settings.TextFontItalic);
    EXPECT_EQ(settings.TextFontSize, 9);
    EXPECT_TRUE(settings.TextFontStrikethru);
    EXPECT_EQ(settings.FunkKey0, "F4");
    EXPECT_EQ(settings.FunkKey1, "F2");
}

TEST_F(SettingsIOTest, HistoryClosesGapsAndDropsBlankEntries) {
    // Only KeyWord00 to KeyWord09 count, so KeyWord10 is ignored. An entry of nothing but blanks
    // is dropped, while the two blanks inside "a  b" are kept.
    PutIni("[Search]\r\nKeyWord00=first\r\nKeyWord01=second\r\nKeyWord02=\r\nKeyWord03=fourth\r\n"
           "KeyWord04=   \r\nKeyWord05=a  b\r\nKeyWord10=beyond\r\n");
    FakeWindow window;
    Load(window);
    const std::vector<std::string> expected = {"first", "second", "fourth", "a  b"};
    EXPECT_EQ(window.history, expected);
    // The history has to be complete before the window is told to apply it.
    EXPECT_EQ(window.calls.back(), "ApplySearchKeys");

    // Saving writes the closed-up list back: "fourth" moves from KeyWord03 to KeyWord02, and slots
    // past the end are written empty, or the old KeyWord05 would return as a duplicate.
    SaveSettings(window, AppSettings{}, iniPath_);
    clsIniFile ini;
    ini.pFileName = iniPath_;
    const char* stored[] = {"first", "second", "fourth", "a  b", "", "", "", "", "", ""};
    for (int n = 0; n < 10; ++n) {
        const std::string key = "KeyWord0" + std::to_string(n);
        EXPECT_EQ(ini.mGetString("Search", key, ""), stored[n]) << key;
    }
    // Looks at the raw bytes because the reader cannot tell an empty key from an absent one.
    EXPECT_NE(ReadBytes(iniPath_).find("KeyWord09=\r\n"), std::string::npos);
}

// Ten slots are filled from the front of the list, so entry0 to entry9 survive and the last two
// are lost.
TEST_F(SettingsIOTest, TwelveHistoryEntriesSaveTen) {
    FakeWindow window;
    for (int i = 0; i < 12; ++i) {
        window.history.push_back("entry" + std::to_string(i));
    }
    SaveSettings(window, AppSettings{}, iniPath_);
    EXPECT_EQ(ReadBytes(iniPath_).find("entry10"), std::string::npos);

    FakeWindow next;
    Load(next);
    const std::vector<std::string> firstTen(window.history.begin(), window.history.begin() + 10);
    EXPECT_EQ(next.history, firstTen);
}

// The place is written only for a window in its normal state, so that the next start does not open
// with the measures of a maximized or minimized one.
TEST_F(SettingsIOTest, AMaximizedOrMinimizedCloseKeepsTheLastNormalPlace) {
    for (const auto state :
         {SettingsWindow::WindowState::Maximized, SettingsWindow::WindowState::Minimized}) {
        PutIni(
            "[Settings]\r\nMainLeft=100\r\nMainTop=200\r\nMainWidth=8000\r\nMainHeight=6000\r\n");
        FakeWindow window;
        window.state = state;
        // If the save took these, the next load would show -60 and 30000 in place of the 100 and
        // 8000 already in the file.
        window.left = -60;
        window.width = 30000;
        window.searchBar = true;
        SaveSettings(window, AppSettings{}, iniPath_);

        FakeWindow next;
        Load(next);
        EXPECT_EQ(next.left, 100);
        EXPECT_EQ(next.top, 200);
        EXPECT_EQ(next.width, 8000);
        EXPECT_EQ(next.height, 6000);
        // Only the place is held back; the other settings are saved in every window state.
        EXPECT_TRUE(next.searchBar);
    }
}

// Fixes the whole file format, order included. OptEncoding, OptSourceFormat and OptCopyPath do not
// appear because they are at their defaults and the file never held them.
TEST_F(SettingsIOTest, AFileWrittenFromNothingHasTheKeysInOrder) {
    FakeWindow window;
    window.left = 1200;
    window.top = 900;
    window.width = 10380;
    window.height = 8100;
    window.searchBar = true;
    window.history = {kKanji, "WK-ABC"};
    AppSettings settings;
    settings.OptPath = "/home/u/" + kKanji + "/";
    settings.OptLine2 = false;
    settings.TextFontItalic = true;
    SaveSettings(window, settings, iniPath_);

    // Truth has two spellings here: the Opt keys use 1 and 0, the font keys True and False. All
    // ten history slots are written, even though only two are filled.
    const std::string expected = "[Settings]\r\n"
                                 "MainLeft=1200\r\n"
                                 "MainTop=900\r\n"
                                 "MainWidth=10380\r\n"
                                 "MainHeight=8100\r\n"
                                 "[Option]\r\n"
                                 "OptSearch=1\r\n"
                                 "OptLine1=1\r\n"
                                 "OptLine2=0\r\n"
                                 "OptPath=/home/u/" +
                                 Cp932(kKanji) +
                                 "/\r\n"
                                 "OptLinePos1=7\r\n"
                                 "OptLinePos2=73\r\n"
                                 "OptColCalc=1\r\n"
                                 "OptDropCalc=1\r\n"
                                 "OptCOMEPos=1\r\n"
                                 "OptCountRules=0\r\n"
                                 "TextFontBold=False\r\n"
                                 "TextFontItalic=True\r\n"
                                 "TextFontName=" +
                                 Cp932(kFontName) +
                                 "\r\n"
                                 "TextFontSize=9\r\n"
                                 "TextFontStrikethru=False\r\n"
                                 "TextFontUnderline=False\r\n"
                                 "TextForeColor=-2147483640\r\n"
                                 "PicBackColor=-2147483633\r\n"
                                 "FunkKey0=F3\r\n"
                                 "FunkKey1=F2\r\n"
                                 "[Search]\r\n"
                                 "KeyWord00=" +
                                 Cp932(kKanji) +
                                 "\r\n"
                                 "KeyWord01=WK-ABC\r\n"
                                 "KeyWord02=\r\n"
                                 "KeyWord03=\r\n"
                                 "KeyWord04=\r\n"
                                 "KeyWord05=\r\n"
                                 "KeyWord06=\r\n"
                                 "KeyWord07=\r\n"
                                 "KeyWord08=\r\n"
                                 "KeyWord09=\r\n";
    EXPECT_EQ(ReadBytes(iniPath_), expected);
}

// With no earlier file there is no normal place to keep, so none is written, and the next start
// uses the window's own.
TEST_F(SettingsIOTest, AFirstCloseMaximizedWritesNoSettingsSection) {
    FakeWindow window;
    window.state = SettingsWindow::WindowState::Maximized;
    SaveSettings(window, AppSettings{}, iniPath_);
    const std::string bytes = ReadBytes(iniPath_);
    // A search by rfind from position 0 can only match at the very start, so this says that the
    // file begins with [Option].
    EXPECT_EQ(bytes.rfind("[Option]\r\nOptSearch=0\r\n", 0), 0u);
    EXPECT_EQ(bytes.find("[Settings]"), std::string::npos);
}

TEST_F(SettingsIOTest, EverySettingSurvivesASaveAndALoad) {
    AppSettings saved;
    saved.OptLine1 = false;
    saved.OptLine2 = false;
    saved.OptPath = "/data/" + kKanji + "/";
    // 0 and 200 must come back unchanged, since loading makes no range test.
    saved.OptLinePos1 = 0;
    saved.OptLinePos2 = 200;
    saved.OptColCalc = false;
    saved.OptDropCalc = false;
    saved.OptCOMEPos = false;
    saved.TextFontBold = true;
    saved.TextFontItalic = true;
    saved.TextFontName = kFontName;
    saved.TextFontSize = 24;
    saved.TextFontStrikethru = true;
    saved.TextFontUnderline = true;
    saved.TextForeColor = "16711680";
    saved.PicBackColor = "255";
    saved.FunkKey0 = "Shift + F3";
    // The lower-case spelling shows that key names are stored as text and not normalised.
    saved.FunkKey1 = "f3";
    saved.OptEncoding = platform::EncodingChoice::Utf8;
    saved.OptSourceFormat = 1;
    saved.OptCopyPath = "/home/u/copylib;/srv/" + kKanji;
    FakeWindow window;
    window.left = 30;
    window.top = -15;
    window.width = 12000;
    window.height = 9000;
    window.history = {kKanji + " PIC X", "WK-ABC"};
    SaveSettings(window, saved, iniPath_);

    // A second window, so that its values can only have come from the file. Its search bar starts
    // shown, which makes the hidden state checked below the work of the load.
    FakeWindow next;
    next.searchBar = true;
    const AppSettings loaded = Load(next);
    testing::ExpectSameSettings(loaded, saved);
    EXPECT_EQ(next.left, 30);
    EXPECT_EQ(next.top, -15);
    EXPECT_EQ(next.width, 12000);
    EXPECT_EQ(next.height, 9000);
    EXPECT_FALSE(next.searchBar);
    EXPECT_EQ(next.history, window.history);
}

TEST_F(SettingsIOTest, TheEncodingKeyIsWrittenOnceAChoiceWasMade) {
    // A file that never held the key and an automatic choice: the classic keys only (the whole
    // file of such a save is checked above).
    FakeWindow window;
    SaveSettings(window, AppSettings{}, iniPath_);
    EXPECT_EQ(ReadBytes(iniPath_).find("OptEncoding"), std::string::npos);

    AppSettings chosen;
    chosen.OptEncoding = platform::EncodingChoice::Cp932;
    // This save meets an existing file, so the new key is inserted before [Search] instead of
    // being appended to the file.
    SaveSettings(window, chosen, iniPath_);
    const std::string withKey = ReadBytes(iniPath_);
    // A key new to the file goes to the end of its section.
    EXPECT_NE(withKey.find("FunkKey1=F2\r\nOptEncoding=cp932\r\n[Search]"), std::string::npos)
        << withKey;

    // Back to automatic: the key the file holds now says so.
    SaveSettings(window, AppSettings{}, iniPath_);
    // Leaving the key out because the choice is the default again would keep "cp932" in the file,
    // and the next load would bring the old choice back.
    const std::string back = ReadBytes(iniPath_);
    EXPECT_NE(back.find("\r\nOptEncoding=auto\r\n"), std::string::npos) << back;
    EXPECT_EQ(Load(window).OptEncoding, platform::EncodingChoice::Auto);
}

// The source format of the compiler rules, like the encoding, is written once set: a file never
// given one keeps the classic keys only.
TEST_F(SettingsIOTest, TheSourceFormatKeyIsWrittenOnceSet) {
    FakeWindow window;
    SaveSettings(window, AppSettings{}, iniPath_);
    // The default format is 0, and while the file has no such key the default is not written.
    EXPECT_EQ(ReadBytes(iniPath_).find("OptSourceFormat"), std::string::npos);

    AppSettings chosen;
    chosen.OptSourceFormat = 1;
    SaveSettings(window, chosen, iniPath_);
    const std::string withKey = ReadBytes(iniPath_);
    EXPECT_NE(withKey.find("FunkKey1=F2\r\nOptSourceFormat=1\r\n[Search]"), std::string::npos)
        << withKey;
    EXPECT_EQ(Load(window).OptSourceFormat, 1);

    // Back to fixed: the key the file holds now says so; a value not 0 or 1 reads as written.
    SaveSettings(window, AppSettings{}, iniPath_);
    // Once the key exists even the default has to be written over it, or the earlier 1 would stay
    // in force.
    EXPECT_NE(ReadBytes(iniPath_).find("\r\nOptSourceFormat=0\r\n"), std::string::npos);
    EXPECT_EQ(Load(window).OptSourceFormat, 0);
}

// The copybook folders, like the encoding, are written once set; the value is code page 932 in
// the file as every other text is.
TEST_F(SettingsIOTest, TheCopyPathKeyIsWrittenOnceSet) {
    FakeWindow window;
    SaveSettings(window, AppSettings{}, iniPath_);
    EXPECT_EQ(ReadBytes(iniPath_).find("OptCopyPath"), std::string::npos);

    AppSettings chosen;
    chosen.OptCopyPath = "/lib;/srv/" + kKanji;
    SaveSettings(window, chosen, iniPath_);
    const std::string withKey = ReadBytes(iniPath_);
    // The separator and the ASCII folder names stay as they are; only the Japanese folder name
    // changes its bytes.
    EXPECT_NE(withKey.find("FunkKey1=F2\r\nOptCopyPath=/lib;/srv/" +
                           platform::EncodeCp932(platform::Utf16FromUtf8(kKanji)) + "\r\n[Search]"),
              std::string::npos)
        << withKey;
    EXPECT_EQ(Load(window).OptCopyPath, chosen.OptCopyPath);

    // Emptied (the dialog's 標準): the key the file holds now says so.
    SaveSettings(window, AppSettings{}, iniPath_);
    // The key stays with an empty value instead of being removed. An empty value reads as the
    // default, which for this key is empty too, so the next load gives "".
    EXPECT_NE(ReadBytes(iniPath_).find("\r\nOptCopyPath=\r\n"), std::string::npos);
    EXPECT_EQ(Load(window).OptCopyPath, "");
}

// Blanks around a folder are trimmed and those inside it kept, and empty pieces are dropped:
// "/a;/b c; /d ;" gives /a, "/b c" and /d. Relative folders are passed on as they stand.
TEST(SplitCopyPath, FoldersBetweenSemicolons) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {}},
        {"/a", {"/a"}},
        {"/a;/b c; /d ;", {"/a", "/b c", "/d"}},
        {";;", {}},
        {"rel/lib;/abs", {"rel/lib", "/abs"}},
    };
    for (const auto& [text, folders] : cases) {
        EXPECT_EQ(SplitCopyPath(text), folders) << text;
    }
}

TEST_F(SettingsIOTest, ASaveThatCannotWriteLeavesTheOldFile) {
    const std::string before = "[Option]\r\nOptLinePos1=12\r\n";
    PutIni(before);
    testing::FailingFiles files(platform::DiskPaths());
    // Fails every write on any path, as a full disk would, while opening and reading still work.
    files.SetRule([](std::string_view, testing::FileOperation operation) {
        return operation == testing::FileOperation::Write ? ENOSPC : 0;
    });
    FakeWindow window;
    // The save gives no result to check here, so the unchanged file is the only evidence of the
    // failure.
    SaveSettings(window, AppSettings{}, iniPath_, files);
    EXPECT_EQ(ReadBytes(iniPath_), before);
}

// A close killed at any moment: the file is the old one or the new one, whole, with the mode
// it had; what the killed save left beside it is gone after the next save, and nothing else
// in the folder is touched.
TEST_F(SettingsIOTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    FakeWindow oldWindow;
    oldWindow.history = {"old-1", "old-2"};
    AppSettings oldSettings;
    FakeWindow newWindow;
    newWindow.left = 4321;
    newWindow.searchBar = true;
    newWindow.history = {"new-1", "new-2", "new-3"};
    AppSettings newSettings;
    newSettings.OptLinePos1 = 9;
    newSettings.TextFontName = "IPAGothic";
    newSettings.FunkKey1 = "F4";

    // The new settings are saved first and the old ones last, so the folder starts in the old
    // state. Both saves write the same keys in the same order, which is why a new save over the
    // old file must give newBytes again.
    SaveSettings(newWindow, newSettings, iniPath_);
    const std::string newBytes = ReadBytes(iniPath_);
    SaveSettings(oldWindow, oldSettings, iniPath_);
    const std::string oldBytes = ReadBytes(iniPath_);
    // If the two were equal, no round could tell which file it had found.
    ASSERT_NE(oldBytes, newBytes);
    // A replaced file must take over this mode. Each round checks it, since a rename would
    // otherwise bring in whatever mode the temporary file was created with.
    ASSERT_EQ(::chmod(iniPath_.c_str(), 0600), 0);
    // Its name begins with that of the settings file, so a clean-up that went by that prefix alone
    // would delete it.
    WriteBytes(PathOf("Zembro.ini.bak"), "backup");
    WriteBytes(PathOf("notes.txt"), "notes");

    // How long a save takes here, so the kills spread over the whole of one.
    const auto timeOneSave = [&] {
        const auto start = std::chrono::steady_clock::now();
        SaveSettings(oldWindow, oldSettings, iniPath_);
        return std::chrono::steady_clock::now() - start;
    };
    // The slowest of five saves is doubled to give the range of delays, with a floor of 50
    // microseconds. If the slowest took 300, the kills fall 0 to 599 microseconds after the fork,
    // some of them after the save is done.
    auto slowest = timeOneSave();
    for (int i = 0; i < 4; ++i) {
        slowest = std::max(slowest, timeOneSave());
    }
    const long spreadMicros = std::max<long>(
        50, std::chrono::duration_cast<std::chrono::microseconds>(slowest).count() * 2);

    // The fixed seed repeats the sequence of draws, but where each kill lands in the save still
    // depends on timing.
    std::mt19937 random(20);
    int newSeen = 0;
    int oldSeen = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child does nothing but the save, on its own copies of the window and settings, and
        // leaves without running any of the test's clean-up.
        if (child == 0) {
            SaveSettings(newWindow, newSettings, iniPath_);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % spreadMicros));
        ::kill(child, SIGKILL);
        // The child must be gone before the file is read, or it could still rename. A child that
        // finished early stays unreaped until here, so its process id cannot have passed to
        // another process when the kill is sent.
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);

        const std::string bytes = ReadBytes(iniPath_);
        // A half-written, empty or mixed file matches neither and ends the test with its contents
        // printed.
        ASSERT_TRUE(bytes == oldBytes || bytes == newBytes) << "round " << round << ":\n" << bytes;
        (bytes == newBytes ? newSeen : oldSeen) += 1;
        struct stat info {};
        ASSERT_EQ(::stat(iniPath_.c_str(), &info), 0);
        // The mask drops the file type bits and keeps the permission and special bits.
        EXPECT_EQ(info.st_mode & 07777, 0600u) << "round " << round;

        // The next save clears what the killed one left, and only that.
        SaveSettings(oldWindow, oldSettings, iniPath_);
        // Also puts the old file back, which the next round needs as its starting state.
        ASSERT_EQ(ReadBytes(iniPath_), oldBytes);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        // Directory order is unspecified. Sorting is by byte value, so the capital Z comes before
        // the small n.
        std::sort(names.begin(), names.end());
        const std::vector<std::string> expected = {"Zembro.ini", "Zembro.ini.bak", "notes.txt"};
        ASSERT_EQ(names, expected) << "round " << round;
    }
    EXPECT_EQ(ReadBytes(PathOf("Zembro.ini.bak")), "backup");
    EXPECT_EQ(ReadBytes(PathOf("notes.txt")), "notes");
    // Recorded and not asserted, because how the kills divide depends on the machine's speed.
    RecordProperty("kills_before_the_rename", oldSeen);
    RecordProperty("kills_after_the_rename", newSeen);
}

// The settings file is one of the program's own: a link at its name is neither read nor
// replaced, and a FIFO there neither holds the start-up nor is replaced.
TEST_F(SettingsIOTest, ALinkOrAFifoAtTheSettingsFileIsNotReadOrReplaced) {
    // Holds 12 where the default is 7, so a load that followed the link would give itself away.
    WriteBytes(PathOf("elsewhere.ini"), "[Option]\r\nOptLinePos1=12\r\n");
    struct Case {
        const char* name;
        // Puts the object under test at the settings path, which must be free at that moment.
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"link to a file",
         [&] { std::filesystem::create_symlink(PathOf("elsewhere.ini"), iniPath_); }},
        {"dangling link",
         [&] { std::filesystem::create_symlink(PathOf("nowhere.ini"), iniPath_); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(iniPath_.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        // Removes what the previous case planted. For a link this deletes the link and not its
        // target, and on the first pass finding nothing is no error.
        std::filesystem::remove(iniPath_);
        c.plant();
        FakeWindow window;
        // Opening a FIFO for reading normally waits for a writer, so a load that did so would hang
        // here.
        const AppSettings loaded = Load(window);
        EXPECT_EQ(loaded.OptLinePos1, 7) << c.name;
        window.left = 4321;
        SaveSettings(window, AppSettings{}, iniPath_);
        // symlink_status looks at the entry itself. Following the link would report the regular
        // file behind it and fail the first case.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(iniPath_)))
            << c.name;
        EXPECT_EQ(ReadBytes(PathOf("elsewhere.ini")), "[Option]\r\nOptLinePos1=12\r\n") << c.name;
        // A save that wrote through the dangling link would have created this file.
        EXPECT_FALSE(Exists(PathOf("nowhere.ini"))) << c.name;
    }
}

// A hard link is a regular file to any type check, so it has to be recognised by its link count,
// which is 2 here.
TEST_F(SettingsIOTest, AHardLinkAtTheSettingsFileIsNotReadOrReplaced) {
    WriteBytes(PathOf("elsewhere.ini"), "[Option]\r\nOptLinePos1=12\r\n");
    std::filesystem::create_hard_link(PathOf("elsewhere.ini"), iniPath_);
    FakeWindow window;
    EXPECT_EQ(Load(window).OptLinePos1, 7);
    window.left = 4321;
    SaveSettings(window, AppSettings{}, iniPath_);
    EXPECT_EQ(ReadBytes(PathOf("elsewhere.ini")), "[Option]\r\nOptLinePos1=12\r\n");
    // Replacing the file by a rename would have broken the link and left a count of 1.
    EXPECT_EQ(std::filesystem::hard_link_count(iniPath_), 2u);
}

// The settings file is read once for a whole load, however many keys it gives.
TEST_F(SettingsIOTest, ALoadReadsTheFileOnce) {
    // OPTSEARCH and keyword00 are spelled unlike the program's own keys, and [option] opens a
    // second section of the same name.
    PutIni("[Settings]\r\nMainLeft=100\r\n[Option]\r\nOptLinePos1=9\r\nOPTSEARCH=0\r\n"
           "[Search]\r\nkeyword00=abc\r\n[option]\r\nOptLinePos2=70\r\n");
    int opens = 0;
    testing::FailingFiles files(platform::DiskPaths());
    // The rule only counts: it returns 0 for each call, so nothing fails.
    files.SetRule([&opens](std::string_view, testing::FileOperation operation) {
        opens += operation == testing::FileOperation::Open ? 1 : 0;
        return 0;
    });
    FakeWindow window;
    AppSettings settings;
    LoadSettings(window, settings, iniPath_, folder_, files);
    EXPECT_EQ(opens, 1);
    // Read as key by key reading reads it: the first section of a name only, names in any case.
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(settings.OptLinePos1, 9);
    // OptLinePos2=70 stands in the second section of that name and is passed over, which leaves
    // the default.
    EXPECT_EQ(settings.OptLinePos2, AppSettings{}.OptLinePos2);
    EXPECT_FALSE(window.searchBar);
    EXPECT_EQ(window.history, std::vector<std::string>{"abc"});
}

// A settings file past 16 MiB is not read (the first-run values hold) and not replaced.
TEST_F(SettingsIOTest, ASettingsFileBeyondItsLimitIsNotReadOrReplaced) {
    // Takes both sides of the limit: a file of exactly the limit is still read and replaced, one
    // byte more is not.
    for (const std::uint64_t size : {kMaxSettingsFileBytes, kMaxSettingsFileBytes + 1}) {
        SCOPED_TRACE(size);
        std::string bytes = "[Option]\r\nOptLinePos1=12\r\n";
        // The padding forms one long line starting with ";" after the key, so the size grows
        // without adding a setting.
        bytes.resize(size, ';');
        PutIni(bytes);
        FakeWindow window;
        const bool read = Load(window).OptLinePos1 == 12;
        EXPECT_EQ(read, size <= kMaxSettingsFileBytes);
        window.left = 4321;
        SaveSettings(window, AppSettings{}, iniPath_);
        const std::string after = ReadBytes(iniPath_);
        // Works in both directions: at the limit the save must have changed the file, since the
        // window moved, and beyond it every byte must be as before.
        EXPECT_EQ(after == bytes, size > kMaxSettingsFileBytes);
    }
}

TEST_F(SettingsIOTest, ReadOptionSettingsFillsEveryFieldFromTheFileOrTheDefaults) {
    PutIni("[Option]\r\nOptLinePos2=60\r\nTextFontSize=\r\nFunkKey1=F4\r\n");
    clsIniFile ini;
    ini.pFileName = iniPath_;
    // Here the caller supplies the defaults directly, where LoadSettings also draws on the window
    // and the program folder.
    AppSettings defaults;
    defaults.TextFontSize = 11;
    defaults.OptPath = "/p/";
    AppSettings settings;
    // Unlike the default, so a field that is skipped when its key is missing would keep false and
    // fail the comparison.
    settings.OptLine1 = false;
    ReadOptionSettings(ini, defaults, settings);
    // Only two keys count as given: the empty TextFontSize takes the default 11, just as a missing
    // key would.
    AppSettings expected = defaults;
    expected.OptLinePos2 = 60;
    expected.FunkKey1 = "F4";
    testing::ExpectSameSettings(settings, expected);
}

// Stricter than mGetInteger: the whole text must be a number, so "12abc" gives nothing here where
// the other gives 12.
TEST(ValueTextTest, NumbersReadWithSignFractionAndBlanks) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> expected;
    };
    // The range applies after rounding half to even: 32767.5 would become 32768 and gives nothing,
    // while -32768.5 becomes -32768 and still fits. Blanks are allowed around a number but not
    // inside it.
    const Case cases[] = {
        {"0", 0},        {" 7 ", 7},           {"-7", -7},     {"+7", 7},   {"2.5", 2},
        {"3.5", 4},      {"-2.5", -2},         {"0.5", 0},     {".6", 1},   {"32767.4", 32767},
        {"32767.5", {}}, {"-32768.5", -32768}, {"-32769", {}}, {"", {}},    {"-", {}},
        {"1.2.3", {}},   {"12abc", {}},        {"abc", {}},    {"1 2", {}}, {".", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadInt16Text(c.text), c.expected) << '"' << c.text << '"';
    }
}

// Each setting the count reads reaches the engine's options, and only from its own key.
TEST(EngineOptionsFromSettings, TakesEachCountSettingFromItsOwnField) {
    // Compares with fixed values, so a change to the defaults of the record shows up here.
    const EngineOptions defaults = EngineOptionsFromSettings(AppSettings{});
    EXPECT_TRUE(defaults.OptCOMEPos);
    EXPECT_EQ(defaults.OptLinePos1, 7);
    EXPECT_TRUE(defaults.OptLine2);
    EXPECT_EQ(defaults.OptLinePos2, 73);
    EXPECT_TRUE(defaults.OptColCalc);
    EXPECT_EQ(defaults.OptCountRules, CountRules::Classic);

    AppSettings settings;
    settings.OptCOMEPos = false;
    // The two positions differ from each other as well as from the defaults 7 and 73, so crossing
    // them over would be noticed.
    settings.OptLinePos1 = 11;
    settings.OptLine2 = false;
    settings.OptLinePos2 = 61;
    settings.OptColCalc = false;
    settings.OptLine1 = false; // plays no part in the count
    const EngineOptions options = EngineOptionsFromSettings(settings);
    EXPECT_FALSE(options.OptCOMEPos);
    EXPECT_EQ(options.OptLinePos1, 11);
    EXPECT_FALSE(options.OptLine2);
    EXPECT_EQ(options.OptLinePos2, 61);
    EXPECT_FALSE(options.OptColCalc);
    EXPECT_EQ(options.OptCountRules, CountRules::Classic);

    // Only 1 chooses the compiler rules; any other number is the classic rules.
    for (const auto& [value, rules] :
         {std::pair{1, CountRules::Compiler}, std::pair{0, CountRules::Classic},
          std::pair{2, CountRules::Classic}, std::pair{-1, CountRules::Classic}}) {
        settings.OptCountRules = static_cast<std::int16_t>(value);
        EXPECT_EQ(EngineOptionsFromSettings(settings).OptCountRules, rules) << value;
    }
}

} // namespace
} // namespace zembro
