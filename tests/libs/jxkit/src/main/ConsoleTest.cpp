/*
 * Checks when the process believes it has a display, when it counts as a console program and
 * whether a debugger is attached. The fixture unsets both display variables before a test, then
 * puts them back and clears the process-wide overrides, so that no test sees what another one
 * fixed.
 */
#include "platform/os/Console.h"

#include "tests/platform/os/ListeningSocket.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

// Restores the display variables a test changes.
class DisplayVariables : public ::testing::Test {
protected:
    void SetUp() override {
        FDisplay = qgetenv("DISPLAY");
        FWayland = qgetenv("WAYLAND_DISPLAY");
        // qgetenv returns an empty array for an unset variable as well as for an empty one, so the
        // set state is kept apart and an unset variable is not restored as an empty one.
        FHadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        FHadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        Restore("DISPLAY", FHadDisplay, FDisplay);
        Restore("WAYLAND_DISPLAY", FHadWayland, FWayland);
        SetConsoleProgram(std::nullopt);
        SetDisplayAvailable(std::nullopt);
        SetWindowlessRun(false);
    }

private:
    static void Restore(const char* name, bool had, const QByteArray& value) {
        if (had)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

    QByteArray FDisplay;
    QByteArray FWayland;
    bool FHadDisplay = false;
    bool FHadWayland = false;
};

// Names alone are no display: ssh without X forwarding, sudo and tmux leave
// DISPLAY and WAYLAND_DISPLAY behind with nobody to answer them.
TEST_F(DisplayVariables, OnlyADisplayThatAnswersCounts) {
    EXPECT_FALSE(DisplayAvailable());
    qputenv("DISPLAY", "");
    EXPECT_FALSE(DisplayAvailable());
    qputenv("DISPLAY", ":stale");
    qputenv("WAYLAND_DISPLAY", "/nonexistent/wayland-0");
    EXPECT_FALSE(DisplayAvailable());
    EXPECT_TRUE(IsConsoleProgram());
}

TEST_F(DisplayVariables, AListeningWaylandCompositorIsADisplay) {
    TempDir runtime;
    // The socket is declared after the folder and so goes first at the end of the test, while its
    // folder still exists.
    const TListeningSocket compositor(QFile::encodeName(runtime.Path()) + "/wayland-3");
    ASSERT_TRUE(compositor.Listening());
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(runtime.Path()) + "/wayland-3");
    EXPECT_TRUE(DisplayAvailable());
}

TEST_F(DisplayVariables, TheProgramFixesWhetherItHasADisplay) {
    SetDisplayAvailable(true);
    EXPECT_TRUE(DisplayAvailable());
    SetDisplayAvailable(false);
    // A variable set later does not change the fixed answer.
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_FALSE(DisplayAvailable());
    EXPECT_TRUE(IsConsoleProgram());
}

// Under ctest no standard stream is a terminal, so only the display and the
// kind of run decide.
TEST_F(DisplayVariables, AWindowlessRunIsAConsoleProgramWhateverTheDisplay) {
    if (isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO))
        GTEST_SKIP() << "a standard stream is a terminal";
    SetDisplayAvailable(true);
    EXPECT_FALSE(IsConsoleProgram());
    SetWindowlessRun(true);
    EXPECT_TRUE(IsConsoleProgram());
}

TEST_F(DisplayVariables, TheDecisionCanBeFixed) {
    // With no display the answer would be true, so false can only come from the fixed value.
    SetConsoleProgram(false);
    EXPECT_FALSE(IsConsoleProgram());
    SetConsoleProgram(true);
    SetDisplayAvailable(true);
    EXPECT_TRUE(IsConsoleProgram());
}

TEST(Debugger, NoTracerIsAttachedToATestRunByCTest) {
    if (qEnvironmentVariableIsSet("JX_TEST_UNDER_DEBUGGER"))
        GTEST_SKIP() << "run under a debugger";
    EXPECT_FALSE(DebuggerAttached());
}

} // namespace
