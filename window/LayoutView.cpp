#include "window/LayoutView.h"

#include "engine/LayoutExport.h"
#include "platform/TextFile.h"
#include "ui/DialogSeam.h"
#include "ui/QtText.h"
#include "window/WindowTexts.h"

#include <QAction>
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
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <string_view>

namespace zembro {

namespace {

// The view's own texts.
constexpr std::u16string_view kTextCopy = u"コピー(&C)";
constexpr std::u16string_view kTextSaveCsv = u"CSVで保存(&S)...";
constexpr std::u16string_view kTextSaveJson = u"JSONで保存(&J)...";
constexpr std::u16string_view kTitleSaveCsv = u"レイアウトをCSVで保存";
constexpr std::u16string_view kTitleSaveJson = u"レイアウトをJSONで保存";
constexpr std::u16string_view kTextSaveFailed = u"レイアウトを保存できませんでした。";
constexpr std::u16string_view kTextEntries = u" 項目   合計 ";
constexpr std::u16string_view kTextRules = u" Byte   規則 ";

// Marks: an entry left unsized, one whose size may be wrong, one that is not counted.
const QColor kUnsizedBackground(255, 214, 214);
const QColor kDoubtBackground(255, 244, 204);
const QColor kNotCountedText(110, 110, 110);

// The table shows every export column but the file's.
LayoutColumn ColumnOf(int section) {
    return static_cast<LayoutColumn>(section + 1);
}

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

QString TabField(const QString& text) {
    if (!text.contains(u'\t') && !text.contains(u'"') && !text.contains(u'\r') &&
        !text.contains(u'\n')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The menu caption without its access key: the window's title.
QString LayoutTitle() {
    QString title = FromView(kCaptionMenuLayout);
    const qsizetype key = title.indexOf(QStringLiteral("(&"));
    return key < 0 ? title : title.left(key);
}

} // namespace

bool IsUnsized(const LayoutRow& row) {
    return !row.length &&
           (row.kind == LayoutRowKind::Elementary || row.kind == LayoutRowKind::Redefines);
}

LayoutModel::LayoutModel(QObject* parent) : QAbstractTableModel(parent) {}

void LayoutModel::SetReport(LayoutReport report) {
    beginResetModel();
    report_ = std::move(report);
    // The depth of each entry: how many open entries of lower levels stand above it.
    depth_.assign(report_.rows.size(), 0);
    std::vector<std::int32_t> open;
    for (std::size_t i = 0; i < report_.rows.size(); ++i) {
        const LayoutRow& row = report_.rows[i];
        if (row.kind == LayoutRowKind::Condition) {
            depth_[i] = static_cast<std::uint8_t>(std::min<std::size_t>(open.size(), 255));
            continue;
        }
        while (!open.empty() && open.back() >= row.level) {
            open.pop_back();
        }
        depth_[i] = static_cast<std::uint8_t>(std::min<std::size_t>(open.size(), 255));
        open.push_back(row.level);
    }
    endResetModel();
}

void LayoutModel::Clear() {
    SetReport(LayoutReport{});
}

int LayoutModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(report_.rows.size());
}

int LayoutModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kLayoutColumnCount - 1);
}

QVariant LayoutModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    const LayoutRow& row = report_.rows[static_cast<std::size_t>(index.row())];
    const LayoutColumn column = ColumnOf(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        QString text = FromView(LayoutFieldText(report_, row, column));
        if (column == LayoutColumn::Name) {
            text.prepend(QString(2 * Depth(index.row()), u' '));
        }
        return text;
    }
    case Qt::ToolTipRole:
        return row.note.empty() ? QVariant() : QVariant(FromView(row.note));
    case Qt::BackgroundRole:
        if (IsUnsized(row)) {
            return kUnsizedBackground;
        }
        if (row.counted && !row.note.empty()) {
            return kDoubtBackground;
        }
        return {};
    case Qt::ForegroundRole:
        return row.counted || IsUnsized(row) ? QVariant() : QVariant(kNotCountedText);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(IsNumberColumn(column) ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant LayoutModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return QString::fromLatin1(kLayoutColumnNames[section + 1]);
}

QString LayoutRowsAsTabText(const LayoutReport& report, const std::vector<int>& rows) {
    QString text;
    for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
        if (column > 1) {
            text += u'\t';
        }
        text += QString::fromLatin1(kLayoutColumnNames[column]);
    }
    text += u'\n';
    for (const int index : rows) {
        const LayoutRow& row = report.rows.at(static_cast<std::size_t>(index));
        for (std::size_t column = 1; column < kLayoutColumnCount; ++column) {
            if (column > 1) {
                text += u'\t';
            }
            text += TabField(FromView(
                LayoutSpreadsheetFieldText(report, row, static_cast<LayoutColumn>(column))));
        }
        text += u'\n';
    }
    return text;
}

LayoutTable::LayoutTable(QWidget* parent) : QTableView(parent) {}

void LayoutTable::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        emit CopyRequested();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

LayoutView::LayoutView(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("LayoutView"));
    setWindowTitle(LayoutTitle());

    model_ = new LayoutModel(this);
    table_ = new LayoutTable(this);
    table_->setObjectName(QStringLiteral("LayoutTable"));
    table_->setModel(model_);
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
    connect(table_, &QTableView::clicked, this, &LayoutView::ChooseRow);
    connect(table_, &QTableView::activated, this, &LayoutView::ChooseRow);
    connect(table_, &LayoutTable::CopyRequested, this, &LayoutView::CopySelection);

    const struct {
        const char* name;
        std::u16string_view caption;
        std::function<void()> command;
    } actions[] = {
        {"LayoutCopy", kTextCopy, [this] { CopySelection(); }},
        {"LayoutSaveCsv", kTextSaveCsv, [this] { Save(SaveFormat::Csv); }},
        {"LayoutSaveJson", kTextSaveJson, [this] { Save(SaveFormat::Json); }},
    };
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* buttons = new QHBoxLayout;
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("LayoutSummary"));
    buttons->addWidget(summary_, 1);
    for (const auto& a : actions) {
        auto* action = new QAction(FromView(a.caption), table_);
        action->setObjectName(QString::fromLatin1(a.name));
        connect(action, &QAction::triggered, this, a.command);
        table_->addAction(action);
        if (std::string_view(a.name) != "LayoutCopy") {
            QString caption = FromView(a.caption);
            caption.remove(QStringLiteral("..."));
            auto* button = new QPushButton(caption, this);
            button->setObjectName(QString::fromLatin1(a.name) + QStringLiteral("Button"));
            connect(button, &QPushButton::clicked, this, a.command);
            buttons->addWidget(button);
        }
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(buttons);
    layout->addWidget(table_, 1);
    ShowSummary();
}

void LayoutView::ShowReport(LayoutReport report, const QString& sourceName) {
    waiting_ = nullptr;
    sourceName_ = sourceName.isEmpty() ? QStringLiteral("-") : sourceName;
    model_->SetReport(std::move(report));
    // Widths from the header and the first rows only: measuring every row of a long layout
    // would cost more than filling the table.
    const QFontMetrics metrics(table_->font());
    const int rows = std::min(model_->rowCount(), 100);
    for (int column = 0; column < model_->columnCount() - 1; ++column) {
        int width =
            metrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
        for (int row = 0; row < rows; ++row) {
            width = std::max(width, metrics.horizontalAdvance(
                                        model_->data(model_->index(row, column)).toString()));
        }
        table_->setColumnWidth(column, std::min(width + 16, 400));
    }
    ShowSummary();
}

void LayoutView::ShowReportLater(ReportBuilder build, const QString& sourceName) {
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
    const ReportBuilder build = std::move(waiting_);
    waiting_ = nullptr;
    ShowReport(build(), waitingName_);
}

void LayoutView::showEvent(QShowEvent* event) {
    BuildWaitingReport();
    QWidget::showEvent(event);
}

void LayoutView::Clear() {
    waiting_ = nullptr;
    sourceName_ = QStringLiteral("-");
    model_->Clear();
    ShowSummary();
}

void LayoutView::ShowSummary() {
    const LayoutReport& report = model_->Report();
    summary_->setText(QString::number(report.rows.size()) + FromView(kTextEntries) +
                      QString::number(report.total) + FromView(kTextRules) +
                      QString::fromStdString(report.rules));
}

void LayoutView::Open() {
    if (!placed_) {
        placed_ = true;
        // Beside the main window, as tall as it, on the same screen when there is room.
        const QWidget* owner = parentWidget();
        const QRect frame = owner != nullptr ? owner->frameGeometry() : QRect(0, 0, 600, 400);
        // Wide enough for every column but the note's, which takes what the screen leaves.
        resize(std::max(2 * frame.width(), 1100), std::max(frame.height(), 400));
        QPoint at = frame.topRight() + QPoint(8, 0);
        if (const QScreen* screen = owner != nullptr ? owner->screen() : nullptr) {
            const QRect room = screen->availableGeometry();
            resize(std::min(width(), std::max(room.right() - at.x(), 600)), height());
            at.setX(std::max(room.left(), std::min(at.x(), room.right() - width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - height())));
        }
        move(at);
    }
    show();
    raise();
    activateWindow();
}

void LayoutView::ChooseRow(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= model_->rowCount()) {
        return;
    }
    emit EntryChosen(model_->Report().rows[static_cast<std::size_t>(index.row())].line);
}

void LayoutView::CopySelection() {
    BuildWaitingReport();
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    if (rows.empty()) {
        return;
    }
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(LayoutRowsAsTabText(model_->Report(), rows));
}

void LayoutView::Save(SaveFormat format) {
    BuildWaitingReport();
    const bool csv = format == SaveFormat::Csv;
    const QString suffix = csv ? QStringLiteral("csv") : QStringLiteral("jsonl");
    SaveDialogRequest request;
    request.title = FromView(csv ? kTitleSaveCsv : kTitleSaveJson);
    request.filter = csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("JSON Lines (*.jsonl)");
    request.defaultExt = suffix;
    const QFileInfo source(sourceName_);
    request.initialPath = sourceName_ == QStringLiteral("-")
                              ? QStringLiteral("layout.") + suffix
                              : source.path() + u'/' + source.completeBaseName() + u'.' + suffix;
    const QString path = Dialogs().ShowSaveDialog(this, request);
    if (path.isEmpty()) {
        return;
    }
    const std::string file = sourceName_.toStdString();
    const LayoutReport& report = model_->Report();
    const std::string bytes =
        csv ? FormatLayoutCsvHeader() + FormatLayoutCsvRows(report, file, CsvReader::Spreadsheet)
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
