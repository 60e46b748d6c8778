#include "platform/os/StandardStreams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

[[noreturn]] void RaiseStreamError(const char* format, int error) {
    throw EInOutError(Format(QLatin1String(format), {qt_error_string(error)}));
}

} // namespace

QByteArray ReadStdInBytes() {
    QByteArray bytes;
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(qMax<qsizetype>(2 * bytes.size(), 1 << 16));
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseStreamError("Cannot read standard input. %s", errno);
        if (got == 0)
            break;
        used += got;
    }
    bytes.truncate(used);
    return bytes;
}

void WriteStdOutBytes(QByteArrayView bytes) {
    // Text written through stdio before goes first.
    std::fflush(stdout);
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, p, size_t(qMin<qsizetype>(left, 1 << 24)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            RaiseStreamError("Cannot write to standard output. %s", written < 0 ? errno : EIO);
        p += written;
        left -= written;
    }
}
