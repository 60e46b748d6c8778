#include "platform/os/Console.h"

#include "tests/platform/os/ListeningSocket.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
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

// The standard streams on a regular file, as a desktop session that logs to a
// file starts a program; one of them may be a pipe instead. Put back at the end.
class TStreamsOnAFile {
public:
    explicit TStreamsOnAFile(int pipeOn = -1) {
        const int file =
            ::open(QFile::encodeName(FDir.File(QStringLiteral("streams"))), O_RDWR | O_CREAT, 0600);
        int ends[2] = {-1, -1};
        if (pipeOn >= 0 && ::pipe(ends) != 0)
            ends[0] = ends[1] = -1;
        for (int stream = 0; stream < 3; ++stream) {
            FSaved[stream] = ::dup(stream);
            ::dup2(stream == pipeOn ? ends[stream == 0 ? 0 : 1] : file, stream);
        }
        for (const int descriptor : {file, ends[0], ends[1]}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }
    ~TStreamsOnAFile() {
        for (int stream = 0; stream < 3; ++stream) {
            ::dup2(FSaved[stream], stream);
            ::close(FSaved[stream]);
        }
    }

private:
    TempDir FDir;
    int FSaved[3] = {-1, -1, -1};
};

TEST_F(DisplayVariables, AWindowlessRunIsAConsoleProgramWhateverTheDisplay) {
    SetDisplayAvailable(true);
    bool onFiles = true;
    bool windowless = false;
    {
        const TStreamsOnAFile streams;
        onFiles = IsConsoleProgram();
        SetWindowlessRun(true);
        windowless = IsConsoleProgram();
    }
    EXPECT_FALSE(onFiles);
    EXPECT_TRUE(windowless);
}

// `prog --help | less`, `ssh -X host prog --help | cat`, `prog </dev/null 2>&1 | tee`:
// a pipe on any stream means someone reads or writes the stream.
TEST_F(DisplayVariables, APipeOnAnyStandardStreamMakesAConsoleProgram) {
    SetDisplayAvailable(true);
    for (int stream = 0; stream < 3; ++stream) {
        bool console = false;
        {
            const TStreamsOnAFile streams(stream);
            console = IsConsoleProgram();
        }
        EXPECT_TRUE(console) << "pipe on " << stream;
    }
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
