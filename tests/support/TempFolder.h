// A private folder for one test, removed with everything in it when the test ends.
#pragma once

#include "platform/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>

namespace zembro::testing {

class TempFolder : public platform::TemporaryFolder {
public:
    // The folder's name starts with prefix and a dash.
    explicit TempFolder(std::string_view prefix)
        : platform::TemporaryFolder(std::string(prefix) + "-") {}
};

// A test with a folder of its own and helpers to put and read back raw file bytes.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.IsMade());
        folder_ = temp_.Path();
    }

    std::string PathOf(std::string_view name) const { return folder_ + "/" + std::string(name); }

    static void WriteBytes(const std::string& path, std::string_view bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

    TempFolder temp_{"zembro-test"};
    std::string folder_;
};

} // namespace zembro::testing
