// The count of a large copybook through the engine, without process start-up.
#include "bench/CopybookGenerator.h"
#include "cli/CountRun.h"
#include "engine/Engine.h"
#include "engine/LayoutExport.h"
#include "engine/PicSize.h"
#include "engine/SourceStream.h"
#include "engine/SourceText.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/TemporaryFolder.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using namespace zembro;

// Built on the first call and kept for the whole process, so later calls and later benchmarks get
// the same text without generating it again.
const std::u16string& BenchText() {
    static const std::u16string text = BuildLoadedSourceText(
        u"bench.cbl", platform::DecodeCp932(bench::GenerateCopybook(50000)), 7);
    return text;
}

// The shared body of the two count benchmarks. They differ only in whether the engine keeps layout
// rows, so the gap between their times is the cost of those rows.
void RunEngine(benchmark::State& state, bool withLayout) {
    // Declared before everything that uses the folder, so it is destroyed after them.
    const platform::TemporaryFolder temp("zembro-bench.");
    const std::string& folder = temp.Path();
    if (!temp.IsMade()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    EngineOptions options;
    std::ostringstream messages;
    platform::SystemClock clock;
    for (auto _ : state) {
        // Host, files and engine are new in each iteration, so no count starts from what the one
        // before left in them. Their construction is part of the time.
        count::CountHost host(BenchText(), messages);
        platform::DiskFiles files(folder);
        Engine engine(host, options, files, clock);
        engine.KeepLayoutRows(withLayout);
        // A text borrowed from the host, the whole listing taken over as the window takes it.
        std::u16string listing;
        // The callback gets the listing as an rvalue and moves it out, so the time holds no copy
        // of it. listing is declared outside the call because it is read after the count.
        const CountReport report =
            engine.StartCount(SourceInput::Borrowed(host.Text()),
                              [&listing](std::u16string&& text) { listing = std::move(text); });
        // Marks the results as used, so that the compiler cannot drop the work behind them.
        benchmark::DoNotOptimize(report.rows.data());
        benchmark::DoNotOptimize(listing.data());
    }
    // Counts the lines asked for as items, so the rate reads as lines per second. The number must
    // match the one in BenchText.
    state.SetItemsProcessed(state.iterations() * 50000);
}

void BM_CountCopybook(benchmark::State& state) {
    RunEngine(state, false);
}
void BM_CountCopybookWithLayout(benchmark::State& state) {
    RunEngine(state, true);
}

// Times the size of a single entry. The entry is built before the loop, so only the call is
// measured.
void BM_PicSize(benchmark::State& state) {
    const std::u16string entry = u"05  REC-BAL-1         PIC S9(7)V99 COMP-3 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PicSize(entry));
    }
}

void BM_DecodeCp932(benchmark::State& state) {
    // Generated ahead of the loop, which keeps the generator out of the time.
    const std::string bytes = bench::GenerateCopybook(50000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::DecodeCp932(bytes));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The file load: the classic decode from code page 932, the automatic choice on the same bytes
// (a pass of the detector before it), and the automatic choice on the copybook in UTF-8.
void RunLoad(benchmark::State& state, const std::string& bytes, platform::EncodingChoice choice) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildLoadedSourceTextFromFile(u"bench.cbl", bytes, choice, 7));
    }
    // The rate is in bytes of the input file. The same Japanese text is longer in UTF-8 than in
    // code page 932, mostly three bytes a character against two, so between the two encodings
    // compare the times, not the rates.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

// The bytes shared by the load and stream benchmarks, which makes their results comparable.
// Callers get a reference to the one static string.
const std::string& BenchCopybookCp932() {
    static const std::string bytes = bench::GenerateCopybook(50000);
    return bytes;
}

// Takes the same bytes as BM_LoadCp932Auto but goes without an encoding choice; the difference
// between the two is the price of the automatic choice.
void BM_LoadCp932Classic(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            BuildLoadedSourceTextFromCp932(u"bench.cbl", BenchCopybookCp932(), 7));
    }
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(BenchCopybookCp932().size()));
}
void BM_LoadCp932Auto(benchmark::State& state) {
    RunLoad(state, BenchCopybookCp932(), platform::EncodingChoice::Auto);
}
void BM_LoadUtf8Auto(benchmark::State& state) {
    // Static because the library may call a benchmark function several times while it settles the
    // number of iterations; the conversion then runs only once.
    static const std::string utf8 =
        platform::Utf8FromUtf16(platform::DecodeCp932(BenchCopybookCp932()));
    RunLoad(state, utf8, platform::EncodingChoice::Auto);
}

// 50,000 lines with Japanese comments and names, in code page 932 and in UTF-8.
const std::u16string& JapaneseText() {
    static const std::u16string text = [] {
        std::u16string lines;
        // 10,000 rounds of five lines make the 50,000. They mix full-width characters, half-width
        // kana and ASCII, so one line holds characters of different byte lengths.
        for (int i = 0; i < 10000; ++i) {
            lines += u"      * 顧客マスタのレコード（全角の注記を含む）\r\n"
                     u"       01  顧客レコード.\r\n"
                     u"           05  顧客番号               PIC X(8).\r\n"
                     u"           05  顧客名称               PIC N(20).\r\n"
                     u"           05  ｶﾅ-名称               PIC X(40).\r\n";
        }
        return lines;
    }();
    return text;
}
void BM_LoadJapaneseCp932Auto(benchmark::State& state) {
    static const std::string bytes = platform::EncodeCp932(JapaneseText());
    RunLoad(state, bytes, platform::EncodingChoice::Auto);
}
void BM_LoadJapaneseUtf8Auto(benchmark::State& state) {
    static const std::string bytes = platform::Utf8FromUtf16(JapaneseText());
    RunLoad(state, bytes, platform::EncodingChoice::Auto);
}

// Step 1's stream of a file on disk under the automatic choice (its Prepare and its writing),
// into a writer that only takes the bytes: the ASCII copybook, and the Japanese lines in
// code page 932 and in UTF-8.
void RunStream(benchmark::State& state, const std::string& bytes) {
    const platform::TemporaryFolder temp("zembro-bench.");
    platform::DiskFiles files(temp.Path());
    // Replace gives a true value on failure. The folder is tested first, so nothing is written
    // when it was not made.
    if (!temp.IsMade() || files.Replace("bench.cbl", bytes)) {
        state.SkipWithError("no temporary file");
        return;
    }
    for (auto _ : state) {
        // A new stream for each iteration, as one stands for a single load: its callback opens the
        // file again, so the open is timed as well.
        LoadedSourceStream stream(
            u"bench.cbl",
            [&files](std::unique_ptr<platform::FileSource>& source) {
                return files.OpenReader("bench.cbl", source);
            },
            "bench.cbl", platform::EncodingChoice::Auto, 7, UINT64_MAX);
        std::size_t written = 0;
        // Prepare has to come before WriteTo, and both give a true value on failure; the || leaves
        // out the writing when Prepare failed.
        if (stream.Prepare() ||
            stream.WriteTo([&written](std::string_view piece) { written += piece.size(); })) {
            state.SkipWithError("the stream failed");
            // SkipWithError does not leave the loop by itself, so the return is needed.
            return;
        }
        benchmark::DoNotOptimize(written);
    }
    // Counts the bytes of the source file, not those handed to the writer, which may differ in
    // number.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
void BM_StreamCopybook(benchmark::State& state) {
    RunStream(state, BenchCopybookCp932());
}
// The copybook with a Japanese comment before every twentieth line, in code page 932: most
// pieces hold a line that is not ASCII.
void BM_StreamMixedCp932(benchmark::State& state) {
    static const std::string bytes = [] {
        const std::string comment = platform::EncodeCp932(u"      * 顧客マスタのレコード\r\n");
        const std::string copybook = BenchCopybookCp932();
        std::string mixed;
        std::size_t line = 0;
        for (std::size_t start = 0; start < copybook.size(); ++line) {
            // Without a further line end, find gives npos and min turns it into the size of the
            // text, so the last piece is still taken.
            const std::size_t end = std::min(copybook.find("\r\n", start), copybook.size());
            if (line % 20 == 5) {
                mixed += comment;
            }
            // The + 2 takes the line end along. After a last line without one it reaches past the
            // text, where append stops at the end, and start then ends the loop.
            mixed.append(copybook, start, end + 2 - start);
            start = end + 2;
        }
        return mixed;
    }();
    RunStream(state, bytes);
}
void BM_StreamJapaneseCp932(benchmark::State& state) {
    static const std::string bytes = platform::EncodeCp932(JapaneseText());
    RunStream(state, bytes);
}
void BM_StreamJapaneseUtf8(benchmark::State& state) {
    static const std::string bytes = platform::Utf8FromUtf16(JapaneseText());
    RunStream(state, bytes);
}

} // namespace

// Benchmarks run and report in the order of these lines. Those that handle a whole copybook are
// shown in milliseconds.
BENCHMARK(BM_StreamCopybook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamMixedCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamJapaneseCp932)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamJapaneseUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJapaneseCp932Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadJapaneseUtf8Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCp932Classic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadCp932Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadUtf8Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountCopybook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountCopybookWithLayout)->Unit(benchmark::kMillisecond);
// Keeps the library's default unit, nanoseconds, because one call handles a single entry.
BENCHMARK(BM_PicSize);
BENCHMARK(BM_DecodeCp932)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
