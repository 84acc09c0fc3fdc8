/*
 * Runs a full count of a text once more, just to collect its layout rows. RecordLayoutRows builds
 * an Engine over a host that supplies the text and discards what the engine would display, with an
 * in-memory file store and the system clock, and returns the rows of the run's result.
 */
#include "window/LayoutRebuild.h"

#include "engine/Engine.h"
#include "platform/Clock.h"
#include "platform/MemoryFiles.h"

#include <algorithm>
#include <string>

namespace zembro {

namespace {

// Hands the counted text to the engine and shows nothing: the count was shown when it was made.
class RecountHost final : public EngineHost {
public:
    // Keeps a view and copies nothing, so the text passed to RecordLayoutRows must stay alive
    // until the run ends.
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
    // Answers at once, Yes to a yes/no question and Ok to the rest, so no message waits for a
    // user.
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
    platform::MemoryFiles files;
    platform::SystemClock clock;
    Engine engine(host, options, files, clock);
    engine.State().DebugMode = debugMode;
    engine.KeepLayoutRows(true);
    return engine.RunCount().rows;
}

} // namespace zembro
