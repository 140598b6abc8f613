// Helpers of the front end's tests: answering the modal boxes, and a
// temporary application folder.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>

#include "input_form.h"
#include "messages.h"

namespace shoalrun::test {

struct Message {
    MessageKind kind;
    QString title;
    QString text;
};

// Records every message box instead of showing it. Boxes are answered from
// `answers` in turn; when it is empty, OK (or Cancel for Retry/Cancel).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    QList<Message> messages;
    QList<QMessageBox::StandardButton> answers;
};

// A fresh folder standing for the application folder; with the model, a copy
// of the SHRBATCH built by the project is put into it.
class AppFolder {
public:
    explicit AppFolder(bool withModel);
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // Writes an executable stand-in for the model (a shell script).
    void writeFakeModel(const QByteArray& script) const;
private:
    QTemporaryDir dir_;
};

QByteArray readFile(const QString& path);
// A file of frontend/tests/fixtures.
QByteArray fixture(const QString& name);
void writeFile(const QString& path, const QByteArray& content);

// Starts a calculation on the form and waits for its results window; false
// when none came within `timeoutMs`.
bool calculateAndWait(Input_form& form, int timeoutMs = 60000);

// Saves a picture of the widget into the build folder's screenshots folder.
void saveScreenshot(QWidget* widget, const QString& name);

}  // namespace shoalrun::test
