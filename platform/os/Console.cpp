#include "platform/os/Console.h"

#include "platform/os/DisplayProbe.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TConsoleState {
    std::optional<bool> console;
    std::optional<bool> display;
    bool windowless = false;
};

TConsoleState& State() {
    static TConsoleState state;
    return state;
}

bool IsTerminalOrPipe(int descriptor) {
    struct stat status {};
    return isatty(descriptor) == 1 || (fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode));
}

// A desktop session starts a program with its streams on the journal (a
// socket), a file or nothing; a shell, a script or CI with a terminal or a pipe.
bool AnyStandardStreamIsTerminalOrPipe() {
    return IsTerminalOrPipe(STDIN_FILENO) || IsTerminalOrPipe(STDOUT_FILENO) ||
           IsTerminalOrPipe(STDERR_FILENO);
}

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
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
    return WindowlessRun() || AnyStandardStreamIsTerminalOrPipe() || !DisplayAvailable();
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
    Write(stdout, text);
}

void WriteStdErr(const QString& text) {
    Write(stderr, text);
}

QString ReadStdInLine() {
    std::string line;
    std::getline(std::cin, line);
    return QString::fromLocal8Bit(line);
}
