/*
 * Shows the modal boxes, path choosers and item choices of the front end. Each kind of dialog has
 * a public function that calls whatever function is currently held in a static variable, at first
 * the real Qt dialog. The set functions replace that variable for the whole program, so a
 * replacement stays in force until an empty function brings the real dialog back.
 */
#include "messages.h"

#include <QInputDialog>

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>

namespace shoalrun {

namespace {

// Escape or the close button counts as Cancel or No where the box has one, so callers need no
// separate case for a dismissed box.
QMessageBox::StandardButton realMessageBox(QWidget* parent, MessageKind kind,
                                           const QString& title, const QString& text) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    // Texts can hold paths and messages from elsewhere; as plain text, a < in them is shown and
    // not read as markup.
    box.setTextFormat(Qt::PlainText);
    switch (kind) {
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::RetryCancel:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Retry);
        break;
    case MessageKind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Ok);
        // A plain box holds a list of lines; each stays on one line.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            label->setWordWrap(false);
        break;
    case MessageKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // A box must be answerable while the wait pointer is up for a model run.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    // Override pointers form a stack: the arrow is laid over the wait pointer and taken off after
    // the box, which leaves the run's own pointer in place.
    if (waiting) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = static_cast<QMessageBox::StandardButton>(box.exec());
    if (waiting) QApplication::restoreOverrideCursor();
    return answer;
}

// Returns a reference, so that setMessageFunction can assign through it. The static is set up at
// the first call, whichever function makes it.
MessageFunction& currentFunction() {
    static MessageFunction function = realMessageBox;
    return function;
}

// The filter has no effect for a folder. Each dialog returns an empty text on cancel, as
// choosePath promises.
QString realPathDialog(QWidget* parent, PathKind kind, const QString& title, const QString& start,
                       const QString& filter) {
    if (kind == PathKind::Folder) return QFileDialog::getExistingDirectory(parent, title, start);
    if (kind == PathKind::OpenFile) return QFileDialog::getOpenFileName(parent, title, start, filter);
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

PathFunction& currentPathFunction() {
    static PathFunction function = realPathDialog;
    return function;
}

// The list is not editable, so the text chosen is one of the items. Of two equal items the index
// of the first is returned, so the items should differ.
int realChoiceDialog(QWidget* parent, const QString& title, const QString& label, const QStringList& items) {
    bool ok = false;
    const QString chosen = QInputDialog::getItem(parent, title, label, items, 0, false, &ok);
    return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

ChoiceFunction& currentChoiceFunction() {
    static ChoiceFunction function = realChoiceDialog;
    return function;
}

}  // namespace

int chooseItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items) {
    return currentChoiceFunction()(parent, title, label, items);
}

// An empty std::function would throw when called, so it is swapped for the real dialog here.
void setChoiceFunction(ChoiceFunction function) {
    currentChoiceFunction() = function ? std::move(function) : ChoiceFunction(realChoiceDialog);
}

QMessageBox::StandardButton showMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text) {
    return currentFunction()(parent, kind, title, text);
}

QString choosePath(QWidget* parent, PathKind kind, const QString& title, const QString& start,
                   const QString& filter) {
    return currentPathFunction()(parent, kind, title, start, filter);
}

void setPathFunction(PathFunction function) {
    currentPathFunction() = function ? std::move(function) : PathFunction(realPathDialog);
}

void setMessageFunction(MessageFunction function) {
    currentFunction() = function ? std::move(function) : MessageFunction(realMessageBox);
}

}  // namespace shoalrun
