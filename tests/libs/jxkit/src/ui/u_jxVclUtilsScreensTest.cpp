// Run on two screens, the primary one on the right, as the file JX_SCREENS_FILE
// describes them to Qt's offscreen platform (which makes the screen whose name
// sorts first the primary one).

#include "libs/jxkit/src/u_jxVclUtils.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// Before main, which makes the application object on the platform named here.
const bool ScreensChosen = qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" JX_SCREENS_FILE);

TEST(CenterOnScreens, ThePrimaryScreenStandsRightOfTheOther) {
    ASSERT_TRUE(ScreensChosen);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(1600, 0, 1280, 1024));
}

TEST(CenterOnScreens, NoControlMeansTheMiddleOfThePrimaryScreenWhereverItStands) {
    QDialog form;
    form.resize(200, 100);
    TForm_CenterOn(&form, nullptr);
    EXPECT_EQ(form.pos(), QPoint(1600 + 640 - 100, 512 - 50));
    form.show();
    EXPECT_EQ(QGuiApplication::screenAt(form.frameGeometry().center()),
              QGuiApplication::primaryScreen());
}

TEST(CenterOnScreens, APointOnTheOtherScreenKeepsTheFormThere) {
    QDialog form;
    form.resize(300, 200);
    form.show();
    TForm_CenterOn(&form, QPoint(10, 1090));
    const QRect left(0, 200, 1600, 900);
    EXPECT_TRUE(left.contains(form.frameGeometry()))
        << form.frameGeometry().x() << "," << form.frameGeometry().y();
}

} // namespace
