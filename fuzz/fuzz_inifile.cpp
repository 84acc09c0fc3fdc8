// The settings file reader and writer: any file reads without harm, a value written is read
// back as the profile functions give it (one line, blanks around it gone, 255 bytes), and
// values written in one replace give the bytes that single writes give. The file lives in a
// store in memory: the INI rules are what is fuzzed; the store on disk has tests of its own.
#include "fuzz/FuzzSupport.h"
#include "platform/Cp932.h"
#include "platform/TextRules.h"
#include "settings/SettingsIO.h"
#include "settings/clsIniFile.h"
#include "tests/support/MemoryFiles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace zembro;

namespace {

constexpr std::size_t kMaxValueBytes = 255;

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
    // Only names that survive code page 932 unchanged can be compared after the round trip;
    // ASCII always does.
    const bool ascii = std::all_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (name.empty() ||
        (!ascii && platform::Utf8FromUtf16(platform::DecodeCp932(Cp932Of(name))) != name)) {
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
    bytes.resize(platform::Cp932CutLength(bytes, kMaxValueBytes));
    return platform::Utf8FromUtf16(platform::DecodeCp932(bytes));
}

} // namespace

// Input: one byte that picks what is done with the file, then section, NUL, key, NUL, value,
// NUL, then the file's bytes. Every call of the INI class reads the whole file, so one input
// does one thing with it; the fuzzer's mutations of the first byte reach every thing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const unsigned choice = reader.TakeByte();
    const std::string_view rawSection = reader.TakeUntil('\0');
    const std::string_view rawKey = reader.TakeUntil('\0');
    const std::string_view value = reader.TakeUntil('\0');
    const std::string_view fileBytes = reader.Rest();

    testing::MemoryFiles files;
    files.Put("Zembro.ini", std::string(fileBytes));
    clsIniFile ini;
    ini.pFileName = "Zembro.ini";
    ini.pFiles = &files;
    // Reads are the most of a load and the cheapest; writes and the whole settings reader
    // come less often.
    const unsigned kind = choice % 32;
    // The fuzzer's names, made usable only where they are used.
    const bool ownNames = kind >= 28 || kind % 2 == 1;
    const std::string section = ownNames ? UsableName(rawSection, "Option") : std::string();
    const std::string key = ownNames ? UsableName(rawKey, "OptPath") : std::string();
    if (kind < 28) {
        // Reading garbage: every value fits the profile buffer, and reads as its kind or not
        // at all; a number out of range gives the default. The names are the fuzzer's, or
        // those of the settings keys.
        const OptionKey& option = kOptionKeys[(choice / 4) % kOptionKeys.size()];
        const std::string_view readSection = ownNames ? std::string_view(section) : "Option";
        const std::string_view readKey = ownNames ? std::string_view(key) : option.name;
        // The file read once (as a load reads it) answers as the file read for each key.
        clsIniFile loaded = ini;
        ZEMBRO_FUZZ_CHECK(!loaded.mLoad());
        if (kind % 4 < 2) {
            const std::string text = ini.mGetString(readSection, readKey, "def");
            ZEMBRO_FUZZ_CHECK(Cp932Of(text).size() <= kMaxValueBytes);
            ZEMBRO_FUZZ_CHECK(loaded.mGetString(readSection, readKey, "def") == text);
            (void)ReadTruthText(text);
            (void)ReadInt16Text(text);
        } else {
            bool ok = true;
            const std::int16_t number = ini.mGetInteger(readSection, readKey, 7, &ok);
            ZEMBRO_FUZZ_CHECK(ok || number == 7);
            bool loadedOk = true;
            ZEMBRO_FUZZ_CHECK(loaded.mGetInteger(readSection, readKey, 7, &loadedOk) == number &&
                              loadedOk == ok);
        }
        return 0;
    }
    switch (kind) {
    case 28: {
        // The settings reader takes defaults for whatever does not read.
        AppSettings settings;
        ReadOptionSettings(ini, AppSettings{}, settings);
        ZEMBRO_FUZZ_CHECK(settings.TextFontName.size() <= 3 * kMaxValueBytes);
        ZEMBRO_FUZZ_CHECK(settings.OptPath.size() <= 3 * kMaxValueBytes);
        break;
    }
    case 29:
    case 30: {
        // A write then a read returns the value as the file can hold it; other keys keep
        // theirs.
        const std::string upperSection = platform::AsciiUpperCopy(section);
        const std::string otherSection =
            upperSection == "ZEMBRO-PROBE" ? "Zembro-Other" : "Zembro-Probe";
        ZEMBRO_FUZZ_CHECK(ini.mSetString(otherSection, "Kept", "still here"));
        ZEMBRO_FUZZ_CHECK(ini.mSetString(section, key, value));
        const std::string expected = ExpectedReadBack(value);
        const std::string after = ini.mGetString(section, key, "\x01");
        ZEMBRO_FUZZ_CHECK(after == (expected.empty() ? std::string("\x01") : expected));
        ZEMBRO_FUZZ_CHECK(ini.mGetString(otherSection, "Kept") == "still here");
        break;
    }
    default: {
        // Writes in one replace give the bytes that as many single writes give: the same
        // places for new keys and sections, the same cuts, the same line ends.
        const std::vector<IniValue> values = {{section, key, std::string(value)},
                                              {"Option", "OptPath", std::string(value)},
                                              {section, "Zembro-Key", "x"}};
        for (const IniValue& one : values) {
            ZEMBRO_FUZZ_CHECK(ini.mSetString(one.section, one.key, one.value));
        }
        const std::string oneByOne = *files.Find("Zembro.ini");
        files.Put("Zembro.ini", std::string(fileBytes));
        ZEMBRO_FUZZ_CHECK(ini.mSetStrings(values));
        ZEMBRO_FUZZ_CHECK(*files.Find("Zembro.ini") == oneByOne);
        break;
    }
    }
    return 0;
}
