#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The process command line as one text, program name first, in the shape a
// Windows command line has, built from the arguments of main so that every
// argument reaches the command-line tokenizer as one token with its exact text:
//   - the arguments are joined by one blank;
//   - an argument that contains a blank, and an empty one, is enclosed in
//     double quotes (of "--name=value" only the value), which the users of a
//     token drop again;
//   - "--" ends the options and is not passed on; every argument after it and
//     a lone "-" are quoted, so they are read as parameters even when they
//     start with "-";
//   - the value after a short option ("-x value") is quoted when it holds a
//     "-", which would otherwise start an option inside it, and a parameter
//     right after a short option is set off by two blanks, so it is no value.
// An argument the command line cannot carry is refused: one with a double
// quote (the tokenizer takes it for quoting) and, except for the program
// name, one whose bytes are not UTF-8 (its text would name another file).

// How an argument is read: as an option, the value of the short option
// before it, or a positional parameter.
enum class TArgumentRole { Option, OptionValue, Parameter };

// An argument the command line cannot carry.
struct TUnfitArgument {
    enum TReason { urDoubleQuote, urNotUtf8 };
    int Index = 0; // in the arguments of main: 0 is the program name
    TReason Reason = urDoubleQuote;
    // The argument shown safely: bytes that are not UTF-8 and control
    // characters as \xNN, everything else as it stands.
    QString Printable;
};

class TProcessArguments {
public:
    TProcessArguments() = default;
    // The arguments of main as the kernel handed them over (program name first).
    explicit TProcessArguments(const QList<QByteArray>& arguments);
    // Arguments that are text already (program name first).
    explicit TProcessArguments(const QStringList& arguments);
    // A raw command line, read by the tokenizer as it stands; none of its
    // arguments counts as an option or a parameter of its own.
    static TProcessArguments FromCommandLine(const QString& commandLine);

    // The command line for the tokenizer; empty when an argument is unfit.
    const QString& CommandLine() const { return FCommandLine; }
    // The arguments read as options, exactly as given, in order.
    const QStringList& Options() const { return FOptions; }
    // The arguments read as positional parameters, exactly as given, in order.
    const QStringList& Parameters() const { return FParameters; }
    // The first argument the command line cannot carry, if there is one.
    const std::optional<TUnfitArgument>& Unfit() const { return FUnfit; }

private:
    void Build(const QStringList& arguments);

    QString FCommandLine;
    QStringList FOptions;
    QStringList FParameters;
    std::optional<TUnfitArgument> FUnfit;
};

// Joins arguments (program name first) into one command line; empty when
// one of them cannot be carried.
QString BuildCommandLine(const QStringList& arguments);

// Sets the process's arguments from those of main.
void SetProcessCommandLine(int argc, const char* const* argv);
// Sets the process's arguments from texts (for tests and embedders).
void SetProcessArguments(const QStringList& arguments);
// Sets the process command line to a raw text read by the tokenizer as it
// stands (for tests and embedders); no argument then counts as an option or
// a parameter of its own.
void SetProcessCommandLine(const QString& commandLine);

// The process's arguments and command line; until they were set, they are
// read from the arguments the process was started with.
const TProcessArguments& ProcessArguments();
QString ProcessCommandLine();
