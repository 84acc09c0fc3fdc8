/*
 * Makes a uniquely named folder from a path pattern and keeps its path only while there is
 * something to remove.
 */
#include "platform/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace zembro::platform {

std::string TemporaryFolder::PathPattern(std::string_view prefix) {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so back() below has a character to look at.
    std::string pattern = (base != nullptr && *base != '\0') ? base : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += prefix;
    // mkdtemp and mkstemp overwrite these six in place, so they must come last.
    pattern += "XXXXXX";
    return pattern;
}

TemporaryFolder::TemporaryFolder(std::string_view prefix) {
    std::string pattern = PathPattern(prefix);
    if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = std::move(pattern);
    } else {
        error_ = std::error_code(errno, std::generic_category());
    }
}

TemporaryFolder::~TemporaryFolder() {
    Remove();
}

void TemporaryFolder::Remove() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        // Cleared even when removal failed, so the destructor doesn't try again after an explicit
        // Remove.
        path_.clear();
    }
}

} // namespace zembro::platform
