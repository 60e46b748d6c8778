/*
 * Checks where an anchored child widget ends up when its parent changes size. One table of anchor
 * sets and expected rectangles feeds three parameterised tests, which resize the parent while
 * shown, before it is shown, and there and back. Separate tests cover reading anchors, setting
 * them again and shrinking the parent very far.
 */
#include "platform/toolkit/Anchors.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

using enum TAnchorKind;

struct TAnchorCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    TAnchors Anchors;
    // With both edges of an axis anchored the size takes the growth, 50 + 100 = 150 wide; with
    // neither, the control shifts by half of it, 10 + 100 / 2 = 60.
    QRect Expected; // after the parent grows from 200 x 100 to 300 x 160
};

// The control starts at 10,20, 50 x 30: 140 from the right edge, 50 from the bottom.
const TAnchorCase AnchorCases[] = {
    {"LeftTop", akLeft | akTop, {10, 20, 50, 30}},
    {"TopRight", akTop | akRight, {110, 20, 50, 30}},
    {"LeftTopRight", akLeft | akTop | akRight, {10, 20, 150, 30}},
    {"LeftBottom", akLeft | akBottom, {10, 80, 50, 30}},
    {"RightBottom", akRight | akBottom, {110, 80, 50, 30}},
    {"TopBottom", akTop | akBottom, {60, 20, 50, 90}},
    {"AllFour", AnchorsAll, {10, 20, 150, 90}},
    {"None", TAnchors(), {60, 50, 50, 30}},
};

class AnchorKinds : public ::testing::TestWithParam<TAnchorCase> {
protected:
    // Both geometries are set before the anchors, since SetAnchors measures the distances as they
    // are then.
    AnchorKinds() {
        FParent.resize(200, 100);
        FControl->setGeometry(10, 20, 50, 30);
        SetAnchors(FControl, GetParam().Anchors);
    }

    QWidget FParent;
    // Owned by FParent, which has to be declared first because its address is used here.
    QWidget* FControl = new QWidget(&FParent);
};

TEST_P(AnchorKinds, KeepTheirDistancesWhenTheShownParentGrows) {
    FParent.show();
    FParent.resize(300, 160);
    EXPECT_EQ(FControl->geometry(), GetParam().Expected);
}

TEST_P(AnchorKinds, ApplyResizesMadeBeforeTheParentIsShown) {
    FParent.resize(250, 130);
    FParent.resize(300, 160);
    FParent.show();
    EXPECT_EQ(FControl->geometry(), GetParam().Expected);
}

TEST_P(AnchorKinds, ReturnToTheirPlaceWhenTheParentShrinksBack) {
    FParent.show();
    FParent.resize(300, 160);
    FParent.resize(200, 100);
    EXPECT_EQ(FControl->geometry(), QRect(10, 20, 50, 30));
}

INSTANTIATE_TEST_SUITE_P(Toolkit, AnchorKinds, ::testing::ValuesIn(AnchorCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Anchors, AreReadBackAndDefaultToLeftTop) {
    QWidget parent;
    auto* control = new QWidget(&parent);
    EXPECT_EQ(Anchors(control), AnchorsDefault);
    SetAnchors(control, akTop | akRight);
    EXPECT_EQ(Anchors(control), akTop | akRight);
}

// The second call measures 200 - 100 - 50 = 50 from the right, giving x = 200; the first distance,
// 140, would give 110.
TEST(Anchors, AnchoringAgainTakesTheNewPlace) {
    QWidget parent;
    parent.resize(200, 100);
    auto* control = new QWidget(&parent);
    control->setGeometry(10, 20, 50, 30);
    SetAnchors(control, akTop | akRight);
    control->move(100, 20);
    SetAnchors(control, akTop | akRight);
    parent.show();
    parent.resize(300, 100);
    EXPECT_EQ(control->geometry(), QRect(200, 20, 50, 30));
}

// Plain arithmetic would give a width of 50 - 180 = -130 and a height of 30 - 90 = -60, so both
// must stop at 0.
TEST(Anchors, StretchingNeverGivesANegativeSize) {
    QWidget parent;
    parent.resize(200, 100);
    auto* control = new QWidget(&parent);
    control->setGeometry(10, 20, 50, 30);
    SetAnchors(control, AnchorsAll);
    parent.show();
    parent.resize(20, 10);
    EXPECT_EQ(control->size(), QSize(0, 0));
}

} // namespace
