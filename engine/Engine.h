// The count: the Start command, the engine driver and its three steps.
//
// A run hands its results from step to step through work files and through RunState. The
// store of the work files is passed in: the window gives the program's folder on disk,
// zembro-count a private store, tests a store of their own (in memory, or one that fails).
#pragma once

#include "engine/CountReport.h"
#include "engine/EngineHost.h"
#include "engine/EngineOptions.h"
#include "engine/RunState.h"
#include "engine/SourceInput.h"
#include "platform/Clock.h"
#include "platform/WorkFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace zembro {

namespace platform {
class CopyLibrary;
}
class RejectionFile;
struct Step2Failure;
struct Step2Files;
struct Step2Reading;
struct Step3Files;
struct Step3Layout;

class Engine {
public:
    // files: where the work files, Zembro.log and ZembroList.txt live; not owned.
    Engine(EngineHost& host, const EngineOptions& options, platform::WorkFiles& files,
           platform::Clock& clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    RunState& State() { return state_; }
    // The settings the next run reads; the Start command's caller refreshes them.
    EngineOptions& Options() { return options_; }
    const EngineOptions& Options() const { return options_; }
    platform::WorkFiles& Files() { return files_; }

    // The Start command: the empty-text warning, busy pointer, "Count Start", RunCount, the
    // run's warning box, the batch list line or the warning and the total; the end of the
    // program when the run asks for it. Returns the run's report.
    CountReport StartCount(SourceInput input, ListingSink listing);
    // The same for the host's source text, its listing put back into the host.
    CountReport StartCount();
    // One count of input; shows nothing of its report.
    CountReport RunCount(SourceInput input, ListingSink listing);
    CountReport RunCount();

    // False when the text could not be captured: the later steps would count a stale or
    // missing file. Outside a run it captures the host's source text.
    bool Step1CaptureInput();
    void Step2ExtractLines();
    void Step3AnalyzeItems();
    // Hands the listing wkZembro.004 to the run's listing sink and restyles the source box
    // (OptColCalc on).
    void ExpandPositions();

    // Where the compiler rules read copybooks; not owned. Without one they read them from the
    // disk (decoded as EngineOptions::CopybookEncoding says).
    void SetCopyLibrary(platform::CopyLibrary* library) { copyLibrary_ = library; }
    // The next runs keep their placed entries in the report's rows, as the walk of the rules
    // places them (under the classic rules annotated by the comparison with the compiler
    // rules, which then runs too).
    void KeepLayoutRows(bool wanted) {
        keepRows_ = wanted;
        rowSink_ = nullptr;
    }
    // The same, each row handed to rows as it is placed instead of kept in the report.
    void SendLayoutRows(RowSink rows) {
        keepRows_ = static_cast<bool>(rows);
        rowSink_ = std::move(rows);
    }

    // The next runs hand their listing to pieces as it is read, instead of to the listing sink
    // a run is given; none: the sink's form again.
    void SendListingPieces(ListingPieces pieces) { listingPieces_ = std::move(pieces); }
    // Off: the next runs write no listing (wkZembro.004) and do not read the captured text
    // again for it; for a caller that shows only the total, the rows or the log, none of which
    // holds the listing. On (as it starts): the listing is written and handed on as above.
    void WriteListing(bool wanted) { listingWanted_ = wanted; }
    // The next logged runs write their log to sink (not owned; each run opens and closes it)
    // named where, instead of to Zembro.log of the store; null: Zembro.log again.
    void SendLog(platform::FileSink* sink, std::string where) {
        logSink_ = sink;
        logSinkName_ = std::move(where);
    }

    // The next runs under the classic rules count the entries that the compiler rules count
    // otherwise (a lower-case picture or keyword, a usage or clause the classic rules do not
    // read, a tab), for the report. Counted only when asked for: the comparison reads every
    // entry once more.
    void CompareWithCompilerRules(bool wanted) { comparisonWanted_ = wanted; }

private:
    struct Impl;
    struct RuleSteps;

    // The steps of the counting rules the options name.
    static const RuleSteps& StepsFor(CountRules rules);

    // Step 1 for a streamed text.
    bool Step1CaptureStream();
    // The host's source text as an input, its listing put back into the host.
    SourceInput HostInput();
    ListingSink HostListing();

    // The report of the run that ends, with the total and ErrorSeen of RunState.
    CountReport TakeReport();

    // DataStartColumn and DataEndColumn from the column settings.
    void SetDataColumns();
    // Step 2's unexpected error for a start column below 1 (Step2Failure).
    void ThrowIfStartColumnBelowOne() const;
    // Step 2's unexpected error: logged, shown, and the program asked to end.
    void EndOnStep2Failure(const Step2Failure& failure);
    // What both counting rules' Steps 2 and 3 do around their own reading (engine/StepFiles.cpp).
    void WriteLogBanner(std::u16string_view head);
    void BeginStep2();
    void OpenStep2Files(Step2Files& files);
    void WriteRejectedHeading();
    void EndStep2(Step2Files& files);
    platform::FileError BeginStep3(Step3Files& files);
    void SetTotalBytes(std::int64_t total, bool overflow);
    platform::FileError CloseStep3Files(Step3Files& files);
    void EndStep3(Step3Files& files);
    // Each counting rules' own reading of Steps 2 and 3: the classic rules' in engine/Step2.cpp
    // and engine/Step3.cpp, the compiler rules' in engine/CompilerSteps.cpp.
    Step2Reading ReadClassicEntries(Step2Files& files, RejectionFile& rejected);
    Step3Layout LayOutClassic(Step3Files& files);
    Step2Reading ReadCompilerEntries(Step2Files& files, RejectionFile& rejected);
    Step3Layout LayOutCompiler(Step3Files& files);

    EngineHost& host_;
    EngineOptions options_;
    platform::WorkFiles& files_;
    platform::Clock& clock_;
    RunState state_;
    bool comparisonWanted_ = false;
    bool keepRows_ = false;
    RowSink rowSink_; // where kept rows go; into the report without one
    ListingPieces listingPieces_;
    bool listingWanted_ = true;
    platform::FileSink* logSink_ = nullptr;
    std::string logSinkName_;
    platform::CopyLibrary* copyLibrary_ = nullptr;
    const RuleSteps* steps_;     // of the run's counting rules
    std::unique_ptr<Impl> impl_; // per-run scratch: reports waiting for the end of the run
};

// The listing's text as the source box takes it from the bytes of wkZembro.004: cut at a NUL,
// without the CR LF of its last line, decoded from code page 932.
std::u16string ListingTextOf(std::string_view bytes);

// Work-file and program-file names.
inline constexpr std::string_view kWorkFile001 = "wkZembro.001";
inline constexpr std::string_view kWorkFile002 = "wkZembro.002";
inline constexpr std::string_view kWorkFile003 = "wkZembro.003";
inline constexpr std::string_view kWorkFile0021 = "wkZembro.0021";
inline constexpr std::string_view kWorkFile004 = "wkZembro.004";
inline constexpr std::string_view kLogFileName = "Zembro.log";
inline constexpr std::string_view kListFileName = "ZembroList.txt";

} // namespace zembro
