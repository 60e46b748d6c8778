#include "platform/os/Console.h"

#include <QFile>

#include <cstdio>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

std::optional<bool>& ConsoleOverride() {
    static std::optional<bool> value;
    return value;
}

void Write(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

bool DisplayAvailable() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool IsConsoleProgram() {
    if (ConsoleOverride())
        return *ConsoleOverride();
    return isatty(STDERR_FILENO) == 1 || !DisplayAvailable();
}

void SetConsoleProgram(std::optional<bool> value) {
    ConsoleOverride() = value;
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
