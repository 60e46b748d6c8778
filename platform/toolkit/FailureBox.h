#pragma once

#include <QString>

#include <exception>

class QWidget;

// The toolkit's default handling of a failure that leaves an event handler:
// a message box with the failure's message, the error icon and the
// application title as caption; the window stays open. A silent abort
// (EAbort) shows nothing.

// The message as the box shows it: a "." is appended when the message ends in
// a character whose code is above that of ".".
QString FailureBoxText(const QString& message);

void ShowFailureBox(QWidget* parent, const QString& message);
void HandleEventFailure(QWidget* parent, const std::exception& failure);

// Runs an event handler; what it raises goes to HandleEventFailure instead of
// the event loop, which cannot carry exceptions.
template <typename THandler>
void RunEventHandler(QWidget* parent, THandler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        HandleEventFailure(parent, failure);
    }
}
