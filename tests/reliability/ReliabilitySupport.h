// What the reliability tests share: a host that records what the engine asked of the window,
// a fixed clock, and a private folder per test.
#pragma once

#include "engine/EngineHost.h"
#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/TempFolder.h"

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

// The engine tests' recording host and fixed clock serve here too.
using testing::FixedClock;
using testing::RecordingHost;

// True when a message the host was shown names the file or the failure.
inline bool HasMessageNaming(const RecordingHost& host, std::u16string_view name) {
    for (const testing::ShownMessage& message : host.messages) {
        if (message.text.find(name) != std::u16string::npos) {
            return true;
        }
    }
    return false;
}

// A folder of the test's own, and what the runs left in it.
class FolderTest : public testing::TempFolderTest {
protected:
    // Names in the folder, symbolic links included.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // Work files left in the folder.
    std::vector<std::string> WorkFilesLeft() const {
        std::vector<std::string> left;
        for (const std::string& name : Names()) {
            if (name.rfind("wkZembro.", 0) == 0) {
                left.push_back(name);
            }
        }
        return left;
    }
};

// The four lines of the welcome text's example: 22 bytes.
inline constexpr std::u16string_view kWelcomeSource =
    u"000010 01  WORK-AREA.\r\n"
    u"000020     03  WK-AAA             PIC  X(5).\r\n"
    u"000030     03  WK-BBB             PIC  X(4)  OCCURS  3.\r\n"
    u"000040     03  WK-CCC             PIC S9(9)  COMP-3.";
inline constexpr std::int32_t kWelcomeTotal = 22;

} // namespace zembro::reliability
