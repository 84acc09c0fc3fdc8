/*
 * Checks how the bytes of a source text are judged to be UTF-8 or code page 932, and how they then
 * become UTF-16. One table of labelled byte strings feeds three tests: the verdict on the whole,
 * the verdict on the same bytes in pieces, and the lasting of a verdict once it is final. Further
 * tests decode marked, broken and line-by-line input and probe the limits of UTF-8 sequences. The
 * last one reads real files below ZEMBRO_SOURCE_DIR, so it needs the source tree at run time.
 */
#include "platform/SourceEncoding.h"

#include "platform/Cp932.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace zembro::platform;

namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and every other byte as stored. A file that cannot be opened comes back
// as an empty string, not as an error, so a caller that needs the file must test for emptiness
// itself.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The whole word must match once the blanks around it are gone and case is ignored: "utf8" lacks
// the hyphen and "auto2" has one character too many, so both give no choice.
TEST(EncodingChoice, ReadsTheThreeWordsInAnyCaseAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<EncodingChoice> choice;
    };
    const Case cases[] = {
        {"auto", EncodingChoice::Auto},
        {"AUTO", EncodingChoice::Auto},
        {"cp932", EncodingChoice::Cp932},
        {" CP932 ", EncodingChoice::Cp932},
        {"\tUtf-8 \t", EncodingChoice::Utf8}, // blanks and tabs around it
        {"utf-8", EncodingChoice::Utf8},
        {"UTF-8", EncodingChoice::Utf8},
        {"utf8", std::nullopt},
        {"shift_jis", std::nullopt},
        {"", std::nullopt},
        {"auto2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadEncodingChoice(c.text), c.choice) << c.text;
    }
    // The word given out for a choice must read back as that choice, or a written setting would be
    // lost when read again.
    for (const EncodingChoice choice :
         {EncodingChoice::Auto, EncodingChoice::Cp932, EncodingChoice::Utf8}) {
        EXPECT_EQ(ReadEncodingChoice(EncodingChoiceWord(choice)), choice);
    }
    EXPECT_EQ(EncodingChoiceWord(EncodingChoice::Utf8), "utf-8");
}

struct DetectionCase {
    const char* label;
    std::string bytes;
    // The verdict when nothing is prescribed; a choice that names an encoding overrides it.
    TextEncoding automatic;
};

// The rule behind the table: a mark at the start settles on UTF-8 even if broken bytes follow.
// Without one, UTF-8 needs at least one multi-byte sequence and no malformed byte, so empty and
// plain ASCII input falls to code page 932. A single bad spot is enough: "ab" and then two bytes
// of a three-byte sequence is code page 932. A mark further in counts only as an ordinary
// well-formed sequence.
std::vector<DetectionCase> DetectionCases() {
    return {
        {"empty", "", TextEncoding::Cp932},
        {"ascii", "000010 01  REC.\r\n", TextEncoding::Cp932},
        {"mark alone", std::string(kUtf8Mark), TextEncoding::Utf8},
        {"mark and ascii", std::string(kUtf8Mark) + "01 A PIC X.", TextEncoding::Utf8},
        {"mark then broken utf-8", std::string(kUtf8Mark) + "\x82\xA0", TextEncoding::Utf8},
        {"utf-8 kanji", Utf8FromUtf16(u"* 顧客番号\r\n01 A."), TextEncoding::Utf8},
        {"utf-8 outside the basic plane", "a\xF0\x9F\x98\x80", TextEncoding::Utf8},
        {"utf-8 two-byte", "caf\xC3\xA9", TextEncoding::Utf8},
        {"code page 932 kanji", EncodeCp932(u"* 顧客番号\r\n01 A."), TextEncoding::Cp932},
        {"code page 932 kana", EncodeCp932(u"05 ｶﾅ-ITEM PIC X."), TextEncoding::Cp932},
        {"utf-8 cut short at the end", "ab\xE6\xA1", TextEncoding::Cp932},
        {"utf-8 then a stray continuation", "\xE6\xA1\x81\x81", TextEncoding::Cp932},
        {"overlong slash", "a\xC0\xAF", TextEncoding::Cp932},
        {"overlong three-byte", "\xE0\x80\xAF", TextEncoding::Cp932},
        {"encoded surrogate", "\xED\xA0\x80", TextEncoding::Cp932},
        {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Cp932},
        {"highest code point", "\xF4\x8F\xBF\xBF", TextEncoding::Utf8},
        {"a mark that is not at the start", std::string("a") + std::string(kUtf8Mark),
         TextEncoding::Utf8},
        {"two bytes of a mark", "\xEF\xBB", TextEncoding::Cp932},
    };
}

TEST(EncodingDetection, FollowsTheRuleForWholeFiles) {
    for (const DetectionCase& c : DetectionCases()) {
        EXPECT_EQ(DetectTextEncoding(c.bytes), c.automatic) << c.label;
        EXPECT_EQ(ChooseTextEncoding(EncodingChoice::Auto, c.bytes), c.automatic) << c.label;
        // A named encoding wins whatever the bytes look like, even where they are malformed in it.
        EXPECT_EQ(ChooseTextEncoding(EncodingChoice::Cp932, c.bytes), TextEncoding::Cp932);
        EXPECT_EQ(ChooseTextEncoding(EncodingChoice::Utf8, c.bytes), TextEncoding::Utf8);
    }
}

TEST(EncodingDetection, PiecesOfAnySizeGiveTheVerdictOfTheWhole) {
    // A stream is seen in pieces: every cut, down to pieces of one byte, must agree.
    for (const DetectionCase& c : DetectionCases()) {
        // The cut runs up to and including the size, so the first or the second piece is empty at
        // the ends; feeding nothing must not disturb the state.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            EncodingDetector detector;
            detector.Feed(std::string_view(c.bytes).substr(0, cut));
            detector.Feed(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(detector.Verdict(), c.automatic) << c.label << " cut at " << cut;
        }
        EncodingDetector bytewise;
        for (const char ch : c.bytes) {
            bytewise.Feed(std::string_view(&ch, 1));
        }
        EXPECT_EQ(bytewise.Verdict(), c.automatic) << c.label << " byte by byte";
    }
}

TEST(EncodingDetection, AFinalVerdictStaysWhateverFollows) {
    const std::string tails[] = {"", "A", std::string(kUtf8Mark), "\xC3\xA9", "\x82\xA0", "\xE6"};
    for (const DetectionCase& c : DetectionCases()) {
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            EncodingDetector start;
            start.Feed(std::string_view(c.bytes).substr(0, cut));
            // Before the verdict is final, later bytes may still turn it, so such a start promises
            // nothing to compare with.
            if (!start.IsVerdictFinal()) {
                continue;
            }
            for (const std::string& tail : tails) {
                // Feeding changes a detector, so each tail gets a new one fed with the same start,
                // while the first stays as the reference.
                EncodingDetector longer;
                longer.Feed(std::string_view(c.bytes).substr(0, cut));
                longer.Feed(tail);
                EXPECT_EQ(longer.Verdict(), start.Verdict()) << c.label << " cut at " << cut;
                EXPECT_TRUE(longer.IsVerdictFinal()) << c.label << " cut at " << cut;
            }
        }
    }
    // Settled at the first character of a code page 932 file, or by the mark; never while
    // everything is still well-formed UTF-8.
    const struct {
        std::string bytes;
        bool final;
    } cases[] = {
        {EncodeCp932(u"000010* 顧"), true},
        {EncodeCp932(u"ｶ"), true},
        {std::string(kUtf8Mark), true},
        {std::string(kUtf8Mark).substr(0, 2), false},
        {"000010* ABC", false},
        {Utf8FromUtf16(u"000010* 顧客"), false},
        {"\xEF\xBB", false},
        {"\xEF\xBB\x41", true},
    };
    // The last two cases differ by one byte: EF BB may still grow into a mark or another
    // character, but 41 cannot continue it, which settles the matter. The lone kana is the byte
    // B6, which can only continue a sequence and so fails at once.
    for (const auto& c : cases) {
        EncodingDetector detector;
        detector.Feed(c.bytes);
        EXPECT_EQ(detector.IsVerdictFinal(), c.final) << c.bytes;
    }
}

TEST(EncodingDetection, ReportsWhatItSaw) {
    EncodingDetector detector;
    detector.Feed(std::string(kUtf8Mark) + "A");
    EXPECT_TRUE(detector.HasMark());
    EXPECT_TRUE(detector.HasMultiByteSequence()) << "the mark is a three-byte sequence";
    // ASCII is valid UTF-8 but holds no multi-byte sequence. The two answers are kept apart
    // because validity alone does not make the verdict UTF-8.
    EncodingDetector ascii;
    ascii.Feed("ABC");
    EXPECT_FALSE(ascii.HasMark());
    EXPECT_TRUE(ascii.IsValidUtf8());
    EXPECT_FALSE(ascii.HasMultiByteSequence());
}

TEST(SourceDecode, DropsTheMarkOnlyUnderUtf8) {
    const std::string marked = std::string(kUtf8Mark) + Utf8FromUtf16(u"01 顧客.");
    const DecodedText automatic = DecodeSourceText(marked, EncodingChoice::Auto);
    EXPECT_EQ(automatic.encoding, TextEncoding::Utf8);
    EXPECT_EQ(automatic.text, u"01 顧客.");
    EXPECT_EQ(DecodeSourceText(marked, EncodingChoice::Utf8).text, u"01 顧客.");
    // Under code page 932 the three bytes of the mark are ordinary input and stay in the text in
    // decoded form.
    const DecodedText classic = DecodeSourceText(marked, EncodingChoice::Cp932);
    EXPECT_EQ(classic.encoding, TextEncoding::Cp932);
    EXPECT_EQ(classic.text, DecodeCp932(marked)) << "read exactly as the program always has";
}

TEST(SourceDecode, BrokenBytesBecomeOneReplacementEach) {
    // Under UTF-8 a code page 932 pair: 0x82 starts no sequence, 0xA0 neither.
    EXPECT_EQ(DecodeSourceText("A\x82\xA0Z", EncodingChoice::Utf8).text, u"A\uFFFD\uFFFDZ");
    // A sequence cut by the end of the file.
    EXPECT_EQ(DecodeSourceText("A\xE6\xA1", EncodingChoice::Utf8).text, u"A\uFFFD\uFFFD");
    // Line ends decode to themselves in both encodings, so they can be normalised after.
    for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8}) {
        // Decoding appends to what the string already holds, so each encoding starts from an empty
        // one.
        std::u16string out;
        AppendDecodedText("a\rb\nc\r\n", encoding, out);
        EXPECT_EQ(out, u"a\rb\nc\r\n");
    }
}

TEST(SourceDecode, LinesDecodedOneByOneGiveTheWholeText) {
    // A reader that streams its input decodes it a line at a time: no character of either
    // encoding holds the byte of a line end, so cutting there changes nothing.
    const std::u16string text = u"* 顧客 ｶﾅ\r\n01 A.\r05 B PIC N(2).\n\r\nend";
    for (const TextEncoding encoding : {TextEncoding::Cp932, TextEncoding::Utf8}) {
        const std::string bytes =
            encoding == TextEncoding::Utf8 ? Utf8FromUtf16(text) : EncodeCp932(text);
        std::u16string pieces;
        std::size_t start = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Each CR and each LF ends a piece, so a CR LF pair is split over two calls. In code
            // page 932 the first line has nine bytes before its CR: the first call gets bytes 0 to
            // 9, the second only the LF at 10, and the next piece starts at 11.
            if (bytes[i] == '\r' || bytes[i] == '\n') {
                AppendDecodedText(std::string_view(bytes).substr(start, i + 1 - start), encoding,
                                  pieces);
                start = i + 1;
            }
        }
        // What follows the last line end, here "end", is in no piece yet.
        AppendDecodedText(std::string_view(bytes).substr(start), encoding, pieces);
        EXPECT_EQ(pieces, text);
    }
}

TEST(Utf8Decode, EveryCodePointRoundTrips) {
    std::u16string all;
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogates are halves of UTF-16 pairs, not characters, and have no well-formed UTF-8
        // form to return from.
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            continue;
        }
        if (cp >= 0x10000) {
            // Beyond U+FFFF a code point takes two units: for U+1F600 the rest is F600, whose
            // upper bits 3D give D83D and whose lower ten bits 200 give DE00.
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            all.push_back(static_cast<char16_t>(cp));
        }
    }
    const std::string bytes = Utf8FromUtf16(all);
    EXPECT_EQ(Utf16FromUtf8(bytes), all);
    EXPECT_EQ(DetectTextEncoding(bytes), TextEncoding::Utf8);
}

// A length of 0 means that no well-formed multi-byte sequence starts here. ASCII gives 0 as well,
// so 0 alone does not mean a broken byte. The cases stand on both sides of each limit: E0 9F BF
// would be an overlong U+07FF, while E0 A0 80 is U+0800, the first that needs three bytes.
TEST(Utf8Decode, SequenceLengthsAtTheEdgesOfTheRanges) {
    struct Case {
        const char* bytes;
        std::size_t length;
    };
    const Case cases[] = {
        {"A", 0},
        {"\xC1\xBF", 0},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xDF\xC0", 0},
        {"\xE0\x9F\xBF", 0},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3},
        {"\xED\xA0\x80", 0},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x8F\xBF\xBF", 0},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xE6\xA1", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8SequenceLength(c.bytes), c.length) << testing::PrintToString(c.bytes);
    }
}

// A file name does not say which encoding it is in, so its bytes decide; an ASCII name reads the
// same either way.
TEST(FileNameDisplay, Utf8NamesAsTheyAreAndOthersAsCodePage932) {
    EXPECT_EQ(DecodeFileNameForDisplay("/src/a.cbl"), u"/src/a.cbl");
    EXPECT_EQ(DecodeFileNameForDisplay(Utf8FromUtf16(u"/src/顧客.cbl")), u"/src/顧客.cbl");
    EXPECT_EQ(DecodeFileNameForDisplay(EncodeCp932(u"/src/顧客.cbl")), u"/src/顧客.cbl");
    EXPECT_EQ(DecodeFileNameForDisplay(EncodeCp932(u"/src/ｶﾅ.cbl")), u"/src/ｶﾅ.cbl");
}

// Files the program reads as files: the sources and settings among the fixtures, and every
// fuzz corpus input. The golden folders and the expected outputs (.log, .listing) hold UTF-8
// text by design: zembro-count's output, and sources as pasted.
bool IsReadAsAFile(const fs::path& path) {
    // The extension includes its dot and is compared with case; a file without one gives an empty
    // string and is counted as read.
    const std::string ext = path.extension().string();
    return ext != ".log" && ext != ".listing";
}

TEST(EncodingDetection, ReadsEveryCodePage932FixtureAndCorpusFileAsCodePage932) {
    std::size_t checked = 0;
    for (const char* folder : {"tests/app/fixtures", "fuzz/corpus"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(ZEMBRO_SOURCE_DIR) / folder)) {
            if (!entry.is_regular_file() || !IsReadAsAFile(entry.path())) {
                continue;
            }
            EXPECT_EQ(DetectTextEncoding(ReadBytes(entry.path())), TextEncoding::Cp932)
                << entry.path();
            ++checked;
        }
    }
    // The golden sources hold the project's Japanese text: in code page 932, as a user's
    // file keeps it, they must read as code page 932; as UTF-8 they must read as UTF-8.
    std::size_t japanese = 0;
    for (const auto& entry :
         fs::directory_iterator(fs::path(ZEMBRO_SOURCE_DIR) / "tests/fixtures/golden")) {
        for (const char* name : {"input.cbl", "listing.txt", "log.txt"}) {
            const std::string utf8 = ReadBytes(entry.path() / name);
            ASSERT_FALSE(utf8.empty()) << entry.path() / name;
            const std::string cp932 = EncodeCp932(Utf16FromUtf8(utf8));
            EXPECT_EQ(DetectTextEncoding(cp932), TextEncoding::Cp932) << entry.path() / name;
            EXPECT_EQ(DecodeSourceText(cp932, EncodingChoice::Auto).text, DecodeCp932(cp932));
            // A file of ASCII alone has the same bytes in both encodings and reads as code page
            // 932, so the UTF-8 verdict is expected only where the bytes differ.
            if (cp932 != utf8) {
                EXPECT_EQ(DetectTextEncoding(utf8), TextEncoding::Utf8) << entry.path() / name;
                ++japanese;
            }
            ++checked;
        }
    }
    // Loops that find no files would pass without checking anything; these lower bounds make that
    // a failure.
    EXPECT_GT(checked, 60u) << "the fixture folders were not found";
    EXPECT_GT(japanese, 10u);
}

} // namespace
