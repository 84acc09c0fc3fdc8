// The copybook library on disk: which candidate it takes, and what it reads and refuses.
#include "platform/CopyLibrary.h"

#include "tests/support/TempFolder.h"

#include <filesystem>
#include <sys/stat.h>

namespace zembro::testing {
namespace {

namespace fs = std::filesystem;

class DiskCopyLibraryTest : public TempFolderTest {};

// Find goes by the order of the list: the folder CUST is passed over although its name exists, and
// CUST.CPY wins over CUST.cbl because CandidatePaths names it earlier. When no candidate exists
// the result is nullopt.
TEST_F(DiskCopyLibraryTest, FindsTheFirstCandidateThatIsNoFolder) {
    fs::create_directory(PathOf("CUST")); // a folder with the copybook's bare name
    WriteBytes(PathOf("CUST.CPY"), "x");
    WriteBytes(PathOf("CUST.cbl"), "x");
    platform::DiskCopyLibrary library(platform::EncodingChoice::Auto);
    const std::vector<std::string> candidates =
        platform::CandidatePaths(platform::CopybookName{u"CUST", u"", false}, {folder_});
    EXPECT_EQ(library.Find(candidates), PathOf("CUST.CPY"));
    EXPECT_EQ(library.Find({PathOf("NONE.cpy")}), std::nullopt);
}

TEST_F(DiskCopyLibraryTest, ALinkedLibraryFolderServes) {
    fs::create_directory(PathOf("real"));
    // The two line ends differ on purpose. Both are taken off the lines, and the LF at the end
    // does not open an empty third line. The path found keeps the name of the link, not that of
    // its target.
    WriteBytes(PathOf("real/A.cpy"), "       01  A PIC X.\r\n       01  B PIC X.\n");
    fs::create_directory_symlink(PathOf("real"), PathOf("linked"));
    platform::DiskCopyLibrary library(platform::EncodingChoice::Auto);
    const std::optional<std::string> found = library.Find(
        platform::CandidatePaths(platform::CopybookName{u"A", u"", false}, {PathOf("linked")}));
    ASSERT_EQ(found, PathOf("linked/A.cpy"));
    const platform::CopybookText text = library.Open(*found);
    EXPECT_EQ(text.error, "");
    EXPECT_EQ(text.lines,
              (std::vector<std::u16string>{u"       01  A PIC X.", u"       01  B PIC X."}));
}

TEST_F(DiskCopyLibraryTest, ReadsWithTheSourceEncodingChoice) {
    WriteBytes(PathOf("U.cpy"), "      * \xE6\xBC\xA2\xE5\xAD\x97\r\n"); // UTF-8 kanji
    WriteBytes(PathOf("S.cpy"), "      * \x8A\xBF\x8E\x9A\r\n");         // the same in cp932
    // One library object reads both files, so Auto decides anew for each file. With Cp932 chosen,
    // the same UTF-8 bytes must come out as other characters.
    platform::DiskCopyLibrary automatic(platform::EncodingChoice::Auto);
    EXPECT_EQ(automatic.Open(PathOf("U.cpy")).lines,
              (std::vector<std::u16string>{u"      * 漢字"}));
    EXPECT_EQ(automatic.Open(PathOf("S.cpy")).lines,
              (std::vector<std::u16string>{u"      * 漢字"}));
    platform::DiskCopyLibrary cp932(platform::EncodingChoice::Cp932);
    EXPECT_NE(cp932.Open(PathOf("U.cpy")).lines, (std::vector<std::u16string>{u"      * 漢字"}));
}

TEST_F(DiskCopyLibraryTest, OnlyAPlainFileIsRead) {
    ASSERT_EQ(::mkfifo(PathOf("PIPE.cpy").c_str(), 0600), 0);
    platform::DiskCopyLibrary library(platform::EncodingChoice::Auto);
    // A pipe is no folder, so Find accepts it, and the refusal is left to Open. Nothing writes to
    // this pipe: an ordinary blocking open for reading would wait for a writer and hang the test.
    EXPECT_EQ(library.Find({PathOf("PIPE.cpy")}), PathOf("PIPE.cpy"));
    const platform::CopybookText text = library.Open(PathOf("PIPE.cpy"));
    EXPECT_TRUE(text.lines.empty());
    EXPECT_NE(text.error.find("PIPE.cpy"), std::string::npos) << text.error;
    EXPECT_NE(library.Open(PathOf("MISSING.cpy")).error, "");
}

} // namespace
} // namespace zembro::testing
