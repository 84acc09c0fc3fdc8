#include "window/CommandLine.h"

#include <gtest/gtest.h>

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
    {"/src/A/NOMSG.CBL", Kind::Batch, "/src/A.CBL"}, // the switch may stand inside the text
    {"\"/src/my file.CBL\" /NOMSG", Kind::Batch, "\"/src/my file.CBL\""},
    {"/NOMSG", Kind::Batch, ""},
    {"/src/A.CBL", Kind::Path, "/src/A.CBL"},
    {" /src/A.CBL ", Kind::Path, " /src/A.CBL "}, // a plain path is taken unchanged
    {"/src/桁.CBL /nomsg", Kind::Batch, "/src/桁.CBL"},
    {"/NO/NOMSGMSG", Kind::Batch, "/NOMSG"}, // one pass, as a text replace does
};

TEST(CommandLine, GrammarTable) {
    for (const auto& c : kGrammar) {
        const CommandLine parsed = ParseCommandLine(c.text);
        EXPECT_EQ(parsed.kind, c.kind) << '[' << c.text << ']';
        EXPECT_EQ(parsed.path, c.path) << '[' << c.text << ']';
    }
}

} // namespace
