// The window's Start command: the lock on the work files, the settings of the count, the run,
// and the layout of the count handed to the layout view. It is the engine's host for the
// window: the engine reads and replaces the source box's text through it, and its status text,
// pointer, boxes and close are the window's.
#pragma once

#include "engine/Engine.h"
#include "engine/EngineHost.h"
#include "engine/SourceInput.h"
#include "engine/SourceStream.h"
#include "platform/Clock.h"
#include "platform/PooledFiles.h"
#include "platform/WorkFiles.h"
#include "settings/AppSettings.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembro {

class LayoutView;
class SourceView;
class ZembroF1;

// The store a count of the window writes through: while a count runs, its work files are held
// in memory (a budget's worth, the rest in the folder under the same names); the log, the list
// and every other file go to the folder at once. When the count ends the folder is as a count
// made there leaves it: a work file still held is written there whole, and one the count made
// or removed and no longer holds is removed there (a stale one it never touched stays). Each
// work file is made empty in the folder when the count makes it, so the folder refuses what it
// refused before.
class CountFiles final : public platform::WorkFiles {
public:
    explicit CountFiles(platform::WorkFiles& folder) : folder_(folder) {}
    ~CountFiles() override;
    CountFiles(const CountFiles&) = delete;
    CountFiles& operator=(const CountFiles&) = delete;

    // A count begins: its work files go to memory of the budget's bytes (none below a slab).
    void BeginCount(std::size_t budget);
    // The count has ended (also before the program ends): the folder gets what it leaves.
    void EndCount();

    platform::FileError OpenReader(std::string_view name,
                                   std::unique_ptr<platform::FileSource>& source) override;
    platform::FileError OpenLastReader(std::string_view name,
                                       std::unique_ptr<platform::FileSource>& source) override;
    platform::FileError OpenWriter(std::string_view name, platform::WriteMode mode,
                                   std::unique_ptr<platform::FileSink>& sink) override;
    platform::FileError Remove(std::string_view name) override;
    platform::FileError Rename(std::string_view from, std::string_view to) override;
    platform::FileError Replace(std::string_view name, std::string_view bytes) override;
    bool Exists(std::string_view name) override;
    std::string Where(std::string_view name) const override { return folder_.Where(name); }

private:
    // Whether the name is a work file that this count keeps in memory (one it touched first by
    // an append to a file of the folder stays there).
    bool InMemory(std::string_view name);
    // Holds the name in memory from now on.
    platform::WorkFiles& Take(std::string_view name);

    platform::WorkFiles& folder_;
    std::optional<platform::PooledFiles> pooled_;
    std::vector<std::string> touched_; // the work files the count made, removed or renamed
};

class CountCommand final : public EngineHost {
public:
    // files: where the engine's work files, log and list live (the program's folder, or a
    // store a test gives); programFolder: where the lock on them is taken.
    CountCommand(ZembroF1& window, SourceView& source, LayoutView& view,
                 const AppSettings& settings, std::string programFolder,
                 platform::WorkFiles& files);
    ~CountCommand() override;

    Engine& CountEngine() { return *engine_; }

    // The Start command.
    void StartCount();
    // After a change of the counting rules or the source format: counts the text of the last
    // count again when the box still holds what that count made of it (nothing else was
    // loaded, pasted or typed since).
    void RecountAfterRulesChanged();

    // Batch mode: the count of path (as shown) closes the window, never shown.
    void BeginBatch(std::u16string path);
    // The file a batch count reads as it goes, from its load until the count has read it.
    void SetBatchSource(std::unique_ptr<LoadedSourceStream> source);

    // The source box's text without a copy where it can: whether there is any, a view of it
    // (valid until the box changes; storage filled when the box holds it otherwise), and the
    // text that replaces it, taken over.
    bool IsSourceTextEmpty();
    std::u16string_view BorrowSourceText(std::u16string& storage);
    void AdoptSourceText(std::u16string&& text);

    // EngineHost.
    std::u16string SourceText() override;
    void SetSourceText(std::u16string_view text) override;
    void subFontStsSetting() override;
    void SetStatusText(std::u16string_view text) override;
    void SetBusyPointer(bool busy) override;
    MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon,
                              MessageButtons buttons) override;
    bool BatchMode() override { return batchMode_; }
    bool IsBatch() const { return batchMode_; }
    std::u16string BatchPath() override { return batchPath_; }
    void CloseMainWindow() override;
    void EndProgram() override;

private:
    // What the count reads: a batch count of a file reads the file as the count goes; a count
    // that keeps its text takes it out of the box (the listing will replace it there).
    SourceInput CountInput(std::u16string& storage);
    // Where the listing goes: into the box, unless nobody will look at it (a batch count closes
    // the window after it, never shown).
    ListingSink CountListing();
    // Hands the report of the count just made, with its rows, to the layout view.
    void ShowCountLayout(CountReport report);
    // Hands the view the report of the count just made of counted, its rows to be made when
    // it is looked at.
    void ShowCountLayoutLater(CountReport report, std::shared_ptr<const std::u16string> counted);
    // The report's header lines from the listing in the box; returns the source's name ("-"
    // for pasted text).
    QString CountLayoutHeader(CountReport& report);

    ZembroF1& window_;
    SourceView& source_;
    LayoutView& view_;
    const AppSettings& settings_;
    std::string programFolder_;
    CountFiles files_;
    platform::SystemClock clock_;
    std::unique_ptr<Engine> engine_;
    bool batchMode_ = false;
    std::u16string batchPath_;
    // The file a batch count reads, from its load until the count has read it.
    std::unique_ptr<LoadedSourceStream> batchSource_;
    // During a count: where the counted text is kept.
    std::u16string* countedText_ = nullptr;
    // The text of the last count, and whether the box still holds what that count made of it.
    std::shared_ptr<const std::u16string> lastCounted_;
    bool countIsCurrent_ = false;
    // True while the count (or a recount) changes the box: no change of the user's.
    bool counting_ = false;
};

} // namespace zembro
