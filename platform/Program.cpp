#include "platform/Program.h"

#include <cstdlib>
#include <limits.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {
namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.rfind(kPathSeparator);
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? std::string(1, kPathSeparator) : path.substr(0, cut);
}

} // namespace

std::string ProgramFolder(const char* argv0) {
    if (const char* home = std::getenv("ZEMBRO_HOME"); home != nullptr && *home != '\0') {
        return home;
    }
    char exe[PATH_MAX + 1];
    const ssize_t length = ::readlink("/proc/self/exe", exe, PATH_MAX);
    if (length > 0) {
        exe[length] = '\0';
        return FolderOf(exe);
    }
    if (argv0 != nullptr) {
        char resolved[PATH_MAX + 1];
        if (::realpath(argv0, resolved) != nullptr) {
            return FolderOf(resolved);
        }
    }
    return ".";
}

std::string AddTrailingBackslash(std::string_view folder) {
    std::string path(folder);
    if (path.empty() || path.back() != kPathSeparator) {
        path += kPathSeparator;
    }
    return path;
}

bool PathExists(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    return ::stat(std::string(path).c_str(), &info) == 0;
}

bool FolderExists(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    struct stat info {};
    return ::stat(std::string(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += arguments[i];
    }
    return text;
}

std::string JoinArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return JoinArguments(arguments);
}

} // namespace zembro::platform
