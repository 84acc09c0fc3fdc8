// The layout view of the main window: its rows against the export, the click that selects a
// line, the copy, the save through the dialog seam, and how it follows the counts.
#include "window/LayoutView.h"

#include "cli/CountRun.h"
#include "engine/LayoutExport.h"
#include "engine/SourceText.h"
#include "platform/Cp932.h"
#include "tests/support/WindowTestSupport.h"
#include "window/LayoutTexts.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

namespace zembro::testing {
namespace {

// A copybook with a group, a table, a redefinition, a condition name, a lower-case picture the
// classic rules leave unsized, and names in Japanese.
const std::u16string kCopybook = u"000010 01  顧客レコード.\r\n"
                                 u"000020     05  顧客番号       PIC 9(8).\r\n"
                                 u"000030     05  顧客名         PIC N(10).\r\n"
                                 u"000040     05  状態           PIC X.\r\n"
                                 u"000050         88  有効       VALUE 'A'.\r\n"
                                 u"000060     05  履歴 OCCURS 3.\r\n"
                                 u"000070         10  金額       PIC S9(7) COMP-3.\r\n"
                                 u"000080     05  日付           PIC 9(8).\r\n"
                                 u"000090     05  日付R REDEFINES 日付.\r\n"
                                 u"000100         10  年         PIC 9(4).\r\n"
                                 u"000110         10  月日       PIC 9(4).\r\n"
                                 u"000120     05  memo           pic x(10).\r\n";

class LayoutViewTest : public WindowFixture {
protected:
    LayoutView& View() { return Find<LayoutView>(W(), QStringLiteral("LayoutView")); }
    LayoutModel& Model() { return View().Model(); }
    LayoutTable& Table() { return View().Table(); }

    // Loads the copybook from a file in code page 932 and counts it.
    std::string LoadAndCount() {
        const std::string path = PathOf("CUST.CBL");
        WriteBytes(path, platform::EncodeCp932(kCopybook));
        W().LoadSourceFile(QString::fromStdString(path));
        W().StartCount();
        return path;
    }

    // The export's CSV rows of the same file, counted apart from the window.
    std::string ExportedCsvRows(const std::string& path) {
        std::ostringstream messages;
        const count::CountResult result = count::CountSourceText(
            BuildLoadedSourceText(platform::Utf16FromUtf8(path), kCopybook, 7), EngineOptions{},
            count::KeepingRows(), messages, 2);
        return FormatLayoutCsvRows(result.report, path);
    }

    // A model row as the export writes it: the file, then each cell's export text.
    std::string ModelRowAsCsv(int row, const std::string& file) {
        std::string out = QuoteCsvField(file);
        for (int column = 0; column < Model().columnCount(); ++column) {
            const QString cell =
                Model().data(Model().index(row, column), LayoutModel::kExportTextRole).toString();
            out += ',' + QuoteCsvField(cell.toStdString());
        }
        return out + "\r\n";
    }

    // The cell of a model row as the table shows it (the header's order and the filter).
    QRect CellRect(int row, int column = 2) {
        return Table().visualRect(View().TableIndex(row, column));
    }
    void ClickRow(int row) {
        QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, CellRect(row).center());
    }
    QString Summary() { return Find<QLabel>(View(), QStringLiteral("LayoutSummary")).text(); }
};

TEST_F(LayoutViewTest, RowsAreTheExportsOfTheLastCount) {
    const std::string path = LoadAndCount();
    ASSERT_EQ(Model().rowCount(), 12);
    std::string rows;
    for (int row = 0; row < Model().rowCount(); ++row) {
        rows += ModelRowAsCsv(row, path);
    }
    EXPECT_EQ(rows, ExportedCsvRows(path));
    // Every column of the export but the file, shown under Japanese headers; the export's
    // names stay beside them.
    ASSERT_EQ(Model().columnCount(), 15);
    EXPECT_EQ(Model().headerData(0, Qt::Horizontal, LayoutModel::kExportTextRole).toString(),
              QStringLiteral("line"));
    EXPECT_EQ(Model().headerData(13, Qt::Horizontal, LayoutModel::kExportTextRole).toString(),
              QStringLiteral("note"));
    EXPECT_EQ(Model().headerData(14, Qt::Horizontal, LayoutModel::kExportTextRole).toString(),
              QStringLiteral("copybook"));
    QStringList headers;
    for (int column = 0; column < Model().columnCount(); ++column) {
        headers << Model().headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers,
              QStringList({"行", "ﾚﾍﾞﾙ", "項目名", "種類", "用途", "PIC", "位置", "長さ",
                           "終了位置", "OCCURS", "合計", "再定義", "計上", "備考", "ｺﾋﾟｰ句"}));
    // Kinds, the counted mark and the notes in Japanese; the usage and the picture as COBOL
    // writes them.
    EXPECT_EQ(Model().data(Model().index(0, 3)).toString(), QStringLiteral("集団項目"));
    EXPECT_EQ(Model().data(Model().index(1, 3)).toString(), QStringLiteral("基本項目"));
    EXPECT_EQ(Model().data(Model().index(4, 3)).toString(), QStringLiteral("条件名"));
    EXPECT_EQ(Model().data(Model().index(8, 3)).toString(), QStringLiteral("再定義"));
    EXPECT_EQ(Model().data(Model().index(1, 4)).toString(), QStringLiteral("DISPLAY"));
    EXPECT_EQ(Model().data(Model().index(1, 12)).toString(), QStringLiteral("○"));
    EXPECT_EQ(Model().data(Model().index(8, 12)).toString(), QStringLiteral("－"));
    EXPECT_EQ(Model().data(Model().index(8, 13)).toString(),
              QStringLiteral("日付 の再定義：その Byte は再定義される領域で一度だけ数えます"));
    // Lines are the file's own; names stand indented by their depth.
    EXPECT_EQ(Model().data(Model().index(0, 0)).toString(), QStringLiteral("1"));
    EXPECT_EQ(Model().data(Model().index(0, 2)).toString(), QStringLiteral("顧客レコード"));
    EXPECT_EQ(Model().data(Model().index(2, 2)).toString(), QStringLiteral("  顧客名"));
    EXPECT_EQ(Model().data(Model().index(4, 2)).toString(), QStringLiteral("    有効"));
    EXPECT_EQ(Model().data(Model().index(9, 2)).toString(), QStringLiteral("    年"));
    EXPECT_EQ(Model().Report().total, 49);
}

TEST_F(LayoutViewTest, UnsizedEntriesAreMarkedWithTheirNote) {
    LoadAndCount();
    const int memo = 11;
    ASSERT_EQ(Model().Report().rows[memo].name, u"memo");
    const QModelIndex cell = Model().index(memo, 0);
    EXPECT_EQ(Model().data(cell, Qt::ToolTipRole).toString(),
              QStringLiteral("従来の規則が読む PIC 句がありません：0 Byte です／"
                             "ｺﾝﾊﾟｲﾗの規則では DISPLAY で 10 Byte"));
    EXPECT_FALSE(Model().data(cell, Qt::ToolTipRole).toString().isEmpty());
    const QVariant unsized = Model().data(cell, Qt::BackgroundRole);
    EXPECT_TRUE(unsized.isValid());
    // A sized, counted entry carries no mark; a redefining one is shown as not counted.
    EXPECT_FALSE(Model().data(Model().index(1, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(Model().data(Model().index(1, 0), Qt::ToolTipRole).isValid());
    EXPECT_TRUE(Model().data(Model().index(8, 0), Qt::ForegroundRole).isValid());
    EXPECT_NE(Model().data(Model().index(8, 0), Qt::BackgroundRole), unsized);
}

TEST_F(LayoutViewTest, CtrlLOpensTheViewBesideTheWindow) {
    EXPECT_FALSE(View().isVisible());
    W().activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return W().isActiveWindow(); }));
    QTest::keyClick(&W(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    EXPECT_GE(View().frameGeometry().left(), W().frameGeometry().left());
    EXPECT_TRUE(View().isWindow());
}

// A program whose records come from copybooks beside it and in a folder of OptCopyPath: the
// copied entries stand in the layout in place, and a click on one selects its COPY statement's
// line and shows its copybook and line in the status text.
TEST_F(LayoutViewTest, ACopiedEntrySelectsItsCopyStatementAndNamesItsCopybook) {
    const std::string lib = PathOf("lib");
    std::filesystem::create_directories(lib);
    WriteBytes(PathOf("HEAD.cpy"), "000010 01  見出し    PIC X(4).\r\n");
    WriteBytes(lib + "/CUST.cpy", "000010* 顧客\r\n"
                                  "000020 01  :P:-REC.\r\n"
                                  "000030     05  :P:-ID    PIC 9(8).\r\n");
    const std::string path = PathOf("PROG.CBL");
    WriteBytes(path, "000100     COPY HEAD.\r\n"
                     "000200     COPY CUST REPLACING ==:P:== BY ==C==.\r\n"
                     "000300 01  LAST-ONE PIC X.\r\n");
    W().Settings().OptCountRules = 1;
    W().Settings().OptCopyPath = lib;
    W().LoadSourceFile(QString::fromStdString(path));
    W().StartCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    ASSERT_EQ(Model().rowCount(), 4);
    const int copybookColumn = static_cast<int>(LayoutColumn::Copybook) - 1;
    EXPECT_EQ(Model().data(Model().index(0, copybookColumn)).toString().toStdString(),
              PathOf("HEAD.cpy"));
    EXPECT_EQ(Model().data(Model().index(2, copybookColumn)).toString().toStdString(),
              lib + "/CUST.cpy");
    EXPECT_EQ(Model().data(Model().index(2, 0)).toString(), QStringLiteral("3"));
    EXPECT_EQ(Model().data(Model().index(3, copybookColumn)).toString(), QString());
    EXPECT_EQ(Model().data(Model().index(3, 2)).toString(), QStringLiteral("LAST-ONE"));

    ClickRow(2);
    const QTextCursor cursor = Box().textCursor();
    EXPECT_EQ(cursor.block().blockNumber(), 3); // the COPY CUST line, after the two headers
    EXPECT_TRUE(cursor.selectedText().contains(QStringLiteral("COPY CUST")));
    const QLineEdit& status = Find<QLineEdit>(W(), QStringLiteral("Label1"));
    EXPECT_EQ(status.text(), QStringLiteral("ｺﾋﾟｰ句 CUST.cpy 3 行目"));
    ClickRow(3);
    EXPECT_EQ(status.text(), QStringLiteral("Total  13 Byte"));
}

TEST_F(LayoutViewTest, ClickingARowSelectsTheEntrysFirstLine) {
    LoadAndCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    for (const int row : {5, 0, 9}) {
        ClickRow(row);
        // The box holds the two header lines in front of the file's lines.
        const int fileLine = Model().data(Model().index(row, 0)).toInt();
        const QTextCursor cursor = Box().textCursor();
        EXPECT_EQ(cursor.block().blockNumber(), fileLine + 1) << row;
        EXPECT_EQ(cursor.selectedText(), cursor.block().text()) << row;
        EXPECT_TRUE(cursor.selectedText().contains(FromView(Model().Report().rows[row].name)));
    }
}

TEST_F(LayoutViewTest, CtrlCCopiesTheSelectedRowsWithAHeader) {
    LoadAndCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    ClickRow(8);
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, Qt::ControlModifier,
                      CellRect(1).center());
    QApplication::clipboard()->clear();
    QTest::keyClick(&Table(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QApplication::clipboard()->text(),
        QStringLiteral("line\tlevel\tname\tkind\tusage\tpicture\tposition\tlength\tend\t"
                       "occurs\ttotal\tredefines\tcounted\tnote\tcopybook\n"
                       "2\t5\t顧客番号\telementary\tDISPLAY\t9(8)\t1\t8\t8\t1\t8\t\ttrue\t\t\n"
                       "9\t5\t日付R\tredefines\t\t\t42\t8\t49\t1\t8\t日付\tfalse\t"
                       "redefines 日付: its bytes are counted once, in the area it "
                       "redefines\t\n"));
}

TEST_F(LayoutViewTest, SavesTheWholeLayoutThroughTheDialogSeam) {
    const std::string source = LoadAndCount();
    const CountReport& report = Model().Report();
    const std::string csvPath = PathOf("out.csv");
    const std::string jsonPath = PathOf("out.jsonl");
    dialogs_.saveAnswers = {QString::fromStdString(csvPath), QString::fromStdString(jsonPath),
                            QString()};
    QTest::mouseClick(&Find<QPushButton>(View(), QStringLiteral("LayoutSaveCsvButton")),
                      Qt::LeftButton);
    Find<QAction>(View(), QStringLiteral("LayoutSaveJson")).trigger();
    Find<QAction>(View(), QStringLiteral("LayoutSaveCsv")).trigger(); // cancelled

    ASSERT_EQ(dialogs_.saveRequests.size(), 3u);
    EXPECT_EQ(dialogs_.saveRequests[0].defaultExt, QStringLiteral("csv"));
    EXPECT_EQ(dialogs_.saveRequests[0].initialPath, QString::fromStdString(PathOf("CUST.csv")));
    EXPECT_EQ(dialogs_.saveRequests[1].defaultExt, QStringLiteral("jsonl"));
    // The CSV starts with a UTF-8 byte order mark, so a spreadsheet on a Japanese desktop reads
    // its names as UTF-8; the JSON Lines file has none.
    const std::string bom = "\xEF\xBB\xBF";
    EXPECT_EQ(ReadAll(csvPath),
              bom + FormatLayoutCsvHeader() + FormatLayoutCsvRows(report, source));
    EXPECT_EQ(ReadAll(csvPath).substr(bom.size() + FormatLayoutCsvHeader().size()),
              ExportedCsvRows(source));
    EXPECT_EQ(ReadAll(jsonPath), FormatLayoutJsonLine(report, source));
    EXPECT_TRUE(dialogs_.messages.empty());

    // A path that cannot be written is reported, and nothing is left there.
    const std::string blocked = PathOf("missing-folder/out.csv");
    dialogs_.saveAnswers = {QString::fromStdString(blocked)};
    View().Save(LayoutView::SaveFormat::Csv);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(std::filesystem::exists(blocked));
}

TEST_F(LayoutViewTest, FollowsEachCountAndIsEmptiedByClear) {
    W().SetSourceText(u"000010 01  WORK-AREA.\r\n"
                      u"000020     03  WK-AAA             PIC  X(5).\r\n");
    W().StartCount();
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Model().Report().headerLines, 0); // pasted text: lines are the box's own
    EXPECT_EQ(Model().data(Model().index(1, 0)).toString(), QStringLiteral("2"));

    LoadAndCount();
    EXPECT_EQ(Model().rowCount(), 12);
    EXPECT_EQ(Model().Report().headerLines, 2);

    EXPECT_EQ(Model().Report().rules, CountRules::Classic);
    EXPECT_TRUE(Summary().contains(QStringLiteral("規則: 従来の規則"))) << Summary().toStdString();

    // The view shows whichever rules the count used.
    W().Settings().OptCountRules = 1;
    LoadAndCount();
    EXPECT_EQ(Model().Report().rules, CountRules::Compiler);
    EXPECT_EQ(Model().rowCount(), 12);
    EXPECT_TRUE(Summary().contains(QStringLiteral("規則: ｺﾝﾊﾟｲﾗと同じ規則")))
        << Summary().toStdString();
    EXPECT_EQ(Model().Report().rows[11].picture, u"x(10)"); // the compiler reads lower case
    EXPECT_TRUE(Model().Report().rows[11].length.has_value());

    Action("MenuClear").trigger();
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_TRUE(Model().Report().rows.empty());
}

// Every file of the program's folder with its bytes.
std::map<std::string, std::string> FolderFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// A count made while the view is closed is laid out when the view is opened, from the text it
// counted: the rows, the total and the header lines are those of the same count made with the
// view open, and the program's files are left as that count left them.
TEST_F(LayoutViewTest, ViewOpenedAfterACountShowsTheRowsOfACountMadeWhileOpen) {
    struct Case {
        const char* what;
        std::u16string text;
        bool loaded; // from a file (the box keeps the text) or typed in
        std::int32_t rules;
        bool debug;
    };
    const std::vector<Case> cases = {
        {"pasted, classic", kCopybook, false, 0, false},
        // Entries the compiler rules count otherwise: the classic count compares them.
        {"lower case, COMP-5, POINTER, SIGN SEPARATE, classic",
         u"000010 01  lower-rec.\r\n"
         u"000020     05  l-name     pic x(10).\r\n"
         u"000030     05  L-CODE     PIC S9(4) COMP-5.\r\n"
         u"000040     05  L-PTR      POINTER.\r\n"
         u"000050     05  L-TEXT     PIC X(3).\r\n"
         u"000060     05  L-SIGN     PIC S9(3) SIGN LEADING SEPARATE.\r\n",
         false, 0, false},
        {"loaded, classic", kCopybook, true, 0, false},
        {"loaded, compiler", kCopybook, true, 1, false},
        {"pasted, compiler, debug mode", kCopybook, false, 1, true},
        {"doubtful sizes and a level 0 ending the walk",
         u"000010 01  REC.\r\n"
         u"000020     05  A PIC X(3.\r\n"
         u"000030     05  B PIC 9(-2).\r\n"
         u"000040     05  T OCCURS -1.\r\n"
         u"000050         10  C PIC X.\r\n"
         u"000060 00  AFTER.\r\n"
         u"000070     05  D PIC X(4).\r\n",
         false, 0, false},
        {"lines the box splits otherwise", u"000010 01  R.\r000020     05  A PIC X(2).\n", false, 0,
         false},
    };
    const std::string path = PathOf("CASE.CBL");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        W().Settings().OptCountRules = c.rules;
        if (W().CountEngine().State().DebugMode != c.debug) {
            W().ToggleDebugMode();
        }
        const auto countText = [&] {
            if (c.loaded) {
                WriteBytes(path, platform::EncodeCp932(c.text));
                W().LoadSourceFile(QString::fromStdString(path));
            } else {
                W().SetSourceText(c.text);
            }
            W().StartCount();
        };

        // Open during the count: the view follows it.
        Action("MenuLayout").trigger();
        ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
        countText();
        EXPECT_FALSE(View().HasReportWaiting());
        const CountReport recorded = Model().Report();
        const QString recordedSummary =
            Find<QLabel>(View(), QStringLiteral("LayoutSummary")).text();
        View().close();
        ASSERT_TRUE(WaitUntil([&] { return !View().isVisible(); }));

        // Closed during the count: nothing is laid out until the view is opened.
        countText();
        EXPECT_TRUE(View().HasReportWaiting());
        const std::map<std::string, std::string> filesAfterCount = FolderFiles(folder_);
        // What the user changes before opening the view does not change the count's layout.
        W().Settings().OptCountRules = 1 - c.rules;
        Action("MenuLayout").trigger();
        ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
        EXPECT_FALSE(View().HasReportWaiting());
        const CountReport& built = View().Model().Report();

        ASSERT_FALSE(recorded.rows.empty());
        EXPECT_EQ(FormatLayoutJsonLine(built, "f"), FormatLayoutJsonLine(recorded, "f"));
        EXPECT_EQ(built.headerLines, recorded.headerLines);
        EXPECT_EQ(built.headerLines, c.loaded ? 2 : 0);
        EXPECT_EQ(Find<QLabel>(View(), QStringLiteral("LayoutSummary")).text(), recordedSummary);
        // Building it wrote nothing into the program's folder (work files, log, list).
        EXPECT_EQ(FolderFiles(folder_), filesAfterCount);
        View().close();
        ASSERT_TRUE(WaitUntil([&] { return !View().isVisible(); }));
    }
}

// A count made while the view is closed and then cleared leaves nothing to show; rows asked
// for without opening the view are those of the count.
TEST_F(LayoutViewTest, ClearDropsALayoutWaitingForTheView) {
    LoadAndCount();
    ASSERT_TRUE(View().HasReportWaiting());
    Action("MenuClear").trigger();
    EXPECT_FALSE(View().HasReportWaiting());
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    EXPECT_EQ(Model().rowCount(), 0);

    View().close();
    ASSERT_TRUE(WaitUntil([&] { return !View().isVisible(); }));
    W().SetSourceText(u"000010 01  WORK-AREA.\r\n"
                      u"000020     03  WK-AAA             PIC  X(5).\r\n");
    W().StartCount();
    ASSERT_TRUE(View().HasReportWaiting());
    EXPECT_EQ(Model().rowCount(), 2);
    EXPECT_FALSE(View().HasReportWaiting());
}

// A load, a paste or an edit after the count: the view says its layout is stale, shows it
// greyed, and a click selects nothing in the new text; the next count makes it current again.
TEST_F(LayoutViewTest, AChangeOfTheTextAfterTheCountMarksTheViewStale) {
    LoadAndCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    QLabel& staleLine = Find<QLabel>(View(), QStringLiteral("LayoutStale"));
    EXPECT_FALSE(View().IsStale());
    EXPECT_FALSE(staleLine.isVisible());

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"typed",
         [&] {
             Box().setFocus();
             QTest::keyClicks(&Box(), "X");
         }},
        {"pasted", [&] { W().SetSourceText(u"000010 01  OTHER PIC X(3).\r\n"); }},
        {"another file loaded",
         [&] {
             const std::string other = PathOf("OTHER.CBL");
             WriteBytes(other, "000010 01  OTHER PIC X(3).\r\n");
             W().LoadSourceFile(QString::fromStdString(other));
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        LoadAndCount();
        ASSERT_FALSE(View().IsStale());
        c.change();
        EXPECT_TRUE(View().IsStale());
        EXPECT_TRUE(staleLine.isVisible());
        EXPECT_EQ(Model().data(Model().index(1, 2), Qt::ForegroundRole).value<QColor>(),
                  QColor(160, 160, 160))
            << "greyed";
        QTextCursor cursor = Box().textCursor();
        cursor.setPosition(0);
        Box().setTextCursor(cursor);
        ClickRow(5);
        EXPECT_FALSE(Box().textCursor().hasSelection()) << "a click does nothing";
        EXPECT_EQ(Box().textCursor().position(), 0);
    }
    W().StartCount();
    EXPECT_FALSE(View().IsStale());
    EXPECT_FALSE(staleLine.isVisible());
}

// The current row and the source box's selection follow each other, with the keyboard too.
TEST_F(LayoutViewTest, CurrentRowAndSourceSelectionFollowEachOther) {
    LoadAndCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    ClickRow(1);
    Table().setFocus();
    const auto selectedName = [&] { return Box().textCursor().selectedText(); };
    // Down, Down: the entry two rows on; End: the last; Home: the first; PageUp: the first.
    const struct {
        Qt::Key key;
        int row;
    } keys[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3},      {Qt::Key_End, 11},
                {Qt::Key_Home, 0}, {Qt::Key_PageDown, -1}, {Qt::Key_PageUp, 0}};
    for (const auto& k : keys) {
        QTest::keyClick(&Table(), k.key, Qt::ControlModifier);
        const int row = View().CurrentModelRow();
        if (k.row >= 0) {
            EXPECT_EQ(row, k.row) << k.key;
        }
        ASSERT_GE(row, 0);
        const QTextCursor cursor = Box().textCursor();
        EXPECT_EQ(cursor.block().blockNumber() + 1, Model().Report().rows[row].line) << k.key;
        EXPECT_TRUE(selectedName().contains(FromView(Model().Report().rows[row].name)));
    }

    // The caret moved in the box, by the keyboard: the row of the entry it stands in.
    Box().setFocus();
    QTextCursor cursor(Box().document()->findBlockByNumber(Model().Report().rows[6].line - 1));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    Box().setTextCursor(cursor);
    EXPECT_EQ(View().CurrentModelRow(), 6);
    QTest::keyClick(&Box(), Qt::Key_Down);
    EXPECT_EQ(View().CurrentModelRow(), 7);
    // A line before the first entry (the header lines) leaves the row as it was.
    QTest::keyClick(&Box(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(View().CurrentModelRow(), 7);
}

// A click on a header sorts the rows by its column (numbers as numbers); a second click gives
// the file's order back. The filter keeps the rows that hold its text, and Ctrl+F goes to it.
TEST_F(LayoutViewTest, HeaderSortsAndTheFilterKeepsTheRowsThatHoldItsText) {
    LoadAndCount();
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    QHeaderView* header = Table().horizontalHeader();
    const auto clickHeader = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };
    const auto shownRows = [&] {
        std::vector<int> rows;
        const auto* shown = qobject_cast<const QSortFilterProxyModel*>(Table().model());
        for (int i = 0; shown != nullptr && i < shown->rowCount(); ++i) {
            rows.push_back(shown->mapToSource(shown->index(i, 0)).row());
        }
        return rows;
    };
    std::vector<int> fileOrder(12);
    std::iota(fileOrder.begin(), fileOrder.end(), 0);
    EXPECT_EQ(shownRows(), fileOrder);

    clickHeader(7); // 長さ: the lengths ascending, an entry without one first
    std::vector<std::int64_t> lengths;
    for (const int row : shownRows()) {
        lengths.push_back(Model().Report().rows[row].length.value_or(-1));
    }
    EXPECT_TRUE(std::is_sorted(lengths.begin(), lengths.end()));
    EXPECT_NE(shownRows(), fileOrder);
    clickHeader(7);
    EXPECT_EQ(shownRows(), fileOrder) << "a second click restores the file's order";

    View().activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return View().isActiveWindow(); }));
    QTest::keyClick(&Table(), Qt::Key_F, Qt::ControlModifier);
    QLineEdit& filter = Find<QLineEdit>(View(), QStringLiteral("LayoutFilter"));
    EXPECT_TRUE(filter.hasFocus());
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("日付"));
    QApplication::sendEvent(&filter, &typed);
    ASSERT_EQ(filter.text(), QStringLiteral("日付"));
    // 日付, 日付R, and the two entries whose note names the redefinition 日付R.
    EXPECT_EQ(shownRows(), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_TRUE(Summary().contains(QStringLiteral("4/12 項目"))) << Summary().toStdString();
    filter.setText(QStringLiteral("comp-3")); // any column, any letter case
    EXPECT_EQ(shownRows(), (std::vector<int>{6}));
    filter.clear();
    EXPECT_EQ(shownRows(), fileOrder);
}

// The header names the source and the rules, and groups the total as the status box does.
TEST_F(LayoutViewTest, HeaderNamesTheSourceAndGroupsTheTotal) {
    const std::string path = PathOf("BIG.CBL");
    WriteBytes(path, "000010 01  REC.\r\n000020     03 F PIC X(1234567).\r\n");
    W().LoadSourceFile(QString::fromStdString(path));
    W().StartCount();
    EXPECT_EQ(Status().text(), QStringLiteral("Total  1,234,567 Byte"));
    ASSERT_EQ(Model().rowCount(), 2);
    EXPECT_EQ(Summary(), QStringLiteral("ﾌｧｲﾙ: ") + QString::fromStdString(path) +
                             QStringLiteral("   規則: 従来の規則   2 項目   合計 1,234,567 Byte"));
    EXPECT_EQ(Model().data(Model().index(1, 7)).toString(), QStringLiteral("1,234,567"));
    W().SetSourceText(u"000010 01  A PIC X(5).\r\n");
    W().StartCount();
    ASSERT_EQ(Model().rowCount(), 1);
    EXPECT_TRUE(Summary().startsWith(QStringLiteral("貼り付けたﾃｷｽﾄ   ")))
        << Summary().toStdString();
}

// The columns are measured on the first rows and on the last ones, where a long layout's line
// numbers and positions are widest: no cell of the last rows is cut.
TEST_F(LayoutViewTest, ColumnsAreWideEnoughForTheLastRows) {
    std::u16string text = u"000000 01  REC.\r\n";
    for (int i = 1; i <= 3000; ++i) {
        text += u"000000     05  F PIC X(10000).\r\n";
    }
    W().SetSourceText(text);
    Action("MenuLayout").trigger();
    ASSERT_TRUE(WaitUntil([&] { return View().isVisible(); }));
    W().StartCount();
    ASSERT_EQ(Model().rowCount(), 3001);
    const QFontMetrics metrics(Table().font());
    for (const int column : {0, 6, 8}) { // 行, 位置, 終了位置
        const QString last = Model().data(Model().index(3000, column)).toString();
        EXPECT_GE(Table().columnWidth(column), metrics.horizontalAdvance(last)) << column;
    }
    EXPECT_EQ(Model().data(Model().index(3000, 6)).toString(), QStringLiteral("29,990,001"));
}

// Where the view opens: beside the main window where it fits, else beside the source box, else
// where it covers least of the box; always within the screen's room.
TEST(LayoutViewPlace, OpensWhereItFitsAndNeverOverTheSourceBoxWhenThereIsRoom) {
    const QRect screen(0, 0, 1920, 1080);
    const struct {
        const char* name;
        QRect owner;
        QRect box;
        QSize wanted;
        QRect expected;
    } cases[] = {
        {"room on the right",
         {100, 100, 500, 400},
         {110, 180, 480, 280},
         {1100, 400},
         {608, 100, 1100, 400}},
        {"at the right edge: the free left side",
         {1400, 100, 500, 400},
         {1410, 180, 480, 280},
         {1100, 400},
         {292, 100, 1100, 400}},
        {"more room on the left than on the right",
         {800, 100, 700, 400},
         {810, 180, 680, 280},
         {1400, 400},
         {0, 100, 792, 400}},
        {"a wide window: below it",
         {0, 0, 1900, 500},
         {10, 80, 1880, 380},
         {3800, 500},
         {0, 508, 1920, 500}},
        {"a window filling the screen: beside its source box",
         {0, 0, 1920, 1080},
         {0, 60, 900, 900},
         {3840, 1080},
         {908, 0, 1012, 1080}},
        {"no room anywhere: the corner covering least",
         {0, 0, 1920, 1080},
         {200, 60, 1500, 900},
         {3840, 1080},
         {0, 0, 1920, 1080}},
    };
    for (const auto& c : cases) {
        const QRect place = ChooseLayoutViewPlace(c.owner, c.box, c.wanted, screen);
        EXPECT_EQ(place, c.expected) << c.name;
        EXPECT_TRUE(screen.contains(place)) << c.name;
        if (std::string(c.name).rfind("no room", 0) != 0) {
            EXPECT_FALSE(place.intersects(c.box)) << c.name;
        }
    }
}

// What the comparison with the compiler rules writes on a row, as the view says it.
TEST(LayoutNoteCaption, SaysWhatTheCompilerRulesGiveAnEntry) {
    const std::pair<LayoutNotes, const char*> cases[] = {
        {{{LayoutNoteKind::CompilerBytes, 2, u"COMP-5"}}, "ｺﾝﾊﾟｲﾗの規則では COMP-5 で 2 Byte"},
        {{{LayoutNoteKind::CompilerBytesWithSlack, 8, u"POINTER"}},
         "ｺﾝﾊﾟｲﾗの規則では POINTER で 8 Byte（SYNC の境界合わせを含む）"},
        {{{LayoutNoteKind::ClassicPictureUnread, 0, {}},
          {LayoutNoteKind::CompilerBytes, 10, u"DISPLAY"}},
         "従来の規則が読む PIC 句がありません：0 Byte です／ｺﾝﾊﾟｲﾗの規則では DISPLAY で 10 Byte"},
    };
    for (const auto& [notes, caption] : cases) {
        EXPECT_EQ(LayoutNoteCaption(notes), QString::fromUtf8(caption))
            << platform::Utf8FromUtf16(LayoutNoteText(notes));
    }
    EXPECT_EQ(LayoutNoteCaption(LayoutNotes{}), QString());
}

// The names and numbers of a note stand in its caption as they are, whatever they hold.
TEST(LayoutNoteCaption, PutsTheNameOrNumberOfANoteInItsCaption) {
    const std::pair<LayoutNote, const char*> cases[] = {
        {{LayoutNoteKind::Redefines, 0, u"日付"},
         "日付 の再定義：その Byte は再定義される領域で一度だけ数えます"},
        {{LayoutNoteKind::InsideRedefinition, 0, u"A%1B"}, "再定義 A%1B の内側：数えません"},
        {{LayoutNoteKind::UsageWithoutPicture, 0, u"INDEX"},
         "PIC 句のない USAGE INDEX：従来の規則では 0 Byte です"},
        {{LayoutNoteKind::SyncSlack, 5, {}}, "SYNC：境界合わせ 5 Byte"},
        {{LayoutNoteKind::TableEndSlack, 12345, {}}, "表の要素末尾に境界合わせ 12345 Byte"},
        {{LayoutNoteKind::CompilerBytes, 3, u"%2"}, "ｺﾝﾊﾟｲﾗの規則では %2 で 3 Byte"},
    };
    for (const auto& [note, caption] : cases) {
        EXPECT_EQ(LayoutNoteCaption(note), QString::fromUtf8(caption)) << caption;
    }
}

// Every kind of note has a caption of its own in Japanese: none falls back to the export's
// English, and no two kinds read alike.
TEST(LayoutNoteCaption, GivesEveryKindItsOwnJapaneseCaption) {
    std::set<QString> captions;
    for (int kind = 0; kind <= static_cast<int>(kLastLayoutNoteKind); ++kind) {
        const LayoutNote note{static_cast<LayoutNoteKind>(kind), 7, u"X-NAME"};
        const QString caption = LayoutNoteCaption(note);
        const QString english = QString::fromStdU16String(LayoutNoteText(note));
        EXPECT_FALSE(caption.isEmpty()) << kind;
        EXPECT_NE(caption, english) << kind;
        EXPECT_TRUE(std::any_of(caption.begin(), caption.end(),
                                [](QChar ch) { return ch.unicode() >= 0x80; }))
            << kind << " " << caption.toStdString();
        // What the English says of the name or the number, the caption says too.
        for (const QString& said : {QStringLiteral("X-NAME"), QStringLiteral("7")}) {
            if (english.contains(said)) {
                EXPECT_TRUE(caption.contains(said)) << kind << " " << caption.toStdString();
            }
        }
        captions.insert(caption);
    }
    EXPECT_EQ(captions.size(), static_cast<std::size_t>(kLastLayoutNoteKind) + 1);
}

TEST(LayoutRowsAsTabText, QuotesOnlyWhatASpreadsheetWouldSplit) {
    CountReport report;
    LayoutRow row;
    row.line = 3;
    row.level = 5;
    row.name = u"A\tB";
    row.kind = LayoutRowKind::Elementary;
    row.notes = {{LayoutNoteKind::InsideRedefinition, 0, u"\"x\""}};
    report.rows = {row, row};
    report.rows[1].name = u"PLAIN";
    report.rows[1].notes.clear();
    EXPECT_EQ(LayoutRowsAsTabText(report, {1, 0}).section(u'\n', 1),
              QStringLiteral("3\t5\tPLAIN\telementary\t\t\t\t\t\t1\t\t\tfalse\t\t\n"
                             "3\t5\t\"A\tB\"\telementary\t\t\t\t\t\t1\t\t\tfalse\t\"inside the "
                             "redefinition \"\"x\"\": not counted\"\t\n"));
}

// What a spreadsheet would run as a formula is written with a leading apostrophe, in the copied
// text and in the saved CSV; numbers stay numbers.
TEST(LayoutRowsAsTabText, WritesTextThatLooksLikeAFormulaSafe) {
    CountReport report;
    LayoutRow row;
    row.line = 3;
    row.level = 5;
    row.name = u"=SUM(7,8)";
    row.kind = LayoutRowKind::Elementary;
    row.picture = u"-9(5)";
    row.position = 1;
    row.length = 6;
    row.notes = {{LayoutNoteKind::NegativeRepeat, 0, {}}};
    row.copybook = u"=lib/x.cpy"; // a copied entry: its line counts in the copybook
    row.copybookLine = 3;
    report.rows = {row};
    EXPECT_EQ(
        LayoutRowsAsTabText(report, {0}).section(u'\n', 1),
        QStringLiteral(
            "3\t5\t'=SUM(7,8)\telementary\t\t'-9(5)\t1\t6\t6\t1\t6\t\tfalse\ta negative repeat "
            "factor counted as 0\t'=lib/x.cpy\n"));
}

TEST_F(LayoutViewTest, SavesTextThatLooksLikeAFormulaSafe) {
    W().SetSourceText(u"000010 01  =HYPERLINK.\r\n000020     03  +A PIC +ZZ9.\r\n");
    W().StartCount();
    const std::string csvPath = PathOf("formula.csv");
    dialogs_.saveAnswers = {QString::fromStdString(csvPath)};
    Find<QAction>(View(), QStringLiteral("LayoutSaveCsv")).trigger();
    const std::string saved = ReadAll(csvPath);
    // The "-" of pasted text, the name, the picture: each starts as a formula would.
    EXPECT_NE(saved.find("\r\n'-,1,1,'=HYPERLINK,group,"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\n'-,2,3,'+A,elementary,DISPLAY,'+ZZ9,1,4,4,1,4,"), std::string::npos)
        << saved;
}

} // namespace
} // namespace zembro::testing
