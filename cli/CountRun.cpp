#include "cli/CountRun.h"

#include "engine/Engine.h"
#include "engine/EngineTexts.h"
#include "engine/SourceInput.h"
#include "platform/ByteScan.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/PooledFiles.h"
#include "platform/Program.h"
#include "platform/TemporaryFolder.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace zembro::count {

namespace {

// The files a run may leave in its private folder.
constexpr std::string_view kRunFileNames[] = {kWorkFile001,  kWorkFile002, kWorkFile003,
                                              kWorkFile0021, kWorkFile004, kLogFileName,
                                              kListFileName};
constexpr std::size_t kRunFileCount = std::size(kRunFileNames);

// What a signal that ends the counter must remove: the private folder of the count under way
// and the files in it. A signal handler may not allocate, so the paths are made beforehand.
struct FolderOnSignal {
    static constexpr std::size_t kRoom = 4096;
    char folder[kRoom] = {};
    char files[kRunFileCount][kRoom] = {};
    volatile std::sig_atomic_t armed = 0;
};
FolderOnSignal g_folderOnSignal;

// Ctrl-C, a kill, a closed terminal and Ctrl-\\ end the counter; its folder goes first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t EndingSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kEndingSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void RemovePrivateFolderAndEnd(int signal) {
    if (g_folderOnSignal.armed != 0) {
        for (const char* file : g_folderOnSignal.files) {
            ::unlink(file);
        }
        ::rmdir(g_folderOnSignal.folder);
    }
    // The handler was reset on entry: the signal, let through, now ends the program as it
    // would have, so whoever started it sees the signal.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    ::raise(signal);
    ::sigprocmask(SIG_UNBLOCK, &own, nullptr);
}

// Installed once, before the first folder is made. The other ending signals wait while one is
// handled. A signal the counter was started with ignored (nohup) stays ignored.
void RemovePrivateFoldersOnSignals() {
    static const bool installed = [] {
        for (const int signal : kEndingSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction action {};
            action.sa_handler = RemovePrivateFolderAndEnd;
            action.sa_flags = SA_RESETHAND;
            action.sa_mask = EndingSignalSet();
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// The ending signals wait while it lives: a folder is made and armed, or removed and disarmed,
// with no moment between in which a signal would leave it behind.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        const sigset_t set = EndingSignalSet();
        ::sigprocmask(SIG_BLOCK, &set, &old_);
    }
    ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t old_;
};

// Copies text into room as a C string; false when it does not fit.
bool CopyPath(std::string_view text, char (&room)[FolderOnSignal::kRoom]) {
    if (text.size() >= sizeof room) {
        return false;
    }
    std::memcpy(room, text.data(), text.size());
    room[text.size()] = '\0';
    return true;
}

void ArmFolderRemoval(const std::string& folder) {
    bool fits = CopyPath(folder, g_folderOnSignal.folder);
    for (std::size_t i = 0; i < kRunFileCount && fits; ++i) {
        fits = CopyPath(folder + "/" + std::string(kRunFileNames[i]), g_folderOnSignal.files[i]);
    }
    g_folderOnSignal.armed = fits ? 1 : 0;
}

constexpr std::string_view kPrivateFolderPrefix = "zembro-count.";

// The files of a count that do not fit in memory: a folder of the run's own, so counts running
// side by side never share work files, made when the first file must go to disk (a count whose
// files all fit in memory needs no TMPDIR at all) and removed with the store. A signal that
// ends the counter removes it too.
class PrivateFolderFiles final : public platform::WorkFiles {
public:
    PrivateFolderFiles() = default;
    ~PrivateFolderFiles() override {
        if (folder_ && folder_->IsMade()) {
            const EndingSignalsHeld held;
            disk_.reset();
            folder_->Remove();
            g_folderOnSignal.armed = 0;
        }
    }
    PrivateFolderFiles(const PrivateFolderFiles&) = delete;
    PrivateFolderFiles& operator=(const PrivateFolderFiles&) = delete;

    platform::FileError OpenReader(std::string_view name,
                                   std::unique_ptr<platform::FileSource>& source) override {
        if (!disk_) {
            return platform::MakeFileError(ENOENT, Where(name), "cannot open");
        }
        return disk_->OpenReader(name, source);
    }
    platform::FileError OpenWriter(std::string_view name, platform::WriteMode mode,
                                   std::unique_ptr<platform::FileSink>& sink) override {
        if (platform::FileError error = MakeFolder()) {
            return error;
        }
        return disk_->OpenWriter(name, mode, sink);
    }
    platform::FileError Remove(std::string_view name) override {
        return disk_ ? disk_->Remove(name) : platform::FileError{};
    }
    platform::FileError Rename(std::string_view from, std::string_view to) override {
        if (!disk_) {
            return platform::MakeFileError(ENOENT, Where(to), "cannot replace");
        }
        return disk_->Rename(from, to);
    }
    bool Exists(std::string_view name) override { return disk_ && disk_->Exists(name); }
    std::string Where(std::string_view name) const override {
        if (disk_) {
            return disk_->Where(name);
        }
        return platform::TemporaryFolder::PathPattern(kPrivateFolderPrefix) + "/" +
               std::string(name);
    }

private:
    platform::FileError MakeFolder() {
        if (disk_) {
            return {};
        }
        if (folderError_) {
            return folderError_; // tried once for this count
        }
        RemovePrivateFoldersOnSignals();
        const EndingSignalsHeld held;
        folder_.emplace(kPrivateFolderPrefix);
        if (!folder_->IsMade()) {
            folderError_ = platform::MakeFileError(
                folder_->Error().value(),
                platform::TemporaryFolder::PathPattern(kPrivateFolderPrefix),
                "cannot create the temporary folder");
            return folderError_;
        }
        ArmFolderRemoval(folder_->Path());
        disk_.emplace(folder_->Path());
        return {};
    }

    std::optional<platform::TemporaryFolder> folder_;
    std::optional<platform::DiskFiles> disk_;
    platform::FileError folderError_;
};

} // namespace

CountHost::CountHost(std::u16string text, std::ostream& messages)
    : text_(std::move(text)), messages_(messages) {}

void CountHost::SetSourceText(std::u16string_view text) {
    // A listing of a large source is megabytes: free the old text before copying the new one,
    // unless the new one is a view into it.
    const std::less_equal<const char16_t*> notAfter;
    const bool isOwnText = !text_.empty() && notAfter(text_.data(), text.data()) &&
                           notAfter(text.data(), text_.data() + text_.size());
    if (isOwnText) {
        text_ = std::u16string(text);
        return;
    }
    std::u16string().swap(text_);
    text_.assign(text);
}

MessageAnswer CountHost::ShowMessage(std::u16string_view text, MessageIcon,
                                     MessageButtons buttons) {
    pending_.emplace_back(text);
    // No one can answer: take the default button.
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

void CountHost::WriteMessages(bool countFailed) {
    std::u16string mayBeWrong(texts::kTextCountMayBeWrong1);
    mayBeWrong += u"\r\n";
    mayBeWrong += texts::kTextCountMayBeWrong2;
    for (const std::u16string& text : pending_) {
        if (countFailed && text == mayBeWrong) {
            continue;
        }
        messages_ << "Zembro: " << platform::Utf8FromUtf16(ToLfLineEnds(text)) << '\n';
    }
    pending_.clear();
    messages_.flush();
}

CountHost::~CountHost() {
    WriteMessages(false); // what a count that ended by an exception had shown
}

std::size_t WorkFileMemory() {
    const char* given = std::getenv("ZEMBRO_COUNT_WORK_MEMORY");
    if (given == nullptr || *given == '\0') {
        return kDefaultWorkFileMemory;
    }
    const std::string_view text(given);
    std::size_t bytes = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
    return error == std::errc() && end == text.data() + text.size() ? bytes
                                                                    : kDefaultWorkFileMemory;
}

namespace {

// One count on the host, its work files in memory and past that in a private folder.
CountResult CountOnHost(CountHost& host, SourceInput input, const EngineOptions& options,
                        const CountOutputs& outputs) {
    CountResult result;
    platform::SystemClock clock;
    PrivateFolderFiles disk;
    // Less than a slab of memory: every work file is a file of the folder, empty ones too.
    std::optional<platform::PooledFiles> pooled;
    if (const std::size_t memory = WorkFileMemory(); memory >= platform::PooledFiles::kSlabSize) {
        pooled.emplace(disk, memory);
    }
    platform::WorkFiles& files = pooled ? static_cast<platform::WorkFiles&>(*pooled) : disk;
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = outputs.debugMode;
    if (outputs.rows) {
        engine.SendLayoutRows(outputs.rows);
    } else {
        engine.KeepLayoutRows(outputs.keepRows);
    }
    engine.SendListingPieces(outputs.listing);
    // Without listing pieces nothing here shows the listing (the log does not hold it): it is
    // not written at all.
    engine.WriteListing(static_cast<bool>(outputs.listing));
    engine.SendLog(outputs.log, outputs.logName);
    engine.CompareWithCompilerRules(options.OptCountRules == CountRules::Classic);
    result.report = engine.StartCount(std::move(input), nullptr);

    result.failed = result.report.endProgram || host.HasEndBeenRequested();
    // A count that failed has said why; that its total may be wrong is no news then.
    host.WriteMessages(result.failed || result.report.fileFailed);
    return result;
}

} // namespace

CountResult CountSourceText(std::u16string text, const EngineOptions& options,
                            const CountOutputs& outputs, std::ostream& messages,
                            std::int32_t headerLines) {
    CountHost host(std::move(text), messages);
    CountResult result = CountOnHost(host, SourceInput::Borrowed(host.Text()), options, outputs);
    result.report.headerLines = headerLines;
    return result;
}

CountResult CountStream(LoadedSourceStream& stream, const EngineOptions& options,
                        const CountOutputs& outputs, std::ostream& messages) {
    CountHost host(std::u16string(), messages);
    platform::FileError readError;
    // Pasted text with nothing in it is an empty source box: the count says there is nothing
    // to count.
    SourceInput input =
        stream.IsEmpty()
            ? SourceInput::Held(std::u16string())
            : SourceInput::Streamed(stream.TextStart(kDebugOnMark.size()),
                                    [&stream, &readError](const SourceInput::Pieces& write) {
                                        readError = stream.WriteTo(write);
                                        return readError;
                                    });
    CountResult result = CountOnHost(host, std::move(input), options, outputs);
    result.readError = readError;
    result.report.headerLines = stream.HeaderLines();
    return result;
}

Utf8TextOutput::Utf8TextOutput(Form form, Writer write) : form_(form), write_(std::move(write)) {}

namespace {

// Where bytes may be cut so that what comes before converts as it would in the whole text:
// just after the last byte below 0x40 that is no CR. Such a byte is never the second byte of
// a double-byte character (a lead byte before it decodes alone, as U+FFFD), and a CR waits to
// see whether an LF follows.
std::size_t SafeCutLength(std::string_view bytes) {
    for (std::size_t i = bytes.size(); i > 0; --i) {
        const auto byte = static_cast<unsigned char>(bytes[i - 1]);
        if (byte < 0x40 && byte != '\r') {
            return i;
        }
    }
    return 0;
}

// The end of the stretch that starts at a character's first byte and runs to the next byte
// below 0x40 (or end): such a byte is a character of its own, so the stretch decodes alone as
// it does in the whole text.
const char* EndOfStretch(const char* from, const char* end) {
    while (from < end && static_cast<unsigned char>(*from) >= 0x40) {
        ++from;
    }
    return from;
}

} // namespace

void Utf8TextOutput::Add(std::string_view bytes) {
    if (cut_) {
        return;
    }
    if (form_ == Form::Listing) {
        if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
            bytes = bytes.substr(0, nul);
            cut_ = true;
        }
    }
    if (bytes.empty()) {
        return;
    }
    lastTwo_[0] = bytes.size() >= 2 ? bytes[bytes.size() - 2] : lastTwo_[1];
    lastTwo_[1] = bytes.back();
    if (held_.empty()) {
        // Most of a piece converts where it is; only its unfinished end is kept.
        const std::size_t safe = SafeCutLength(bytes);
        Convert(bytes.substr(0, safe));
        held_.assign(bytes.substr(safe));
    } else {
        held_.append(bytes);
        const std::size_t safe = SafeCutLength(held_);
        Convert(std::string_view(held_).substr(0, safe));
        held_.erase(0, safe);
    }
    Flush();
}

void Utf8TextOutput::Convert(std::string_view bytes) {
    // A byte gives at most three (a single-byte kana, U+FFFD); a CR LF gives one.
    if (out_.size() < used_ + 3 * bytes.size() + 1) {
        out_.resize(used_ + 3 * bytes.size() + 1); // only grows: zeros once, not every piece
    }
    char* out = out_.data() + used_;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        unsigned high = 0;
        const char* const cr = platform::FindCr(p, end, high);
        const char* const stop = cr != nullptr ? cr : end;
        if (high == 0) {
            // ASCII is the same bytes in both.
            std::memcpy(out, p, static_cast<std::size_t>(stop - p));
            out += stop - p;
            p = stop;
        }
        while (p < stop) {
            const std::size_t ascii = platform::AsciiPrefixLength(
                std::string_view(p, static_cast<std::size_t>(stop - p)));
            std::memcpy(out, p, ascii);
            out += ascii;
            p += ascii;
            if (p < stop) {
                const char* const stretch = EndOfStretch(p, stop);
                out = platform::WriteUtf8(
                    platform::DecodeCp932Over(
                        std::string_view(p, static_cast<std::size_t>(stretch - p)), decoded_),
                    out);
                p = stretch;
            }
        }
        if (cr == nullptr) {
            break;
        }
        *out++ = '\n';
        p = cr + 1;
        if (p < end && *p == '\n') {
            ++p;
        }
    }
    used_ = static_cast<std::size_t>(out - out_.data());
}

void Utf8TextOutput::Flush() {
    if (used_ > 0) {
        write_(std::string_view(out_.data(), used_));
        used_ = 0;
    }
}

void Utf8TextOutput::End() {
    // What is held has no byte after it: a lead byte at the end decodes alone, a CR ends a line.
    Convert(held_);
    held_.clear();
    if (form_ == Form::Listing && !(lastTwo_[0] == '\r' && lastTwo_[1] == '\n')) {
        // One LF after the last line (its own CR LF is that LF).
        Convert("\n");
    }
    Flush();
}

Utf8LogSink::Utf8LogSink(Utf8TextOutput::Writer write)
    : output_(Utf8TextOutput::Form::Log, std::move(write)) {}

platform::FileError Utf8LogSink::Write(std::string_view bytes) {
    output_.Add(bytes);
    return {};
}

platform::FileError Utf8LogSink::Close() {
    if (!closed_) {
        closed_ = true;
        output_.End();
    }
    return {};
}

std::string FileEncodingNoteText(platform::TextEncoding encoding) {
    std::u16string note(platform::kFileEncodingCaption);
    note += u": ";
    note += platform::TextEncodingName(encoding);
    return platform::Utf8FromUtf16(note);
}

std::u16string ToLfLineEnds(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            out += u'\n';
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatListingText(std::u16string_view text) {
    std::string out = platform::Utf8FromUtf16(ToLfLineEnds(text));
    out += '\n';
    return out;
}

std::string FormatLogText(std::string_view cp932Bytes) {
    return platform::Utf8FromUtf16(ToLfLineEnds(platform::DecodeCp932(cp932Bytes)));
}

} // namespace zembro::count
