/*
 * Checks the form helpers on real widgets: centring a form on a point, a control or the primary
 * screen, fixing its minimum size, and adding the version to its caption. Where the screen or the
 * window frame matters, the expected values are worked out from what Qt reports. Some forms are
 * shown first, because a widget has no frame before that.
 */
#include "libs/jxkit/src/u_jxVclUtils.h"

#include "platform/toolkit/SizeConstraints.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

QRect ScreenArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(CenterOn, APointPutsTheFormsMiddleThere) {
    QWidget form;
    // The odd size pins the rounding: half of 201 by 101 counts as 100 by 50, which gives 400 -
    // 100 and 300 - 50.
    form.resize(201, 101);
    TForm_CenterOn(&form, QPoint(400, 300));
    EXPECT_EQ(form.pos(), QPoint(300, 250));
}

TEST(CenterOn, APointNearACornerStillShowsTheWholeForm) {
    const QRect area = ScreenArea();
    QWidget form;
    form.resize(300, 200);
    // Shown first so that frameGeometry includes the caption and borders, which must fit on the
    // screen too.
    form.show();
    for (const QPoint corner : {area.topLeft() + QPoint(5, 5), area.bottomRight() - QPoint(5, 5),
                                QPoint(area.left() + 3, area.bottom() - 3)}) {
        TForm_CenterOn(&form, corner);
        EXPECT_TRUE(area.contains(form.frameGeometry())) << corner.x() << "," << corner.y();
    }
}

TEST(CenterOn, NoControlMeansTheMiddleOfThePrimaryScreen) {
    // The middle is that of the full screen, not of the available area, so a taskbar does not
    // shift it.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QWidget form;
    form.resize(200, 100);
    TForm_CenterOn(&form, nullptr);
    EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 100, screen.height() / 2 - 50));
}

TEST(CenterOn, AControlInsideAWindowGivesItsMiddleOnTheScreen) {
    QWidget owner;
    owner.setGeometry(100, 150, 400, 300);
    auto* button = new QPushButton(&owner);
    button->setGeometry(20, 30, 100, 40);
    owner.show();
    // The button's position is relative to its owner, so its middle, half of 100 by 40, has to be
    // mapped to the screen.
    const QPoint middle = button->mapToGlobal(QPoint(50, 20));

    QWidget form;
    form.resize(60, 40);
    TForm_CenterOn(&form, button);
    EXPECT_EQ(form.pos(), middle - QPoint(30, 20));
}

TEST(CenterOn, AWindowGivesTheMiddleOfItsFrame) {
    QWidget owner;
    owner.setGeometry(100, 150, 400, 300);
    owner.show();
    const QRect frame = owner.frameGeometry();

    QWidget form;
    form.resize(60, 40);
    TForm_CenterOn(&form, &owner);
    EXPECT_EQ(form.pos(),
              QPoint(frame.x() + frame.width() / 2 - 30, frame.y() + frame.height() / 2 - 20));
}

TEST(SetMinConstraints, TheClientSizeBecomesTheMinimumOuterSize) {
    QWidget form;
    form.resize(641, 389);
    form.show();
    TForm_SetMinConstraints(&form);
    const TSizeConstraints constraints = Constraints(&form);
    EXPECT_EQ(constraints.MinWidth, 641);
    EXPECT_EQ(constraints.MinHeight, 389);
    // A request below the minimum stops at 641 by 389 measured with the frame, so the client area
    // may end up smaller than it was at the start.
    form.resize(100, 100);
    EXPECT_EQ(OuterSize(&form), QSize(641, 389));
}

// Set before the form has a frame, the minimum still counts the frame once
// the form is shown: it can shrink by its caption and borders, no further.
TEST(SetMinConstraints, BeforeShowingTheFormCanShrinkByItsFrameOnceShown) {
    QWidget form;
    form.resize(641, 389);
    TForm_SetMinConstraints(&form);
    EXPECT_EQ(form.minimumSize(), QSize(641, 389));
    form.show();
    const QSize frame = FrameExtent(&form);
    // With an empty frame the checks below could not tell the outer size from the client size.
    ASSERT_FALSE(frame.isEmpty());
    form.resize(100, 100);
    EXPECT_EQ(form.size(), QSize(641, 389) - frame);
    EXPECT_EQ(OuterSize(&form), QSize(641, 389));
    EXPECT_EQ(Constraints(&form).MinWidth, 641);
    EXPECT_EQ(Constraints(&form).MinHeight, 389);
}

} // namespace

namespace {

TEST(AppendVersion, AnEmptyCaptionExtendsTheFormsOwn) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Main"));
    TForm_AppendVersion(&form, QString());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Main - [1.0.0.28 2014-06-28]"));
}

TEST(AppendVersion, AGivenCaptionReplacesTheFormsOwn) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Old"));
    TForm_AppendVersion(&form, QStringLiteral("New"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("New - [1.0.0.28 2014-06-28]"));
}

} // namespace
