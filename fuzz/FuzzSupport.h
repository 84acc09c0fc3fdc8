// What the harnesses share: a property check that stops the run with a message, and a
// private folder for the targets that touch files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace zembro::fuzz {

// A broken property is a finding: print it and abort so libFuzzer keeps the input.
#define ZEMBRO_FUZZ_CHECK(condition)                                                               \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// A folder of the process's own under /dev/shm when it exists (the counts write several files
// each, and memory is faster than disk), else under TMPDIR or /tmp; removed at exit.
inline const std::string& PrivateFolder() {
    // Never destroyed, so the exit handler can still read it.
    static const std::string* const folder = [] {
        std::string base = "/dev/shm";
        if (!std::filesystem::is_directory(base)) {
            const char* tmp = std::getenv("TMPDIR");
            base = (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp";
        }
        std::string pattern = base + "/zembro-fuzz.XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        return new std::string(pattern);
    }();
    static const bool removeAtExit = [] {
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(*folder, ignored);
        });
        return true;
    }();
    (void)removeAtExit;
    return *folder;
}

// Reads the fuzzer's bytes from the front: small choices first, the rest as data.
class ByteReader {
public:
    ByteReader(const unsigned char* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    unsigned char TakeByte() {
        if (bytes_.empty()) {
            return 0;
        }
        const unsigned char byte = static_cast<unsigned char>(bytes_.front());
        bytes_.remove_prefix(1);
        return byte;
    }
    // Up to the next byte equal to separator (dropped), or all that is left.
    std::string_view TakeUntil(char separator) {
        const std::size_t at = bytes_.find(separator);
        const std::string_view part = bytes_.substr(0, at);
        bytes_.remove_prefix(at == std::string_view::npos ? bytes_.size() : at + 1);
        return part;
    }
    std::string_view Rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

} // namespace zembro::fuzz
