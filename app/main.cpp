// zembro: the window program.
#include "cli/CommandLine.h"
#include "platform/Program.h"
#include "ui/Fonts.h"
#include "ui/Icon.h"
#include "ui/Translations.h"
#include "window/TerminationSignals.h"
#include "window/ZembroF1.h"

#include <QApplication>
#include <QSessionManager>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kExitNoFolder = 2;
constexpr int kExitNoMemory = 3;

constexpr const char* kNoMemoryText =
    "zembro: not enough memory to go on (the source may be too large for this machine)\n";

// An allocation that fails inside an event handler (a file load, a count) ends the program
// with a message instead of an abort. Nothing is saved: what was under way is half done.
class ZembroApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::bad_alloc&) {
            std::fputs(kNoMemoryText, stderr);
            std::fflush(stderr);
            std::_Exit(kExitNoMemory);
        }
    }
};

// A batch count must run where no display is: then the offscreen platform is taken, whose
// message boxes go to standard error with their default answer.
void ChooseOffscreenForBatchWithoutDisplay(int argc, char** argv) {
    const bool hasDisplay = std::getenv("DISPLAY") != nullptr ||
                            std::getenv("WAYLAND_DISPLAY") != nullptr ||
                            std::getenv("QT_QPA_PLATFORM") != nullptr;
    if (hasDisplay) {
        return;
    }
    const auto command = zembro::ParseCommandLine(zembro::platform::JoinArguments(argc, argv));
    if (command.kind == zembro::CommandLine::Kind::Batch) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

// The argument text: the arguments Qt left in argv after taking its own options, joined by
// blanks. Taken as bytes, not through QCoreApplication::arguments(), whose text has lost the
// bytes of a name that is no UTF-8 (a file name in code page 932).
std::string ArgumentText(int argc, char** argv) {
    return zembro::platform::JoinArguments(argc, argv);
}

// The program's folder, made first when it is the per-user folder of an installed copy;
// empty, with the reason on standard error, when there is none. perUser: whether it is that
// hidden per-user folder.
std::string PrepareProgramFolder(const char* argv0, bool& perUser) {
    using Kind = zembro::platform::ProgramFolderChoice::Kind;
    const auto choice =
        zembro::platform::ChooseProgramFolder(zembro::platform::GatherProgramFolderFacts(argv0));
    if (choice.kind == Kind::NoFolder) {
        std::fputs("zembro: no folder for the settings and work files: HOME is not set and the "
                   "user has no home directory; set ZEMBRO_HOME\n",
                   stderr);
        return {};
    }
    perUser = choice.kind == Kind::PerUser;
    if (choice.kind == Kind::PerUser) {
        if (const std::string error = zembro::platform::MakePrivateFolder(choice.folder);
            !error.empty()) {
            std::fprintf(stderr,
                         "zembro: cannot make the folder for the settings and work files: %s; set "
                         "ZEMBRO_HOME\n",
                         error.c_str());
            return {};
        }
    }
    return choice.folder;
}

} // namespace

static int RunWindowProgram(int argc, char** argv) {
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    switch (zembro::ParseInfoRequest(arguments)) {
    case zembro::InfoRequest::Help:
        std::fputs(zembro::WindowUsageText(zembro::platform::ProgramFolder(argv0)).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case zembro::InfoRequest::Version:
        std::fputs(zembro::WindowVersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case zembro::InfoRequest::None:
        break;
    }
    bool perUser = false;
    const std::string folder = PrepareProgramFolder(argv0, perUser);
    if (folder.empty()) {
        return kExitNoFolder;
    }

    ChooseOffscreenForBatchWithoutDisplay(argc, argv);
    ZembroApplication app(argc, argv);
    const std::optional<std::string> openPath = zembro::ParseOpenRequest(arguments);
    const std::string argumentText = openPath ? std::string() : ArgumentText(argc, argv);
    // A batch count ends before the window is shown: it has no use for the icon.
    if (zembro::ParseCommandLine(argumentText).kind != zembro::CommandLine::Kind::Batch) {
        QApplication::setWindowIcon(zembro::ZembroIcon());
    }
    QApplication::setDesktopFileName(QStringLiteral("example.zembro.Zembro"));
    zembro::InstallQtTranslations(app);
    zembro::RegisterFontSubstitutions();
    zembro::ZembroF1 window(folder);
    if (const char* home = std::getenv("HOME"); perUser && home != nullptr && *home != '\0') {
        window.SetFirstOpenFolder(zembro::platform::AddTrailingBackslash(home));
    }
    if (!window.StartUp(argumentText)) {
        // A batch count has closed the window before it was shown: its settings are saved, its
        // files closed and its lock let go, so nothing is left for the window's and Qt's
        // teardown to do but give memory back, which the end of the process does at once.
        const int status = window.BatchExitStatus();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    if (openPath) {
        // As the Open button loads it: a file that cannot be read says why.
        window.LoadSourceFile(*openPath);
    }
    // A logout, a shutdown or a kill closes the window as the user would: the settings and the
    // search history are saved. The session manager's request to save comes first at a logout.
    const zembro::TerminationSignals closeOnSignals(window);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.close(); });
    window.show();
    return QApplication::exec();
}

int main(int argc, char** argv) {
    // A batch count runs before the event loop: its allocation failure comes here.
    try {
        return RunWindowProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs(kNoMemoryText, stderr);
        return kExitNoMemory;
    }
}
