#include "platform/Program.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace zembro::platform;

namespace {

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
    EXPECT_FALSE(FolderExists("/etc/passwd"));
    EXPECT_FALSE(FolderExists(""));
}

TEST(Program, ArgumentsAreJoinedBySingleBlanks) {
    EXPECT_EQ(JoinArguments(std::vector<std::string>{"A.CBL", "/NOMSG"}), "A.CBL /NOMSG");
    EXPECT_EQ(JoinArguments(std::vector<std::string>{"A.CBL /NOMSG"}), "A.CBL /NOMSG");
    EXPECT_EQ(JoinArguments(std::vector<std::string>{}), "");
}

TEST(Program, ZembroHomeNamesTheProgramFolder) {
    ::setenv("ZEMBRO_HOME", "/srv/zembro", 1);
    EXPECT_EQ(ProgramFolder(), "/srv/zembro");
    ::unsetenv("ZEMBRO_HOME");
    EXPECT_FALSE(ProgramFolder().empty());
    EXPECT_TRUE(FolderExists(ProgramFolder()));
}

TEST(Program, RulerHasSeventyEightColumnsWithTheIndicatorStar) {
    ASSERT_EQ(RulerText.size(), 78u);
    EXPECT_EQ(RulerText[6], u'*');
    EXPECT_EQ(RulerText.substr(72), u"******");
}

} // namespace
