// The numbers of a computed run as the front end keeps and exports them: the
// run's row of every input and result column of the field table at full
// precision (the columns of the command line's CSV), the wave cycle as rows
// of samples, and the cycle in the form the chart draws.
#pragma once

#include <QByteArray>
#include <QString>

#include "cycle_data.h"
#include "shoalrun/cycle.h"
#include "shoalrun/run.h"

namespace shoalrun {

// The shortest decimal text that reads back as the same double ("nan" for a
// value that is not a number).
QString fullPrecisionText(double value);

// The header line and the one row of a run: "line", then every field of the
// field table in its order; result numbers of a run that was not computed
// are empty cells. Lines end with LF.
QByteArray runRowCsv(const RunInput& input, const RunResult& result, qint64 line = 2);

// The wave cycle of a run as CSV: the columns of cycleColumns(), one row per
// sample (a run without samples gets one row with its status alone).
QByteArray cycleCsv(const WaveCycle& cycle, int runNumber, qint64 line = 2);

// The cycle as the chart takes it.
CycleRun cycleRunOf(const WaveCycle& cycle, int runNumber, qint64 line = 2);

}  // namespace shoalrun
