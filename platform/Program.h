// Facts of the running program and the path helpers every part uses.
#pragma once

#include "platform/Version.h"

#include <string>
#include <string_view>
#include <vector>

namespace zembro::platform {

// The native path separator; Windows uses "\".
inline constexpr char kPathSeparator = '/';

// The 78-character column ruler: shown above the source box, measure of the marker lines,
// second header line of a loaded file, and a line the count skips.
inline constexpr std::u16string_view RulerText =
    u"----+-*--1----+----2----+----3----+----4----+----5----+----6----+----7--******";

struct VersionInfo {
    int major = kVersionMajor;
    int minor = kVersionMinor;
    int revision = kVersionRevision;
};
inline constexpr VersionInfo kVersion{};
// UTF-8 texts of the version information.
inline constexpr std::string_view kDescription = "COBOLｿｰｽの「PIC」句の Byte数を計算します";

// The read-me file the Help menu opens.
inline constexpr std::string_view kReadmeFileName = "Readme.txt";

// What decides where the program keeps its own files (work files, Zembro.ini, Zembro.log,
// ZembroList.txt), gathered from the environment and the file system.
struct ProgramFolderFacts {
    std::string zembroHome;          // ZEMBRO_HOME; empty when unset
    std::string executablePath;      // the running executable, symbolic links resolved
    bool hasInstalledMarker = false; // <executable's folder>/../share/zembro is a folder
    std::string xdgDataHome;         // XDG_DATA_HOME; empty when unset
    std::string home;                // HOME, else the home of the user's password entry
};

struct ProgramFolderChoice {
    enum class Kind {
        Named,    // ZEMBRO_HOME
        PerUser,  // an installed copy: the user's data folder, made on first use
        Portable, // the build tree or an unpacked copy: the executable's folder
        NoFolder, // an installed copy for a user without a home: nowhere to write
    };
    Kind kind = Kind::Portable;
    std::string folder;
};

// ZEMBRO_HOME when set; for an installed copy (the executable in a "bin" folder beside
// share/zembro) ${XDG_DATA_HOME:-$HOME/.local/share}/zembro; otherwise the executable's
// folder. Who runs the program plays no part. An XDG_DATA_HOME or HOME that is not an
// absolute path is ignored, as the XDG base directory rules say.
ProgramFolderChoice ChooseProgramFolder(const ProgramFolderFacts& facts);

// The folder whose existence marks an installed copy of the given executable.
std::string InstalledMarkerFolder(std::string_view executablePath);

// The running executable, symbolic links resolved: /proc/self/exe, else argv0 made absolute,
// else a name in the current folder.
std::string ExecutablePath(const char* argv0 = nullptr);

// The facts of this process: its environment, /proc/self/exe (argv0 only when that cannot
// be read) and the installed marker.
ProgramFolderFacts GatherProgramFolderFacts(const char* argv0 = nullptr);

// The program's folder for this process, without making it.
std::string ProgramFolder(const char* argv0 = nullptr);

// Makes the folder and any missing parent with mode 700 (an existing one keeps its mode).
// Returns an empty text, or what failed.
std::string MakePrivateFolder(const std::string& folder);

// Where the Help menu looks for Readme.txt, in order: the program's folder, the executable's
// folder, the installed documentation folder (<prefix>/share/doc/zembro).
std::vector<std::string> ReadmeCandidates(std::string_view programFolder,
                                          std::string_view executablePath);

// The first of the candidates that exists, else the one in the program's folder.
std::string FindReadme(std::string_view programFolder, std::string_view executablePath);

// The folder with the separator appended unless it already ends with one; "" gives "/".
std::string AddTrailingBackslash(std::string_view folder);

// True when the path names an existing file or folder; never fails.
bool PathExists(std::string_view path);

// True only when the path names an existing folder; never fails.
bool FolderExists(std::string_view path);

// The command-line argument text: the arguments after the program's path joined by blanks.
std::string JoinArguments(int argc, char** argv);
std::string JoinArguments(const std::vector<std::string>& arguments);

} // namespace zembro::platform
