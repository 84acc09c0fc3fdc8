/*
 * Checks how the program finds its own places on disk: path and argument helpers, the choice of
 * the program folder, the marker of an installed copy, the private folder and the readme. The
 * choice is tested apart from its input: a table feeds hand-written facts to ChooseProgramFolder,
 * while other tests let GatherProgramFolderFacts read the real process. ZEMBRO_HOME and HOME
 * belong to the whole process, so tests that change them affect what later ones see. Tests that
 * create files do so under a TempFolder of their own.
 */
#include "platform/Program.h"

#include "tests/support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zembro::platform;

namespace {

// The separator is "/" whatever the function's name says. An empty path becomes "/", the root, so
// a caller that means the current folder can't pass an empty string.
TEST(Program, AddTrailingBackslashAppendsTheSeparatorOnce) {
    EXPECT_EQ(AddTrailingBackslash("/opt/zembro"), "/opt/zembro/");
    EXPECT_EQ(AddTrailingBackslash("/opt/zembro/"), "/opt/zembro/");
    EXPECT_EQ(AddTrailingBackslash("/"), "/");
    EXPECT_EQ(AddTrailingBackslash(""), "/");
}

TEST(Program, PathExistsForFilesAndFoldersOnly) {
    EXPECT_TRUE(PathExists("/tmp"));
    EXPECT_TRUE(PathExists("/etc/hostname") || PathExists("/etc/passwd"));
    EXPECT_FALSE(PathExists(""));
    EXPECT_FALSE(PathExists("/no/such/path"));
    EXPECT_TRUE(FolderExists("/tmp"));
    // A path that exists but is a file: FolderExists must look at the kind, not just at existence.
    EXPECT_FALSE(FolderExists("/etc/passwd"));
    EXPECT_FALSE(FolderExists(""));
}

TEST(Program, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(JoinArguments(std::vector<std::string>{"A.CBL", "/NOMSG"}), "A.CBL /NOMSG");
    // An element with a blank inside is neither split nor quoted, so one element and two give the
    // same text and the boundaries can't be recovered from it.
    EXPECT_EQ(JoinArguments(std::vector<std::string>{"A.CBL /NOMSG"}), "A.CBL /NOMSG");
    EXPECT_EQ(JoinArguments(std::vector<std::string>{}), "");
}

TEST(Program, ZembroHomeNamesTheProgramFolder) {
    ::setenv("ZEMBRO_HOME", "/srv/zembro", 1);
    EXPECT_EQ(ProgramFolder(), "/srv/zembro");
    ::unsetenv("ZEMBRO_HOME");
    // With the variable gone the folder comes from the other facts, and here it must be one that
    // really exists.
    EXPECT_FALSE(ProgramFolder().empty());
    EXPECT_TRUE(FolderExists(ProgramFolder()));
}

// The facts are filled by position in the table: ZEMBRO_HOME, the executable's path, whether the
// installed marker exists, XDG_DATA_HOME, HOME. A new or moved member of ProgramFolderFacts shifts
// every row.
struct FolderCase {
    const char* name;
    ProgramFolderFacts facts;
    ProgramFolderChoice::Kind kind;
    const char* folder;
};

using Kind = ProgramFolderChoice::Kind;

// The rows fix the order of precedence. ZEMBRO_HOME wins over everything. A copy counts as
// installed only if it lies in a folder named bin and has the marker; it then uses an absolute
// XDG_DATA_HOME plus "/zembro", else an absolute HOME plus "/.local/share/zembro", else no folder.
// Any other copy is portable and uses the executable's folder. For example, XDG_DATA_HOME "data"
// is relative and skipped, and HOME "/home/u/" gives "/home/u/.local/share/zembro" without a
// doubled slash.
const FolderCase kFolderCases[] = {
    {"ZembroHomeOverAnInstalledCopy",
     {"/srv/zembro", "/usr/bin/zembro", true, "/x", "/home/u"},
     Kind::Named,
     "/srv/zembro"},
    {"ZembroHomeOverAPortableCopy",
     {"/srv/zembro", "/opt/z/zembro", false, "", "/home/u"},
     Kind::Named,
     "/srv/zembro"},
    {"InstalledUsesTheXdgDataHome",
     {"", "/usr/bin/zembro", true, "/home/u/data", "/home/u"},
     Kind::PerUser,
     "/home/u/data/zembro"},
    {"InstalledWithoutXdgDataHomeUsesHome",
     {"", "/usr/local/bin/zembro", true, "", "/home/u"},
     Kind::PerUser,
     "/home/u/.local/share/zembro"},
    {"ARelativeXdgDataHomeIsIgnored",
     {"", "/usr/bin/zembro", true, "data", "/home/u/"},
     Kind::PerUser,
     "/home/u/.local/share/zembro"},
    {"InstalledWithoutAnyHomeHasNoFolder",
     {"", "/usr/bin/zembro", true, "", ""},
     Kind::NoFolder,
     ""},
    {"ARelativeHomeCountsAsMissing",
     {"", "/usr/bin/zembro", true, "", "home/u"},
     Kind::NoFolder,
     ""},
    {"PortableBuildTree",
     {"", "/work/z/build/zembro", false, "", "/home/u"},
     Kind::Portable,
     "/work/z/build"},
    // Missing HOME does not matter to a portable copy.
    {"PortableWithoutHome", {"", "/opt/z/zembro", false, "", ""}, Kind::Portable, "/opt/z"},
    // A bin folder alone is no installation: an unpacked copy may well have one.
    {"ABinFolderWithoutTheMarker",
     {"", "/home/u/z/bin/zembro", false, "", "/home/u"},
     Kind::Portable,
     "/home/u/z/bin"},
    // The marker beside a folder not named bin is no installation either.
    {"TheMarkerBesideAnotherFolder",
     {"", "/opt/z/programs/zembro", true, "", "/home/u"},
     Kind::Portable,
     "/opt/z/programs"},
};

TEST(Program, FolderChoiceTable) {
    for (const FolderCase& c : kFolderCases) {
        const ProgramFolderChoice choice = ChooseProgramFolder(c.facts);
        EXPECT_EQ(choice.kind, c.kind) << c.name;
        EXPECT_EQ(choice.folder, c.folder) << c.name;
    }
}

// The path goes up from the executable's folder and down into share/zembro. The executable's own
// name plays no part, so zembro-count finds the same marker as zembro, and below the root no slash
// is doubled.
TEST(Program, TheInstalledMarkerIsShareZembroBesideTheExecutablesFolder) {
    EXPECT_EQ(InstalledMarkerFolder("/usr/bin/zembro"), "/usr/share/zembro");
    EXPECT_EQ(InstalledMarkerFolder("/opt/zembro/bin/zembro-count"), "/opt/zembro/share/zembro");
    EXPECT_EQ(InstalledMarkerFolder("/bin/zembro"), "/share/zembro");
}

TEST(Program, GatheredFactsFindTheMarkerOfAnInstalledTree) {
    zembro::testing::TempFolder temp("zembro-program");
    ASSERT_TRUE(temp.IsMade());
    std::filesystem::create_directories(temp.Path() + "/bin");
    // No file is created at this path: the marker is derived from the name alone.
    const std::string exe = temp.Path() + "/bin/zembro";
    EXPECT_FALSE(FolderExists(InstalledMarkerFolder(exe)));
    std::filesystem::create_directories(temp.Path() + "/share/zembro");
    EXPECT_TRUE(FolderExists(InstalledMarkerFolder(exe)));

    // This test program runs from the build tree: a portable copy, unless ZEMBRO_HOME is set.
    ::unsetenv("ZEMBRO_HOME");
    const ProgramFolderFacts facts = GatherProgramFolderFacts();
    EXPECT_FALSE(facts.hasInstalledMarker);
    EXPECT_EQ(ChooseProgramFolder(facts).kind, Kind::Portable);
    // Tied to the name of the test executable; renaming that target means changing this line.
    EXPECT_TRUE(facts.executablePath.ends_with("/platform_tests")) << facts.executablePath;
}

TEST(Program, MissingHomeIsTakenFromThePasswordEntry) {
    const char* saved = std::getenv("HOME");
    // Copied before unsetenv, because the pointer from getenv may not outlive a change of the
    // environment.
    const std::string home = saved == nullptr ? std::string() : saved;
    ::unsetenv("HOME");
    const ProgramFolderFacts facts = GatherProgramFolderFacts();
    // HOME is put back before the expectations run, and only if it was set, since an empty HOME is
    // not the same as none.
    if (saved != nullptr) {
        ::setenv("HOME", home.c_str(), 1);
    }
    EXPECT_FALSE(facts.home.empty());
    EXPECT_EQ(facts.home.front(), '/');
}

TEST(Program, PrivateFolderIsMadeWithItsParentsForTheOwnerOnly) {
    zembro::testing::TempFolder temp("zembro-program");
    ASSERT_TRUE(temp.IsMade());
    const std::string folder = temp.Path() + "/home/.local/share/zembro";
    EXPECT_EQ(MakePrivateFolder(folder), "");
    ASSERT_TRUE(FolderExists(folder));
    for (const std::string& made : {folder, temp.Path() + "/home/.local", temp.Path() + "/home"}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.c_str(), &info), 0);
        // The mask drops the file type bits, leaving only the permissions to compare.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << made;
    }
    // The result is an error text, and an empty one means success.
    EXPECT_EQ(MakePrivateFolder(folder), "") << "an existing folder is fine";

    // A file in the way is reported.
    const std::string blocked = temp.Path() + "/file";
    {
        std::FILE* f = std::fopen(blocked.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    EXPECT_NE(MakePrivateFolder(blocked + "/zembro"), "");
    // Something already at the name is accepted only if it is a folder.
    EXPECT_NE(MakePrivateFolder(blocked), "");
    EXPECT_NE(MakePrivateFolder(""), "");
}

TEST(Program, ReadmeIsLookedForInTheProgramFolderBesideTheExecutableAndInTheDocFolder) {
    EXPECT_EQ(
        ReadmeCandidates("/home/u/.local/share/zembro", "/usr/bin/zembro"),
        (std::vector<std::string>{"/home/u/.local/share/zembro/Readme.txt", "/usr/bin/Readme.txt",
                                  "/usr/share/doc/zembro/Readme.txt"}));
    // In a portable copy the first two candidates coincide; the list keeps both, so its order and
    // length stay the same.
    EXPECT_EQ(ReadmeCandidates("/opt/z/", "/opt/z/zembro"),
              (std::vector<std::string>{"/opt/z/Readme.txt", "/opt/z/Readme.txt",
                                        "/opt/share/doc/zembro/Readme.txt"}));
}

TEST(Program, TheFirstReadmeThatExistsIsOpenedElseTheProgramFoldersOne) {
    zembro::testing::TempFolder temp("zembro-program");
    ASSERT_TRUE(temp.IsMade());
    namespace fs = std::filesystem;
    const std::string root = temp.Path();
    fs::create_directories(root + "/prefix/bin");
    fs::create_directories(root + "/prefix/share/doc/zembro");
    fs::create_directories(root + "/home");
    const std::string exe = root + "/prefix/bin/zembro";
    // ASSERT_NE returns from the lambda only, so a failed touch is recorded but the test goes on.
    const auto touch = [](const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fclose(file);
    };
    // The files are then created from the last candidate to the first, so each new one must take
    // over from the one before. In the other order the later steps would prove nothing.
    EXPECT_EQ(FindReadme(root + "/home", exe), root + "/home/Readme.txt") << "none exists";
    touch(root + "/prefix/share/doc/zembro/Readme.txt");
    EXPECT_EQ(FindReadme(root + "/home", exe), root + "/prefix/share/doc/zembro/Readme.txt");
    touch(root + "/prefix/bin/Readme.txt");
    EXPECT_EQ(FindReadme(root + "/home", exe), root + "/prefix/bin/Readme.txt");
    touch(root + "/home/Readme.txt");
    EXPECT_EQ(FindReadme(root + "/home", exe), root + "/home/Readme.txt");
}

TEST(Program, RulerHasSeventyEightColumnsWithTheIndicatorStar) {
    // An ASSERT, because the index and substr below rely on the length.
    ASSERT_EQ(RulerText.size(), 78u);
    EXPECT_EQ(RulerText[6], u'*');
    // Indexes 72 to 77, the last six columns, are all stars; the indicator star above is at index
    // 6, column 7.
    EXPECT_EQ(RulerText.substr(72), u"******");
}

} // namespace
