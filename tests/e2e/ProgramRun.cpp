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
    "--help\n"
    "-?\n"
    "-h\n"
    "-H                : display parameter help\n"
    "--SortItems=value : Sort items. Possible values: no, alpha, template (default: alpha)\n"
    "--SortSections=value : Sort sections. Possible values: no, alpha, template (default: alpha)\n"
    "--StartupLog=value : Write a startup log to the given file.\n"
    "--template=value  : Template file for sorting by template\n");

TRun RunProgram(const QStringList& arguments, const QString& workingDir, const QString& runtimeDir,
                const QString& lang) {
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
    // A safety net against a hang, not a measure of speed: the large inputs
    // may take a while in a build with sanitizers.
    EXPECT_TRUE(process.waitForFinished(300000));
    TRun run;
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString CalledAs(const QStringList& arguments) {
    return (QStringList{Program} + arguments).join(u' ');
}

QString CommandLineErrorText(const QString& message, const QStringList& arguments) {
    return message + QStringLiteral("\nCalled as:\n") + CalledAs(arguments) +
           QStringLiteral("\n\n") + UsageText;
}
