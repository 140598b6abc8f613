// The calculations of the front end: what each one put in, the files the
// model wrote for it, the run as the library computed it, and the copies of
// those files kept in the working folder (runs/SESSION/run-NNN), so that a
// later run that fails loses nothing and the runs of earlier sessions can be
// opened again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "cycle_data.h"
#include <array>

#include "module1.h"

namespace shoalrun {

// One reading of SEDOUT: the tokens of its first line (names) and of its
// second line (values), at most fifteen each, and the number of tokens of the
// last line split.
struct TableSlot {
    std::array<QString, 15> names;
    std::array<QString, 15> values;
    int count = 0;
};

// The range of the chart's axes for a run, fixed when the run is first
// drawn, so that the run looks the same each time it is shown.
struct AxisRange {
    double timeMax = 0;   // s (1 for a current alone)
    double shearMax = 0;  // m/s; 0: not fixed yet
};

struct RunRecord {
    int runNumber = 0;
    int method = 1;          // IP1
    int frictionMethod = 1;  // IP2
    RunInput input;          // as written to INDATA
    // The files as the programs wrote them; empty when there was none.
    QByteArray indata, outdata, sedout, cycleCsv, runCsv;
    bool outdataRead = false;
    bool sedoutRead = false;
    // The report with its indentation reduced and the run's table cells, as
    // the results window shows them.
    QString reportText;
    TableSlot table;
    // The run as the library computed it from the same INDATA: its values,
    // result and wave cycle (library.problem says why there is none).
    LibraryRun library;
    AxisRange axes;
    QString outcomeNote;      // how the model ended, when not normally
    QString keptFolder;       // where the files are kept; empty if they could not be
    QString session;          // the session folder it is kept in (runs/SESSION)
    // The report is that of a whole file of runs (Open INDATA), which the
    // runs of that file share.
    bool sharedReport = false;
};

// Reads a report file into the text the results show (each line with its
// indentation reduced, CR LF line ends); false when it cannot be read.
bool readReportFile(const QString& path, QString* text);
// Reads the first two lines of a table file SEDOUT (names, values; the names
// as shown, see displayName); false when it cannot be read.
bool readTableFile(const QString& path, TableSlot* slot);

// The runs kept in workingFolder/runs by earlier sessions, oldest first: the
// runs of the files opened in a session (file-N-NAME folders), then each
// run-NNN folder that holds an INDATA, with its report and table as kept and
// the run computed again by the library from its INDATA. `skipSession` (the
// running session) is left out.
QList<RunRecord> keptRuns(const QString& workingFolder, const QString& skipSession = QString());

// The runs of a folder in which SHRBATCH computed an INDATA file of several
// runs (INDATA, OUTDATA, SEDOUT): each run with the batch's report, its own
// line of the batch's table and the run computed by the library. `label`
// names where they come from in the runs table; *problem says why the file
// could not be read to its end, or that only its first kMostRunsOfAFile
// runs are listed.
// At most this many runs of one file are listed (each holds its wave cycle).
constexpr int kMostRunsOfAFile = 2000;
QList<RunRecord> runsOfBatchFolder(const QString& folder, const QString& label, QString* problem = nullptr);

// The highest run number kept in workingFolder/runs, 0 when there is none.
int highestKeptRunNumber(const QString& workingFolder);

// A run read back from the files of a folder (INDATA, OUTDATA, SEDOUT): the
// report and the table as the form shows them, the run computed by the
// library. The form's box values are taken from the library's run values.
RunRecord runFromFolder(const QString& folder);

// Copies the run's files into workingFolder/runs/<session>/run-NNN. True when
// kept; otherwise *error says which file and why.
bool keepRun(RunRecord& record, const QString& workingFolder, const QString& session,
             QString* error);

// The files of a set of runs, as one batch of those runs would have written
// them: the reports one after the other (a file's report once for all its
// runs), the table header once and then each run's line, the CSV header once
// and then each run's rows.
struct CombinedResults {
    QByteArray outdata, sedout, csv;
    QList<int> withoutCsv;  // run numbers whose RUN.csv is missing
};
CombinedResults combineResults(const QList<RunRecord>& runsInOrder);

// The names of the files "Save results…" writes.
inline const char* const kSavedCsvName = "runs.csv";

// Writes OUTDATA, SEDOUT and runs.csv (when there are rows) into `folder`.
// Each file is written beside its target and then put in its place, so that a
// failed write leaves a file that was there as it was. False with *error
// naming the file and the reason at the first failure.
bool writeResults(const QString& folder, const CombinedResults& results, QString* error);

}  // namespace shoalrun
