#include "platform/os/CommandLine.h"

#include <QFile>

#include <optional>

namespace {

std::optional<QString>& StoredCommandLine() {
    static std::optional<QString> commandLine;
    return commandLine;
}

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

// "--name=value" keeps its name bare and gets only its value quoted. A lone
// "-" (standard input or output) is quoted so it is read as a parameter.
QString QuoteArgument(const QString& argument) {
    if (argument == QLatin1String("-"))
        return Quoted(argument);
    if (!argument.contains(u' '))
        return argument;
    if (argument.startsWith(QLatin1StringView("--"))) {
        const qsizetype eq = argument.indexOf(u'=');
        if (eq > 2 && !argument.left(eq).contains(u' '))
            return argument.left(eq + 1) + Quoted(argument.mid(eq + 1));
    }
    return Quoted(argument);
}

// The arguments the kernel started the process with.
QStringList StartArguments() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    if (bytes.isEmpty())
        return arguments;
    for (const QByteArray& argument : bytes.split('\0'))
        arguments.append(QString::fromLocal8Bit(argument));
    return arguments;
}

} // namespace

QString BuildCommandLine(const QStringList& arguments) {
    QStringList quoted;
    quoted.reserve(arguments.size());
    for (const QString& argument : arguments)
        quoted.append(QuoteArgument(argument));
    return quoted.join(u' ');
}

void SetProcessCommandLine(int argc, const char* const* argv) {
    QStringList arguments;
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    SetProcessCommandLine(BuildCommandLine(arguments));
}

void SetProcessCommandLine(const QString& commandLine) {
    StoredCommandLine() = commandLine;
}

QString ProcessCommandLine() {
    std::optional<QString>& stored = StoredCommandLine();
    if (!stored)
        stored = BuildCommandLine(StartArguments());
    return *stored;
}
