#include "cli/CommandLine.h"

#include "platform/Program.h"

#include <gtest/gtest.h>
#include <optional>

using zembro::CommandLine;
using zembro::ParseCommandLine;
using Kind = zembro::CommandLine::Kind;

namespace {

struct GrammarCase {
    const char* text;
    Kind kind;
    const char* path;
};

// The argument text is the arguments joined by single blanks.
const GrammarCase kGrammar[] = {
    {"", Kind::Empty, ""},
    {"DEBUG", Kind::Debug, ""},
    {"debug", Kind::Debug, ""},
    {"DeBuG", Kind::Debug, ""},
    {"DEBUG ", Kind::Path, "DEBUG "},       // nothing may stand beside the word
    {"DEBUG /NOMSG", Kind::Batch, "DEBUG"}, // a batch run on the path DEBUG
    {"/nomsg /src/A.CBL", Kind::Batch, "/src/A.CBL"},
    {"/src/A.CBL /NOMSG", Kind::Batch, "/src/A.CBL"},
    {"/NOMSG /src/A.CBL /NoMsg", Kind::Batch, "/src/A.CBL"},
    {"\"/src/my file.CBL\" /NOMSG", Kind::Batch, "\"/src/my file.CBL\""},
    {"/NOMSG", Kind::Batch, ""},
    {"/src/A.CBL", Kind::Path, "/src/A.CBL"},
    {" /src/A.CBL ", Kind::Path, " /src/A.CBL "}, // a plain path is taken unchanged
    {"/src/桁.CBL /nomsg", Kind::Batch, "/src/桁.CBL"},
    {"/nomsg/nomsg /nomsg", Kind::Batch, "/nomsg/nomsg"}, // only the word is the switch
    {"/NOMSG  /src/A.CBL  /NOMSG", Kind::Batch, "/src/A.CBL"},
    {"/src/A.CBL /NOMSGX", Kind::Path, "/src/A.CBL /NOMSGX"},
    // "/" separates folders here, so "/NOMSG" inside a path belongs to the path.
    {"/tmp/nm/nomsgdir/a.cbl", Kind::Path, "/tmp/nm/nomsgdir/a.cbl"},
    {"/a/NOMSG/b.cbl", Kind::Path, "/a/NOMSG/b.cbl"},
    {"/src/A.CBL/NOMSG", Kind::Path, "/src/A.CBL/NOMSG"},
    {"/src/A/NOMSG.CBL", Kind::Path, "/src/A/NOMSG.CBL"},
    {"/NO/NOMSGMSG", Kind::Path, "/NO/NOMSGMSG"},
    {"/a/NOMSG/b.cbl /NOMSG", Kind::Batch, "/a/NOMSG/b.cbl"},
    {"/nomsg /tmp/nomsgdir/a.cbl", Kind::Batch, "/tmp/nomsgdir/a.cbl"},
};

TEST(CommandLine, GrammarTable) {
    for (const auto& c : kGrammar) {
        const CommandLine parsed = ParseCommandLine(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << '[' << c.text << ']';
        EXPECT_EQ(parsed.path, c.path) << '[' << c.text << ']';
    }
}

} // namespace

namespace {

using zembro::InfoRequest;

struct InfoCase {
    std::vector<std::string> arguments;
    InfoRequest request;
};

TEST(CommandLine, HelpAndVersionOnlyAsTheOneArgument) {
    const InfoCase cases[] = {
        {{"--help"}, InfoRequest::Help},
        {{"--version"}, InfoRequest::Version},
        {{}, InfoRequest::None},
        {{"--HELP"}, InfoRequest::None}, // a path of that name, as before
        {{"-h"}, InfoRequest::None},
        {{"--help", "/NOMSG"}, InfoRequest::None}, // a batch count on the path --help
        {{"--version", "x"}, InfoRequest::None},
        {{"--help "}, InfoRequest::None},
        {{"DEBUG"}, InfoRequest::None},
    };
    for (const InfoCase& c : cases) {
        EXPECT_EQ(zembro::ParseInfoRequest(c.arguments), c.request)
            << zembro::platform::JoinArguments(c.arguments);
    }
}

// "--open FILE" loads a file without the echo box, for a desktop's "Open with"; only as these
// two arguments.
TEST(CommandLine, OpenRequestOnlyAsTheOptionAndOneFile) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> path;
    } cases[] = {
        {{"--open", "/home/u/A.cpy"}, "/home/u/A.cpy"},
        {{"--open", "/home/u/with blank.cpy"}, "/home/u/with blank.cpy"},
        {{"--open", "\x83\x65.cbl"}, "\x83\x65.cbl"}, // a code page 932 name keeps its bytes
        {{"--open"}, std::nullopt},
        {{"--open", ""}, std::nullopt},
        {{"--open", "a.cbl", "/NOMSG"}, std::nullopt},
        {{"--OPEN", "a.cbl"}, std::nullopt},
        {{"a.cbl"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zembro::ParseOpenRequest(c.arguments), c.path)
            << zembro::platform::JoinArguments(c.arguments);
    }
}

TEST(CommandLine, UsageTextNamesEveryFormTheFolderAndTheExitStatuses) {
    const std::string text = zembro::WindowUsageText("/home/u/.local/share/zembro");
    for (const char* part :
         {"Usage: zembro", "DEBUG", "FILE /NOMSG", "--open FILE", "--help", "--version",
          "\n  /home/u/.local/share/zembro\n", "ZEMBRO_HOME", "Exit status"}) {
        EXPECT_NE(text.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(zembro::WindowVersionText(), "zembro 2.3.0\n");
}

} // namespace
