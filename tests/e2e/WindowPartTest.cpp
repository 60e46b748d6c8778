// The program as a server or CI image has it: without the window library,
// batch runs, the filter and --check work, and none of them loads Qt GUI,
// fonts or a platform plugin. With the library, the window still starts.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The tests look for this name beside the program and search the traces and messages for it.
const QString WindowLibrary = QStringLiteral("libjxDovUvavOdovavevaWindow.so");

QString Fixture(const QString& name) {
    return FixturePath(QStringLiteral("e2e/") + name);
}

// What default formatting makes of source.ini. The batch, filter and execute-only runs are all
// held to these bytes.
QByteArray Expected() {
    return ReadBytes(Fixture(QStringLiteral("expected-alpha-alpha.ini")));
}

// A sanitizer build's options for a run that cannot look for leaks: traced
// by strace (the leak check needs ptrace itself), or a window whose desktop
// libraries keep memory to the end.
QPair<QString, QString> NoLeakCheck() {
    // Appended to the options already set, so those stay in force and this one, coming last,
    // decides about leaks. With the variable unset the value is ":detect_leaks=0"; a build without
    // the sanitizer ignores it.
    return {QStringLiteral("ASAN_OPTIONS"),
            qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0")};
}

// Output of a helper program, or none when it is not installed or fails.
std::optional<QString> ToolOutput(const QString& tool, const QStringList& arguments) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(path, arguments);
    // Covers a tool that does not start, one still running after 60 s and one that crashes. An
    // exit code other than 0 is not looked at: the output is then returned as it is, possibly
    // empty.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// A copy of the program alone in a folder: no window library beside it.
class WithoutWindowPart : public ::testing::Test {
protected:
    void SetUp() override {
        FExecutable = FDir.File(QStringLiteral("jxDovUvavOdovaveva"));
        // QFile::copy keeps the permissions, so the copy can be run. A failed ASSERT in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(QFile::copy(Program, FExecutable));
        // Makes sure of the condition the fixture stands for: with the library beside the copy,
        // the tests would say nothing about its absence.
        ASSERT_FALSE(QFileInfo::exists(FDir.File(WindowLibrary)));
        FSetup.Executable = FExecutable;
        FSetup.WorkingDir = FDir.Path();
        FSetup.TimeoutMs = 60000;
    }

    TempDir FDir;
    QString FExecutable;
    TRunSetup FSetup;
};

TEST_F(WithoutWindowPart, BatchFilterAndCheckWork) {
    const QString source =
        FDir.Write(QStringLiteral("source.ini"), ReadBytes(Fixture(QStringLiteral("source.ini"))));
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun batch = RunProgram({source, dest}, FSetup);
    EXPECT_EQ(batch.ExitCode, 0) << batch.Err.toStdString();
    EXPECT_EQ(batch.Err, QString());
    EXPECT_EQ(ReadBytes(dest), Expected());

    // A copy, so the input stays with the filter run and the runs after it still use the plain
    // FSetup.
    TRunSetup filter = FSetup;
    filter.Input = ReadBytes(source);
    const TRun piped = RunProgram({QStringLiteral("-"), QStringLiteral("-")}, filter);
    EXPECT_EQ(piped.ExitCode, 0) << piped.Err.toStdString();
    // Compares the raw bytes rather than the decoded text, so line breaks and encoding count too.
    EXPECT_EQ(piped.OutBytes, Expected());

    const TRun check = RunProgram({QStringLiteral("--check"), source}, FSetup);
    // 1 is the expected answer here: source.ini is not formatted yet, and --check prints the path
    // of such a file on a line of its own.
    EXPECT_EQ(check.ExitCode, 1) << check.Err.toStdString();
    EXPECT_EQ(check.Out, source + u'\n');

    const TRun help = RunProgram({QStringLiteral("--help")}, FSetup);
    // Help ends with 1 although it was asked for; scripts that call the program can depend on that
    // code.
    EXPECT_EQ(help.ExitCode, 1);
    EXPECT_EQ(help.Out, UsageText);
}

TEST_F(WithoutWindowPart, AWindowAskedForEndsWithAMessageNamingWhereItWasLookedFor) {
    // A single file with neither a destination nor a mode asks for the window, so this run gets as
    // far as looking for the library.
    const TRun window = RunProgram({Fixture(QStringLiteral("source.ini"))}, FSetup);
    EXPECT_EQ(window.ExitCode, 1);
    EXPECT_EQ(window.Out, QString());
    // cleanPath resolves the "..": for a copy in /tmp/x the second place is
    // /tmp/lib/jxDovUvavOdovaveva/. The message must name both places in the order they are tried,
    // beside the program first.
    const QString installed = QDir::cleanPath(
        FDir.Path() + QStringLiteral("/../lib/jxDovUvavOdovaveva/") + WindowLibrary);
    EXPECT_EQ(window.Err,
              QStringLiteral("Exception: Cannot show a window: the window part of the program "
                             "cannot be loaded (") +
                  FDir.File(WindowLibrary) + QStringLiteral(": not found; ") + installed +
                  QStringLiteral(": not found). Install it to use the window, or give a "
                                 "destination file, --check, --diff or --inplace to work without "
                                 "one. (EWindowPartMissing)\n"));
}

TEST(WindowPart, TheProgramLinksQtCoreOnlyAndTheLibraryTheWidgets) {
    // ldd also lists what the linked libraries need in turn, so a window library drawn in
    // indirectly would be found as well.
    const std::optional<QString> program = ToolOutput(QStringLiteral("ldd"), {Program});
    if (!program)
        GTEST_SKIP() << "ldd is not available";
    EXPECT_TRUE(program->contains(QStringLiteral("libQt6Core.so")));
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libfontconfig", "libxcb"})
        EXPECT_FALSE(program->contains(QLatin1String(library))) << library;
    // In the folder the tests run the program from, the library lies beside it.
    const QString part = QFileInfo(Program).dir().filePath(WindowLibrary);
    const std::optional<QString> window = ToolOutput(QStringLiteral("ldd"), {part});
    // ldd has just worked for the program, so having no output now is a failure and no reason to
    // skip.
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->contains(QStringLiteral("libQt6Widgets.so"))) << window->toStdString();
}

// Every file a run opens, its children's too, one line each as strace writes them.
std::optional<QString> FilesOpened(const QStringList& arguments, const TRunSetup& base) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        return std::nullopt;
    // strace starts this file anew at each call, so the lines returned belong to one run even when
    // several are traced in the same folder.
    const QString trace = base.WorkingDir + QStringLiteral("/trace.txt");
    TRunSetup setup = base;
    // strace becomes the program that is started and the real one its argument; an Executable set
    // in base has no effect here.
    setup.Executable = strace;
    // strace itself uses ptrace, and the leak check of a sanitizer build would need it for the
    // same process.
    setup.Environment.append(NoLeakCheck());
    const QStringList traced = QStringList{QStringLiteral("-f"),
                                           QStringLiteral("-e"),
                                           QStringLiteral("trace=openat,open"),
                                           QStringLiteral("-o"),
                                           trace,
                                           Program} +
                               arguments;
    const TRun run = RunProgram(traced, setup);
    // Starting a dynamically linked program opens its libraries, so a trace without a single
    // openat line means that nothing was traced, not that nothing was opened.
    const QString lines = QString::fromLocal8Bit(ReadBytes(trace));
    // Tracing may be refused (a container without ptrace).
    if (!lines.contains(QStringLiteral("openat(")))
        return std::nullopt;
    // 0 is not demanded, because among the traced runs --check on an unformatted file rightly ends
    // with 1.
    EXPECT_NE(run.ExitCode, -2);
    return lines;
}

TEST(WindowPart, RunsThatShowNoWindowOpenNoFontconfigFileNoPlatformPluginAndNoWindowPart) {
    TempDir dir;
    const QString source =
        dir.Write(QStringLiteral("source.ini"), ReadBytes(Fixture(QStringLiteral("source.ini"))));
    TRunSetup setup;
    setup.WorkingDir = dir.Path();
    // All the runs get this input, though only the one with "-" as its source needs it.
    setup.Input = ReadBytes(source);
    // A display named does not change what such a run loads.
    setup.Environment = {{QStringLiteral("DISPLAY"), QStringLiteral(":0")}};
    const QList<QStringList> runs = {{source, dir.File(QStringLiteral("out.ini"))},
                                     {QStringLiteral("-"), QStringLiteral("-")},
                                     {QStringLiteral("--check"), source},
                                     {QStringLiteral("--version")}};
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        // Skipping returns from the whole test, so the first run that cannot be traced ends the
        // loop too.
        const std::optional<QString> opened = FilesOpened(arguments, setup);
        if (!opened)
            GTEST_SKIP() << "strace is not available or may not trace";
        // strace also writes down attempts that fail, so merely looking for one of these files
        // counts, even where it is not installed. "/platforms/" is the folder in which Qt keeps
        // its platform plugins.
        for (const char* unwanted : {"fontconfig", "fonts.conf", "/platforms/", "libQt6Gui",
                                     "libQt6Widgets", "libjxDovUvavOdovavevaWindow"})
            EXPECT_FALSE(opened->contains(QLatin1String(unwanted))) << unwanted << "\n"
                                                                    << opened->toStdString();
    }
}

// On the offscreen platform the window part loads and builds the window,
// which then has no display to show on.
TEST(WindowPart, AWindowRunLoadsThePartAndBuildsTheWindowOffscreen) {
    TempDir dir;
    TRunSetup setup;
    setup.WorkingDir = dir.Path();
    setup.Environment = {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen")}};
    const TRun window = RunProgram({Fixture(QStringLiteral("source.ini"))}, setup);
    EXPECT_EQ(window.ExitCode, 1);
    // The kind of error is what counts: ENoDisplay instead of EWindowPartMissing shows that the
    // library was found and loaded before the run gave up.
    EXPECT_TRUE(window.Err.endsWith(QStringLiteral("(ENoDisplay)\n"))) << window.Err.toStdString();
}

TEST(WindowPart, TheWindowStartsOnARealDisplayAndClosesOnEscape) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    // Declared before the processes, so it is destroyed after them and the display lasts as long
    // as they can use it.
    const TXvfbServer server;
    if (!server.Running())
        GTEST_SKIP() << server.Problem().toStdString();
    TempDir dir;
    // The test has to act while the window is open, so it drives a QProcess directly instead of
    // waiting for a finished run.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With these two gone, nothing of the surrounding desktop steers Qt away from the X display
    // set below.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), server.Display());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.Path());
    environment.insert(NoLeakCheck().first, NoLeakCheck().second);
    program.setProcessEnvironment(environment);
    program.start(Program, {Fixture(QStringLiteral("source.ini"))});
    ASSERT_TRUE(program.waitForStarted(10000));

    QProcess search;
    search.setProcessEnvironment(environment);
    // "--sync" makes xdotool wait until a visible window of this process exists. It has no time
    // limit of its own; the 60 s of waitForFinished bound it.
    search.start(xdotool, {QStringLiteral("search"), QStringLiteral("--sync"),
                           QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(program.processId())});
    const bool found = search.waitForFinished(60000) && search.exitCode() == 0;
    // xdotool prints one window number per line and the first is taken: "123\n456\n" gives "123".
    const QString windowId =
        QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0);
    // Ends a search that is still waiting after the 60 s; one that has finished is not affected.
    search.kill();
    // EXPECT, not ASSERT: the test must go on to the end, where the program is stopped if it still
    // runs.
    EXPECT_TRUE(found && !windowId.isEmpty()) << program.readAllStandardError().toStdString();
    if (found && !windowId.isEmpty()) {
        // Without a window manager the window gets the focus from xdotool,
        // and the key through XTEST as a user's key would come.
        QProcess key;
        key.setProcessEnvironment(environment);
        // One call does both steps in order: "--sync" holds the key back until the window has the
        // focus, since a key sent earlier would go elsewhere.
        key.start(xdotool, {QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId,
                            QStringLiteral("key"), QStringLiteral("Escape")});
        key.waitForFinished(10000);
    }
    // When no window was found no key was sent either, so this waits out its 30 s and then kills
    // the program. The kill comes before FAIL, which returns from the test.
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished(5000);
        FAIL() << "the window did not close on Escape";
    }
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
}

// Hardened systems install programs execute-only (0711): the program cannot
// read its own file, and still knows its version and formats.
TEST(WindowPart, AnExecuteOnlyCopyFormatsAFileAsAnotherUser) {
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() != 0 || setpriv.isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run as nobody";
    TempDir dir;
    // The run as nobody has to create out.ini here, so the folder is opened to everyone.
    const auto everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.Path(), everyone));
    const QString executable = dir.File(QStringLiteral("jxDovUvavOdovaveva"));
    ASSERT_TRUE(QFile::copy(Program, executable));
    // Set after copying, since copying brings the permissions of the original along. Group and
    // others may execute the file but not read it: 0711.
    ASSERT_TRUE(QFile::setPermissions(
        executable, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ExeGroup | QFileDevice::ExeOther));
    const QString source =
        dir.Write(QStringLiteral("source.ini"), ReadBytes(Fixture(QStringLiteral("source.ini"))));
    // The source, unlike the program, has to be readable for nobody.
    ASSERT_TRUE(QFile::setPermissions(source, QFileDevice::ReadOwner | QFileDevice::ReadOther));
    const QString dest = dir.File(QStringLiteral("out.ini"));

    TRunSetup setup;
    setup.Executable = setpriv;
    setup.WorkingDir = dir.Path();
    setup.TimeoutMs = 60000;
    // "--clear-groups" drops the supplementary groups of root, which could otherwise still give
    // the run access that nobody does not have.
    const QStringList asNobody = {QStringLiteral("--reuid=nobody"),
                                  QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), executable};
    // Unreadable for the user who runs it.
    const TRun read =
        RunProgram({QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                    QStringLiteral("--clear-groups"), QStringLiteral("/bin/cat"), executable},
                   setup);
    // Checks the premise with cat under the same user: if the copy could be read, the runs below
    // would pass without showing anything.
    ASSERT_NE(read.ExitCode, 0);

    const TRun version = RunProgram(asNobody + QStringList{QStringLiteral("--version")}, setup);
    EXPECT_EQ(version.ExitCode, 0) << version.Err.toStdString();
    EXPECT_EQ(version.Err, QString());
    // Only the leading "1." is fixed, so a new minor version does not break the test.
    EXPECT_TRUE(version.Out.startsWith(QStringLiteral("jxDovUvavOdovaveva 1.")))
        << version.Out.toStdString();

    const TRun batch = RunProgram(asNobody + QStringList{source, dest}, setup);
    EXPECT_EQ(batch.ExitCode, 0) << batch.Err.toStdString();
    EXPECT_EQ(batch.Err, QString());
    // The result must equal that of an ordinary run, although the program could not read its own
    // file.
    EXPECT_EQ(ReadBytes(dest), Expected());
}

} // namespace
