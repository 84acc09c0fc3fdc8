#include "window/CountCommand.h"

#include "cli/CountRun.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "platform/FileLock.h"
#include "platform/Program.h"
#include "settings/EngineSettings.h"
#include "ui/QtText.h"
#include "window/LayoutTexts.h"
#include "window/LayoutView.h"
#include "window/SourceBox.h"
#include "window/SourceView.h"
#include "window/WindowTexts.h"
#include "window/ZembroF1.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace zembro {

// ---- The count's files ----

namespace {

// The window holds a listing many times its work files' size: it can spare memory for the
// files of a count four times the size zembro-count's budget is made for, and takes the pages
// only as the files grow (and gives them back when the count ends).
constexpr std::size_t kWindowWorkFileMemory = 4 * count::kDefaultWorkFileMemory;

std::size_t WindowWorkFileMemory() {
    return std::getenv("ZEMBRO_COUNT_WORK_MEMORY") != nullptr ? count::WorkFileMemory()
                                                              : kWindowWorkFileMemory;
}

bool IsWorkFileName(std::string_view name) {
    for (const std::string_view work :
         {kWorkFile001, kWorkFile002, kWorkFile003, kWorkFile0021, kWorkFile004}) {
        if (name == work) {
            return true;
        }
    }
    return false;
}

// Ends the count's hold of its work files however the count ends.
class CountInMemory {
public:
    CountInMemory(CountFiles& files, std::size_t budget) : files_(files) {
        files_.BeginCount(budget);
    }
    ~CountInMemory() { files_.EndCount(); }
    CountInMemory(const CountInMemory&) = delete;
    CountInMemory& operator=(const CountInMemory&) = delete;

private:
    CountFiles& files_;
};

} // namespace

CountFiles::~CountFiles() {
    EndCount();
}

void CountFiles::BeginCount(std::size_t budget) {
    EndCount();
    if (budget >= platform::PooledFiles::kSlabSize) {
        pooled_.emplace(folder_, budget);
    }
}

void CountFiles::EndCount() {
    if (!pooled_) {
        return;
    }
    for (const std::string& name : touched_) {
        if (pooled_->Exists(name)) {
            // A failure removes the file there: no part of it passes for what the count left.
            pooled_->MoveToOverflow(name);
        } else {
            folder_.Remove(name);
        }
    }
    touched_.clear();
    pooled_.reset();
}

bool CountFiles::InMemory(std::string_view name) {
    return pooled_ && IsWorkFileName(name) &&
           (pooled_->Exists(name) ||
            std::find(touched_.begin(), touched_.end(), name) != touched_.end());
}

platform::WorkFiles& CountFiles::Take(std::string_view name) {
    if (std::find(touched_.begin(), touched_.end(), name) == touched_.end()) {
        touched_.emplace_back(name);
    }
    return *pooled_;
}

platform::FileError CountFiles::OpenReader(std::string_view name,
                                           std::unique_ptr<platform::FileSource>& source) {
    return InMemory(name) ? pooled_->OpenReader(name, source) : folder_.OpenReader(name, source);
}

platform::FileError CountFiles::OpenLastReader(std::string_view name,
                                               std::unique_ptr<platform::FileSource>& source) {
    return InMemory(name) ? pooled_->OpenLastReader(name, source)
                          : folder_.OpenLastReader(name, source);
}

platform::FileError CountFiles::OpenWriter(std::string_view name, platform::WriteMode mode,
                                           std::unique_ptr<platform::FileSink>& sink) {
    if (pooled_ && IsWorkFileName(name) &&
        (mode == platform::WriteMode::Create || InMemory(name))) {
        if (mode == platform::WriteMode::Create && !pooled_->Exists(name)) {
            // Made empty in the folder first: a name the folder refuses (a folder or a link in
            // its place, no permission) fails the count as it did, and a stale file is gone.
            std::unique_ptr<platform::FileSink> made;
            if (platform::FileError error = folder_.OpenWriter(name, mode, made)) {
                return error;
            }
            if (platform::FileError error = made->Close()) {
                return error;
            }
        }
        return Take(name).OpenWriter(name, mode, sink);
    }
    return folder_.OpenWriter(name, mode, sink);
}

platform::FileError CountFiles::Remove(std::string_view name) {
    if (pooled_ && IsWorkFileName(name)) {
        return Take(name).Remove(name);
    }
    return folder_.Remove(name);
}

platform::FileError CountFiles::Rename(std::string_view from, std::string_view to) {
    if (InMemory(from) && IsWorkFileName(to)) {
        Take(from);
        return Take(to).Rename(from, to);
    }
    if (InMemory(to)) {
        // The folder's file takes the place of the one held here.
        pooled_->Remove(to);
        std::erase(touched_, to);
    }
    return folder_.Rename(from, to);
}

platform::FileError CountFiles::Replace(std::string_view name, std::string_view bytes) {
    if (pooled_ && IsWorkFileName(name)) {
        return Take(name).Replace(name, bytes);
    }
    return folder_.Replace(name, bytes);
}

bool CountFiles::Exists(std::string_view name) {
    return InMemory(name) ? pooled_->Exists(name) : folder_.Exists(name);
}

// ---- The Start command ----

CountCommand::CountCommand(ZembroF1& window, SourceView& source, LayoutView& view,
                           const AppSettings& settings, std::string programFolder,
                           platform::WorkFiles& files)
    : window_(window), source_(source), view_(view), settings_(settings),
      programFolder_(std::move(programFolder)), files_(files) {
    engine_ = std::make_unique<Engine>(*this, EngineOptionsFromSettings(settings_), files_, clock_);
    // A load, a paste or any edit after a count: the layout no longer describes the text.
    QObject::connect(source_.Box().document(), &QTextDocument::contentsChange, &view_,
                     [this](int, int removed, int added) {
                         if (!counting_ && (removed > 0 || added > 0)) {
                             countIsCurrent_ = false;
                             view_.MarkStale();
                         }
                     });
}

CountCommand::~CountCommand() = default;

void CountCommand::BeginBatch(std::u16string path) {
    batchMode_ = true;
    batchPath_ = std::move(path);
}

void CountCommand::SetBatchSource(std::unique_ptr<LoadedSourceStream> source) {
    batchSource_ = std::move(source);
}

void CountCommand::StartCount() {
    // An empty text only warns and touches no file: it needs no lock.
    if (IsSourceTextEmpty()) {
        engine_->StartCount();
        return;
    }
    // Copies of the program counting in one folder share the work files: take turns.
    const platform::FileLock lock(platform::AddTrailingBackslash(programFolder_) +
                                  platform::kWorkLockName);
    if (!lock.IsHeld()) {
        // Without the lock another copy could overwrite the work files half-way through, and
        // the count would report that copy's total as this one's: no count at all is better.
        std::u16string text(kLockFailedText);
        text += u"\r\n";
        text += platform::Utf16FromUtf8(lock.Error().message);
        ShowMessage(text, MessageIcon::Warning, MessageButtons::Ok);
        if (batchMode_) {
            // No list line is written; the message makes the program end with a failure.
            CloseMainWindow();
        }
        return;
    }
    // The work files live in memory while the count runs; the folder sees what it leaves.
    const CountInMemory inMemory(files_, WindowWorkFileMemory());
    // The options dialog may have changed the settings since the last count.
    engine_->Options() = EngineOptionsFromSettings(settings_);
    // COPY looks first in the folder of the last loaded file: the file's own folder for a
    // loaded file, and where pasted text most likely comes from.
    engine_->Options().CopySourceFolder = settings_.OptPath;
    std::u16string storage;
    if (batchMode_) {
        // The count closes the window, never shown: no layout view will show its layout.
        engine_->StartCount(CountInput(storage), CountListing());
        batchSource_.reset(); // read once
        return;
    }
    // Under the classic rules the layout view says how many entries the compiler rules would
    // count otherwise, and offers them.
    const bool classic = engine_->Options().OptCountRules == CountRules::Classic;
    engine_->CompareWithCompilerRules(classic);
    // The counted text is kept: for the layout of a count made while the view is closed, and
    // for a count again under other rules.
    auto counted = std::make_shared<std::u16string>();
    countedText_ = counted.get();
    counting_ = true;
    std::int64_t countedOtherwise = 0;
    if (!view_.isVisible()) {
        // The rows are made only when the view is opened, by the same walk over the counted
        // text: a count made while it is closed keeps that text and places nothing (keeping
        // the rows would cost each such count a fifth more).
        CountReport report = engine_->StartCount(CountInput(storage), CountListing());
        counting_ = false;
        countedText_ = nullptr;
        countedOtherwise = report.compilerCountedOtherwise;
        ShowCountLayoutLater(std::move(report), counted);
    } else {
        // The view is open: the count keeps its rows for it.
        engine_->KeepLayoutRows(true);
        CountReport report = engine_->StartCount(CountInput(storage), CountListing());
        engine_->KeepLayoutRows(false);
        counting_ = false;
        countedText_ = nullptr;
        countedOtherwise = report.compilerCountedOtherwise;
        ShowCountLayout(std::move(report));
    }
    const std::int64_t otherwise = classic ? countedOtherwise : 0;
    view_.SetCompilerNote(otherwise);
    // Beside the total, whose text stays the classic count's.
    window_.SetStatusNote(CompilerRulesNote(otherwise));
    lastCounted_ = std::move(counted);
    countIsCurrent_ = true;
}

void CountCommand::RecountAfterRulesChanged() {
    if (!countIsCurrent_ || lastCounted_ == nullptr || batchMode_) {
        return;
    }
    counting_ = true;
    source_.Box().SetText(*lastCounted_);
    counting_ = false;
    StartCount();
}

// ---- The layout of the count ----

QString CountCommand::CountLayoutHeader(CountReport& report) {
    // A loaded file's two header lines stay in front of its listing: lines are the file's own.
    const QTextBlock first = source_.Box().document()->firstBlock();
    const std::optional<std::u16string> path =
        LoadedFilePathOf(ToU16(first.text() + QStringLiteral("\r\n") + first.next().text()));
    report.headerLines = path ? 2 : 0;
    return path ? FromView(*path) : QStringLiteral("-");
}

void CountCommand::ShowCountLayout(CountReport report) {
    const QString sourceName = CountLayoutHeader(report);
    view_.ShowReport(std::move(report), sourceName);
}

void CountCommand::ShowCountLayoutLater(CountReport report,
                                        std::shared_ptr<const std::u16string> counted) {
    const QString sourceName = CountLayoutHeader(report);
    // The settings of this count, whatever the user changes before the view is opened. The
    // count is made again as zembro-count makes it, its work files apart from the program's
    // folder, so its log and list are never touched; it shows nothing.
    view_.ShowReportLater(
        [report = std::move(report), counted = std::move(counted), options = engine_->Options()]() {
            CountReport built = report;
            std::ostringstream messages;
            built.rows = count::CountSourceText(*counted, options, count::KeepingRows(), messages)
                             .report.rows;
            return built;
        },
        sourceName);
}

// ---- The engine's host ----

std::u16string CountCommand::SourceText() {
    return source_.Box().Text();
}

bool CountCommand::IsSourceTextEmpty() {
    // A streamed file is never empty: its two header lines come first.
    return batchSource_ == nullptr && source_.Box().IsTextEmpty();
}

void CountCommand::SetSourceText(std::u16string_view text) {
    source_.Box().SetText(text);
}

void CountCommand::AdoptSourceText(std::u16string&& text) {
    source_.Box().AdoptText(std::move(text));
}

std::u16string_view CountCommand::BorrowSourceText(std::u16string& storage) {
    return source_.Box().BorrowText(storage);
}

SourceInput CountCommand::CountInput(std::u16string& storage) {
    if (batchSource_ != nullptr) {
        LoadedSourceStream& source = *batchSource_;
        return SourceInput::Streamed(source.TextStart(kDebugOnMark.size()),
                                     [this, &source](const SourceInput::Pieces& write) {
                                         // A file that opened but fails while it is read is
                                         // reported as a failed load is; the count then ends
                                         // without a total of its own, and the message makes the
                                         // batch run fail.
                                         platform::FileError error = source.WriteTo(write);
                                         if (error) {
                                             window_.ShowLoadError(error);
                                         }
                                         return error;
                                     });
    }
    if (countedText_ != nullptr) {
        // The count's text is kept for its layout; the listing will replace it in the box.
        source_.Box().TakeText(*countedText_);
        return SourceInput::Borrowed(*countedText_);
    }
    return SourceInput::Borrowed(BorrowSourceText(storage));
}

ListingSink CountCommand::CountListing() {
    if (batchMode_) {
        return nullptr;
    }
    return [this](std::u16string&& listing) { AdoptSourceText(std::move(listing)); };
}

void CountCommand::subFontStsSetting() {
    window_.subFontStsSetting();
}

void CountCommand::SetStatusText(std::u16string_view text) {
    window_.SetStatusText(text);
}

void CountCommand::SetBusyPointer(bool busy) {
    window_.SetBusyPointer(busy);
}

MessageAnswer CountCommand::ShowMessage(std::u16string_view text, MessageIcon icon,
                                        MessageButtons buttons) {
    return window_.ShowMessage(text, icon, buttons);
}

void CountCommand::CloseMainWindow() {
    window_.close();
}

void CountCommand::EndProgram() {
    files_.EndCount(); // what the count leaves is in the folder before the program ends
    std::exit(1);
}

} // namespace zembro
