/*
 * Runs modal dialogs through one function that can replace the user with queued answers, and
 * switches the input state of top-level windows. ShowModal looks first for a queued answer, then
 * for refusal, then for a handler, and otherwise runs the dialog normally. The queue and switches
 * live in one process-wide object, so settings last until they are changed.
 */
#include "platform/toolkit/ModalDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <deque>
#include <exception>
#include <memory>
#include <utility>

namespace {

struct TSeam {
    std::deque<TModalAnswer> Answers;
    bool RefuseUnanswered = false;
    int Unanswered = 0;
    TModalAnswer UnansweredHandler;
};

TSeam& Seam() {
    static TSeam seam;
    return seam;
}

// How many event-loop passes an answer waits for its dialog to become active.
constexpr int ActivationPasses = 20;

// Runs an answer inside the dialog's modal loop once the dialog is active.
class TAnswerRun {
public:
    TAnswerRun(QDialog* dialog, TModalAnswer answer)
        : FDialog(dialog)
        , FAnswer(std::move(answer)) {}

    void Start() { Schedule(ActivationPasses); }
    void RethrowFailure() const {
        if (FFailure)
            std::rethrow_exception(FFailure);
    }

private:
    // The dialog is the timer's context object, so a pending step is cancelled when the dialog is
    // destroyed.
    void Schedule(int passesLeft) {
        QTimer::singleShot(0, FDialog, [this, passesLeft] { Step(passesLeft); });
    }

    void Step(int passesLeft) {
        // Each wait returns to the event loop, which lets the activation arrive. After 20 further
        // passes the answer runs even on an inactive dialog.
        if (!FDialog->isActiveWindow() && passesLeft > 0) {
            Schedule(passesLeft - 1);
            return;
        }
        try {
            FAnswer(*FDialog);
        } catch (...) {
            // Kept until exec() has returned, because an exception must not pass through Qt's
            // event loop.
            FFailure = std::current_exception();
        }
        // The answer may have closed or destroyed the dialog, so both are checked before ending
        // it.
        if (FDialog && FDialog->isVisible())
            FDialog->done(0);
    }

    QPointer<QDialog> FDialog;
    TModalAnswer FAnswer;
    std::exception_ptr FFailure;
};

} // namespace

int ShowModal(QDialog* dialog) {
    TSeam& seam = Seam();
    if (seam.Answers.empty()) {
        if (seam.RefuseUnanswered) {
            ++seam.Unanswered;
            return 0;
        }
        if (seam.UnansweredHandler) {
            seam.UnansweredHandler(*dialog);
            return 0;
        }
        return dialog->exec();
    }
    TAnswerRun run(dialog, std::move(seam.Answers.front()));
    // Removed before the dialog runs, so a second dialog opened by the answer takes the next one
    // in the queue.
    seam.Answers.pop_front();
    run.Start();
    const int result = dialog->exec();
    run.RethrowFailure();
    return result;
}

void ShowNonModal(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

TWindowList DisableTaskWindows(QWidget* activeWindow) {
    TWindowList disabled;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows that are already disabled are not listed, so EnableTaskWindows leaves them
        // disabled.
        if (window != activeWindow && window->isVisible() && window->isEnabled()) {
            window->setEnabled(false);
            disabled.append(window);
        }
    }
    // Disabling a window disables the windows it owns as well.
    if (activeWindow && !activeWindow->isEnabled())
        activeWindow->setEnabled(true);
    return disabled;
}

void EnableTaskWindows(TWindowList& windows) {
    for (const QPointer<QWidget>& window : std::as_const(windows)) {
        if (window)
            window->setEnabled(true);
    }
    windows.clear();
}

void AnswerNextModal(TModalAnswer answer) {
    Seam().Answers.push_back(std::move(answer));
}

int PendingModalAnswers() {
    return static_cast<int>(Seam().Answers.size());
}

void DiscardModalAnswers() {
    Seam().Answers.clear();
}

void SetRefuseUnansweredModals(bool on) {
    Seam().RefuseUnanswered = on;
    // The count restarts when switching off as well, so read it before that.
    Seam().Unanswered = 0;
}

int UnansweredModalCount() {
    return Seam().Unanswered;
}

void SetUnansweredModalHandler(TModalAnswer handler) {
    Seam().UnansweredHandler = std::move(handler);
}
