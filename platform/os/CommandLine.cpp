/*
 * Builds one command-line text from separate arguments and keeps the process's own copy. Both
 * argument constructors first run FirstUnfit and call Build only when it finds nothing, so an
 * unfit argument leaves the command line and both lists empty. Build walks the arguments once,
 * gives each a role, and lets the token helpers decide on quoting. The stored object is set by one
 * of the setters or filled from /proc on first use, and it has no lock.
 */
#include "platform/os/CommandLine.h"

#include <QByteArrayView>
#include <QFile>

#include <optional>

namespace {

const QString EndOfOptions = QStringLiteral("--");
const QString LoneDash = QStringLiteral("-");

QString Quoted(const QString& text) {
    return u'"' + text + u'"';
}

// An argument that the tokenizer reads as an option: "-" and more.
bool StartsOption(const QString& argument) {
    return argument.size() > 1 && argument.startsWith(u'-');
}

// "-x": a short option whose value may follow as the next argument.
bool IsBareShortOption(const QString& argument) {
    return argument.size() == 2 && argument.at(0) == u'-' && argument.at(1) != u'-';
}

// The token of an option argument: as it stands, or "--name=value" with its
// value quoted when that holds a blank. None when a blank would split it
// anywhere else: then it cannot be an option.
std::optional<QString> OptionToken(const QString& argument) {
    if (!argument.contains(u' '))
        return argument;
    if (argument.startsWith(EndOfOptions)) {
        // The "=" must come after at least one character of name: "--title=a b" becomes --title="a
        // b", while "--=a b" and "--my title=x" give none.
        const qsizetype eq = argument.indexOf(u'=');
        if (eq > 2 && !argument.left(eq).contains(u' '))
            return argument.left(eq + 1) + Quoted(argument.mid(eq + 1));
    }
    return std::nullopt;
}

// Inside a short option's value a blank ends it and a "-" starts an option.
QString OptionValueToken(const QString& argument) {
    // An empty value needs its quotes as well, or no token would stand for it.
    const bool plain = !argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'-');
    return plain ? argument : Quoted(argument);
}

QString ParameterToken(const QString& argument, bool afterEndOfOptions) {
    const bool plain = !afterEndOfOptions && argument != LoneDash && !argument.isEmpty() &&
                       !argument.contains(u' ');
    return plain ? argument : Quoted(argument);
}

QString ProgramNameToken(const QString& argument) {
    return argument.isEmpty() || argument.contains(u' ') ? Quoted(argument) : argument;
}

// The length of the shortest valid UTF-8 sequence at position i, 0 if none.
qsizetype Utf8SequenceAt(const QByteArray& bytes, qsizetype i) {
    // Trying the lengths upwards finds the single character at i, since a shorter cut of a
    // multi-byte sequence is not valid UTF-8 by itself.
    for (qsizetype length = 1; length <= 4 && i + length <= bytes.size(); ++length)
        if (QByteArrayView(bytes).sliced(i, length).isValidUtf8())
            return length;
    return 0;
}

QString EscapedByte(char byte) {
    // The cast through uchar keeps a negative char from widening to eight hex digits. Only the
    // digits are upper-cased, so the "x" stays small.
    return QStringLiteral("\\x") +
           QStringLiteral("%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
}

// The bytes 41 FF 0A come out as A\xFF\x0A. An undecodable byte is escaped alone and decoding
// resumes at the next one.
QString Printable(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const qsizetype length = Utf8SequenceAt(bytes, i);
        const uchar first = uchar(bytes.at(i));
        if (length == 0 || (length == 1 && (first < 0x20 || first == 0x7F))) {
            text += EscapedByte(bytes.at(i));
            ++i;
            continue;
        }
        text += QString::fromUtf8(bytes.sliced(i, length));
        i += length;
    }
    return text;
}

// The first argument that cannot be carried: a double quote anywhere, bytes
// that are not UTF-8 in any but the program name, which names no file.
std::optional<TUnfitArgument> FirstUnfit(const QList<QByteArray>& arguments) {
    for (int i = 0; i < arguments.size(); ++i) {
        const QByteArray& argument = arguments.at(i);
        // Checked before the encoding, so an argument with both problems is reported for its
        // quote.
        if (argument.contains('"'))
            return TUnfitArgument{i, TUnfitArgument::urDoubleQuote, Printable(argument)};
        if (i > 0 && !QByteArrayView(argument).isValidUtf8())
            return TUnfitArgument{i, TUnfitArgument::urNotUtf8, Printable(argument)};
    }
    return std::nullopt;
}

QList<QByteArray> Utf8Of(const QStringList& arguments) {
    QList<QByteArray> bytes;
    bytes.reserve(arguments.size());
    for (const QString& argument : arguments)
        bytes.append(argument.toUtf8());
    return bytes;
}

// The arguments the kernel started the process with.
QList<QByteArray> StartArguments() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Each argument ends in a NUL. Only the last one is removed, so split adds no extra empty
    // argument, yet a final empty argument survives: "a", NUL, NUL gives "a" and "".
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    // Splitting empty bytes would give a list of one empty argument instead of an empty list.
    if (bytes.isEmpty())
        return {};
    return bytes.split('\0');
}

std::optional<TProcessArguments>& StoredArguments() {
    static std::optional<TProcessArguments> arguments;
    return arguments;
}

} // namespace

TProcessArguments::TProcessArguments(const QList<QByteArray>& arguments) {
    FUnfit = FirstUnfit(arguments);
    if (FUnfit)
        return;
    QStringList texts;
    texts.reserve(arguments.size());
    for (const QByteArray& argument : arguments)
        texts.append(QString::fromUtf8(argument));
    Build(texts);
}

TProcessArguments::TProcessArguments(const QStringList& arguments) {
    // Converted to UTF-8 only to share the check; the command line is built from the original
    // texts.
    FUnfit = FirstUnfit(Utf8Of(arguments));
    if (!FUnfit)
        Build(arguments);
}

TProcessArguments TProcessArguments::FromCommandLine(const QString& commandLine) {
    TProcessArguments arguments;
    arguments.FCommandLine = commandLine;
    return arguments;
}

void TProcessArguments::Build(const QStringList& arguments) {
    if (arguments.isEmpty())
        return;
    QString line = ProgramNameToken(arguments.first());
    // Options stay open until "--" or the first argument that is not read as an option, and a
    // short option's value counts as such an argument.
    bool optionsOpen = true;
    bool afterEndOfOptions = false;
    bool shortOptionBefore = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (optionsOpen && argument == EndOfOptions) {
            optionsOpen = false;
            afterEndOfOptions = true;
            // Leaves shortOptionBefore as it is, so the two blanks still follow: prog, -x, --, f
            // gives prog -x  "f".
            continue;
        }
        TArgumentRole role = TArgumentRole::Parameter;
        QString token;
        if (optionsOpen && StartsOption(argument)) {
            const std::optional<QString> option = OptionToken(argument);
            role = option ? TArgumentRole::Option : TArgumentRole::Parameter;
            // A blank that no quoting of a value can cover, as in "-a b", turns the argument into
            // a quoted parameter.
            token = option ? *option : Quoted(argument);
        } else if (optionsOpen && shortOptionBefore && argument != LoneDash) {
            // Reached only directly after an option such as "-x": prog, -x, a-b gives prog -x
            // "a-b". A lone "-" is left to the parameter branch.
            role = TArgumentRole::OptionValue;
            token = OptionValueToken(argument);
        } else {
            token = ParameterToken(argument, afterEndOfOptions);
        }
        // Two blanks end a short option with an empty value.
        line += role == TArgumentRole::Parameter && shortOptionBefore ? QStringLiteral("  ")
                                                                      : QStringLiteral(" ");
        line += token;
        shortOptionBefore = role == TArgumentRole::Option && IsBareShortOption(argument);
        // The lists receive the argument as given, without the quotes of its token. An option
        // value goes into neither list.
        if (role == TArgumentRole::Option)
            FOptions.append(argument);
        else
            optionsOpen = false;
        if (role == TArgumentRole::Parameter)
            FParameters.append(argument);
    }
    FCommandLine = line;
}

QString BuildCommandLine(const QStringList& arguments) {
    return TProcessArguments(arguments).CommandLine();
}

void SetProcessCommandLine(int argc, const char* const* argv) {
    QList<QByteArray> arguments;
    // Stops at a null pointer even when argc promises more.
    for (int i = 0; i < argc && argv[i] != nullptr; ++i)
        arguments.append(QByteArray(argv[i]));
    StoredArguments() = TProcessArguments(arguments);
}

void SetProcessArguments(const QStringList& arguments) {
    StoredArguments() = TProcessArguments(arguments);
}

void SetProcessCommandLine(const QString& commandLine) {
    StoredArguments() = TProcessArguments::FromCommandLine(commandLine);
}

const TProcessArguments& ProcessArguments() {
    // The reference returned below points at this one stored object, so a later setter call
    // changes what its holders see.
    std::optional<TProcessArguments>& stored = StoredArguments();
    if (!stored)
        stored = TProcessArguments(StartArguments());
    return *stored;
}

QString ProcessCommandLine() {
    return ProcessArguments().CommandLine();
}
