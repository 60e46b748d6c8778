/*
 * Finds out whether an X11 or Wayland display can be used by opening a connection and closing it
 * at once. The environment versions pass the variables on to the CanConnect functions, where an
 * empty display name means no. X11 goes through libxcb, loaded at run time, while Wayland needs
 * only a Unix socket.
 */
#include "platform/os/DisplayProbe.h"

#include <QtGlobal>

#include <cstring>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// libxcb, loaded only when a display is asked about: runs that show no
// window never load it. Kept loaded until the process ends.
struct TXcb {
    // Only the types come from the xcb header; the calls go through these pointers, so the program
    // does not need the library to start.
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
};

const TXcb& Xcb() {
    // Runs once, on the first call. A missing library or function leaves its pointer null, and the
    // result is kept, so a failed load is not tried again.
    static const TXcb xcb = [] {
        TXcb loaded;
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return loaded;
        loaded.connect = reinterpret_cast<decltype(&xcb_connect)>(dlsym(library, "xcb_connect"));
        loaded.hasError = reinterpret_cast<decltype(&xcb_connection_has_error)>(
            dlsym(library, "xcb_connection_has_error"));
        loaded.disconnect =
            reinterpret_cast<decltype(&xcb_disconnect)>(dlsym(library, "xcb_disconnect"));
        return loaded;
    }();
    return xcb;
}

} // namespace

bool CanConnectToX11(const QByteArray& display) {
    const TXcb& xcb = Xcb();
    // Without libxcb no X11 window can be shown either.
    if (display.isEmpty() || !xcb.connect || !xcb.hasError || !xcb.disconnect)
        return false;
    xcb_connection_t* connection = xcb.connect(display.constData(), nullptr);
    const bool connected = xcb.hasError(connection) == 0;
    // Also a failed connection is an object that must be released.
    xcb.disconnect(connection);
    return connected;
}

bool CanConnectToWayland(const QByteArray& display, const QByteArray& runtimeDir) {
    if (display.isEmpty())
        return false;
    QByteArray path = display;
    if (!path.startsWith('/')) {
        if (runtimeDir.isEmpty())
            return false;
        // "wayland-0" in "/run/user/1000" gives "/run/user/1000/wayland-0".
        path = runtimeDir + '/' + display;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equal length is refused as well, to leave room for the closing zero that the cleared address
    // supplies after the copy.
    if (std::size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // A listening socket is answer enough; no Wayland message is exchanged.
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
