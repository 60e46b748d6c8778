/*
 * Opens a real connection to an X server or a Wayland socket and drops it at once, so an answer
 * holds only for the moment of asking. The functions that read the environment pass their
 * variables on to the two that connect; an unset variable arrives empty and counts as no display.
 */
#include "platform/os/DisplayProbe.h"

#include <QtGlobal>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

bool CanConnectToX11(const QByteArray& display) {
    // libxcb takes an empty name as a request to read DISPLAY itself.
    if (display.isEmpty())
        return false;
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool connected = xcb_connection_has_error(connection) == 0;
    // Also a failed connection is an object that must be released.
    xcb_disconnect(connection);
    return connected;
}

bool CanConnectToWayland(const QByteArray& display, const QByteArray& runtimeDir) {
    if (display.isEmpty())
        return false;
    QByteArray path = display;
    if (!path.startsWith('/')) {
        if (runtimeDir.isEmpty())
            return false;
        path = runtimeDir + '/' + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality fails too, which keeps a byte for the terminating zero left by the zeroed address.
    if (std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return connected;
}

bool X11DisplayAnswers() {
    return CanConnectToX11(qgetenv("DISPLAY"));
}

bool WaylandDisplayAnswers() {
    return CanConnectToWayland(qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_RUNTIME_DIR"));
}
