// zembro: the window program.
#include "platform/Program.h"
#include "settings/SettingsIO.h"
#include "window/Fonts.h"
#include "window/ZembroF1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zembro::RegisterFontSubstitutions();
    const std::string folder = zembro::platform::ProgramFolder(argc > 0 ? argv[0] : nullptr);
    zembro::ZembroF1 window(folder);
    zembro::LoadSettings(window, window.Settings(), zembro::SettingsFilePath(folder), folder);
    window.ResetInputText();
    window.show();
    return QApplication::exec();
}
