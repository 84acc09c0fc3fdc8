#include "window/LayoutRebuild.h"

#include "engine/Engine.h"
#include "engine/LayoutExport.h"
#include "platform/Clock.h"
#include "platform/WorkFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zembro {

namespace {

// Work files held in memory: a reader sees the file as it was when it was opened.
class MemoryStore final : public platform::WorkFiles {
public:
    platform::FileError OpenReader(std::string_view name,
                                   std::unique_ptr<platform::FileSource>& source) override {
        source.reset();
        const auto found = files_.find(name);
        if (found == files_.end()) {
            return platform::MakeFileError(ENOENT, name, "cannot open for reading");
        }
        source = std::make_unique<Source>(found->second);
        return {};
    }
    platform::FileError OpenWriter(std::string_view name, platform::WriteMode mode,
                                   std::unique_ptr<platform::FileSink>& sink) override {
        auto found = files_.find(name);
        if (found == files_.end()) {
            found = files_.emplace(std::string(name), std::make_shared<std::string>()).first;
        } else if (mode == platform::WriteMode::Create) {
            found->second = std::make_shared<std::string>();
        }
        sink = std::make_unique<Sink>(found->second);
        return {};
    }
    platform::FileError Remove(std::string_view name) override {
        if (const auto found = files_.find(name); found != files_.end()) {
            files_.erase(found);
        }
        return {};
    }
    platform::FileError Rename(std::string_view from, std::string_view to) override {
        const auto found = files_.find(from);
        if (found == files_.end()) {
            return platform::MakeFileError(ENOENT, to, "cannot replace");
        }
        std::shared_ptr<std::string> bytes = std::move(found->second);
        files_.erase(found);
        files_.insert_or_assign(std::string(to), std::move(bytes));
        return {};
    }
    bool Exists(std::string_view name) override { return files_.find(name) != files_.end(); }

private:
    class Source final : public platform::FileSource {
    public:
        explicit Source(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
        platform::FileError Read(char* buffer, std::size_t room, std::size_t& got) override {
            got = std::min(room, bytes_->size() - position_);
            std::memcpy(buffer, bytes_->data() + position_, got);
            position_ += got;
            return {};
        }
        std::size_t SizeHint() const override { return bytes_->size(); }

    private:
        std::shared_ptr<const std::string> bytes_;
        std::size_t position_ = 0;
    };
    class Sink final : public platform::FileSink {
    public:
        explicit Sink(std::shared_ptr<std::string> bytes) : bytes_(std::move(bytes)) {}
        platform::FileError Write(std::string_view bytes) override {
            bytes_->append(bytes);
            return {};
        }
        platform::FileError Close() override { return {}; }

    private:
        std::shared_ptr<std::string> bytes_;
    };

    std::map<std::string, std::shared_ptr<std::string>, std::less<>> files_;
};

// Hands the counted text to the engine and shows nothing: the count was shown when it was made.
class RecountHost final : public EngineHost {
public:
    explicit RecountHost(std::u16string_view text) : text_(text) {}

    std::u16string SourceText() override { return std::u16string(text_); }
    void SetSourceText(std::u16string_view) override {}
    bool IsSourceTextEmpty() override { return text_.empty(); }
    std::u16string_view BorrowSourceText(std::u16string&) override { return text_; }
    void AdoptSourceText(std::u16string&&) override {}
    bool IsListingShown() override { return false; }
    void subFontStsSetting() override {}
    void SetStatusText(std::u16string_view) override {}
    void SetBusyPointer(bool) override {}
    MessageAnswer ShowMessage(std::u16string_view, MessageIcon, MessageButtons buttons) override {
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    bool BatchMode() override { return false; }
    std::u16string BatchPath() override { return {}; }
    void CloseMainWindow() override {}
    void EndProgram() override {}

private:
    std::u16string_view text_;
};

} // namespace

std::vector<LayoutRow> RecordLayoutRows(std::u16string_view text, const EngineOptions& options,
                                        bool debugMode) {
    RecountHost host(text);
    MemoryStore files;
    platform::SystemClock clock;
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = debugMode;
    LayoutRecorder recorder;
    // No more entries than lines, as for a count made with the view open.
    recorder.Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n')) + 1);
    engine.SetLayoutObserver(&recorder);
    (void)engine.RunCount();
    return recorder.TakeRows();
}

} // namespace zembro
