// Output_form: the results window. It shows the report OUTDATA with its
// indentation reduced and the run's values of the table SEDOUT, and beside
// them the wave cycle of the run as a chart, the table of every calculation
// since the front end was started (a click shows that run again), the
// buttons that save the chart and the results, and the working folder.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "run_history.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace shoalrun {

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

// The text of the abbreviations box: nine lines of a name, a tab and its
// meaning.
QString abbreviationsText();

// Short names of the transport methods (IP1) and friction methods (IP2).
QString methodName(int method);
QString frictionName(int frictionMethod);

// The column titles of the runs table.
QStringList runTableColumns();
// A run's cells in the runs table, in the order of runTableColumns().
QStringList runTableCells(const RunRecord& run);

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
    // Puts the texts into the boxes, shows the window and places the caret.
    void showResults();

    // Adds a calculation at the top of the runs table and shows it.
    void addRun(const RunRecord& run);
    // Shows a calculation again: its report, its table line and its chart.
    // index 0 is the first calculation (the table's last line).
    void showRun(int index);
    const QList<RunRecord>& runs() const { return runs_; }
    int shownRun() const { return shownRun_; }
    // The line of the runs table that shows a calculation (newest first).
    int tableRowOf(int index) const { return static_cast<int>(runs_.size()) - 1 - index; }

    // The folder in which INDATA, OUTDATA and SEDOUT are written and the runs kept.
    void setWorkingFolder(const QString& folder);

    void b_saveChart_Click();
    void b_saveResults_Click();

    // The part added to the right of the designed window.
    static constexpr int kPanelWidthTwips = 8400;

    // The report as read, with CR LF line ends.
    const QString& reportText() const { return reportText_; }
    const TableSlot& tableSlot(int slot) const { return slots_[slot - 1]; }

    std::array<QPlainTextEdit*, 3> t_output{};
    std::array<QLabel*, 3> Label1{};
    QPushButton* b_abbreviations;
    QWidget* panel;
    Cycle_chart* chart;
    QPushButton* b_saveChart;
    QPushButton* b_saveResults;
    QLabel* l_runs;
    QTableWidget* t_runs;
    QLabel* l_folder;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void b_abbreviations_Click();
    void applySizeRules();
    void makeFullHeight();
    void fitFrame();
    void showChartOf(const RunRecord& run);
    void onRunSelected();

    QString reportText_;
    std::array<TableSlot, 2> slots_;
    bool adjusting_ = false;
    QList<RunRecord> runs_;
    int shownRun_ = -1;
    bool selecting_ = false;
    int normalWidth_ = 0;
    bool frameFitted_ = false;
    QString workingFolder_;
};

}  // namespace shoalrun
