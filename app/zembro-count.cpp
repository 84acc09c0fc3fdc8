// zembro-count: the count without a window, for scripts, editors and build checks.
#include "cli/CountCommandLine.h"
#include "cli/CountRun.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"
#include "settings/EngineSettings.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <string>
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

// The output stream failed: says so once, with the system's reason.
int ReportOutputFailure(int code) {
    std::cerr << "zembro-count: cannot write the output: " << std::strerror(code != 0 ? code : EIO)
              << '\n';
    return kExitOutput;
}

// The [Option] keys of the given settings file over the first-run defaults.
bool LoadCountSettings(const CountOptions& options, const std::string& programFolder,
                       AppSettings& settings) {
    AppSettings defaults;
    defaults.OptPath = platform::AddTrailingBackslash(programFolder);
    settings = defaults;
    if (!options.hasSettingsPath) {
        return true;
    }
    // A named settings file that cannot be read must not silently give the defaults.
    std::string bytes;
    if (const platform::FileError error = platform::ReadUserFile(options.settingsPath, bytes)) {
        std::cerr << "zembro-count: cannot read settings file " << options.settingsPath << ": "
                  << error.message << '\n';
        return false;
    }
    clsIniFile ini;
    ini.pFileName = options.settingsPath;
    ini.pFiles = &platform::UserPaths(); // named by the user: a link there is followed
    ReadOptionSettings(ini, defaults, settings);
    return true;
}

struct CountInput {
    std::u16string text;
    bool readAsUtf8File = false; // a FILE that the encoding choice decoded as UTF-8
};

// The source text as the window would hold it: a loaded file with its two header lines (its
// name as the window shows it), or standard input as pasted text.
bool ReadCountInput(const std::string& file, const AppSettings& settings, CountInput& input) {
    if (file == "-") {
        std::string bytes;
        if (const platform::FileError error = platform::ReadStandardInput(bytes)) {
            std::cerr << "zembro-count: " << error.message << '\n';
            return false;
        }
        // A text box holds pasted lines separated by CR LF.
        input.text = NormaliseLineEnds(platform::Utf16FromUtf8(bytes));
        return true;
    }
    std::string bytes;
    if (const platform::FileError error = platform::ReadUserFile(file, bytes)) {
        std::cerr << "zembro-count: cannot read " << file << ": " << error.message << '\n';
        return false;
    }
    LoadedSourceText loaded =
        BuildLoadedSourceTextFromFile(platform::DecodeFileNameForDisplay(file), bytes,
                                      settings.OptEncoding, settings.OptLinePos1);
    input.text = std::move(loaded.text);
    input.readAsUtf8File = loaded.encoding == platform::TextEncoding::Utf8;
    return true;
}

// The count of a file streamed as it is read; readError holds a file that could not be read.
CountResult CountStreamedFile(const std::string& file, const AppSettings& settings,
                              const EngineOptions& engineOptions) {
    LoadedSourceStream stream =
        LoadedSourceStream::OfUserFile(file, settings.OptEncoding, settings.OptLinePos1);
    if (platform::FileError error = stream.Prepare()) {
        CountResult result;
        result.readError = std::move(error);
        return result;
    }
    return CountLoadedFile(stream, engineOptions, std::cerr);
}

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
    int status = kExitClean;
    std::int64_t countedOtherwise = 0;
    const bool layout = options.mode == OutputMode::Layout;
    if (layout && options.format == LayoutFormat::Csv) {
        if (options.spreadsheet) {
            std::cout << platform::kUtf8Mark; // a spreadsheet then reads the cells as UTF-8
        }
        std::cout << FormatLayoutCsvHeader(); // one header over the rows of every file
    }
    for (const std::string& file : options.files) {
        CountResult result;
        LayoutRecorder recorder;
        if (options.mode == OutputMode::Totals && file != "-") {
            // Only the total is printed: the file is counted as it is read, never held whole.
            result = CountStreamedFile(file, settings, engineOptions);
            if (result.readError) {
                std::cerr << "zembro-count: cannot read " << file << ": "
                          << result.readError.message << '\n';
                status = std::max(status, kExitUsage);
                continue;
            }
        } else {
            CountInput input;
            if (!ReadCountInput(file, settings, input)) {
                status = std::max(status, kExitUsage);
                continue;
            }
            result = CountSourceText(std::move(input.text), engineOptions,
                                     options.mode == OutputMode::Log, layout ? &recorder : nullptr,
                                     std::cerr, options.mode == OutputMode::Listing);
            if (options.mode == OutputMode::Log && result.hasLog) {
                // A file read as code page 932 gives the classic log alone; one read as UTF-8
                // is named on a line of its own before it.
                if (input.readAsUtf8File) {
                    std::cout << FileEncodingNoteText(platform::TextEncoding::Utf8) << '\n';
                }
                std::cout << FormatLogText(result.logBytes);
            }
        }
        if (result.failed) {
            // The window program would end here; so does the counter.
            std::cout.flush();
            return kExitFailed;
        }
        if (result.fileFailed) {
            // The message that names the file went to standard error; a total of a count that
            // did not complete would pass for a result.
            status = std::max(status, kExitFailed);
            continue;
        }
        switch (options.mode) {
        case OutputMode::Totals:
            std::cout << QuoteCsvField(file) << ',' << result.total << '\n';
            break;
        case OutputMode::Listing:
            std::cout << FormatListingText(result.text);
            break;
        case OutputMode::Log:
            break;
        case OutputMode::Layout: {
            const LayoutReport report = MakeLayoutReport(recorder, result, file == "-" ? 0 : 2);
            std::cout << (options.format == LayoutFormat::Json
                              ? FormatLayoutJsonLine(report, file)
                              : FormatLayoutCsvRows(report, file,
                                                    options.spreadsheet ? CsvReader::Spreadsheet
                                                                        : CsvReader::Program));
            break;
        }
        }
        if (result.errorSeen) {
            status = std::max(status, kExitRejected);
        }
        countedOtherwise += result.compilerCountedOtherwise;
        // A full disk or a closed pipe: no use counting the rest.
        errno = 0;
        if (!std::cout.flush()) {
            return ReportOutputFailure(errno);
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
    try {
        std::ios::sync_with_stdio(false);
        const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
        const ParsedCommandLine parsed = ParseCountArguments(arguments);
        if (!parsed.error.empty()) {
            std::cerr << "zembro-count: " << parsed.error << "\n\n" << UsageText();
            return kExitUsage;
        }
        if (parsed.options.help) {
            std::cout << UsageText();
        } else if (parsed.options.version) {
            std::cout << "zembro-count " << platform::kVersion.major << '.'
                      << platform::kVersion.minor << '.' << platform::kVersion.revision << '\n';
        }
        if (parsed.options.help || parsed.options.version) {
            errno = 0;
            return std::cout.flush() ? kExitClean : ReportOutputFailure(errno);
        }
        const int status =
            RunCountCommand(parsed.options, platform::ProgramFolder(argc > 0 ? argv[0] : nullptr));
        errno = 0;
        if (!std::cout.flush()) {
            return ReportOutputFailure(errno);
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
