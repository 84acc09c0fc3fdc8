// Qt's standard buttons speak Japanese once Qt's translations are loaded.
#include "ui/Translations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <gtest/gtest.h>

namespace zembro {
namespace {

QString ButtonText(QMessageBox::StandardButton which) {
    // A new box for each call, so the texts come from the translators installed at that moment.
    // Ask only for Yes, No or Ok; button() gives null for one not in the box.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok);
    return box.button(which)->text();
}

TEST(Translations, StandardButtonsSpeakJapaneseAfterLoading) {
    ASSERT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("&Yes")) << "English before";
    QTranslator* translator = InstallQtTranslations(*qApp);
    ASSERT_NE(translator, nullptr) << "Qt's Japanese translations (qt6-translations-l10n)";
    const QString yes = ButtonText(QMessageBox::Yes);
    const QString no = ButtonText(QMessageBox::No);
    // Both texts are already copied, so the translator can go before the checks, and the last one
    // sees English again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    // Only the start is compared, as a mnemonic may follow the word.
    EXPECT_TRUE(yes.startsWith(QString::fromUtf8("はい"))) << yes.toStdString();
    EXPECT_TRUE(no.startsWith(QString::fromUtf8("いいえ"))) << no.toStdString();
    EXPECT_EQ(ButtonText(QMessageBox::Yes), QStringLiteral("&Yes")) << "removed again";
}

} // namespace
} // namespace zembro
