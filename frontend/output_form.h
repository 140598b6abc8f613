// Output_form: the results, on the right of the main window. At the top the
// plain answer of the run on view (summary.h); below it, in tabs, the wave
// cycle as a chart, the report OUTDATA as SHRBATCH wrote it, the run's line
// of the table SEDOUT (name, value, unit, meaning) and the comparison of the
// methods; at the bottom the runs table (every run of this and earlier
// sessions; a click shows a run again and puts its inputs back into the
// form). The three parts share the height by an adjustable split.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "run_history.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextBrowser;

namespace shoalrun {

class Compare_view;
class Cycle_chart;

// A report line with its indentation reduced: seven leading blanks are
// dropped, else three; any other line is kept.
QString reduceReportLine(const QString& line);

// A table name as shown: USTCS1 -> U*cs1, QS -> Qs, UB -> Ub, AB -> Ab,
// FCWS -> Fcws, Z0 -> Zo, Z0C -> Zoc; others unchanged.
QString displayName(const QString& name);

// The lines "name value" of a slot, from its second name to its count, each
// name padded to six characters, joined by CR LF.
QString tableBoxText(const TableSlot& slot);

// What a name of the table (as shown) means and its unit; empty for a name
// the table does not have.
struct TableName {
    QString meaning;
    QString unit;
};
TableName tableNameInfo(const QString& shownName);

// Why a value of the table is zero for this run, where it is zero because it
// does not apply (then the table shows "–"); empty where a zero is a result.
QString zeroReason(const QString& shownName, const RunInput& input, const RunResult& result);

// Short names of the transport methods (IP1) and friction methods (IP2).
QString methodName(int method);
QString frictionName(int frictionMethod);

// The column titles of the runs table.
QStringList runTableColumns();
// A run's cells in the runs table, in the order of runTableColumns().
QStringList runTableCells(const RunRecord& run);

// The caption of a saved chart: the run, its method and its inputs.
QString chartCaption(const RunRecord& run);

class Output_form : public QWidget {
    Q_OBJECT

public:
    explicit Output_form(QWidget* parent = nullptr);

    // Reads folder/OUTDATA into the report text; on failure shows the error box,
    // leaves the report text empty and returns false.
    bool readReport(const QString& folder);
    // Reads folder/SEDOUT into slot 1 or 2; on failure shows the error box
    // (unless quiet) and returns false.
    bool readTable(const QString& folder, int slot, bool quiet = false);
    // Puts the texts into the boxes, shows the results and places the caret.
    void showResults();

    // Adds a calculation at the top of the runs table and shows it.
    void addRun(const RunRecord& run);
    // Adds runs of an earlier session or of a file at the top of the table
    // without showing them; they count as saved.
    void addKeptRuns(const QList<RunRecord>& runs);
    // Shows a calculation again: its summary, report, table line and chart.
    // index 0 is the first calculation (the table's last line).
    void showRun(int index);
    const QList<RunRecord>& runs() const { return runs_; }
    int shownRun() const { return shownRun_; }
    // The line of the runs table that shows a calculation (newest first).
    int tableRowOf(int index) const { return static_cast<int>(runs_.size()) - 1 - index; }
    // The calculations chosen in the runs table, oldest first.
    QList<int> selectedRuns() const;
    // Whether a run of this session has been computed since the last save.
    bool hasUnsavedRuns() const { return unsaved_; }

    // The folder in which INDATA, OUTDATA and SEDOUT are written and the runs kept.
    void setWorkingFolder(const QString& folder);

    // Shows the comparison of the methods for a sea.
    void showComparison(const RunInput& input);

    void b_saveChart_Click();
    void b_exportChart_Click();
    // Saves all runs, or only those chosen in the table.
    void saveResults(bool selectedOnly);

    // The report as read, with CR LF line ends.
    const QString& reportText() const { return reportText_; }
    const TableSlot& tableSlot(int slot) const { return slots_[slot - 1]; }
    // The table box's names and values as tableBoxText gives them, LF line ends.
    QString shownTableText() const;
    // The summary as shown, as plain text.
    QString summaryText() const;

    QTextBrowser* t_summary;
    QTabWidget* tabs;
    QPlainTextEdit* t_report;
    QTableWidget* t_table;
    Cycle_chart* chart;
    QPushButton* b_saveChart;
    QPushButton* b_exportChart;
    Compare_view* compare;
    // The runs panel: the runs table, its save button and the working folder.
    QWidget* runsPanel;
    QLabel* l_runs;
    QTableWidget* t_runs;
    QPushButton* b_saveResults;
    QLabel* l_folder;

    // The tabs' places.
    static constexpr int kCycleTab = 0, kReportTab = 1, kTableTab = 2, kCompareTab = 3;

signals:
    // A run was chosen in the runs table (index as in runs()).
    void runChosen(int index);

private:
    void fillTable(const RunRecord* run);
    void showChartOf(RunRecord& run);
    void onRunSelected();
    void insertRow(const RunRecord& run);

    QString reportText_;
    std::array<TableSlot, 2> slots_;
    QList<RunRecord> runs_;
    int shownRun_ = -1;
    bool selecting_ = false;
    bool unsaved_ = false;
    QString workingFolder_;
};

}  // namespace shoalrun
