// The calculations made since the front end was started: what each one put
// in, the files the programs wrote for it, and the copies of those files kept
// in the working folder, so that a later run that fails loses nothing.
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

struct RunRecord {
    int runNumber = 0;
    int method = 1;          // IP1
    int frictionMethod = 1;  // IP2
    InputValues inputs{};    // as written to INDATA (index 8 in mm)
    // The files as the programs wrote them; empty when there was none.
    QByteArray indata, outdata, sedout, cycleCsv, runCsv;
    bool outdataRead = false;
    bool sedoutRead = false;
    // The report with its indentation reduced and the run's table cells, as
    // the results window shows them.
    QString reportText;
    TableSlot table;
    CycleFile cycle;
    QString cycleProblem;     // why there is no cycle file
    QString runTableProblem;  // why there is no RUN.csv
    QString outcomeNote;      // how the model ended, when not normally
    QString keptFolder;       // where the files are kept; empty if they could not be
};

// The number after "=" on the first report line that holds `label`; empty
// when the report has no such line.
QString reportNumber(const QString& report, const QString& label);

// The phase percentages of a report (bedload only, suspension).
QString bedloadPercent(const QString& report);
QString suspensionPercent(const QString& report);

// Copies the run's files into workingFolder/runs/<session>/run-NNN. True when
// kept; otherwise *error says which file and why.
bool keepRun(RunRecord& record, const QString& workingFolder, const QString& session,
             QString* error);

// The files of a set of runs, as one batch of those runs would have written
// them: the reports one after the other, the table header once and then each
// run's line, the CSV header once and then each run's rows.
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
