/*
 * Turns the CSV of wave-cycle samples into runs, and the samples of a run into phase spans.
 * parseCycleCsv feeds the lines to a Reader: the first line that is not blank maps column names to
 * positions, and later lines are checked and added to the last run. The first bad line ends the
 * reading with a message. Runs gathered before it, the last perhaps unfinished, remain in the
 * result, so the error has to be looked at first. phaseSpans works on a finished run and does not
 * depend on the reader.
 */
#include "cycle_data.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace shoalrun {

namespace {

// These index kColumnNames and Reader::index_, so a change of order here must be made in the names
// too. The order in the file itself is free.
enum Column {
    kLine,
    kRunNumber,
    kSample,
    kTime,
    kPeriod,
    kVelocityAlong,
    kVelocityAcross,
    kUstarCombined,
    kUstarCurrent,
    kUstarWave,
    kThresholdBedload,
    kThresholdSuspension,
    kPhase,
    kStatus,
    kColumnCount
};

const char* const kColumnNames[kColumnCount] = {
    "line",           "run_number",     "sample",        "time",
    "period",         "velocity_along", "velocity_across", "ustar_combined",
    "ustar_current_transport",  "ustar_wave",     "threshold_bedload", "threshold_suspension",
    "phase",          "status"};

// A value as a message quotes it: control bytes escaped, cut to a sane length.
QString quoted(const QByteArray& value) {
    QString text;
    for (const char c : value.left(40)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f)
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            text += QLatin1Char(c);
    }
    if (value.size() > 40) text += QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Keeps the column positions found in the header and the text of the failure. header() must have
// succeeded before row() is called, as row() finds its fields through index_ and width_. A method
// that returns false has set error.
class Reader {
public:
    Reader(const QString& fileName) : fileName_(fileName) {}

    QString at(int lineNumber) const { return QStringLiteral("%1, line %2").arg(fileName_).arg(lineNumber); }

    bool number(const QList<QByteArray>& fields, int column, int lineNumber, double* value) {
        const QByteArray& text = fields[index_[column]];
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v)) {
            error = at(lineNumber) + QStringLiteral(", column %1: %2 is not a number")
                                         .arg(QLatin1String(kColumnNames[column]), quoted(text));
            return false;
        }
        *value = v;
        return true;
    }

    // Takes whole numbers alone: 3.0 and 1e3 are refused.
    bool integer(const QList<QByteArray>& fields, int column, int lineNumber, qint64* value) {
        const QByteArray& text = fields[index_[column]];
        bool ok = false;
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok) {
            error = at(lineNumber) + QStringLiteral(", column %1: %2 is not a whole number")
                                         .arg(QLatin1String(kColumnNames[column]), quoted(text));
            return false;
        }
        *value = v;
        return true;
    }

    bool header(const QByteArray& line, int lineNumber) {
        const QList<QByteArray> names = line.split(',');
        width_ = static_cast<int>(names.size());
        // Unknown columns are passed over, though they count in width_. If a name occurs twice,
        // the last one is used.
        for (int c = 0; c < kColumnCount; ++c) {
            index_[c] = -1;
            for (int j = 0; j < names.size(); ++j)
                if (names[j].trimmed() == kColumnNames[c]) index_[c] = j;
            // Files of earlier versions name the current part ustar_current.
            if (index_[c] < 0 && c == kUstarCurrent)
                for (int j = 0; j < names.size(); ++j)
                    if (names[j].trimmed() == "ustar_current") index_[c] = j;
            if (index_[c] < 0) {
                error = at(lineNumber) + QStringLiteral(": the column %1 is missing from the header %2")
                                             .arg(QLatin1String(kColumnNames[c]), quoted(line));
                return false;
            }
        }
        return true;
    }

    bool row(const QByteArray& line, int lineNumber, QList<CycleRun>& runs) {
        const QList<QByteArray> fields = line.split(',');
        // Must come first: the lookups below index fields without a check of their own.
        if (fields.size() != width_) {
            error = at(lineNumber) + QStringLiteral(": %1 values where the header has %2 columns")
                                         .arg(fields.size())
                                         .arg(width_);
            return false;
        }
        const QString status = QString::fromLatin1(fields[index_[kStatus]].trimmed());
        if (status.isEmpty()) {
            error = at(lineNumber) + QStringLiteral(", column status: no status");
            return false;
        }
        const bool computed = status == QStringLiteral("computed");
        qint64 inputLine = 0;
        qint64 runNumber = 0;
        // A run that could not be read may have no run number.
        if (!integer(fields, kLine, lineNumber, &inputLine)) return false;
        // An empty run number is accepted when the status is not computed, and stays 0. One that
        // is present must still be a whole number.
        if ((computed || !fields[index_[kRunNumber]].trimmed().isEmpty()) &&
            !integer(fields, kRunNumber, lineNumber, &runNumber))
            return false;
        // A run number is a 32-bit integer of INDATA: a larger one is no
        // run of the model's (and would be cut to another).
        if (runNumber < -2147483648LL || runNumber > 2147483647LL) {
            error = at(lineNumber) + QStringLiteral(", column run_number: %1 is not a run number (from "
                                                    "-2147483648 to 2147483647)")
                                         .arg(quoted(fields[index_[kRunNumber]]));
            return false;
        }
        // Rows of one run must follow each other. When the line, the number or the status changes,
        // a new run begins, and its sample count starts again at 0.
        const bool newRun = runs.isEmpty() || runs.last().line != inputLine ||
                            runs.last().runNumber != runNumber || runs.last().status != status;
        if (newRun) {
            CycleRun run;
            run.line = inputLine;
            run.runNumber = static_cast<int>(runNumber);
            run.status = status;
            runs.append(run);
        }
        // Taken after the append, which may move the elements of the list.
        CycleRun& run = runs.last();
        if (!computed) return true;  // its numbers are empty

        qint64 sample = 0;
        CycleSampleRow s;
        double period = 0, bedload = 0, suspension = 0;
        if (!integer(fields, kSample, lineNumber, &sample) ||
            !number(fields, kTime, lineNumber, &s.time) ||
            !number(fields, kPeriod, lineNumber, &period) ||
            !number(fields, kVelocityAlong, lineNumber, &s.velocityAlong) ||
            !number(fields, kVelocityAcross, lineNumber, &s.velocityAcross) ||
            !number(fields, kUstarCombined, lineNumber, &s.ustarCombined) ||
            !number(fields, kUstarCurrent, lineNumber, &s.ustarCurrent) ||
            !number(fields, kUstarWave, lineNumber, &s.ustarWave) ||
            !number(fields, kThresholdBedload, lineNumber, &bedload) ||
            !number(fields, kThresholdSuspension, lineNumber, &suspension))
            return false;
        const QByteArray phase = fields[index_[kPhase]].trimmed();
        if (phase == "none")
            s.phase = CyclePhaseKind::None;
        else if (phase == "bedload")
            s.phase = CyclePhaseKind::Bedload;
        else if (phase == "suspension")
            s.phase = CyclePhaseKind::Suspension;
        else {
            error = at(lineNumber) + QStringLiteral(", column phase: %1 is not none, bedload or suspension")
                                         .arg(quoted(phase));
            return false;
        }
        // Samples count from 0, so the number due equals the count already stored: after samples 0
        // and 1 the row must say 2. A lost, repeated or swapped row is caught here.
        if (sample != run.samples.size()) {
            error = at(lineNumber) + QStringLiteral(", column sample: %1 where sample %2 of run %3 is due")
                                         .arg(sample)
                                         .arg(run.samples.size())
                                         .arg(run.runNumber);
            return false;
        }
        // Period and thresholds are repeated in the rows but belong to the run. They are taken
        // from its first sample, and later rows must match them exactly.
        if (run.samples.isEmpty()) {
            run.period = period;
            run.thresholdBedload = bedload;
            run.thresholdSuspension = suspension;
        } else if (period != run.period || bedload != run.thresholdBedload ||
                   suspension != run.thresholdSuspension) {
            error = at(lineNumber) + QStringLiteral(": the period or a threshold differs from the run's "
                                                    "first sample");
            return false;
        }
        // With a period of 8 the times must lie from 0 up to but not including 8 and rise
        // strictly; with a period of 0 they must all be 0. phaseSpans relies on this order.
        if (period < 0 || s.time < 0 || (period > 0 ? s.time >= period : s.time != 0) ||
            (!run.samples.isEmpty() && s.time <= run.samples.last().time && period > 0)) {
            error = at(lineNumber) + QStringLiteral(", column time: %1 is not a time in the wave period "
                                                    "after the sample before it")
                                         .arg(quoted(fields[index_[kTime]]));
            return false;
        }
        run.samples.append(s);
        return true;
    }

    QString error;

private:
    QString fileName_;
    int index_[kColumnCount] = {};
    int width_ = 0;
};

// Where between two samples the shear velocity, linear between them, reaches
// the threshold.
double crossing(double t0, double u0, double t1, double u1, double threshold) {
    // Equal velocities would divide by zero; the midpoint is used instead.
    if (u1 == u0) return 0.5 * (t0 + t1);
    // From 0.01 at 1 s to 0.03 at 2 s, a threshold of 0.015 is reached at a fraction of 0.25, so
    // at 1.25 s. The clamp holds the result between the samples when the phases in the file do not
    // fit the velocities.
    const double fraction = std::clamp((threshold - u0) / (u1 - u0), 0.0, 1.0);
    return t0 + fraction * (t1 - t0);
}

void appendSpan(QList<PhaseSpan>& spans, CyclePhaseKind phase, double start, double end) {
    // Lengthens the last span when the phase is the same, so neighbouring spans differ in phase.
    if (!spans.isEmpty() && spans.last().phase == phase) {
        spans.last().end = end;
        return;
    }
    spans.append({phase, start, end});
}

}  // namespace

QStringList cycleColumns() {
    QStringList names;
    for (const char* name : kColumnNames) names.append(QString::fromLatin1(name));
    return names;
}

CycleFile parseCycleCsv(const QByteArray& text, const QString& fileName) {
    CycleFile file;
    Reader reader(fileName);
    QList<QByteArray> lines = text.split('\n');
    bool haveHeader = false;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        // A UTF-8 byte order mark would become part of the first column name and make that column
        // seem missing.
        if (i == 0 && line.startsWith("\xef\xbb\xbf")) line = line.mid(3);
        // Blank lines are skipped but still counted, so the numbers in messages match the lines of
        // the file.
        if (line.trimmed().isEmpty()) continue;
        const bool ok = haveHeader ? reader.row(line, i + 1, file.runs) : reader.header(line, i + 1);
        if (!ok) {
            file.error = reader.error;
            return file;
        }
        haveHeader = true;
    }
    // A header with no rows is no error; it gives an empty list of runs.
    if (!haveHeader) file.error = fileName + QStringLiteral(" is empty: it has no header line");
    return file;
}

CycleFile readCycleFile(const QString& path) {
    QFile input(path);
    const QString name = QFileInfo(path).fileName();
    if (!input.open(QIODevice::ReadOnly)) {
        CycleFile file;
        file.error = QStringLiteral("%1 cannot be read: %2").arg(name, input.errorString());
        return file;
    }
    return parseCycleCsv(input.readAll(), name);
}

QList<PhaseSpan> phaseSpans(const CycleRun& run) {
    QList<PhaseSpan> spans;
    if (run.samples.isEmpty()) return spans;
    // A steady run has one phase, given the nominal stretch from 0 to 1 that the chart draws.
    if (run.period <= 0) {
        spans.append({run.samples.first().phase, 0.0, 1.0});
        return spans;
    }
    const qsizetype n = run.samples.size();
    double start = 0;
    CyclePhaseKind current = run.samples.first().phase;
    for (qsizetype k = 0; k < n; ++k) {
        const CycleSampleRow& a = run.samples[k];
        // The sample after the last one is the first of the next period.
        const CycleSampleRow& b = run.samples[(k + 1) % n];
        // The last sample runs on to the first one, taken to come again at the end of the period:
        // with samples at 0, 2, 4 and 6 and a period of 8, the last interval is 6 to 8.
        const double t1 = k + 1 < n ? b.time : run.period;
        if (a.phase == b.phase) continue;
        current = b.phase;
        // Through each threshold between the two phases, the lower one first
        // when rising and the higher one first when falling. Where USTCRS is
        // not above USTCR there is no bedload-only phase: USTCRS alone
        // separates rest from suspension.
        const bool shared = run.thresholdSuspension <= run.thresholdBedload;
        // The walk takes the phases as numbers and needs them in the order none, bedload,
        // suspension.
        const int to = static_cast<int>(b.phase);
        const int step = to > static_cast<int>(a.phase) ? 1 : -1;
        int level = static_cast<int>(a.phase);
        // From rest at 0 m/s to suspension at 0.04 m/s within 1 s, with thresholds of 0.01 and
        // 0.02, the walk gives rest up to 0.25 s, bedload up to 0.5 s and suspension after it.
        while (level != to) {
            int next = level + step;
            // Steps over bedload when the thresholds leave no room for it, unless bedload is where
            // the change ends.
            if (shared && next == static_cast<int>(CyclePhaseKind::Bedload) && next != to) next += step;
            // The edge between two levels belongs to the higher of them, whether rising or
            // falling.
            const bool suspensionEdge =
                shared || std::max(level, next) == static_cast<int>(CyclePhaseKind::Suspension);
            const double threshold = suspensionEdge ? run.thresholdSuspension : run.thresholdBedload;
            // The maximum keeps a span from ending before it starts.
            const double at =
                std::max(start, crossing(a.time, a.ustarCombined, t1, b.ustarCombined, threshold));
            appendSpan(spans, static_cast<CyclePhaseKind>(level), start, at);
            start = at;
            level = next;
        }
    }
    // The phase after the latest change fills the rest of the period; with no change at all, this
    // is one span over the whole of it.
    appendSpan(spans, current, start, run.period);
    // The first span may continue the last one across the end of the period;
    // it stays split at the period's ends, where the chart's axis ends too.
    return spans;
}

}  // namespace shoalrun
