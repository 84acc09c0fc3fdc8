// The data view of the main window: its menu item, the records of a data file decoded through
// the box's layout under the compiler rules, the record pane and the marked bytes, go to
// record N, copy, save, background indexing and the choices kept in Zembro.ini.
#include "window/DataView.h"

#include "decode/DecodeOutput.h"
#include "engine/EngineTexts.h"
#include "platform/Cp932.h"
#include "settings/clsIniFile.h"
#include "tests/decode/DecodeTestSupport.h"
#include "tests/support/WindowTestSupport.h"
#include "window/DataTexts.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zembro::testing {
namespace {

using namespace zembro::decode;

// An 80-column copybook: sequence numbers, a Japanese comment, identification in 73-80.
std::u16string Line80(std::u16string_view text, std::u16string_view identification) {
    // Pads to 72 bytes of code page 932, not 72 characters, so that the identification starts in
    // column 73 once encoded. Each double-byte character takes one unit off the padded length: the
    // comment line has 17 characters and 23 bytes, so it is resized to 72 - 6 = 66 units, which
    // encode to 72 bytes. A text of more than 72 bytes would lose its end here without any notice.
    std::u16string line(text);
    line.resize(72 - (platform::Cp932ByteLength(text) - text.size()), u' ');
    return line + std::u16string(identification) + u"\r\n";
}
// The record is 11 bytes: TRAN-ID takes 4, AMT 5 (zoned, one byte a digit, the V taking none) and
// QTY 2 (three packed digits and a sign). Offsets, positions, record counts and RDW lengths in the
// tests below all rest on these sizes, so changing a PICTURE means working those figures out
// again.
const std::u16string kCopybook =
    Line80(u"000010*    取引ファイル", u"TRAN0001") + Line80(u"000020 01  TRAN-REC.", u"TRAN0002") +
    Line80(u"000030     05  TRAN-ID      PIC X(4).", u"TRAN0003") +
    Line80(u"000040     05  AMT          PIC S9(3)V99.", u"TRAN0004") +
    Line80(u"000050     05  QTY          PIC S9(3) COMP-3.", u"TRAN0005");

// Record 2 has a space in AMT.
std::string ThreeRecords() {
    // Neighbouring literals join before the + is applied, so each record is its text followed by
    // the two packed bytes. In "0123p" the last byte, 0x70, holds the digit 0 and a negative sign:
    // 01230 with two decimals is -12.30. 012C is +12 and 999D is -999.
    return "A001"
           "0123p" +
           Hex("012C") +
           "B002"
           "99 9y" +
           Hex("999D") +
           "C003"
           "00000" +
           Hex("000C");
}

// The tests drive the real main window and set the answers of its dialogs beforehand: openAnswer
// for the Open dialog, one entry pushed to saveAnswers for each Save. What the view would tell the
// user gathers in dialogs_.messages, so a test that causes several failures reads them by their
// order.
class DataViewTest : public WindowFixture {
protected:
    // Looks the view up by its object name in the main window. The tests trigger MenuData before
    // they call this.
    DataView& View() { return Find<DataView>(W(), QStringLiteral("DataView")); }

    // Loads the copybook from a code page 932 file, counts it, writes the data file.
    std::string Prepare(const std::string& data) {
        // The copybook goes through a file in code page 932 so that it is loaded and decoded as a
        // user's source would be. The data file is only written here; a test opens it itself. The
        // count is not what makes the layout: a test further down loads a copybook, opens data
        // without StartCount and still gets its columns.
        const std::string copybook = PathOf("TRAN.CBL");
        WriteBytes(copybook, platform::EncodeCp932(kCopybook));
        W().LoadSourceFile(QString::fromStdString(copybook));
        W().StartCount();
        const std::string path = PathOf("TRAN.DAT");
        WriteBytes(path, data);
        return path;
    }

    // Opens the view and chooses the data file through the Open dialog.
    void OpenThroughTheDialog(const std::string& path) {
        // The menu item comes first because the browse button belongs to the view, and the answer
        // has to be in place before the click that asks for it.
        Action("MenuData").trigger();
        dialogs_.openAnswer = QString::fromStdString(path);
        Find<QPushButton>(View(), QStringLiteral("DataBrowse")).click();
        QApplication::processEvents();
    }

    // The row is that of the model's current page, from 0, and not a record number. Column 0 holds
    // the record number, so the items start at column 1. An item that failed to decode gives an
    // empty string.
    QString Cell(int row, int column) {
        return View().Model().data(View().Model().index(row, column)).toString();
    }
};

TEST_F(DataViewTest, TheMenuItemFollowsTheLayoutItem) {
    // An action in no menu gives an empty list here, so the test fails at the assertion below
    // instead of calling first() on an empty list.
    const QList<QAction*> actions =
        Action("MenuLayout").associatedObjects().isEmpty()
            ? QList<QAction*>()
            : qobject_cast<QMenu*>(Action("MenuLayout").associatedObjects().first())->actions();
    ASSERT_FALSE(actions.isEmpty());
    const auto layout = std::find(actions.begin(), actions.end(), &Action("MenuLayout"));
    ASSERT_NE(layout, actions.end());
    // Checked before layout + 1 is dereferenced: MenuLayout could be the last item of its menu.
    ASSERT_NE(layout + 1, actions.end());
    EXPECT_EQ((*(layout + 1))->objectName(), QStringLiteral("MenuData"));
    EXPECT_EQ((*(layout + 1))->text(), FromView(kCaptionMenuData));
}

// 33 bytes in records of 11 give three rows. The four columns are the record number and the three
// elementary items; the group TRAN-REC gets none.
TEST_F(DataViewTest, RecordsShowInTheTableWithTheFailedItemInRed) {
    OpenThroughTheDialog(Prepare(ThreeRecords()));
    ASSERT_TRUE(View().isVisible());
    ASSERT_EQ(dialogs_.openRequests.size(), 1U);
    DataRecordModel& model = View().Model();
    ASSERT_EQ(model.rowCount(), 3);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TRAN-ID"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("QTY"));
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("-12.30"));
    EXPECT_EQ(Cell(1, 3), QStringLiteral("-999"));
    EXPECT_EQ(Cell(1, 2), QString());
    const QModelIndex failed = model.index(1, 2);
    EXPECT_EQ(model.data(failed, Qt::ForegroundRole).value<QColor>(), QColor(200, 0, 0));
    // The position counts from 1, so AMT at offset 4 is told as 5. The third of its bytes 39 39 20
    // 39 79 is the space. The whole item is given in hexadecimal, since its value cell stays
    // empty.
    EXPECT_EQ(model.data(failed, Qt::ToolTipRole).toString(),
              QStringLiteral("AMT（位置 5）：3 ﾊﾞｲﾄ目が数字ではありません（16進 3939203979）"));
    // A sound item returns no colour of its own, which leaves it to the table's normal one.
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::ForegroundRole).isValid());
    // The layout is the compiler rules', and the view says so.
    EXPECT_TRUE(View().Summary().text().contains(QStringLiteral("ｺﾝﾊﾟｲﾗの規則 TRAN-REC (11 Byte)")))
        << View().Summary().text().toStdString();
    EXPECT_TRUE(View().Summary().text().contains(QStringLiteral("従来の規則")));
}

// GoToRecord counts from 1, so record 2 is row 1. The pane has one row for each item, with name,
// position, length, bytes in hexadecimal, value and problem in columns 0 to 5. A failed item keeps
// its bytes but has no value, and the items after it are still decoded.
TEST_F(DataViewTest, TheRecordPaneShowsEveryItemAndMarksItsBytes) {
    OpenThroughTheDialog(Prepare(ThreeRecords()));
    View().GoToRecord(2);
    EXPECT_EQ(View().Table().currentIndex().row(), 1);
    QTableWidget& pane = View().RecordPane();
    ASSERT_EQ(pane.rowCount(), 3);
    EXPECT_EQ(pane.item(1, 0)->text(), QStringLiteral("AMT"));
    EXPECT_EQ(pane.item(1, 1)->text(), QStringLiteral("5"));
    EXPECT_EQ(pane.item(1, 2)->text(), QStringLiteral("5"));
    EXPECT_EQ(pane.item(1, 3)->text(), QStringLiteral("3939203979"));
    EXPECT_EQ(pane.item(1, 4)->text(), QString());
    EXPECT_EQ(pane.item(1, 5)->text(),
              QStringLiteral("AMT（位置 5）：3 ﾊﾞｲﾄ目が数字ではありません（16進 3939203979）"));
    EXPECT_EQ(pane.item(2, 4)->text(), QStringLiteral("-999"));
    EXPECT_EQ(View().HexView().toPlainText(),
              QStringLiteral("00000000  42 30 30 32 39 39 20 39 79 99 9D "));
    // Choosing an item in the pane is what marks its bytes in the hexadecimal view. QTY is the
    // last two bytes of the record; the mark ends at the last digit, without the space that
    // follows it.
    pane.setCurrentCell(2, 0);
    const QList<QTextEdit::ExtraSelection> marks = View().HexView().extraSelections();
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks[0].cursor.selectedText(), QStringLiteral("99 9D"));
}

TEST_F(DataViewTest, CopyGivesTheSelectedRowsUnderAHeader) {
    OpenThroughTheDialog(Prepare(ThreeRecords()));
    QItemSelectionModel& selection = *View().Table().selectionModel();
    // The first selection clears whatever row opening the file had selected; the second adds to
    // it. Rows 0 and 2 leave a gap, so the copy must take the selected rows and not the range
    // between them.
    selection.select(View().Model().index(0, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selection.select(View().Model().index(2, 0),
                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&View().Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("ﾚｺｰﾄﾞ\tTRAN-ID\tAMT\tQTY\n1\tA001\t-12.30\t12\n3\tC003\t0.00\t0\n"));
}

TEST_F(DataViewTest, SaveWritesTheCsvOfEveryRecordWithAByteOrderMark) {
    OpenThroughTheDialog(Prepare(ThreeRecords()));
    const std::string csv = PathOf("out.csv");
    dialogs_.saveAnswers.push_back(QString::fromStdString(csv));
    EXPECT_TRUE(View().Save(DataView::SaveFormat::Csv));
    // The failed AMT of record 2 is an empty field, so the later columns stay in place. The header
    // says "record", unlike the Japanese header of the copy. A \x escape takes in every
    // hexadecimal digit after it; \xBF ends here only because "r" is not one, so a header starting
    // with a to f would need a separate literal.
    EXPECT_EQ(ReadAll(csv), "\xEF\xBB\xBFrecord,TRAN-ID,AMT,QTY\r\n1,A001,-12.30,12\r\n"
                            "2,B002,,-999\r\n3,C003,0.00,0\r\n");
    const std::string json = PathOf("out.jsonl");
    dialogs_.saveAnswers.push_back(QString::fromStdString(json));
    EXPECT_TRUE(View().Save(DataView::SaveFormat::Json));
    // In JSON the values are strings, which keeps -12.30 with its last zero. Lines end in a bare
    // line feed, not in the CR LF of the CSV. Only record 1 and the start of record 2 are
    // compared.
    EXPECT_TRUE(ReadAll(json).starts_with(
        "{\"record\":1,\"offset\":0,\"fields\":{\"TRAN-ID\":\"A001\",\"AMT\":\"-12.30\","
        "\"QTY\":\"12\"},\"errors\":[]}\n{\"record\":2,"));
    EXPECT_FALSE(std::filesystem::exists(json + ".part"));
}

// Cancelling the save's progress stops the save: nothing is left under the chosen name nor
// beside it, and a save after it writes the whole file.
TEST_F(DataViewTest, ACancelledSaveLeavesNoFile) {
    // Enough records that the save writes several pieces and asks the progress bar between them.
    std::string data;
    // 30000 times three records makes 90000 records, the figure the checks at the end of this test
    // count on.
    for (int n = 0; n < 30000; ++n) {
        data += ThreeRecords();
    }
    OpenThroughTheDialog(Prepare(data));
    const std::string csv = PathOf("out.csv");
    dialogs_.saveAnswers.push_back(QString::fromStdString(csv));
    bool cancelled = false;
    // The Cancel button of the save's progress, clicked as soon as the save lets events in.
    QTimer clicker;
    // Save does not return until it is done, so the click has to come from inside it: a timer of 0
    // ms fires whenever the save lets events run. The bar may not exist yet at the first ticks,
    // hence the null check, and the flag keeps it to one click. A failed ASSERT here leaves only
    // the lambda, not the test.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* progress = View().findChild<QProgressDialog*>(QStringLiteral("DataSaveProgress"));
        if (progress != nullptr && !cancelled) {
            cancelled = true;
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
    });
    clicker.start(0);
    EXPECT_FALSE(View().Save(DataView::SaveFormat::Csv));
    // Stopped before the second save: had the first one ended without showing its bar, the flag
    // would still be false and the timer would cancel the second.
    clicker.stop();
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(csv + ".part"));
    EXPECT_TRUE(dialogs_.messages.empty()) << "a cancelled save is no failure to report";

    dialogs_.saveAnswers.push_back(QString::fromStdString(csv));
    EXPECT_TRUE(View().Save(DataView::SaveFormat::Csv));
    const std::string saved = ReadAll(csv);
    // One header line and 90000 records.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 90001);
    EXPECT_TRUE(saved.ends_with("90000,C003,0.00,0\r\n"));
    EXPECT_FALSE(std::filesystem::exists(csv + ".part"));
}

// What the view says of a record's problems is Japanese, in the tips, the record pane and the
// summary: an item the record ends before, a short last record, a bad RDW.
TEST_F(DataViewTest, TheProblemsAreToldInJapanese) {
    // The three bytes of "D00" make a fourth, short record. It is shown as a row, not dropped: the
    // record's own problem is the tip of column 0, and TRAN-ID, which needs four bytes, has its
    // own tip.
    OpenThroughTheDialog(Prepare(ThreeRecords() + "D00"));
    DataRecordModel& model = View().Model();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(
        model.data(model.index(3, 1), Qt::ToolTipRole).toString(),
        QStringLiteral("TRAN-ID（位置 1）：ﾚｺｰﾄﾞが 3 ﾊﾞｲﾄで終わり、この項目から後がありません"));
    EXPECT_EQ(model.data(model.index(3, 0), Qt::ToolTipRole).toString(),
              QStringLiteral("最後のﾚｺｰﾄﾞが 3 ﾊﾞｲﾄしかありません（ﾚｺｰﾄﾞ長 11 ﾊﾞｲﾄ）"));
    View().GoToRecord(4);
    // A record with a problem of its own gets an extra row at the top of the pane, ahead of its
    // items, with text only in the name and problem columns.
    EXPECT_EQ(View().RecordPane().item(0, 0)->text(), QStringLiteral("(ﾚｺｰﾄﾞ)"));
    for (int column = 1; column <= 4; ++column) {
        // Nothing of record 1, shown before, is left in the record's own row.
        const QTableWidgetItem* cell = View().RecordPane().item(0, column);
        EXPECT_TRUE(cell == nullptr || cell->text().isEmpty()) << column;
    }
    EXPECT_EQ(View().RecordPane().item(0, 5)->text(),
              QStringLiteral("最後のﾚｺｰﾄﾞが 3 ﾊﾞｲﾄしかありません（ﾚｺｰﾄﾞ長 11 ﾊﾞｲﾄ）"));

    const std::string variable = PathOf("BAD.DAT");
    // An RDW length counts its own four bytes: 000F is 15, that is 4 + 11. The first record
    // therefore fills offsets 0 to 14 and the second RDW is at 15. It has 0101 where the first has
    // zeros, and it is told as a bad RDW, not as one that reaches past the end.
    WriteBytes(variable, Hex("000F0000") + "A00100123" + Hex("001C") + Hex("00FF0101"));
    // Entry 1 of the box reads records by their RDW. It is chosen before OpenData, so the file is
    // indexed in that format from the start.
    View().FormatBox().setCurrentIndex(1);
    ASSERT_TRUE(View().OpenData(QString::fromStdString(variable)));
    // Indexing runs in the background, so the row count is final only after this wait. The good
    // record before the bad RDW stays in the table.
    View().Model().WaitForIndex();
    QApplication::processEvents();
    EXPECT_EQ(View().Model().rowCount(), 1);
    EXPECT_TRUE(View().Summary().text().endsWith(
        QStringLiteral("1 ﾚｺｰﾄﾞ  ｵﾌｾｯﾄ 15 の RDW 00FF0101 は正しくありません")))
        << View().Summary().text().toStdString();

    // A save that cannot read the file to its end fails with the reason and leaves no file; so
    // does one into a folder that is not there.
    const std::string csv = PathOf("bad.csv");
    dialogs_.saveAnswers.push_back(QString::fromStdString(csv));
    EXPECT_FALSE(View().Save(DataView::SaveFormat::Csv));
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(csv + ".part"));
    ASSERT_EQ(dialogs_.messages.size(), 1U);
    EXPECT_EQ(dialogs_.messages[0].text,
              QStringLiteral(
                  "ﾃﾞｰﾀを保存できませんでした。\r\nｵﾌｾｯﾄ 15 の RDW 00FF0101 は正しくありません"));
    dialogs_.saveAnswers.push_back(QString::fromStdString(PathOf("none/out.csv")));
    // The broken data file is still open, yet the missing folder is the reason given: the save
    // fails on its target before it gets as far as the bad RDW.
    EXPECT_FALSE(View().Save(DataView::SaveFormat::Csv));
    ASSERT_EQ(dialogs_.messages.size(), 2U);
    EXPECT_EQ(dialogs_.messages[1].text, QStringLiteral("ﾃﾞｰﾀを保存できませんでした。\r\n%1 "
                                                        "保存先のﾌｫﾙﾀﾞが見つかりません")
                                             .arg(ENOENT));
}

// Each kind of problem in the view's words, with the figures it names; none is left in English.
TEST(DataTexts, EveryProblemHasItsJapaneseCaption) {
    using Kind = RecordProblem::Kind;
    // The figures after the kind are the offset, then the bytes found, then the size they are held
    // against, as in 22, 3, 11 for a last record of 3 bytes where 11 are due. For a read error the
    // caption is made from errorNumber (EIO is 5), and the English errorText must not show in it.
    RecordProblem read = MakeRecordProblem(Kind::ReadError, 4096);
    read.errorNumber = EIO;
    read.errorText = "Input/output error";
    RecordProblem rdw = MakeRecordProblem(Kind::BadRdw, 30);
    rdw.rdw = "00FF0101";
    const struct {
        RecordProblem problem;
        const char16_t* caption;
    } records[] = {
        {MakeRecordProblem(Kind::ShortLastRecord, 22, 3, 11),
         u"最後のﾚｺｰﾄﾞが 3 ﾊﾞｲﾄしかありません（ﾚｺｰﾄﾞ長 11 ﾊﾞｲﾄ）"},
        {MakeRecordProblem(Kind::LongLine, 0, 14, 11),
         u"行が 14 ﾊﾞｲﾄあり、ﾚｺｰﾄﾞ長 11 ﾊﾞｲﾄを超えています"},
        {MakeRecordProblem(Kind::LongRecord, 0, 12, 11),
         u"ﾚｺｰﾄﾞが 12 ﾊﾞｲﾄあり、項目は 11 ﾊﾞｲﾄです"},
        {read, u"ｵﾌｾｯﾄ 4096 でﾌｧｲﾙを読めません：5 ファイルを読み込めませんでした"},
        {MakeRecordProblem(Kind::RdwCut, 30), u"ｵﾌｾｯﾄ 30 の RDW の途中でﾌｧｲﾙが終わります"},
        {rdw, u"ｵﾌｾｯﾄ 30 の RDW 00FF0101 は正しくありません"},
        {MakeRecordProblem(Kind::RdwPastEnd, 10, 65535, 4),
         u"ｵﾌｾｯﾄ 10 の RDW は 65535 ﾊﾞｲﾄですが、ﾌｧｲﾙはその 4 ﾊﾞｲﾄ後で終わります"},
    };
    // Each problem is checked by both routes to the user: directly, and turned into a DecodeError
    // by RecordError. Both must give the same words.
    for (const auto& c : records) {
        SCOPED_TRACE(DescribeRecordProblem(c.problem));
        EXPECT_EQ(RecordProblemCaption(c.problem), QString::fromUtf16(c.caption));
        EXPECT_EQ(DecodeErrorCaption(RecordError(c.problem)), QString::fromUtf16(c.caption));
    }

    DecodeError item;
    item.field = "AMT(2)";
    item.offset = 9;
    item.bytes = "3939";
    // Fills the table, range, value and record length for every kind, though most captions use few
    // of them, so a caption that shows a figure not its own fails the comparison. Offset 9 appears
    // as position 10 in all of them.
    const auto with = [&item](DecodeErrorKind kind, DecodeProblem problem, std::int64_t at) {
        DecodeError error = item;
        error.kind = kind;
        error.problem = problem;
        error.at = at;
        error.table = "ROW";
        error.minimum = 1;
        error.maximum = 5;
        error.value = "7";
        error.recordBytes = 9;
        return error;
    };
    // Only BadDigit and BadCharacter name a byte, taken from "at" and counted from 1. The three
    // kinds about the object of OCCURS DEPENDING ON say that the table is shown with its maximum,
    // here 5 times; only the last also gives the value 7 and the range.
    const struct {
        DecodeError error;
        const char16_t* caption;
    } items[] = {
        {with(DecodeErrorKind::Item, DecodeProblem::BadDigit, 2),
         u"AMT(2)（位置 10）：2 ﾊﾞｲﾄ目が数字ではありません（16進 3939）"},
        {with(DecodeErrorKind::Item, DecodeProblem::BadSign, 0),
         u"AMT(2)（位置 10）：符号ではありません（16進 3939）"},
        {with(DecodeErrorKind::Item, DecodeProblem::NegativeUnsigned, 0),
         u"AMT(2)（位置 10）：符号なしの項目に負の符号があります（16進 3939）"},
        {with(DecodeErrorKind::Item, DecodeProblem::BadCharacter, 1),
         u"AMT(2)（位置 10）：1 ﾊﾞｲﾄ目が文字ｺｰﾄﾞにない文字です（16進 3939）"},
        {with(DecodeErrorKind::Item, DecodeProblem::NoDoubleByte, 0),
         u"AMT(2)（位置 10）：この文字ｺｰﾄﾞには２ﾊﾞｲﾄ文字がありません（16進 3939）"},
        {with(DecodeErrorKind::Item, DecodeProblem::BadLength, 0),
         u"AMT(2)（位置 10）：この用途にない長さです（16進 3939）"},
        {with(DecodeErrorKind::RecordEnds, DecodeProblem::None, 0),
         u"AMT(2)（位置 10）：ﾚｺｰﾄﾞが 9 ﾊﾞｲﾄで終わり、この項目から後がありません（16進 3939）"},
        {with(DecodeErrorKind::ObjectMissing, DecodeProblem::None, 0),
         u"AMT(2)（位置 10）：OCCURS DEPENDING ON の目的語の前でﾚｺｰﾄﾞが終わります（ROW "
         u"は最大の 5 回で表示）（16進 3939）"},
        {with(DecodeErrorKind::ObjectBad, DecodeProblem::BadDigit, 0),
         u"AMT(2)（位置 10）：OCCURS DEPENDING ON の目的語が数字ではありません（ROW "
         u"は最大の 5 回で表示）（16進 3939）"},
        {with(DecodeErrorKind::ObjectOutside, DecodeProblem::None, 0),
         u"AMT(2)（位置 10）：OCCURS DEPENDING ON の値 7 が 1～5 の範囲外です（ROW "
         u"は最大の 5 回で表示）（16進 3939）"},
    };
    for (const auto& c : items) {
        SCOPED_TRACE(DescribeError(c.error));
        EXPECT_EQ(DecodeErrorCaption(c.error), QString::fromUtf16(c.caption));
    }
}

TEST_F(DataViewTest, VariableRecordsAreIndexedInTheBackground) {
    std::string data;
    // Each record is 4 bytes of RDW, 4 of id, 5 of AMT and 2 of QTY, which is the 15 (000F) the
    // RDW states. The id must stay four digits long, or that length no longer fits.
    for (int n = 1; n <= 5000; ++n) {
        char id[8];
        std::snprintf(id, sizeof id, "%04d", n % 10000);
        data += Hex("000F0000") + id + "00123" + Hex("001C");
    }
    const std::string path = Prepare(data);
    Action("MenuData").trigger();
    View().FormatBox().setCurrentIndex(1);
    ASSERT_TRUE(View().OpenData(QString::fromStdString(path)));
    View().Model().WaitForIndex();
    EXPECT_EQ(View().Model().rowCount(), 5000);
    // The first record shows as soon as the index holds it.
    EXPECT_EQ(View().Table().currentIndex().row(), 0);
    ASSERT_EQ(View().RecordPane().rowCount(), 3);
    EXPECT_EQ(View().RecordPane().item(0, 4)->text(), QStringLiteral("0001"));
    // The id equals the record number and row r is record r + 1, so a wrong offset shows as a
    // wrong id. The reads jump far ahead and then back to the start, so they do not depend on
    // reading in order.
    EXPECT_EQ(Cell(4320, 1), QStringLiteral("4321"));
    EXPECT_EQ(Cell(4999, 1), QStringLiteral("5000"));
    EXPECT_EQ(Cell(31, 1), QStringLiteral("0032"));
    EXPECT_EQ(Cell(32, 1), QStringLiteral("0033"));
    EXPECT_TRUE(View().Summary().text().contains(QStringLiteral("5000 ﾚｺｰﾄﾞ")));
}

// A file of 2 GB (sparse: nothing is written) opens without being read and scrolls to its end.
TEST_F(DataViewTest, ALargeFixedFileOpensAtOnceAndReachesItsEnd) {
    const std::string path = Prepare("");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The 64-bit constant is needed because 1 << 31 does not fit a signed 32-bit int.
    ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 31), 0);
    ::close(fd);
    Action("MenuData").trigger();
    ASSERT_TRUE(View().OpenData(QString::fromStdString(path)));
    DataRecordModel& model = View().Model();
    const std::int64_t total = model.TotalRecords();
    // Division rounded up, as the short last record counts too: 2147483648 bytes are 195225786
    // records of 11 and 2 bytes over, so the total is 195225787 and the last record starts at
    // offset 2147483646.
    EXPECT_EQ(total, ((std::int64_t{1} << 31) + 10) / 11);
    // The table holds a page of the records, not all of them.
    EXPECT_EQ(model.rowCount(), DataRecordModel::kPageRows);
    View().GoToRecord(total);
    const int row = View().Table().currentIndex().row();
    // With a page in the table, a row and a record number are no longer the same thing.
    // RecordOfRow converts, and column 0 shows the record number, not the row.
    EXPECT_EQ(model.RecordOfRow(row), total);
    EXPECT_EQ(model.data(model.index(row, 0)).toLongLong(), total);
    const ShownRecord* last = model.Record(row);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->offset, (total - 1) * 11);
    EXPECT_EQ(last->problem.kind, RecordProblem::Kind::ShortLastRecord);
    EXPECT_EQ(last->problem.bytes, (std::int64_t{1} << 31) % 11);
    EXPECT_EQ(View().RecordPane().item(0, 5)->text(),
              QStringLiteral("最後のﾚｺｰﾄﾞが %1 ﾊﾞｲﾄしかありません（ﾚｺｰﾄﾞ長 11 ﾊﾞｲﾄ）")
                  .arg((std::int64_t{1} << 31) % 11));
}

// Scrolling past the end of the page moves the page on and keeps the record at the top.
TEST_F(DataViewTest, ScrollingPastThePageMovesItOn) {
    const std::string path = Prepare("");
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // A whole number of records, 5000 more than a page holds, so no short last record disturbs the
    // count.
    ASSERT_EQ(::ftruncate(fd, 11 * (DataRecordModel::kPageRows + 5000)), 0);
    ::close(fd);
    Action("MenuData").trigger();
    ASSERT_TRUE(View().OpenData(QString::fromStdString(path)));
    // Qt brings the table's layout and scroll range up to date when events run, so the bar's
    // maximum is read only after this.
    QApplication::processEvents();
    QScrollBar& bar = *View().Table().verticalScrollBar();
    bar.setValue(bar.maximum());
    DataRecordModel& model = View().Model();
    EXPECT_GT(model.PageStart(), 0);
    // PageStart is the number of records before the page, so start plus rows reaching the total
    // means that the page ends with the last record.
    EXPECT_EQ(model.PageStart() + model.rowCount(), DataRecordModel::kPageRows + 5000);
    const int top = View().Table().rowAt(0);
    // The record at the top must still be about where the bar had gone before the page changed.
    // The margin of 100 allows for the rows visible in the window.
    EXPECT_GT(model.RecordOfRow(top), DataRecordModel::kPageRows - 100);
    bar.setValue(bar.minimum());
    EXPECT_EQ(model.PageStart(), 0);
}

TEST_F(DataViewTest, TheChoicesAreKeptInZembroIni) {
    const std::string path = Prepare(ThreeRecords());
    Action("MenuData").trigger();
    View().EncodingBox().setCurrentText(QStringLiteral("cp930"));
    // Entry 2 is the one kept as "big,little". The record format is left alone, and is still
    // written, as "fixed".
    View().ByteOrderBox().setCurrentIndex(2);
    ASSERT_TRUE(View().OpenData(QString::fromStdString(path)));
    clsIniFile ini;
    ini.pFileName = PathOf("Zembro.ini");
    EXPECT_EQ(ini.mGetString("DataView", "DataEncoding"), "cp930");
    EXPECT_EQ(ini.mGetString("DataView", "ByteOrder"), "big,little");
    EXPECT_EQ(ini.mGetString("DataView", "RecordFormat"), "fixed");
    EXPECT_EQ(ini.mGetString("DataView", "DataPath"), path);
    // A view made again starts from the same file and choices.
    DataView again(&W(),
                   DataView::LayoutSource{[] { return std::u16string(); },
                                          [] { return count::CopybookReading{}; },
                                          [] { return false; }},
                   PathOf("Zembro.ini"));
    // The second view's layout source gives an empty text, so what it shows here can come only
    // from Zembro.ini. It needs no layout to restore the choices.
    EXPECT_EQ(again.EncodingBox().currentText(), QStringLiteral("cp930"));
    EXPECT_EQ(again.ByteOrderBox().currentIndex(), 2);
    EXPECT_EQ(Find<QLineEdit>(again, QStringLiteral("DataPath")).text(),
              QString::fromStdString(path));
}

TEST_F(DataViewTest, ARecordBuiltFromCopybooksIsLaidOutWithThem) {
    const std::string copybook = PathOf("MAIN.CBL");
    WriteBytes(copybook, "       01 R.\r\n           05 A PIC X(2).\r\n           COPY BODY.\r\n");
    // BODY.cpy lies in the folder of MAIN.CBL, where COPY BODY finds it. The item N exists only
    // there, so a third column proves the copybook was read; 123D is -123.
    WriteBytes(PathOf("BODY.cpy"), "           05 N PIC S9(3) COMP-3.\r\n");
    W().LoadSourceFile(QString::fromStdString(copybook));
    const std::string path = PathOf("R.DAT");
    WriteBytes(path, "xy" + Hex("123D"));
    Action("MenuData").trigger();
    ASSERT_TRUE(View().OpenData(QString::fromStdString(path)));
    ASSERT_EQ(View().Model().columnCount(), 3);
    EXPECT_EQ(View().Model().headerData(2, Qt::Horizontal).toString(), QStringLiteral("N"));
    EXPECT_EQ(Cell(0, 2), QStringLiteral("-123"));
}

// The lines the compiler rules leave out and a COPY that copied nothing are named in the
// summary's tip with the reasons the rejected lines give them, not in zembro-count's English.
TEST_F(DataViewTest, TheLinesLeftOutAreNamedInJapanese) {
    W().SetSourceText(u"       01  REC.\r\n"
                      u"           05  A  PIC X(3).\r\n"
                      u"           XX  B  PIC X(2).\r\n"
                      u"           COPY NOSUCH.\r\n");
    Action("MenuData").trigger();
    // Lines that cannot be used do not cost the whole layout: it is still made from the rest, and
    // the tip names each line left out by its number in the source.
    ASSERT_NE(View().Layout(), nullptr);
    const QString tip = View().Summary().toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("\n3 行目：") + FromView(texts::kTextReasonLevel)))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("\n4 行目：ｺﾋﾟｰ句 NOSUCH が見つかりません")))
        << tip.toStdString();
    EXPECT_FALSE(tip.contains(QStringLiteral("left out"))) << tip.toStdString();
}

TEST_F(DataViewTest, ATextWithoutARecordSaysSo) {
    W().SetSourceText(u"just words\r\n");
    Action("MenuData").trigger();
    // Must hold before back() below, which is undefined on an empty vector.
    ASSERT_FALSE(dialogs_.messages.empty());
    EXPECT_EQ(
        dialogs_.messages.back().text,
        QStringLiteral("ｺﾝﾊﾟｲﾗの規則でﾚｲｱｳﾄを作れませんでした。\r\n01 ﾚﾍﾞﾙのﾚｺｰﾄﾞがありません"));
    // With no 01 level there is no layout at all, unlike the case above where only single lines
    // were left out.
    EXPECT_EQ(View().Layout(), nullptr);
}

} // namespace
} // namespace zembro::testing
