// Faults around a calculation: a working folder or disk that takes no INDATA,
// result files that are missing or cannot be read, and a model that crashes,
// is killed, never ends or leaves junk. Each must give an error box titled
// "Shoalrun" and leave the front end usable, never a crash or a hang.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "input_form.h"
#include "module1.h"
#include "compare_view.h"
#include "cycle_chart.h"
#include "output_form.h"
#include "test_support.h"

using namespace shoalrun;
using namespace shoalrun::test;

namespace {

// Makes a folder refuse new files, also for the superuser: the immutable
// flag when running as root, the permissions otherwise. False when neither
// is possible here.
bool setReadOnly(const QString& path, bool on) {
    if (geteuid() != 0)
        return QFile::setPermissions(path, on ? QFile::ReadOwner | QFile::ExeOwner
                                              : QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner);
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// Whether files can still be created in the folder.
bool canCreateIn(const QString& folder) {
    QFile probe(folder + QStringLiteral("/probe"));
    const bool created = probe.open(QIODevice::WriteOnly);
    if (created) probe.remove();
    return created;
}

}  // namespace

class RobustFaultsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MessageRecorder> recorder;

    // Starts a calculation and waits for its results window.
    static void calculate(Input_form& form) {
        QSignalSpy shown(&form, &Input_form::resultsShown);
        form.b_start_Click();
        QVERIFY(form.module1().isModelRunning());
        QVERIFY(shown.wait(30000));
    }

    void expectErrors(const QStringList& texts) {
        QCOMPARE(recorder->messages.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(recorder->messages[i].kind, MessageKind::Error);
            QCOMPARE(recorder->messages[i].title, QStringLiteral("Shoalrun"));
            QVERIFY2(recorder->messages[i].text.startsWith(texts[i]),
                     qPrintable(recorder->messages[i].text));
        }
    }

private slots:
    void init() { recorder = std::make_unique<MessageRecorder>(); }
    void cleanup() {
        recorder.reset();
        QCOMPARE(QApplication::overrideCursor(), nullptr);  // the wait pointer never stays up
    }

    void noWritableFolderForIndata() {
        // Neither the application folder nor the user's data folder takes
        // files: INDATA cannot be written anywhere.
        AppFolder folder(true);
        QTemporaryDir home;
        QStandardPaths::setTestModeEnabled(true);
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        if (!setReadOnly(folder.path(), true) || !setReadOnly(home.path(), true) ||
            canCreateIn(folder.path())) {
            setReadOnly(folder.path(), false);
            setReadOnly(home.path(), false);
            qputenv("HOME", oldHome);
            QStandardPaths::setTestModeEnabled(false);
            QSKIP("folders cannot be made read-only here");
        }
        {
            Input_form form(folder.path());
            form.load();
            form.b_start_Click();
            expectErrors({QStringLiteral("Error during writing to the file INDATA")});
            QVERIFY(!form.module1().isModelRunning());
            QVERIFY(!QFile::exists(folder.file("INDATA")));
            // Once the folder takes files again, the next start works.
            setReadOnly(folder.path(), false);
            recorder->messages.clear();
            calculate(form);
            QVERIFY(recorder->messages.isEmpty());
            QVERIFY(form.outputForm()->t_report->toPlainText().contains("RESULTS:"));
        }
        setReadOnly(folder.path(), false);
        setReadOnly(home.path(), false);
        qputenv("HOME", oldHome);
        QStandardPaths::setTestModeEnabled(false);
    }

    void fullDiskWhenIndataIsWritten() {
        // A file-size limit of 0 fails every write like a full disk.
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit none = old;
        none.rlim_cur = 0;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &none) == 0);
        form.b_start_Click();
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        expectErrors({QStringLiteral("Error during writing to the file INDATA")});
        QVERIFY(!form.module1().isModelRunning());
        // No short or empty INDATA was left for the model to read.
        QVERIFY(!QFile::exists(folder.file("INDATA")));
    }

    // Each save by name, into a folder that refuses new files or on a full
    // disk: the file that was there stays byte for byte, no temporary file
    // is left beside it, and a message says what was not written.
    void failedSaveKeepsTheEarlierFile_data() {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // how the error begins
        const QStringList saves = {"results", "chart", "chart data", "comparison"};
        const QStringList messages = {"The results were not saved: ", "The chart could not be written to ",
                                      "The chart data could not be written to ",
                                      "The comparison could not be written to "};
        for (int i = 0; i < saves.size(); ++i)
            for (const QString& fault : {QStringLiteral("read-only folder"), QStringLiteral("full disk")})
                QTest::newRow(qPrintable(saves[i] + ", " + fault)) << saves[i] << fault << messages[i];
    }
    void failedSaveKeepsTheEarlierFile() {
        QFETCH(QString, save);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        AppFolder folder(true);
        Input_form form(folder.path());
        form.load();
        form.inputval[1]->setText(QStringLiteral("10"));
        form.inputval[2]->setText(QStringLiteral("0.5"));
        form.inputval[5]->setText(QStringLiteral("1"));
        form.inputval[6]->setText(QStringLiteral("8"));
        for (int i : {1, 2, 5, 6}) setBoxValue(form.module1().input(), i, form.inputval[i]->text().toDouble());
        calculate(form);
        QVERIFY(recorder->messages.isEmpty());
        Output_form* output = form.outputForm();
        QVERIFY(output->chart->hasCycle());
        output->showComparison(form.formInput());

        QTemporaryDir target;
        const QStringList names = save == "results" ? QStringList{"OUTDATA", "SEDOUT", "runs.csv"}
                                  : save == "chart" ? QStringList{"cycle.png"}
                                                    : QStringList{"table.csv"};
        for (const QString& name : names) writeFile(target.filePath(name), "the earlier " + name.toUtf8() + "\n");
        const QString path = save == "results" ? target.path() : target.filePath(names[0]);
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) { return path; });
        setChoiceFunction([](QWidget*, const QString&, const QString&, const QStringList&) { return 1; });
        recorder->answers = {QMessageBox::Yes};  // replace the files there

        const auto doSave = [&] {
            if (save == "results") output->saveResults(false);
            else if (save == "chart") output->b_saveChart_Click();
            else if (save == "chart data") output->b_exportChart_Click();
            else output->compare->b_exportCsv_Click();
        };
        if (fault == "read-only folder") {
            if (!setReadOnly(target.path(), true) || canCreateIn(target.path())) {
                setReadOnly(target.path(), false);
                QSKIP("folders cannot be made read-only here");
            }
            doSave();
            setReadOnly(target.path(), false);
        } else {
            // A file-size limit of 0 fails every write like a full disk.
            rlimit old{};
            QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
            const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
            rlimit none = old;
            none.rlim_cur = 0;
            QVERIFY(setrlimit(RLIMIT_FSIZE, &none) == 0);
            doSave();
            setrlimit(RLIMIT_FSIZE, &old);
            signal(SIGXFSZ, oldHandler);
        }
        setPathFunction({});
        setChoiceFunction({});

        QVERIFY(!recorder->messages.isEmpty());
        const Message& said = recorder->messages.last();
        QCOMPARE(said.kind, MessageKind::Error);
        QVERIFY2(said.text.startsWith(message), qPrintable(said.text));
        QVERIFY2(said.text.contains(QDir::toNativeSeparators(target.path())), qPrintable(said.text));
        QStringList present = QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList expected = names;
        present.sort();
        expected.sort();
        QCOMPARE(present, expected);
        for (const QString& name : names)
            QCOMPARE(readFile(target.filePath(name)), "the earlier " + name.toUtf8() + "\n");

        // Once the folder takes the files, the same save replaces them whole.
        recorder->messages.clear();
        recorder->answers = {QMessageBox::Yes};
        setPathFunction([&](QWidget*, PathKind, const QString&, const QString&, const QString&) { return path; });
        setChoiceFunction([](QWidget*, const QString&, const QString&, const QStringList&) { return 1; });
        doSave();
        setPathFunction({});
        setChoiceFunction({});
        for (const Message& m : recorder->messages) QVERIFY2(m.kind != MessageKind::Error, qPrintable(m.text));
        for (const QString& name : names)
            QVERIFY(readFile(target.filePath(name)) != "the earlier " + name.toUtf8() + "\n");
        present = QDir(target.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        present.sort();
        QCOMPARE(present, expected);
    }

    void missingOrUnreadableResults_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("reportShown");
        QTest::addColumn<bool>("tableShown");
        const QByteArray sedout = "printf ' BT  FCWS\\n  1  0.0060\\n' > SEDOUT\n";
        const QByteArray outdata = "printf '   RESULTS:\\n\\n          DONE\\n' > OUTDATA\n";
        const QString noOutdata = QStringLiteral("Error during reading the file OUTDATA");
        const QString noSedout = QStringLiteral("Error during reading the file SEDOUT");
        QTest::newRow("OUTDATA missing") << "#!/bin/sh\n" + sedout << QStringList{noOutdata}
                                         << false << true;
        QTest::newRow("SEDOUT missing") << "#!/bin/sh\n" + outdata << QStringList{noSedout}
                                        << true << false;
        QTest::newRow("both missing") << QByteArray("#!/bin/sh\nexit 0\n")
                                      << QStringList{noOutdata, noSedout} << false << false;
        // A folder where the file should be cannot be read as a file.
        QTest::newRow("OUTDATA unreadable") << "#!/bin/sh\nmkdir OUTDATA\n" + sedout
                                            << QStringList{noOutdata} << false << true;
        QTest::newRow("SEDOUT unreadable") << "#!/bin/sh\nmkdir SEDOUT\n" + outdata
                                           << QStringList{noSedout} << true << false;
    }
    void missingOrUnreadableResults() {
        QFETCH(QByteArray, script);
        QFETCH(QStringList, errors);
        QFETCH(bool, reportShown);
        QFETCH(bool, tableShown);
        AppFolder folder(false);
        folder.writeFakeModel(script);
        Input_form form(folder.path());
        form.load();
        calculate(form);
        expectErrors(errors);
        QVERIFY(form.outputForm()->isVisible());
        QCOMPARE(form.outputForm()->t_report->toPlainText().contains("DONE"), reportShown);
        QCOMPARE(form.outputForm()->shownTableText().contains("0.0060"), tableShown);
    }

    void crashingModel() {
        // The model dies of a segmentation fault after writing part of its report.
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\n"
                              "printf '   RESULTS:\\n\\n          HALF' > OUTDATA\n"
                              "printf ' BT  FCWS\\n' > SEDOUT\n"
                              "echo 'LAST WORDS'\n"
                              "kill -SEGV $$\n");
        Input_form form(folder.path());
        form.load();
        calculate(form);
        expectErrors({QStringLiteral("The model %1 stopped early: it crashed.").arg(modelFileName())});
        QVERIFY(recorder->messages[0].text.contains("LAST WORDS"));
        QVERIFY(form.outputForm()->t_report->toPlainText().contains("HALF"));
        QVERIFY(!form.module1().isModelRunning());
    }

    void modelKilledFromOutside() {
        // Someone kills the running model; the front end reports it and can start again.
        AppFolder folder(true);
        const QString realModel = folder.file("SHRBATCH.real");
        QVERIFY(QFile::rename(folder.file(modelFileName()), realModel));
        folder.writeFakeModel("#!/bin/sh\necho $$ > PID\nsleep 0.3\nexec sleep 30\n");
        Input_form form(folder.path());
        form.load();
        QSignalSpy shown(&form, &Input_form::resultsShown);
        form.b_start_Click();
        QTRY_VERIFY_WITH_TIMEOUT(readFile(folder.file("PID")).trimmed().toInt() > 0, 10000);
        QTest::qWait(500);  // into the long sleep, which the shell has become
        QCOMPARE(::kill(readFile(folder.file("PID")).trimmed().toInt(), SIGKILL), 0);
        QVERIFY(shown.wait(10000));
        QCOMPARE(recorder->messages.size(), 3);
        QCOMPARE(recorder->messages[0].text, QStringLiteral("Error during reading the file OUTDATA"));
        QCOMPARE(recorder->messages[1].text, QStringLiteral("Error during reading the file SEDOUT"));
        QVERIFY(recorder->messages[2].text.startsWith(
            QStringLiteral("The model %1 stopped early: it crashed.").arg(modelFileName())));
        // The real model back in place: the next calculation is run 2 and is shown.
        QFile::remove(folder.file(modelFileName()));
        QVERIFY(QFile::rename(realModel, folder.file(modelFileName())));
        recorder->messages.clear();
        calculate(form);
        QVERIFY(recorder->messages.isEmpty());
        QVERIFY(form.outputForm()->t_report->toPlainText().contains("RUN NUMBER         2"));
    }

    void modelThatNeverEndsAndIgnoresTerm() {
        // A model that ignores polite signals is still stopped at the time limit.
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\ntrap '' TERM INT HUP\n"
                              "printf '   RESULTS:\\n' > OUTDATA\n"
                              "while :; do :; done\n");
        Input_form form(folder.path());
        form.load();
        form.module1().setTimeLimit(700);
        calculate(form);
        QVERIFY(!form.module1().isModelRunning());
        expectErrors({QStringLiteral("Error during reading the file SEDOUT"),
                      QStringLiteral("The model %1 had not finished after 0.7 s and was stopped.")
                          .arg(modelFileName())});
    }

    void modelLeavingAChildBehind() {
        // The model ends but a process it started keeps its console open: the
        // end of the model itself counts.
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\n"
                              "printf '   RESULTS:\\n\\n          DONE\\n' > OUTDATA\n"
                              "printf ' BT  FCWS\\n  1  0.0060\\n' > SEDOUT\n"
                              "sleep 20 &\n"
                              "exit 0\n");
        Input_form form(folder.path());
        form.load();
        form.module1().setTimeLimit(10000);
        calculate(form);
        QVERIFY(recorder->messages.isEmpty());
        QVERIFY(form.outputForm()->t_report->toPlainText().contains("DONE"));
    }

    void junkResultsAreShownWithoutCrash() {
        // Results with NUL bytes, bytes that are not UTF-8, a line of 2000
        // characters and a table with more columns than the window lists.
        AppFolder folder(false);
        folder.writeFakeModel("#!/bin/sh\n"
                              "{ printf '   RESULTS:\\n\\n\\000\\377\\376 \\303\\050\\n';"
                              "  head -c 2000 /dev/zero | tr '\\000' 'x'; printf '\\n'; } > OUTDATA\n"
                              "{ printf ' BT'; i=0; while [ $i -lt 40 ]; do printf ' N%d' $i; i=$((i+1)); done;"
                              "  printf '\\n\\000\\377 1 2 3\\r\\n'; } > SEDOUT\n");
        Input_form form(folder.path());
        form.load();
        calculate(form);
        QVERIFY(recorder->messages.isEmpty());
        QVERIFY(form.outputForm()->t_report->toPlainText().contains(QString(2000, 'x')));
        const QString table = form.outputForm()->shownTableText();
        QVERIFY2(table.contains("N1"), qPrintable(table));
        QVERIFY2(!table.contains("N15"), qPrintable(table));  // fifteen tokens at most
    }
};

QTEST_MAIN(RobustFaultsTest)
#include "robust_faults_test.moc"
