// Message boxes of the front end. Every box goes through one replaceable
// function, so that tests can answer the modal boxes without a user.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace shoalrun {

// Title of every error box and of the input warnings.
inline const QString kAppTitle = QStringLiteral("Shoalrun");

enum class MessageKind {
    Error,        // error icon, OK
    RetryCancel,  // warning icon, Retry and Cancel (the input checks)
    Plain,        // no icon, OK
    Question,     // question icon, Yes and No (No is the default)
};

using MessageFunction = std::function<QMessageBox::StandardButton(
    QWidget* parent, MessageKind kind, const QString& title, const QString& text)>;

// Shows a modal box and returns the button chosen.
QMessageBox::StandardButton showMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text);

// Replaces the function that shows the boxes; an empty function restores the
// real message boxes.
void setMessageFunction(MessageFunction function);

// The file and folder choosers, also replaceable for tests.
enum class PathKind {
    SaveFile,  // a file to write; `filter` lists the kinds offered
    Folder,    // an existing folder
    OpenFile,  // an existing file to read
};
using PathFunction = std::function<QString(QWidget* parent, PathKind kind, const QString& title,
                                           const QString& start, const QString& filter)>;

// Asks for a path; an empty text when the user cancels.
QString choosePath(QWidget* parent, PathKind kind, const QString& title, const QString& start,
                   const QString& filter = QString());
// Replaces the chooser; an empty function restores the real dialogs.
void setPathFunction(PathFunction function);

// Asks the user to choose one of `items`; the index chosen, or -1 when the
// user cancels. Replaceable for tests as the others.
using ChoiceFunction = std::function<int(QWidget* parent, const QString& title, const QString& label,
                                         const QStringList& items)>;
int chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items);
void setChoiceFunction(ChoiceFunction function);

inline void showError(QWidget* parent, const QString& text) {
    showMessage(parent, MessageKind::Error, kAppTitle, text);
}

}  // namespace shoalrun
