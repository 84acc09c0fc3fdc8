// Files in UTF-8 and code page 932 loaded into the window under each encoding setting, and files
// whose names are no UTF-8 reached through a drop and the Open dialog.
#include "platform/Cp932.h"
#include "platform/Program.h"
#include "tests/support/EncodingCases.h"
#include "tests/support/WindowTestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

namespace zembro::testing {
namespace {

QString Caption() {
    return QStringLiteral("Zembro   Version 2.3.0");
}

QString HeaderAndRuler(const std::string& path) {
    return QStringLiteral("******* ") + QString::fromStdString(path) +
           QStringLiteral(" *******\r\n") + FromView(platform::RulerText) + QStringLiteral("\r\n");
}

TEST_F(WindowTest, EveryFileLoadsAndCountsInTheEncodingTheSettingGives) {
    for (const EncodingCase& file : EncodingCases()) {
        const std::string path = PathOf(file.name);
        WriteBytes(path, file.bytes);
        for (std::size_t i = 0; i < kEncodingChoices.size(); ++i) {
            const EncodingOutcome& expected = file.outcomes[i];
            SCOPED_TRACE(std::string(file.name) + " read with " +
                         std::string(platform::EncodingChoiceWord(kEncodingChoices[i])));
            W().Settings().OptEncoding = kEncodingChoices[i];
            dialogs_.messages.clear();
            W().LoadSourceFile(QString::fromStdString(path));
            EXPECT_EQ(BoxText(), HeaderAndRuler(path) + FromView(expected.contents));
            EXPECT_EQ(W().windowTitle(),
                      expected.encoding == platform::TextEncoding::Utf8
                          ? Caption() + QStringLiteral("   ﾌｧｲﾙの文字ｺｰﾄﾞ: UTF-8")
                          : Caption());
            EXPECT_TRUE(Status().text().isEmpty());
            W().StartCount();
            EXPECT_EQ(Status().text(), QStringLiteral("Total  %1 Byte").arg(expected.total));
            // A rejected line is reported by the one warning after the count.
            EXPECT_EQ(dialogs_.messages.size(), expected.rejected ? 1u : 0u);
        }
    }
    // Clear gives the welcome text its caption back.
    Action("MenuClear").trigger();
    EXPECT_EQ(W().windowTitle(), Caption());
}

TEST_F(WindowTest, ADroppedFileNamedInCodePage932BytesLoads) {
    const std::string name = platform::EncodeCp932(u"顧客.cbl");
    WriteBytes(PathOf(name), "000010 01 A PIC X(7).\r\n");
    // A file manager percent-encodes the name's bytes in the URL.
    const QUrl url = QUrl::fromEncoded(
        QByteArray("file://") + QByteArray::fromStdString(PathOf(name)).toPercentEncoding("/"));
    auto data = std::make_unique<QMimeData>();
    data->setUrls({url});
    W().Settings().OptDropCalc = true;
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(Box().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Box().viewport(), &drop);
    EXPECT_EQ(BoxLines()[0], QStringLiteral("******* ") + QString::fromStdString(folder_) +
                                 QStringLiteral("/顧客.cbl *******"));
    // The count ran on the drop: the listing carries the line with its position.
    EXPECT_TRUE(BoxLines()[2].startsWith(QStringLiteral("000010 01 A PIC X(7).   ")));
    EXPECT_EQ(Status().text(), QStringLiteral("Total  7 Byte"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(WindowTest, TheOpenDialogsNameOfAFileInCodePage932BytesOpensIt) {
    // Qt shows a name that is no UTF-8 with replacement characters; that text still opens it.
    std::filesystem::create_directory(PathOf("src"));
    const std::string name = platform::EncodeCp932(u"顧客.cbl");
    WriteBytes(PathOf("src/" + name), "000010 01 A PIC X(3).\r\n");
    WriteBytes(PathOf("src/other.cbl"), "000010 01 B PIC X(5).\r\n");
    dialogs_.openAnswer = QFile::decodeName(QByteArray::fromStdString(PathOf("src/" + name)));
    ASSERT_TRUE(dialogs_.openAnswer.contains(QChar(QChar::ReplacementCharacter)));
    Button("BtnOpen").click();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(BoxLines()[0], QStringLiteral("******* ") + QString::fromStdString(folder_) +
                                 QStringLiteral("/src/顧客.cbl *******"));
    EXPECT_EQ(BoxLines()[2], QStringLiteral("000010 01 A PIC X(3)."));
    EXPECT_EQ(W().Settings().OptPath, PathOf("src/"));
}

} // namespace
} // namespace zembro::testing
