// One count of zembro-count: the engine run without a window, its work files in memory and a
// private folder.
#pragma once

#include "engine/CountReport.h"
#include "engine/EngineHost.h"
#include "engine/EngineOptions.h"
#include "engine/SourceInput.h"
#include "engine/SourceStream.h"
#include "platform/SourceEncoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

// The run's report and how the count ended; its listing, log and rows went where the count's
// outputs said.
struct CountResult {
    CountReport report;
    bool failed = false; // the count ended unexpectedly; its message went to standard error
    // A streamed source that could not be read to its end: nothing was counted.
    platform::FileError readError;
};

// What a streamed count gives besides its report, each to where the caller wants it.
struct CountOutputs {
    bool debugMode = false; // the run writes its log
    // The listing's pieces as they are read (with OptColCalc on); none: no listing is written.
    ListingPieces listing;
    // Where a logged run writes its log (code page 932, CR LF, as the engine writes it), named
    // logName in the report; none: Zembro.log of the private store, which goes with it.
    platform::FileSink* log = nullptr;
    std::string logName;
    // Each placed entry as it is placed; none: with keepRows, the rows are kept in the report.
    RowSink rows;
    bool keepRows = false;
};

// Outputs that keep the placed entries in the report, and nothing else.
inline CountOutputs KeepingRows() {
    CountOutputs outputs;
    outputs.keepRows = true;
    return outputs;
}

// The memory a count keeps its work files in, unless ZEMBRO_COUNT_WORK_MEMORY gives another
// number of bytes (0: all of them in the private folder). The 50,000-line benchmark copybook
// needs 8 MB; what a larger count's files need beyond this goes to the folder.
inline constexpr std::size_t kDefaultWorkFileMemory = 8 * 1024 * 1024;
std::size_t WorkFileMemory();

// Runs the Start command on text with its work files in memory (see WorkFileMemory) and, past
// that, in a private temporary folder under $TMPDIR (or /tmp), made when the first file goes
// there and removed afterwards, and also when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the
// program (SIGPIPE is ignored from then on: a closed pipe is an output failure). The listing,
// the log and the rows go where outputs say. headerLines: the lines the text holds before the
// source's own (2 for a loaded file, 0 for pasted text), for the report.
CountResult CountSourceText(std::u16string text, const EngineOptions& options,
                            const CountOutputs& outputs, std::ostream& messages,
                            std::int32_t headerLines = 0);

// The same for a text the stream reads as the count goes (a file or standard input, after its
// Prepare), never held whole; its outputs go where outputs say.
CountResult CountStream(LoadedSourceStream& stream, const EngineOptions& options,
                        const CountOutputs& outputs, std::ostream& messages);

// Code page 932 text given in pieces of any size, written as UTF-8 with every CR LF and lone
// CR made LF, exactly as the whole text converted at once: a double-byte character or a CR LF
// split between two pieces is held until the next. As a listing (FormatListingText of
// ListingTextOf), the text ends at its first NUL and gets one LF after its last line; as a
// log (FormatLogText), it is converted as it is.
class Utf8TextOutput {
public:
    enum class Form { Log, Listing };
    using Writer = std::function<void(std::string_view utf8)>;

    Utf8TextOutput(Form form, Writer write);
    void Add(std::string_view bytes);
    // Writes what was held back, and the listing's last line end.
    void End();

private:
    // Converts bytes, which end with no CR and no lead byte waiting for its second byte, after
    // the first used_ bytes of out_.
    void Convert(std::string_view bytes);
    // Writes the converted bytes.
    void Flush();

    Form form_;
    Writer write_;
    bool cut_ = false;     // a listing met its NUL: nothing more of it is written
    std::string held_;     // bytes that may belong with the next piece's first ones
    char lastTwo_[2] = {}; // the last two bytes kept, for the listing's last line
    std::string out_;      // the converted bytes are its first used_; it only grows
    std::size_t used_ = 0;
    std::u16string decoded_;
};

// A sink that writes the log's bytes as Utf8TextOutput's log form gives them; Close ends it.
class Utf8LogSink final : public platform::FileSink {
public:
    explicit Utf8LogSink(Utf8TextOutput::Writer write);
    platform::FileError Write(std::string_view bytes) override;
    platform::FileError Close() override;

private:
    Utf8TextOutput output_;
    bool closed_ = false;
};

// The source box text for output: UTF-8, CR LF as LF, one LF after the last line.
std::string FormatListingText(std::u16string_view text);

// The log for output: decoded from code page 932, UTF-8, CR LF as LF.
std::string FormatLogText(std::string_view cp932Bytes);

// The line that names the encoding a file was read in, UTF-8: "ﾌｧｲﾙの文字ｺｰﾄﾞ: UTF-8".
std::string FileEncodingNoteText(platform::TextEncoding encoding);

// Lines ended by CR LF or a lone CR as lines ended by LF.
std::u16string ToLfLineEnds(std::u16string_view text);

} // namespace zembro::count
