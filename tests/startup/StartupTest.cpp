// The load of the window with its command line, first activation, shutdown and the Help menu,
// in-process on the offscreen platform.
#include "platform/Cp932.h"
#include "tests/support/WindowTestSupport.h"
#include "window/SourceBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTextCursor>
#include <QUrl>
#include <filesystem>

namespace zembro::testing {
namespace {

namespace fs = std::filesystem;

// Records the addresses QDesktopServices is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

// The window is started by each test itself.
class StartupTest : public WindowFixture {
protected:
    StartupTest() : WindowFixture(Shown::No) {}
};

TEST_F(StartupTest, DebugAloneStartsDebugModeAndLoadsNothing) {
    ASSERT_TRUE(window_->StartUp("debug"));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QStringLiteral("DEBUG MODE START !!"));
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    EXPECT_TRUE(window_->CountEngine().State().DebugMode);
    EXPECT_TRUE(Action("MenuDEBUG").isChecked());
    EXPECT_TRUE(BoxText().contains(QStringLiteral("000010 01  WORK-AREA.")));

    // Debug mode makes the next count write the log.
    window_->StartCount();
    EXPECT_TRUE(fs::exists(PathOf("Zembro.log")));
    EXPECT_NE(ReadAll(PathOf("Zembro.log")).find("<<< Total 22 Byte >>>"), std::string::npos);
}

TEST_F(StartupTest, StartDeletesTheOldLogAndTakesNoDebugModeWithoutTheWord) {
    WriteBytes(PathOf("Zembro.log"), "old\r\n");
    window_->CountEngine().State().DebugMode = true;
    ASSERT_TRUE(window_->StartUp(""));
    EXPECT_FALSE(fs::exists(PathOf("Zembro.log")));
    EXPECT_FALSE(window_->CountEngine().State().DebugMode);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(StartupTest, APathIsEchoedThenLoadedWithoutACount) {
    const std::string path = PathOf("A.CBL");
    WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(4).\r\n");
    ASSERT_TRUE(window_->StartUp(path));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, QString::fromStdString(path));
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::None);
    const QStringList lines = BoxText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("******* ") + QString::fromStdString(path) +
                            QStringLiteral(" *******"));
    EXPECT_EQ(lines[2], QStringLiteral("000010 01  REC."));
    EXPECT_TRUE(Status().text().isEmpty()) << "no count ran";
    EXPECT_FALSE(window_->HasClosed());
}

TEST_F(StartupTest, APathThroughFoldersNamedLikeTheSwitchOpensTheWindowWithTheFile) {
    // Folders "nomsgdir" and "NOMSG": the switch letters inside a path are part of the path.
    fs::create_directories(PathOf("nomsgdir/NOMSG"));
    const std::string path = PathOf("nomsgdir/NOMSG/a.cbl");
    WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(4).\r\n");
    ASSERT_TRUE(window_->StartUp(path));
    EXPECT_FALSE(window_->HasClosed());
    ASSERT_EQ(dialogs_.messages.size(), 1u) << "a plain start echoes the path";
    EXPECT_EQ(dialogs_.messages[0].text, QString::fromStdString(path));
    const QStringList lines = BoxText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("******* ") + QString::fromStdString(path) +
                            QStringLiteral(" *******"));
    EXPECT_EQ(lines[2], QStringLiteral("000010 01  REC."));
    EXPECT_TRUE(Status().text().isEmpty()) << "no count ran";
    EXPECT_FALSE(fs::exists(PathOf("ZembroList.txt")));
}

TEST_F(StartupTest, ANameInCodePage932BytesIsEchoedLoadedAndListedAsShown) {
    // The command line gives the name's bytes, which are no UTF-8: they open the file, and the
    // name shows decoded from code page 932.
    const std::string name = platform::EncodeCp932(u"顧客.CBL");
    const QString shown = QString::fromStdString(folder_ + "/") + QStringLiteral("顧客.CBL");
    WriteBytes(PathOf(name), "000010 01  REC.\r\n000020     03 F PIC X(7).\r\n");
    ASSERT_TRUE(window_->StartUp(PathOf(name)));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, shown);
    const QStringList lines = BoxText().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("******* ") + shown + QStringLiteral(" *******"));
    EXPECT_EQ(lines[2], QStringLiteral("000010 01  REC."));
    EXPECT_EQ(window_->Settings().OptPath, folder_ + "/");

    // In batch mode the list line holds the shown name in code page 932: the same bytes.
    WindowFixture::TearDown();
    WindowFixture::SetUp();
    EXPECT_FALSE(window_->StartUp(PathOf(name) + " /NOMSG"));
    EXPECT_EQ(ReadAll(PathOf("ZembroList.txt")), PathOf(name) + ",7\r\n");
}

TEST_F(StartupTest, AQuotedPathNamesNoFileAndLoadsNothing) {
    std::string quoted(1, '"');
    quoted += PathOf("A.CBL");
    quoted += '"';
    WriteBytes(PathOf("A.CBL"), "000010 01  REC.\r\n");
    ASSERT_TRUE(window_->StartUp(quoted));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(BoxText().contains(QStringLiteral("000010 01  WORK-AREA."))) << "welcome text";
}

TEST_F(StartupTest, BatchCountsAppendsTheListLineAndClosesBeforeShowing) {
    const std::string path = PathOf("B.CBL");
    WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(1234).\r\n");
    EXPECT_FALSE(window_->StartUp(std::string("/nomsg ") + path));
    EXPECT_TRUE(window_->HasClosed());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_TRUE(dialogs_.messages.empty()) << "a batch run shows no box";
    EXPECT_EQ(ReadAll(PathOf("ZembroList.txt")), path + ",1234\r\n");
    EXPECT_TRUE(fs::exists(PathOf("Zembro.ini"))) << "the close saved the settings";
    // OptPath follows the loaded file and is saved.
    EXPECT_NE(ReadAll(PathOf("Zembro.ini")).find("OptPath=" + folder_ + "/\r\n"),
              std::string::npos);
}

// The window of a batch count is never shown: the loaded text is counted without ever being
// laid out as a document, and neither is its listing.
TEST_F(StartupTest, BatchCountsTheLoadedTextWithoutPuttingItIntoTheBox) {
    const std::string path = PathOf("B.CBL");
    WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(77).\r\n");
    EXPECT_FALSE(window_->StartUp(std::string("/NOMSG ") + path));
    EXPECT_EQ(ReadAll(PathOf("ZembroList.txt")), path + ",77\r\n");
    const QString document = Box().document()->toPlainText();
    EXPECT_FALSE(document.contains(QStringLiteral("REC."))) << document.toStdString();
    EXPECT_TRUE(document.contains(QStringLiteral("000010 01  WORK-AREA."))) << "welcome text";
    // Nor is its layout recorded for a layout view that is never opened.
    EXPECT_EQ(Find<QAbstractItemView>(*window_, QStringLiteral("LayoutTable")).model()->rowCount(),
              0);
}

// A text held outside the document (a window that may never be shown) reads as the box would
// give it, and goes into the box when the window is shown after all.
TEST_F(StartupTest, TextHeldOffScreenReachesTheBoxWhenShown) {
    auto& box = Find<SourceBox>(*window_, QStringLiteral("Text1"));
    box.HoldTextOffScreen();
    const QString welcome = Box().document()->toPlainText();
    window_->AdoptSourceText(u"000010 01  A PIC X(5).\r\n");
    EXPECT_EQ(Box().document()->toPlainText(), welcome) << "held outside the document";
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01  A PIC X(5).\r\n"));
    // The document behind a held text is no longer the box's text: a change to it is not.
    QTextCursor(Box().document()).insertText(QStringLiteral("Z"));
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01  A PIC X(5).\r\n"));
    EXPECT_FALSE(window_->IsSourceTextEmpty());
    window_->StartCount();
    EXPECT_EQ(Status().text(), QStringLiteral("Total  5 Byte"));

    // A text the box would not give back unchanged (a lone LF) goes into the document at once.
    window_->AdoptSourceText(u"000010 01  B PIC X(6).\n");
    EXPECT_EQ(Box().document()->toPlainText(), QStringLiteral("000010 01  B PIC X(6).\n"));
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01  B PIC X(6).\r\n"));

    window_->AdoptSourceText(u"000010 01  C PIC X(7).");
    EXPECT_EQ(Box().document()->toPlainText(), QStringLiteral("000010 01  B PIC X(6).\n"));
    window_->show();
    QApplication::processEvents();
    EXPECT_EQ(Box().document()->toPlainText(), QStringLiteral("000010 01  C PIC X(7)."));
    // Held no longer: an edit reaches the next read.
    QTextCursor cursor(Box().document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("X"));
    EXPECT_EQ(BoxText(), QStringLiteral("000010 01  C PIC X(7).X"));
    window_->AdoptSourceText(u"000010 01  D PIC X(8).");
    EXPECT_EQ(Box().document()->toPlainText(), QStringLiteral("000010 01  D PIC X(8)."));
}

// A path that names nothing is no count: not the welcome text's total listed as the file's, but
// no list line, the reason on standard error and a failure.
TEST_F(StartupTest, BatchOnAMissingPathListsNothingAndFails) {
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(window_->StartUp("\"/no/such.cbl\" /NOMSG"));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(dialogs_.messages.empty()) << "a batch run shows no box";
    EXPECT_NE(
        errors.find("Zembro: ファイル展開中にエラーが発生しました\n2 ファイルが見つかりません\n"),
        std::string::npos)
        << errors;
    EXPECT_FALSE(std::filesystem::exists(PathOf("ZembroList.txt")));
    EXPECT_EQ(window_->BatchExitStatus(), 1);
    EXPECT_TRUE(window_->HasClosed());
}

TEST_F(StartupTest, FirstActivationSelectsTheWholeTextOnce) {
    ASSERT_TRUE(window_->StartUp(""));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return !window_->FirstActivate(); }));
    const QTextCursor cursor = Box().textCursor();
    EXPECT_EQ(cursor.selectionStart(), 0);
    EXPECT_EQ(cursor.selectionEnd(), Box().document()->characterCount() - 1);
    EXPECT_TRUE(Box().hasFocus());

    // Later activations leave the selection alone.
    QTextCursor caret(Box().document());
    caret.setPosition(5);
    Box().setTextCursor(caret);
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(window_.get(), &activation);
    EXPECT_FALSE(Box().textCursor().hasSelection());
}

// The welcome text is longer and wider than the box at the design size; selecting it all must
// not scroll the box to its end, where its first lines, the ones a new user reads, are hidden.
TEST_F(StartupTest, FirstActivationKeepsTheTopOfTheTextInView) {
    ASSERT_TRUE(window_->StartUp(""));
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return !window_->FirstActivate(); }));
    QApplication::processEvents();
    ASSERT_GT(Box().verticalScrollBar()->maximum(), 0) << "the text must not fit the box";
    EXPECT_EQ(Box().verticalScrollBar()->value(), 0);
    EXPECT_EQ(Box().horizontalScrollBar()->value(), 0);
    EXPECT_EQ(Box().cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
    const QTextCursor cursor = Box().textCursor();
    EXPECT_EQ(cursor.selectionStart(), 0);
    EXPECT_EQ(cursor.selectionEnd(), Box().document()->characterCount() - 1);
    EXPECT_EQ(cursor.position(), 0);
}

TEST_F(StartupTest, EveryCloseSavesTheSettingsOnce) {
    ASSERT_TRUE(window_->StartUp(""));
    window_->show();
    window_->close();
    const std::string saved = ReadAll(PathOf("Zembro.ini"));
    ASSERT_FALSE(saved.empty());
    window_->Settings().OptLinePos1 = 9;
    window_->close();
    EXPECT_EQ(ReadAll(PathOf("Zembro.ini")), saved);
}

TEST_F(StartupTest, DebugMenuItemTogglesTheModeAndItsCheckMark) {
    ASSERT_TRUE(window_->StartUp(""));
    Action("MenuDEBUG").trigger();
    EXPECT_TRUE(window_->CountEngine().State().DebugMode);
    EXPECT_TRUE(Action("MenuDEBUG").isChecked());
    Action("MenuDEBUG").trigger();
    EXPECT_FALSE(window_->CountEngine().State().DebugMode);
    EXPECT_FALSE(Action("MenuDEBUG").isChecked());
}

TEST_F(StartupTest, VersionBoxSaysNameVersionDescriptionNoticeAndAddress) {
    ASSERT_TRUE(window_->StartUp(""));
    Action("MenuVersion").trigger();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(dialogs_.messages[0].text,
              QString::fromUtf8("Zembro        Version 2.3.0\r\n"
                                "COBOLｿｰｽの「PIC」句の Byte数を計算します\r\n\r\n"
                                "Copyright (C) Zembro contributors\r\n\r\n"
                                "https://zembro.example/"));
}

TEST_F(StartupTest, HelpItemsOpenTheReadmeAndTheHomePage) {
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "Open");
    // The program folder's own read-me comes before the one beside the executable.
    WriteBytes(PathOf("Readme.txt"), "readme\r\n");
    ASSERT_TRUE(window_->StartUp(""));
    Action("MenuReadme").trigger();
    Action("MenuHP").trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.urls.size(), 2);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(QString::fromStdString(PathOf("Readme.txt"))));
    EXPECT_EQ(recorder.urls[1], QUrl(QStringLiteral("https://zembro.example/")));
    EXPECT_TRUE(dialogs_.messages.empty()) << "nothing is reported";
}

} // namespace
} // namespace zembro::testing

#include "StartupTest.moc"
#include "tests/support/TempFolder.h"
