/*
 * Lets tests run the form without a user: message boxes are recorded and answered in code, and a
 * temporary folder holds the real model or a script under the same file name. A test sets up its
 * recorder and folder first, then starts the calculation. Failed setup copies or opens for writing
 * abort the whole test program through qFatal.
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
    // The function holds this recorder's address, so the destructor must unset it; keep one
    // recorder alive at a time, since destroying any clears the hook.
    setMessageFunction([this](QWidget*, MessageKind kind, const QString& title,
                              const QString& text) {
        messages.append({kind, title, text});
        if (!answers.isEmpty()) return answers.takeFirst();
        return kind == MessageKind::RetryCancel ? QMessageBox::Cancel : QMessageBox::Ok;
    });
}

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
    // A new file in its place: the program that ran a moment ago may still
    // be held by the system as a running text.
    QFile::remove(target);
    writeFile(target, script);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QByteArray fixture(const QString& name) {
    return readFile(QStringLiteral(FIXTURE_DIR "/") + name);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unopenable file reads as empty, so a mistyped fixture name gives empty bytes, not an
    // error.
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
    QVERIFY2(widget->grab().save(path), qPrintable(path));
}

bool calculateAndWait(Input_form& form, int timeoutMs) {
    // wait() counts only signals arriving while it runs the event loop; one emitted inside
    // b_start_Click() would not count.
    QSignalSpy shown(&form, &Input_form::resultsShown);
    form.b_start_Click();
    return shown.wait(timeoutMs);
}

}  // namespace shoalrun::test
