#include "platform/os/StandardStreams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextFile.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include <unistd.h>

namespace {

[[noreturn]] void RaiseStreamError(const char* format, int error) {
    throw EInOutError(Format(QLatin1String(format), {qt_error_string(error)}));
}

} // namespace

namespace {

// A NUL byte ends what is worth reading of a text that is not marked as
// UTF-16: the text is refused for it, and a stream without end (/dev/zero)
// must not be read on.
bool EndsAtNul(QByteArrayView bytes, qsizetype from) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    return bytes.indexOf('\0', from) >= 0;
}

QByteArray ReadStdInUpToLimit() {
    QByteArray bytes;
    qsizetype used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(qMin(qMax<qsizetype>(2 * bytes.size(), 1 << 16), MaxTextFileSize + 1));
        const ssize_t got = ::read(STDIN_FILENO, bytes.data() + used, size_t(bytes.size() - used));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseStreamError("Cannot read standard input. %s", errno);
        if (got == 0)
            break;
        used += got;
        if (EndsAtNul(QByteArrayView(bytes.constData(), used), used - got))
            break;
        if (used > MaxTextFileSize)
            RaiseFileTooLarge(StandardInputName(), int(MaxTextFileSize >> 20));
    }
    bytes.truncate(used);
    return bytes;
}

} // namespace

QString StandardInputName() {
    return QStringLiteral("/dev/stdin");
}

QByteArray ReadStdInBytes() {
    try {
        return ReadStdInUpToLimit();
    } catch (const std::bad_alloc&) {
        RaiseFileTooLargeForMemory(StandardInputName());
    }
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
