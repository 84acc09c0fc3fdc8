/*
 * Loads Qt's Japanese texts and hooks them into the application.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

namespace zembro {

QTranslator* InstallQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // Reached when loading or installing fails; deleting the translator also takes it off its
        // parent.
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace zembro
