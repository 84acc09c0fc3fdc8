// Batch counts ("PATH /NOMSG") in-process: the file is read as the count goes, never put into
// the box, and every file must count, fail and leave its files exactly as a load and a click
// of Start in the shown window do.
#include "platform/Cp932.h"
#include "platform/MemoryFiles.h"
#include "platform/SourceEncoding.h"
#include "tests/support/EncodingCases.h"
#include "tests/support/WindowTestSupport.h"
#include "window/WindowTexts.h"

#include <cerrno>
#include <map>
#include <sys/stat.h>

namespace zembro::testing {
namespace {

namespace fs = std::filesystem;

// A store in memory that keeps the last bytes of every file a run deletes, so the work files
// of a finished count can be compared.
class KeepingFiles final : public platform::WorkFiles {
public:
    platform::FileError OpenReader(std::string_view name,
                                   std::unique_ptr<platform::FileSource>& source) override {
        return files_.OpenReader(name, source);
    }
    platform::FileError OpenWriter(std::string_view name, platform::WriteMode mode,
                                   std::unique_ptr<platform::FileSink>& sink) override {
        return files_.OpenWriter(name, mode, sink);
    }
    platform::FileError Remove(std::string_view name) override {
        if (const std::string* bytes = files_.Find(name)) {
            removed[std::string(name)] = *bytes;
        }
        return files_.Remove(name);
    }
    platform::FileError Rename(std::string_view from, std::string_view to) override {
        return files_.Rename(from, to);
    }
    bool Exists(std::string_view name) override { return files_.Exists(name); }

    std::string Held(std::string_view name) const {
        const std::string* bytes = files_.Find(name);
        return bytes != nullptr ? *bytes : std::string();
    }
    std::vector<std::string> Names() const { return files_.Names(); }

    std::map<std::string, std::string> removed; // name: its bytes when it was deleted

private:
    platform::MemoryFiles files_;
};

// What a count left behind: the messages it showed, the files it deleted (the work files),
// the files still held, the list.
struct CountTrace {
    std::vector<FakeDialogs::Message> messages;
    std::string errors; // what the run wrote to standard error
    std::map<std::string, std::string> removed;
    std::vector<std::string> held;
    std::string list;
};

class WindowBatchTest : public WindowFixture {
protected:
    WindowBatchTest() : WindowFixture(Shown::No) {}

    // A batch run of a window of its own in the folder named, with settings from iniBytes.
    CountTrace RunBatch(const std::string& name, const std::string& path,
                        const std::string& iniBytes, ZembroF1*& window) {
        const std::string folder = PathOf(name);
        fs::create_directory(folder);
        WriteBytes(folder + "/Zembro.ini", iniBytes);
        files_.push_back(std::make_unique<KeepingFiles>());
        windows_.push_back(std::make_unique<ZembroF1>(folder, *files_.back()));
        window = windows_.back().get();
        dialogs_.messages.clear();
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(window->StartUp(path + " /NOMSG")) << "a batch run ends at its load";
        const std::string errors = ::testing::internal::GetCapturedStderr();
        CountTrace trace = TraceOf(*files_.back());
        trace.errors = errors;
        return trace;
    }
    // The same file loaded into a shown window and counted with a click of Start.
    CountTrace LoadAndCount(const std::string& path, platform::EncodingChoice encoding) {
        files_.push_back(std::make_unique<KeepingFiles>());
        windows_.push_back(std::make_unique<ZembroF1>(folder_, *files_.back()));
        ZembroF1& window = *windows_.back();
        window.show();
        QApplication::processEvents();
        window.Settings().OptEncoding = encoding;
        dialogs_.messages.clear();
        window.LoadSourceFile(path);
        window.StartCount();
        return TraceOf(*files_.back());
    }
    CountTrace TraceOf(const KeepingFiles& files) {
        CountTrace trace;
        trace.messages = dialogs_.messages;
        trace.removed = files.removed;
        trace.held = files.Names();
        trace.list = files.Held("ZembroList.txt");
        return trace;
    }
    static std::string IniWithEncoding(platform::EncodingChoice encoding) {
        return "[Option]\r\nOptEncoding=" + std::string(platform::EncodingChoiceWord(encoding)) +
               "\r\n";
    }
    void TearDown() override {
        windows_.clear();
        WindowFixture::TearDown();
    }

    std::vector<std::unique_ptr<KeepingFiles>> files_;
    std::vector<std::unique_ptr<ZembroF1>> windows_;
};

// "Total  1,234 Byte" as 1234.
std::string TotalOfStatus(const QString& status) {
    QString digits = status;
    digits.remove(QStringLiteral("Total  ")).remove(QStringLiteral(" Byte")).remove(u',');
    return digits.toStdString();
}

// The line ends and lengths a load must normalise, beside the files of every encoding.
std::vector<std::pair<std::string, std::string>> LineEndFiles() {
    const std::string entry = "       01  A.\r\n           05  B  PIC X(5).";
    // A comment line longer than one piece of the read (64 KiB), so the file is read in
    // several pieces with a line across them; then lines with CR, LF and a CR LF split by the
    // end of a piece.
    std::string pieces = "      *" + std::string(70000, 'C') + "\r\n" + entry + "\r\n";
    pieces += std::string(65536 - 1 - pieces.size() % 65536, '*') + "\r\n" + entry + "\r\n";
    return {
        {"crlf.cbl", entry + "\r\n"},
        {"lf.cbl", "       01  A.\n           05  B  PIC X(5).\n"},
        {"cr.cbl", "       01  A.\r           05  B  PIC X(5).\r"},
        {"mixed.cbl", "       01  A.\r\r\n           05  B  PIC X(5).\n\r       05 C PIC 9.\r\n"},
        {"no-last-line-end.cbl", entry},
        {"empty.cbl", ""},
        {"pieces.cbl", pieces},
        {"rejected.cbl", "       01  A.\r\n           05  B  PIC Q(5).\r\n"},
    };
}

TEST_F(WindowBatchTest, EveryFileCountsAndWritesItsWorkFilesAsALoadAndCountDo) {
    std::vector<std::pair<std::string, std::string>> files = LineEndFiles();
    for (const EncodingCase& file : EncodingCases()) {
        files.emplace_back(file.name, file.bytes);
    }
    int run = 0;
    // With no memory the work files are written to the folder, where their bytes are compared;
    // with memory the folder sees each made empty and removed, nothing more.
    for (const char* memory : {"0", "8388608"}) {
        const WorkFileMemoryFor workMemory(memory);
        const bool inMemory = std::string_view(memory) != "0";
        for (const auto& [name, bytes] : files) {
            const std::string path = PathOf(name);
            WriteBytes(path, bytes);
            for (const platform::EncodingChoice encoding : kEncodingChoices) {
                SCOPED_TRACE(name + " read with " +
                             std::string(platform::EncodingChoiceWord(encoding)) +
                             ", work memory " + memory);
                const CountTrace loaded = LoadAndCount(path, encoding);
                ZembroF1* window = nullptr;
                const CountTrace batch = RunBatch("run" + std::to_string(run++), path,
                                                  IniWithEncoding(encoding), window);
                ASSERT_TRUE(loaded.removed.contains("wkZembro.001"));
                EXPECT_EQ(batch.removed, loaded.removed) << "the work files, byte for byte";
                for (const auto& [work, kept] : batch.removed) {
                    EXPECT_EQ(kept.empty(), inMemory) << work;
                }
                EXPECT_EQ(batch.held, std::vector<std::string>{"ZembroList.txt"});
                EXPECT_TRUE(batch.messages.empty())
                    << "rejected lines give no warning in batch mode";
                EXPECT_EQ(window->BatchExitStatus(), 0);
                EXPECT_FALSE(FromView(window->SourceText()).contains(QString::fromStdString(path)))
                    << "the window never held the file's text";
                // The list line holds the total the shown window reports.
                const QString status =
                    Find<QLineEdit>(*windows_[windows_.size() - 2], QStringLiteral("Label1"))
                        .text();
                EXPECT_EQ(batch.list, path + "," + TotalOfStatus(status) + "\r\n")
                    << status.toStdString();
            }
        }
    }
}

// A file the batch run cannot read is no count: the warning a failed load shows goes to standard
// error (a batch run shows no box), no list line is written and the run fails; the folder is
// remembered as after any load. The last case opens but fails as it is read: the count stops
// there, and neither a total of the part read nor a work file is left.
TEST_F(WindowBatchTest, AFileThatCannotBeReadWarnsListsNoTotalOfItsOwnAndFails) {
    const std::string folder = PathOf("folder.cbl");
    fs::create_directory(folder);
    const std::string fifo = PathOf("fifo.cbl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: one byte more than a load takes, without filling the disk.
    const std::string large = PathOf("large.cbl");
    WriteBytes(large, "");
    fs::resize_file(large, platform::kMaxUserFileBytes + 1);
    const struct {
        const char* name;
        std::string path;
        int code; // the error number the warning shows
    } cases[] = {
        {"a missing file", PathOf("missing.cbl"), ENOENT},
        {"a folder", folder, EISDIR},
        {"a FIFO", fifo, EINVAL},
        {"a file larger than a load takes", large, EFBIG},
        // A plain file to stat whose read at its start fails.
        {"a file whose read fails", "/proc/self/mem", EIO},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CountTrace loaded = LoadAndCount(c.path, platform::EncodingChoice::Auto);
        ZembroF1* window = nullptr;
        const std::string name = "fail" + std::to_string(run++);
        const CountTrace batch =
            RunBatch(name, c.path, IniWithEncoding(platform::EncodingChoice::Auto), window);
        EXPECT_TRUE(batch.messages.empty()) << "a batch run shows no box";
        ASSERT_FALSE(loaded.messages.empty());
        const QString shown = loaded.messages[0].text;
        EXPECT_EQ(shown, FromView(kLoadErrorText) + QStringLiteral("\r\n%1 ").arg(c.code) +
                             FromView(LoadErrorReason(c.code)));
        QString said = shown;
        said.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        EXPECT_EQ(QString::fromStdString(batch.errors), QStringLiteral("Zembro: ") + said + u'\n')
            << "as a load shows it";
        EXPECT_EQ(batch.list, std::string()) << "no list line";
        EXPECT_EQ(window->BatchExitStatus(), 1);
        EXPECT_TRUE(window->HasClosed());
        EXPECT_EQ(batch.held, std::vector<std::string>{}) << "no work file left";
        // The folder is remembered as after a load, but for a path that names nothing.
        const std::string parent = c.path.substr(0, c.path.rfind('/') + 1);
        const bool remembered =
            ReadAll(PathOf(name + "/Zembro.ini")).find("OptPath=" + parent + "\r\n") !=
            std::string::npos;
        EXPECT_EQ(remembered, c.code != ENOENT);
    }
}

} // namespace
} // namespace zembro::testing
