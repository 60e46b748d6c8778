#pragma once

#include <QByteArray>

#include <algorithm>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A Unix socket that listens at a path while the object lives, as a Wayland
// compositor does; Close() leaves the socket file behind with nobody behind it.
class TListeningSocket final {
public:
    explicit TListeningSocket(const QByteArray& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(),
                    std::min(std::size_t(path.size()), sizeof(address.sun_path) - 1));
        FFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(FFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(FFd, 4) != 0)
            Close();
    }
    ~TListeningSocket() { Close(); }
    TListeningSocket(const TListeningSocket&) = delete;
    TListeningSocket& operator=(const TListeningSocket&) = delete;

    bool Listening() const { return FFd >= 0; }
    void Close() {
        if (FFd >= 0)
            close(FFd);
        FFd = -1;
    }

private:
    int FFd = -1;
};
