/*
 * Turns a computed run into CSV text and into the structure the chart draws. Both CSV writers put
 * their numbers through fullPrecisionText, so an exported value reads back as the same double.
 * runRowCsv takes its columns from the field table, while cycleCsv writes a fixed order of cells
 * that has to agree with cycleColumns(). cycleRunOf copies the same wave cycle without passing
 * through text. The functions keep no state between calls.
 */
#include "run_rows.h"

#include <charconv>
#include <cmath>

#include "shoalrun/fields.h"

namespace shoalrun {

namespace {

// A text cell of a CSV row, quoted where it holds a separator, a quote or a
// line end.
QByteArray csvCell(const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') && !bytes.contains('\r'))
        return bytes;
    // Inner quotes are doubled before the outer pair is added; in the other order the outer pair
    // would be doubled too. The text a "b", c becomes "a ""b"", c".
    QByteArray quoted = bytes;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

CyclePhaseKind phaseKindOf(CyclePhase phase) {
    switch (phase) {
    case CyclePhase::Bedload:
        return CyclePhaseKind::Bedload;
    case CyclePhase::Suspension:
        return CyclePhaseKind::Suspension;
    case CyclePhase::None:
        break;
    }
    // Reached for None and for a value outside the enumerators, so an unexpected phase counts as
    // no motion.
    return CyclePhaseKind::None;
}

}  // namespace

QString fullPrecisionText(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    char buffer[32];
    // to_chars without a precision gives the shortest text that round-trips, whatever the locale:
    // 0.1 stays 0.1. It writes no terminating zero, so the length comes from written.ptr.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, static_cast<qsizetype>(written.ptr - buffer));
}

QByteArray runRowCsv(const RunInput& input, const RunResult& result, qint64 line) {
    QByteArray header = "line";
    QByteArray row = QByteArray::number(line);
    const bool computed = result.status == RunStatus::Computed;
    // Header and row grow in the same pass, one cell for each field even when it stays empty,
    // which keeps values under their names. Inputs and text fields are written even for a run that
    // was not computed.
    for (const FieldInfo& field : fields()) {
        header += ',';
        header += field.name;
        row += ',';
        if (field.type == FieldInfo::Type::Text) {
            row += csvCell(field.text(input, result));
        } else if (!computed && field.kind == FieldInfo::Kind::Result) {
            // a result the run does not have: an empty cell
        } else if (field.type == FieldInfo::Type::Real) {
            // A quantity the run's path does not compute: an empty cell, as
            // the command line writes it.
            const double v = field.number(input, result);
            if (!std::isnan(v)) row += fullPrecisionText(v).toLatin1();
        } else {
            row += QByteArray::number(static_cast<qlonglong>(field.number(input, result)));
        }
    }
    return header + '\n' + row + '\n';
}

QByteArray cycleCsv(const WaveCycle& cycle, int runNumber, qint64 line) {
    QByteArray text = cycleColumns().join(QLatin1Char(',')).toLatin1() + '\n';
    const QByteArray lead = QByteArray::number(line) + ',' + QByteArray::number(runNumber) + ',';
    if (cycle.samples.empty()) {
        // The commas stand in for the cells from the sample index to the phase. A sample row has
        // eleven separators after the lead, so a column added below needs one more comma here.
        text += lead + ",,,,,,,,,,," + statusName(cycle.status) + '\n';
        return text;
    }
    const auto number = [](double value) { return fullPrecisionText(value).toLatin1(); };
    for (std::size_t k = 0; k < cycle.samples.size(); ++k) {
        const CycleSample& s = cycle.samples[k];
        // Period, thresholds and status belong to the whole cycle and are repeated in each row, so
        // that a row can be read by itself.
        text += lead + QByteArray::number(static_cast<qulonglong>(k)) + ',' + number(s.time) + ',' +
                number(cycle.period) + ',' + number(s.velocity_along) + ',' + number(s.velocity_across) +
                ',' + number(s.ustar_combined) + ',' + number(s.ustar_current) + ',' +
                number(s.ustar_wave) + ',' + number(cycle.threshold_bedload) + ',' +
                number(cycle.threshold_suspension) + ',' + phaseName(s.phase) + ',' +
                statusName(cycle.status) + '\n';
    }
    return text;
}

CycleRun cycleRunOf(const WaveCycle& cycle, int runNumber, qint64 line) {
    CycleRun run;
    run.line = line;
    run.runNumber = runNumber;
    run.status = QString::fromLatin1(statusName(cycle.status));
    run.period = cycle.period;
    run.thresholdBedload = cycle.threshold_bedload;
    run.thresholdSuspension = cycle.threshold_suspension;
    // A cycle without samples leaves the list empty but still carries its status, period and
    // thresholds.
    for (const CycleSample& s : cycle.samples) {
        CycleSampleRow row;
        row.time = s.time;
        row.velocityAlong = s.velocity_along;
        row.velocityAcross = s.velocity_across;
        row.ustarCombined = s.ustar_combined;
        row.ustarCurrent = s.ustar_current;
        row.ustarWave = s.ustar_wave;
        row.phase = phaseKindOf(s.phase);
        run.samples.append(row);
    }
    return run;
}

}  // namespace shoalrun
