// The data view: a window beside the main window that decodes a data file through the layout
// of the source box's text under the compiler rules. A table of records by elementary items
// over a model that reads only the rows it is asked for (variable records and lines are
// indexed on a thread of their own while the indexed ones are browsed), a record pane with
// every item's position, length, bytes, value and error, a hex view of the record with the
// chosen item's bytes marked, go to record N, copy, and save as CSV or JSON Lines.
#pragma once

#include "cli/DecodeRun.h"
#include "decode/RecordDecoder.h"
#include "decode/RecordIndex.h"
#include "decode/RecordReader.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QSpinBox;
class QTableWidget;

namespace zembro {

// The caption of the File menu's item that opens the view.
inline constexpr std::u16string_view kCaptionMenuData = u"ﾃﾞｰﾀ表示(&D)…";

// One record as the view shows it: its bytes and what they decoded to.
struct ShownRecord {
    std::string bytes;
    decode::DecodedRecord decoded;
    decode::RecordProblem problem; // of the record itself (a short last record, a long line)
    std::int64_t offset = 0;
};

// The records of a data file as a table model: a row is read and decoded when a view asks for
// one of its cells, and the last few hundred rows are kept.
class DataRecordModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit DataRecordModel(QObject* parent = nullptr);
    ~DataRecordModel() override;

    // Opens path for decoding by decoder; variable records and lines start being indexed.
    // Returns 0 or the errno of why the file cannot be read.
    int Open(std::unique_ptr<decode::RecordDecoder> decoder, const std::string& path,
             decode::RecordFormat format);
    void Close();
    bool IsOpen() const { return decoder_ != nullptr; }
    const decode::RecordDecoder* Decoder() const { return decoder_.get(); }
    decode::RecordFormat Format() const { return format_; }
    const std::string& Path() const { return path_; }
    const decode::RecordIndex* Index() const { return index_.get(); }
    // Waits for the index to be complete (tests, a save).
    void WaitForIndex();

    // The table holds a page of at most kPageRows records (a view keeps some bytes for each of
    // its rows, too many for a file of tens of millions of records); the page moves as the
    // user scrolls past its ends or goes to a record outside it.
    static constexpr std::int64_t kPageRows = 1'000'000;
    std::int64_t TotalRecords() const;
    std::int64_t PageStart() const { return pageStart_; } // records before the page's first
    // Moves the page so that record n (1-based) lies in it, as near its middle as the file
    // allows; returns the row of record n.
    int ShowPageAround(std::int64_t n);
    // The record (1-based) of a row of the page.
    std::int64_t RecordOfRow(int row) const { return pageStart_ + row + 1; }

    // The record of a row of the page (0-based), read and decoded now unless it is kept; null
    // when it cannot be read.
    const ShownRecord* Record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    // The index has grown (or is complete).
    void IndexProgress();

private:
    void PollIndex();
    void StopIndexing();

    std::unique_ptr<decode::RecordDecoder> decoder_;
    decode::RecordFormat format_ = decode::RecordFormat::Fixed;
    std::string path_;
    std::unique_ptr<decode::DataFile> file_;
    std::unique_ptr<decode::DataFile> indexFile_; // the indexing thread's own
    std::unique_ptr<decode::RecordIndex> index_;
    std::unique_ptr<decode::RecordReader> reader_;
    std::atomic<bool> cancel_{false};
    std::thread indexer_;
    QTimer poll_;
    int PageRowsFor(std::int64_t start) const;

    std::int64_t pageStart_ = 0;
    int rows_ = 0;
    // Records read lately (by 0-based number), the oldest first.
    mutable std::map<std::int64_t, std::unique_ptr<ShownRecord>> kept_;
    mutable std::deque<std::int64_t> keptOrder_;
};

// The selected rows as tab-separated text under a header of the column names, LF line ends; a
// value with a tab, a quote or a line end is quoted.
QString DataRowsAsTabText(const DataRecordModel& model, const std::vector<int>& rows);

// The hex view's text of a record: 16 bytes a line, "OFFSET  HH HH ...". The position in that
// text where the byte at offset starts, and where the bytes up to end stop.
QString HexDumpText(std::string_view bytes);
int HexDumpPosition(std::int64_t offset, bool end);

class DataView final : public QWidget {
    Q_OBJECT

public:
    enum class SaveFormat { Csv, Json };

    // Where the layout comes from: the source box's text and how a count reads it, and the
    // rules of the last count (the view says when it lays the text out otherwise).
    struct LayoutSource {
        std::function<std::u16string()> text;
        std::function<count::CopybookReading()> reading;
        std::function<bool()> lastCountClassic;
    };

    // A window of its own, kept above owner; iniPath: Zembro.ini, where its choices are kept
    // in a section of their own.
    DataView(QWidget* owner, LayoutSource source, std::string iniPath);

    // Lays the source box's text out, then shows the window (beside its owner the first time).
    void Open();
    // Decodes the data file at path with the choices of the combo boxes.
    bool OpenData(const QString& path);
    // Asks for a data file through the dialog seam.
    void ChooseDataFile();
    // Selects record n (1-based) and shows it.
    void GoToRecord(std::int64_t n);
    void CopySelection();
    // Asks for a path through the dialog seam and writes every record there, with a progress
    // bar that can be cancelled. Returns whether the file was written whole.
    bool Save(SaveFormat format);

    DataRecordModel& Model() { return *model_; }
    QTableView& Table() { return *table_; }
    QTableWidget& RecordPane() { return *pane_; }
    QPlainTextEdit& HexView() { return *hex_; }
    QComboBox& FormatBox() { return *format_; }
    QComboBox& EncodingBox() { return *encoding_; }
    QComboBox& ByteOrderBox() { return *byteOrder_; }
    QLabel& Summary() { return *summary_; }
    // The layout the view decodes by; empty until Open has laid the text out.
    const decode::FieldLayout* Layout() const { return layout_ ? &*layout_ : nullptr; }

private:
    bool LayOutSourceText();
    void ShowRecord(int row);
    void MarkItem(int paneRow);
    void ShowSummary();
    // Moves the page on when the table is scrolled to one of its ends.
    void FollowScroll(int value);
    void LoadChoices();
    void SaveChoices();
    decode::DecodeOptions ChosenOptions() const;
    decode::RecordFormat ChosenFormat() const;

    LayoutSource source_;
    std::string iniPath_;
    std::optional<decode::FieldLayout> layout_;
    QString layoutNote_;
    QString layoutNotes_; // lines the rules left out, COPY that copied nothing
    DataRecordModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QTableWidget* pane_ = nullptr;
    QPlainTextEdit* hex_ = nullptr;
    QLineEdit* path_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* encoding_ = nullptr;
    QComboBox* byteOrder_ = nullptr;
    QSpinBox* goTo_ = nullptr;
    QLabel* summary_ = nullptr;
    QProgressBar* progress_ = nullptr;
    std::int64_t shownRecord_ = 0; // the record the pane shows (1-based), 0 for none
    bool placed_ = false;
};

} // namespace zembro
