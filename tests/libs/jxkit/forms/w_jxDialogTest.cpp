/*
 * Drives the message dialog through its static Show functions and through instances built by hand.
 * For a modal dialog, a test first registers a handler with AnswerNextModal and then makes the
 * call that opens it; the handler inspects the live dialog, copies what it sees into locals and
 * usually ends it, and most checks follow once the call has returned. Layout tests set properties,
 * call LayoutDialog and then look controls up by object name. The non-modal tests let a callback
 * choose the close action and watch a second window being disabled and enabled.
 */
#include "libs/jxkit/forms/w_jxDialog.h"
#include "tests/support/TestSupport.h"

#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ModalDialogs.h"
#include "platform/toolkit/SizeConstraints.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

JX_DECLARE_EXCEPTION(EFoo, Exception)

QStringList MemoLines(const QDialog& dialog, const char* name) {
    // The plain text of the memo separates its lines with "\n" alone, so texts set with "\r\n"
    // compare without stray carriage returns. The named memo has to exist, because the result of
    // the search is used directly.
    return dialog.findChild<QPlainTextEdit*>(QString::fromUtf8(name))
        ->toPlainText()
        .split(QLatin1Char('\n'));
}

QString LabelText(const QDialog& dialog, const char* name) {
    return dialog.findChild<QLabel*>(QString::fromUtf8(name))->text();
}

// Gives null when the dialog has no button of that name, which the tests use to prove that the
// details button is absent.
QPushButton* Button(const QDialog& dialog, const QString& name) {
    return dialog.findChild<QPushButton*>(name);
}

// The row of buttons, left to right, without the details button.
QStringList ButtonNames(const QDialog& dialog) {
    // findChildren follows the object tree and not the screen, so the buttons are sorted by their
    // x position first.
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    QStringList names;
    for (const QPushButton* button : buttons)
        if (button->objectName() != QStringLiteral("b_Details"))
            names.append(button->objectName());
    return names;
}

// Sends the key to the widget that has the focus, as real typing would, and to the dialog itself
// when nothing has it.
void PressKey(QDialog& dialog, Qt::Key key) {
    QWidget* target = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
    QTest::keyClick(target, key);
}

// Sets the application title that dialogs without a caption of their own are expected to show. The
// destructor drops answers that were not used and turns the refusal of unanswered modals off
// again, so neither carries over into the next test.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() { SetApplicationTitle(QStringLiteral("Test Application")); }
    ~DialogTest() override {
        DiscardModalAnswers();
        SetRefuseUnansweredModals(false);
    }
};

TEST_F(DialogTest, AnExceptionShowsItsMessageOneOkButtonAndItsDetails) {
    const EFoo failure(QStringLiteral("Boom"));
    QString caption;
    QString message;
    QStringList buttons;
    // The flags start with the value that fails the checks below, so a handler that never ran
    // cannot pass unnoticed.
    bool okIsDefault = false;
    bool detailsButton = false;
    QStringList details;
    AnswerNextModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        message = LabelText(dialog, "l_Message");
        buttons = ButtonNames(dialog);
        okIsDefault = Button(dialog, QStringLiteral("OK"))->isDefault();
        detailsButton = Button(dialog, QStringLiteral("b_Details")) != nullptr;
        details = MemoLines(dialog, "m_Details");
        PressKey(dialog, Qt::Key_Escape); // OK is the cancel button as well
    });

    EXPECT_EQ(Tf_jxDialog::ShowException(&failure, nullptr), mrOk);
    EXPECT_EQ(caption, QStringLiteral("Test Application"));
    EXPECT_EQ(message, QStringLiteral("An error occurred:\nBoom"));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(okIsDefault);
    EXPECT_TRUE(detailsButton);
    // The address passed in is null and prints as two digits for each byte of a pointer, which
    // makes 16 zeros on a 64-bit build. Without a call stack a single placeholder line stands at
    // the end.
    const QStringList expected = {
        QStringLiteral("An error occurred:"),
        QStringLiteral("Boom"),
        QString(),
        QString(),
        QStringLiteral("Additional information:"),
        QStringLiteral("EFoo at [%1]:").arg(QString(sizeof(void*) * 2, QLatin1Char('0'))),
        QStringLiteral("Boom"),
        QStringLiteral("<call stack not available>")};
    EXPECT_EQ(details, expected);
}

TEST_F(DialogTest, AStandardExceptionIsNamedByItsType) {
    const std::runtime_error failure("disk full");
    QStringList details;
    AnswerNextModal([&](QDialog& dialog) {
        details = MemoLines(dialog, "m_Details");
        Button(dialog, QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(Tf_jxDialog::ShowException(&failure, nullptr), mrOk);
    // Stops the test before the indexed reads below could run past the end. Entry 5 names the type
    // with its address and entry 6 holds the message, in the same eight-line form as in the test
    // before.
    ASSERT_EQ(details.size(), 8);
    EXPECT_TRUE(details.at(5).startsWith(QStringLiteral("std::runtime_error at [")))
        << details.at(5).toStdString();
    EXPECT_EQ(details.at(6), QStringLiteral("disk full"));
}

TEST_F(DialogTest, NoExceptionMeansNoDetailsButtonAndAnEmptyMessage) {
    QString message;
    // Starts as true, so the handler has to run and find no button for the last check to hold.
    bool detailsButton = true;
    AnswerNextModal([&](QDialog& dialog) {
        message = LabelText(dialog, "l_Message");
        detailsButton = Button(dialog, QStringLiteral("b_Details")) != nullptr;
        Button(dialog, QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(Tf_jxDialog::ShowException(nullptr, nullptr), mrOk);
    // Without a message the heading stands alone, with no line break after it.
    EXPECT_EQ(message, QStringLiteral("An error occurred:"));
    EXPECT_FALSE(detailsButton);
}

TEST_F(DialogTest, ACallStackAddsTheSupportInfoAndIsListedInTheDetails) {
    // This dialog is never shown: LayoutDialog alone has to bring the message and the details into
    // the controls.
    Tf_jxDialog dialog;
    dialog.SetExceptionClass(QStringLiteral("EFoo"));
    dialog.SetExceptionMessage(QStringLiteral("Boom"));
    dialog.SetExceptionExtendedMessage(QStringLiteral("Boom"));
    dialog.SetExceptionProcedure(QStringLiteral("[Main.Run]"));
    dialog.SetCallStack({QStringLiteral("Main.Run line 10"), QStringLiteral("Program line 3")});
    dialog.SetVisibleButtons({dbeOK});
    dialog.LayoutDialog();

    // The property keeps "\r\n" while the label gets plain "\n". Only the first entry of the call
    // stack goes into the message; the details list both entries between the begin and end
    // markers.
    EXPECT_EQ(dialog.UserMessage(),
              QStringLiteral("An error occurred:\r\nBoom\r\n\r\nSupport Info (see Details for "
                             "more):\r\nMain.Run line 10"));
    EXPECT_EQ(LabelText(dialog, "l_Message"),
              QStringLiteral("An error occurred:\nBoom\n\nSupport Info (see Details for "
                             "more):\nMain.Run line 10"));
    // The procedure name was set with its brackets, so it takes the place that the bracketed
    // address has when there is no call stack.
    const QStringList expected = {QStringLiteral("An error occurred:"),
                                  QStringLiteral("Boom"),
                                  QString(),
                                  QStringLiteral("Support Info (see Details for more):"),
                                  QStringLiteral("Main.Run line 10"),
                                  QString(),
                                  QString(),
                                  QStringLiteral("Additional information:"),
                                  QStringLiteral("EFoo at [Main.Run]:"),
                                  QStringLiteral("Boom"),
                                  QStringLiteral("<begin call stack>"),
                                  QStringLiteral("Main.Run line 10"),
                                  QStringLiteral("Program line 3"),
                                  QStringLiteral("<end call stack>")};
    EXPECT_EQ(MemoLines(dialog, "m_Details"), expected);
}

// One row of the button table: the buttons in the order they are passed, the focus index, and the
// object names of the buttons expected to be default, to answer Escape and to have the focus.
struct TButtonSetCase {
    const char* Name;
    TDialogButtonArr Buttons;
    // With 0 the focus goes to the default button if there is one, otherwise to the first: {No,
    // Yes} focuses Yes, but {Cancel, Abort, No} has no default and focuses Cancel. In the rows
    // with 1 it goes to the second button of the list.
    int FocusButton;
    const char* Default; // "" for none
    const char* Cancel;  // "" for none: Escape does nothing
    const char* Focus;
};

// The rows pin two rankings that do not depend on the order of the list. For the default button OK
// comes before Yes, and Retry serves where neither is present. For Escape, Cancel comes before
// Abort and No, and No comes before OK, so {OK, No} has OK as default and No as its cancel button.
const TButtonSetCase ButtonSetCases[] = {
    {"YesNoCancel", {dbeYes, dbeNo, dbeCancel}, 0, "Yes", "Cancel", "Yes"},
    {"NoYes", {dbeNo, dbeYes}, 0, "Yes", "No", "Yes"},
    {"RetryIgnore", {dbeRetry, dbeIgnore}, 0, "Retry", "", "Retry"},
    {"OkAlone", {dbeOK}, 0, "OK", "OK", "OK"},
    {"OkBeatsYes", {dbeYes, dbeOK}, 0, "OK", "OK", "OK"},
    {"AbortRetryIgnore", {dbeAbort, dbeRetry, dbeIgnore}, 0, "Retry", "Abort", "Retry"},
    {"NoBeatsOk", {dbeOK, dbeNo}, 0, "OK", "No", "OK"},
    {"CancelBeforeAbort", {dbeCancel, dbeAbort, dbeNo}, 0, "", "Cancel", "Cancel"},
    {"FocusIndexAfterTheDefault", {dbeYes, dbeNo}, 1, "Yes", "No", "No"},
    {"NoDefaultNoCancel", {dbeIgnore, dbeAll}, 1, "", "", "All"},
};

// Does not derive from DialogTest, so it has to drop unused modal answers itself.
class ButtonSets : public ::testing::TestWithParam<TButtonSetCase> {
protected:
    ~ButtonSets() override { DiscardModalAnswers(); }
};

TEST_P(ButtonSets, MarkTheDefaultButtonWhenLaidOut) {
    const TButtonSetCase& c = GetParam();
    Tf_jxDialog dialog;
    dialog.SetShowDetailButton(false);
    dialog.SetVisibleButtons(c.Buttons);
    dialog.LayoutDialog();
    // Looks at each button and not just at the expected one, so a second default button would be
    // found too. Rows without a default expect false throughout.
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        EXPECT_EQ(button->isDefault(), button->objectName() == QString::fromUtf8(c.Default))
            << button->objectName().toStdString();
}

TEST_P(ButtonSets, FocusTheRightButtonAndAnswerEscapeWithTheCancelButton) {
    const TButtonSetCase& c = GetParam();
    QString focused;
    bool openAfterEscape = false;
    AnswerNextModal([&](QDialog& dialog) {
        focused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        PressKey(dialog, Qt::Key_Escape);
        // Read inside the handler, because this is the moment between the key press and the return
        // of ShowMessage.
        openAfterEscape = dialog.isVisible();
    });
    const TModalResult result = Tf_jxDialog::ShowMessage(
        mtConfirmation, QStringLiteral("Go on?"), c.Buttons, nullptr, QString(), c.FocusButton);
    EXPECT_EQ(focused, QString::fromUtf8(c.Focus));
    const QString cancel = QString::fromUtf8(c.Cancel);
    // Without a cancel button Escape leaves the dialog open. The handler then returns without
    // having answered, and ShowMessage reports mrNone.
    if (cancel.isEmpty()) {
        EXPECT_TRUE(openAfterEscape);
        EXPECT_EQ(result, mrNone);
    } else {
        EXPECT_FALSE(openAfterEscape);
        // The two lists run in parallel: position n of the names belongs to position n of the
        // results. A new cancel name in the table must be entered in both, as indexOf gives -1 for
        // a name it does not find.
        const QStringList names = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All"};
        const TModalResult results[] = {mrYes,   mrNo,    mrOk,     mrCancel,
                                        mrAbort, mrRetry, mrIgnore, mrAll};
        EXPECT_EQ(result, results[names.indexOf(cancel)]);
    }
}

TEST_P(ButtonSets, AnswerEnterWithTheFocusedButton) {
    const TButtonSetCase& c = GetParam();
    QString focused;
    TModalResult clicked = mrNone;
    AnswerNextModal([&](QDialog& dialog) {
        auto* button = qobject_cast<QPushButton*>(dialog.focusWidget());
        // A failed ASSERT leaves only this handler and not the test; the value of clicked then
        // stays mrNone and the check at the end fails as well.
        ASSERT_NE(button, nullptr);
        // The mark is set by the signal of the focused button itself, so the test proves which
        // button Enter reached and not just which result came back. With {Yes, No} and focus index
        // 1 this is No, although Yes is the default.
        QObject::connect(button, &QPushButton::clicked, [&] { clicked = -1; });
        PressKey(dialog, Qt::Key_Return);
    });
    Tf_jxDialog::ShowMessage(mtConfirmation, QStringLiteral("Go on?"), c.Buttons, nullptr,
                             QString(), c.FocusButton);
    EXPECT_EQ(clicked, -1);
}

// The name of the row becomes part of the test name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dialog, ButtonSets, ::testing::ValuesIn(ButtonSetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DialogTest, HelpDoesNotEndTheDialog) {
    bool openAfterHelp = false;
    AnswerNextModal([&](QDialog& dialog) {
        Button(dialog, QStringLiteral("Help"))->click();
        openAfterHelp = dialog.isVisible();
        // Needed to end the dialog, since the click on Help did not; the result is therefore that
        // of OK.
        Button(dialog, QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("Info"), {dbeHelp, dbeOK}),
              mrOk);
    EXPECT_TRUE(openAfterHelp);
}

TEST_F(DialogTest, HelpAloneLeavesTheDialogOpen) {
    bool openAfterHelp = false;
    AnswerNextModal([&](QDialog& dialog) {
        Button(dialog, QStringLiteral("Help"))->click();
        openAfterHelp = dialog.isVisible();
    });
    // No button in this set ends the dialog, so the result stays mrNone once the handler has
    // returned.
    EXPECT_EQ(Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("Info"), {dbeHelp}), mrNone);
    EXPECT_TRUE(openAfterHelp);
}

// Closing the window gives mrCancel even though the set has no Cancel button. Escape differs: with
// the same two buttons it answers with No.
TEST_F(DialogTest, TheCloseBoxEndsAModalDialogWithCancel) {
    AnswerNextModal([](QDialog& dialog) { dialog.close(); });
    EXPECT_EQ(Tf_jxDialog::ShowMessage(mtWarning, QStringLiteral("Sure?"), {dbeYes, dbeNo}),
              mrCancel);
}

TEST_F(DialogTest, CustomButtonsAreNumberedAndReturnTheCallersResults) {
    // Each round opens a new dialog and clicks another custom button, so both entries of the
    // result list are checked.
    for (const int pick : {0, 1}) {
        QStringList names;
        QStringList captions;
        AnswerNextModal([&](QDialog& dialog) {
            names = ButtonNames(dialog);
            for (const QString& name : names)
                captions.append(Button(dialog, name)->text());
            Button(dialog, names.at(pick))->click();
        });
        // The n-th dbeCustom takes the n-th caption and the n-th result and is named "Custom" plus
        // n, counted from 0. Picking 1 thus clicks "Custom1" with the caption "Second" and returns
        // 200.
        const TModalResult result = Tf_jxDialog::ShowMessage(
            mtConfirmation, QStringLiteral("Which one?"), {dbeCustom, dbeCustom, dbeCancel},
            {QStringLiteral("&First"), QStringLiteral("Second")}, {100, 200});
        EXPECT_EQ(names, QStringList({"Custom0", "Custom1", "Cancel"}));
        EXPECT_EQ(captions, QStringList({"&First", "Second", "Cancel"}));
        EXPECT_EQ(result, pick == 0 ? 100 : 200);
    }
}

// Covers three mismatches: one custom button with two captions, one custom button with a caption
// but no result, and a caption without a custom button, the last through the non-modal call.
TEST_F(DialogTest, ACustomCountMismatchIsAnAssertionAndShowsNothing) {
    SetRefuseUnansweredModals(true);
    EXPECT_THROW(Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("x"), {dbeCustom},
                                          {QStringLiteral("One"), QStringLiteral("Two")}, {1}),
                 EAssertionFailed);
    EXPECT_THROW(Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("x"), {dbeCustom, dbeOK},
                                          {QStringLiteral("One")}, {}),
                 EAssertionFailed);
    EXPECT_THROW(Tf_jxDialog::ShowNonModalMessage(mtInformation, QStringLiteral("x"), {dbeOK},
                                                  {QStringLiteral("One")}, {}, {}),
                 EAssertionFailed);
    // The exception alone would not show that the check comes early enough; these two lines show
    // that no modal dialog was run and no window was left behind.
    EXPECT_EQ(UnansweredModalCount(), 0);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_F(DialogTest, TheCustomFormTakesTheCallersCaption) {
    QString caption;
    AnswerNextModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        dialog.done(mrOk);
    });
    Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("x"), {dbeOK}, {}, {}, nullptr,
                             QString(), 0, QStringLiteral("Own Caption"));
    EXPECT_EQ(caption, QStringLiteral("Own Caption"));
}

// Takes three snapshots of one dialog, collapsed, expanded and collapsed again, and then tries to
// resize it beyond its limits. The heights are measured on the live dialog and not written as
// numbers, since they depend on font and window frame.
TEST_F(DialogTest, TheDetailsToggleRestoresTheCollapsedHeightWithItsLimits) {
    struct TState {
        int ClientHeight;
        TSizeConstraints Limits;
        bool DetailsShown;
        bool MaximizeBox;
        QString Caption;
    };
    QList<TState> states;
    int topHeight = 0;
    int frameHeight = 0;
    int expandedOuter = 0;
    int shrunkTo = 0;
    int grownTo = 0;
    QStringList details;
    AnswerNextModal([&](QDialog& dialog) {
        auto* details_button = Button(dialog, QStringLiteral("b_Details"));
        // Stores one snapshot. The order of the calls matters, because the checks below read the
        // states by position.
        auto record = [&] {
            states.append({dialog.height(), Constraints(&dialog),
                           dialog.findChild<QWidget*>(QStringLiteral("p_Details"))->isVisible(),
                           HasMaximizeBox(&dialog), details_button->text()});
        };
        topHeight = dialog.findChild<QWidget*>(QStringLiteral("p_Top"))->height();
        frameHeight = FrameExtent(&dialog).height();
        record();
        details_button->click();
        record();
        // Taken while the details are open: this outer height is the upper limit expected after
        // the second collapse.
        expandedOuter = OuterSize(&dialog).height();
        details = MemoLines(dialog, "m_Details");
        details_button->click();
        record();
        // One height far too small and one far too large, so that the dialog has to stop at its
        // own lower and upper limit.
        dialog.resize(dialog.width(), 10);
        shrunkTo = dialog.height();
        dialog.resize(dialog.width(), 5000);
        grownTo = OuterSize(&dialog).height();
        Button(dialog, QStringLiteral("OK"))->click();
    });

    EXPECT_EQ(Tf_jxDialog::ShowError(QStringLiteral("It failed."),
                                     QStringLiteral("first\r\nsecond"), {dbeOK}),
              mrOk);
    ASSERT_EQ(states.size(), 3);
    const TState& collapsed = states.at(0);
    const TState& expanded = states.at(1);
    const TState& again = states.at(2);
    EXPECT_EQ(collapsed.ClientHeight, topHeight);
    // The limits count the outer size and ClientHeight the inner one, hence the added frame. With
    // a top panel of 120 and a frame of 30, both limits are 150, so the height is fixed at first.
    EXPECT_EQ(collapsed.Limits.MinHeight, topHeight + frameHeight);
    EXPECT_EQ(collapsed.Limits.MaxHeight, topHeight + frameHeight);
    EXPECT_FALSE(collapsed.DetailsShown);
    EXPECT_FALSE(collapsed.MaximizeBox);
    EXPECT_EQ(collapsed.Caption, QStringLiteral("&Details >>"));

    // Opening the details adds 200 to the height, of which the lower limit keeps 100, and a
    // maximum of 0 means no upper limit. With the panel of 120 and the frame of 30, the client
    // height is 320 and the minimum 250.
    EXPECT_EQ(expanded.ClientHeight, topHeight + 200);
    EXPECT_EQ(expanded.Limits.MinHeight, topHeight + 100 + frameHeight);
    EXPECT_EQ(expanded.Limits.MaxHeight, 0);
    EXPECT_TRUE(expanded.DetailsShown);
    EXPECT_TRUE(expanded.MaximizeBox);
    EXPECT_EQ(expanded.Caption, QStringLiteral("&Details <<"));
    EXPECT_EQ(details, QStringList({"first", "second"}));

    EXPECT_EQ(again.ClientHeight, topHeight);
    EXPECT_EQ(again.Limits.MinHeight, topHeight + frameHeight);
    // The second collapse does not bring back the first upper limit: the user may still drag the
    // dialog up to the outer height it had when expanded, while the lower limit is the collapsed
    // height again.
    EXPECT_EQ(again.Limits.MaxHeight, expandedOuter);
    EXPECT_FALSE(again.DetailsShown);
    EXPECT_FALSE(again.MaximizeBox);
    EXPECT_EQ(again.Caption, QStringLiteral("&Details >>"));
    EXPECT_EQ(shrunkTo, topHeight);
    EXPECT_EQ(grownTo, expandedOuter);
}

// smSmart ties the maximize box to the details, so it is there only while they are open; smShow
// and smHide keep it the same in all three states.
TEST_F(DialogTest, TheMaximizeBoxFollowsTheShowMaximizeOption) {
    struct TCase {
        TShowMaximizeOption Option;
        bool Collapsed;
        bool Expanded;
    };
    for (const TCase c :
         {TCase{smSmart, false, true}, TCase{smShow, true, true}, TCase{smHide, false, false}}) {
        Tf_jxDialog dialog;
        dialog.SetShowMaximize(c.Option);
        dialog.SetDetails(QStringLiteral("details"));
        dialog.SetVisibleButtons({dbeOK});
        dialog.LayoutDialog();
        // Each value starts as the opposite of what is expected, so the checks fail if the handler
        // does not run.
        bool collapsed = !c.Collapsed;
        bool expanded = !c.Expanded;
        bool collapsedAgain = !c.Collapsed;
        AnswerNextModal([&](QDialog& shown) {
            collapsed = HasMaximizeBox(&shown);
            Button(shown, QStringLiteral("b_Details"))->click();
            expanded = HasMaximizeBox(&shown);
            Button(shown, QStringLiteral("b_Details"))->click();
            collapsedAgain = HasMaximizeBox(&shown);
            shown.done(mrOk);
        });
        // Shows the prepared instance itself, because the static functions used elsewhere build
        // their own dialog and are not given this option here.
        EXPECT_EQ(ShowModal(&dialog), mrOk);
        EXPECT_EQ(collapsed, c.Collapsed) << c.Option;
        EXPECT_EQ(expanded, c.Expanded) << c.Option;
        EXPECT_EQ(collapsedAgain, c.Collapsed) << c.Option;
    }
}

TEST_F(DialogTest, ALongMessageGrowsDownwardsAndTheButtonsFollow) {
    Tf_jxDialog shortOne;
    shortOne.SetUserMessage(QStringLiteral("Short."));
    shortOne.SetVisibleButtons({dbeOK});
    shortOne.LayoutDialog();

    Tf_jxDialog longOne;
    longOne.SetUserMessage(QStringLiteral("A long message that wraps. ").repeated(30));
    longOne.SetVisibleButtons({dbeOK});
    longOne.LayoutDialog();

    const QLabel* label = longOne.findChild<QLabel*>(QStringLiteral("l_Message"));
    const QPushButton* ok = Button(longOne, QStringLiteral("OK"));
    // A long message does not widen the dialog. Both keep the same width, and the text wraps
    // inside the 329 pixels of the label.
    EXPECT_EQ(longOne.width(), 423);
    EXPECT_EQ(shortOne.width(), 423);
    EXPECT_EQ(label->width(), 329);
    EXPECT_GT(label->height(), 5 * longOne.fontMetrics().height());
    // The button row hangs on the lower edge of the label, so it moves down with the text at a
    // constant distance of 16.
    EXPECT_EQ(ok->y(), label->y() + label->height() + 16);
    EXPECT_GT(longOne.height(), shortOne.height());
    // A short message still gets a label 49 high that starts at 8, which puts the button at 8 + 49
    // + 16 = 73.
    EXPECT_EQ(Button(shortOne, QStringLiteral("OK"))->y(), 8 + 49 + 16);
}

TEST_F(DialogTest, ManyButtonsWidenTheDialogAndLineUpFromTheRight) {
    const TDialogButtonArr all = {dbeYes,    dbeNo,  dbeOK,      dbeCancel,   dbeAbort, dbeRetry,
                                  dbeIgnore, dbeAll, dbeNoToAll, dbeYesToAll, dbeHelp};
    Tf_jxDialog dialog;
    dialog.SetUserMessage(QStringLiteral("Choose."));
    dialog.SetVisibleButtons(all);
    dialog.LayoutDialog();

    // Sorted here and not through ButtonNames, because the details button has to be part of the
    // row: eleven buttons from the list and this one make twelve.
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    std::sort(buttons.begin(), buttons.end(),
              [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
    ASSERT_EQ(buttons.size(), 12);
    EXPECT_EQ(buttons.last()->objectName(), QStringLiteral("b_Details"));
    EXPECT_GT(dialog.width(), 423);
    // The gap is measured between the first two buttons and then required everywhere, including
    // both ends of the row, so no pixel value has to be fixed for it.
    const int gap = buttons.at(1)->x() - buttons.at(0)->x() - buttons.at(0)->width();
    EXPECT_GT(gap, 0);
    for (qsizetype i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons.at(i)->width(), buttons.at(0)->width());
        EXPECT_EQ(buttons.at(i)->y(), buttons.at(0)->y());
        EXPECT_EQ(buttons.at(i)->x(), buttons.at(i - 1)->x() + buttons.at(0)->width() + gap);
    }
    EXPECT_EQ(buttons.first()->x(), gap);
    EXPECT_EQ(buttons.last()->x() + buttons.last()->width(), dialog.width() - gap);
    // All buttons share one width, so it must hold the longest caption plus 8 pixels.
    // TextShowMnemonic leaves the "&" of a shortcut out of the measured width.
    for (const QPushButton* button : std::as_const(buttons))
        EXPECT_GE(button->width(),
                  button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 8);
}

TEST_F(DialogTest, WideningTheDialogKeepsTheButtonsAtTheRightEdge) {
    AnswerNextModal([](QDialog& dialog) {
        QPushButton* ok = Button(dialog, QStringLiteral("OK"));
        // Distance from the left edge of the button to the right edge of the dialog; it must not
        // change when the dialog gets 100 pixels wider.
        const int distance = dialog.width() - ok->x();
        dialog.resize(dialog.width() + 100, dialog.height());
        EXPECT_EQ(dialog.width() - ok->x(), distance);
        ok->click();
    });
    EXPECT_EQ(Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("x"), {dbeOK}), mrOk);
}

TEST_F(DialogTest, AnOptionDescriptionStandsBetweenMessageAndButtons) {
    Tf_jxDialog dialog;
    dialog.SetUserMessage(QStringLiteral("Message"));
    dialog.SetOptionDescription(QStringLiteral("Yes: go on\r\nNo: stop"));
    dialog.SetVisibleButtons({dbeYes, dbeNo});
    dialog.LayoutDialog();
    const QLabel* options = dialog.findChild<QLabel*>(QStringLiteral("l_Options"));
    // The dialog is not shown, so isVisible would be false for any child. isHidden tells whether
    // the label itself was hidden.
    EXPECT_FALSE(options->isHidden());
    EXPECT_EQ(options->text(), QStringLiteral("Yes: go on\nNo: stop"));
    // The message label covers 8 to 57, and 8 pixels further down the description starts, at 65.
    // The button row then follows the description with the usual 16 instead of the message.
    EXPECT_EQ(options->y(), 8 + 49 + 8);
    EXPECT_EQ(Button(dialog, QStringLiteral("Yes"))->y(), options->y() + options->height() + 16);

    Tf_jxDialog without;
    without.SetVisibleButtons({dbeOK});
    without.LayoutDialog();
    EXPECT_TRUE(without.findChild<QLabel*>(QStringLiteral("l_Options"))->isHidden());
}

TEST_F(DialogTest, TheDoNotShowAgainBoxSitsOnTheButtonLine) {
    Tf_jxDialog dialog;
    EXPECT_EQ(dialog.DontShowAgainText(), QStringLiteral("Do not show again."));
    EXPECT_FALSE(dialog.ShowDontShowAgain());
    // Setting the text also switches the box on; no separate call is made for it.
    dialog.SetDontShowAgainText(QStringLiteral("Never ask again"));
    EXPECT_TRUE(dialog.ShowDontShowAgain());
    dialog.SetVisibleButtons({dbeOK});
    dialog.LayoutDialog();
    QCheckBox* box = dialog.findChild<QCheckBox*>(QStringLiteral("chk_DontAskAgain"));
    ASSERT_NE(box, nullptr);
    const QPushButton* ok = Button(dialog, QStringLiteral("OK"));
    EXPECT_EQ(box->text(), QStringLiteral("Never ask again"));
    EXPECT_EQ(box->x(), 8);
    // Box and button may differ in height, so their lower edges are compared. The next check keeps
    // the box from reaching into the button.
    EXPECT_EQ(box->y() + box->height(), ok->y() + ok->height());
    EXPECT_LE(box->x() + box->width(), ok->x());
    // The answer follows the check box on the form: it turns true as soon as the box is ticked.
    EXPECT_FALSE(dialog.DontShowAgainChecked());
    box->setChecked(true);
    EXPECT_TRUE(dialog.DontShowAgainChecked());
}

TEST_F(DialogTest, EveryTypeButCustomShowsAnIcon) {
    for (TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation, mtCustom}) {
        Tf_jxDialog dialog;
        dialog.SetDialogType(type);
        dialog.SetVisibleButtons({dbeOK});
        dialog.LayoutDialog();
        // Custom is the one type whose icon label stays without a picture.
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("im_Icon"))->pixmap().isNull(),
                  type == mtCustom)
            << type;
    }
}

// The owner is given a font size of its own, which must arrive in the dialog. Only the size is
// compared, so the result does not depend on the font family being installed.
TEST_F(DialogTest, AMessageForAnOwnerFormTakesItsFont) {
    QWidget owner;
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(17);
    owner.setFont(font);
    owner.show();
    QFont seen;
    AnswerNextModal([&](QDialog& dialog) {
        seen = dialog.font();
        dialog.done(mrOk);
    });
    Tf_jxDialog::ShowMessage(mtInformation, QStringLiteral("x"), {dbeOK}, &owner);
    EXPECT_EQ(seen.pixelSize(), 17);
}

// Adds a second visible window, on which the tests can see whether the dialog has locked the rest
// of the application, and records what the callback receives.
class NonModalDialog : public DialogTest {
protected:
    NonModalDialog() { FOther.show(); }

    // Returns at once with the open dialog. The callback stores the sender and the result of the
    // button, then answers with the requested close action. It captures the fixture, so the dialog
    // must not outlive the test; unless the action is caFree, the test deletes it.
    Tf_jxDialog* Show(TCloseAction action) {
        return Tf_jxDialog::ShowNonModalMessage(
            mtInformation, QStringLiteral("Working"), {dbeCustom, dbeCancel},
            {QStringLiteral("Stop")}, {42},
            [this, action](Tf_jxDialog* sender, TModalResult button, TCloseAction& act) {
                FSender = sender;
                FClicked.append(button);
                act = action;
            });
    }

    QWidget FOther;
    Tf_jxDialog* FSender = nullptr;
    // A list and not a single value, so that a callback called twice for one click would show up.
    QList<TModalResult> FClicked;
};

TEST_F(NonModalDialog, DisablesTheOtherWindowsAndHidesOnRequest) {
    // QPointer turns null when the dialog is destroyed, so the tests can tell a hidden dialog from
    // a deleted one.
    QPointer<Tf_jxDialog> dialog = Show(caHide);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    // The other window is disabled although the dialog does not count as modal for Qt.
    EXPECT_FALSE(FOther.isEnabled());
    EXPECT_TRUE(dialog->isEnabled());

    Button(*dialog, QStringLiteral("Custom0"))->click();
    EXPECT_EQ(FSender, dialog.data());
    EXPECT_EQ(FClicked, QList<TModalResult>{42});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(FOther.isEnabled());
    // caHide only hides the dialog, so the object still exists here and has to be deleted.
    delete dialog.data();
}

TEST_F(NonModalDialog, StaysOpenWhenTheCallbackAsksForNothing) {
    QPointer<Tf_jxDialog> dialog = Show(caNone);
    Button(*dialog, QStringLiteral("Cancel"))->click();
    EXPECT_EQ(FClicked, QList<TModalResult>{mrCancel});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(FOther.isEnabled());
    // As long as the dialog stays open the other window remains locked; destroying the dialog must
    // unlock it without a close having taken place.
    delete dialog.data();
    EXPECT_TRUE(FOther.isEnabled());
}

TEST_F(NonModalDialog, IsDestroyedOnRequest) {
    QPointer<Tf_jxDialog> dialog = Show(caFree);
    Button(*dialog, QStringLiteral("Cancel"))->click();
    EXPECT_TRUE(FOther.isEnabled());
    // Carries out the pending deferred deletions, which would otherwise wait for an event loop.
    // The other window is already enabled before this happens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(NonModalDialog, TheCloseBoxGivesTheOtherWindowsBack) {
    // The action is caNone, which keeps the dialog open after a button click, yet the close box
    // hides it and unlocks the other window all the same.
    QPointer<Tf_jxDialog> dialog = Show(caNone);
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(FOther.isEnabled());
    delete dialog.data();
}

} // namespace
