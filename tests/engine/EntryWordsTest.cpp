// The one-pass keyword search against a search per keyword, on entries where the keywords
// fall at every offset of the eight-character blocks the pass reads, and PicSizeDetailed
// given the words found by the walk against PicSizeDetailed finding them itself.
#include "engine/EntryWords.h"

#include "engine/PicSize.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zembro {
namespace {

constexpr std::array<std::u16string_view, 9> kWords = {u"REDEFINES", u"PICTURE ",        u"OCCURS",
                                                       u"PIC ",      u"PACKED-DECIMAL ", u"COMP-3 ",
                                                       u"BINARY ",   u"COMP ",           u"BIT "};

std::array<std::size_t, kWords.size()> FindEachWord(std::u16string_view text) {
    std::array<std::size_t, kWords.size()> found;
    for (std::size_t k = 0; k < kWords.size(); ++k) {
        std::u16string needle = u" ";
        needle += kWords[k];
        found[k] = text.find(needle);
    }
    return found;
}

// Entries made of keywords, near-keywords and other pieces, at random blanks.
std::vector<std::u16string> MakeEntries() {
    const std::vector<std::u16string> pieces = {
        u"PIC",  u"PIC ",    u"PICTURE",  u"COMP",   u"COMP-3",         u"COMP-5",
        u"BIT",  u"BINARY",  u"OCCURS",   u"A",      u"REDEFINES",      u"X(3)",
        u"漢字", u"\uFF21",  u"Z",        u"@",      u"PACKED-DECIMAL", u"pic",
        u"",     u"\u8000B", u"REDEFINE", u"PICTUR", u"PACKED-DECIMA",  u"COMP-"};
    std::mt19937 random(2024);
    std::vector<std::u16string> entries;
    for (int e = 0; e < 3000; ++e) {
        std::u16string entry(random() % 12, u' ');
        const int count = static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i) {
            entry += pieces[random() % pieces.size()];
            entry.append(random() % 3, u' ');
        }
        entries.push_back(entry);
    }
    return entries;
}

// The search over UTF-16 and, for an ASCII entry, over its bytes, against a search per word.
void ExpectFoundAsEachWord(const std::u16string& entry, std::size_t label) {
    static constexpr BlankWordList kList(kWords);
    const auto expected = FindEachWord(entry);
    ASSERT_EQ(FindBlankWords(entry, kList), expected) << label;
    if (std::all_of(entry.begin(), entry.end(), [](char16_t ch) { return ch < 0x80; })) {
        const std::string bytes(entry.begin(), entry.end());
        ASSERT_EQ(FindBlankWords(std::string_view(bytes), kList), expected) << label;
        // Followed by zeros that the pass may read: whole blocks up to the end.
        const std::string padded = bytes + std::string(kBlankWordsPadding, '\0');
        ASSERT_EQ(FindBlankWords(std::string_view(padded.data(), bytes.size()), kList,
                                 kBlankWordsPadding),
                  expected)
            << label;
    }
}

TEST(EntryWords, OnePassFindsWhatASearchPerWordFinds) {
    for (const std::u16string& entry : MakeEntries()) {
        ExpectFoundAsEachWord(entry, entry.size());
    }
    // A keyword at every offset of the blocks, as the first and as the last word of the
    // entry, and cut short at its end.
    for (std::size_t lead = 0; lead < 36; ++lead) {
        for (std::u16string_view word : kWords) {
            std::u16string entry(lead, u'x');
            entry += u' ';
            entry += word;
            ExpectFoundAsEachWord(entry, lead);
            ExpectFoundAsEachWord(entry.substr(0, entry.size() - 1), lead);
            entry += u" COMP  PIC ";
            ExpectFoundAsEachWord(entry, lead);
        }
    }
}

TEST(EntryWords, PicSizeGivenTheWordsSizesAsItselfFindingThem) {
    std::vector<std::u16string> entries = MakeEntries();
    for (std::u16string_view entry :
         {u"05 A PIC S9(5) COMP-3 ", u"05 A PIC 9(4) BINARY ", u"05 A PIC 1(9) BIT ",
          u"05 A PIC N(3) ", u"05 A PIC H(7) ", u"05 A PIC X(2)) ", u"05 A PIC 9(-2) COMP "}) {
        entries.emplace_back(entry);
    }
    for (const std::u16string& entry : entries) {
        const auto all = FindBlankWords(entry, kWords);
        std::array<std::size_t, kPicSizeWords.size()> words;
        std::copy(all.begin() + 3, all.end(), words.begin());
        const PicSizeResult given = PicSizeDetailed(entry, words);
        const PicSizeResult found = PicSizeDetailed(entry);
        ASSERT_EQ(given.size, found.size) << entry.size();
        ASSERT_EQ(given.picture, found.picture);
        ASSERT_EQ(given.unpairedParen, found.unpairedParen);
        ASSERT_EQ(given.overflow, found.overflow);
        ASSERT_EQ(given.negativeRepeat, found.negativeRepeat);
    }
}

} // namespace
} // namespace zembro
