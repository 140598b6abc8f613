/*
 * Sets up what the form tests run against and collects what they produce. A recorder takes over
 * the message function, so code that would open a modal box gets a scripted answer at once. An
 * application folder is filled with a real or scripted model and command line under the names the
 * front end uses, which has to happen before a calculation is started on the form.
 */
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include "module1.h"

namespace shoalrun::test {

MessageRecorder::MessageRecorder() {
    setMessageFunction([this](QWidget*, MessageKind kind, const QString& title,
                              const QString& text) {
        messages.append({kind, title, text});
        // Answers are used up in order whatever the kind of box, so a test must queue them in the
        // order the boxes appear.
        if (!answers.isEmpty()) return answers.takeFirst();
        return kind == MessageKind::RetryCancel ? QMessageBox::Cancel : QMessageBox::Ok;
    });
}

// The installed function holds a pointer to this recorder, so it must be replaced before the
// recorder is gone.
MessageRecorder::~MessageRecorder() { setMessageFunction({}); }

AppFolder::AppFolder(bool withModel) {
    if (!withModel) return;
    const QString target = dir_.filePath(modelFileName());
    if (!QFile::copy(QStringLiteral(SHRBATCH_PATH), target))
        qFatal("cannot copy %s into %s", SHRBATCH_PATH, qPrintable(target));
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
}

void AppFolder::writeFakeModel(const QByteArray& script) const {
    const QString target = dir_.filePath(modelFileName());
    writeFile(target, script);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void AppFolder::writeFakeCommandLine(const QByteArray& script) const {
    const QString target = dir_.filePath(commandLineFileName());
    writeFile(target, script);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void AppFolder::writeReferenceCommandLine() const {
    // The run number is the first field of the second line of INDATA: a line starting "7 12" gives
    // "2,7,10,computed", since the depth is fixed at 10. The table goes to the sixth argument and
    // the exit code is 2.
    writeFakeCommandLine("#!/bin/sh\n"
                         "case \"$1\" in\n"
                         "cycle) exec /usr/bin/python3 '" FIXTURE_DIR "/make_cycle_fixture.py' \"$2\" ;;\n"
                         "run) run=$(awk 'NR == 2 { print $1 }' \"$2\")\n"
                         "     printf 'line,run_number,depth,status\\n2,%s,10,computed\\n3,0,0,unreadable\\n' "
                         "\"$run\" > \"$6\"\n"
                         "     exit 2 ;;\n"
                         "esac\n"
                         "exit 1\n");
}

bool AppFolder::copyCommandLine() const {
    const QString source = QStringLiteral(SHOALRUN_PATH);
    if (source.isEmpty() || !QFileInfo(source).isFile()) return false;
    const QString target = dir_.filePath(commandLineFileName());
    if (!QFile::copy(source, target)) return false;
    return QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
}

QByteArray fixture(const QString& name) {
    return readFile(QStringLiteral(FIXTURE_DIR "/") + name);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty one.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(content);
}

void saveScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    const QString path = QStringLiteral(SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    // A failed check returns from this function only; the calling test runs on.
    QVERIFY2(widget->grab().save(path), qPrintable(path));
}

bool calculateAndWait(Input_form& form, int timeoutMs) {
    QSignalSpy shown(&form, &Input_form::resultsShown);
    form.b_start_Click();
    // Only a signal arriving during this wait counts, not one emitted inside b_start_Click().
    return shown.wait(timeoutMs);
}

}  // namespace shoalrun::test
