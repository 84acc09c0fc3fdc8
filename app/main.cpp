// zembro: the window program.
#include "cli/CommandLine.h"
#include "platform/Program.h"
#include "ui/Fonts.h"
#include "window/ZembroF1.h"

#include <QApplication>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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

// The argument text: the arguments Qt left after taking its own options, joined by blanks.
std::string ArgumentText() {
    const QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> words;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        words.push_back(arguments[i].toStdString());
    }
    return zembro::platform::JoinArguments(words);
}

} // namespace

int main(int argc, char** argv) {
    ChooseOffscreenForBatchWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    zembro::RegisterFontSubstitutions();
    zembro::ZembroF1 window(zembro::platform::ProgramFolder(argc > 0 ? argv[0] : nullptr));
    if (!window.StartUp(ArgumentText())) {
        return 0; // a batch count has closed the window before it was shown
    }
    window.show();
    return QApplication::exec();
}
