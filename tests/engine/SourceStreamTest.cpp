// A file streamed as zembro-count counts it gives, byte for byte, what the file load's whole
// text gives once encoded: whatever its line ends, encoding and the places where the reader's
// pieces cut it.
#include "engine/SourceStream.h"

#include "EngineTestSupport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zembro::testing {
namespace {

constexpr std::size_t kPiece = 1 << 16; // the stream's read size

// A stream of the file A.CBL of a store, named /src/A.CBL in its header line.
LoadedSourceStream StreamOf(platform::WorkFiles& files, platform::EncodingChoice choice,
                            int optLinePos1, std::uint64_t limit = UINT64_MAX) {
    return LoadedSourceStream(
        u"/src/A.CBL",
        [&files](std::unique_ptr<platform::FileSource>& source) {
            return files.OpenReader("A.CBL", source);
        },
        "A.CBL", choice, optLinePos1, limit);
}

struct Streamed {
    platform::FileError error;
    std::string bytes;
    platform::TextEncoding encoding = platform::TextEncoding::Cp932;
};

Streamed Stream(const std::string& contents, platform::EncodingChoice choice, int optLinePos1,
                std::uint64_t limit = UINT64_MAX) {
    MemoryFiles files;
    files.Put("A.CBL", contents);
    LoadedSourceStream stream = StreamOf(files, choice, optLinePos1, limit);
    Streamed streamed;
    streamed.error = stream.Prepare();
    if (!streamed.error) {
        streamed.error =
            stream.WriteTo([&streamed](std::string_view bytes) { streamed.bytes += bytes; });
    }
    streamed.encoding = stream.Encoding();
    return streamed;
}

std::string Expected(const std::string& contents, platform::EncodingChoice choice,
                     int optLinePos1) {
    return platform::EncodeCp932(
        BuildLoadedSourceTextFromFile(u"/src/A.CBL", contents, choice, optLinePos1).text);
}

std::vector<std::pair<std::string, std::string>> Inputs() {
    const std::string line = "000010     05  WK-AAA   PIC X(5).";
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"one line, no end", line},
        {"crlf", line + "\r\n" + line + "\r\n"},
        {"lone cr and lf", line + "\r" + line + "\n" + line + "\r\n\n\r" + line},
        {"cp932", "000010 01  \x93\xfa\x96{.\r\n000020 05 \x82\xa0 PIC N.\r\n"},
        {"nec and ibm rows", "\xed\x40\xfa\x5c\x87\x40\r\n"},
        {"lead byte before a line end", "abc\x93\r\nxyz\x82\n"},
        {"invalid bytes", "\x80\xa0\xfd\xfe\xff\x85\x40\r\n"},
        {"utf-8", "000010 01  日本語.\r\n000020 05 ｱ PIC X.\n"},
        {"utf-8 mark", "\xEF\xBB\xBF" + line + "\r\n日本\r\n"},
        {"mark alone", "\xEF\xBB\xBF"},
        {"half a mark", "\xEF\xBB"},
        {"broken utf-8", "日本\xE6\x97\r\n\xF0\x9F\x98\x80 four bytes\r\n"},
        {"nul", std::string("a\0b\r\n", 5)},
    };
    // Pieces cut inside a CR LF, just after it, inside a double-byte character and inside a
    // UTF-8 sequence.
    for (const std::size_t at : {kPiece - 1, kPiece, kPiece + 1}) {
        std::string ascii(at - 1, 'A');
        inputs.push_back({"cr lf around a piece end", ascii + "\r\n" + line + "\r\n"});
        inputs.push_back({"lone cr around a piece end", ascii + "\r" + line});
        inputs.push_back({"cp932 around a piece end", ascii + "\x93\xfa\r\n"});
        inputs.push_back({"utf-8 around a piece end", ascii + "日本\r\n"});
    }
    // Line ends and a non-ASCII byte at the first bytes and on either side of the 16- and
    // 64-byte steps of the ASCII scan: a lone CR at a step's last byte, a lone LF at its
    // first, a CR LF cut by the step, and a CR as the last byte of the file.
    const std::string lines = line + "\r\n" + line + "\r\n" + line + "\r\n";
    for (const std::size_t at : {0, 1, 15, 16, 17, 63, 64, 65, 66}) {
        const std::string ascii(at, 'E');
        inputs.push_back({"cr lf around a step", ascii + "\r\n" + lines});
        inputs.push_back({"lone cr around a step", ascii + "\r" + lines});
        inputs.push_back({"lone lf around a step", ascii + "\n" + lines});
        inputs.push_back({"lf cr around a step", ascii + "\n\r" + lines});
        inputs.push_back({"utf-8 around a step", ascii + "\xC3\xA9" + lines});
        inputs.push_back({"a byte with its top bit around a step", ascii + "\xA9" + lines});
        inputs.push_back({"a cr at the end of the file", lines + ascii + "\r"});
    }
    inputs.push_back({"a line over three pieces", std::string(3 * kPiece + 5, 'B') + "\r\nx"});
    inputs.push_back({"a cr held over a piece",
                      std::string(kPiece - 1, 'C') + "\r" + std::string(kPiece, 'D') + "\r\n"});
    std::string big;
    for (int i = 0; i < 30000; ++i) {
        big += i % 97 == 0 ? "000010 05 \x93\xfa PIC N.\n" : line + "\r\n";
    }
    inputs.push_back({"many pieces", big});
    return inputs;
}

TEST(LoadedSourceStream, GivesTheEncodedLoadedTextByteForByte) {
    for (const auto& [label, contents] : Inputs()) {
        for (const auto choice : {platform::EncodingChoice::Auto, platform::EncodingChoice::Cp932,
                                  platform::EncodingChoice::Utf8}) {
            for (const int optLinePos1 : {7, 0, 120}) {
                const Streamed streamed = Stream(contents, choice, optLinePos1);
                ASSERT_FALSE(streamed.error) << label;
                EXPECT_EQ(streamed.bytes, Expected(contents, choice, optLinePos1))
                    << label << ", choice " << static_cast<int>(choice) << ", column "
                    << optLinePos1;
                EXPECT_EQ(streamed.encoding, platform::ChooseTextEncoding(choice, contents))
                    << label;
            }
        }
    }
}

TEST(LoadedSourceStream, AFileBeyondTheLimitFailsAsTheWholeReadDoes) {
    const std::string contents(1000, 'A');
    const Streamed streamed = Stream(contents, platform::EncodingChoice::Cp932, 7, 999);
    EXPECT_EQ(streamed.error.code, EFBIG);
    EXPECT_NE(streamed.error.message.find("A.CBL"), std::string::npos) << streamed.error.message;
    const Streamed fits = Stream(contents, platform::EncodingChoice::Cp932, 7, 1000);
    EXPECT_FALSE(fits.error);
}

TEST(LoadedSourceStream, AReadFailureEndsTheStream) {
    MemoryFiles memory;
    memory.Put("A.CBL", std::string(3 * kPiece, 'A'));
    FailingFiles files(memory);
    int reads = 0;
    files.SetRule([&reads](std::string_view, FileOperation operation) {
        return operation == FileOperation::Read && ++reads == 2 ? EIO : 0;
    });
    LoadedSourceStream stream = StreamOf(files, platform::EncodingChoice::Cp932, 7);
    ASSERT_FALSE(stream.Prepare());
    std::size_t written = 0;
    const platform::FileError error =
        stream.WriteTo([&written](std::string_view bytes) { written += bytes.size(); });
    EXPECT_EQ(error.code, EIO);
    EXPECT_LT(written, 3 * kPiece);
}

// The automatic choice reads the file a second time only when a line that is not ASCII needs
// the encoding and the bytes at hand do not settle it: UTF-8 so far, with more of the file to
// come. The text is the same either way.
TEST(LoadedSourceStream, TheAutomaticChoiceReadsTheFileAgainOnlyWhenTheBytesAtHandLeaveItOpen) {
    const std::string ascii(2 * kPiece + 10, 'A');
    const std::string utf8 = "\xE6\x97\xA5\r\n";
    const std::string cp932 = "\x93\xfa\r\n";
    const struct {
        std::string contents;
        int opens;
        int reads;
    } cases[] = {
        {ascii + "\r\n", 2, 3},         // Prepare's open, then one pass
        {ascii + "\r\n" + utf8, 2, 3},  // in the last piece: the rest of the file is at hand
        {"\xEF\xBB\xBF" + ascii, 2, 3}, // the mark settles it
        {ascii + "\r\n\x93\xfa", 2, 3}, // in the last line, without its end
        {cp932 + ascii, 2, 3},          // no UTF-8: settled at the first character
        {utf8 + ascii, 3, 6},           // UTF-8 so far: a pass of the choice
        {utf8 + ascii + cp932, 3, 6},   // which finds the byte that is no UTF-8
        {utf8 + std::string(kPiece, 'B') + cp932 + ascii, 3, 6}, // and stops there: 4 + 2
    };
    for (const auto& row : cases) {
        MemoryFiles memory;
        memory.Put("A.CBL", row.contents);
        FailingFiles files(memory);
        int opens = 0;
        int reads = 0;
        files.SetRule([&opens, &reads](std::string_view, FileOperation operation) {
            opens += operation == FileOperation::Open ? 1 : 0;
            reads += operation == FileOperation::Read ? 1 : 0;
            return 0;
        });
        LoadedSourceStream stream = StreamOf(files, platform::EncodingChoice::Auto, 7);
        ASSERT_FALSE(stream.Prepare());
        std::string bytes;
        ASSERT_FALSE(stream.WriteTo([&bytes](std::string_view piece) { bytes += piece; }));
        EXPECT_EQ(bytes, Expected(row.contents, platform::EncodingChoice::Auto, 7));
        EXPECT_EQ(stream.Encoding(), platform::DetectTextEncoding(row.contents));
        EXPECT_EQ(opens, row.opens) << row.contents.size();
        EXPECT_EQ(reads, row.reads) << row.contents.size();
    }
}

// Settled before the text is written, the automatic choice is the one the whole file gives,
// and the text the same.
TEST(LoadedSourceStream, TheAutomaticChoiceSettledFirstIsTheWholeFilesChoice) {
    for (const auto& [label, contents] : Inputs()) {
        MemoryFiles files;
        files.Put("A.CBL", contents);
        LoadedSourceStream stream = StreamOf(files, platform::EncodingChoice::Auto, 7);
        ASSERT_FALSE(stream.Prepare()) << label;
        ASSERT_FALSE(stream.SettleEncodingFirst()) << label;
        EXPECT_EQ(stream.Encoding(), platform::DetectTextEncoding(contents)) << label;
        std::string bytes;
        ASSERT_FALSE(stream.WriteTo([&bytes](std::string_view piece) { bytes += piece; }));
        EXPECT_EQ(bytes, Expected(contents, platform::EncodingChoice::Auto, 7)) << label;
    }
}

// Pasted text from a source that can be opened once, as standard input.
struct PastedSource {
    MemoryFiles files;
    int opens = 0;

    LoadedSourceStream Stream(std::uint64_t limit = UINT64_MAX) {
        return LoadedSourceStream::Pasted(
            [this](std::unique_ptr<platform::FileSource>& source) {
                ++opens;
                return files.OpenReader("stdin", source);
            },
            "standard input", limit);
    }
};

// Pasted text streams as the source box holds it once pasted: decoded as UTF-8, every line end
// CR LF, no header lines, a mark kept as a character; the same bytes that Step 1 writes of the
// whole text. Its start is the text's, and it is opened and read once.
TEST(LoadedSourceStream, PastedTextGivesTheBytesOfTheBoxText) {
    std::vector<std::pair<std::string, std::string>> inputs = Inputs();
    inputs.push_back({"debug mark", "DEBUG * ON\r\n000010 01  A PIC X."});
    inputs.push_back({"debug mark cut", "DEBUG * O"});
    inputs.push_back({"utf-8 in the first characters", "日本語の\r\nDEBUG * ON"});
    for (const auto& [label, contents] : inputs) {
        PastedSource pasted;
        pasted.files.Put("stdin", contents);
        LoadedSourceStream stream = pasted.Stream();
        ASSERT_FALSE(stream.Prepare()) << label;
        const std::u16string text = NormaliseLineEnds(platform::Utf16FromUtf8(contents));
        EXPECT_EQ(stream.IsEmpty(), contents.empty()) << label;
        EXPECT_EQ(stream.HeaderLines(), 0) << label;
        EXPECT_EQ(stream.TextStart(kDebugOnMark.size()), text.substr(0, kDebugOnMark.size()))
            << label;
        std::string bytes;
        ASSERT_FALSE(stream.WriteTo([&bytes](std::string_view piece) { bytes += piece; })) << label;
        EXPECT_EQ(bytes, platform::EncodeCp932(text)) << label;
        EXPECT_EQ(stream.IsEmpty(), contents.empty()) << label << ": still, once read";
        EXPECT_EQ(pasted.opens, 1) << label;
        EXPECT_EQ(stream.Encoding(), platform::TextEncoding::Utf8) << label;
        // Read once: there is no second pass over standard input.
        EXPECT_TRUE(stream.WriteTo([](std::string_view) {})) << label;
    }
}

TEST(LoadedSourceStream, PastedTextBeyondTheLimitFailsAsTheWholeReadDoes) {
    for (const std::size_t size : {std::size_t{1000}, 3 * kPiece}) {
        PastedSource pasted;
        pasted.files.Put("stdin", std::string(size, 'A'));
        LoadedSourceStream over = pasted.Stream(size - 1);
        platform::FileError error = over.Prepare();
        if (!error) {
            error = over.WriteTo([](std::string_view) {});
        }
        EXPECT_EQ(error.code, EFBIG) << size;
        EXPECT_EQ(error.message, "standard input: cannot read: more than the " +
                                     std::to_string(size - 1) + " bytes allowed");
        LoadedSourceStream fits = pasted.Stream(size);
        ASSERT_FALSE(fits.Prepare());
        EXPECT_FALSE(fits.WriteTo([](std::string_view) {})) << size;
    }
}

// The pass of the automatic choice fails as the stream's own reading does: when its file
// cannot be opened again, or a read of it fails; for a line in the first piece, or in a later
// one.
TEST(LoadedSourceStream, AFailureOfTheAutomaticChoiceEndsTheStream) {
    const std::string ascii = std::string(2 * kPiece, 'A') + "\r\n";
    const std::string utf8 = "\xE6\x97\xA5\r\n";
    const struct {
        std::string contents;
        FileOperation failing;
        int nth; // Prepare opens once; the stream's pass reads before the choice's pass
    } cases[] = {
        {utf8 + ascii, FileOperation::Open, 3},
        {utf8 + ascii, FileOperation::Read, 2},
        {std::string(kPiece, 'A') + utf8 + ascii, FileOperation::Open, 3},
        {std::string(kPiece, 'A') + utf8 + ascii, FileOperation::Read, 3},
    };
    for (const auto& row : cases) {
        MemoryFiles memory;
        memory.Put("A.CBL", row.contents);
        FailingFiles files(memory);
        int count = 0;
        files.SetRule([&count, &row](std::string_view, FileOperation operation) {
            return operation == row.failing && ++count == row.nth ? EIO : 0;
        });
        LoadedSourceStream stream = StreamOf(files, platform::EncodingChoice::Auto, 7);
        ASSERT_FALSE(stream.Prepare());
        std::size_t written = 0;
        const platform::FileError error =
            stream.WriteTo([&written](std::string_view bytes) { written += bytes.size(); });
        EXPECT_EQ(error.code, EIO) << row.nth;
        // What needed the choice did not go out.
        EXPECT_LT(written, Expected(row.contents, platform::EncodingChoice::Auto, 7).size())
            << row.nth;
    }
}

// A file's text streamed instead of held.
SourceInput StreamedInput(LoadedSourceStream& stream) {
    return SourceInput::Streamed(
        stream.FirstLine().substr(0, kDebugOnMark.size()),
        [&stream](const SourceInput::Pieces& write) { return stream.WriteTo(write); });
}

// Step 1 of a streamed text writes the log and the capture a held text gives; the count after
// it is the same.
TEST(LoadedSourceStream, ACountOfTheStreamIsTheCountOfTheText) {
    const std::string contents = "000010 01  REC.\r\n000020     05  A PIC X(3).\r"
                                 "000030/    REJECTED\n000040     05  \x93\xfa PIC N(2).";
    for (const bool debug : {true, false}) {
        for (const bool colCalc : {true, false}) {
            EngineOptions options;
            options.OptColCalc = colCalc;
            FixedClock clock;

            MemoryFiles held;
            RecordingHost holder;
            holder.sourceText = BuildLoadedSourceTextFromFile(u"/src/A.CBL", contents,
                                                              platform::EncodingChoice::Auto, 7)
                                    .text;
            Engine heldEngine(holder, options, held, clock);
            heldEngine.State().DebugMode = debug;
            const CountReport heldOutcome =
                heldEngine.StartCount(SourceInput::Held(holder.sourceText), nullptr);

            MemoryFiles source;
            source.Put("A.CBL", contents);
            LoadedSourceStream stream = StreamOf(source, platform::EncodingChoice::Auto, 7);
            ASSERT_FALSE(stream.Prepare());
            MemoryFiles streamedFiles;
            RecordingHost streamer;
            Engine streamedEngine(streamer, options, streamedFiles, clock);
            streamedEngine.State().DebugMode = debug;
            const CountReport streamedOutcome =
                streamedEngine.StartCount(StreamedInput(stream), nullptr);

            EXPECT_EQ(streamedOutcome.total, heldOutcome.total);
            EXPECT_EQ(streamedOutcome.errorSeen, heldOutcome.errorSeen);
            EXPECT_TRUE(streamedOutcome.errorSeen); // the rejected line
            EXPECT_EQ(streamer.statusTexts, holder.statusTexts);
            EXPECT_EQ(streamedFiles.Names(), held.Names());
            if (debug) {
                ASSERT_NE(held.Find("Zembro.log"), nullptr);
                ASSERT_NE(streamedFiles.Find("Zembro.log"), nullptr);
                EXPECT_EQ(*streamedFiles.Find("Zembro.log"), *held.Find("Zembro.log"));
            }
        }
    }
}

// A batch count of a file that opened but fails part-way through its read has no total: it
// closes the window without a list line, and the report says the count did not complete.
TEST(LoadedSourceStream, ABatchCountOfAReadThatFailsOnTheWayWritesNoListLine) {
    MemoryFiles memory;
    memory.Put("A.CBL",
               "000010 01  REC.\r\n000020     05  A PIC X(3).\r\n" + std::string(3 * kPiece, '*'));
    FailingFiles source(memory);
    int reads = 0;
    source.SetRule([&reads](std::string_view, FileOperation operation) {
        return operation == FileOperation::Read && ++reads == 2 ? EIO : 0;
    });
    LoadedSourceStream stream = StreamOf(source, platform::EncodingChoice::Cp932, 7);
    ASSERT_FALSE(stream.Prepare());
    MemoryFiles files;
    RecordingHost host;
    host.batchMode = true;
    host.batchPath = u"/src/A.CBL";
    FixedClock clock;
    Engine engine(host, EngineOptions{}, files, clock);
    const CountReport report = engine.StartCount(StreamedInput(stream), nullptr);
    EXPECT_TRUE(report.fileFailed);
    EXPECT_EQ(host.closeCalls, 1);
    EXPECT_EQ(files.Find("ZembroList.txt"), nullptr);
    EXPECT_EQ(files.Find(std::string(kWorkFile001)), nullptr) << "no work file of the part read";
}

// What a run is handed: a short held text (kept inside the string itself) stays whole when the
// input is moved; a borrowed one is the caller's; a streamed one is never empty and its start
// carries the DEBUG mark. Once captured, none is held any longer.
TEST(SourceInput, HeldBorrowedAndStreamedTextsAreWhatTheRunReads) {
    const std::u16string owned = u"DEBUG * ON\r\n000010 01  A PIC X.";
    struct Row {
        const char* name;
        SourceInput input;
        bool streamed;
        bool empty;
        std::u16string text;
        bool debug;
    };
    std::vector<Row> rows;
    rows.push_back(
        {"held, short", SourceInput::Held(u"DEBUG * ON"), false, false, u"DEBUG * ON", true});
    rows.push_back({"held, empty", SourceInput::Held(u""), false, true, u"", false});
    rows.push_back({"borrowed", SourceInput::Borrowed(owned), false, false, owned, true});
    rows.push_back({"borrowed, empty", SourceInput::Borrowed({}), false, true, u"", false});
    const auto readsNothing = [](const SourceInput::Pieces&) { return platform::FileError{}; };
    rows.push_back({"streamed", SourceInput::Streamed(u"DEBUG * ON", readsNothing), true, false,
                    u"DEBUG * ON", true});
    rows.push_back({"streamed, short start", SourceInput::Streamed(u"DEBUG", readsNothing), true,
                    false, u"DEBUG", false});
    rows.push_back(
        {"streamed, no start", SourceInput::Streamed(u"", readsNothing), true, false, u"", false});
    for (Row& row : rows) {
        SourceInput moved = std::move(row.input);
        EXPECT_EQ(moved.IsStreamed(), row.streamed) << row.name;
        EXPECT_EQ(moved.IsEmpty(), row.empty) << row.name;
        EXPECT_EQ(std::u16string(moved.Text()), row.text) << row.name;
        EXPECT_EQ(moved.StartsWithDebugMark(), row.debug) << row.name;
        moved.Release();
        EXPECT_TRUE(moved.Text().empty()) << row.name;
        EXPECT_FALSE(moved.IsStreamed()) << row.name;
    }
    EXPECT_EQ(owned.substr(0, 10), u"DEBUG * ON") << "a borrowed text stays the caller's";
}

// A streamed input hands the run each piece its reader gives and the reader's failure.
TEST(SourceInput, AStreamedReadGivesItsPiecesAndItsFailure) {
    const SourceInput input = SourceInput::Streamed(u"AB", [](const SourceInput::Pieces& write) {
        write("AB\r\n");
        write("C");
        return platform::MakeFileError(EIO, "A.CBL", "cannot read");
    });
    std::string read;
    const platform::FileError error =
        input.Read([&read](std::string_view bytes) { read += bytes; });
    EXPECT_EQ(read, "AB\r\nC");
    EXPECT_EQ(error.code, EIO);
}

} // namespace
} // namespace zembro::testing
