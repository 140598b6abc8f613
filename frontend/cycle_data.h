// The wave cycle of a run as `shoalrun cycle --format csv` writes it: one row
// per sample of one wave period with the near-bed velocity, the instantaneous
// combined skin-friction shear velocity, the two thresholds of motion and the
// transport phase. The front end reads the file; it computes none of it.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace shoalrun {

// The columns of the cycle file, in the order the command line writes them.
QStringList cycleColumns();

// What the sediment does at a sample.
enum class CyclePhaseKind { None, Bedload, Suspension };

struct CycleSampleRow {
    double time = 0;  // s after the passage of the wave crest
    double velocityAlong = 0;
    double velocityAcross = 0;
    double ustarCombined = 0;
    double ustarCurrent = 0;
    double ustarWave = 0;
    CyclePhaseKind phase = CyclePhaseKind::None;
};

// The rows of one run.
struct CycleRun {
    qint64 line = 0;      // INDATA line of the run
    int runNumber = 0;
    QString status;       // "computed", or what became of the run (then no samples)
    double period = 0;    // s; 0 for a current alone (the samples are then all alike)
    double thresholdBedload = 0;     // USTCR (m/s)
    double thresholdSuspension = 0;  // USTCRS (m/s)
    QList<CycleSampleRow> samples;
};

struct CycleFile {
    QList<CycleRun> runs;
    // Not empty when the text could not be read; it names the file, the line,
    // the column and the value.
    QString error;
};

// Reads the text of a cycle file; `fileName` is the name used in messages.
CycleFile parseCycleCsv(const QByteArray& text, const QString& fileName);
// Reads the file at `path`; a file that cannot be opened gives an error too.
CycleFile readCycleFile(const QString& path);

// A stretch of the wave period spent in one phase.
struct PhaseSpan {
    CyclePhaseKind phase = CyclePhaseKind::None;
    double start = 0;  // s
    double end = 0;    // s
};

// The phases of a run over its whole period (0 .. period), consecutive and
// without gaps. The instant at which the phase changes between two samples is
// where the shear velocity, taken as linear between them, crosses the
// threshold that separates the two phases; the last sample is followed by the
// first one of the next period. A current alone (period 0) gives one span of
// its phase from 0 to 1 (a time scale of its own: nothing changes in time).
QList<PhaseSpan> phaseSpans(const CycleRun& run);

}  // namespace shoalrun
