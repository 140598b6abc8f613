// Runs side by side and results kept: the runs table and a click on it (the
// run's inputs back in the form, its report, table and chart with its axes),
// the copies of each run in the working folder, the friction method and the
// fraction of the bed on the INDATA line, Save results of all or the chosen
// runs, and what the user sees when the model rejects a run, a later run
// fails or a save fails: a message, and nothing lost.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextBlock>
#include <QValueAxis>
#include <QtTest>
#include <cmath>

#include "cycle_chart.h"
#include "input_form.h"
#include "module1.h"
#include "output_form.h"
#include "test_support.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

QStringList tokens(const QByteArray& line) {
    return QString::fromLatin1(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QByteArray indataRunLine(const QString& folder) {
    return readFile(folder + QStringLiteral("/INDATA")).split('\n').value(1);
}

// The report as the results window shows it: seven or else three leading
// blanks dropped from each line.
QString reduced(const QByteArray& outdata) {
    QString text;
    for (QByteArray line : outdata.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        QString shown = QString::fromLatin1(line);
        if (shown.startsWith("       "))
            shown = shown.mid(7);
        else if (shown.startsWith("   "))
            shown = shown.mid(3);
        text += shown + "\n";
    }
    text.chop(1);  // the split leaves an empty last piece after the last line end
    return text;
}

// The folder in which the front end keeps its runs.
QString runsFolder(const AppFolder& folder) {
    const QStringList sessions = QDir(folder.file("runs")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return sessions.size() == 1 ? folder.file("runs/" + sessions[0]) : QString();
}

}  // namespace

class RunsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> recorder;

    static void enter(Input_form& form, int box, const QString& text) {
        form.inputval[box]->setText(text);
        QCOMPARE(form.leaveBox(box), Input_form::Leave::Move);
    }
    static void clickRow(QTableWidget* table, int row) {
        const QRect cell = table->visualItemRect(table->item(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

private slots:
    void init() { recorder = std::make_unique<MessageRecorder>(); }
    void cleanup() {
        setPathFunction({});
        recorder.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void newFieldsReachIndata() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        // As the form starts: fraction 1 and Grant and Madsen, as before.
        QVERIFY(calculateAndWait(form));
        QStringList line = tokens(indataRunLine(folder.path()));
        QCOMPARE(line.size(), 16);
        QCOMPARE(line[10], QStringLiteral("1"));
        QCOMPARE(line[14], QStringLiteral("1"));
        QCOMPARE(line[15], QStringLiteral("0"));

        // Waves with a current, a fraction of 0.4 and the Smith friction.
        enter(form, 1, "10");
        enter(form, 2, "0.3");
        enter(form, 5, "1.5");
        enter(form, 6, "8");
        enter(form, 12, "0.4");
        form.Frictionmethod[2]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        QCOMPARE(indataRunLine(folder.path()),
                 QByteArray(" 2   10   0.3   1   0   1.5   8   0   0.0005   0   0.4   2650   1025   1  2  0  \r"));
        // The model took both: the report names the Smith friction, and the
        // runs table shows both values.
        const QString report = form.outputForm()->t_report->toPlainText();
        QVERIFY(report.contains("(SMITH, 1977)"));
        QVERIFY(report.contains("FRICTION FACTOR FROM SMITH (1977)"));
        QTableWidget* table = form.outputForm()->t_runs;
        const QStringList columns = runTableColumns();
        QCOMPARE(table->item(0, static_cast<int>(columns.indexOf("Friction")))->text(), QStringLiteral("2 Smith"));
        QCOMPARE(table->item(0, static_cast<int>(columns.indexOf("F")))->text(), QStringLiteral("0.4"));
        QCOMPARE(table->item(1, static_cast<int>(columns.indexOf("Friction")))->text(),
                 QStringLiteral("1 Grant and Madsen"));

        // A fraction that the check refuses never reaches INDATA.
        form.inputval[12]->setText("1.5");
        QCOMPARE(form.leaveBox(12), Input_form::Leave::MoveAfterCancel);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("The value must be between 0 and 1"));
        QCOMPARE(form.inputval[12]->text(), QStringLiteral("0.4"));
        QVERIFY(calculateAndWait(form));
        QCOMPARE(tokens(indataRunLine(folder.path())).value(10), QStringLiteral("0.4"));
    }

    void tableRowPerCalculationAndClickRestores() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        enter(form, 1, "10");
        enter(form, 2, "0.3");
        enter(form, 5, "1.5");
        enter(form, 6, "8");
        enter(form, 7, "30");
        enter(form, 8, "0.3");
        QVERIFY(calculateAndWait(form));
        QList<QByteArray> outdata{readFile(folder.file("OUTDATA"))};
        QList<QByteArray> sedout{readFile(folder.file("SEDOUT"))};
        enter(form, 2, "0.5");
        form.Calmethod[2]->setChecked(true);
        form.Frictionmethod[2]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        outdata.append(readFile(folder.file("OUTDATA")));
        sedout.append(readFile(folder.file("SEDOUT")));
        enter(form, 5, "0");
        enter(form, 6, "0");
        form.Calmethod[1]->setChecked(true);
        // The model rejects the Smith friction without waves.
        form.Frictionmethod[1]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        outdata.append(readFile(folder.file("OUTDATA")));
        sedout.append(readFile(folder.file("SEDOUT")));
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        QVERIFY(outdata[0] != outdata[1] && outdata[1] != outdata[2]);

        Output_form* output = form.outputForm();
        QList<QByteArray> cycles;
        for (const RunRecord& run : output->runs()) cycles.append(run.cycleCsv);
        QTableWidget* table = output->t_runs;
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->columnCount(), runTableColumns().size());
        QCOMPARE(output->runs().size(), 3);
        // Newest first; each line with its inputs and the results of its files.
        const QStringList columns = runTableColumns();
        const auto cell = [&](int row, const char* column) {
            return table->item(row, static_cast<int>(columns.indexOf(QString::fromUtf8(column))))->text();
        };
        for (int row = 0; row < 3; ++row) {
            const int run = 3 - row;
            QCOMPARE(cell(row, "Run"), QString::number(run));
            // The library's values of the run agree with the batch's table,
            // which writes SEDM with seven decimals and SEDIR cut to degrees.
            const QStringList values = tokens(sedout[run - 1].split('\n').value(1));
            const double sedm = values.value(8).toDouble();
            QVERIFY2(std::abs(cell(row, "SEDM (kg/s/m)").toDouble() - sedm) <= std::max(5e-4 * sedm, 1e-7),
                     qPrintable(cell(row, "SEDM (kg/s/m)") + " " + values.value(8)));
            QVERIFY(std::abs(cell(row, "SEDIR (\u00b0)").toDouble() - values.value(9).toDouble()) <= 1);
            QCOMPARE(cell(row, "d (m)"), QStringLiteral("10"));
        }
        QCOMPARE(cell(0, "Method"), QStringLiteral("1 Engelund-Hansen"));
        QCOMPARE(cell(1, "Method"), QStringLiteral("2 Einstein-Brown"));
        QCOMPARE(cell(1, "Friction"), QStringLiteral("2 Smith"));
        QCOMPARE(cell(1, "U (m/s)"), QStringLiteral("0.5"));
        QCOMPARE(cell(0, "Hs (m)"), QStringLiteral("0"));
        QCOMPARE(cell(2, "bedload only %"), QStringLiteral("40.70"));
        QCOMPARE(cell(2, "suspension %"), QStringLiteral("41.99"));
        QCOMPARE(cell(0, "Note"), QString());
        // The newest run is on view.
        QCOMPARE(output->shownRun(), 2);
        QCOMPARE(table->currentRow(), 0);
        QVERIFY(output->chart->noteText().startsWith("No wave motion at the bed"));

        const double currentAxis = output->chart->shearAxis()->max();

        // A click on the first run's line shows its report, its table line and
        // its chart again, and puts its inputs back into the form.
        clickRow(table, 2);
        QCOMPARE(output->shownRun(), 0);
        QCOMPARE(form.inputval[2]->text(), QStringLiteral("0.3"));
        QCOMPARE(form.inputval[5]->text(), QStringLiteral("1.5"));
        QCOMPARE(form.inputval[6]->text(), QStringLiteral("8"));
        QCOMPARE(form.inputval[8]->text(), QStringLiteral("0.3"));
        QVERIFY(form.Calmethod[1]->isChecked());
        QVERIFY(form.Frictionmethod[1]->isChecked());
        QCOMPARE(boxValue(form.module1().input(), 2), 0.3);
        const double firstAxis = output->chart->shearAxis()->max();
        QCOMPARE(firstAxis, output->runs()[0].axes.shearMax);
        QVERIFY(firstAxis != currentAxis);
        QCOMPARE(output->t_report->toPlainText(), reduced(outdata[0]));
        const QStringList first = tokens(sedout[0].split('\n').value(1));
        QCOMPARE(output->shownTableText().split('\n').value(7), "SEDM  " + first.value(8));
        QVERIFY(output->chart->titleText().startsWith("Run 1 "));
        const QList<QPointF> points = output->chart->combinedSeries()->points();
        const QList<QByteArray> cycle = cycles[0].trimmed().split('\n');
        QCOMPARE(points.size(), cycle.size() - 1);
        for (int k = 0; k < points.size(); ++k) {
            const QList<QByteArray> cells = cycle[k + 1].split(',');
            QCOMPARE(points[k].x(), cells[3].toDouble());
            QCOMPARE(points[k].y(), cells[7].toDouble());
        }
        // The report comes into view at its results.
        QCOMPARE(output->t_report->textCursor().block().text(),
                 QStringLiteral("   MAX. WAVE-INDUCED BOTTOM HORIZONTAL PARTICLE"));
        clickRow(table, 1);
        QCOMPARE(output->shownRun(), 1);
        QVERIFY(output->chart->titleText().startsWith("Run 2 "));
        QCOMPARE(output->t_report->toPlainText(), reduced(outdata[1]));
        QCOMPARE(form.inputval[2]->text(), QStringLiteral("0.5"));
        QVERIFY(form.Calmethod[2]->isChecked());
        QVERIFY(form.Frictionmethod[2]->isChecked());
        // Each run keeps its own axis range when it is shown again.
        clickRow(table, 2);
        QCOMPARE(output->chart->shearAxis()->max(), firstAxis);
        QCOMPARE(output->chart->timeAxis()->max(), 8.0);
        clickRow(table, 0);
        QCOMPARE(output->chart->shearAxis()->max(), currentAxis);

        // Every run is kept in the working folder with the files the programs wrote.
        const QString kept = runsFolder(folder);
        QVERIFY(!kept.isEmpty());
        for (int run = 1; run <= 3; ++run) {
            const QString runFolder = kept + QStringLiteral("/run-00%1/").arg(run);
            QCOMPARE(readFile(runFolder + "OUTDATA"), outdata[run - 1]);
            QCOMPARE(readFile(runFolder + "SEDOUT"), sedout[run - 1]);
            QCOMPARE(readFile(runFolder + "CYCLE.csv"), cycles[run - 1]);
            QVERIFY(readFile(runFolder + "INDATA").startsWith(kIndataHeader));
            const QByteArray row = readFile(runFolder + "RUN.csv");
            QCOMPARE(row, output->runs()[run - 1].runCsv);
            QVERIFY(row.startsWith("line,run_number,"));
            QVERIFY(row.contains(QStringLiteral("\n2,%1,10,").arg(run).toLatin1()));
        }
        // The window says where the working folder is.
        QVERIFY(output->l_folder->text().contains(QDir::toNativeSeparators(folder.path())));

        // Save results: the three runs as one batch of them would give them.
        QTemporaryDir target;
        setPathFunction([&](QWidget*, PathKind kind, const QString&, const QString&, const QString&) {
            return kind == PathKind::Folder ? target.path() : QString();
        });
        output->saveResults(false);
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        QCOMPARE(readFile(target.filePath("OUTDATA")), outdata[0] + outdata[1] + outdata[2]);
        QCOMPARE(readFile(target.filePath("SEDOUT")),
                 sedout[0].split('\n')[0] + "\n" + sedout[0].split('\n')[1] + "\n" +
                     sedout[1].split('\n')[1] + "\n" + sedout[2].split('\n')[1] + "\n");
        // One row per run under one header.
        // (A row's warnings may hold line feeds inside their quotes.)
        const auto rowOf = [&](int index) {
            const QByteArray& csv = output->runs()[index].runCsv;
            return csv.mid(csv.indexOf('\n') + 1);
        };
        const QByteArray header = output->runs()[0].runCsv.left(output->runs()[0].runCsv.indexOf('\n') + 1);
        QCOMPARE(readFile(target.filePath("runs.csv")), header + rowOf(0) + rowOf(1) + rowOf(2));

        // The runs chosen in the table alone: the first and the third.
        QTemporaryDir chosen;
        setPathFunction([&](QWidget*, PathKind kind, const QString&, const QString&, const QString&) {
            return kind == PathKind::Folder ? chosen.path() : QString();
        });
        table->clearSelection();
        table->selectionModel()->select(table->model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        table->selectionModel()->select(table->model()->index(2, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(output->selectedRuns(), QList<int>({0, 2}));
        output->saveResults(true);
        QVERIFY2(recorder->messages.isEmpty(), qPrintable(recorder->messages.value(0).text));
        QCOMPARE(readFile(chosen.filePath("OUTDATA")), outdata[0] + outdata[2]);
        QCOMPARE(readFile(chosen.filePath("runs.csv")), header + rowOf(0) + rowOf(2));
        // None chosen: a message, nothing written.
        QTemporaryDir none;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return none.path();
        });
        table->clearSelection();
        output->saveResults(true);
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages[0].text.startsWith("No run is chosen"));
        QVERIFY(QDir(none.path()).isEmpty());
        recorder->messages.clear();
        setPathFunction([&](QWidget*, PathKind kind, const QString&, const QString&, const QString&) {
            return kind == PathKind::Folder ? target.path() : QString();
        });

        // Saving again asks before it replaces them; No leaves them.
        writeFile(target.filePath("SEDOUT"), "kept\n");
        recorder->answers = {QMessageBox::No};
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Question);
        QVERIFY(recorder->messages[0].text.contains("already holds OUTDATA, SEDOUT, runs.csv"));
        QCOMPARE(readFile(target.filePath("SEDOUT")), QByteArray("kept\n"));
        recorder->answers = {QMessageBox::Yes};
        output->saveResults(false);
        QCOMPARE(readFile(target.filePath("SEDOUT")).count('\n'), 4);
        saveScreenshot(output, QStringLiteral("Output_form_runs"));
    }

    void rejectedRunIsShownWithItsReason() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        // The Smith friction with a current alone: the model refuses the run.
        enter(form, 2, "0.5");
        form.Frictionmethod[2]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        Output_form* output = form.outputForm();
        QCOMPARE(recorder->messages.size(), 1);  // the model did not compute the run, and why
        QVERIFY2(recorder->messages[0].text.contains("The Smith friction needs waves, and the wave height is 0"),
                 qPrintable(recorder->messages[0].text));
        QVERIFY(!output->chart->hasCycle());
        QVERIFY2(output->chart->noteText().contains("wave_height: 0 is not above 0 where friction is 2"), qPrintable(output->chart->noteText()));
        QVERIFY(output->summaryText().contains("The model did not compute this run"));
        QVERIFY(output->summaryText().contains("The Smith friction needs waves"));
        QCOMPARE(output->t_runs->rowCount(), 1);
        // The row of the run says it was rejected, and is saved with the rest.
        QVERIFY(output->runs()[0].runCsv.contains(",rejected,"));
        QTemporaryDir target;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return target.path();
        });
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(readFile(target.filePath("OUTDATA")), readFile(folder.file("OUTDATA")));
        QVERIFY(readFile(target.filePath("runs.csv")).contains(",rejected,"));
    }

    void laterFailingRunLosesNothing() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        enter(form, 5, "1");
        enter(form, 6, "6");
        QVERIFY(calculateAndWait(form));
        const QByteArray first = readFile(folder.file("OUTDATA"));
        const QString firstShown = form.outputForm()->t_report->toPlainText();
        // The model now crashes before it writes anything.
        folder.writeFakeModel("#!/bin/sh\nkill -SEGV $$\n");
        QVERIFY(calculateAndWait(form));
        Output_form* output = form.outputForm();
        QCOMPARE(output->t_runs->rowCount(), 2);
        const int note = static_cast<int>(runTableColumns().indexOf("Note"));
        QCOMPARE(output->t_runs->item(0, note)->text(), modelFileName() + " crashed");
        QVERIFY(!output->chart->hasCycle());
        QVERIFY(output->chart->noteText().contains("did not complete"));
        QVERIFY(recorder->messages.last().text.contains("crashed"));
        // The first run is still there: on screen, in the table and on disk.
        clickRow(output->t_runs, 1);
        QCOMPARE(output->t_report->toPlainText(), firstShown);
        QVERIFY(output->chart->hasCycle());
        QCOMPARE(readFile(runsFolder(folder) + "/run-001/OUTDATA"), first);
        QVERIFY(!QFile::exists(runsFolder(folder) + "/run-002/OUTDATA"));
    }

    void failingSaveLosesNothing() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        Output_form* output = form.outputForm();
        QTemporaryDir target;
        QString answer;
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) {
            return answer;
        });
        // A folder that does not exist.
        answer = target.filePath("missing");
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Error);
        QVERIFY2(recorder->messages[0].text.startsWith("The results were not saved: " +
                                                       QDir::toNativeSeparators(answer) + " is not a folder"),
                 qPrintable(recorder->messages[0].text));
        // A folder where OUTDATA cannot be written (a folder of that name):
        // the message names it; the SEDOUT that was there stays as it was.
        QVERIFY(QDir(target.path()).mkdir("OUTDATA"));
        writeFile(target.filePath("SEDOUT"), "an older table\n");
        answer = target.path();
        recorder->answers = {QMessageBox::Yes};
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 3);
        QCOMPARE(recorder->messages[1].kind, MessageKind::Question);
        QVERIFY2(recorder->messages[2].text.startsWith("The results were not saved: " +
                                                       QDir::toNativeSeparators(target.filePath("OUTDATA")) +
                                                       " could not be written"),
                 qPrintable(recorder->messages[2].text));
        QVERIFY(recorder->messages[2].text.contains("still kept"));
        QCOMPARE(readFile(target.filePath("SEDOUT")), QByteArray("an older table\n"));
        // Cancelling the choice saves nothing and says nothing.
        answer.clear();
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 3);
        // The run itself is untouched.
        QCOMPARE(output->t_runs->rowCount(), 1);
        QCOMPARE(readFile(runsFolder(folder) + "/run-001/OUTDATA"), readFile(folder.file("OUTDATA")));

        // The last of the three cannot be written (runs.csv is a folder): the
        // two before it are not put in place either, so the folder never holds
        // a report and a table of another save than its rows.
        QTemporaryDir set;
        writeFile(set.filePath("OUTDATA"), "an older report\n");
        writeFile(set.filePath("SEDOUT"), "an older table\n");
        QVERIFY(QDir(set.path()).mkdir("runs.csv"));
        answer = set.path();
        recorder->messages.clear();
        recorder->answers = {QMessageBox::Yes};
        output->saveResults(false);
        QCOMPARE(recorder->messages.size(), 2);
        QVERIFY2(recorder->messages[1].text.startsWith("The results were not saved: " +
                                                       QDir::toNativeSeparators(set.filePath("runs.csv")) +
                                                       " could not be written"),
                 qPrintable(recorder->messages[1].text));
        QCOMPARE(readFile(set.filePath("OUTDATA")), QByteArray("an older report\n"));
        QCOMPARE(readFile(set.filePath("SEDOUT")), QByteArray("an older table\n"));
        // No temporary file is left beside them.
        QCOMPARE(QDir(set.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 QStringList({"OUTDATA", "SEDOUT", "runs.csv"}));
    }

    void runsThatCannotBeKeptAreStillShown() {
        AppFolder folder(true);
        writeFile(folder.file("runs"), "a file where the folder of the runs would go");
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY2(recorder->messages[0].text.startsWith("Run 1 could not be kept in the working folder: "),
                 qPrintable(recorder->messages[0].text));
        QCOMPARE(form.outputForm()->t_runs->rowCount(), 1);
        QVERIFY(form.outputForm()->t_report->toPlainText().contains("RESULTS:"));
        QCOMPARE(readFile(folder.file("runs")), QByteArray("a file where the folder of the runs would go"));
    }
};

QTEST_MAIN(RunsTest)
#include "runs_test.moc"
