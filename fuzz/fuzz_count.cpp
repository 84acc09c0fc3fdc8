// A whole count of arbitrary text through the engine, in a private folder: it ends, the total
// is not negative, the work files are gone, the listing keeps every source line, and the layout
// recorded beside it holds no negative position, length, end or total.
#include "engine/Engine.h"
#include "engine/LayoutExport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "platform/TextFile.h"
#include "tests/support/LineBreaks.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace zembro;

namespace {

class FixedClock final : public platform::Clock {
public:
    double SecondsSinceMidnight() override { return 36930.25; }
    std::string TimeOfDay() override { return "10:15:30"; }
};

// Holds the text and records what the engine asked of the window.
class FuzzHost final : public EngineHost {
public:
    std::u16string text;
    std::u16string status;
    bool batch = false;
    int messages = 0;
    bool lastMessageCritical = false;
    bool closed = false;
    bool ended = false;

    std::u16string SourceText() override { return text; }
    void SetSourceText(std::u16string_view replacement) override { text = replacement; }
    void subFontStsSetting() override {}
    void SetStatusText(std::u16string_view replacement) override { status = replacement; }
    void SetBusyPointer(bool) override {}
    MessageAnswer ShowMessage(std::u16string_view, MessageIcon icon,
                              MessageButtons buttons) override {
        ++messages;
        lastMessageCritical = icon == MessageIcon::Critical;
        return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    bool BatchMode() override { return batch; }
    std::u16string BatchPath() override { return u"C:\\src\\A.CBL"; }
    void CloseMainWindow() override { closed = true; }
    void EndProgram() override { ended = true; }
};

using zembro::testing::CountLineBreaks;

std::vector<std::string> WorkFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // The lock file of the work files is meant to stay.
        if (name.rfind("wkZembro.", 0) == 0 && name != "wkZembro.lock") {
            names.push_back(name);
        }
    }
    return names;
}

std::string LastLine(const std::string& bytes) {
    std::string_view last;
    platform::ForEachRawLine(bytes, [&](std::string_view line) { last = line; });
    return std::string(last);
}

} // namespace

// Input: a byte of switches (the listing, the columns, debug mode, batch mode, the compiler
// rules, free format, a copybook library), a byte for each marker column, then the source text
// in code page 932. With the library the text after each 0x1E byte is one more copybook
// (A, B and C OF L in turn), beside copybooks that copy themselves and each other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteReader reader(data, size);
    const unsigned char switches = reader.TakeByte();
    EngineOptions options;
    options.OptColCalc = (switches & 1) == 0;
    options.OptCOMEPos = (switches & 2) == 0;
    options.OptLine2 = (switches & 4) == 0;
    options.OptCountRules = (switches & 32) != 0 ? CountRules::Compiler : CountRules::Classic;
    options.SourceFormatFree = (switches & 64) != 0;
    // Columns from -2 up, so the start column below 1 of a hand-edited file is reached too.
    options.OptLinePos1 = static_cast<std::int16_t>(reader.TakeByte() % 80 - 2);
    options.OptLinePos2 = static_cast<std::int16_t>(reader.TakeByte() * 4);

    const std::string& folder = fuzz::PrivateFolder();
    const std::string listPath = folder + "/ZembroList.txt";
    const std::string logPath = folder + "/Zembro.log";
    platform::RemoveFile(listPath);
    platform::RemoveFile(logPath);

    std::string text(reader.Rest());
    platform::MemoryCopyLibrary library;
    const bool withLibrary = (switches & 128) != 0;
    if (withLibrary) {
        options.CopySourceFolder = "/src";
        options.CopyFolders = {"/lib"};
        const char* const names[] = {"/lib/A.cpy", "/lib/B.cpy", "/lib/L/C.cpy"};
        std::size_t book = 0;
        for (std::size_t cut = text.rfind('\x1e'); cut != std::string::npos && book < 3;
             cut = text.rfind('\x1e'), ++book) {
            library.Add(names[book], platform::DecodeCp932(text.substr(cut + 1)));
            text.resize(cut);
        }
        library.Add("/lib/SELF.cpy", u"       01  S PIC X.\r\n       COPY SELF.\r\n");
        library.Add("/src/NEST.cpy", u"       05  N PIC X(2).\r\n       COPY A REPLACING "
                                     u"==X== BY ==9==.\r\n       COPY NEST.\r\n");
    }

    FuzzHost host;
    host.text = platform::DecodeCp932(text);
    host.batch = (switches & 16) != 0;
    const std::u16string source = host.text;
    FixedClock clock;
    platform::DiskFiles files(folder);
    Engine engine(host, options, files, clock);
    engine.SetCopyLibrary(&library);
    engine.State().DebugMode = (switches & 8) != 0;
    engine.KeepLayoutRows(true);
    const CountReport outcome = engine.StartCount();

    for (const LayoutRow& row : outcome.rows) {
        for (const std::optional<std::int64_t>& value :
             {row.position, row.length, LayoutRowEnd(row), LayoutRowTotal(row)}) {
            ZEMBRO_FUZZ_CHECK(value.value_or(0) >= 0);
        }
        ZEMBRO_FUZZ_CHECK(row.occurs >= 0);
        ZEMBRO_FUZZ_CHECK(!row.position || *row.position >= 1);
        // A copied entry names a copybook of the library and a line in it.
        ZEMBRO_FUZZ_CHECK(row.copybook.empty() == (row.copybookLine == 0));
        ZEMBRO_FUZZ_CHECK(row.copybook.empty() || withLibrary);
    }
    // The export's two forms are built for every count, so their formatting is reached too.
    ZEMBRO_FUZZ_CHECK(FormatLayoutJsonLine(outcome, "a.cbl").back() == '\n');

    if (source.empty()) {
        // Only the warning; nothing is written.
        ZEMBRO_FUZZ_CHECK(host.messages == 1 && !host.closed);
        ZEMBRO_FUZZ_CHECK(!platform::PathExists(listPath) && !platform::PathExists(logPath));
        ZEMBRO_FUZZ_CHECK(WorkFilesIn(folder).empty());
        return 0;
    }
    if (outcome.endProgram) {
        // Step 2's unexpected error: reported with the stop icon, program ended.
        ZEMBRO_FUZZ_CHECK(host.ended && host.lastMessageCritical);
        for (const std::string& name : WorkFilesIn(folder)) {
            platform::RemoveFile(folder + "/" + name);
        }
        return 0;
    }

    const std::int32_t total = outcome.total;
    ZEMBRO_FUZZ_CHECK(total >= 0);
    ZEMBRO_FUZZ_CHECK(WorkFilesIn(folder).empty());
    ZEMBRO_FUZZ_CHECK(!host.ended);

    if (!options.OptColCalc) {
        ZEMBRO_FUZZ_CHECK(host.text == source);
    } else if (source.find(u'\0') == std::u16string::npos && !outcome.errorSeen) {
        // One listing line per source line, in the same order.
        ZEMBRO_FUZZ_CHECK(CountLineBreaks(host.text) == CountLineBreaks(source));
    }

    const std::string totalText = std::to_string(total);
    if (host.batch) {
        std::string list;
        ZEMBRO_FUZZ_CHECK(!platform::ReadWholeFile(listPath, list));
        ZEMBRO_FUZZ_CHECK(list == "C:\\src\\A.CBL," + totalText + "\r\n");
        ZEMBRO_FUZZ_CHECK(host.closed);
    } else {
        ZEMBRO_FUZZ_CHECK(!host.closed && !platform::PathExists(listPath));
        ZEMBRO_FUZZ_CHECK(host.status.rfind(u"Total  ", 0) == 0);
    }
    const bool logOn = engine.State().DebugMode || source.rfind(u"DEBUG * ON", 0) == 0;
    if (logOn) {
        std::string log;
        ZEMBRO_FUZZ_CHECK(!platform::ReadWholeFile(logPath, log));
        ZEMBRO_FUZZ_CHECK(LastLine(log).rfind("<<< Total " + totalText + " Byte >>>", 0) == 0);
    } else {
        ZEMBRO_FUZZ_CHECK(!platform::PathExists(logPath));
    }
    return 0;
}
