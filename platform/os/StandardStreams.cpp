/*
 * Moves raw bytes through the standard descriptors and fills closed ones, which has to happen
 * before the program opens other files, since a new file takes the lowest free number.
 */
#include "platform/os/StandardStreams.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextFile.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

QString StandardInputName() {
    return QStringLiteral("/dev/stdin");
}

QByteArray ReadStdInBytes() {
    return LoadBytesFromDescriptor(STDIN_FILENO, StandardInputName());
}

void GuardStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means the descriptor is closed; an open one is left as it is.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        // Going upwards, the lowest free number is normally fd itself; otherwise the descriptor is
        // moved there and the spare closed.
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
    }
}

void WriteStdOutBytes(QByteArrayView bytes) {
    // Text written through stdio before goes first.
    std::fflush(stdout);
    if (!WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()))
        throw EInOutError(
            Format(QLatin1String("Cannot write to standard output. %s"), {qt_error_string(errno)}));
}
