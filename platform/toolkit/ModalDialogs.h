#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QDialog;

// Shows dialog modally and returns the result it ended with. This is the one
// way the system runs a modal dialog, so tests can answer it (see below).
int ShowModal(QDialog* dialog);

// Shows a window without waiting for it and brings it to the front.
void ShowNonModal(QWidget* window);

// The application's top-level windows that were disabled so that only one
// window takes input.
using TWindowList = QList<QPointer<QWidget>>;
// Disables every visible, enabled top-level window except activeWindow, which
// stays enabled also when one of the disabled windows owns it.
TWindowList DisableTaskWindows(QWidget* activeWindow);
// Enables the windows again (those that still exist) and empties the list.
void EnableTaskWindows(TWindowList& windows);

// Test seam: answers for the next modal dialogs, first in, first out. An
// answer runs inside the dialog's modal loop once the dialog is shown and
// active; it may read the dialog, type and click. A dialog that the answer
// leaves open is closed with result 0 (nothing answered), so a test never
// waits for a user. A failure the answer raises is raised again by ShowModal
// after the dialog has closed.
using TModalAnswer = std::function<void(QDialog& dialog)>;
void AnswerNextModal(TModalAnswer answer);
int PendingModalAnswers();
void DiscardModalAnswers();
// While on, a modal dialog without an answer is not shown at all: ShowModal
// returns 0 at once and counts it.
void SetRefuseUnansweredModals(bool on);
int UnansweredModalCount();
// When set (and unanswered dialogs are not refused), a modal dialog without an
// answer is handed to handler instead of being shown, and ShowModal returns 0:
// a test main sets one that fails the running test, so that a dialog nobody
// answers ends the test at once instead of waiting for a user. Empty: shown.
void SetUnansweredModalHandler(TModalAnswer handler);
