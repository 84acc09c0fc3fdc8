// One count of zembro-count: the engine run without a window, its work files in memory and a
// private folder.
#pragma once

#include "engine/CountReport.h"
#include "engine/EngineHost.h"
#include "engine/EngineOptions.h"
#include "engine/SourceStream.h"
#include "platform/SourceEncoding.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zembro::count {

// The host of a count without a window: the source text lives in a string, message boxes
// are answered with their default button and written to standard error as UTF-8 when the
// count ends, and an end of the program is recorded for the caller to act on.
class CountHost final : public EngineHost {
public:
    CountHost(std::u16string text, std::ostream& messages);
    ~CountHost() override;
    CountHost(const CountHost&) = delete;
    CountHost& operator=(const CountHost&) = delete;

    std::u16string SourceText() override { return text_; }
    void SetSourceText(std::u16string_view text) override;
    // Keeps a listing the count hands over instead of copying it.
    void AdoptText(std::u16string&& text);
    void subFontStsSetting() override {}
    void SetStatusText(std::u16string_view text) override { status_ = text; }
    void SetBusyPointer(bool) override {}
    MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon,
                              MessageButtons buttons) override;
    bool BatchMode() override { return false; }
    std::u16string BatchPath() override { return {}; }
    void CloseMainWindow() override { closeRequested_ = true; }
    void EndProgram() override { endRequested_ = true; }

    const std::u16string& Text() const { return text_; }
    std::u16string TakeText() { return std::move(text_); }
    const std::u16string& StatusText() const { return status_; }
    bool HasEndBeenRequested() const { return endRequested_ || closeRequested_; }
    // Writes the message boxes of the count to the messages stream, UTF-8 lines ended by LF;
    // after a count that failed, without the warning that its total may be wrong.
    void WriteMessages(bool countFailed);

private:
    std::u16string text_;
    std::u16string status_;
    std::ostream& messages_;
    std::vector<std::u16string> pending_; // the boxes shown, written when the count ends
    bool endRequested_ = false;
    bool closeRequested_ = false;
};

// The run's report, and what the count wrote for the caller to print.
struct CountResult {
    CountReport report;
    bool failed = false;  // the count ended unexpectedly; its message went to standard error
    std::u16string text;  // the source text after the count
    std::string logBytes; // the log the report names (code page 932), read back
    bool hasLog = false;
    // A streamed source that could not be read to its end: nothing was counted.
    platform::FileError readError;
};

// The memory a count keeps its work files in, unless ZEMBRO_COUNT_WORK_MEMORY gives another
// number of bytes (0: all of them in the private folder). The 50,000-line benchmark copybook
// needs 8 MB; what a larger count's files need beyond this goes to the folder.
inline constexpr std::size_t kDefaultWorkFileMemory = 8 * 1024 * 1024;
std::size_t WorkFileMemory();

// Runs the Start command on text with its work files in memory (see WorkFileMemory) and, past
// that, in a private temporary folder under $TMPDIR (or /tmp), made when the first file goes
// there and removed afterwards, and also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the
// program (SIGPIPE is ignored from then on: a closed pipe is an output failure). debugMode
// makes the run write its log; keepRows keeps the placed entries in the report. Without
// keepListing, CountResult::text is the text before the count (the listing is not built).
// headerLines: the lines the text holds before the source's own (2 for a loaded file, 0 for
// pasted text), for the report.
CountResult CountSourceText(std::u16string text, const EngineOptions& options, bool debugMode,
                            bool keepRows, std::ostream& messages, bool keepListing = true,
                            std::int32_t headerLines = 0);

// The same for a file the stream reads as the count goes (after its Prepare); only the totals
// of such a count are kept, never its text.
CountResult CountLoadedFile(LoadedSourceStream& stream, const EngineOptions& options,
                            std::ostream& messages);

// The source box text for output: UTF-8, CR LF as LF, one LF after the last line.
std::string FormatListingText(std::u16string_view text);

// The log for output: decoded from code page 932, UTF-8, CR LF as LF.
std::string FormatLogText(std::string_view cp932Bytes);

// The line that names the encoding a file was read in, UTF-8: "ﾌｧｲﾙの文字ｺｰﾄﾞ: UTF-8".
std::string FileEncodingNoteText(platform::TextEncoding encoding);

// Lines ended by CR LF or a lone CR as lines ended by LF.
std::u16string ToLfLineEnds(std::u16string_view text);

} // namespace zembro::count
