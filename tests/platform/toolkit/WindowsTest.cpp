/*
 * Checks window helpers: the text and display of the failure box, the application title, dialog
 * icons, size limits, the maximize box and the placement of windows on a screen. Where a modal box
 * is expected, its answer is queued first, because the call that opens the box does not return
 * before the box is closed. RunEventHandler leads from a thrown exception to such a box. Title and
 * queued answers are shared by the whole process, so the failure box fixture sets the one before a
 * test and discards the other after it.
 */
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/FailureBox.h"
#include "platform/toolkit/ModalDialogs.h"
#include "platform/toolkit/Screens.h"
#include "platform/toolkit/SizeConstraints.h"
#include "platform/toolkit/StandardIcons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TFailureTextCase {
    const char* Message;
    const char* Shown;
};

// The last character's code is compared with that of the full stop, 0x2E: a slash is 0x2F and gets
// a stop, while the exclamation mark (0x21), the parenthesis (0x29) and the hyphen (0x2D) lie
// below and get none. An empty message stays empty.
TEST(FailureBox, AppendsAFullStopOnlyAfterCharactersAboveIt) {
    const TFailureTextCase cases[] = {
        {"Boom", "Boom."},     {"Boom.", "Boom."},  {"Boom!", "Boom!"}, {"line 3)", "line 3)"},
        {"Done 5", "Done 5."}, {"path/", "path/."}, {"", ""},           {"ends in -", "ends in -"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureBoxText(QString::fromUtf8(c.Message)), QString::fromUtf8(c.Shown))
            << c.Message;
}

class FailureBoxShown : public ::testing::Test {
protected:
    FailureBoxShown() { SetApplicationTitle(QStringLiteral("Title Of App")); }
    ~FailureBoxShown() override {
        DiscardModalAnswers();
        SetRefuseUnansweredModals(false);
    }

    // Answers the next box and records what it showed.
    void ExpectBox() {
        AnswerNextModal([this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            // On failure this leaves the callback and not the test, which goes on with the fields
            // unfilled.
            ASSERT_NE(box, nullptr);
            FCaption = box->windowTitle();
            FText = box->text();
            FIcon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
    }

    QString FCaption;
    QString FText;
    QMessageBox::Icon FIcon = QMessageBox::NoIcon;
};

TEST_F(FailureBoxShown, ShowsTheMessageWithTheErrorIconAndTheApplicationTitle) {
    ExpectBox();
    // The message ends in a character of code 0x3E, above the full stop, so one is added; the tags
    // must stay in the text as they are.
    RunEventHandler(nullptr, [] { throw EConvertError(QStringLiteral("Bad <b>value</b>")); });
    EXPECT_EQ(FCaption, QStringLiteral("Title Of App"));
    EXPECT_EQ(FText, QStringLiteral("Bad <b>value</b>."));
    EXPECT_EQ(FIcon, QMessageBox::Critical);
    EXPECT_EQ(PendingModalAnswers(), 0);
}

TEST_F(FailureBoxShown, ShowsWhatAStandardExceptionSays) {
    ExpectBox();
    RunEventHandler(nullptr, [] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(FText, QStringLiteral("disk full."));
}

TEST_F(FailureBoxShown, ASilentAbortShowsNothing) {
    // While refusing, a box would be counted instead of shown, so a count of 0 proves that none
    // was asked for.
    SetRefuseUnansweredModals(true);
    RunEventHandler(nullptr, [] { throw EAbort(); });
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST(ApplicationTitle, StartsAsTheApplicationNameAndCanBeSet) {
    // The fixture above may have set another title in the same process, so the starting value is
    // put back first.
    SetApplicationTitle(QCoreApplication::applicationName());
    EXPECT_FALSE(ApplicationTitle().isEmpty());
    SetApplicationTitle(QStringLiteral("Dov Uvav Odovaveva"));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Dov Uvav Odovaveva"));
}

TEST(StandardIcons, EveryDialogTypeButCustomHasOne) {
    for (TMsgDlgType type : {mtWarning, mtError, mtInformation, mtConfirmation})
        EXPECT_FALSE(StandardDialogIcon(type).isNull()) << type;
    EXPECT_TRUE(StandardDialogIcon(mtCustom).isNull());
}

TEST(SizeConstraints, BeforeShowingOuterAndClientLimitsAreTheSame) {
    QDialog window;
    window.resize(400, 300);
    // The order is minimum width and height, then maximum width and height. A maximum of 0 means
    // no limit, which is QWIDGETSIZE_MAX in Qt and reads back as 0.
    SetConstraints(&window, {300, 200, 0, 250});
    EXPECT_EQ(window.minimumSize(), QSize(300, 200));
    EXPECT_EQ(window.maximumHeight(), 250);
    EXPECT_EQ(window.maximumWidth(), QWIDGETSIZE_MAX);
    const TSizeConstraints read = Constraints(&window);
    EXPECT_EQ(read.MinWidth, 300);
    EXPECT_EQ(read.MinHeight, 200);
    EXPECT_EQ(read.MaxWidth, 0);
    EXPECT_EQ(read.MaxHeight, 250);
}

TEST(SizeConstraints, AShownWindowsLimitsIncludeItsFrame) {
    QDialog window;
    window.resize(400, 300);
    window.show();
    const QSize frame = FrameExtent(&window);
    SetConstraints(&window, {300, 200, 0, 0});
    // Limits are given for the outer size, but Qt's minimum counts the client area: a frame of 2
    // by 30 would leave 298 by 170.
    EXPECT_EQ(window.minimumSize(), QSize(300, 200) - frame);
    window.resize(10, 10);
    EXPECT_EQ(OuterSize(&window), QSize(300, 200));
    EXPECT_EQ(Constraints(&window).MinHeight, 200);
}

TEST(SizeConstraints, AMaximumBelowTheMinimumIsRaisedToIt) {
    QDialog window;
    SetConstraints(&window, {0, 200, 0, 100});
    EXPECT_EQ(window.maximumHeight(), 200);
}

TEST(MaximizeBox, ChangesWithoutEndingAModalLoop) {
    QDialog dialog;
    bool visibleAfterAdding = false;
    bool visibleAfterRemoving = false;
    AnswerNextModal([&](QDialog& shown) {
        // Changing window flags hides a window in Qt, and hiding a dialog ends its modal loop. The
        // result 3 shows that the loop outlived both changes.
        SetMaximizeBox(&shown, true);
        visibleAfterAdding = shown.isVisible() && HasMaximizeBox(&shown);
        SetMaximizeBox(&shown, false);
        visibleAfterRemoving = shown.isVisible() && !HasMaximizeBox(&shown);
        shown.done(3);
    });
    EXPECT_EQ(ShowModal(&dialog), 3);
    EXPECT_TRUE(visibleAfterAdding);
    EXPECT_TRUE(visibleAfterRemoving);
}

TEST(Screens, AWindowOverAnEdgeIsMovedFullyOntoTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.resize(200, 100);
    window.show();
    // The second start leaves 11 by 11 pixels of the window inside the area, as right() and
    // bottom() are the last ones within it.
    for (const QPoint start : {QPoint(-50, -40), QPoint(area.right() - 10, area.bottom() - 10)}) {
        window.move(start);
        MakeFullyVisible(&window, NearestScreen(start));
        EXPECT_TRUE(area.contains(window.frameGeometry())) << start.x() << "," << start.y();
    }
}

TEST(Screens, AWindowAlreadyInsideStaysWhereItIs) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    window.move(100, 100);
    MakeFullyVisible(&window, NearestScreen(QPoint(150, 150)));
    EXPECT_EQ(window.frameGeometry().topLeft(), QPoint(100, 100));
}

TEST(Screens, APointOutsideEveryScreenFindsTheClosestOne) {
    EXPECT_EQ(NearestScreen(QPoint(-5000, -5000)), QGuiApplication::screens().first());
}

} // namespace
