#include "tests/e2e/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

const QString Program = QStringLiteral(JX_PROGRAM);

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
    "--diff            : Print a unified diff of each file given against its formatted form (exit "
    "codes as --check)\n"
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

TRun Run(const QStringList& arguments, const QString& workingDir, const QString& runtimeDir,
         const QString& lang, const QByteArray& input) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), lang);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDir);
    process.start(Program, arguments);
    EXPECT_TRUE(process.waitForStarted()) << Program.toStdString();
    process.write(input);
    process.closeWriteChannel();
    // A safety net against a hang, not a measure of speed: the large inputs
    // may take a while in a build with sanitizers.
    EXPECT_TRUE(process.waitForFinished(300000));
    TRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.OutBytes = process.readAllStandardOutput();
    run.Out = QString::fromUtf8(run.OutBytes);
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

TRun RunProgram(const QStringList& arguments, const QString& workingDir, const QString& runtimeDir,
                const QString& lang) {
    return Run(arguments, workingDir, runtimeDir, lang, QByteArray());
}

TRun RunProgramWithInput(const QStringList& arguments, const QString& workingDir,
                         const QString& runtimeDir, const QByteArray& input) {
    return Run(arguments, workingDir, runtimeDir, QStringLiteral("C"), input);
}

QString CalledAs(const QStringList& arguments) {
    return (QStringList{Program} + arguments).join(u' ');
}

QString CommandLineErrorText(const QString& message, const QStringList& arguments) {
    return message + QStringLiteral("\nCalled as:\n") + CalledAs(arguments) +
           QStringLiteral("\n\n") + UsageText;
}
