/*
 * Checks the modal helpers by queueing callbacks with AnswerNextModal and then calling ShowModal,
 * which runs the next callback on the dialog it shows and returns that dialog's result. The queue
 * and the refuse flag outlive a single dialog, so the fixture resets both after each test. Further
 * tests cover dialogs that nobody answers, and the pair DisableTaskWindows and EnableTaskWindows,
 * where the list filled by the first call must be handed to the second.
 */
#include "platform/toolkit/ModalDialogs.h"

#include "platform/rtl/Exceptions.h"
#include "tests/support/ModalGuard.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class ModalDialogs : public ::testing::Test {
protected:
    // A test that stops early would otherwise leave its answers queued, and a dialog of the next
    // test would take them.
    ~ModalDialogs() override {
        DiscardModalAnswers();
        SetRefuseUnansweredModals(false);
    }
};

TEST_F(ModalDialogs, AnAnswerRunsInsideTheModalLoopOfTheShownActiveDialog) {
    QDialog dialog;
    auto* button = new QPushButton(QStringLiteral("Seven"), &dialog);
    QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(7); });
    bool wasActive = false;
    AnswerNextModal([&](QDialog& shown) {
        EXPECT_EQ(&shown, &dialog);
        // Noted while the modal loop runs, because the dialog is hidden again once ShowModal has
        // returned.
        wasActive = shown.isVisible() && shown.isActiveWindow();
        button->click();
    });
    EXPECT_EQ(ShowModal(&dialog), 7);
    EXPECT_TRUE(wasActive);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(PendingModalAnswers(), 0);
}

TEST_F(ModalDialogs, AnswersAreTakenInTheOrderGiven) {
    AnswerNextModal([](QDialog& dialog) { dialog.done(1); });
    AnswerNextModal([](QDialog& dialog) { dialog.done(2); });
    QDialog dialog;
    EXPECT_EQ(PendingModalAnswers(), 2);
    EXPECT_EQ(ShowModal(&dialog), 1);
    EXPECT_EQ(ShowModal(&dialog), 2);
}

TEST_F(ModalDialogs, ADialogTheAnswerLeavesOpenEndsWithResultZero) {
    QDialog dialog;
    // Returns without calling done, so ShowModal has to close the dialog; 0 is QDialog::Rejected.
    AnswerNextModal([](QDialog&) {});
    EXPECT_EQ(ShowModal(&dialog), 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ModalDialogs, AFailureInsideAnAnswerIsRaisedAfterTheDialogHasClosed) {
    QDialog dialog;
    // Qt's event loop does not support exceptions passing through it, so the failure has to wait
    // until the loop has ended.
    AnswerNextModal([](QDialog&) { throw EListError(QStringLiteral("inside")); });
    EXPECT_THROW(ShowModal(&dialog), EListError);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ModalDialogs, RefusedUnansweredDialogsAreNeverShownButCounted) {
    SetRefuseUnansweredModals(true);
    QDialog dialog;
    EXPECT_EQ(ShowModal(&dialog), 0);
    EXPECT_EQ(ShowModal(&dialog), 0);
    EXPECT_EQ(UnansweredModalCount(), 2);
    EXPECT_FALSE(dialog.isVisible());
}

// The guard of the window tests' main.
TEST_F(ModalDialogs, AnUnansweredDialogFailsTheTestAtOnceWithoutBeingShown) {
    // The macro wants exactly one non-fatal failure with this text, so a failing check inside the
    // block would break the test as well.
    EXPECT_NONFATAL_FAILURE(
        {
            QMessageBox box(QMessageBox::Question, QStringLiteral("Nobody answers"),
                            QStringLiteral("Save the changes?"));
            EXPECT_EQ(ShowModal(&box), 0);
            EXPECT_FALSE(box.isVisible());
        },
        "no answer queued (AnswerNextModal): QMessageBox \"Nobody answers\" (Save the changes?");
}

TEST_F(ModalDialogs, ADialogOpenedPastShowModalFailsTheTestAndIsClosed) {
    const auto patience = ModalGuardPatience();
    SetModalGuardPatience(std::chrono::milliseconds(100));
    EXPECT_NONFATAL_FAILURE(
        {
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Left open"),
                            QStringLiteral("Nobody clicks"), QMessageBox::Ok);
            box.exec();
        },
        "left open for 100 ms and is closed now: QMessageBox \"Left open\"");
    SetModalGuardPatience(patience);
}

TEST_F(ModalDialogs, TaskWindowsAreTheVisibleEnabledOthers) {
    QWidget first;
    QWidget second;
    QWidget hidden;
    QWidget alreadyDisabled;
    QDialog active;
    for (QWidget* window : {&first, &second, &alreadyDisabled, static_cast<QWidget*>(&active)})
        window->show();
    alreadyDisabled.setEnabled(false);

    TWindowList disabled = DisableTaskWindows(&active);
    // Two of the five qualify: hidden is not visible, alreadyDisabled is disabled and active is
    // the one passed in.
    EXPECT_EQ(disabled.size(), 2);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());
    EXPECT_TRUE(hidden.isEnabled());
    EXPECT_TRUE(active.isEnabled());

    EnableTaskWindows(disabled);
    EXPECT_TRUE(first.isEnabled());
    EXPECT_TRUE(second.isEnabled());
    EXPECT_FALSE(alreadyDisabled.isEnabled());
    EXPECT_TRUE(disabled.isEmpty());
}

TEST_F(ModalDialogs, AWindowOwnedByADisabledOneStaysEnabled) {
    QWidget owner;
    owner.show();
    // Qt disables children along with their parent, so this dialog has to be kept usable although
    // its owner is disabled. The owner deletes it.
    auto* active = new QDialog(&owner);
    active->show();
    TWindowList disabled = DisableTaskWindows(active);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(active->isEnabled());
    EnableTaskWindows(disabled);
    EXPECT_TRUE(owner.isEnabled());
    EXPECT_TRUE(active->isEnabled());
}

TEST_F(ModalDialogs, EnablingSkipsWindowsDestroyedMeanwhile) {
    QDialog active;
    active.show();
    auto gone = std::make_unique<QWidget>();
    gone->show();
    TWindowList disabled = DisableTaskWindows(&active);
    ASSERT_EQ(disabled.size(), 1);
    // The list still has an entry for this window; EnableTaskWindows must pass over it and empty
    // the list all the same.
    gone.reset();
    EnableTaskWindows(disabled);
    EXPECT_TRUE(disabled.isEmpty());
}

} // namespace
