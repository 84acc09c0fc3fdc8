// A recording host, a fixed clock and a temporary folder for whole runs of the engine.
#pragma once

#include "engine/Engine.h"
#include "engine/EngineHost.h"
#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/TextFile.h"
#include "platform/WorkFiles.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/MemoryFiles.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zembro::testing {

struct ShownMessage {
    std::u16string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

class RecordingHost : public EngineHost {
public:
    std::u16string sourceText;
    bool batchMode = false;
    std::u16string batchPath;

    std::vector<std::u16string> statusTexts;
    std::vector<bool> busyPointer;
    std::vector<ShownMessage> messages;
    int setSourceTextCalls = 0;
    int styleCalls = 0;
    int closeCalls = 0;
    int endProgramCalls = 0;

    std::u16string SourceText() override { return sourceText; }
    void SetSourceText(std::u16string_view text) override {
        sourceText.assign(text);
        ++setSourceTextCalls;
    }
    void subFontStsSetting() override { ++styleCalls; }
    void SetStatusText(std::u16string_view text) override { statusTexts.emplace_back(text); }
    void SetBusyPointer(bool busy) override { busyPointer.push_back(busy); }
    MessageAnswer ShowMessage(std::u16string_view text, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({std::u16string(text), icon, buttons});
        return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
    }
    bool BatchMode() override { return batchMode; }
    std::u16string BatchPath() override { return batchPath; }
    void CloseMainWindow() override { ++closeCalls; }
    void EndProgram() override { ++endProgramCalls; }
};

class FixedClock : public platform::Clock {
public:
    double seconds = 36930.0; // 10:15:30
    double SecondsSinceMidnight() override { return seconds; }
    std::string TimeOfDay() override { return "10:15:30"; }
};

// UTF-8 in a test's source, UTF-16 for the engine.
inline std::u16string U16(std::string_view utf8) {
    return platform::Utf16FromUtf8(utf8);
}
inline std::string U8(std::u16string_view utf16) {
    return platform::Utf8FromUtf16(utf16);
}

// Lines joined by CR LF, as the source box holds them.
inline std::u16string BoxText(const std::vector<std::string>& lines) {
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += U16(lines[i]);
    }
    return text;
}

// A fresh folder per test, an engine on it, and the helpers to look at what a run left.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.IsMade());
        folder = temp.Path();
        disk = platform::DiskFiles(folder.string());
        engine = std::make_unique<Engine>(host, options, files, clock);
    }
    void TearDown() override { engine.reset(); }

    bool Exists(std::string_view name) const { return std::filesystem::exists(folder / name); }
    // A file of the folder as UTF-8 (decoded from code page 932).
    std::string ReadText(std::string_view name) const {
        std::string bytes;
        platform::ReadWholeFile((folder / name).string(), bytes);
        return U8(platform::DecodeCp932(bytes));
    }
    std::string ReadBytes(std::string_view name) const {
        std::string bytes;
        platform::ReadWholeFile((folder / name).string(), bytes);
        return bytes;
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    RecordingHost host;
    EngineOptions options;
    FixedClock clock;
    TempFolder temp{"zembro-engine"};
    std::filesystem::path folder;
    // The engine's files: the folder on disk, failing where a test says so.
    platform::DiskFiles disk;
    FailingFiles files{disk};
    std::unique_ptr<Engine> engine;
};

} // namespace zembro::testing
