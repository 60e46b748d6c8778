#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

// The built program, run as a child process the way a user runs it in a
// terminal without a display: neither DISPLAY nor WAYLAND_DISPLAY nor a Qt
// platform is set, so the program has to find its own way to run headless.

// Full path of the built program.
extern const QString Program;

struct TRun {
    int ExitCode = -1; // -2: the program did not end normally (crash, signal, hang)
    QString Out;
    QString Err;
    QByteArray OutBytes; // standard output as written
};

// Runs the program with arguments in workingDir; runtimeDir becomes XDG_RUNTIME_DIR.
TRun RunProgram(const QStringList& arguments, const QString& workingDir, const QString& runtimeDir,
                const QString& lang = QStringLiteral("C"));

// The same with input on standard input (otherwise it is empty).
TRun RunProgramWithInput(const QStringList& arguments, const QString& workingDir,
                         const QString& runtimeDir, const QByteArray& input);
// A run set up in more ways than the one above.
struct TRunSetup {
    QString Executable = Program;
    QString WorkingDir;
    // XDG_RUNTIME_DIR; none: unset.
    std::optional<QString> RuntimeDir;
    QString Lang = QStringLiteral("C");
    // Set after DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM were removed.
    QList<QPair<QString, QString>> Environment;
    // Given on standard input, which is then closed.
    QByteArray Input;
    // A safety net against a hang, not a measure of speed: a run still going
    // then is killed and counts as not ended normally.
    int TimeoutMs = 300000;
};

TRun RunProgram(const QStringList& arguments, const TRunSetup& setup);
// The same with arguments as bytes, which need not be UTF-8.
TRun RunProgram(const QList<QByteArray>& arguments, const TRunSetup& setup);

// The command line as the program shows it under "Called as:".
QString CalledAs(const QStringList& arguments);

// The usage the program prints in a console with the English texts.
extern const QString UsageText;

// Standard error after a command-line error: the message, the command line and the usage.
QString CommandLineErrorText(const QString& message, const QStringList& arguments);
