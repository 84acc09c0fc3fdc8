// The layout view: a window beside the main window with a table of the last count's entries,
// one row per entry of the layout export, every export column but the file's, in Japanese. The
// current row and the source box's selection follow each other; the header sorts, a filter box
// keeps the rows that hold its text; the rows copy as tab-separated text and the whole layout
// saves as CSV or JSON Lines (the export's own names and values). A change of the source box
// after the count marks the view as stale until the next count.
#pragma once

#include "engine/CountReport.h"
#include "engine/Layout.h"

#include <QAbstractTableModel>
#include <QRect>
#include <QSize>
#include <QSortFilterProxyModel>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zembro {

// The export's rows as a table model: nothing is built per row until a view asks for a cell,
// so a layout of 400,000 entries is shown as soon as it is handed over.
class LayoutModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The export's text of a cell (and the export's name of a column in the header), beside
    // the Japanese the view shows.
    static constexpr int kExportTextRole = Qt::UserRole + 1;
    // What a column sorts by: numbers as numbers (an empty cell first), text as text.
    static constexpr int kSortRole = Qt::UserRole + 2;

    explicit LayoutModel(QObject* parent = nullptr);

    void SetReport(CountReport report);
    void Clear();
    const CountReport& Report() const { return report_; }
    // A stale layout (the text changed after its count) is shown greyed.
    void SetStale(bool stale);
    bool IsStale() const { return stale_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How deep a row's entry stands under the records' levels (0 for a record).
    int Depth(int row) const { return depth_[static_cast<std::size_t>(row)]; }
    // Every cell of a row as the view shows it, joined: what the filter looks in.
    const QString& RowSearchText(int row) const;

private:
    CountReport report_;
    std::vector<std::uint8_t> depth_;
    mutable std::vector<QString> searchText_; // made at the first filter
    bool stale_ = false;
};

// The rows the filter keeps (any cell holds its text, in any letter case), in the order the
// header chose (the file's order when none).
class LayoutFilterModel final : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit LayoutFilterModel(QObject* parent = nullptr);
    void SetFilterText(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString text_;
};

// A row the rules gave no size: an elementary entry (or one under a redefinition) without a
// length.
bool IsUnsized(const LayoutRow& row);

// The rows, in the given order, as tab-separated text under a header of the column names (the
// file's left out); one line per row, ended by LF. A field holding a tab, a quote or a line end
// is quoted, so it pastes into a spreadsheet as one cell.
QString LayoutRowsAsTabText(const CountReport& report, const std::vector<int>& rows);

// Where the view opens: beside the main window (owner, its frame) on the side where it fits,
// else beside the source box (sourceBox), else where it covers least of the source box; within
// the screen's room. wanted: the size it would like.
QRect ChooseLayoutViewPlace(const QRect& owner, const QRect& sourceBox, QSize wanted,
                            const QRect& room);

// The table: Ctrl+C copies the selected rows, not only the current cell.
class LayoutTable final : public QTableView {
    Q_OBJECT

public:
    explicit LayoutTable(QWidget* parent);

signals:
    void CopyRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class LayoutView final : public QWidget {
    Q_OBJECT

public:
    enum class SaveFormat { Csv, Json };

    // A window of its own, kept above owner and closed with it.
    explicit LayoutView(QWidget* owner);

    // The layout of the count just made; sourceName is the file the box holds, "-" for pasted
    // text (the export's file column and the name the Save dialog proposes).
    void ShowReport(CountReport report, const QString& sourceName);
    // The layout of a count made while the view was closed, built only when the view is
    // opened or its rows are asked for: a user who never looks at it never pays for it.
    using ReportBuilder = std::function<CountReport()>;
    void ShowReportLater(ReportBuilder build, const QString& sourceName);
    bool HasReportWaiting() const { return static_cast<bool>(waiting_); }
    void Clear();
    // Shows the window beside its owner the first time, then where the user left it.
    void Open();
    // The part of the owner the view should not cover (the source box), in global coordinates.
    void SetAvoidedArea(std::function<QRect()> area) { avoided_ = std::move(area); }

    // The source box's text changed after the count: the layout no longer describes it.
    void MarkStale();
    bool IsStale() const { return model_->IsStale() || staleWhenBuilt_; }
    // The caret of the source box stands on textLine (1-based): the row of the entry there
    // becomes the current one.
    void FollowSourceLine(std::int32_t textLine);
    // Under the classic rules: how many entries the compiler rules count otherwise (0 hides
    // the note and its button).
    void SetCompilerNote(std::int64_t countedOtherwise);

    // The rows of the last count (a layout still waiting is built first).
    LayoutModel& Model() {
        BuildWaitingReport();
        return *model_;
    }
    LayoutTable& Table() {
        BuildWaitingReport();
        return *table_;
    }
    // The table's index of a model row's cell (the header's order and the filter between).
    QModelIndex TableIndex(int modelRow, int column);
    // The model row the table's current row shows; -1 for none.
    int CurrentModelRow() const;

    // The selected rows, as LayoutRowsAsTabText gives them, on the clipboard.
    void CopySelection();
    // Asks for a path through the dialog seam and writes the whole layout there.
    void Save(SaveFormat format);

signals:
    // The user chose an entry: the 1-based line of the counted text on which it starts.
    void EntryChosen(std::int32_t textLine);
    // The same choice: the copybook the entry is written in and its line there (an empty
    // copybook for an entry of the source itself).
    void EntryOriginChosen(const QString& copybook, std::int32_t copybookLine);
    // The user asked to count again under the compiler rules.
    void UseCompilerRules();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseRow(const QModelIndex& index);
    void SortBy(int column);
    void ShowSummary();
    void BuildWaitingReport();

    LayoutModel* model_ = nullptr;
    LayoutFilterModel* proxy_ = nullptr;
    LayoutTable* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* staleLine_ = nullptr;
    QLabel* compilerNote_ = nullptr;
    QPushButton* compilerButton_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QString sourceName_ = QStringLiteral("-");
    ReportBuilder waiting_; // the last count's layout, not built yet
    QString waitingName_;
    std::function<QRect()> avoided_;
    int sortedColumn_ = -1;  // -1: the file's order
    bool following_ = false; // the current row is being set from the source box
    bool placed_ = false;
    bool staleWhenBuilt_ = false; // the text changed while the layout was waiting
};

} // namespace zembro
