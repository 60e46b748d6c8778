/*
 * Probes X11 and Wayland displays that are known to be served or unserved and checks the yes or no
 * that comes back. The served ones are an Xvfb process and a plain listening socket, so no desktop
 * session is needed.
 */
#include "platform/os/DisplayProbe.h"

#include "tests/platform/os/ListeningSocket.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A display number no X server serves: its socket does not exist.
QByteArray UnservedX11Display() {
    // Starts at a high number and counts up until no socket file is found, giving for example
    // ":4000".
    for (int number = 4000;; ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return ':' + QByteArray::number(number);
}

TEST(X11Probe, FailsWithoutAServerAndNeverEndsTheProcess) {
    for (const QByteArray& display :
         {QByteArray(), QByteArray(":"), QByteArray("not a display"), UnservedX11Display(),
          QByteArray("unix:/nonexistent/socket:0")})
        EXPECT_FALSE(CanConnectToX11(display)) << display.constData();
}

TEST(X11Probe, ConnectsToARunningServer) {
    const TXvfbServer server;
    // Without a usable Xvfb there is nothing to connect to, so the test is skipped with the
    // reason.
    if (!server.Running())
        GTEST_SKIP() << server.Problem().toStdString();
    EXPECT_TRUE(CanConnectToX11(server.Display().toUtf8()));
}

TEST(WaylandProbe, ConnectsOnlyWhereACompositorListens) {
    TempDir runtime;
    const QByteArray dir = QFile::encodeName(runtime.Path());
    const TListeningSocket compositor(dir + "/wayland-7");
    ASSERT_TRUE(compositor.Listening());
    TListeningSocket gone(dir + "/wayland-gone");
    // The socket file stays, so this case differs from a missing one: the path exists but nobody
    // accepts.
    gone.Close();

    EXPECT_TRUE(CanConnectToWayland("wayland-7", dir));
    // An absolute name works without a runtime directory; a relative one needs it.
    EXPECT_TRUE(CanConnectToWayland(dir + "/wayland-7", QByteArray()));
    EXPECT_FALSE(CanConnectToWayland("wayland-7", QByteArray()));
    EXPECT_FALSE(CanConnectToWayland(QByteArray(), dir));
    EXPECT_FALSE(CanConnectToWayland("wayland-missing", dir));
    EXPECT_FALSE(CanConnectToWayland("wayland-gone", dir));
    // Longer than the path field of a Unix socket address can hold.
    EXPECT_FALSE(CanConnectToWayland(QByteArray(200, 'x'), dir));
}

} // namespace
