// zembro-count: the count without a window, for scripts, editors and build checks.
#include "cli/CountCommandLine.h"
#include "cli/CountRun.h"
#include "cli/DecodeRun.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"
#include "settings/EngineSettings.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zembro;
using namespace zembro::count;

// Exit statuses; when several files meet several of them, the highest is returned.
constexpr int kExitClean = 0;    // every file counted, no line rejected
constexpr int kExitRejected = 1; // a line was rejected; the rest was counted and printed
constexpr int kExitUsage = 2;    // a usage error, or an input that could not be read
constexpr int kExitFailed = 3;   // a count that could not be completed (a work file failed)
constexpr int kExitOutput = 4;   // the output could not be written

// Standard output, written with write(2) so that the first failure keeps its own reason (a
// full disk, a closed pipe: SIGPIPE is ignored, so a closed pipe is EPIPE here). After it
// nothing more is written, and the failure is reported once.
class StandardOutput {
public:
    StandardOutput& operator<<(std::string_view text) {
        if (error_ != 0) {
            return *this;
        }
        if (text.size() >= kFlushSize) {
            // A large piece goes out as it stands rather than through a copy.
            if (Flush()) {
                WriteAll(text);
            }
            return *this;
        }
        buffer_ += text;
        if (buffer_.size() >= kFlushSize) {
            Flush();
        }
        return *this;
    }
    StandardOutput& operator<<(char ch) { return *this << std::string_view(&ch, 1); }
    StandardOutput& operator<<(std::int64_t number) { return *this << std::to_string(number); }
    StandardOutput& operator<<(int number) { return *this << std::to_string(number); }

    // For bytes made in place: the buffer they are appended to, and Settle after each
    // addition. Nothing appended is written after a failure.
    std::string& Buffer() { return buffer_; }
    void Settle() {
        if (error_ != 0) {
            buffer_.clear();
        } else if (buffer_.size() >= kFlushSize) {
            Flush();
        }
    }

    // False when the output has failed, now or before.
    bool Flush() {
        WriteAll(buffer_);
        buffer_.clear();
        return error_ == 0;
    }

    // Says once, with the system's reason, that the output failed; the exit status for it.
    int ReportFailure() {
        if (!reported_) {
            reported_ = true;
            std::cerr << "zembro-count: cannot write the output: " << std::strerror(error_) << '\n';
        }
        return kExitOutput;
    }

private:
    void WriteAll(std::string_view bytes) {
        std::size_t done = 0;
        while (error_ == 0 && done < bytes.size()) {
            const ssize_t wrote = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
            if (wrote > 0) {
                done += static_cast<std::size_t>(wrote);
            } else if (wrote < 0 && errno != EINTR) {
                error_ = errno;
            } else if (wrote == 0) {
                error_ = EIO;
            }
        }
    }

    static constexpr std::size_t kFlushSize = 64 * 1024;
    std::string buffer_;
    int error_ = 0;
    bool reported_ = false;
};

StandardOutput g_out;

// The [Option] keys of the given settings file over the first-run defaults.
bool LoadCountSettings(const CountOptions& options, const std::string& programFolder,
                       AppSettings& settings) {
    AppSettings defaults;
    defaults.OptPath = platform::AddTrailingBackslash(programFolder);
    settings = defaults;
    if (!options.hasSettingsPath) {
        return true;
    }
    clsIniFile ini;
    ini.pFileName = options.settingsPath;
    ini.pFiles = &platform::UserPaths(); // named by the user: a link there is followed
    // A named settings file that cannot be read must not silently give the defaults.
    if (const platform::FileError error = ini.mLoad()) {
        std::cerr << "zembro-count: cannot read settings file " << options.settingsPath << ": "
                  << error.message << '\n';
        return false;
    }
    ReadOptionSettings(ini, defaults, settings);
    return true;
}

struct CountInput {
    std::u16string text;
};

// Says why a FILE (or standard input) could not be read.
void ReportReadFailure(const std::string& file, const platform::FileError& error) {
    if (file == "-") {
        std::cerr << "zembro-count: " << error.message << '\n';
    } else {
        std::cerr << "zembro-count: cannot read " << file << ": " << error.message << '\n';
    }
}

// The source text as the window would hold it, read whole: a loaded file with its two header
// lines (its name as the window shows it), or standard input as pasted text.
bool ReadCountInput(const std::string& file, const AppSettings& settings, CountInput& input) {
    std::string bytes;
    if (const platform::FileError error = file == "-" ? platform::ReadStandardInput(bytes)
                                                      : platform::ReadUserFile(file, bytes)) {
        ReportReadFailure(file, error);
        return false;
    }
    if (file == "-") {
        // A text box holds pasted lines separated by CR LF.
        input.text = NormaliseLineEnds(platform::Utf16FromUtf8(bytes));
        return true;
    }
    LoadedSourceText loaded =
        BuildLoadedSourceTextFromFile(platform::DecodeFileNameForDisplay(file), bytes,
                                      settings.OptEncoding, settings.OptLinePos1);
    input.text = std::move(loaded.text);
    return true;
}

// Standard output as the converted text is made.
void WriteOut(std::string_view utf8) {
    g_out << utf8;
}

// The count of a FILE (or of standard input) streamed as it is read, its listing or log written
// to standard output as they come, its layout rows to rows. False when it could not be read
// (said on standard error).
bool CountStreamedInput(const std::string& file, OutputMode mode, const AppSettings& settings,
                        const EngineOptions& engineOptions, RowSink rows, CountResult& result) {
    LoadedSourceStream stream =
        file == "-"
            ? LoadedSourceStream::OfStandardInput()
            : LoadedSourceStream::OfUserFile(file, settings.OptEncoding, settings.OptLinePos1);
    platform::FileError error = stream.Prepare();
    if (!error && mode == OutputMode::Log && !stream.IsPasted()) {
        error = stream.SettleEncodingFirst(); // the log of a UTF-8 file is named before it
    }
    if (error) {
        ReportReadFailure(file, error);
        return false;
    }
    CountOutputs outputs;
    Utf8TextOutput listing(Utf8TextOutput::Form::Listing, WriteOut);
    bool listingEnded = false;
    Utf8LogSink log(WriteOut);
    switch (mode) {
    case OutputMode::Listing:
        outputs.listing = [&listing, &listingEnded](std::string_view bytes, bool last) {
            listing.Add(bytes);
            if (last) {
                listing.End();
                listingEnded = true;
            }
        };
        break;
    case OutputMode::Log:
        outputs.debugMode = true;
        outputs.log = &log;
        outputs.logName = "standard output";
        // A file read as code page 932 gives the classic log alone; one read as UTF-8 is named
        // on a line of its own before it.
        if (!stream.IsPasted() && stream.Encoding() == platform::TextEncoding::Utf8) {
            g_out << FileEncodingNoteText(platform::TextEncoding::Utf8) << '\n';
        }
        break;
    case OutputMode::Layout:
        outputs.rows = std::move(rows);
        break;
    case OutputMode::Totals:
    case OutputMode::Decode:
        break;
    }
    result = CountStream(stream, engineOptions, outputs, std::cerr);
    if (result.readError) {
        ReportReadFailure(file, result.readError);
        return false;
    }
    if (mode == OutputMode::Listing && !listingEnded && !result.failed &&
        !result.report.fileFailed) {
        listing.End(); // nothing was counted (an empty text): the box keeps it, empty
    }
    return true;
}

// The layout of each FILE written as its rows come: CSV records straight to standard output,
// JSON entries put aside until the count's total, which the line gives first, is known.
class LayoutOutput {
public:
    LayoutOutput(bool json, CsvReader reader) : json_(json), reader_(reader) {}

    // Where the rows of file's count go; a loaded file's lines are shown without its two
    // header lines, pasted text's as they are.
    RowSink RowsOf(const std::string& file) {
        const std::int32_t headerLines = file == "-" ? 0 : 2;
        if (json_) {
            jsonLine_.emplace(headerLines); // each count a line of its own
            return [this](LayoutRow&& row) { jsonLine_->Add(row); };
        }
        csv_.emplace(file, headerLines, reader_);
        return [this](LayoutRow&& row) {
            csv_->Append(row, g_out.Buffer()); // made in place in the output
            g_out.Settle();
        };
    }

    // The count of file has ended well: what of its layout waits is written.
    platform::FileError End(const CountReport& report, const std::string& file) {
        if (!json_ || !jsonLine_) {
            return {};
        }
        return jsonLine_->WriteLine(report, file, WriteOut);
    }

private:
    bool json_;
    CsvReader reader_;
    std::optional<LayoutCsvRowWriter> csv_;
    std::optional<LayoutJsonLineWriter> jsonLine_;
};

int RunCountCommand(const CountOptions& options, const std::string& programFolder) {
    AppSettings settings;
    if (!LoadCountSettings(options, programFolder, settings)) {
        return kExitUsage;
    }
    if (options.encoding) {
        settings.OptEncoding = *options.encoding;
    }
    EngineOptions engineOptions = EngineOptionsFromSettings(settings);
    if (options.rules) {
        engineOptions.OptCountRules = *options.rules;
    }
    if (options.freeFormat) {
        engineOptions.SourceFormatFree = *options.freeFormat;
    }
    // -I folders come before those of the settings.
    engineOptions.CopyFolders.insert(engineOptions.CopyFolders.begin(), options.copyFolders.begin(),
                                     options.copyFolders.end());
    if (options.mode == OutputMode::Decode) {
        // The copybook is read as a count under the compiler rules reads it.
        CopybookReading reading;
        reading.encoding = settings.OptEncoding;
        reading.indicatorColumn = engineOptions.OptCOMEPos ? engineOptions.OptLinePos1 : 7;
        reading.freeFormat = engineOptions.SourceFormatFree;
        reading.copyFolders = engineOptions.CopyFolders;
        reading.copybookEncoding = engineOptions.CopybookEncoding;
        const int decoded = RunDecode(options.decode, options.files.front(), reading,
                                      options.format == LayoutFormat::Json, options.spreadsheet,
                                      std::cout, std::cerr);
        errno = 0;
        if (!std::cout.flush()) {
            std::cerr << "zembro-count: cannot write the output: "
                      << std::strerror(errno != 0 ? errno : EIO) << '\n';
            return kExitOutput;
        }
        return decoded;
    }
    int status = kExitClean;
    std::int64_t countedOtherwise = 0;
    const bool layout = options.mode == OutputMode::Layout;
    LayoutOutput layoutOutput(options.format == LayoutFormat::Json,
                              options.spreadsheet ? CsvReader::Spreadsheet : CsvReader::Program);
    if (layout && options.format == LayoutFormat::Csv) {
        if (options.spreadsheet) {
            g_out << platform::kUtf8Mark; // a spreadsheet then reads the cells as UTF-8
        }
        g_out << FormatLayoutCsvHeader(); // one header over the rows of every file
    }
    for (const std::string& file : options.files) {
        CountResult result;
        // COPY looks first in the folder of the file; standard input has none.
        engineOptions.CopySourceFolder =
            file == "-" ? std::nullopt : std::optional<std::string>(platform::FolderOf(file));
        if (options.mode == OutputMode::Listing && !engineOptions.OptColCalc) {
            // Without the positions the listing is the counted text itself, as read.
            CountInput input;
            if (!ReadCountInput(file, settings, input)) {
                status = std::max(status, kExitUsage);
                continue;
            }
            // The box keeps the text it counted.
            const std::string listing = FormatListingText(input.text);
            result = CountSourceText(std::move(input.text), engineOptions, CountOutputs{},
                                     std::cerr, file == "-" ? 0 : 2);
            if (!result.failed && !result.report.fileFailed) {
                g_out << listing;
            }
        } else if (!CountStreamedInput(file, options.mode, settings, engineOptions,
                                       layout ? layoutOutput.RowsOf(file) : nullptr, result)) {
            status = std::max(status, kExitUsage);
            continue;
        }
        const CountReport& report = result.report;
        if (result.failed || report.fileFailed) {
            // The message that names the failure went to standard error; a total of a count
            // that did not complete would pass for a result. The window program would end at a
            // failure of Step 2; the counter goes on with the next FILE, which may well count.
            status = std::max(status, kExitFailed);
            continue;
        }
        switch (options.mode) {
        case OutputMode::Totals:
            g_out << QuoteCsvField(file) << ',' << report.total << '\n';
            break;
        case OutputMode::Listing: // written as the count made it
        case OutputMode::Log:
        case OutputMode::Decode: // run apart above
            break;
        case OutputMode::Layout:
            if (const platform::FileError error = layoutOutput.End(report, file)) {
                std::cerr << "zembro-count: " << error.message << '\n';
                status = std::max(status, kExitFailed);
                continue;
            }
            break;
        }
        if (report.errorSeen) {
            status = std::max(status, kExitRejected);
        }
        countedOtherwise += report.compilerCountedOtherwise;
        // A full disk or a closed pipe: no use counting the rest.
        if (!g_out.Flush()) {
            return g_out.ReportFailure();
        }
    }
    if (countedOtherwise > 0) {
        std::cerr << "zembro-count: note: " << countedOtherwise
                  << (countedOtherwise == 1 ? " entry is" : " entries are")
                  << " counted otherwise by a COBOL compiler (lower-case words, usages or "
                     "clauses the classic rules do not read, tabs); --rules compiler counts "
                     "them as a compiler does\n";
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // A closed pipe (zembro-count ... | head -1) is an output failure, exit 4, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    try {
        std::ios::sync_with_stdio(false);
        const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
        const ParsedCommandLine parsed = ParseCountArguments(arguments);
        if (!parsed.error.empty()) {
            std::cerr << "zembro-count: " << parsed.error << "\n\n" << UsageText();
            return kExitUsage;
        }
        if (parsed.options.help) {
            g_out << UsageText();
        } else if (parsed.options.version) {
            g_out << "zembro-count " << platform::kVersion.major << '.' << platform::kVersion.minor
                  << '.' << platform::kVersion.revision << '\n';
        }
        if (parsed.options.help || parsed.options.version) {
            return g_out.Flush() ? kExitClean : g_out.ReportFailure();
        }
        const int status =
            RunCountCommand(parsed.options, platform::ProgramFolder(argc > 0 ? argv[0] : nullptr));
        if (!g_out.Flush()) {
            return g_out.ReportFailure();
        }
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << "zembro-count: not enough memory for this count (the source may be too "
                     "large for this machine)\n";
        return kExitFailed;
    } catch (const std::exception& error) {
        std::cerr << "zembro-count: " << error.what() << '\n';
        return kExitFailed;
    }
}
