#include "platform/os/Console.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Restores the display variables a test changes.
class DisplayVariables : public ::testing::Test {
protected:
    void SetUp() override {
        FDisplay = qgetenv("DISPLAY");
        FWayland = qgetenv("WAYLAND_DISPLAY");
        FHadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        FHadWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        Restore("DISPLAY", FHadDisplay, FDisplay);
        Restore("WAYLAND_DISPLAY", FHadWayland, FWayland);
        SetConsoleProgram(std::nullopt);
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

TEST_F(DisplayVariables, EitherVariableMeansADisplay) {
    EXPECT_FALSE(DisplayAvailable());
    qputenv("DISPLAY", "");
    EXPECT_FALSE(DisplayAvailable());
    qputenv("DISPLAY", ":0");
    EXPECT_TRUE(DisplayAvailable());
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    EXPECT_TRUE(DisplayAvailable());
}

TEST_F(DisplayVariables, WithoutADisplayTheProgramIsAConsoleProgram) {
    EXPECT_TRUE(IsConsoleProgram());
}

TEST_F(DisplayVariables, TheDecisionCanBeFixed) {
    SetConsoleProgram(false);
    EXPECT_FALSE(IsConsoleProgram());
    SetConsoleProgram(true);
    qputenv("DISPLAY", ":0");
    EXPECT_TRUE(IsConsoleProgram());
}

TEST(Debugger, NoTracerIsAttachedToATestRunByCTest) {
    if (qEnvironmentVariableIsSet("JX_TEST_UNDER_DEBUGGER"))
        GTEST_SKIP() << "run under a debugger";
    EXPECT_FALSE(DebuggerAttached());
}

} // namespace
