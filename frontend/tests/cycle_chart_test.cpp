// The wave-cycle chart: reading the cycle file of shoalrun, the phases between
// its samples, and the chart of a calculation against the numbers of the cycle
// file and of the report, its picture and its saved files.
#include <QAreaSeries>
#include <QChartView>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

#include "cycle_chart.h"
#include "cycle_data.h"
#include "input_form.h"
#include "output_form.h"
#include "test_support.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

const QByteArray kHeader =
    "line,run_number,sample,time,period,velocity_along,velocity_across,ustar_combined,"
    "ustar_current_transport,ustar_wave,threshold_bedload,threshold_suspension,phase,status\n";

// The columns of a cycle file split at commas, without the reader under test.
struct Rows {
    QStringList names;
    QList<QStringList> cells;
    double value(int row, const char* column) const {
        return cells[row][names.indexOf(QLatin1String(column))].toDouble();
    }
    QString text(int row, const char* column) const {
        return cells[row][names.indexOf(QLatin1String(column))];
    }
};

Rows splitRows(const QByteArray& text) {
    Rows rows;
    const QList<QByteArray> lines = text.trimmed().split('\n');
    rows.names = QString::fromLatin1(lines[0]).trimmed().split(QLatin1Char(','));
    for (qsizetype i = 1; i < lines.size(); ++i)
        rows.cells.append(QString::fromLatin1(lines[i]).trimmed().split(QLatin1Char(',')));
    return rows;
}

// A row of a synthetic cycle: time, shear velocity, phase.
QByteArray row(int sample, double time, double period, double ustar, const char* phase,
               double bedload = 0.01, double suspension = 0.03) {
    return QStringLiteral("2,1,%1,%2,%3,0,0,%4,0,0,%5,%6,%7,computed\n")
        .arg(sample)
        .arg(time)
        .arg(period)
        .arg(ustar)
        .arg(bedload)
        .arg(suspension)
        .arg(QLatin1String(phase))
        .toLatin1();
}

// Fills the form with the worked case of fixtures/worked_INDATA.
void enterWorkedCase(Input_form& form) {
    const QList<std::pair<int, const char*>> boxes = {
        {1, "10"}, {2, "0.3"}, {5, "1.5"}, {6, "8"}, {7, "30"}, {8, "0.3"}};
    for (const auto& [index, text] : boxes) {
        form.inputval[index]->setText(QString::fromLatin1(text));
        QCOMPARE(form.leaveBox(index), Input_form::Leave::Move);
    }
}

// The number after "=" on the first report line that holds `label`: the
// test holds the chart against the report as a reader of it would.
QString reportNumber(const QString& report, const QString& label) {
    const qsizetype at = report.indexOf(label);
    if (at < 0) return QString();
    qsizetype end = report.indexOf(QLatin1Char('\n'), at);
    if (end < 0) end = report.size();
    const QString line = report.mid(at, end - at);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) return QString();
    return line.mid(equals + 1).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
}

// The number of a report line ending in a unit, by its label.
double reportValue(const QString& report, const QString& label) {
    const QString text = reportNumber(report, label);
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok) qWarning("no number after %s", qPrintable(label));
    return value;
}

}  // namespace

class CycleChartTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> recorder;


    // The chart of the worked case against the cycle file and the report.
    void checkWorkedChart(const Output_form& output, const Rows& cycle) {
        const Cycle_chart* chart = output.chart;
        QVERIFY(chart->hasCycle());
        QCOMPARE(chart->titleText(), QStringLiteral("Run 1 \u00b7 method 1 Engelund-Hansen \u00b7 friction "
                                                    "1 Grant and Madsen"));

        // The series is the file's samples, number for number.
        const QList<QPointF> points = chart->combinedSeries()->points();
        QCOMPARE(points.size(), cycle.cells.size());
        QCOMPARE(points.size(), 100);
        for (int k = 0; k < points.size(); ++k) {
            QCOMPARE(points[k].x(), cycle.value(k, "time"));
            QCOMPARE(points[k].y(), cycle.value(k, "ustar_combined"));
        }
        QCOMPARE(chart->timeAxis()->min(), 0.0);
        QCOMPARE(chart->timeAxis()->max(), 8.0);
        QVERIFY(chart->shearAxis()->max() >= cycle.value(0, "ustar_combined"));

        // The thresholds as horizontal lines across the period at the file's
        // values, which the report prints with four decimals.
        const QString report = output.reportText();
        const double ustcr = reportValue(report, QStringLiteral("BEDLOAD TRANSPORT     "));
        const double ustcrs = reportValue(report, QStringLiteral("SUSPENDED LOAD TRANSPORT     "));
        QCOMPARE(ustcr, 0.0145);
        QCOMPARE(ustcrs, 0.0294);
        const struct {
            QLineSeries* series;
            double file;
            double report;
        } thresholds[] = {
            {chart->bedloadThresholdSeries(), cycle.value(0, "threshold_bedload"), ustcr},
            {chart->suspensionThresholdSeries(), cycle.value(0, "threshold_suspension"), ustcrs},
        };
        for (const auto& threshold : thresholds) {
            const QList<QPointF> line = threshold.series->points();
            QCOMPARE(line.size(), 2);
            QCOMPARE(line[0], QPointF(0, threshold.file));
            QCOMPARE(line[1], QPointF(8, threshold.file));
            QVERIFY(std::abs(threshold.file - threshold.report) <= 0.00005);
        }

        // The phases change where the report's times say, and mirrored about
        // the trough (t = PER - time): the report's times have two decimals.
        const double tsusoff = reportValue(report, QStringLiteral("SUSPENDED LOAD TRANSPORT CEASES"));
        const double tbedoff = reportValue(report, QStringLiteral("BEDLOAD TRANSPORT CEASES"));
        const double tbedon = reportValue(report, QStringLiteral("BEDLOAD TRANSPORT RECOMMENCES"));
        QCOMPARE(tsusoff, 1.68);
        QCOMPARE(tbedoff, 2.18);
        QCOMPARE(tbedon, 2.87);
        const QList<PhaseSpan> expected = {
            {CyclePhaseKind::Suspension, 0, tsusoff},
            {CyclePhaseKind::Bedload, tsusoff, tbedoff},
            {CyclePhaseKind::None, tbedoff, tbedon},
            {CyclePhaseKind::Bedload, tbedon, 8 - tbedon},
            {CyclePhaseKind::None, 8 - tbedon, 8 - tbedoff},
            {CyclePhaseKind::Bedload, 8 - tbedoff, 8 - tsusoff},
            {CyclePhaseKind::Suspension, 8 - tsusoff, 8},
        };
        const QList<PhaseSpan> spans = chart->spans();
        QCOMPARE(spans.size(), expected.size());
        // 0.005 s of rounding in the report and 0.005 s for the straight line
        // between samples 0.08 s apart.
        const double tolerance = 0.01;
        for (int i = 0; i < spans.size(); ++i) {
            QCOMPARE(spans[i].phase, expected[i].phase);
            QVERIFY2(std::abs(spans[i].start - expected[i].start) <= tolerance,
                     qPrintable(QStringLiteral("span %1 starts at %2").arg(i).arg(spans[i].start)));
            QVERIFY2(std::abs(spans[i].end - expected[i].end) <= tolerance,
                     qPrintable(QStringLiteral("span %1 ends at %2").arg(i).arg(spans[i].end)));
        }
        // The shaded areas are the spans with motion, from 0 to the top of the axis.
        const QList<QAreaSeries*> areas = chart->phaseAreas();
        QCOMPARE(areas.size(), 5);
        int area = 0;
        for (const PhaseSpan& span : spans) {
            if (span.phase == CyclePhaseKind::None) continue;
            const QList<QPointF> upper = areas[area]->upperSeries()->points();
            const QList<QPointF> lower = areas[area]->lowerSeries()->points();
            QCOMPARE(upper, QList<QPointF>({QPointF(span.start, chart->shearAxis()->max()),
                                            QPointF(span.end, chart->shearAxis()->max())}));
            QCOMPARE(lower, QList<QPointF>({QPointF(span.start, 0), QPointF(span.end, 0)}));
            QCOMPARE(areas[area]->name(), span.phase == CyclePhaseKind::Bedload
                                              ? QStringLiteral("bedload only")
                                              : QStringLiteral("suspension"));
            ++area;
        }
        // The phases of the samples agree with the spans they fall in.
        for (int k = 0; k < cycle.cells.size(); ++k) {
            const double t = cycle.value(k, "time");
            for (const PhaseSpan& span : spans) {
                if (t <= span.start || t >= span.end) continue;
                const QString phase = cycle.text(k, "phase");
                QCOMPARE(phase, span.phase == CyclePhaseKind::None      ? QStringLiteral("none")
                                : span.phase == CyclePhaseKind::Bedload ? QStringLiteral("bedload")
                                                                        : QStringLiteral("suspension"));
            }
        }
    }

private slots:
    void init() { recorder = std::make_unique<MessageRecorder>(); }
    void cleanup() {
        setPathFunction({});
        recorder.reset();
    }

    void readsTheWorkedCycle() {
        const QByteArray text = fixture(QStringLiteral("worked_cycle.csv"));
        const Rows rows = splitRows(text);
        QCOMPARE(rows.names, cycleColumns());
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        QCOMPARE(file.runs.size(), 1);
        const CycleRun& run = file.runs[0];
        QCOMPARE(run.line, 2);
        QCOMPARE(run.runNumber, 1);
        QCOMPARE(run.status, QStringLiteral("computed"));
        QCOMPARE(run.period, 8.0);
        QCOMPARE(run.samples.size(), 100);
        QCOMPARE(run.thresholdBedload, rows.value(0, "threshold_bedload"));
        QCOMPARE(run.thresholdSuspension, rows.value(0, "threshold_suspension"));
        for (int k = 0; k < 100; ++k) {
            const CycleSampleRow& s = run.samples[k];
            QCOMPARE(s.time, rows.value(k, "time"));
            QCOMPARE(s.time, k * 8.0 / 100);  // samples at k PER / N
            QCOMPARE(s.velocityAlong, rows.value(k, "velocity_along"));
            QCOMPARE(s.velocityAcross, rows.value(k, "velocity_across"));
            QCOMPARE(s.ustarCombined, rows.value(k, "ustar_combined"));
            QCOMPARE(s.ustarCurrent, rows.value(k, "ustar_current_transport"));
            QCOMPARE(s.ustarWave, rows.value(k, "ustar_wave"));
        }
        QCOMPARE(run.samples[0].phase, CyclePhaseKind::Suspension);
        QCOMPARE(run.samples[50].phase, CyclePhaseKind::Bedload);
        QCOMPARE(run.samples[30].phase, CyclePhaseKind::None);  // 2.4 s: between 2.18 and 2.87
    }

    void otherRunsAndLineEnds() {
        // CR LF line ends, a byte-order mark, a run that the reader could not
        // read (no run number, no numbers), then a second computed run.
        QByteArray text = "\xef\xbb\xbf" + kHeader;
        text += row(0, 0, 2, 0.05, "suspension") + row(1, 1, 2, 0.02, "bedload");
        text += "3,,,,,,,,,,,,,unreadable\n";
        text += row(0, 0, 0, 0.02, "bedload").replace("2,1,", "4,2,");
        text.replace("\n", "\r\n");
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        QCOMPARE(file.runs.size(), 3);
        QCOMPARE(file.runs[0].samples.size(), 2);
        QCOMPARE(file.runs[1].status, QStringLiteral("unreadable"));
        QCOMPARE(file.runs[1].line, 3);
        QCOMPARE(file.runs[1].samples.size(), 0);
        QCOMPARE(file.runs[2].runNumber, 2);
        QCOMPARE(file.runs[2].period, 0.0);
    }

    void earlierColumnNameRead() {
        // A file of an earlier version names the current part ustar_current.
        QByteArray text = kHeader;
        text.replace("ustar_current_transport", "ustar_current");
        text += QByteArray("2,1,0,0,2,0.3,0.1,0.05,0.021,0.04,0.01,0.03,suspension,computed\n");
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        QCOMPARE(file.runs.size(), 1);
        QCOMPARE(file.runs[0].samples.size(), 1);
        QCOMPARE(file.runs[0].samples[0].ustarCurrent, 0.021);
        QCOMPARE(file.runs[0].samples[0].ustarWave, 0.04);
    }

    void junkIsNamed_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        const QByteArray good = row(0, 0, 2, 0.05, "suspension");
        QTest::newRow("empty") << QByteArray() << "CYCLE.csv is empty: it has no header line";
        QTest::newRow("blank lines only") << QByteArray("\n\r\n  \n") << "CYCLE.csv is empty: it has no header line";
        QTest::newRow("not a cycle file")
            << QByteArray("garbage\n1,2\n")
            << "CYCLE.csv, line 1: the column line is missing from the header \"garbage\"";
        QTest::newRow("a column missing")
            << QByteArray(kHeader).replace("ustar_combined,", "") + good
            << "CYCLE.csv, line 1: the column ustar_combined is missing from the header";
        QTest::newRow("letters for a number")
            << kHeader + QByteArray(good).replace("0.05", "abc")
            << "CYCLE.csv, line 2, column ustar_combined: \"abc\" is not a number";
        QTest::newRow("not a finite number")
            << kHeader + QByteArray(good).replace("0.05", "nan")
            << "CYCLE.csv, line 2, column ustar_combined: \"nan\" is not a number";
        QTest::newRow("control bytes shown safely")
            << kHeader + QByteArray(good).replace("0.05", "0.0\x01\xff")
            << "CYCLE.csv, line 2, column ustar_combined: \"0.0\\x01\\xff\" is not a number";
        QTest::newRow("a value too few")
            << kHeader + QByteArray(good).replace(",computed", "")
            << "CYCLE.csv, line 2: 13 values where the header has 14 columns";
        QTest::newRow("unknown phase")
            << kHeader + QByteArray(good).replace("suspension", "moving")
            << "CYCLE.csv, line 2, column phase: \"moving\" is not none, bedload or suspension";
        QTest::newRow("sample skipped")
            << kHeader + good + row(2, 1, 2, 0.05, "suspension")
            << "CYCLE.csv, line 3, column sample: 2 where sample 1 of run 1 is due";
        QTest::newRow("time outside the period")
            << kHeader + good + row(1, 2.5, 2, 0.05, "suspension")
            << "CYCLE.csv, line 3, column time: \"2.5\" is not a time in the wave period after the sample before it";
        QTest::newRow("period changes within a run")
            << kHeader + good + row(1, 1, 3, 0.05, "suspension")
            << "CYCLE.csv, line 3: the period or a threshold differs from the run's first sample";
        QTest::newRow("no run number")
            << kHeader + QByteArray(good).replace("2,1,0,", "2,,0,")
            << "CYCLE.csv, line 2, column run_number: \"\" is not a whole number";
        QTest::newRow("no status")
            << kHeader + QByteArray(good).replace(",computed", ",")
            << "CYCLE.csv, line 2, column status: no status";
    }
    void junkIsNamed() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        const CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QVERIFY2(file.error.startsWith(message), qPrintable(file.error));
    }

    void missingFileIsNamed() {
        AppFolder folder(false);
        const CycleFile file = readCycleFile(folder.file("CYCLE.csv"));
        QVERIFY2(file.error.startsWith("CYCLE.csv cannot be read: "), qPrintable(file.error));
    }

    void phasesBetweenSamples() {
        // Period 4 s, samples at 0, 1, 2, 3 s; thresholds 0.01 and 0.03 m/s.
        // The crossings on the straight lines between samples, by hand:
        // 0.05 -> 0.02 crosses 0.03 at 2/3 s; 0.02 -> 0.005 crosses 0.01 at
        // 1 + 2/3 s; 0.005 -> 0.02 at 2 + 1/3 s; 0.02 -> 0.05 (the next
        // period's first sample) crosses 0.03 at 3 + 1/3 s.
        QByteArray text = kHeader + row(0, 0, 4, 0.05, "suspension") + row(1, 1, 4, 0.02, "bedload") +
                          row(2, 2, 4, 0.005, "none") + row(3, 3, 4, 0.02, "bedload");
        CycleFile file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        QList<PhaseSpan> spans = phaseSpans(file.runs[0]);
        const QList<std::tuple<CyclePhaseKind, double, double>> expected = {
            {CyclePhaseKind::Suspension, 0, 2.0 / 3}, {CyclePhaseKind::Bedload, 2.0 / 3, 5.0 / 3},
            {CyclePhaseKind::None, 5.0 / 3, 7.0 / 3}, {CyclePhaseKind::Bedload, 7.0 / 3, 10.0 / 3},
            {CyclePhaseKind::Suspension, 10.0 / 3, 4}};
        QCOMPARE(spans.size(), expected.size());
        for (int i = 0; i < spans.size(); ++i) {
            QCOMPARE(spans[i].phase, std::get<0>(expected[i]));
            QVERIFY(std::abs(spans[i].start - std::get<1>(expected[i])) < 1e-12);
            QVERIFY(std::abs(spans[i].end - std::get<2>(expected[i])) < 1e-12);
        }

        // From no motion straight into suspension between two samples: both
        // thresholds are crossed on the way, 0 -> 0.04 over 1 s crosses 0.01
        // at 0.25 s and 0.03 at 0.75 s; back down over the second second.
        text = kHeader + row(0, 0, 2, 0.0, "none") + row(1, 1, 2, 0.04, "suspension");
        file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        spans = phaseSpans(file.runs[0]);
        QCOMPARE(spans.size(), 5);
        const double edges[] = {0, 0.25, 0.75, 1.25, 1.75, 2};
        const CyclePhaseKind phases[] = {CyclePhaseKind::None, CyclePhaseKind::Bedload,
                                         CyclePhaseKind::Suspension, CyclePhaseKind::Bedload,
                                         CyclePhaseKind::None};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(spans[i].phase, phases[i]);
            QVERIFY(std::abs(spans[i].start - edges[i]) < 1e-12);
            QVERIFY(std::abs(spans[i].end - edges[i + 1]) < 1e-12);
        }

        // Ackers-White: both thresholds 0.02; no bedload-only phase, the
        // change crosses 0.02 (0 -> 0.04 at 0.5 s, back at 1.5 s).
        text = kHeader + row(0, 0, 2, 0.0, "none", 0.02, 0.02) + row(1, 1, 2, 0.04, "suspension", 0.02, 0.02);
        file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        spans = phaseSpans(file.runs[0]);
        QCOMPARE(spans.size(), 3);
        QCOMPARE(spans[1].phase, CyclePhaseKind::Suspension);
        QVERIFY(std::abs(spans[1].start - 0.5) < 1e-12);
        QVERIFY(std::abs(spans[1].end - 1.5) < 1e-12);

        // Coarse grains: USTCRS (0.01) below USTCR (0.03); suspension begins
        // where USTCRS is crossed, with no bedload-only phase (0.25 s, 1.75 s).
        text = kHeader + row(0, 0, 2, 0.0, "none", 0.03, 0.01) + row(1, 1, 2, 0.04, "suspension", 0.03, 0.01);
        file = parseCycleCsv(text, QStringLiteral("CYCLE.csv"));
        spans = phaseSpans(file.runs[0]);
        QCOMPARE(spans.size(), 3);
        QCOMPARE(spans[1].phase, CyclePhaseKind::Suspension);
        QVERIFY(std::abs(spans[1].start - 0.25) < 1e-12);
        QVERIFY(std::abs(spans[1].end - 1.75) < 1e-12);

        // A current alone: one span of its phase.
        file = parseCycleCsv(fixture(QStringLiteral("current_cycle.csv")), QStringLiteral("CYCLE.csv"));
        QCOMPARE(file.error, QString());
        spans = phaseSpans(file.runs[0]);
        QCOMPARE(spans.size(), 1);
        QCOMPARE(spans[0].phase, CyclePhaseKind::Bedload);
    }

    void workedCaseAgainstReferenceAndReport() {
        // The real SHRBATCH gives the report; the library computes the cycle
        // of the same INDATA, which agrees with the reference calculation of
        // fixtures/worked_cycle.csv (written from the model's description in
        // Python) and so with the report.
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        enterWorkedCase(form);
        QVERIFY(calculateAndWait(form));
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        // The fixture belongs to this very INDATA.
        QCOMPARE(readFile(folder.file("INDATA")), fixture(QStringLiteral("worked_INDATA")));
        Output_form* output = form.outputForm();
        const Rows reference = splitRows(fixture(QStringLiteral("worked_cycle.csv")));
        const Rows library = splitRows(output->runs()[0].cycleCsv);
        QCOMPARE(library.names, cycleColumns());
        QCOMPARE(library.cells.size(), 100);
        for (int k = 0; k < 100; ++k)
            for (const char* column : {"time", "ustar_combined", "threshold_bedload", "threshold_suspension"})
                QVERIFY2(std::abs(library.value(k, column) - reference.value(k, column)) <=
                             1e-12 * std::max(1.0, std::abs(reference.value(k, column))),
                         qPrintable(QStringLiteral("sample %1 %2").arg(k).arg(QLatin1String(column))));
        checkWorkedChart(*output, library);
        QVERIFY(output->chart->noteText().contains("One wave period of 8 s"));
        QVERIFY(output->b_saveChart->isEnabled());
        QVERIFY(output->b_exportChart->isEnabled());

        // The run's row has the timing at full precision: the chart's phases
        // change within the straight-line error between samples 0.08 s apart
        // of those times, and their shares of the period are the percentages.
        const Rows table = splitRows(output->runs()[0].runCsv);
        QCOMPARE(table.text(0, "status"), QStringLiteral("computed"));
        const double tsusoff = table.value(0, "time_suspension_off");
        const double tbedoff = table.value(0, "time_bedload_off");
        const double tbedon = table.value(0, "time_bedload_on");
        const double edges[] = {0, tsusoff, tbedoff, tbedon, 8 - tbedon, 8 - tbedoff, 8 - tsusoff, 8};
        const QList<PhaseSpan> spans = output->chart->spans();
        QCOMPARE(spans.size(), 7);
        double bedload = 0, suspension = 0;
        for (int i = 0; i < 7; ++i) {
            QVERIFY2(std::abs(spans[i].start - edges[i]) < 0.003 && std::abs(spans[i].end - edges[i + 1]) < 0.003,
                     qPrintable(QStringLiteral("span %1: %2 to %3").arg(i).arg(spans[i].start).arg(spans[i].end)));
            if (spans[i].phase == CyclePhaseKind::Bedload) bedload += spans[i].end - spans[i].start;
            if (spans[i].phase == CyclePhaseKind::Suspension) suspension += spans[i].end - spans[i].start;
        }
        QVERIFY(std::abs(100 * bedload / 8 - table.value(0, "percent_bedload")) < 0.2);
        QVERIFY(std::abs(100 * suspension / 8 - table.value(0, "percent_suspension")) < 0.2);
        // The report's percentages are the row's, to the report's decimals.
        QCOMPARE(reportValue(output->reportText(), QStringLiteral("PERCENT OF TIME IN ONLY BEDLOAD")),
                 std::round(table.value(0, "percent_bedload") * 100) / 100);

        // The picture is not blank: the two shades, the dark line and the
        // white of the chart all appear.
        output->resize(1000, 800);
        QVERIFY(QTest::qWaitForWindowExposed(output));
        const QImage picture = output->chart->image();
        QVERIFY(picture.width() > 200 && picture.height() > 150);
        int bedloadPixels = 0, suspensionPixels = 0, dark = 0, white = 0;
        for (int y = 0; y < picture.height(); y += 2) {
            for (int x = 0; x < picture.width(); x += 2) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 230 && c.green() > 200 && c.blue() < 200 && c.blue() > 120) ++bedloadPixels;
                if (c.blue() > 220 && c.red() < 215 && c.red() > 170) ++suspensionPixels;
                if (c.lightness() < 60) ++dark;
                if (c == QColor(Qt::white)) ++white;
            }
        }
        QVERIFY2(bedloadPixels > 200, qPrintable(QString::number(bedloadPixels)));
        QVERIFY2(suspensionPixels > 200, qPrintable(QString::number(suspensionPixels)));
        QVERIFY2(dark > 100, qPrintable(QString::number(dark)));
        QVERIFY2(white > 200, qPrintable(QString::number(white)));
        saveScreenshot(output->chart, QStringLiteral("Cycle_chart"));

        // Save chart: at the size on screen, 1600 by 1000, 3200 by 2000, and
        // as SVG, each with the run's inputs in its caption; a name without
        // its suffix gets it.
        QTemporaryDir target;
        QStringList asked;
        QString answer;
        int kind = 0;
        setChoiceFunction([&](QWidget*, const QString&, const QString&, const QStringList& items) {
            return items.size() == 4 ? kind : -1;
        });
        setPathFunction([&](QWidget*, PathKind pathKind, const QString&, const QString& start, const QString&) {
            asked.append(start);
            return pathKind == PathKind::SaveFile ? answer : QString();
        });
        answer = target.filePath("cycle.png");
        output->b_saveChart->click();
        QImage saved(target.filePath("cycle.png"));
        QVERIFY(!saved.isNull());
        QCOMPARE(saved.width(), output->chart->view()->width());
        QVERIFY(saved.height() > output->chart->view()->height());  // the caption under the chart
        QVERIFY(asked.value(0).endsWith("/run-1-cycle.png"));
        const QString caption = chartCaption(output->runs()[0]);
        QVERIFY(caption.contains("depth 10 m"));
        QVERIFY(caption.contains("waves Hs 1.5 m, Tp 8 s towards 30\u00b0 true"));
        QVERIFY(caption.contains("grain size 0.3 mm"));
        // The caption's band is not blank.
        int captionDark = 0;
        for (int y = output->chart->view()->height(); y < saved.height(); ++y)
            for (int x = 0; x < saved.width(); ++x)
                if (saved.pixelColor(x, y).lightness() < 100) ++captionDark;
        QVERIFY2(captionDark > 50, qPrintable(QString::number(captionDark)));
        const struct {
            int kind;
            int width;
            int chartHeight;
        } sizes[] = {{1, 1600, 1000}, {2, 3200, 2000}};
        for (const auto& size : sizes) {
            kind = size.kind;
            answer = target.filePath(QStringLiteral("large%1").arg(size.kind));
            output->b_saveChart->click();
            const QImage large(answer + ".png");
            QCOMPARE(large.width(), size.width);
            QVERIFY(large.height() > size.chartHeight);
        }
        kind = 3;
        answer = target.filePath("cycle.svg");
        output->b_saveChart->click();
        const QByteArray svg = readFile(target.filePath("cycle.svg"));
        QVERIFY(svg.contains("<svg"));
        QVERIFY(svg.contains("Run 1"));
        QVERIFY(svg.contains("depth 10 m"));
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QVERIFY(recorder->messages.isEmpty());
        // Cancelling the choice of size writes nothing.
        kind = -1;
        answer = target.filePath("never.png");
        output->b_saveChart->click();
        QVERIFY(!QFileInfo::exists(answer));

        // Export chart data: the samples as the chart draws them, in the
        // columns of the cycle file.
        answer = target.filePath("cycle.csv");
        output->b_exportChart->click();
        const Rows exported = splitRows(readFile(answer));
        QCOMPARE(exported.names, cycleColumns());
        QCOMPARE(exported.cells.size(), 100);
        const QList<QPointF> points = output->chart->combinedSeries()->points();
        for (int k = 0; k < 100; ++k) {
            QCOMPARE(exported.value(k, "time"), points[k].x());
            QCOMPARE(exported.value(k, "ustar_combined"), points[k].y());
        }
        // And the cycle file reads back as the same cycle.
        const CycleFile back = parseCycleCsv(readFile(answer), QStringLiteral("cycle.csv"));
        QVERIFY2(back.error.isEmpty(), qPrintable(back.error));
        QCOMPARE(back.runs.size(), 1);
        QCOMPARE(back.runs[0].samples.size(), 100);
        QCOMPARE(back.runs[0].thresholdSuspension, table.value(0, "ustar_critical_suspension"));

        // A chart that cannot be written says so and leaves the file that was there.
        kind = 0;
        writeFile(target.filePath("kept.png"), "an older picture");
        QVERIFY(QDir(target.path()).mkdir("folder.png"));
        answer = target.filePath("folder.png");
        output->b_saveChart->click();
        answer = target.filePath("missing/cycle.png");
        output->b_saveChart->click();
        QCOMPARE(recorder->messages.size(), 2);
        for (const Message& message : recorder->messages) {
            QCOMPARE(message.kind, MessageKind::Error);
            QVERIFY2(message.text.startsWith("The chart could not be written to "), qPrintable(message.text));
        }
        QVERIFY(recorder->messages[1].text.contains("missing"));
        QCOMPARE(readFile(target.filePath("kept.png")), QByteArray("an older picture"));
        setChoiceFunction({});

        // Save results: runs.csv holds the run's row.
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return target.path();
        });
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 2);
        QCOMPARE(readFile(target.filePath("runs.csv")), output->runs()[0].runCsv);
    }

    void currentAloneIsFlatAndSaysSo() {
        Cycle_chart chart;
        const CycleFile file = parseCycleCsv(fixture(QStringLiteral("current_cycle.csv")), QStringLiteral("CYCLE.csv"));
        chart.showCycle(file.runs[0], QStringLiteral("Run 1"));
        QVERIFY(chart.hasCycle());
        const QList<QPointF> line = chart.combinedSeries()->points();
        QCOMPARE(line.size(), 2);
        QCOMPARE(line[0].y(), file.runs[0].samples[0].ustarCombined);
        QCOMPARE(line[1].y(), line[0].y());
        QVERIFY(!chart.timeAxis()->isVisible());
        QVERIFY(chart.noteText().startsWith("No wave motion at the bed"));
        QVERIFY(chart.noteText().contains("flat"));
        // Its steady shear velocity lies between the thresholds: bedload alone throughout.
        QCOMPARE(chart.phaseAreas().size(), 1);
        QCOMPARE(chart.phaseAreas()[0]->name(), QStringLiteral("bedload only"));

        chart.showProblem(QStringLiteral("Run 2"), QStringLiteral("No wave cycle."));
        QVERIFY(!chart.hasCycle());
        QCOMPARE(chart.combinedSeries(), nullptr);
        QCOMPARE(chart.noteText(), QStringLiteral("No wave cycle."));
        QCOMPARE(chart.titleText(), QStringLiteral("Run 2"));
    }
};

QTEST_MAIN(CycleChartTest)
#include "cycle_chart_test.moc"
