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

// The folder of the executable, or the folder that ZEMBRO_HOME names when it is set.
// argv0 is used only when /proc/self/exe cannot be read.
std::string ProgramFolder(const char* argv0 = nullptr);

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
