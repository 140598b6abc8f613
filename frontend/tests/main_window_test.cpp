// The one main window: the form and the results side by side at 1280x720 and
// 1920x1080; runs of an earlier session listed, reopened and numbered on;
// Open INDATA on a case folder; the summary against the run's result; the
// comparison of the methods against SHRBATCH's runs of each method; the
// checks before a run; the help pages; the last inputs remembered; leaving
// with runs not saved asks once.
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

#include "compare_view.h"
#include "cycle_chart.h"
#include "input_form.h"
#include "main_window.h"
#include "output_form.h"
#include "shoalrun/compute.h"
#include "summary.h"
#include "test_support.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

void enter(Input_form& form, int box, const QString& text) {
    form.inputval[box]->setText(text);
    QCOMPARE(form.leaveBox(box), Input_form::Leave::Move);
}

// The worked case: waves and a current on sand at 10 m.
void enterWorkedCase(Input_form& form) {
    for (const auto& [box, text] : QList<std::pair<int, QString>>{
             {1, "10"}, {2, "0.3"}, {5, "1.5"}, {6, "8"}, {7, "30"}, {8, "0.3"}})
        enter(form, box, text);
}

// The SEDM of each line of a table file, by run number.
QMap<int, double> tableRates(const QByteArray& sedout) {
    QMap<int, double> rates;
    const QList<QByteArray> lines = sedout.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        // Fixed columns: the number in 3, SEDM in the ten before the last five.
        const QByteArray raw = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        rates.insert(raw.left(3).trimmed().toInt(), raw.mid(raw.size() - 15, 10).trimmed().toDouble());
    }
    return rates;
}

// The number of the first match of `pattern` in `text`, NaN where none.
double numberAfterIn(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

// Whether a widget lies inside its parent, and its parent inside its own, up to the window.
bool insideParents(const QWidget* widget) {
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget())
        if (!QRect(QPoint(0, 0), w->parentWidget()->size()).contains(w->geometry())) return false;
    return true;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> recorder;
    QTemporaryDir settingsFolder;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // Settings of this run alone: another run of the same tests at the
        // same time (another build's) would share the test mode's folder.
        QVERIFY(settingsFolder.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsFolder.path());
    }
    void init() {
        recorder = std::make_unique<MessageRecorder>();
        QSettings().clear();
    }
    void cleanup() {
        setPathFunction({});
        recorder.reset();
    }

    void sideBySideAtScreenSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void sideBySideAtScreenSizes() {
        QFETCH(QSize, size);
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        QVERIFY(window.minimumSizeHint().width() <= 1280 && window.minimumSizeHint().height() <= 720);
        window.resize(size);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        enterWorkedCase(*window.form());
        QVERIFY(calculateAndWait(*window.form()));
        QTRY_COMPARE(window.size(), size);
        QCoreApplication::processEvents();

        Input_form* form = window.form();
        Output_form* output = window.output();
        // The form and the results side by side, neither over the other.
        const QRect formRect(form->mapTo(&window, QPoint(0, 0)), form->size());
        const QRect resultsRect(output->mapTo(&window, QPoint(0, 0)), output->size());
        QVERIFY(QRect(QPoint(0, 0), window.size()).contains(formRect));
        QVERIFY(QRect(QPoint(0, 0), window.size()).contains(resultsRect));
        QVERIFY(!formRect.intersects(resultsRect));
        QVERIFY(formRect.right() < resultsRect.left());
        // The results take the extra width.
        QVERIFY(resultsRect.width() >= size.width() - formRect.width() - 40);
        // Every control of the form, and the parts of the results, are shown
        // whole inside their parents, and none of the form's overlap.
        QList<QWidget*> controls;
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14}) controls << form->inputval[i] << form->l_input[i];
        for (int i = 1; i <= 7; ++i) controls << form->Calmethod[i];
        controls << form->Frictionmethod[1] << form->Frictionmethod[2] << form->b_start << form->b_compare
                 << form->b_about << form->b_exit << form->f_current << form->f_waves << form->f_sediment
                 << form->f_method << form->f_friction;
        QList<QWidget*> results = {output->t_summary, output->tabs, output->chart, output->b_saveChart,
                                   output->b_exportChart, output->t_runs, output->l_runs, output->b_saveResults,
                                   output->l_folder};
        for (QWidget* w : controls + results) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName() + " " + w->metaObject()->className()));
            QVERIFY2(insideParents(w), qPrintable(w->objectName() + " " + w->metaObject()->className()));
        }
        const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
        QList<QWidget*> placed = {form->f_current, form->f_waves, form->f_sediment, form->f_method,
                                  form->f_friction, form->b_start, form->b_compare, form->b_about, form->b_exit,
                                  form->inputval[1], form->inputval[13], form->inputval[14], output->runsPanel};
        for (QWidget* a : placed)
            for (QWidget* b : placed)
                if (a != b) QVERIFY2(!inWindow(a).intersects(inWindow(b)), qPrintable(a->objectName() + "/" + b->objectName()));
        // The captions fit their buttons.
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(form->Frictionmethod[1]),
                                   static_cast<QAbstractButton*>(form->Calmethod[6]),
                                   static_cast<QAbstractButton*>(form->b_start)})
            QVERIFY(b->sizeHint().width() <= b->width());
        // The split between form and results can be moved, the form kept whole.
        QCOMPARE(window.splitter()->count(), 2);
        QVERIFY(!window.splitter()->childrenCollapsible());
        saveScreenshot(&window, QStringLiteral("Main_window_%1x%2").arg(size.width()).arg(size.height()));
    }

    void summaryAnswersFromTheResult() {
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        enterWorkedCase(*window.form());
        QVERIFY(calculateAndWait(*window.form()));
        const RunRecord& run = window.output()->runs().last();
        const RunResult& r = run.library.cycle.result;
        QCOMPARE(r.status, RunStatus::Computed);
        const QString text = window.output()->summaryText();
        // Motion: the percentages of the period, to one decimal.
        QVERIFY2(text.contains(QString::asprintf("as bedload alone for %.1f %%", r.percent_bedload)), qPrintable(text));
        QVERIFY(text.contains(QString::asprintf("in suspension for %.1f %%", r.percent_suspension)));
        QVERIFY(text.contains(QString::asprintf("rests for %.1f %%", 100 - r.percent_bedload - r.percent_suspension)));
        // The rate, its direction and the tonnes per metre per day:
        // 1 kg/s/m is 86400 kg, 86.4 t, a day.
        QVERIFY(text.contains(QString::asprintf("Net rate: %.3g kg/s/m towards %ld\u00b0 true", r.mass_rate,
                                                std::lround(r.direction))));
        QVERIFY(text.contains(QString::asprintf("about %.3g t per metre of seabed width per day", r.mass_rate * 86.4)));
        QCOMPARE(tonnesPerMetreDay(1.0), 86.4);
        QVERIFY(text.contains("Waves and a current at the bed"));
        QVERIFY(!text.contains("A current alone"));
        // When: the phases from the crest, as the chart shades them; their
        // times are the timing step's (suspension ends at TSUSOFF, bedload
        // at TBEDOFF), to the straight-line error between samples.
        QVERIFY2(text.contains("When, from the wave crest over the 8 s period: in suspension 0.00\u2013"),
                 qPrintable(text));
        const double tsusoff = numberAfterIn(text, "in suspension 0.00\u2013([0-9.]+) s");
        const double tbedoff = numberAfterIn(text, "bedload alone [0-9.]+\u2013([0-9.]+) s");
        QVERIFY2(std::abs(tsusoff - r.time_suspension_off) < 0.01, qPrintable(QString::number(r.time_suspension_off)));
        QVERIFY2(std::abs(tbedoff - r.time_bedload_off) < 0.01, qPrintable(QString::number(r.time_bedload_off)));
        QVERIFY(text.contains("at rest "));
        // The yardstick beside the rate: the reference estimate and its
        // parts, the ratio, and whether the run is within its range, each to
        // three figures of the result's own numbers.
        QVERIFY(std::isfinite(r.reference_rate));
        const auto numberAfter = [&text](const QString& pattern) {
            const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
            return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
        };
        const auto threeFigures = [](double shown, double value) {
            return std::abs(shown - value) <= 0.005 * std::abs(value);
        };
        QVERIFY2(threeFigures(numberAfter("flat bed\\): ([0-9.e+-]+) kg/s/m"), r.reference_rate), qPrintable(text));
        QVERIFY(threeFigures(numberAfter("of it ([0-9.e+-]+) bed load"), r.reference_bedload_rate));
        QVERIFY(threeFigures(numberAfter("bed load and ([0-9.e+-]+) suspended"), r.reference_suspended_rate));
        QVERIFY(threeFigures(numberAfter("this method gives ([0-9.e+-]+) \u00d7"), r.mass_rate / r.reference_rate));
        QCOMPARE(text.contains("within the yardstick's range"), r.reference_in_range);
        QCOMPARE(text.contains("outside the yardstick's range"), !r.reference_in_range);

        // Waves that do not reach the bed: said so, with the depth and the period.
        enter(*window.form(), 1, "10000");
        QVERIFY(calculateAndWait(*window.form()));
        const QString deep = window.output()->summaryText();
        QVERIFY2(deep.contains("No wave reaches the bed"), qPrintable(deep));
        QVERIFY(deep.contains("period 8 s"));
        QVERIFY(deep.contains("10000 m deep"));
        QVERIFY(deep.contains("The run is computed with the current alone."));
        QVERIFY(!deep.contains("A current alone"));
        // Every warning in words: the breaking waves of a sea higher than the depth.
        enter(*window.form(), 1, "2");
        enter(*window.form(), 5, "3");
        QVERIFY(calculateAndWait(*window.form()));
        const QString breaking = window.output()->summaryText();
        QVERIFY(window.output()->runs().last().library.cycle.result.hasWarning("breaking_waves"));
        QVERIFY2(breaking.contains("too high for this depth"), qPrintable(breaking));
        QVERIFY(!breaking.contains("***"));
        // A sea without a current has no yardstick, and says why.
        enter(*window.form(), 2, "0");
        enter(*window.form(), 5, "1");
        QVERIFY(calculateAndWait(*window.form()));
        QVERIFY(window.output()->summaryText().contains("Yardstick: none for this run"));
        // The report pane keeps the report's own words.
        QVERIFY(window.output()->runs()[2].reportText.contains("BREAKING WAVE CONDITIONS"));
    }

    void checksBeforeTheRun_data() {
        QTest::addColumn<QStringList>("boxes");  // box=value, in order
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("friction");
        QTest::addColumn<QList<int>>("flagged");
        QTest::addColumn<QString>("words");
        QTest::newRow("waves that do not reach the bed in deep water")
            << QStringList{"1=10000", "5=1.5", "6=8"} << 1 << 1 << QList<int>{1, 6} << "No wave reaches the bed";
        QTest::newRow("a very short period")
            << QStringList{"1=10", "5=0.5", "6=0.1"} << 1 << 1 << QList<int>{1, 6} << "No wave reaches the bed";
        QTest::newRow("a height above the depth")
            << QStringList{"1=2", "5=3", "6=8"} << 1 << 1 << QList<int>{5} << "above the water depth";
        // The combinations the model cannot compute, named as such.
        QTest::newRow("the Smith friction without waves")
            << QStringList{"2=0.5"} << 1 << 2 << QList<int>{kFrictionBox, 5}
            << "The Smith friction needs waves, and the wave height is 0: the model cannot compute";
        QTest::newRow("the Smith method without waves")
            << QStringList{"2=0.5"} << 6 << 1 << QList<int>{kMethodBox, 5}
            << "The Smith suspended-load method (6) needs waves, and the wave height is 0: the model "
               "cannot compute";
        QTest::newRow("the Smith friction and method without waves")
            << QStringList{"2=0.5"} << 6 << 2 << QList<int>{kFrictionBox, kMethodBox, 5}
            << "needs waves, and the wave height is 0: the model cannot compute this run";
        QTest::newRow("a period of 0 with waves")
            << QStringList{"1=10", "5=1"} << 1 << 1 << QList<int>{5, 6}
            << "Waves of 1 m with a period of 0 s: the model cannot compute this run, waves need a "
               "period above 0";
        QTest::newRow("a period of 0 with waves, a current and the Smith friction")
            << QStringList{"1=10", "2=0.5", "5=0.8"} << 1 << 2 << QList<int>{5, 6}
            << "Waves of 0.8 m with a period of 0 s";
        QTest::newRow("a period without waves is a current alone")
            << QStringList{"1=10", "2=0.5", "6=8"} << 1 << 1 << QList<int>{} << QString();
        QTest::newRow("waves and a current on sand") << QStringList{"1=10", "2=0.3", "5=1.5", "6=8"} << 1 << 1
                                                      << QList<int>{} << QString();
    }
    void checksBeforeTheRun() {
        QFETCH(QStringList, boxes);
        QFETCH(int, method);
        QFETCH(int, friction);
        QFETCH(QList<int>, flagged);
        QFETCH(QString, words);
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        Input_form& form = *window.form();
        for (const QString& box : boxes) enter(form, box.section('=', 0, 0).toInt(), box.section('=', 1));
        form.Calmethod[method]->setChecked(true);
        form.Frictionmethod[friction]->setChecked(true);
        const QList<BoxCheck> checks = form.checks();
        QList<int> found;
        for (const BoxCheck& c : checks)
            if (!found.contains(c.box)) found.append(c.box);
        // Each box flagged says it in the words of its condition.
        for (int box : flagged) {
            bool said = false;
            for (const BoxCheck& c : checks) said = said || (c.box == box && c.text.contains(words));
            QVERIFY2(said, qPrintable(QString::number(box)));
        }
        std::sort(found.begin(), found.end());
        std::sort(flagged.begin(), flagged.end());
        QCOMPARE(found, flagged);
        // Said at the box and under the form, before any calculation.
        QCOMPARE(form.l_checks->isVisible(), !flagged.isEmpty());
        for (int box : flagged) {
            if (box >= 1 && box <= 14) {
                QVERIFY(form.inputval[box]->property("checkText").toString().contains(words));
                QVERIFY(form.l_input[box]->toolTip().contains(words));
            } else {
                QVERIFY((box == kMethodBox ? form.f_method : form.f_friction)->toolTip().contains(words));
            }
        }
        if (!flagged.isEmpty()) QVERIFY(form.l_checks->text().contains(words));
        QVERIFY(window.output()->runs().isEmpty());
        // They are warnings: the calculation can still be made.
        QVERIFY(calculateAndWait(form));
        QCOMPARE(window.output()->runs().size(), 1);
        // A run the model cannot compute is named the same way after it, in
        // the message and in the summary.
        if (words.contains("cannot compute")) {
            QVERIFY(!recorder->messages.isEmpty());
            QVERIFY2(recorder->messages.last().text.contains(words), qPrintable(recorder->messages.last().text));
            QVERIFY2(window.output()->summaryText().contains(words), qPrintable(window.output()->summaryText()));
        }
    }

    void runsOfAnEarlierSessionReopen() {
        AppFolder folder(true);
        QByteArray firstReport;
        int fileRuns = 0;
        {
            Main_window earlier(folder.path(), false);
            earlier.load();
            enterWorkedCase(*earlier.form());
            QVERIFY(calculateAndWait(*earlier.form()));
            firstReport = readFile(folder.file("OUTDATA"));
            enter(*earlier.form(), 2, "0.6");
            earlier.form()->Calmethod[3]->setChecked(true);
            QVERIFY(calculateAndWait(*earlier.form()));
            // A file of runs opened in that session too.
            earlier.openIndata(QStringLiteral(CASES_DIR "/transport_phases/INDATA"));
            QVERIFY(earlier.output()->runs().size() > 2);
            fileRuns = static_cast<int>(earlier.output()->runs().size()) - 2;
            recorder->answers = {QMessageBox::Yes};
            earlier.close();
        }
        recorder->messages.clear();
        Main_window later(folder.path(), false);
        later.load();
        Output_form* output = later.output();
        // Both runs and the file's are listed, with their session, and can be
        // shown again; the file's first (their folder is read first), then
        // the form's in their order.
        QCOMPARE(output->runs().size(), 2 + fileRuns);
        QCOMPARE(output->t_runs->rowCount(), 2 + fileRuns);
        QVERIFY(output->runs()[0].session.endsWith(" INDATA"));
        QCOMPARE(output->runs()[0].outdata, readFile(QStringLiteral(CASES_DIR "/transport_phases/OUTDATA.expected")));
        const QList<RunRecord> formRuns = output->runs().mid(fileRuns);
        QCOMPARE(formRuns[0].runNumber, 1);
        QCOMPARE(formRuns[1].runNumber, 2);
        const int session = static_cast<int>(runTableColumns().indexOf("Session"));
        QVERIFY(output->t_runs->item(0, session)->text() != QStringLiteral("this one"));
        QVERIFY(!output->hasUnsavedRuns());
        output->t_runs->selectRow(output->tableRowOf(fileRuns));
        QCOMPARE(output->shownRun(), fileRuns);
        QCOMPARE(output->reportText(), [&] {
            QString text;
            readReportFile(formRuns[0].keptFolder + "/OUTDATA", &text);
            return text;
        }());
        QCOMPARE(formRuns[0].outdata, firstReport);
        QVERIFY(output->chart->hasCycle());
        QVERIFY(output->summaryText().contains("The sand moves"));
        // Its inputs back in the form.
        QCOMPARE(later.form()->inputval[1]->text(), QStringLiteral("10"));
        QCOMPARE(later.form()->inputval[2]->text(), QStringLiteral("0.3"));
        QCOMPARE(later.form()->inputval[8]->text(), QStringLiteral("0.3"));
        output->t_runs->selectRow(output->tableRowOf(fileRuns + 1));
        QCOMPARE(later.form()->inputval[2]->text(), QStringLiteral("0.6"));
        QVERIFY(later.form()->Calmethod[3]->isChecked());
        // The numbering goes on from the runs kept.
        QCOMPARE(later.form()->module1().runCounter(), 3);  // the file's runs keep their own numbers
        QVERIFY(calculateAndWait(*later.form()));
        QCOMPARE(output->runs().last().runNumber, 3);
        QVERIFY(readFile(folder.file("OUTDATA")).contains("3"));
        QVERIFY(output->hasUnsavedRuns());
        // The two sessions keep their runs apart.
        QCOMPARE(QDir(folder.file("runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    }

    void openIndataListsTheBatchRuns() {
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        const QString indata = QStringLiteral(CASES_DIR "/ref_combined_gm/INDATA");
        setPathFunction([&](QWidget*, PathKind kind, const QString&, const QString&, const QString&) {
            return kind == PathKind::OpenFile ? indata : QString();
        });
        window.a_open->trigger();
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        const QMap<int, double> batch =
            tableRates(readFile(QStringLiteral(CASES_DIR "/ref_combined_gm/SEDOUT.expected")));
        QVERIFY(batch.size() >= 10);
        const QList<RunRecord>& runs = window.output()->runs();
        QVERIFY(runs.size() >= batch.size());
        int compared = 0;
        for (const RunRecord& run : runs) {
            if (!batch.contains(run.runNumber)) continue;
            // The batch's table line is the run's, and the library's rate is
            // the batch's to its seven decimals.
            QVERIFY(run.sedoutRead);
            QCOMPARE(run.table.values[0], QString::number(run.runNumber));
            const double rate = run.library.cycle.result.mass_rate;
            QVERIFY2(std::abs(rate - batch[run.runNumber]) <= 5.1e-8,
                     qPrintable(QStringLiteral("run %1: %2 against %3").arg(run.runNumber).arg(rate).arg(batch[run.runNumber])));
            ++compared;
        }
        QCOMPARE(compared, batch.size());
        QCOMPARE(window.output()->t_runs->rowCount(), runs.size());
        // The report shown is the batch's own.
        QCOMPARE(window.output()->runs().first().outdata, readFile(QStringLiteral(CASES_DIR "/ref_combined_gm/OUTDATA.expected")));
        // Saved, the file's runs give back the batch's own report (once) and table.
        QTemporaryDir target;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return target.path();
        });
        window.output()->saveResults(false);
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        QCOMPARE(readFile(target.filePath("OUTDATA")), readFile(QStringLiteral(CASES_DIR "/ref_combined_gm/OUTDATA.expected")));
        QCOMPARE(readFile(target.filePath("SEDOUT")), readFile(QStringLiteral(CASES_DIR "/ref_combined_gm/SEDOUT.expected")));
        // The file's copy and the batch's files are kept in this session's folder.
        QVERIFY(QFileInfo::exists(window.output()->runs().first().keptFolder + "/SEDOUT"));
        // A file that is not there: a message naming it.
        const QString missing = folder.file("no/INDATA");
        window.openIndata(missing);
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages[0].text.contains(QDir::toNativeSeparators(missing)));
    }

    void openIndataOfAVeryLongFile() {
        // A file of 2005 runs: the first 2000 are listed, and a message says so.
        AppFolder folder(true);
        QByteArray indata = " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\n";
        for (int run = 1; run <= 2005; ++run)
            indata += QByteArray::number(run) + " 10 0.4 1 0 1 8 20 0.0003 0 1 2650 1025 1 1\n";
        QVERIFY(QDir().mkpath(folder.file("long")));
        writeFile(folder.file("long/INDATA"), indata);
        Main_window window(folder.path(), false);
        window.load();
        window.openIndata(folder.file("long/INDATA"));
        QCOMPARE(window.output()->runs().size(), qsizetype(kMostRunsOfAFile));
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY2(recorder->messages[0].text.contains("the first 2000 are listed"), qPrintable(recorder->messages[0].text));
        QCOMPARE(window.output()->runs().last().runNumber, 2000);
    }

    void openIndataWhenTheBatchFails_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("words");
        QTest::newRow("crash") << QByteArray("#!/bin/sh\nkill -SEGV $$\n") << "crashed";
        QTest::newRow("exit status 1") << QByteArray("#!/bin/sh\nexit 1\n") << "exit status 1";
        QTest::newRow("never ends") << QByteArray("#!/bin/sh\nexec sleep 30\n") << "had not finished after 1 s";
    }
    void openIndataWhenTheBatchFails() {
        QFETCH(QByteArray, script);
        QFETCH(QString, words);
        AppFolder folder(false);
        folder.writeFakeModel(script);
        Main_window window(folder.path(), false);
        window.load();
        window.form()->module1().setTimeLimit(1000);
        window.openIndata(QStringLiteral(CASES_DIR "/transport_phases/INDATA"));
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY2(recorder->messages[0].text.contains(words), qPrintable(recorder->messages[0].text));
        QVERIFY(recorder->messages[0].text.contains("transport_phases"));
        QVERIFY(window.output()->runs().isEmpty());
        // The window takes input again.
        QVERIFY(window.centralWidget()->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void compareEqualsTheBatchOfEachMethod() {
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        Input_form& form = *window.form();
        enterWorkedCase(form);
        form.b_compare_Click();
        Output_form* output = window.output();
        QCOMPARE(output->tabs->currentIndex(), int(Output_form::kCompareTab));
        const MethodComparison comparison = output->compare->comparison();
        QCOMPARE(comparison.rates.size(), 6);
        QCOMPARE(output->compare->t_methods->rowCount(), 6);
        // Each method's rate against SHRBATCH's run of the same sea with that method.
        for (const MethodRate& m : comparison.rates) {
            form.Calmethod[m.method]->setChecked(true);
            QVERIFY(calculateAndWait(form));
            const double batch = tableRates(readFile(folder.file("SEDOUT"))).first();
            QVERIFY2(std::abs(m.result.mass_rate - batch) <= 5.1e-8,
                     qPrintable(QStringLiteral("method %1: %2 against %3").arg(m.method).arg(m.result.mass_rate).arg(batch)));
            QCOMPARE(m.result.mass_rate, output->runs().last().library.cycle.result.mass_rate);
        }
        // The yardstick line is the library's reference estimate of the sea,
        // and the ratio column each rate over it.
        QVERIFY(comparison.yardstickPresent);
        QCOMPARE(comparison.yardstick, compute(form.formInput()).reference_rate);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(output->compare->t_methods->item(i, 4)->text(),
                     threeDigits(comparison.rates[i].result.mass_rate / comparison.yardstick));
        // The grain-size ranges: Einstein-Brown is made for 0.3 to 28.6 mm
        // and warns at 0.3 mm given as 0.0003 m in single precision; the
        // table and the chart mark what the model warned of.
        for (const MethodRate& m : comparison.rates)
            QCOMPARE(m.outsideGrainRange, m.result.hasWarning("grain_size_outside_range"));
        // The log axis spans whole decades round every rate.
        double low = HUGE_VAL, high = 0;
        for (const MethodRate& m : comparison.rates) {
            low = std::min(low, m.result.mass_rate);
            high = std::max(high, m.result.mass_rate);
        }
        QVERIFY(output->compare->chart->axisLow() <= low && low < 10 * output->compare->chart->axisLow());
        low = std::min(low, comparison.yardstick);
        high = std::max(high, comparison.yardstick);
        QVERIFY(output->compare->chart->axisLow() <= low && low < 10 * output->compare->chart->axisLow());
        QVERIFY(output->compare->chart->axisHigh() >= high && high > output->compare->chart->axisHigh() / 10);
        // The CSV export: one row per method with the rates at full precision.
        QTemporaryDir target;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return target.filePath("methods.csv");
        });
        output->compare->b_exportCsv->click();
        const QList<QByteArray> lines = readFile(target.filePath("methods.csv")).trimmed().split('\n');
        QCOMPARE(lines.size(), 7);
        QVERIFY(lines[0].startsWith("method,method_name,status,mass_rate,direction"));
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(lines[i + 1].split(',')[3].toDouble(), comparison.rates[i].result.mass_rate);
            QCOMPARE(lines[i + 1].split(',')[7].toDouble(), comparison.rates[i].result.mass_rate / comparison.yardstick);
        }
        // A current alone: the Smith suspended load needs waves and is left out, saying why.
        const MethodComparison current = [&] {
            RunInput sea = form.formInput();
            sea.wave_height = 0;
            sea.wave_period = 0;
            return compareMethods(sea);
        }();
        QCOMPARE(current.rates.size(), 5);
        QVERIFY(current.skipped.join(' ').contains("6 Smith suspended load"));
    }

    void helpPages() {
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        // No documentation beside the program: a message says where it belongs.
        QVERIFY(!window.openHelp(QStringLiteral("conventions.md")));
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages[0].text.contains("conventions.md"));
        QDir().mkpath(folder.file("docs"));
        for (const char* page : {"conventions.md", "frontend.md"})
            QVERIFY(QFile::copy(QStringLiteral(DOCS_DIR "/") + page, folder.file("docs/") + page));
        window.a_conventions->trigger();
        auto* browser = qobject_cast<QTextBrowser*>(window.helpWindow());
        QVERIFY(browser && browser->isVisible());
        QVERIFY(browser->toPlainText().contains("Conventions: what the numbers mean"));
        window.a_guide->trigger();
        QVERIFY(browser->toPlainText().contains("shoalrun-input"));
        // F1 in a box opens the conventions.
        window.form()->inputval[6]->setFocus();
        QTest::keyClick(window.form()->inputval[6], Qt::Key_F1);
        QVERIFY(browser->toPlainText().contains("Conventions: what the numbers mean"));
        // Access keys on the menus.
        for (QAction* menu : window.menuBar()->actions()) QVERIFY(menu->text().contains('&'));
    }

    void accessKeysAreUnique() {
        // Every access key of what is on screen at once leads to one control
        // only: the menus, the form, the tabs, the wave-cycle page and the
        // runs table.
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        Input_form* form = window.form();
        Output_form* output = window.output();
        QStringList texts;
        for (QAction* menu : window.menuBar()->actions()) texts << menu->text();
        for (int i : {1, 2, 5, 6, 8, 9}) texts << form->l_input[i]->text();
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(form->b_start), static_cast<QAbstractButton*>(form->b_compare),
                                   static_cast<QAbstractButton*>(form->b_about), static_cast<QAbstractButton*>(form->b_exit),
                                   static_cast<QAbstractButton*>(output->b_saveChart),
                                   static_cast<QAbstractButton*>(output->b_exportChart),
                                   static_cast<QAbstractButton*>(output->b_saveResults)})
            texts << b->text();
        for (int i = 0; i < output->tabs->count(); ++i) texts << output->tabs->tabText(i);
        texts << output->l_runs->text();
        QMap<QChar, QString> keys;
        for (const QString& text : texts) {
            const qsizetype at = text.indexOf('&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text));
            const QChar key = text[at + 1].toLower();
            QVERIFY2(!keys.contains(key), qPrintable(QStringLiteral("%1 and %2").arg(keys.value(key), text)));
            keys.insert(key, text);
        }
        // Alt and the depth's key takes the focus to the depth.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(form->l_input[1]->buddy(), form->inputval[1]);
    }

    void lastInputsRemembered() {
        AppFolder folder(true);
        {
            Main_window first(folder.path(), true);
            first.load();
            enter(*first.form(), 1, "17");
            enter(*first.form(), 8, "0.25");
            first.form()->Calmethod[4]->setChecked(true);
            first.form()->Frictionmethod[2]->setChecked(true);
            recorder->answers = {QMessageBox::Yes};
            first.close();
        }
        Main_window next(folder.path(), true);
        next.load();
        QCOMPARE(next.form()->inputval[1]->text(), QStringLiteral("17"));
        QCOMPARE(next.form()->inputval[8]->text(), QStringLiteral("0.25"));
        QCOMPARE(boxValue(next.form()->module1().input(), 1), 17.0);
        QVERIFY(next.form()->Calmethod[4]->isChecked());
        QVERIFY(next.form()->Frictionmethod[2]->isChecked());
    }

    void leavingWithRunsNotSavedAsksOnce() {
        AppFolder folder(true);
        Main_window window(folder.path(), false);
        window.load();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Nothing computed: no question.
        window.close();
        QVERIFY(recorder->messages.isEmpty());
        window.show();
        QVERIFY(calculateAndWait(*window.form()));
        recorder->answers = {QMessageBox::No};
        window.close();
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Question);
        QVERIFY(recorder->messages[0].text.contains("have not been saved"));
        QVERIFY(window.isVisible());
        // Saved: no question.
        QTemporaryDir target;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) { return target.path(); });
        window.a_saveAll->trigger();
        QVERIFY(QFileInfo::exists(target.filePath("OUTDATA")));
        window.close();
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(!window.isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
