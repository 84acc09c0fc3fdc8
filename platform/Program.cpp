/*
 * Works out which folder the program keeps its own files in and offers small helpers for paths and
 * arguments. GatherProgramFolderFacts reads the environment, the executable's path and the file
 * system; ChooseProgramFolder then decides from those facts alone, without looking at the system.
 * Neither makes the folder: MakePrivateFolder does that as a separate step.
 */
#include "platform/Program.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zembro::platform {
namespace {

// Works on the text alone: "/usr/bin/zembro" gives "/usr/bin", "/zembro" gives "/", and a name
// without a separator gives ".".
std::string FolderOf(const std::string& path) {
    const std::size_t cut = path.rfind(kPathSeparator);
    if (cut == std::string::npos) {
        return ".";
    }
    return cut == 0 ? std::string(1, kPathSeparator) : path.substr(0, cut);
}

// Below the installation prefix, as GNUInstallDirs lays it out.
constexpr const char* kSharedFolder = "share/zembro";
constexpr const char* kDocFolder = "share/doc/zembro";

// Empty text is not absolute, so an unset variable is passed over just like a relative one.
bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == kPathSeparator;
}

// Compares the whole last part of the path, so "/usr/bin" matches and "/usr/sbin" does not. The
// marker is needed as well, since an unpacked copy may also sit in a folder named bin.
bool IsInstalledLayout(const std::string& executableFolder, bool hasInstalledMarker) {
    const std::size_t cut = executableFolder.rfind(kPathSeparator);
    const std::string_view name = cut == std::string::npos
                                      ? std::string_view(executableFolder)
                                      : std::string_view(executableFolder).substr(cut + 1);
    return hasInstalledMarker && name == "bin";
}

// A variable set to nothing gives the same empty text as one that is not set.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

} // namespace

ProgramFolderChoice ChooseProgramFolder(const ProgramFolderFacts& facts) {
    using Kind = ProgramFolderChoice::Kind;
    // Goes before everything else and is taken as written, even when it is a relative path.
    if (!facts.zembroHome.empty()) {
        return {Kind::Named, facts.zembroHome};
    }
    const std::string executableFolder = FolderOf(facts.executablePath);
    if (!IsInstalledLayout(executableFolder, facts.hasInstalledMarker)) {
        return {Kind::Portable, executableFolder};
    }
    std::string data;
    if (IsAbsolute(facts.xdgDataHome)) {
        data = facts.xdgDataHome;
    } else if (IsAbsolute(facts.home)) {
        // A home of "/home/u" gives "/home/u/.local/share", and the last line of the function
        // makes that "/home/u/.local/share/zembro".
        data = AddTrailingBackslash(facts.home) + ".local/share";
    } else {
        return {Kind::NoFolder, {}};
    }
    return {Kind::PerUser, AddTrailingBackslash(data) + "zembro"};
}

std::string InstalledMarkerFolder(std::string_view executablePath) {
    // The inner call drops the file name and the outer one the bin folder: "/usr/bin/zembro" gives
    // "/usr/share/zembro".
    return AddTrailingBackslash(FolderOf(FolderOf(std::string(executablePath)))) + kSharedFolder;
}

std::string ExecutablePath(const char* argv0) {
    char exe[PATH_MAX + 1];
    // readlink does not end the text with a zero; asking for one byte less than the array holds
    // leaves room to add it.
    const ssize_t length = ::readlink("/proc/self/exe", exe, PATH_MAX);
    if (length > 0) {
        exe[length] = '\0';
        return exe;
    }
    if (argv0 != nullptr) {
        char resolved[PATH_MAX + 1];
        if (::realpath(argv0, resolved) != nullptr) {
            return resolved;
        }
    }
    return "./zembro"; // nothing better known: the current folder
}

ProgramFolderFacts GatherProgramFolderFacts(const char* argv0) {
    ProgramFolderFacts facts;
    facts.zembroHome = Environment("ZEMBRO_HOME");
    facts.executablePath = ExecutablePath(argv0);
    // Needs the executable's path from the line above, as the marker is looked for relative to it.
    facts.hasInstalledMarker = FolderExists(InstalledMarkerFolder(facts.executablePath));
    facts.xdgDataHome = Environment("XDG_DATA_HOME");
    facts.home = Environment("HOME");
    if (facts.home.empty()) {
        // A service or a cron job may run without HOME; the password entry still names it.
        std::vector<char> buffer(16384);
        struct passwd entry {};
        struct passwd* found = nullptr;
        // A user without an entry gives 0 with found left null, so both are checked.
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr) {
            // The entry's texts lie in the buffer, so the folder is copied before the buffer goes.
            facts.home = found->pw_dir;
        }
    }
    return facts;
}

std::string ProgramFolder(const char* argv0) {
    return ChooseProgramFolder(GatherProgramFolderFacts(argv0)).folder;
}

std::string MakePrivateFolder(const std::string& folder) {
    if (folder.empty()) {
        return "no folder named";
    }
    if (FolderExists(folder)) {
        return {};
    }
    // Parents first, each with mode 700 as the XDG rules ask of a data folder made for a user.
    for (std::size_t cut = folder.find(kPathSeparator, 1);;
         cut = folder.find(kPathSeparator, cut + 1)) {
        // The search starts at index 1, so a leading separator does not yield an empty part.
        // "/home/u/data" is tried as "/home", "/home/u" and then the whole path.
        const std::string part = cut == std::string::npos ? folder : folder.substr(0, cut);
        // EEXIST is the usual answer for a parent that is there already, and also covers another
        // process making the folder at the same moment.
        if (!part.empty() && ::mkdir(part.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
            return part + ": " + std::strerror(errno);
        }
        if (cut == std::string::npos) {
            break;
        }
    }
    // EEXIST is also what mkdir gives when a plain file has the name, so the result is checked
    // once more.
    if (!FolderExists(folder)) {
        return folder + ": not a folder";
    }
    return {};
}

std::string FindReadme(std::string_view programFolder, std::string_view executablePath) {
    const std::vector<std::string> candidates = ReadmeCandidates(programFolder, executablePath);
    for (const std::string& path : candidates) {
        if (PathExists(path)) {
            return path;
        }
    }
    // The list has three entries whatever the input, so front() exists. The path returned here
    // names no existing file.
    return candidates.front();
}

std::vector<std::string> ReadmeCandidates(std::string_view programFolder,
                                          std::string_view executablePath) {
    const std::string executableFolder = FolderOf(std::string(executablePath));
    // For "/usr/bin/zembro" the last entry is "/usr/share/doc/zembro/Readme.txt". In a portable
    // copy the first two are the same path, which does no harm to the search.
    return {
        AddTrailingBackslash(programFolder) + std::string(kReadmeFileName),
        AddTrailingBackslash(executableFolder) + std::string(kReadmeFileName),
        AddTrailingBackslash(FolderOf(executableFolder)) + kDocFolder + kPathSeparator +
            std::string(kReadmeFileName),
    };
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
    // stat follows symbolic links, so a link to nothing counts as missing, as does a path that may
    // not be searched.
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
        // No quoting: an argument containing a blank looks like two in the result.
        text += arguments[i];
    }
    return text;
}

std::string JoinArguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program's path; with no arguments the text is empty.
    for (int i = 1; i < argc; ++i) {
        arguments.emplace_back(argv[i]);
    }
    return JoinArguments(arguments);
}

} // namespace zembro::platform
