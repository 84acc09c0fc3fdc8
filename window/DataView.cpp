/*
 * Reads a data file by the record layout of the source box's text and shows it as a table, the
 * current record also by item and in hex. OpenData makes a decoder from the layout and the boxes
 * and hands it to the model, which holds one page of rows and decodes a record when a cell asks
 * for it. A thread builds the record index while a timer adds rows, so it must end before the
 * index and its file go. Rows count from 0 within the page, records from 1 through the file. Save
 * reads the file anew.
 */
#include "window/DataView.h"

#include "decode/DecodeOutput.h"
#include "decode/FieldLayout.h"
#include "engine/SourceText.h"
#include "platform/CopyLibrary.h"
#include "platform/Cp932.h"
#include "settings/clsIniFile.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"
#include "window/DataTexts.h"
#include "window/TableCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdio>

namespace zembro {

namespace {

using namespace zembro::decode;

// The view's own texts.
constexpr std::u16string_view kTextDataFile = u"ﾃﾞｰﾀﾌｧｲﾙ:";
constexpr std::u16string_view kTextBrowse = u"参照(&B)...";
constexpr std::u16string_view kTextFormat = u"ﾚｺｰﾄﾞ形式:";
constexpr std::u16string_view kTextEncoding = u"文字ｺｰﾄﾞ:";
constexpr std::u16string_view kTextByteOrder = u"ﾊﾞｲﾄ順:";
constexpr std::u16string_view kTextGoTo = u"ﾚｺｰﾄﾞ番号:";
constexpr std::u16string_view kTextGo = u"移動(&G)";
constexpr std::u16string_view kTitleOpen = u"ﾃﾞｰﾀﾌｧｲﾙを開く";
constexpr std::u16string_view kTitleSaveCsv = u"ﾃﾞｰﾀをCSVで保存";
constexpr std::u16string_view kTitleSaveJson = u"ﾃﾞｰﾀをJSONで保存";
constexpr std::u16string_view kTextSaving = u"ﾃﾞｰﾀを保存しています...";
constexpr std::u16string_view kTextCancel = u"ｷｬﾝｾﾙ";
constexpr std::u16string_view kTextSaveFailed = u"ﾃﾞｰﾀを保存できませんでした。";
constexpr std::u16string_view kTextOpenFailed = u"ﾃﾞｰﾀﾌｧｲﾙを開けませんでした。";
constexpr std::u16string_view kTextNoLayout = u"ｺﾝﾊﾟｲﾗの規則でﾚｲｱｳﾄを作れませんでした。";
constexpr std::u16string_view kTextLayoutRules = u"ﾚｲｱｳﾄ: ｺﾝﾊﾟｲﾗの規則 ";
constexpr std::u16string_view kTextRecounted =
    u"(前回の計算は従来の規則のため、ｺﾝﾊﾟｲﾗの規則で数え直しました) ";
constexpr std::u16string_view kTextRecords = u" ﾚｺｰﾄﾞ";
constexpr std::u16string_view kTextIndexing = u" (索引を作成中)";
constexpr std::u16string_view kTextShown = u" を表示)";
constexpr std::u16string_view kTextRecordColumn = u"ﾚｺｰﾄﾞ";
constexpr std::u16string_view kTextPaneName = u"名前";
constexpr std::u16string_view kTextPanePosition = u"位置";
constexpr std::u16string_view kTextPaneLength = u"長さ";
constexpr std::u16string_view kTextPaneHex = u"16進";
constexpr std::u16string_view kTextPaneValue = u"値";
constexpr std::u16string_view kTextPaneError = u"ｴﾗｰ";
constexpr std::u16string_view kTextRecordError = u"(ﾚｺｰﾄﾞ)";

// The record formats and byte orders as the boxes list them, with their values.
struct FormatChoice {
    std::u16string_view caption;
    RecordFormat format;
};
// A format's place here is its index in the box, which ChosenFormat relies on. Zembro.ini keeps
// the format's name instead, so a new order here does not change what a saved choice means.
constexpr FormatChoice kFormats[] = {{u"固定長", RecordFormat::Fixed},
                                     {u"可変長 (RDW)", RecordFormat::Variable},
                                     {u"行 (LF / CR LF)", RecordFormat::Line}};
// One choice sets two orders: binary goes to the conventions' binaryOrder and native to
// nativeOrder, and only the mixed choice gives them different values. As with the formats, the
// index in the box is the index in kOrders.
struct OrderChoice {
    std::u16string_view caption;
    ByteOrder binary;
    ByteOrder native;
    std::string_view key; // as Zembro.ini keeps it
};
constexpr OrderChoice kOrders[] = {
    {u"ﾋﾞｯｸｴﾝﾃﾞｨｱﾝ", ByteOrder::Big, ByteOrder::Big, "big"},
    {u"ﾘﾄﾙｴﾝﾃﾞｨｱﾝ", ByteOrder::Little, ByteOrder::Little, "little"},
    {u"COMP ﾋﾞｯｸ / COMP-5 ﾘﾄﾙ", ByteOrder::Big, ByteOrder::Little, "big,little"}};

// The view's keys in Zembro.ini, in a section of their own: a user who never opens the view
// never finds them there.
constexpr std::string_view kIniSection = "DataView";

// Rows read lately are kept for the view's repaints.
constexpr std::size_t kKeptRows = 512;

const QColor kFailedText(200, 0, 0);
const QColor kFailedBackground(255, 224, 224);
const QColor kMarkedBytes(255, 235, 140);

// The errors that name a column, by column; the record's own under -1.
std::multimap<int, const DecodeError*> ErrorsByColumn(const DecodedRecord& record) {
    // The pointers lead into record.errors, so the result must not outlive the record or a change
    // of its errors.
    std::multimap<int, const DecodeError*> errors;
    for (const DecodeError& error : record.errors) {
        errors.emplace(error.column, &error);
    }
    return errors;
}

// Joins the errors of one column, a line each; -1 gives the record's own. The text is empty when
// the column has none.
QString ErrorText(const DecodedRecord& record, int column) {
    QStringList texts;
    for (const DecodeError& error : record.errors) {
        if (error.column == column) {
            texts << DecodeErrorCaption(error);
        }
    }
    return texts.join(u'\n');
}

// The entries of the box's text as the compiler rules read them, COPY expanded: a loaded
// file's two header lines are no source lines, and its folder is where COPY looks first.
std::vector<std::u16string> EntriesOfText(const std::u16string& text,
                                          const count::CopybookReading& reading,
                                          std::vector<count::ReadingNote>& notes) {
    // Only CR LF ends a line, and one at the very end adds no empty line after it. "A\r\n\r\nB"
    // gives "A", "" and "B": the first end is at 1, so the next line starts at 3, finds its end
    // there and is empty.
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u"\r\n", start);
        const std::size_t next = end == std::u16string::npos ? text.size() : end + 2;
        if (end == std::u16string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = next;
    }
    std::optional<std::string> folder;
    // Pasted or typed text has no path, so folder stays unset and no lines are dropped. The limit
    // of two is cut to the number of lines, since erasing past the end would be undefined.
    if (const std::optional<std::u16string> path = LoadedFilePathOf(text)) {
        folder = platform::FolderOf(platform::Utf8FromUtf16(*path));
        lines.erase(lines.begin(),
                    lines.begin() +
                        std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(lines.size())));
    }
    return count::ReadCompilerEntries(lines, reading, std::move(folder), notes);
}

// The table: Ctrl+C copies the selected rows, not only the current cell.
class DataTable final : public QTableView {
public:
    DataTable(QWidget* parent, std::function<void()> copy)
        : QTableView(parent), copy_(std::move(copy)) {}

protected:
    // The copy is handed in by the view, so key and button give the same text. Other keys must
    // reach QTableView, which moves the current cell by them.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            copy_();
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

private:
    std::function<void()> copy_;
};

} // namespace

// ---- The model ----

DataRecordModel::DataRecordModel(QObject* parent) : QAbstractTableModel(parent) {
    // The timer is only set up here; Open starts it when there is an index to build. Each tick
    // runs on the model's own thread, the one place where rows may be added for the views.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, &DataRecordModel::PollIndex);
}

DataRecordModel::~DataRecordModel() {
    // A std::thread destroyed while still joinable ends the program, so the indexer is stopped and
    // joined first.
    StopIndexing();
}

// Sets the flag before joining, so the wait lasts only until Build notices it rather than to the
// end of a long file. It can be called when no thread was started, as joinable is then false.
void DataRecordModel::StopIndexing() {
    cancel_ = true;
    if (indexer_.joinable()) {
        indexer_.join();
    }
    poll_.stop();
}

// The thread works on index_ and indexFile_, so it is stopped before either is destroyed, and the
// reader goes before the file it was made on. The whole change lies inside a model reset, so the
// table holds on to no row or column of the old file.
void DataRecordModel::Close() {
    beginResetModel();
    StopIndexing();
    decoder_.reset();
    reader_.reset();
    index_.reset();
    file_.reset();
    indexFile_.reset();
    kept_.clear();
    keptOrder_.clear();
    rows_ = 0;
    pageStart_ = 0;
    path_.clear();
    endResetModel();
}

// Returns 0 when the file is open and the error number otherwise. The file that was open is closed
// before the new one is tried, so after an error the model is empty.
int DataRecordModel::Open(std::unique_ptr<RecordDecoder> decoder, const std::string& path,
                          RecordFormat format) {
    Close();
    auto file = std::make_unique<DataFile>();
    if (!file->Open(path).empty()) {
        return file->ErrorNumber();
    }
    // The path is opened twice because the indexer reads on its own thread while the table's
    // repaints read records through file_; with one DataFile the two would share it.
    auto indexFile = std::make_unique<DataFile>();
    if (!indexFile->Open(path).empty()) {
        return indexFile->ErrorNumber();
    }
    beginResetModel();
    // Length and space byte are taken out before the decoder is moved into its member, after which
    // the parameter is null. Index and reader are given the same values, so that both divide the
    // file into the same records.
    const std::int64_t length = decoder->Layout().recordLength;
    const unsigned char pad = DigitBytesOf(decoder->Conventions().encoding).space;
    decoder_ = std::move(decoder);
    format_ = format;
    path_ = path;
    file_ = std::move(file);
    indexFile_ = std::move(indexFile);
    index_ = std::make_unique<RecordIndex>(format, length, file_->Size());
    reader_ = std::make_unique<RecordReader>(*file_, format, length, pad);
    pageStart_ = 0;
    // An index still to be built may have no records yet; the table then starts empty and
    // PollIndex adds the rows.
    rows_ = PageRowsFor(0);
    endResetModel();
    // An index that is complete at once needs neither thread nor timer. Otherwise cancel_ must be
    // false again before the thread starts, since the Close above has set it.
    if (!index_->Complete()) {
        cancel_ = false;
        indexer_ = std::thread([this, pad] { index_->Build(*indexFile_, pad, cancel_); });
        poll_.start();
    }
    return {};
}

// Blocks until the index is built, then takes over the rows at once instead of at the next tick.
void DataRecordModel::WaitForIndex() {
    if (indexer_.joinable()) {
        indexer_.join();
    }
    PollIndex();
}

// Rows are inserted rather than the model reset, so selection and scroll position survive while
// the index grows. A page that is already full gets no more rows, but the progress is still
// signalled for the summary.
void DataRecordModel::PollIndex() {
    if (index_ == nullptr) {
        return;
    }
    const int rows = PageRowsFor(pageStart_);
    if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (index_->Complete() || !indexer_.joinable()) {
        poll_.stop();
    }
    emit IndexProgress();
}

std::int64_t DataRecordModel::TotalRecords() const {
    return index_ == nullptr ? 0 : index_->Count();
}

// The rows left from start on, held between 0 and kPageRows, which also makes the cast to int fit.
// If kPageRows were 1000, start 2000 in a file of 2500 records would give 500.
int DataRecordModel::PageRowsFor(std::int64_t start) const {
    return static_cast<int>(std::clamp<std::int64_t>(TotalRecords() - start, 0, kPageRows));
}

// Brings record n, counted from 1, into the page and returns its row there. A number outside the
// file is moved to the nearest record; with no records the result is 0 although no such row
// exists, so GoToRecord checks the range first.
int DataRecordModel::ShowPageAround(std::int64_t n) {
    const std::int64_t total = TotalRecords();
    const std::int64_t wanted = std::clamp<std::int64_t>(n, 1, std::max<std::int64_t>(total, 1));
    // A record already in the page moves nothing, which spares the table a reset that would lose
    // its current row and selection.
    if (wanted <= pageStart_ || wanted > pageStart_ + rows_) {
        beginResetModel();
        // The page starts half a page before the record, but never before the file or so late that
        // its end would be left short. If kPageRows were 1000, record 5000 of 20000 would give a
        // start of 4499 and row 500.
        pageStart_ = std::clamp<std::int64_t>(wanted - 1 - kPageRows / 2, 0,
                                              std::max<std::int64_t>(total - kPageRows, 0));
        rows_ = PageRowsFor(pageStart_);
        endResetModel();
    }
    return static_cast<int>(wanted - 1 - pageStart_);
}

// Reads and decodes the row's record, or hands out the kept one. The pointer stays good until the
// record is dropped from kept_, by Close or by later rows, so callers use it at once. It is null
// for a row outside the page and for a record that cannot be read.
const ShownRecord* DataRecordModel::Record(int row) const {
    if (decoder_ == nullptr || row < 0 || row >= rows_) {
        return nullptr;
    }
    // Records are kept by their number in the file and not by row, so they stay valid when the
    // page moves.
    const std::int64_t number = pageStart_ + row; // 0-based
    if (const auto kept = kept_.find(number); kept != kept_.end()) {
        return kept->second.get();
    }
    // A failed read keeps nothing, so the next request for the row tries again.
    if (index_->Read(number + 1, *reader_) != RecordReader::Status::Record) {
        return nullptr;
    }
    auto shown = std::make_unique<ShownRecord>();
    shown->bytes.assign(reader_->Bytes());
    shown->offset = reader_->Offset();
    shown->problem = reader_->Issue();
    decoder_->Decode(shown->bytes, shown->decoded);
    // The record's own problem goes first among the errors, where Save puts it too, so table and
    // saved file list them in the same order.
    if (shown->problem) {
        shown->decoded.errors.insert(shown->decoded.errors.begin(), RecordError(shown->problem));
    }
    // The record read longest ago goes first, however lately it was shown. keptOrder_ and kept_
    // must change together, or the limit would no longer match what is held.
    if (keptOrder_.size() >= kKeptRows) {
        kept_.erase(keptOrder_.front());
        keptOrder_.pop_front();
    }
    keptOrder_.push_back(number);
    return kept_.emplace(number, std::move(shown)).first->second.get();
}

int DataRecordModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int DataRecordModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || decoder_ == nullptr) {
        return 0;
    }
    // One column more than the decoder has: column 0 is the record number. Everywhere else a table
    // column c therefore stands for decoder column c - 1.
    return static_cast<int>(decoder_->Columns().size()) + 1;
}

QVariant DataRecordModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const ShownRecord* record = Record(index.row());
    if (record == nullptr) {
        return {};
    }
    // -1 is the record number column, the same value that marks an error of the record itself. It
    // must be checked before it is used as an index into the decoded values or states.
    const int column = index.column() - 1;
    const bool failed = column >= 0 && record->decoded.states[static_cast<std::size_t>(column)] ==
                                           ValueState::Failed;
    switch (role) {
    case Qt::DisplayRole:
        if (column < 0) {
            return QVariant::fromValue<qlonglong>(RecordOfRow(index.row()));
        }
        return FromUtf8(record->decoded.values[static_cast<std::size_t>(column)]);
    case Qt::ForegroundRole:
        // The record number turns red when anything in the record has failed, so a failed item
        // scrolled out of sight at the side is still noticed.
        if (failed || (column < 0 && record->decoded.HasErrors())) {
            return kFailedText;
        }
        return {};
    case Qt::BackgroundRole:
        return failed ? QVariant(kFailedBackground) : QVariant();
    case Qt::ToolTipRole:
        if (column < 0) {
            return ErrorText(record->decoded, -1);
        }
        return failed ? ErrorText(record->decoded, column) : QVariant();
    case Qt::TextAlignmentRole: {
        // The column leads to its field by an index into the layout, and the field's storage
        // decides. The record number is always aligned as a number.
        const bool number =
            column < 0 ||
            IsNumericStorage(decoder_->Layout()
                                 .fields[static_cast<std::size_t>(
                                     decoder_->Columns()[static_cast<std::size_t>(column)].field)]
                                 .storage);
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DataRecordModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || decoder_ == nullptr) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section == 0) {
        return FromView(kTextRecordColumn);
    }
    return FromUtf8(decoder_->Columns()[static_cast<std::size_t>(section - 1)].name);
}

// Gives the column names, then the rows in the order passed in, each line ended by LF. It goes
// through headerData and data, so the copy matches what the table shows, and copying many rows may
// read records from the file again.
QString DataRowsAsTabText(const DataRecordModel& model, const std::vector<int>& rows) {
    QString text;
    for (int column = 0; column < model.columnCount(); ++column) {
        text += (column > 0 ? QStringLiteral("\t") : QString()) +
                TabSeparatedField(model.headerData(column, Qt::Horizontal).toString());
    }
    text += u'\n';
    for (const int row : rows) {
        for (int column = 0; column < model.columnCount(); ++column) {
            text += (column > 0 ? QStringLiteral("\t") : QString()) +
                    TabSeparatedField(model.data(model.index(row, column)).toString());
        }
        text += u'\n';
    }
    return text;
}

// ---- The hex view ----

namespace {
constexpr int kHexBytesPerLine = 16;
constexpr int kHexOffsetWidth = 8;                                         // "00000000"
// Eight digits, two blanks and 16 times "XX " make 58 characters. HexDumpText and HexDumpPosition
// both rest on this layout and have to change together.
constexpr int kHexLineLength = kHexOffsetWidth + 2 + kHexBytesPerLine * 3; // without the LF
} // namespace

QString HexDumpText(std::string_view bytes) {
    QString text;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t line = 0; line * kHexBytesPerLine < bytes.size(); ++line) {
        if (line > 0) {
            text += u'\n';
        }
        // The offset is padded with zeros to its full width, or the byte columns would not line up
        // and HexDumpPosition would miss.
        text += QString::number(static_cast<qulonglong>(line * kHexBytesPerLine), 16)
                    .toUpper()
                    .rightJustified(kHexOffsetWidth, u'0');
        text += QStringLiteral("  ");
        for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
            const std::size_t at = line * kHexBytesPerLine + k;
            if (at >= bytes.size()) {
                break;
            }
            const auto byte = static_cast<unsigned char>(bytes[at]);
            text += QChar(digits[byte >> 4]);
            text += QChar(digits[byte & 0x0F]);
            text += u' ';
        }
    }
    return text;
}

// Gives the character position of a byte in HexDumpText's result. With end set, offset must be at
// least 1, as the byte before it is the one meant.
int HexDumpPosition(std::int64_t offset, bool end) {
    // end: just after the last byte before offset (its two digits, not the blank after them).
    const std::int64_t byte = end ? offset - 1 : offset;
    const std::int64_t line = byte / kHexBytesPerLine;
    const std::int64_t column = byte % kHexBytesPerLine;
    const std::int64_t at =
        line * (kHexLineLength + 1) + kHexOffsetWidth + 2 + column * 3 + (end ? 2 : 0);
    return static_cast<int>(std::min<std::int64_t>(at, INT_MAX));
}

// ---- The view ----

DataView::DataView(QWidget* owner, LayoutSource source, std::string iniPath)
    : QWidget(owner, Qt::Window), source_(std::move(source)), iniPath_(std::move(iniPath)) {
    setObjectName(QStringLiteral("DataView"));
    setWindowTitle(CaptionWithoutAccessKey(kCaptionMenuData));

    path_ = new QLineEdit(this);
    path_->setObjectName(QStringLiteral("DataPath"));
    path_->setReadOnly(true);
    path_->setMinimumWidth(200);
    auto* browse = new QPushButton(FromView(kTextBrowse), this);
    browse->setObjectName(QStringLiteral("DataBrowse"));
    connect(browse, &QPushButton::clicked, this, &DataView::ChooseDataFile);
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("DataFormat"));
    for (const FormatChoice& choice : kFormats) {
        format_->addItem(FromView(choice.caption));
    }
    encoding_ = new QComboBox(this);
    encoding_->setObjectName(QStringLiteral("DataEncoding"));
    for (const DataEncoding encoding : AllDataEncodings()) {
        encoding_->addItem(FromUtf8(DataEncodingName(encoding)));
    }
    byteOrder_ = new QComboBox(this);
    byteOrder_->setObjectName(QStringLiteral("DataByteOrder"));
    for (const OrderChoice& choice : kOrders) {
        byteOrder_->addItem(FromView(choice.caption));
    }
    // Has to follow the filling of the boxes, since choosing an entry in an empty box does
    // nothing.
    LoadChoices();
    // A change of a choice decodes the file again.
    for (QComboBox* box : {format_, encoding_, byteOrder_}) {
        // The activated signal comes from the user's choice only, so the values that LoadChoices
        // sets do not open a file from inside the constructor.
        connect(box, &QComboBox::activated, this, [this] {
            if (!path_->text().isEmpty()) {
                OpenData(path_->text());
            }
        });
    }

    goTo_ = new QSpinBox(this);
    goTo_->setObjectName(QStringLiteral("DataGoTo"));
    goTo_->setRange(1, INT_MAX);
    auto* go = new QPushButton(FromView(kTextGo), this);
    go->setObjectName(QStringLiteral("DataGo"));
    connect(go, &QPushButton::clicked, this, [this] { GoToRecord(goTo_->value()); });
    // Enter and leaving the box go to the record as the button does. When a click on the button
    // causes both, the second call finds the record already shown.
    connect(goTo_, &QSpinBox::editingFinished, this, [this] { GoToRecord(goTo_->value()); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(FromView(kTextDataFile), this));
    top->addWidget(path_, 1);
    top->addWidget(browse);
    top->addWidget(new QLabel(FromView(kTextFormat), this));
    top->addWidget(format_);
    top->addWidget(new QLabel(FromView(kTextEncoding), this));
    top->addWidget(encoding_);
    top->addWidget(new QLabel(FromView(kTextByteOrder), this));
    top->addWidget(byteOrder_);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("DataSummary"));
    // A long summary is cut rather than widening the window past the screen; its tool tip
    // holds it whole.
    summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("DataIndexProgress"));
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(200);
    progress_->hide();
    auto* second = new QHBoxLayout;
    second->addWidget(summary_, 1);
    second->addWidget(progress_);
    auto* third = new QHBoxLayout;
    third->addWidget(new QLabel(FromView(kTextGoTo), this));
    third->addWidget(goTo_);
    third->addWidget(go);

    model_ = new DataRecordModel(this);
    connect(model_, &DataRecordModel::IndexProgress, this, &DataView::ShowSummary);
    table_ = new DataTable(this, [this] { CopySelection(); });
    table_->setObjectName(QStringLiteral("DataTable"));
    // setModel gives the table a new selection model, so the connection to selectionModel below
    // has to come after it.
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view never measures the rows of a long file.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setDefaultSectionSize(110);
    // Without a current row the number is -1, for which Record returns null and ShowRecord changes
    // nothing.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { ShowRecord(current.row()); });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &DataView::FollowScroll);

    AddTableCommands(
        this, table_, third,
        {
            {"DataCopy", kCaptionTableCopy, [this] { CopySelection(); }, false},
            {"DataSaveCsv", kCaptionTableSaveCsv, [this] { Save(SaveFormat::Csv); }},
            {"DataSaveJson", kCaptionTableSaveJson, [this] { Save(SaveFormat::Json); }},
        });

    pane_ = new QTableWidget(this);
    pane_->setObjectName(QStringLiteral("DataRecordPane"));
    pane_->setColumnCount(6);
    pane_->setHorizontalHeaderLabels({FromView(kTextPaneName), FromView(kTextPanePosition),
                                      FromView(kTextPaneLength), FromView(kTextPaneHex),
                                      FromView(kTextPaneValue), FromView(kTextPaneError)});
    pane_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pane_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pane_->setSelectionMode(QAbstractItemView::SingleSelection);
    pane_->verticalHeader()->hide();
    pane_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pane_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    pane_->horizontalHeader()->setStretchLastSection(true);
    connect(pane_, &QTableWidget::currentCellChanged, this, [this](int row) { MarkItem(row); });

    hex_ = new QPlainTextEdit(this);
    hex_->setObjectName(QStringLiteral("DataHexView"));
    hex_->setReadOnly(true);
    hex_->setLineWrapMode(QPlainTextEdit::NoWrap);
    hex_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(pane_);
    lower->addWidget(hex_);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addLayout(second);
    third->addStretch(1);
    layout->addLayout(third);
    layout->addWidget(split, 1);
    // Comes last because it writes to the summary and the progress bar and asks the model, all of
    // which must exist.
    ShowSummary();
}

// Only sets the boxes and the path; the file itself is opened by Open, once there is a layout. A
// stored value that matches no entry leaves its box as it was, which after construction is the
// first entry.
void DataView::LoadChoices() {
    clsIniFile ini;
    ini.pFileName = iniPath_;
    const std::string format = ini.mGetString(kIniSection, "RecordFormat", "fixed");
    const std::string encoding = ini.mGetString(kIniSection, "DataEncoding", "cp932");
    const std::string order = ini.mGetString(kIniSection, "ByteOrder", "big");
    path_->setText(QString::fromStdString(ini.mGetString(kIniSection, "DataPath")));
    for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i) {
        if (RecordFormatName(kFormats[i].format) == format) {
            format_->setCurrentIndex(i);
        }
    }
    if (const auto chosen = DataEncodingFromName(encoding)) {
        encoding_->setCurrentText(FromUtf8(DataEncodingName(*chosen)));
    }
    for (int i = 0; i < static_cast<int>(std::size(kOrders)); ++i) {
        if (kOrders[i].key == order) {
            byteOrder_->setCurrentIndex(i);
        }
    }
}

void DataView::SaveChoices() {
    clsIniFile ini;
    ini.pFileName = iniPath_;
    // Called by OpenData once a file has been opened, so a path or choice that failed is not kept
    // for next time. The names and keys written are those LoadChoices looks for.
    const std::vector<IniValue> values = {
        {std::string(kIniSection), "DataPath", path_->text().toStdString()},
        {std::string(kIniSection), "RecordFormat", std::string(RecordFormatName(ChosenFormat()))},
        {std::string(kIniSection), "DataEncoding", encoding_->currentText().toStdString()},
        {std::string(kIniSection), "ByteOrder",
         std::string(kOrders[std::max(0, byteOrder_->currentIndex())].key)}};
    ini.mSetStrings(values); // a choice that is not kept is no reason to stop
}

RecordFormat DataView::ChosenFormat() const {
    // A box without a choice has index -1, which is taken as the first entry.
    return kFormats[std::max(0, format_->currentIndex())].format;
}

DecodeOptions DataView::ChosenOptions() const {
    DecodeOptions options;
    options.conventions.encoding =
        DataEncodingFromName(encoding_->currentText().toStdString()).value_or(DataEncoding::Cp932);
    const OrderChoice& order = kOrders[std::max(0, byteOrder_->currentIndex())];
    options.conventions.binaryOrder = order.binary;
    options.conventions.nativeOrder = order.native;
    return options;
}

// Reads the source box anew and replaces the layout. A refusal is shown to the user here and
// leaves layout_ empty, so callers add no message of their own and the next OpenData tries again.
bool DataView::LayOutSourceText() {
    const count::CopybookReading reading = source_.reading();
    std::vector<count::ReadingNote> notes;
    FieldLayoutResult result =
        LayOutRecordFields(EntriesOfText(source_.text(), reading, notes), u"");
    layoutNotes_.clear();
    for (const count::ReadingNote& note : notes) {
        // Each note starts with a line break because the notes are appended to the summary's text
        // in its tool tip.
        layoutNotes_ += QStringLiteral("\n") + ReadingNoteCaption(note, reading.indicatorColumn);
    }
    if (!result) {
        layout_.reset();
        Dialogs().ShowMessage(
            this, FromView(kTextNoLayout) + QStringLiteral("\r\n") + LayoutRefusalCaption(result),
            MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    layout_ = std::move(result.layout);
    layoutNote_ = FromView(kTextLayoutRules) + FromUtf8(layout_->Record().name) +
                  QStringLiteral(" (") + QString::number(layout_->recordLength) +
                  QStringLiteral(" Byte) ");
    if (source_.lastCountClassic()) {
        layoutNote_ += FromView(kTextRecounted);
    }
    return true;
}

// The text in the source box may have changed since the last time, so the layout is made again on
// every opening and the remembered data file is decoded by it.
void DataView::Open() {
    const QString path = path_->text();
    if (LayOutSourceText() && !path.isEmpty()) {
        OpenData(path);
    }
    ShowSummary();
    // Size and place are worked out only the first time, so a window the user has moved stays
    // where it was put.
    if (!placed_) {
        placed_ = true;
        const QWidget* owner = parentWidget();
        const QRect frame = owner != nullptr ? owner->frameGeometry() : QRect(0, 0, 600, 400);
        // An owner of 600 by 400 gives 1200 by 600: twice its width, which is above 1100, and the
        // least height.
        resize(std::max(2 * frame.width(), 1100), std::max(frame.height(), 600));
        QPoint at = frame.topRight() + QPoint(8, 0);
        if (const QScreen* screen = owner != nullptr ? owner->screen() : nullptr) {
            const QRect room = screen->availableGeometry();
            resize(std::min(width(), std::max(room.width() - 16, 600)),
                   std::min(height(), std::max(room.height() - 16, 400)));
            // Pulled left until it fits, with the left edge given priority. On a screen of 0 to
            // 1919, an owner ending at 1299 would put the window at 1307; at a width of 1200 it
            // moves to 719.
            at.setX(std::max(room.left(), std::min(at.x(), room.right() - width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
        }
        move(at);
    }
    show();
    raise();
    activateWindow();
}

void DataView::ChooseDataFile() {
    OpenDialogRequest request;
    // Caption and pattern each end with a null character, and one more null ends the list. The
    // nulls are added as QChar because one inside the literal would be easy to lose.
    request.filter =
        QStringLiteral("ﾃﾞｰﾀﾌｧｲﾙ(*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0) + QChar(0);
    request.title = FromView(kTitleOpen);
    request.initialDir = QFileInfo(path_->text()).path();
    const QString path = Dialogs().ShowOpenDialog(this, request);
    if (!path.isEmpty()) {
        OpenData(path);
    }
}

// Makes the layout if there is none yet, then the decoder, then opens the file. It returns false
// after a message has been shown, and the path and choices are stored only on success.
bool DataView::OpenData(const QString& path) {
    if (!layout_ && !LayOutSourceText()) {
        return false;
    }
    RecordDecoder::Made made = RecordDecoder::Make(*layout_, ChosenOptions());
    QString error = DecoderRefusalCaption(made.refusal);
    // A refused decoder never reaches the model, so the file now open stays open; a file that
    // cannot be opened has already cost the old one its place in the model.
    if (made.decoder) {
        if (const int code = model_->Open(std::move(made.decoder),
                                          QFile::encodeName(path).toStdString(), ChosenFormat())) {
            error = DataFileErrorCaption(code);
        }
    }
    if (!error.isEmpty()) {
        Dialogs().ShowMessage(this,
                              FromView(kTextOpenFailed) + QStringLiteral("\r\n") + path +
                                  QStringLiteral("\r\n") + error,
                              MessageIcon::Warning, MessageButtons::Ok);
        return false;
    }
    path_->setText(path);
    SaveChoices();
    // Record numbers start again with each file, so without this record 1 of the new file would be
    // taken as already shown and the pane would stay empty.
    shownRecord_ = 0;
    pane_->setRowCount(0);
    hex_->clear();
    ShowSummary();
    if (model_->rowCount() > 0) {
        GoToRecord(1);
    }
    return true;
}

// Runs on every progress signal as well as after opening. With no file open the text is the note
// on the layout alone.
void DataView::ShowSummary() {
    // The first records of a file being indexed show as soon as there are some.
    if (shownRecord_ == 0 && model_->IsOpen() && model_->rowCount() > 0) {
        GoToRecord(1);
    }
    QString text = layoutNote_;
    if (model_->IsOpen()) {
        const RecordIndex& index = *model_->Index();
        text += QStringLiteral("  ") + QString::number(index.Count()) + FromView(kTextRecords);
        // The range is added only when the page holds less than the file; PageStart counts from 0
        // and the shown numbers from 1.
        if (model_->TotalRecords() > model_->rowCount()) {
            text += QStringLiteral(" (") + QString::number(model_->PageStart() + 1) +
                    QStringLiteral("-") +
                    QString::number(model_->PageStart() + model_->rowCount()) +
                    FromView(kTextShown);
        }
        if (!index.Complete()) {
            text += FromView(kTextIndexing);
            // At least 1, because the size is the divisor and a file may be empty. The bar counts
            // in thousandths: 3 of 12 million bytes give 250.
            const std::int64_t size = std::max<std::int64_t>(1, QFileInfo(path_->text()).size());
            progress_->setValue(static_cast<int>(index.BytesIndexed() * 1000 / size));
            progress_->show();
        } else {
            progress_->hide();
            if (const RecordProblem problem = index.Issue()) {
                text += QStringLiteral("  ") + RecordProblemCaption(problem);
            }
        }
    }
    summary_->setText(text);
    summary_->setToolTip(text + layoutNotes_);
}

void DataView::GoToRecord(std::int64_t n) {
    // While the index is being built only the records found so far can be reached; a higher number
    // is ignored rather than moved to the last one.
    if (n < 1 || n > model_->TotalRecords()) {
        return;
    }
    const int row = model_->ShowPageAround(n);
    const QModelIndex index = model_->index(row, 0);
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // The selection signals only a change of row, so the record is shown directly as well;
    // ShowRecord returns at once if the signal has already done it.
    ShowRecord(row);
}

// Lets the user scroll through a file longer than one page: when the bar reaches an end of the
// page and the file goes on there, the page is moved.
void DataView::FollowScroll(int value) {
    QScrollBar& bar = *table_->verticalScrollBar();
    const bool atEnd =
        value == bar.maximum() && model_->PageStart() + model_->rowCount() < model_->TotalRecords();
    const bool atStart = value == bar.minimum() && model_->PageStart() > 0;
    if (!atEnd && !atStart) {
        return;
    }
    // The record at the top stays at the top while the page moves under it.
    const std::int64_t top = model_->RecordOfRow(std::max(0, table_->rowAt(0)));
    // Both numbers are taken as records of the file before the page moves, since the reset clears
    // the current index and gives the rows a new meaning.
    const std::int64_t current = model_->RecordOfRow(table_->currentIndex().row());
    const bool hadCurrent = table_->currentIndex().isValid();
    // At the lower end the record asked for lies half a page below the top one. ShowPageAround
    // starts its page half a page before that, so the top record becomes the first row unless the
    // end of the file holds the page back.
    model_->ShowPageAround(atEnd ? top + DataRecordModel::kPageRows / 2
                                 : std::max<std::int64_t>(1, top - DataRecordModel::kPageRows / 2));
    // scrollTo moves the bar, and reaching an end of it would call this method again before it is
    // done.
    const QSignalBlocker block(&bar);
    table_->scrollTo(model_->index(static_cast<int>(top - 1 - model_->PageStart()), 0),
                     QAbstractItemView::PositionAtTop);
    // The current record is set again only if the new page holds it. NoUpdate makes it current
    // without selecting it.
    if (hadCurrent && current > model_->PageStart() &&
        current <= model_->PageStart() + model_->rowCount()) {
        table_->selectionModel()->setCurrentIndex(
            model_->index(static_cast<int>(current - 1 - model_->PageStart()), 0),
            QItemSelectionModel::NoUpdate);
    }
}

// Fills the pane and the hex view for the row's record. A record already shown is skipped, because
// selecting, GoToRecord and ShowSummary can all ask for the same one in turn.
void DataView::ShowRecord(int row) {
    const ShownRecord* record = model_->Record(row);
    const std::int64_t number = model_->RecordOfRow(row);
    if (record == nullptr || number == shownRecord_) {
        return;
    }
    shownRecord_ = number;
    goTo_->setValue(static_cast<int>(std::min<std::int64_t>(number, INT_MAX)));
    const RecordDecoder& decoder = *model_->Decoder();
    const std::vector<FieldColumn>& columns = decoder.Columns();
    const std::vector<FieldSpec>& fields = decoder.Layout().fields;
    const std::multimap<int, const DecodeError*> errors = ErrorsByColumn(record->decoded);
    // The record's own errors take one row above the items, so an item's pane row is its column
    // plus extra.
    const int extra = errors.count(-1) > 0 ? 1 : 0;
    // The record's own row has no position, bytes or value: nothing of the last record stays.
    pane_->clearContents();
    pane_->setRowCount(static_cast<int>(columns.size()) + extra);
    // The table takes ownership of every item given to setItem, so none is deleted here.
    const auto set = [&](int r, int c, const QString& text, bool failed) {
        auto* item = new QTableWidgetItem(text);
        if (failed) {
            item->setForeground(kFailedText);
            item->setBackground(kFailedBackground);
        }
        pane_->setItem(r, c, item);
    };
    if (extra != 0) {
        set(0, 0, FromView(kTextRecordError), true);
        set(0, 5, ErrorText(record->decoded, -1), true);
    }
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int r = static_cast<int>(c) + extra;
        const FieldSpec& field = fields[static_cast<std::size_t>(columns[c].field)];
        const std::int64_t offset = record->decoded.offsets[c];
        const bool failed = record->decoded.states[c] == ValueState::Failed;
        const bool absent = record->decoded.states[c] == ValueState::Absent;
        set(r, 0, FromUtf8(columns[c].name), failed);
        set(r, 1, absent ? QString() : QString::number(offset + 1), failed);
        set(r, 2, QString::number(field.length), failed);
        std::string hex;
        // The bytes are shown only when the item lies wholly within the record: offset 78 with
        // length 4 needs 82 bytes, so in a record of 80 the cell stays blank. At most the first 64
        // bytes of a long item are written out.
        if (!absent && offset >= 0 &&
            offset + field.length <= static_cast<std::int64_t>(record->bytes.size())) {
            AppendHex(
                std::string_view(record->bytes)
                    .substr(static_cast<std::size_t>(offset),
                            static_cast<std::size_t>(std::min<std::int64_t>(field.length, 64))),
                hex);
        }
        set(r, 3, FromUtf8(hex), failed);
        set(r, 4, FromUtf8(record->decoded.values[c]), failed);
        set(r, 5, ErrorText(record->decoded, static_cast<int>(c)), failed);
        // Offset and length travel with the row's first cell so that MarkItem can find the bytes
        // without the record; -1 means that there is nothing to mark.
        pane_->item(r, 0)->setData(Qt::UserRole,
                                   QVariant::fromValue<qlonglong>(absent ? -1 : offset));
        pane_->item(r, 0)->setData(Qt::UserRole + 1, QVariant::fromValue<qlonglong>(field.length));
    }
    pane_->resizeColumnsToContents();
    hex_->setPlainText(HexDumpText(record->bytes));
}

// The row of the record's own errors carries no offset or length, which both read as 0; the check
// on the length keeps it from marking the first byte.
void DataView::MarkItem(int paneRow) {
    QList<QTextEdit::ExtraSelection> marks;
    const QTableWidgetItem* item = paneRow >= 0 ? pane_->item(paneRow, 0) : nullptr;
    const qlonglong offset = item != nullptr ? item->data(Qt::UserRole).toLongLong() : -1;
    const qlonglong length = item != nullptr ? item->data(Qt::UserRole + 1).toLongLong() : 0;
    if (offset >= 0 && length > 0) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(kMarkedBytes);
        QTextCursor cursor(hex_->document());
        // The document counts a closing paragraph mark, so the last valid position is one less.
        // Both ends are held to it because setPosition refuses a position beyond the text.
        const int size = hex_->document()->characterCount() - 1;
        cursor.setPosition(std::min(HexDumpPosition(offset, false), size));
        // For offset 16 and length 4 the mark runs from 69 to 80, just the eleven characters of
        // four bytes. An item that goes on to the next line also has that line's offset marked.
        cursor.setPosition(std::min(HexDumpPosition(offset + length, true), size),
                           QTextCursor::KeepAnchor);
        mark.cursor = cursor;
        marks << mark;
        // A second cursor without a selection scrolls to the start of the item; the marked one
        // would lay the selection's colour over the mark.
        QTextCursor at(hex_->document());
        at.setPosition(std::min(HexDumpPosition(offset, false), size));
        hex_->setTextCursor(at);
        hex_->ensureCursorVisible();
    }
    // Set even when the list is empty, since that is what removes the mark of the item before.
    hex_->setExtraSelections(marks);
}

void DataView::CopySelection() {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) {
        return;
    }
    // selectedRows does not promise the order of the table, so the rows are sorted to be copied as
    // they are seen.
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(DataRowsAsTabText(*model_, rows));
}

// Writes all records of the file, not just the page, and does not wait for the index. It returns
// true only when the finished file stands under the chosen name.
bool DataView::Save(SaveFormat format) {
    if (!model_->IsOpen()) {
        return false;
    }
    const bool csv = format == SaveFormat::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
    SaveDialogRequest request;
    request.title = FromView(csv ? kTitleSaveCsv : kTitleSaveJson);
    request.filter = csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("JSON Lines (*.jsonl)");
    request.defaultExt = suffix;
    const QFileInfo data(path_->text());
    // Only the last extension is replaced: CUST.01.dat suggests CUST.01.csv.
    request.initialPath = data.path() + u'/' + data.completeBaseName() + u'.' + suffix;
    const QString path = Dialogs().ShowSaveDialog(this, request);
    if (path.isEmpty()) {
        return false;
    }
    // Written beside the target and renamed when complete: a cancelled or failed save leaves
    // no half file under the name.
    const std::string target = QFile::encodeName(path).toStdString();
    const std::string part = target + ".part";
    const RecordDecoder& shown = *model_->Decoder();
    // Takes the layout from the decoder on show rather than layout_, so the columns are those of
    // the table. Decoder, file and reader are its own because the table may repaint during the
    // save and read through the model's.
    RecordDecoder::Made made = RecordDecoder::Make(shown.Layout(), ChosenOptions());
    DataFile file;
    QString failure = DecoderRefusalCaption(made.refusal);
    if (failure.isEmpty() && !file.Open(model_->Path()).empty()) {
        failure = DataFileErrorCaption(file.ErrorNumber());
    }
    // From here on each step fills failure only while it is empty, so the user is told the first
    // cause. errno is read directly after the call that set it, before anything else can change
    // it.
    std::FILE* out = failure.isEmpty() ? std::fopen(part.c_str(), "wb") : nullptr;
    if (failure.isEmpty() && out == nullptr) {
        failure = SaveErrorCaption(errno);
    }
    bool complete = false;
    if (out != nullptr) {
        RecordDecoder& decoder = *made.decoder;
        RecordReader reader(file, model_->Format(), decoder.Layout().recordLength,
                            DigitBytesOf(decoder.Conventions().encoding).space);
        QProgressDialog progress(FromView(kTextSaving), FromView(kTextCancel), 0, 1000, this);
        progress.setObjectName(QStringLiteral("DataSaveProgress"));
        // Events are handled during the loop, so the dialog must block this window and its owner;
        // otherwise another file could be opened while shown is still in use.
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(500);
        std::string chunk = csv ? FormatDecodedCsvHeader(decoder, true) : std::string();
        DecodedRecord record;
        const std::int64_t size = std::max<std::int64_t>(1, file.Size());
        RecordReader::Status status;
        bool cancelled = false;
        while ((status = reader.Next()) == RecordReader::Status::Record) {
            decoder.Decode(reader.Bytes(), record);
            if (reader.Issue()) {
                record.errors.insert(record.errors.begin(), RecordError(reader.Issue()));
            }
            if (csv) {
                AppendDecodedCsvRow(decoder, reader.Number(), record, true, chunk);
            } else {
                AppendDecodedJsonLine(decoder, reader.Number(), reader.Offset(), record, chunk);
            }
            // Text is gathered to 64 KB before it is written, which also sets how often the bar
            // moves and a cancel is noticed.
            if (chunk.size() >= (1 << 16)) {
                if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
                    failure = SaveErrorCaption(errno);
                    break;
                }
                chunk.clear();
                progress.setValue(static_cast<int>(reader.Offset() * 1000 / size));
                QApplication::processEvents();
                if (progress.wasCanceled()) {
                    cancelled = true;
                    break;
                }
            }
        }
        if (status == RecordReader::Status::Failed && failure.isEmpty()) {
            // A file that cannot be read to its end is not saved as if it had been.
            failure = RecordProblemCaption(reader.Issue());
        }
        // The rest below 64 KB, or the whole text of a small file, is written here. An empty rest
        // passes, as both sides of the comparison are then 0.
        if (failure.isEmpty() && !cancelled &&
            std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
            failure = SaveErrorCaption(errno);
        }
        // fclose writes out what the library still buffers, so a full disk may show only now. It
        // stands first in the condition so that the file is closed after a failure or a cancel
        // too.
        if (std::fclose(out) != 0 && failure.isEmpty()) {
            failure = SaveErrorCaption(errno);
        }
        progress.setValue(1000);
        complete = failure.isEmpty() && !cancelled;
        // The rename comes after the close, when the bytes have been handed over in full. If it
        // fails, the part file is removed below like that of any other save that did not finish.
        if (complete && std::rename(part.c_str(), target.c_str()) != 0) {
            failure = SaveErrorCaption(errno);
            complete = false;
        }
        if (!complete) {
            std::remove(part.c_str());
        }
        // A cancel is the user's own wish, so it ends without a message.
        if (cancelled) {
            return false;
        }
    }
    if (!failure.isEmpty()) {
        Dialogs().ShowMessage(this, FromView(kTextSaveFailed) + QStringLiteral("\r\n") + failure,
                              MessageIcon::Warning, MessageButtons::Ok);
    }
    return complete;
}

} // namespace zembro
