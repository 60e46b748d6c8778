/*
 * Turns a failure into a modal critical box whose result is dropped; the box goes through
 * ShowModal, so a queued answer can close it.
 */
#include "platform/toolkit/FailureBox.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QMessageBox>

QString FailureBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void ShowFailureBox(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), FailureBoxText(message),
                    QMessageBox::Ok, parent);
    // Keeps markup characters in a message visible as typed; the default format would guess at
    // rich text.
    box.setTextFormat(Qt::PlainText);
    ShowModal(&box);
}

void HandleEventFailure(QWidget* parent, const std::exception& failure) {
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    // Exception supplies its own QString; other failures have what() decoded as UTF-8.
    const auto* exception = dynamic_cast<const Exception*>(&failure);
    ShowFailureBox(parent, exception ? exception->Message() : QString::fromUtf8(failure.what()));
}
