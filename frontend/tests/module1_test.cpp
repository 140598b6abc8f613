// Run control: the presence check of the model, the INDATA file, starting
// SHRBATCH and showing its results, and what happens when the model fails.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "input_form.h"
#include "module1.h"
#include "numeric_text.h"
#include "output_form.h"
#include "test_support.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

const QByteArray kHeader =
    " #   d    U   Z  DIR  WHT   PER  WDIR    D50   RH   F  RHOS RHOW IP1 IP2\r\n";

QStringList tokens(const QByteArray& line) {
    return QString::fromLatin1(line).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

}  // namespace

class Module1Test : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> recorder;


private slots:
    void init() { recorder = std::make_unique<MessageRecorder>(); }
    void cleanup() {
        recorder.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);  // the wait pointer never stays up
    }

    void numberTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integer") << 2.0 << " 2";
        QTest::newRow("zero") << 0.0 << " 0";
        QTest::newRow("negative zero") << -0.0 << " 0";
        QTest::newRow("negative") << -1.5 << "-1.5";
        QTest::newRow("grain size in metres") << 0.5 / 1000 << " 0.0005";
        QTest::newRow("small") << 0.00001 << " 1E-05";
        QTest::newRow("fifteen digits") << 1.0 / 3 << " 0.333333333333333";
        QTest::newRow("large") << 1.2345678901234567e17 << " 1.23456789012346E+17";
        QTest::newRow("density") << 2650.0 << " 2650";
    }
    void numberTexts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(indataNumberText(value), text);
    }

    // Each box of the form is one field of the run; the grain size is in mm
    // in the box and in metres in the run; the ripple length and the bed
    // slope (10, 11) are none.
    void boxesAreFieldsOfTheRun() {
        struct Box {
            int index;
            double RunInput::*field;
            double factor;  // run value = box value * factor
        };
        const Box boxes[] = {{1, &RunInput::depth, 1},          {2, &RunInput::current_speed, 1},
                             {3, &RunInput::current_height, 1}, {4, &RunInput::current_direction, 1},
                             {5, &RunInput::wave_height, 1},    {6, &RunInput::wave_period, 1},
                             {7, &RunInput::wave_direction, 1}, {8, &RunInput::grain_size, 0.001},
                             {9, &RunInput::roughness_height, 1}, {12, &RunInput::fraction, 1},
                             {13, &RunInput::sediment_density, 1}, {14, &RunInput::water_density, 1}};
        for (const Box& box : boxes) {
            RunInput in;
            const RunInput before = in;
            const double value = 0.25 + box.index;
            setBoxValue(in, box.index, value);
            QCOMPARE(in.*box.field, value * box.factor);
            QCOMPARE(boxValue(in, box.index), value);
            // No other field changed.
            for (const Box& other : boxes)
                if (other.index != box.index) QCOMPARE(in.*other.field, before.*other.field);
        }
        for (int none : {10, 11}) {
            RunInput in;
            setBoxValue(in, none, 7);
            QCOMPARE(boxValue(in, none), 0.0);
            QCOMPARE(indataRunLine(in), indataRunLine(RunInput()));
        }
        // The run line: number, the thirteen values in INDATA's order and IP1
        // (each number after a blank, as the box texts are written), IP2, 0.
        RunInput in;
        in.run_number = 3;
        for (const Box& box : boxes) setBoxValue(in, box.index, box.index == 8 ? 0.25 : box.index);
        in.method = 6;
        in.friction = 2;
        QCOMPARE(indataRunLine(in),
                 QStringLiteral(" 3   1   2   3   4   5   6   7   0.00025   9   12   13   14   6  2  0  "));
    }

    void missingModelIsReportedAndNothingWritten() {
        AppFolder folder(false);
        Input_form form(folder.path());
        form.load();
        const QString expected =
            modelFileName() + " was not found.\n\nThe Shoalrun92-program " + modelFileName() +
            " must be in the directory " + QDir::toNativeSeparators(folder.path()) +
            " before calculations can be made.";
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Error);
        QCOMPARE(recorder->messages[0].title, QStringLiteral("Shoalrun"));
        QCOMPARE(recorder->messages[0].text, expected);
        QVERIFY(form.isVisible());  // the window stays open

        form.b_start_Click();
        form.b_start_Click();
        QCOMPARE(recorder->messages.size(), 3);
        QCOMPARE(recorder->messages[2].text, expected);
        QVERIFY(!QFile::exists(folder.file("INDATA")));
        QCOMPARE(form.module1().runCounter(), 1);
    }

    void defaultsWrittenAndSecondRunNumbered() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        QVERIFY(recorder->messages.isEmpty());
        // Run 1: depth 2, current 0 at 1 m, no waves, 0.5 mm grains, no
        // roughness, fraction 1, densities 2650 and 1025, method 1, then IP2 = 1
        // and the value 0 that the model ignores.
        QCOMPARE(readFile(folder.file("INDATA")),
                 kHeader +
                     " 1   2   0   1   0   0   0   0   0.0005   0   1   2650   1025   1  1  0  \r\n"
                     "0 0 0 0 0\r\n");
        QCOMPARE(boxValue(form.module1().input(), 8), 0.5);  // the box's value stays in mm
        QCOMPARE(form.module1().runCounter(), 2);

        form.Calmethod[4]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        const QList<QByteArray> lines = readFile(folder.file("INDATA")).split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[1].startsWith(" 2   2   0   1  "));
        QCOMPARE(tokens(lines[1]).value(13), QStringLiteral("4"));
        QCOMPARE(form.module1().input().run_number, 2);
        QCOMPARE(form.module1().input().method, 4);
    }

    void fullCalculationShowsReportAndTable() {
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        form.inputval[1]->setText("10");
        form.inputval[2]->setText("0.6");
        form.inputval[5]->setText("1.5");
        form.inputval[6]->setText("8");
        form.inputval[7]->setText("30");
        for (int i : {1, 2, 5, 6, 7})
            setBoxValue(form.module1().input(), i, form.inputval[i]->text().toDouble());
        QVERIFY(calculateAndWait(form));
        QVERIFY2(recorder->messages.isEmpty(),
                 qPrintable(recorder->messages.value(0).text));
        Output_form* output = form.outputForm();
        QVERIFY(output && output->isVisible());

        // The report box begins with the file's lines, seven or else three
        // leading blanks dropped.
        const QList<QByteArray> report = readFile(folder.file("OUTDATA")).split('\n');
        QVERIFY(report.size() > 3);
        const QStringList shown = output->t_report->toPlainText().split('\n');
        for (int i = 0; i < 3; ++i) {
            QString line = QString::fromLatin1(report[i]);
            line.remove(QLatin1Char('\r'));
            if (line.startsWith("       "))
                line = line.mid(7);
            else if (line.startsWith("   "))
                line = line.mid(3);
            QCOMPARE(shown.value(i), line);
        }

        // The table box: the nine display names, each with the token of SEDOUT's
        // run line that stands in its column.
        const QList<QByteArray> table = readFile(folder.file("SEDOUT")).split('\n');
        QVERIFY(table.size() >= 2);
        const QStringList values = tokens(table[1]);
        QCOMPARE(values.size(), 10);
        QCOMPARE(values[0], QStringLiteral("1"));
        const QStringList names = {"Fcws", "U*cs1", "U*cs", "U*ws", "U*cws", "U*cwsm", "U*cw", "SEDM", "SEDIR"};
        const QStringList lines = output->shownTableText().split('\n');
        QCOMPARE(lines.size(), 9);
        for (int j = 0; j < 9; ++j)
            QCOMPARE(lines[j], names[j].leftJustified(6) + values[j + 1]);
        saveScreenshot(output, QStringLiteral("Output_form"));
    }

    void rejectedRunListsNamesWithoutValues() {
        // Method 6 without waves is accepted by the form; the model rejects
        // the run and ends with status 2, a completed calculation with
        // warnings: the report and the table's names are shown, with a
        // message that the run was not computed.
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        form.Calmethod[6]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Error);
        // The message says why in words, from the library's run of the same INDATA.
        QCOMPARE(recorder->messages[0].text,
                 "The model " + modelFileName() +
                     " did not compute the run: it rejected it or could not compute it. The Smith "
                     "suspended-load method (6) needs waves, and the wave height is 0: the model cannot "
                     "compute this run. Enter the waves, or choose another method for a current alone. "
                     "The report shows why.");
        QCOMPARE(tokens(readFile(folder.file("INDATA")).split('\n')[1]).value(13), QStringLiteral("6"));
        QCOMPARE(form.outputForm()->shownTableText(),
                 QStringLiteral("Fcws  \nU*cs1 \nU*cs  \nU*ws  \nU*cws \nU*cwsm\nU*cw  \nSEDM  \nSEDIR "));
        QVERIFY(form.outputForm()->t_report->toPlainText().contains(
            " THE SMITH METHOD CANNOT BE USED WITH ONLY CURRENTS   AND NO WAVES"));
    }

    void runNotComputedIsACompletedCalculationWithWarnings() {
        // The real model on a grain too fine for Ackers-White: the run is not
        // computed, the model ends with status 2; the report with the message
        // is shown, the table names without values, and one message box.
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        form.inputval[2]->setText("0.5");
        QVERIFY(form.leaveBox(2) != Input_form::Leave::Stay);
        form.inputval[8]->setText("0.02");
        QVERIFY(form.leaveBox(8) != Input_form::Leave::Stay);
        form.Calmethod[5]->setChecked(true);
        QVERIFY(calculateAndWait(form));
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages[0].text.contains("did not compute the run"));
        QVERIFY2(recorder->messages[0].text.contains("it rejected it or could not compute it. grain_size: 2e-05 m is too fine for the "
                                                          "Ackers-White method"),
                 qPrintable(recorder->messages[0].text));
        const QString report = form.outputForm()->t_report->toPlainText();
        QVERIFY(report.contains("\n\n FINE SEDIMENT - THEORY NOT APPLICABLE\n FOR BT#  1\n"));
        QVERIFY(!report.contains("RESULTS:"));
        QCOMPARE(form.outputForm()->shownTableText(),
                 QStringLiteral("Fcws  \nU*cs1 \nU*cs  \nU*ws  \nU*cws \nU*cwsm\nU*cw  \nSEDM  \nSEDIR "));
    }

    void statusTwoWithResultsShowsNoMessage() {
        // Status 2 for a batch whose run was computed (another run of the
        // file was dropped): the results are shown without a message box.
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\n"
                              "printf '   RESULTS:\\n' > OUTDATA\n"
                              "printf ' BT  FCWS\\n  1  0.0060\\n' > SEDOUT\n"
                              "exit 2\n");
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        QVERIFY(recorder->messages.isEmpty());
        QCOMPARE(form.outputForm()->shownTableText(), QStringLiteral("Fcws  0.0060"));
    }

    void modelStoppingEarlyIsReported() {
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\n"
                              "printf '   RESULTS:\\n\\n          PARTIAL\\n' > OUTDATA\n"
                              "echo ' BT  FCWS' > SEDOUT\n"
                              "echo 'GRAIN TOO FINE FOR THE ACKERS-WHITE METHOD'\n"
                              "exit 3\n");
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].kind, MessageKind::Error);
        QVERIFY(recorder->messages[0].text.contains("stopped early (exit status 3)"));
        QVERIFY(recorder->messages[0].text.contains("GRAIN TOO FINE FOR THE ACKERS-WHITE METHOD"));
        // What the model wrote is still shown.
        QCOMPARE(form.outputForm()->t_report->toPlainText(), QStringLiteral("RESULTS:\n\n   PARTIAL\n"));
    }

    void modelThatDoesNotStartIsReported() {
        AppFolder folder(false);
        writeFile(folder.file(modelFileName()), "not a program");  // present but not executable
        Input_form form(folder.path());
        form.load();
        QVERIFY(recorder->messages.isEmpty());
        form.b_start_Click();
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].text,
                 "Could not run the file " + QDir::toNativeSeparators(folder.file(modelFileName())));
        QVERIFY(!form.module1().isModelRunning());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void slowModelIsStopped() {
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\nexec sleep 30\n");
        Input_form form(folder.path());
        form.load();
        form.module1().setTimeLimit(500);
        QSignalSpy shown(&form, &Input_form::resultsShown);
        form.b_start_Click();
        QVERIFY(form.module1().isModelRunning());
        QVERIFY(QApplication::overrideCursor() != nullptr);  // the hourglass while it runs
        // A second start while the model runs would overwrite its input.
        form.b_start_Click();
        QCOMPARE(recorder->messages.size(), 1);
        QVERIFY(recorder->messages[0].text.contains("still running"));
        QCOMPARE(form.module1().runCounter(), 2);
        QVERIFY(shown.wait(10000));
        QVERIFY(!form.module1().isModelRunning());
        QCOMPARE(recorder->messages.size(), 4);
        // Nothing was written: both files are reported missing, then the stop.
        QCOMPARE(recorder->messages[1].text, QStringLiteral("Error during reading the file OUTDATA"));
        QCOMPARE(recorder->messages[2].text, QStringLiteral("Error during reading the file SEDOUT"));
        QVERIFY(recorder->messages[3].text.contains("had not finished after 0.5 s and was stopped"));
    }

    void unwritableApplicationFolderFallsBackToUserFolder() {
        QStandardPaths::setTestModeEnabled(true);
        const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir(userFolder).removeRecursively();
        AppFolder folder(true);
        Module1 writable(folder.path());
        QCOMPARE(writable.workingFolder(), folder.path());
        // A folder that cannot be written to (here: one that does not exist).
        Module1 readOnly(folder.file("missing"));
        QCOMPARE(readOnly.workingFolder(), userFolder);
        QVERIFY(QFileInfo(userFolder).isDir());
        QDir(userFolder).removeRecursively();
        QStandardPaths::setTestModeEnabled(false);
    }

    void unwritableIndataIsReported() {
        AppFolder folder(true);
        QVERIFY(QDir(folder.path()).mkdir("INDATA"));  // a folder where the file should go
        Input_form form(folder.path());
        form.load();
        form.b_start_Click();
        QCOMPARE(recorder->messages.size(), 1);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("Error during writing to the file INDATA"));
        QCOMPARE(recorder->messages[0].title, QStringLiteral("Shoalrun"));
        QVERIFY(!form.module1().isModelRunning());
        QVERIFY(!QFile::exists(folder.file("OUTDATA")));
    }

    void staleResultsAreNotShownAgain() {
        // A model that writes nothing must not leave the previous run's report on view.
        AppFolder folder(false);
        writeFile(folder.file("OUTDATA"), "OLD REPORT\n");
        writeFile(folder.file("SEDOUT"), " BT  FCWS\n  1  0.1\n");
        folder.writeFakeModel("#!/bin/sh\nexit 0\n");
        Input_form form(folder.path());
        form.load();
        QVERIFY(calculateAndWait(form));
        QCOMPARE(recorder->messages.size(), 2);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("Error during reading the file OUTDATA"));
        QCOMPARE(form.outputForm()->t_report->toPlainText(), QString());
        QCOMPARE(form.outputForm()->shownTableText(), QString());
    }
};

QTEST_MAIN(Module1Test)
#include "module1_test.moc"
