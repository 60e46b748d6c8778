// The main window on a screen of 1600 x 1000 pixels at a scale factor of 2: the
// window has 800 x 500 of its own pixels, less than its designed size.
#include "src/w_DovUvavOdovaveva.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Before main, which makes the application object on the platform named here.
const bool ScreenChosen = qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" JX_SCREEN_FILE) &&
                          qputenv("QT_SCALE_FACTOR", "2");

TEST(WindowOnASmallScreen, FitsTheScreenWithEveryButtonInReach) {
    ASSERT_TRUE(ScreenChosen);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry(), QRect(0, 0, 800, 500));
    const QRect room = screen->availableGeometry();
    OpenWindowSettings()->clear();
    Tf_DovUvavOdovaveva window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize frame = window.frameGeometry().size() - window.size();
    EXPECT_LE(window.minimumWidth() + frame.width(), room.width());
    EXPECT_LE(window.minimumHeight() + frame.height(), room.height());
    EXPECT_TRUE(room.contains(window.frameGeometry())) << window.frameGeometry().height();
    for (const char* name : {"b_SaveAs", "b_Close", "b_Filename", "b_Template", "pc_Output"}) {
        const auto* control = window.findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(window.rect().contains(control->geometry())) << name;
    }
    // At its smallest the window still fits, and so do its buttons.
    window.resize(100, 100);
    EXPECT_TRUE(room.contains(window.frameGeometry()));
    const auto* close = window.findChild<QPushButton*>(QStringLiteral("b_Close"));
    EXPECT_TRUE(window.rect().contains(close->geometry()));
    EXPECT_GT(window.findChild<QWidget*>(QStringLiteral("pc_Output"))->height(), 100);
}

} // namespace
