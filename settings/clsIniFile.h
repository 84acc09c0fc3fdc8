// Access to one INI file: a reader and writer of standard INI files in code page 932 with
// CR LF lines. Every call goes to the file, unless mLoad has read it into memory once.
#pragma once

#include "platform/WorkFiles.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zembro {

// One value to write: section, key and value, UTF-8.
struct IniValue {
    std::string section;
    std::string key;
    std::string value;
};

// The largest settings file that is read: one larger (a settings file is a few kilobytes) is
// not read, so it reads as a file that cannot be read (the defaults hold), and is never
// replaced.
inline constexpr std::uint64_t kMaxSettingsFileBytes = std::uint64_t{16} << 20; // 16 MiB

class clsIniFile {
public:
    std::string pFileName; // full path of the INI file (UTF-8)
    // What the file is read and written through: the disk, unless a test gives a store of its
    // own; pFileName is then the file's name in that store.
    platform::WorkFiles* pFiles = &platform::DiskPaths();

    // Writes value under key in section; file, section and key are created when missing.
    // The file is replaced through a temporary file and a rename. True on success.
    bool mSetString(std::string_view section, std::string_view key, std::string_view value);
    // Writes every value, in order, exactly as that many mSetString calls would, but reads the
    // file once and replaces it once: a kill in between never leaves some values written and
    // others not. True on success; on failure the file is as it was.
    bool mSetStrings(std::span<const IniValue> values);
    // The key's value (cut to 255 bytes of code page 932), or def when the file, the section or
    // the key is missing, or the value is empty. Texts are UTF-8.
    std::string mGetString(std::string_view section, std::string_view key,
                           std::string_view def = {});
    // The decimal number at the start of the key's value (0 when it starts with none), or def
    // when the key is missing or its value empty.
    // A number outside the 16-bit range reports overflow through ok = false (and gives def).
    std::int16_t mGetInteger(std::string_view section, std::string_view key, std::int16_t def = 0,
                             bool* ok = nullptr);

    // Reads the file once, parsing it in one pass: from then on mGetString and mGetInteger
    // answer from memory (a load asks for some forty keys). A write drops what was read.
    // Returns the failure of the read (a missing file too); the file then reads as empty.
    platform::FileError mLoad();

private:
    std::optional<std::string> RawValue(std::string_view section, std::string_view key) const;
    // Values by section and key, their names folded to one letter case; set by mLoad.
    std::optional<std::unordered_map<std::string, std::string>> loaded_;
};

} // namespace zembro
