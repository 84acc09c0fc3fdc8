// The layout view: a window beside the main window with a table of the last count's entries,
// one row per entry of the layout export, every export column but the file's. A click on a
// row selects the entry's line in the source box; the rows copy as tab-separated text and the
// whole layout saves as CSV or JSON Lines.
#pragma once

#include "engine/Layout.h"

#include <QAbstractTableModel>
#include <QString>
#include <QTableView>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;

namespace zembro {

// The export's rows as a table model: nothing is built per row until a view asks for a cell,
// so a layout of 400,000 entries is shown as soon as it is handed over.
class LayoutModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit LayoutModel(QObject* parent = nullptr);

    void SetReport(LayoutReport report);
    void Clear();
    const LayoutReport& Report() const { return report_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // How deep a row's entry stands under the records' levels (0 for a record).
    int Depth(int row) const { return depth_[static_cast<std::size_t>(row)]; }

private:
    LayoutReport report_;
    std::vector<std::uint8_t> depth_;
};

// A row the rules gave no size: an elementary entry (or one under a redefinition) without a
// length.
bool IsUnsized(const LayoutRow& row);

// The rows, in the given order, as tab-separated text under a header of the column names (the
// file's left out); one line per row, ended by LF. A field holding a tab, a quote or a line end
// is quoted, so it pastes into a spreadsheet as one cell.
QString LayoutRowsAsTabText(const LayoutReport& report, const std::vector<int>& rows);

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
    void ShowReport(LayoutReport report, const QString& sourceName);
    // The layout of a count made while the view was closed, built only when the view is
    // opened or its rows are asked for: a user who never looks at it never pays for it.
    using ReportBuilder = std::function<LayoutReport()>;
    void ShowReportLater(ReportBuilder build, const QString& sourceName);
    bool HasReportWaiting() const { return static_cast<bool>(waiting_); }
    void Clear();
    // Shows the window beside its owner the first time, then where the user left it.
    void Open();

    // The rows of the last count (a layout still waiting is built first).
    LayoutModel& Model() {
        BuildWaitingReport();
        return *model_;
    }
    LayoutTable& Table() {
        BuildWaitingReport();
        return *table_;
    }

    // The selected rows, as LayoutRowsAsTabText gives them, on the clipboard.
    void CopySelection();
    // Asks for a path through the dialog seam and writes the whole layout there.
    void Save(SaveFormat format);

signals:
    // The user chose an entry: the 1-based line of the counted text on which it starts.
    void EntryChosen(std::int32_t textLine);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ChooseRow(const QModelIndex& index);
    void ShowSummary();
    void BuildWaitingReport();

    LayoutModel* model_ = nullptr;
    LayoutTable* table_ = nullptr;
    QLabel* summary_ = nullptr;
    QString sourceName_ = QStringLiteral("-");
    ReportBuilder waiting_; // the last count's layout, not built yet
    QString waitingName_;
    bool placed_ = false;
};

} // namespace zembro
