/*
 * Checks which Qt platforms QtPlatformsForRun names for a given environment, with offscreen as the
 * last resort. Each row gives values for three environment variables: SetUp saves and clears them,
 * Expand turns placeholders into running servers, and the test sets the results before it asks.
 * TearDown puts the saved values back, so a row leaves nothing to the next one.
 */
#include "platform/toolkit/QtPlatform.h"

#include "tests/platform/os/ListeningSocket.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// Placeholders in the rows: {x} a running X server, {stale-x} a display
// number nobody serves, {wayland} a listening compositor's socket.
struct TPlatformCase {
    const char* Name;
    const char* Display;
    const char* WaylandDisplay;
    const char* Requested; // QT_QPA_PLATFORM; nullptr: unset
    bool ShowsWindows;
    const char* Expected;
};

void PrintTo(const TPlatformCase& row, std::ostream* os) {
    *os << row.Name;
}

// Takes the first number from 4000 up without a socket file: if X4000 exists, the result is :4001.
// The number is not reserved.
QByteArray UnservedX11Display() {
    for (int number = 4000;; ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return ':' + QByteArray::number(number);
}

class QtPlatforms : public ::testing::TestWithParam<TPlatformCase> {
protected:
    void SetUp() override {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            // qgetenv gives an empty array for an unset variable and for an empty one, so whether
            // it was set is kept apart.
            FSaved.append({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qunsetenv(name);
        }
    }
    void TearDown() override {
        for (const TSaved& saved : FSaved) {
            if (saved.Set)
                qputenv(saved.Name, saved.Value);
            else
                qunsetenv(saved.Name);
        }
    }

    // The row's placeholder made real; empty when the test must skip.
    QByteArray Expand(const char* value) {
        const QByteArray text(value);
        if (text == "{x}") {
            FServer = std::make_unique<TXvfbServer>();
            return FServer->Display().toUtf8();
        }
        if (text == "{stale-x}")
            return UnservedX11Display();
        if (text == "{wayland}") {
            // Wayland clients take an absolute path in WAYLAND_DISPLAY as it is, so
            // XDG_RUNTIME_DIR need not be changed.
            const QByteArray path = QFile::encodeName(FRuntime.Path()) + "/wayland-5";
            FCompositor = std::make_unique<TListeningSocket>(path);
            return FCompositor->Listening() ? path : QByteArray();
        }
        return text;
    }

    struct TSaved {
        const char* Name;
        bool Set;
        QByteArray Value;
    };
    QList<TSaved> FSaved;
    // Declared before FCompositor and so destroyed after it, as the compositor's socket lies in
    // this directory.
    TempDir FRuntime;
    std::unique_ptr<TXvfbServer> FServer;
    std::unique_ptr<TListeningSocket> FCompositor;
};

TEST_P(QtPlatforms, AreThoseWhoseDisplayAnswersAndOffscreenLast) {
    const TPlatformCase& row = GetParam();
    for (const auto& [name, value] :
         {std::pair{"DISPLAY", row.Display}, std::pair{"WAYLAND_DISPLAY", row.WaylandDisplay},
          std::pair{"QT_QPA_PLATFORM", row.Requested}}) {
        if (!value)
            continue;
        const QByteArray expanded = Expand(value);
        // The skip leaves the test body at once, but TearDown still runs and restores variables
        // set in earlier turns of the loop.
        if (expanded.isEmpty())
            GTEST_SKIP() << (FServer ? FServer->Problem().toStdString() : "no socket");
        qputenv(name, expanded);
    }
    EXPECT_EQ(QtPlatformsForRun(row.ShowsWindows), QByteArray(row.Expected));
}

// In RequestedListKeepsWhatAnswers no compositor is named, so wayland is dropped from the request,
// xcb keeps its option, and offscreen is appended. The names become part of the test names, where
// googletest allows ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtPlatforms,
    ::testing::Values(
        TPlatformCase{"NoWindowWhateverTheEnvironment", "{x}", "{wayland}", "xcb", false,
                      "offscreen"},
        TPlatformCase{"NoDisplayNamed", nullptr, nullptr, nullptr, true, "offscreen"},
        TPlatformCase{"StaleX11", "{stale-x}", nullptr, nullptr, true, "offscreen"},
        TPlatformCase{"StaleWayland", nullptr, "wayland-nobody", nullptr, true, "offscreen"},
        TPlatformCase{"XcbRequestedWithoutServer", nullptr, nullptr, "xcb", true, "offscreen"},
        TPlatformCase{"X11", "{x}", nullptr, nullptr, true, "xcb;offscreen"},
        TPlatformCase{"Wayland", nullptr, "{wayland}", nullptr, true, "wayland;offscreen"},
        TPlatformCase{"BothX11First", "{x}", "{wayland}", nullptr, true, "xcb;wayland;offscreen"},
        TPlatformCase{"RequestedListKeepsWhatAnswers", "{x}", nullptr, "wayland;xcb:nograb", true,
                      "xcb:nograb;offscreen"},
        TPlatformCase{"RequestedWaylandKeptWhenItListens", nullptr, "{wayland}", "wayland-egl",
                      true, "wayland-egl;offscreen"},
        TPlatformCase{"OtherPluginsAreTheUsersChoice", nullptr, nullptr, "vnc:size=800x600", true,
                      "vnc:size=800x600;offscreen"},
        TPlatformCase{"OffscreenRequestedShowsNoWindow", "{x}", nullptr, "offscreen", true,
                      "offscreen"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Asks about the platform the test program itself runs on, so it relies on that being offscreen.
TEST(QtPlatform, OffscreenShowsNoWindows) {
    EXPECT_FALSE(PlatformShowsWindows());
}

} // namespace
