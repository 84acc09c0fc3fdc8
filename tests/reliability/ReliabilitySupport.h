// What the reliability tests share: a host that records what the engine asked of the window,
// a fixed clock, and a private folder per test.
#pragma once

#include "engine/EngineHost.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace zembro::reliability {

struct RecordedMessage {
    std::u16string text;
    MessageIcon icon;
};

class RecordingHost final : public EngineHost {
public:
    std::u16string text;
    std::u16string status;
    bool batch = false;
    std::u16string batchPath = u"/src/A.CBL";
    std::vector<RecordedMessage> messages;
    int closes = 0;
    int ends = 0;

    std::u16string SourceText() override { return text; }
    void SetSourceText(std::u16string_view replacement) override { text = replacement; }
    void subFontStsSetting() override {}
    void SetStatusText(std::u16string_view replacement) override { status = replacement; }
    void SetBusyPointer(bool) override {}
    MessageAnswer ShowMessage(std::u16string_view message, MessageIcon icon,
                              MessageButtons buttons) override {
        messages.push_back({std::u16string(message), icon});
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    bool BatchMode() override { return batch; }
    std::u16string BatchPath() override { return batchPath; }
    void CloseMainWindow() override { ++closes; }
    void EndProgram() override { ++ends; }

    bool HasMessageNaming(std::u16string_view name) const {
        for (const RecordedMessage& message : messages) {
            if (message.text.find(name) != std::u16string::npos) {
                return true;
            }
        }
        return false;
    }
};

class FixedClock final : public platform::Clock {
public:
    double SecondsSinceMidnight() override { return 36930.0; }
    std::string TimeOfDay() override { return "10:15:30"; }
};

// A folder of the test's own; the fault injector is always cleared afterwards.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zembro-reliability-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        platform::SetFileFaultInjector(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::string PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

    static void WriteBytes(const std::string& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Names in the folder, symbolic links included.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // Work files left in the folder; the lock file of the work files is meant to stay.
    std::vector<std::string> WorkFilesLeft() const {
        std::vector<std::string> left;
        for (const std::string& name : Names()) {
            if (name.rfind("wkZembro.", 0) == 0 && name != "wkZembro.lock") {
                left.push_back(name);
            }
        }
        return left;
    }

    std::string folder_;
};

// The four lines of the welcome text's example: 22 bytes.
inline constexpr std::u16string_view kWelcomeSource =
    u"000010 01  WORK-AREA.\r\n"
    u"000020     03  WK-AAA             PIC  X(5).\r\n"
    u"000030     03  WK-BBB             PIC  X(4)  OCCURS  3.\r\n"
    u"000040     03  WK-CCC             PIC S9(9)  COMP-3.";
inline constexpr std::int32_t kWelcomeTotal = 22;

} // namespace zembro::reliability
