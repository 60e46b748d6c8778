/*
 * Runs an executable as a child process for the end-to-end tests and collects its exit code and
 * both output streams in a TRun. The RunProgram overloads fill or pass on a TRunSetup and end in
 * the same Run, which builds the environment, feeds standard input, waits and kills a child that
 * takes too long. Arguments that are raw bytes take a detour through the shell. The texts that
 * tests compare the program's output with are kept here too.
 */
#include "tests/e2e/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

const QString Program = QStringLiteral(JX_PROGRAM);

// Compared with the whole output of --help, so any change to the program's English usage must be
// made here to the letter as well.
const QString UsageText = QStringLiteral(
    "Usage:\n"
    "jxDovUvavOdovaveva [options] [SrcFile] [DestFile]\n"
    "\n"
    "Parameters:\n"
    "SrcFile           : Source INI file to read and format\n"
    "DestFile          : Destination INI file to write, if given, the program exits automatically\n"
    "\n"
    "Options:\n"
    "--check           : Print the names of the files given that formatting would change, writing "
    "nothing (exit code 0: none, 1: some, 2: failure)\n"
    "--Continuations=value : Indented lines after an item continue it. Possible values: indent, "
    "none (default: indent)\n"
    "--diff            : Print a unified diff of each file given against its formatted form (exit "
    "codes as --check)\n"
    "--fast            : Write without reading the output back first to check that it holds "
    "every entry of the source\n"
    "--help\n"
    "-?\n"
    "-h\n"
    "-H                : display parameter help\n"
    "--inplace         : Format each file given in place (exit code 1 when any fails)\n"
    "--LineBreaks=value : Line break after each line. Possible values: crlf, lf, source (default: "
    "crlf)\n"
    "--SortItems=value : Sort items. Possible values: no, alpha, template (default: alpha)\n"
    "--SortSections=value : Sort sections. Possible values: no, alpha, template (default: alpha)\n"
    "--StartupLog=value : Write a startup log to the given file.\n"
    "--template=value  : Template file for sorting by template\n"
    "--version         : Print the program name and version\n");

namespace {

QProcessEnvironment EnvironmentOf(const TRunSetup& setup) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), setup.Lang);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (setup.RuntimeDir)
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), *setup.RuntimeDir);
    // Comes last, so an entry here wins over the removals and settings above; this is how a test
    // gives the program a DISPLAY again.
    for (const auto& [name, value] : setup.Environment)
        env.insert(name, value);
    return env;
}

TRun Run(const QString& executable, const QStringList& arguments, const TRunSetup& setup) {
    QProcess process;
    process.setProcessEnvironment(EnvironmentOf(setup));
    process.setWorkingDirectory(setup.WorkingDir);
    process.start(executable, arguments);
    EXPECT_TRUE(process.waitForStarted()) << executable.toStdString();
    process.write(setup.Input);
    // Closed even when there is no input, so a program that reads standard input meets its end
    // instead of waiting for more.
    process.closeWriteChannel();
    const bool finished = process.waitForFinished(setup.TimeoutMs);
    EXPECT_TRUE(finished) << "still running after " << setup.TimeoutMs
                          << " ms: " << arguments.join(u' ').toStdString();
    // The second wait lets the killed child end before its output is read, so what it printed up
    // to then still reaches the TRun.
    if (!finished) {
        process.kill();
        process.waitForFinished();
    }
    TRun run;
    // A child that never started also counts as not finished and gives -2.
    run.ExitCode =
        finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.OutBytes = process.readAllStandardOutput();
    run.Out = QString::fromUtf8(run.OutBytes);
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A shell word that printf turns into exactly these bytes.
QString PrintfWord(const QByteArray& bytes) {
    QString escaped;
    // Three octal digits for each byte: "a" becomes \141 and the byte 0xFF becomes \377. The cast
    // to uchar keeps bytes above 0x7F from turning negative first.
    for (const char byte : bytes)
        escaped += QStringLiteral("\\%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    return QStringLiteral("\"$(printf '") + escaped + QStringLiteral("')\"");
}

} // namespace

TRun RunProgram(const QStringList& arguments, const QString& workingDir, const QString& runtimeDir,
                const QString& lang) {
    TRunSetup setup;
    setup.WorkingDir = workingDir;
    // Always sets the variable, even to an empty text; to leave it unset, a caller has to pass a
    // TRunSetup without RuntimeDir.
    setup.RuntimeDir = runtimeDir;
    setup.Lang = lang;
    return RunProgram(arguments, setup);
}

TRun RunProgramWithInput(const QStringList& arguments, const QString& workingDir,
                         const QString& runtimeDir, const QByteArray& input) {
    TRunSetup setup;
    setup.WorkingDir = workingDir;
    setup.RuntimeDir = runtimeDir;
    setup.Input = input;
    return RunProgram(arguments, setup);
}

TRun RunProgram(const QStringList& arguments, const TRunSetup& setup) {
    // Takes the executable from the setup, so tests can run git or a shell in the same controlled
    // environment.
    return Run(setup.Executable, arguments, setup);
}

// QProcess hands arguments over as UTF-8; the shell hands over any bytes.
TRun RunProgram(const QList<QByteArray>& arguments, const TRunSetup& setup) {
    // The executable arrives as $0. With exec it replaces the shell, so the exit code and a kill
    // on timeout concern the program itself.
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments)
        script += u' ' + PrintfWord(argument);
    return Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, setup.Executable}, setup);
}

QString CalledAs(const QStringList& arguments) {
    // Joined with single blanks and without quoting, so an argument that holds a blank cannot be
    // told from two.
    return (QStringList{Program} + arguments).join(u' ');
}

QString CommandLineErrorText(const QString& message, const QStringList& arguments) {
    return message + QStringLiteral("\nCalled as:\n") + CalledAs(arguments) +
           QStringLiteral("\n\n") + UsageText;
}
