// The settings file reader and writer: any file reads without harm, and a value written is
// read back as the profile functions give it (one line, blanks around it gone, 255 bytes).
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

using namespace zembro;

namespace {

constexpr std::size_t kMaxValueBytes = 255;

void WriteFileBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Cp932Of(std::string_view utf8) {
    return platform::EncodeCp932(platform::Utf16FromUtf8(utf8));
}

// A section or key name the file can hold: one line, no bracket, no "=", no blank at its ends,
// not a comment, not empty.
std::string UsableName(std::string_view raw, std::string_view fallback) {
    std::string name;
    for (char ch : raw) {
        if (ch != '\r' && ch != '\n' && ch != '[' && ch != ']' && ch != '=' && ch != ';' &&
            ch != '\0') {
            name += ch;
        }
    }
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) {
        name.erase(0, 1);
    }
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
        name.pop_back();
    }
    // Only names that survive code page 932 unchanged can be compared after the round trip.
    if (name.empty() || platform::Utf8FromUtf16(platform::DecodeCp932(Cp932Of(name))) != name) {
        return std::string(fallback);
    }
    return name;
}

// What a read of value gives after a write: its first line, blanks around it removed, cut to
// 255 bytes without splitting a double-byte character.
std::string ExpectedReadBack(std::string_view value) {
    std::string bytes = Cp932Of(value);
    bytes.resize(std::min(bytes.size(), bytes.find_first_of("\r\n")));
    const std::size_t first = bytes.find_first_not_of(" \t");
    bytes = first == std::string::npos
                ? std::string()
                : bytes.substr(first, bytes.find_last_not_of(" \t") - first + 1);
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t width =
            platform::IsCp932LeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
        if (end + width > kMaxValueBytes) {
            break;
        }
        end += width;
    }
    bytes.resize(std::min(end, bytes.size()));
    return platform::Utf8FromUtf16(platform::DecodeCp932(bytes));
}

} // namespace

// Input: section, NUL, key, NUL, value, NUL, then the file's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const std::string_view rawSection = reader.TakeUntil('\0');
    const std::string_view rawKey = reader.TakeUntil('\0');
    const std::string value(reader.TakeUntil('\0'));
    const std::string_view fileBytes = reader.Rest();

    clsIniFile ini;
    ini.pFileName = fuzz::PrivateFolder() + "/Zembro.ini";
    WriteFileBytes(ini.pFileName, fileBytes);

    // Reading garbage: every value fits the profile buffer.
    for (std::string_view section : {"Option", "Search"}) {
        for (std::string_view key : {"OptPath", "KeyWord00"}) {
            ZEMBRO_FUZZ_CHECK(Cp932Of(ini.mGetString(section, key, "def")).size() <=
                              kMaxValueBytes);
            bool ok = true;
            (void)ini.mGetInteger(section, key, 7, &ok);
        }
    }
    const std::string section = UsableName(rawSection, "Option");
    const std::string key = UsableName(rawKey, "OptPath");
    const std::string before = ini.mGetString(section, key, "\x01");
    ZEMBRO_FUZZ_CHECK(Cp932Of(before).size() <= kMaxValueBytes);

    // The settings reader takes defaults for whatever does not read.
    AppSettings settings;
    ReadOptionSettings(ini, AppSettings{}, settings);
    ZEMBRO_FUZZ_CHECK(settings.TextFontName.size() <= 3 * kMaxValueBytes);

    // A write then a read returns the value as the file can hold it; other keys keep theirs.
    std::string upperSection = section;
    for (char& ch : upperSection) {
        ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 32) : ch;
    }
    const std::string otherSection =
        upperSection == "ZEMBRO-PROBE" ? "Zembro-Other" : "Zembro-Probe";
    ZEMBRO_FUZZ_CHECK(ini.mSetString(otherSection, "Kept", "still here"));
    ZEMBRO_FUZZ_CHECK(ini.mSetString(section, key, value));
    const std::string expected = ExpectedReadBack(value);
    const std::string after = ini.mGetString(section, key, "\x01");
    ZEMBRO_FUZZ_CHECK(after == (expected.empty() ? std::string("\x01") : expected));
    ZEMBRO_FUZZ_CHECK(ini.mGetString(otherSection, "Kept") == "still here");
    return 0;
}
