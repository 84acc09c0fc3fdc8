// The count of a large copybook through the engine, without process start-up.
#include "bench/CopybookGenerator.h"
#include "cli/CountRun.h"
#include "engine/Engine.h"
#include "engine/LayoutExport.h"
#include "engine/PicSize.h"
#include "engine/SourceText.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using namespace zembro;

const std::u16string& BenchText() {
    static const std::u16string text = BuildLoadedSourceText(
        u"bench.cbl", platform::DecodeCp932(bench::GenerateCopybook(50000)), 7);
    return text;
}

void RunEngine(benchmark::State& state, bool withLayout) {
    std::string folder = (std::filesystem::temp_directory_path() / "zembro-bench.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    EngineOptions options;
    std::ostringstream messages;
    platform::SystemClock clock;
    for (auto _ : state) {
        count::CountHost host(BenchText(), messages);
        platform::DiskFiles files(folder);
        Engine engine(host, options, files, clock);
        LayoutRecorder recorder;
        if (withLayout) {
            engine.SetLayoutObserver(&recorder);
        }
        engine.StartCount();
        benchmark::DoNotOptimize(engine.State().TotalBytes);
    }
    state.SetItemsProcessed(state.iterations() * 50000);
    std::filesystem::remove_all(folder);
}

void BM_CountCopybook(benchmark::State& state) {
    RunEngine(state, false);
}
void BM_CountCopybookWithLayout(benchmark::State& state) {
    RunEngine(state, true);
}

void BM_PicSize(benchmark::State& state) {
    const std::u16string entry = u"05  REC-BAL-1         PIC S9(7)V99 COMP-3 ";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PicSize(entry));
    }
}

void BM_DecodeCp932(benchmark::State& state) {
    const std::string bytes = bench::GenerateCopybook(50000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(platform::DecodeCp932(bytes));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

} // namespace

BENCHMARK(BM_CountCopybook)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountCopybookWithLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PicSize);
BENCHMARK(BM_DecodeCp932)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
