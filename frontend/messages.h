// Message boxes of the front end. Every box goes through one replaceable
// function, so that tests can answer the modal boxes without a user.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace shoalrun {

// Title of every error box and of the input warnings.
inline const QString kAppTitle = QStringLiteral("Shoalrun");

enum class MessageKind {
    Error,        // error icon, OK
    RetryCancel,  // warning icon, Retry and Cancel (the input checks)
    Plain,        // no icon, OK
};

using MessageFunction = std::function<QMessageBox::StandardButton(
    QWidget* parent, MessageKind kind, const QString& title, const QString& text)>;

// Shows a modal box and returns the button chosen.
QMessageBox::StandardButton showMessage(QWidget* parent, MessageKind kind, const QString& title,
                                        const QString& text);

// Replaces the function that shows the boxes; an empty function restores the
// real message boxes.
void setMessageFunction(MessageFunction function);

inline void showError(QWidget* parent, const QString& text) {
    showMessage(parent, MessageKind::Error, kAppTitle, text);
}

}  // namespace shoalrun
