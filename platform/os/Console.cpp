/*
 * Decides whether the program talks to its user through the console or through windows, and does
 * the console's reading and writing. The decisions share one process-wide state: an answer fixed
 * by a setter wins, while an empty optional has the terminals and display servers asked anew at
 * each call. Both text writers use one helper that leaves the cause of a failure in errno.
 */
#include "platform/os/Console.h"

#include "platform/os/DisplayProbe.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <QFile>

#include <cerrno>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

struct TConsoleState {
    std::optional<bool> console;
    std::optional<bool> display;
    bool windowless = false;
};

TConsoleState& State() {
    // Built on first use, so it is ready even for calls made while other static objects are being
    // initialized.
    static TConsoleState state;
    return state;
}

bool AnyStandardStreamIsTerminal() {
    return isatty(STDIN_FILENO) == 1 || isatty(STDOUT_FILENO) == 1 || isatty(STDERR_FILENO) == 1;
}

// False, with errno set, when the text did not all reach the stream's file.
bool Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    const auto size = static_cast<std::size_t>(bytes.size());
    // The flush counts too: stdio may take the bytes into its buffer and meet a full disk only
    // when it passes them on.
    const bool written =
        std::fwrite(bytes.constData(), 1, size, stream) == size && std::fflush(stream) == 0;
    if (!written) {
        // The caller builds its message from errno, which clearerr must not disturb.
        const int error = errno;
        std::clearerr(stream);
        errno = error;
    }
    return written;
}

} // namespace

bool DisplayAvailable() {
    if (State().display)
        return *State().display;
    return X11DisplayAnswers() || WaylandDisplayAnswers();
}

void SetDisplayAvailable(std::optional<bool> value) {
    State().display = value;
}

bool WindowlessRun() {
    return State().windowless;
}

void SetWindowlessRun(bool value) {
    State().windowless = value;
}

bool IsConsoleProgram() {
    if (State().console)
        return *State().console;
    // The display comes last because asking may open connections to display servers; a windowless
    // run or a terminal settles the answer without that.
    return WindowlessRun() || AnyStandardStreamIsTerminal() || !DisplayAvailable();
}

void SetConsoleProgram(std::optional<bool> value) {
    State().console = value;
}

bool DebuggerAttached() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray key("TracerPid:");
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong() != 0;
    }
    return false;
}

bool StdInIsTerminal() {
    return isatty(STDIN_FILENO) == 1;
}

void WriteStdOut(const QString& text) {
    if (!Write(stdout, text)) {
        // Saved before the message is built, as that work may overwrite errno.
        const int error = errno;
        throw EInOutError(
            Format(QLatin1String("Cannot write to standard output. %s"), {qt_error_string(error)}));
    }
}

void WriteStdErr(const QString& text) {
    // Nothing is left to tell a failure to.
    static_cast<void>(Write(stderr, text));
}

QString ReadStdInLine() {
    std::string line;
    // At the end of input the line stays empty, so a caller cannot tell it from a blank line.
    std::getline(std::cin, line);
    return QString::fromLocal8Bit(line);
}
