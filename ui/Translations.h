// Qt's own texts (standard buttons, the file and colour dialogs) in Japanese, as the rest of
// the user interface is.
#pragma once

class QCoreApplication;
class QTranslator;

namespace zembro {

// Loads Qt's Japanese translations (qtbase_ja.qm from Qt's translations folder) into the
// application, whatever the locale. Returns the translator, owned by the application, or
// null when the file is missing; the texts then stay in English.
QTranslator* InstallQtTranslations(QCoreApplication& application);

} // namespace zembro
