/*
 * Shows a count's report as a sortable, filterable table in a window of its own, and copies or
 * saves it. A report arrives ready, or as a builder that runs when the window is shown or its rows
 * are needed. The model turns rows into cells, the proxy filters and sorts them, and the table
 * displays the proxy, so row numbers must be mapped whenever code crosses between table and
 * report. Choosing a row emits its source line, and FollowSourceLine moves the current row the
 * other way, with following_ raised so that the move is not reported back as a choice.
 */
#include "window/LayoutView.h"

#include "engine/LayoutExport.h"
#include "platform/SourceEncoding.h"
#include "platform/TextFile.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"
#include "window/LayoutTexts.h"
#include "window/TableCommands.h"
#include "window/WindowTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace zembro {

namespace {

// The view's own texts.
constexpr std::u16string_view kTitleSaveCsv = u"レイアウトをCSVで保存";
constexpr std::u16string_view kTitleSaveJson = u"レイアウトをJSONで保存";
constexpr std::u16string_view kTextSaveFailed = u"レイアウトを保存できませんでした。";
constexpr std::u16string_view kTextPasted = u"貼り付けたﾃｷｽﾄ";
constexpr std::u16string_view kTextFile = u"ﾌｧｲﾙ: ";
constexpr std::u16string_view kTextRules = u"規則: ";
constexpr std::u16string_view kTextEntries = u" 項目";
constexpr std::u16string_view kTextTotal = u"合計 ";
constexpr std::u16string_view kTextStale =
    u"ﾃｷｽﾄが変更されたため、このﾚｲｱｳﾄは古くなっています。「開始」で数え直してください。";
constexpr std::u16string_view kTextFilter = u"絞り込み(&F):";
constexpr std::u16string_view kTextFilterHint = u"項目名など（Ctrl+F）";
constexpr std::u16string_view kTextUseCompilerRules = u"ｺﾝﾊﾟｲﾗと同じ規則で数え直す";

// Marks: an entry left unsized, one whose size may be wrong, one that is not counted.
const QColor kUnsizedBackground(255, 214, 214);
const QColor kDoubtBackground(255, 244, 204);
const QColor kNotCountedText(110, 110, 110);
const QColor kStaleText(160, 160, 160);

// The table shows every export column but the file's.
LayoutColumn ColumnOf(int section) {
    // Export column 0 is the one left out, so section 0 is column 1 and the last section,
    // kLayoutColumnCount - 2, is the last export column.
    return static_cast<LayoutColumn>(section + 1);
}

// The columns listed here are aligned to the right and sorted by value; the others are aligned to
// the left and sorted as text.
bool IsNumberColumn(LayoutColumn column) {
    switch (column) {
    case LayoutColumn::Line:
    case LayoutColumn::Level:
    case LayoutColumn::Position:
    case LayoutColumn::Length:
    case LayoutColumn::End:
    case LayoutColumn::Occurs:
    case LayoutColumn::Total:
        return true;
    default:
        return false;
    }
}

} // namespace

// Groups, condition names and RENAMES entries may lack a length without being marked. The model
// gives unsized rows a background of their own and does not grey their text when they are not
// counted.
bool IsUnsized(const LayoutRow& row) {
    return !row.length &&
           (row.kind == LayoutRowKind::Elementary || row.kind == LayoutRowKind::Redefines);
}

LayoutModel::LayoutModel(QObject* parent) : QAbstractTableModel(parent) {}

void LayoutModel::SetStale(bool stale) {
    if (stale == stale_) {
        return;
    }
    stale_ = stale;
    // The last index needs at least one row, so an empty model announces nothing. The foreground
    // is the only role whose value depends on the flag.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::ForegroundRole});
    }
}

// Builds a row's search text when the filter first needs it and keeps it, so that typing does not
// format every cell again at each key. Each displayed cell is trimmed and followed by a tab: cells
// AB and 12 cannot be found by searching for B1. The reference holds until the next SetReport.
const QString& LayoutModel::RowSearchText(int row) const {
    // A size mismatch is the sign of a new report. SetReport therefore has to empty the cache, or
    // a report with the same number of rows would keep the old texts.
    if (searchText_.size() != report_.rows.size()) {
        searchText_.assign(report_.rows.size(), QString());
    }
    QString& text = searchText_[static_cast<std::size_t>(row)];
    // Empty means not built yet; a built text holds at least its tabs.
    if (text.isEmpty()) {
        for (int column = 0; column < columnCount(); ++column) {
            text += data(index(row, column)).toString().trimmed() + u'\t';
        }
    }
    return text;
}

void LayoutModel::SetReport(CountReport report) {
    // Everything data reads is replaced between beginResetModel and endResetModel, so no view can
    // combine new rows with the old depths.
    beginResetModel();
    stale_ = false;
    searchText_.clear();
    report_ = std::move(report);
    // The depth of each entry: how many open entries of lower levels stand above it.
    depth_.assign(report_.rows.size(), 0);
    // The levels of the entries that enclose the current one, rising from bottom to top. Levels 1,
    // 5, 10, 5 give depths 0, 1, 2, 1: the second 5 removes the 10 and the first 5 before its own
    // depth is taken.
    std::vector<std::int32_t> open;
    for (std::size_t i = 0; i < report_.rows.size(); ++i) {
        const LayoutRow& row = report_.rows[i];
        // A condition name is placed one step below the innermost open entry and is not pushed, so
        // it never encloses the entries after it.
        if (row.kind == LayoutRowKind::Condition) {
            depth_[i] = static_cast<std::uint8_t>(std::min<std::size_t>(open.size(), 255));
            continue;
        }
        while (!open.empty() && open.back() >= row.level) {
            open.pop_back();
        }
        // The depth is kept in one byte and stops at 255; without the limit a deeper entry would
        // wrap round to a small indent.
        depth_[i] = static_cast<std::uint8_t>(std::min<std::size_t>(open.size(), 255));
        open.push_back(row.level);
    }
    endResetModel();
}

void LayoutModel::Clear() {
    SetReport(CountReport{});
}

// A cell has no children: Qt expects a flat table to answer zero rows and columns for a valid
// parent.
int LayoutModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.rows.size());
}

int LayoutModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kLayoutColumnCount - 1);
}

// Serves a cell in three forms: formatted text for display, the plain export text for
// kExportTextRole, and a value to compare for kSortRole. The other roles handled give the tip, the
// colours and the alignment.
QVariant LayoutModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const LayoutRow& row = report_.rows[static_cast<std::size_t>(index.row())];
    const LayoutColumn column = ColumnOf(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        switch (column) {
        case LayoutColumn::Name:
            // Two spaces for each level of depth show the nesting. Sorting uses the bare name and
            // the search text is trimmed, so the indent affects neither.
            return QString(2 * Depth(index.row()), u' ') + FromView(row.name);
        case LayoutColumn::Kind:
            return LayoutKindCaption(row.kind);
        case LayoutColumn::Counted:
            return LayoutCountedCaption(row.counted);
        case LayoutColumn::Note:
            return LayoutNoteCaption(row.notes);
        case LayoutColumn::Position:
        case LayoutColumn::Length:
        case LayoutColumn::End:
        case LayoutColumn::Total: {
            // Grouped as the status box groups the total.
            const QString text = FromView(LayoutFieldText(report_, row, column));
            bool isNumber = false;
            const qlonglong value = text.toLongLong(&isNumber);
            // Text that does not read as a whole number, an empty cell included, is shown as it
            // stands.
            return isNumber ? GroupedNumber(value) : text;
        }
        default:
            return FromView(LayoutFieldText(report_, row, column));
        }
    }
    case kExportTextRole:
        return FromView(LayoutFieldText(report_, row, column));
    case kSortRole: {
        if (IsNumberColumn(column)) {
            bool isNumber = false;
            const qlonglong value =
                FromView(LayoutFieldText(report_, row, column)).toLongLong(&isNumber);
            // A cell without a number gets the smallest value, so it comes first in ascending
            // order. It stays a qlonglong, which lessThan needs to compare the column by value.
            return isNumber ? QVariant(value) : QVariant(std::numeric_limits<qlonglong>::min());
        }
        return column == LayoutColumn::Name ? FromView(row.name) : data(index, Qt::DisplayRole);
    }
    case Qt::ToolTipRole:
        return row.notes.empty() ? QVariant() : QVariant(LayoutNoteCaption(row.notes));
    case Qt::BackgroundRole:
        // Tested before the notes: an unsized row that is counted and has notes would otherwise
        // get the milder doubt colour.
        if (IsUnsized(row)) {
            return kUnsizedBackground;
        }
        if (row.counted && !row.notes.empty()) {
            return kDoubtBackground;
        }
        return {};
    case Qt::ForegroundRole:
        // Staleness overrides the other text colours, so the whole table turns grey at once.
        if (stale_) {
            return kStaleText;
        }
        // An empty QVariant leaves the text in the table's normal colour.
        return row.counted || IsUnsized(row) ? QVariant() : QVariant(kNotCountedText);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(IsNumberColumn(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant LayoutModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount() ||
        (role != Qt::DisplayRole && role != kExportTextRole)) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == kExportTextRole) {
        // The names start with the file's column, which the table does not have, hence the + 1.
        return QString::fromLatin1(kLayoutColumnNames[section + 1]);
    }
    return LayoutColumnCaption(ColumnOf(section));
}

LayoutFilterModel::LayoutFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(LayoutModel::kSortRole);
}

void LayoutFilterModel::SetFilterText(const QString& text) {
    // Trimming first means that a text of blanks filters nothing, and that a trailing space typed
    // between two words does not run the filter again.
    const QString trimmed = text.trimmed();
    if (trimmed == text_) {
        return;
    }
    text_ = trimmed;
    invalidateFilter();
}

bool LayoutFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (text_.isEmpty()) {
        return true;
    }
    // The unchecked cast requires the source model to be a LayoutModel, as the LayoutView
    // constructor sets it.
    const auto* model = static_cast<const LayoutModel*>(sourceModel());
    return model->RowSearchText(sourceRow).contains(text_, Qt::CaseInsensitive);
}

bool LayoutFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(LayoutModel::kSortRole);
    const QVariant b = right.data(LayoutModel::kSortRole);
    // Compared as numbers when both cells carry one; as text, 100 would sort before 20.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        return a.toLongLong() != b.toLongLong() ? a.toLongLong() < b.toLongLong()
                                                : left.row() < right.row();
    }
    const int order = QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    // Equal cells keep the file's order.
    return order != 0 ? order < 0 : left.row() < right.row();
}

QRect ChooseLayoutViewPlace(const QRect& owner, const QRect& sourceBox, QSize wanted,
                            const QRect& room) {
    constexpr int kGap = 8;
    constexpr int kMinWidth = 600;
    constexpr int kMinHeight = 300;
    const int height = std::min(wanted.height(), room.height());
    const int width = std::min(wanted.width(), room.width());
    // QRect's right and bottom are the last pixels inside the rectangle, hence the + 1 here and in
    // the corners below. In a room from 0 to 999, a view 400 high asked for at 800 is moved up to
    // 600.
    const auto clampY = [&](int y, int h) {
        return std::max(room.top(), std::min(y, room.bottom() + 1 - h));
    };
    const auto clampX = [&](int x, int w) {
        return std::max(room.left(), std::min(x, room.right() + 1 - w));
    };
    // Beside an area: to its right or its left where the smallest view fits (the side with
    // more room when the whole width fits on neither), else below or above it.
    const auto beside = [&](const QRect& area) -> std::optional<QRect> {
        // The free pixels on each side after the gap. With the room's right edge at 1919 and the
        // area's at 799, 1112 are left, from 808 to 1919. A negative value means the area reaches
        // past the room on that side.
        const int right = room.right() - (area.right() + kGap);
        const int left = area.left() - kGap - room.left();
        const int below = room.bottom() - (area.bottom() + kGap);
        const int above = area.top() - kGap - room.top();
        // The right side is taken when the whole width fits, or when it has at least the minimum
        // and no less room than the left. For a width of 1100 with 700 free on the right and 900
        // on the left, the view goes left and is 900 wide.
        if (right >= kMinWidth && (right >= width || right >= left)) {
            const int w = std::min(width, right);
            return QRect(area.right() + kGap + 1, clampY(area.top(), height), w, height);
        }
        if (left >= kMinWidth) {
            const int w = std::min(width, left);
            return QRect(area.left() - kGap - w, clampY(area.top(), height), w, height);
        }
        // Here the side with more room wins even if the full height would fit below; a tie goes
        // below.
        if (below >= kMinHeight && below >= above) {
            const int h = std::min(height, below);
            return QRect(clampX(area.left(), width), area.bottom() + kGap + 1, width, h);
        }
        if (above >= kMinHeight) {
            const int h = std::min(height, above);
            return QRect(clampX(area.left(), width), area.top() - kGap - h, width, h);
        }
        return std::nullopt;
    };
    // The whole window is tried first, as a place beside it hides none of it. A place beside the
    // source box alone may cover other parts of the window.
    if (const std::optional<QRect> place = beside(owner)) {
        return *place;
    }
    if (const std::optional<QRect> place = beside(sourceBox)) {
        return *place;
    }
    // No room that leaves the source box free: the corner of the room that covers least of it.
    const QSize size(std::max(width, std::min(kMinWidth, room.width())),
                     std::max(height, std::min(kMinHeight, room.height())));
    const QPoint corners[] = {
        {room.right() + 1 - size.width(), room.top()},
        {room.left(), room.top()},
        {room.right() + 1 - size.width(), room.bottom() + 1 - size.height()},
        {room.left(), room.bottom() + 1 - size.height()},
    };
    QRect best;
    long long bestCover = -1;
    for (const QPoint& corner : corners) {
        const QRect place(corner, size);
        const QRect covered = place.intersected(sourceBox);
        // Widened before multiplying, so that the area is not computed in int.
        const long long cover =
            covered.isEmpty() ? 0 : static_cast<long long>(covered.width()) * covered.height();
        // The strict comparison keeps the earlier corner on a tie, which makes the list an order
        // of preference: top right, top left, bottom right, bottom left. The starting -1 lets the
        // first corner in whatever it covers.
        if (bestCover < 0 || cover < bestCover) {
            best = place;
            bestCover = cover;
        }
    }
    return best;
}

// Takes report row numbers, not table ones, and writes them in the order given. The header has the
// export's column names rather than the Japanese captions, and column 0, the file, is left out.
QString LayoutRowsAsTabText(const CountReport& report, const std::vector<int>& rows) {
    QString text;
    for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
        if (column > 1) {
            text += u'\t';
        }
        text += QString::fromLatin1(kLayoutColumnNames[column]);
    }
    text += u'\n';
    for (const int index : rows) {
        // at throws for a row number outside the report, a negative one included.
        const LayoutRow& row = report.rows.at(static_cast<std::size_t>(index));
        for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
            if (column > 1) {
                text += u'\t';
            }
            text += TabSeparatedField(FromView(
                LayoutSpreadsheetFieldText(report, row, static_cast<LayoutColumn>(column))));
        }
        text += u'\n';
    }
    return text;
}

LayoutTable::LayoutTable(QWidget* parent) : QTableView(parent) {}

void LayoutTable::keyPressEvent(QKeyEvent* event) {
    // Qt's item views answer the copy key by copying the current cell's text. Catching it here
    // lets the view copy whole rows instead.
    if (event == QKeySequence::Copy) {
        emit CopyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Qt::Window makes this child a window of its own, while owner still deletes it.
LayoutView::LayoutView(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("LayoutView"));
    setWindowTitle(CaptionWithoutAccessKey(kCaptionMenuLayout));

    model_ = new LayoutModel(this);
    proxy_ = new LayoutFilterModel(this);
    proxy_->setSourceModel(model_);
    table_ = new LayoutTable(this);
    table_->setObjectName(QStringLiteral("LayoutTable"));
    // Setting the model creates the table's selection model, so the connection to selectionModel()
    // below must come after this line. Another setModel call would replace that object, and the
    // connection would be lost.
    table_->setModel(proxy_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setWordWrap(false);
    table_->setAlternatingRowColors(false);
    table_->verticalHeader()->hide();
    // Fixed row heights: the view then never measures the rows of a long layout.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    // A click on a header sorts by its column; a second click gives the file's order back.
    table_->horizontalHeader()->setSectionsClickable(true);
    // Connected by hand because Qt's own header sorting only switches between ascending and
    // descending and has no step back to the unsorted order.
    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, &LayoutView::SortBy);
    // Needed besides currentRowChanged below: a click on the row that is already current changes
    // no row, yet it should choose the entry again.
    connect(table_, &QTableView::clicked, this, &LayoutView::ChooseRow);
    connect(table_, &QTableView::activated, this, &LayoutView::ChooseRow);
    // The keyboard moves the current row: the source box follows it as it follows a click.
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!following_) {
                    ChooseRow(current);
                }
            });
    connect(table_, &LayoutTable::CopyRequested, this, &LayoutView::CopySelection);

    auto* buttons = new QHBoxLayout;
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LayoutSummary"));
    summary_->setTextFormat(Qt::PlainText);
    buttons->addWidget(summary_, 1);
    AddTableCommands(
        this, table_, buttons,
        {
            {"LayoutCopy", kCaptionTableCopy, [this] { CopySelection(); }, false},
            {"LayoutSaveCsv", kCaptionTableSaveCsv, [this] { Save(SaveFormat::Csv); }},
            {"LayoutSaveJson", kCaptionTableSaveJson, [this] { Save(SaveFormat::Json); }},
        });

    // Under the classic rules: what the compiler rules would count otherwise, and the switch.
    auto* note = new QHBoxLayout;
    compilerNote_ = new QLabel(this);
    compilerNote_->setObjectName(QStringLiteral("LayoutCompilerNote"));
    compilerNote_->setTextFormat(Qt::PlainText);
    compilerNote_->setWordWrap(true);
    note->addWidget(compilerNote_, 1);
    compilerButton_ = new QPushButton(FromView(kTextUseCompilerRules), this);
    compilerButton_->setObjectName(QStringLiteral("LayoutUseCompilerRules"));
    connect(compilerButton_, &QPushButton::clicked, this, &LayoutView::UseCompilerRules);
    note->addWidget(compilerButton_);

    staleLine_ = new QLabel(FromView(kTextStale), this);
    staleLine_->setObjectName(QStringLiteral("LayoutStale"));
    staleLine_->setTextFormat(Qt::PlainText);
    staleLine_->setWordWrap(true);
    QPalette stalePalette = staleLine_->palette();
    stalePalette.setColor(QPalette::WindowText, QColor(160, 0, 0));
    staleLine_->setPalette(stalePalette);
    staleLine_->hide();

    auto* filterRow = new QHBoxLayout;
    auto* filterLabel = new QLabel(FromView(kTextFilter), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("LayoutFilter"));
    filter_->setPlaceholderText(FromView(kTextFilterHint));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_, 1);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The filter goes first, since the summary reads the number of rows the proxy has kept.
        proxy_->SetFilterText(text);
        ShowSummary();
    });
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addLayout(note);
    layout->addWidget(staleLine_);
    layout->addLayout(filterRow);
    layout->addWidget(table_, 1);
    // Zero hides the note and its button until a count reports a difference.
    SetCompilerNote(0);
    ShowSummary();
}

void LayoutView::ShowReport(CountReport report, const QString& sourceName) {
    // Drops a builder that is still waiting; it would otherwise replace this newer report the next
    // time the window is shown.
    waiting_ = nullptr;
    // A dash stands for text that came from no file; ShowSummary and Save test for it.
    sourceName_ = sourceName.isEmpty() ? QStringLiteral("-") : sourceName;
    model_->SetReport(std::move(report));
    staleLine_->hide();
    // A current row of its own, so that the table taking the focus does not choose the first
    // row and move the source box's selection to it.
    if (model_->rowCount() > 0) {
        following_ = true;
        // NoUpdate makes the row current without selecting it, and following_ stops the change
        // from reaching ChooseRow.
        table_->selectionModel()->setCurrentIndex(proxy_->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
        following_ = false;
    }
    // Widths from the header, the first rows and the last ones only (where the line numbers
    // and the positions are widest): measuring every row of a long layout would cost more
    // than filling the table.
    const QFontMetrics metrics(table_->font());
    const int count = model_->rowCount();
    std::vector<int> sample;
    for (int row = 0; row < std::min(count, 100); ++row) {
        sample.push_back(row);
    }
    // Starts no earlier than row 100, so no row is measured twice: 150 rows are all sampled, while
    // 1000 rows give 0 to 99 and 900 to 999.
    for (int row = std::max(100, count - 100); row < count; ++row) {
        sample.push_back(row);
    }
    // The last column is skipped because it stretches. The others get 16 pixels of margin and stop
    // at 400, so that one long text cannot push the rest out of view.
    for (int column = 0; column < model_->columnCount() - 1; ++column) {
        int width =
            metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
        for (const int row : sample) {
            width = std::max(width, metrics.horizontalAdvance(
                                        model_->data(model_->index(row, column)).toString()));
        }
        table_->setColumnWidth(column, std::min(width + 16, 400));
    }
    ShowSummary();
}

// Puts off the work of building a report until somebody looks at it. A second call replaces a
// builder still waiting, so only the newest is run. Since build may run much later, whatever it
// refers to has to remain valid until then.
void LayoutView::ShowReportLater(ReportBuilder build, const QString& sourceName) {
    staleWhenBuilt_ = false;
    staleLine_->hide();
    waiting_ = std::move(build);
    waitingName_ = sourceName;
    if (isVisible()) {
        BuildWaitingReport();
    }
}

void LayoutView::BuildWaitingReport() {
    if (!waiting_) {
        return;
    }
    // Taken out and cleared before it runs, so that a call that comes back here during the build
    // finds nothing waiting. The explicit nullptr is needed because a moved-from std::function has
    // no guaranteed state.
    const ReportBuilder build = std::move(waiting_);
    waiting_ = nullptr;
    const bool stale = staleWhenBuilt_;
    staleWhenBuilt_ = false;
    ShowReport(build(), waitingName_);
    // Applied after ShowReport, which resets the model's stale flag and hides the line.
    if (stale) {
        MarkStale();
    }
}

void LayoutView::showEvent(QShowEvent* event) {
    // Done here rather than in Open, so that any way of showing the window builds the waiting
    // report.
    BuildWaitingReport();
    QWidget::showEvent(event);
}

void LayoutView::Clear() {
    waiting_ = nullptr;
    staleWhenBuilt_ = false;
    sourceName_ = QStringLiteral("-");
    model_->Clear();
    staleLine_->hide();
    SetCompilerNote(0);
    ShowSummary();
}

void LayoutView::MarkStale() {
    if (waiting_) {
        // Made from its count's own text when it is looked at, and shown stale then.
        staleWhenBuilt_ = true;
        staleLine_->show();
        return;
    }
    // An empty table has nothing that could be out of date, so no line is shown.
    if (model_->Report().rows.empty()) {
        return;
    }
    model_->SetStale(true);
    staleLine_->show();
}

void LayoutView::SetCompilerNote(std::int64_t countedOtherwise) {
    compilerNote_->setText(CompilerRulesNote(countedOtherwise));
    compilerNote_->setVisible(countedOtherwise > 0);
    compilerButton_->setVisible(countedOtherwise > 0);
}

void LayoutView::ShowSummary() {
    // The source, the rules, the entries (those the filter keeps, of all) and the total.
    const CountReport& report = model_->Report();
    QString entries = GroupedNumber(static_cast<std::int64_t>(report.rows.size()));
    // The counts differ only when the filter hides rows: 12 kept of 1500 reads 12/1,500.
    if (proxy_->rowCount() != model_->rowCount()) {
        entries = GroupedNumber(proxy_->rowCount()) + u'/' + entries;
    }
    const QString source = sourceName_ == QStringLiteral("-") ? FromView(kTextPasted)
                                                              : FromView(kTextFile) + sourceName_;
    // The total is the whole report's, whatever the filter hides.
    summary_->setText(source + QStringLiteral("   ") + FromView(kTextRules) +
                      LayoutRulesCaption(LayoutRulesName(report.rules)) + QStringLiteral("   ") +
                      entries + FromView(kTextEntries) + QStringLiteral("   ") +
                      FromView(kTextTotal) + GroupedNumber(report.walkTotal) +
                      QStringLiteral(" Byte"));
}

void LayoutView::SortBy(int column) {
    QHeaderView* header = table_->horizontalHeader();
    if (column == sortedColumn_) {
        sortedColumn_ = -1;
        // QSortFilterProxyModel takes column -1 as no sorting and returns to the source model's
        // order.
        proxy_->sort(-1);
        header->setSortIndicatorShown(false);
        return;
    }
    sortedColumn_ = column;
    proxy_->sort(column, Qt::AscendingOrder);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, Qt::AscendingOrder);
}

// Builds a waiting report first, so that modelRow refers to the rows about to be shown. The result
// is invalid for a row the filter hides.
QModelIndex LayoutView::TableIndex(int modelRow, int column) {
    BuildWaitingReport();
    return proxy_->mapFromSource(model_->index(modelRow, column));
}

// Gives a report row, whatever the sorting and the filter, or -1 when the table has no current
// row.
int LayoutView::CurrentModelRow() const {
    const QModelIndex current = proxy_->mapToSource(table_->currentIndex());
    return current.isValid() ? current.row() : -1;
}

void LayoutView::FollowSourceLine(std::int32_t textLine) {
    // A waiting report stays unbuilt, as following the caret would bring on the very work that was
    // put off. A stale one has line numbers that may no longer match the text.
    if (waiting_ || model_->IsStale() || model_->rowCount() == 0) {
        return;
    }
    const std::vector<LayoutRow>& rows = model_->Report().rows;
    const int current = CurrentModelRow();
    if (current >= 0 && rows[static_cast<std::size_t>(current)].line == textLine) {
        return; // several entries on one line: the one chosen stays
    }
    // The last entry that starts on or before the line: the entry the caret stands in.
    const auto after =
        std::upper_bound(rows.begin(), rows.end(), textLine,
                         [](std::int32_t line, const LayoutRow& row) { return line < row.line; });
    if (after == rows.begin()) {
        return;
    }
    const QModelIndex index = TableIndex(static_cast<int>(after - rows.begin()) - 1, 0);
    if (!index.isValid()) {
        return; // filtered out
    }
    // Without the flag, currentRowChanged would call ChooseRow and send the entry's line back
    // while the caret is being followed.
    following_ = true;
    table_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    table_->scrollTo(index);
    following_ = false;
}

void LayoutView::Open() {
    // The place is computed on the first call only; later calls leave the window where the user
    // put it.
    if (!placed_) {
        placed_ = true;
        // Beside the main window, as tall as it, where it covers nothing of it.
        const QWidget* owner = parentWidget();
        const QRect frame = owner != nullptr ? owner->frameGeometry() : QRect(0, 0, 600, 400);
        // Wide enough for every column but the note's, which takes what the screen leaves.
        const QSize wanted(std::max(2 * frame.width(), 1100), std::max(frame.height(), 400));
        const QScreen* screen = owner != nullptr ? owner->screen() : nullptr;
        // Without a screen to ask, a room twice the wanted size stands in, so that the placing
        // still has an area to work in.
        const QRect room =
            screen != nullptr ? screen->availableGeometry() : QRect(frame.topLeft(), wanted * 2);
        // When no avoided_ is set, the whole frame serves for both areas, and the second attempt
        // in ChooseLayoutViewPlace repeats the first.
        const QRect avoided = avoided_ ? avoided_() : frame;
        const QRect place = ChooseLayoutViewPlace(frame, avoided, wanted, room);
        resize(place.size());
        move(place.topLeft());
    }
    show();
    raise();
    activateWindow();
}

void LayoutView::ChooseRow(const QModelIndex& index) {
    // A stale layout's lines are not the text's: a click does nothing.
    const QModelIndex row = proxy_->mapToSource(index);
    if (model_->IsStale() || !row.isValid() || row.row() >= model_->rowCount()) {
        return;
    }
    const LayoutRow& chosen = model_->Report().rows[static_cast<std::size_t>(row.row())];
    emit EntryChosen(chosen.line); // a copied entry's is the line of its COPY statement
    emit EntryOriginChosen(FromView(chosen.copybook), chosen.copybookLine);
}

void LayoutView::CopySelection() {
    BuildWaitingReport();
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(proxy_->mapToSource(index).row());
    }
    if (rows.empty()) {
        return;
    }
    // Puts the rows in the report's order, however the table is sorted and in whatever order they
    // were selected.
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(LayoutRowsAsTabText(model_->Report(), rows));
}

// Writes the whole report in its own order; the filter and the sorting do not affect the file.
void LayoutView::Save(SaveFormat format) {
    BuildWaitingReport();
    const bool csv = format == SaveFormat::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
    SaveDialogRequest request;
    request.title = FromView(csv ? kTitleSaveCsv : kTitleSaveJson);
    request.filter = csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("JSON Lines (*.jsonl)");
    request.defaultExt = suffix;
    const QFileInfo source(sourceName_);
    // Proposes a name beside the source: /data/REC.cpy gives /data/REC.csv. completeBaseName drops
    // only the last suffix, so REC.v2.cpy gives REC.v2.csv.
    request.initialPath = sourceName_ == QStringLiteral("-")
                              ? QStringLiteral("layout.") + suffix
                              : source.path() + u'/' + source.completeBaseName() + u'.' + suffix;
    const QString path = Dialogs().ShowSaveDialog(this, request);
    if (path.isEmpty()) {
        return;
    }
    // Both formats are given the source's name, which the table and the copied text leave out; for
    // pasted text it is the dash.
    const std::string file = sourceName_.toStdString();
    const CountReport& report = model_->Report();
    // The CSV starts with a UTF-8 byte order mark: a spreadsheet on a Japanese desktop then
    // reads it as UTF-8, not as code page 932.
    const std::string bytes = csv ? std::string(platform::kUtf8Mark) + FormatLayoutCsvHeader() +
                                        FormatLayoutCsvRows(report, file, CsvReader::Spreadsheet)
                                  : FormatLayoutJsonLine(report, file);
    if (const platform::FileError error =
            platform::ReplaceWholeFile(QFile::encodeName(path).toStdString(), bytes)) {
        Dialogs().ShowMessage(this,
                              FromView(kTextSaveFailed) + QStringLiteral("\r\n") +
                                  QString::fromStdString(error.message),
                              MessageIcon::Warning, MessageButtons::Ok);
    }
}

} // namespace zembro
