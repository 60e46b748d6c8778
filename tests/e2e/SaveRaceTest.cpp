// The batch program while others change its files: a run holds the file it
// writes from before it reads it, so a name swapped for a link, an edit made
// meanwhile and a second run on the same file cannot make it write what it
// should not. Also where output and logs go when the streams fail or a name
// is one of the run's own files, and a run that may start no thread.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using TEnvironment = QList<QPair<QString, QString>>;

// Encodes a path as the file-name bytes the POSIX calls take. The result is a temporary, so a
// constData() pointer taken from it holds only until the end of the full expression it stands in.
QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The input the runs start from. FormattedBytes() is what a run with default options must make of
// it, and the tests compare both byte by byte, line breaks included.
QByteArray SourceBytes() {
    return ReadBytes(FixturePath(QStringLiteral("e2e/source.ini")));
}

QByteArray FormattedBytes() {
    return ReadBytes(FixturePath(QStringLiteral("e2e/expected-alpha-alpha.ini")));
}

// The program started in the background, the way ProgramRun starts it.
class TRunning {
public:
    // Returns as soon as the program has started, so a test can act while the run still goes on;
    // Wait() collects the result.
    TRunning(const QStringList& arguments, const QString& dir, const TEnvironment& environment) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The display variables of the desktop the tests run on must not reach the program. The
        // caller's own pairs are inserted last, so they win over everything set here.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
        for (const auto& [name, value] : environment)
            env.insert(name, value);
        // QProcess hands over the environment and the working directory when it starts the
        // program, so both are set before start().
        FProcess.setProcessEnvironment(env);
        FProcess.setWorkingDirectory(dir);
        FProcess.start(Program, arguments);
        // A constructor cannot use the ASSERT macros, which return from the function; a failed
        // start is recorded here and shows again in Wait().
        EXPECT_TRUE(FProcess.waitForStarted());
    }
    // Ends the run and gathers its exit code and both streams. Call it once: on a process already
    // seen to have ended waitForFinished() returns false, which would be taken for a run that
    // hangs, and the streams have been read empty.
    TRun Wait() {
        TRun run;
        const bool finished = FProcess.waitForFinished(120000);
        EXPECT_TRUE(finished) << "still running";
        if (!finished) {
            FProcess.kill();
            FProcess.waitForFinished();
        }
        // -2 stands for a run that was killed after the 120 s or that crashed. The tests expect 0,
        // 1 or 2, so it cannot pass for an exit code they wait for.
        run.ExitCode =
            finished && FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -2;
        run.OutBytes = FProcess.readAllStandardOutput();
        run.Out = QString::fromUtf8(run.OutBytes);
        run.Err = QString::fromUtf8(FProcess.readAllStandardError());
        return run;
    }

private:
    QProcess FProcess;
};

// Whether some process holds the lock on the file at path.
bool IsLocked(const QString& path) {
    // A flock lock belongs to the open file description, so the probe needs a descriptor of its
    // own; reading rights are enough for it. O_CLOEXEC keeps a program started meanwhile from
    // inheriting the descriptor and, with it, the probe's lock.
    const int fd = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // LOCK_NB makes the call return at once. EWOULDBLOCK alone means that another holder exists;
    // other errors count as not locked. When the probe gets the lock itself, it holds it until the
    // close that follows. errno is read before that close, which could change it.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

// Polls, because a run gives no other sign that it has reached the lock. A file that cannot be
// opened counts as not locked, so the polling goes on.
void WaitUntilLocked(const QString& path) {
    for (int waited = 0; !IsLocked(path); waited += 5) {
        // Only the sleeps are counted: 60000 / 5 = 12000 of them before this fails. The failure
        // leaves this function alone; the calling test continues and reports what follows from it.
        ASSERT_LT(waited, 60000) << "no run took the lock on " << path.toStdString();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A run that holds the file and then waits ms before it goes on.
TEnvironment PausedAfterHolding(int ms) {
    // For 2000 the value is "held:2000". The pause has to outlast everything a test does between
    // WaitUntilLocked() and the moment the run goes on.
    return {{QStringLiteral("JX_TEST_HOOK"), QStringLiteral("held:%1").arg(ms)}};
}

// The tests compare standard error with this text as a whole, so path must be spelled exactly as
// it was given to the run.
QString ChangedMessage(const QString& path) {
    return "Exception: File \"" + path +
           "\" changed while it was being formatted; nothing was written. (EFileChanged)\n";
}

// The two ways of writing a file back: the file-list mode and the batch road.
const QList<QStringList> WriteBackRoads = {{QStringLiteral("--inplace"), QStringLiteral("{f}")},
                                           {QStringLiteral("{f}"), QStringLiteral("{f}")}};

// Works on a copy, so the shared road keeps its placeholders. For /d/out.ini the second road
// becomes the same path twice: source and destination are one file.
QStringList Arguments(const QStringList& road, const QString& file) {
    QStringList arguments = road;
    arguments.replaceInStrings(QStringLiteral("{f}"), file);
    return arguments;
}

// What changes the file between the time it is held and the time it is written.
struct TChangeRow {
    // Used in the test's name as well, where GoogleTest takes only letters, digits and
    // underscores.
    const char* Name;
    // Changes dir/out.ini; returns what it must hold afterwards.
    QByteArray (*Change)(const QString& dir);
};

// GoogleTest finds this overload through the type's namespace and prints the row's name with it;
// otherwise it would dump the bytes of the struct.
void PrintTo(const TChangeRow& row, std::ostream* os) {
    *os << row.Name;
}

class ChangedMeanwhile : public ::testing::TestWithParam<TChangeRow> {};

// For each road, a run is stopped between holding the file and writing it, the row changes the
// file in that pause, and the run must then end with 1 and leave the changed state as it is.
TEST_P(ChangedMeanwhile, IsRefusedAndNothingIsWritten) {
    for (const QStringList& road : WriteBackRoads) {
        TempDir folder;
        // The temporary folder may itself be reached through a link; the canonical path keeps that
        // from adding a second link to the case under test.
        const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
        const QString file = dir + QStringLiteral("/out.ini");
        WriteBytes(file, SourceBytes());
        WriteBytes(dir + QStringLiteral("/victim.ini"), "[Victim]\r\n");
        TRunning running(Arguments(road, file), dir, PausedAfterHolding(2000));
        // The change must come after the lock and before the 2 s are over. Made earlier, it would
        // simply be the input of the run; made later, it would find the file already written.
        WaitUntilLocked(file);
        const QByteArray expected = GetParam().Change(dir);
        const TRun run = running.Wait();
        EXPECT_EQ(run.ExitCode, 1) << road.join(' ').toStdString();
        EXPECT_EQ(run.Err, ChangedMessage(file));
        // Reading follows links: in the row with the swapped name these are the bytes of
        // victim.ini, reached through out.ini.
        EXPECT_TRUE(ReadBytes(file) == expected);
        EXPECT_TRUE(ReadBytes(dir + QStringLiteral("/victim.ini")) == "[Victim]\r\n");
        // Counts hidden files too, so a temporary file left behind by the refused run would show.
        // Expected are out.ini and victim.ini, and moved.ini where the row has made it.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  QFileInfo::exists(dir + QStringLiteral("/moved.ini")) ? 3 : 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ChangedMeanwhile,
    ::testing::Values(TChangeRow{"NameSwappedForALink",
                                 [](const QString& dir) {
                                     const QByteArray file = Native(dir + "/out.ini");
                                     // Renaming moves the name only: the file the run holds is now
                                     // moved.ini, still locked, while out.ini is free for
                                     // something else.
                                     EXPECT_EQ(::rename(file.constData(),
                                                        Native(dir + "/moved.ini").constData()),
                                               0);
                                     // The relative target is resolved in the link's own folder,
                                     // so out.ini now leads to victim.ini beside it.
                                     EXPECT_EQ(::symlink("victim.ini", file.constData()), 0);
                                     return QByteArray("[Victim]\r\n");
                                 }},
                      TChangeRow{"SourceEdited",
                                 [](const QString& dir) {
                                     QFile file(dir + "/out.ini");
                                     // flock is advisory: opening and appending succeed although
                                     // the run holds the lock. The name still leads to the held
                                     // file here, and only its content differs.
                                     EXPECT_TRUE(file.open(QIODevice::Append));
                                     file.write("added=1\n");
                                     return SourceBytes() + "added=1\n";
                                 }}),
    [](const auto& info) { return std::string(info.param.Name); });

// The second run waits for the first and formats what the first wrote: it
// keeps the LF breaks it finds there, so the file ends as the first run left
// it, not with the CR LF breaks the second would have kept of the old file.
TEST(Runs, OnOneFileTakeTurns) {
    // A single run in a folder of its own gives the reference: the same input with the same
    // options as the first of the two competing runs below.
    TempDir alone;
    const QString copy = alone.Write(QStringLiteral("copy.ini"), FormattedBytes());
    ASSERT_EQ(RunProgram({QStringLiteral("--inplace"), QStringLiteral("--LineBreaks=lf"), copy},
                         alone.Path(), alone.Path())
                  .ExitCode,
              0);
    const QByteArray expected = ReadBytes(copy);
    // Without this the comparison at the end would prove nothing, since it tells the order of the
    // runs by the line breaks alone.
    ASSERT_FALSE(expected.contains('\r'));
    for (const bool hardLinked : {false, true}) {
        TempDir folder;
        const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
        const QString file = dir + QStringLiteral("/out.ini");
        WriteBytes(file, FormattedBytes());
        if (hardLinked) {
            // Gives the file a second name. Replacing such a file by a rename would part the two
            // names, so this is a case of its own for writing back.
            ASSERT_EQ(::link(Native(file).constData(), Native(dir + "/other.ini").constData()), 0);
        }
        TRunning first({QStringLiteral("--inplace"), QStringLiteral("--LineBreaks=lf"), file}, dir,
                       PausedAfterHolding(1500));
        // Only when the first run has the lock may the second start; otherwise the second could
        // get it first and the outcome would depend on timing.
        WaitUntilLocked(file);
        TRunning second({QStringLiteral("--inplace"), QStringLiteral("--LineBreaks=source"), file},
                        dir, {});
        const TRun firstRun = first.Wait();
        const TRun secondRun = second.Wait();
        EXPECT_EQ(firstRun.ExitCode, 0) << firstRun.Err.toStdString();
        EXPECT_EQ(secondRun.ExitCode, 0) << secondRun.Err.toStdString();
        EXPECT_EQ(secondRun.Err, QString());
        EXPECT_TRUE(ReadBytes(file) == expected) << "hard linked: " << hardLinked;
        // The second name accounts for the 2; anything beyond that would be a temporary file one
        // of the runs had left.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                  hardLinked ? 2 : 1);
    }
}

TEST(Runs, GiveUpWaitingForALockAfterTheTimeout) {
    TempDir folder;
    const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
    const QString file = folder.Write(QStringLiteral("out.ini"), SourceBytes());
    // The first run pauses for 3000 ms, ten times the 300 ms the second is willing to wait, so the
    // lock is still held when the second gives up.
    TRunning first({QStringLiteral("--inplace"), file}, dir, PausedAfterHolding(3000));
    WaitUntilLocked(file);
    TRunning second({QStringLiteral("--inplace"), QStringLiteral("--SortSections=no"), file}, dir,
                    {{QStringLiteral("JX_TEST_LOCK_TIMEOUT_MS"), QStringLiteral("300")}});
    // The second run is awaited first, while the first still sleeps. The message gives whole
    // seconds: with a limit of 300 ms it is expected to say 1 s.
    const TRun secondRun = second.Wait();
    EXPECT_EQ(secondRun.ExitCode, 1);
    EXPECT_EQ(secondRun.Err, "Exception: File \"" + file +
                                 "\" is held by another run that has not ended within 1 s; "
                                 "nothing was written. (EFileLocked)\n");
    // The run that was waited for must not notice the one that gave up: it still ends with 0 and
    // its result is complete.
    EXPECT_EQ(first.Wait().ExitCode, 0);
    EXPECT_TRUE(ReadBytes(file) == FormattedBytes());
}

// ---- The start-up log --------------------------------------------------------------

class StartupLog : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = QFileInfo(FFolder.Path()).canonicalFilePath();
        FTemp = QFileInfo(FTempFolder.Path()).canonicalFilePath();
    }
    TRun Run(const QStringList& arguments) const {
        TRunSetup setup;
        setup.WorkingDir = FDir;
        setup.RuntimeDir = FDir;
        setup.TimeoutMs = 60000;
        // A folder apart from the working one, so a log diverted there can have the same name as a
        // file of the run, as g.ini does, and the two can still be told apart.
        setup.Environment = {{QStringLiteral("TMPDIR"), FTemp}};
        return RunProgram(arguments, setup);
    }
    QString File(const QString& name) const { return FDir + u'/' + name; }
    // The log as it was written in the temporary folder instead.
    QByteArray LogInTemp(const QString& name) const { return ReadBytes(FTemp + u'/' + name); }

    TempDir FFolder;
    TempDir FTempFolder;
    QString FDir;
    QString FTemp;
};

TEST_F(StartupLog, NeverWritesIntoAFileOfTheRun) {
    WriteBytes(File(QStringLiteral("g.ini")), SourceBytes());
    // The same relative name is both the log and the file to format. The file must come out
    // exactly formatted, without a line of the log, and the log must be found in the temporary
    // folder.
    const TRun inPlace = Run({QStringLiteral("--StartupLog=g.ini"), QStringLiteral("--inplace"),
                              QStringLiteral("g.ini")});
    EXPECT_EQ(inPlace.ExitCode, 0) << inPlace.Err.toStdString();
    EXPECT_TRUE(ReadBytes(File(QStringLiteral("g.ini"))) == FormattedBytes());
    EXPECT_TRUE(LogInTemp(QStringLiteral("g.ini")).contains("Program finished."));

    // The template, named through a link.
    WriteBytes(File(QStringLiteral("s.ini")), SourceBytes());
    WriteBytes(File(QStringLiteral("t.ini")), "[Zeta]\r\n");
    // log.ini and t.ini are different names for one file, so comparing the names alone would not
    // reveal that the log would land in the template.
    ASSERT_EQ(::symlink("t.ini", Native(File(QStringLiteral("log.ini"))).constData()), 0);
    const TRun templ =
        Run({QStringLiteral("--StartupLog=log.ini"), QStringLiteral("--template=t.ini"),
             QStringLiteral("--SortSections=template"), QStringLiteral("s.ini"),
             QStringLiteral("o.ini")});
    EXPECT_EQ(templ.ExitCode, 0) << templ.Err.toStdString();
    EXPECT_TRUE(ReadBytes(File(QStringLiteral("t.ini"))) == "[Zeta]\r\n");
    EXPECT_TRUE(LogInTemp(QStringLiteral("log.ini")).contains("Program finished."));
}

TEST_F(StartupLog, FollowsNoLinkPlantedInAStickyFolder) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting a link of another user needs root";
    // World-writable with the sticky bit, the mode /tmp usually has: any user may create names in
    // it, but not remove those of others.
    ASSERT_EQ(::chmod(Native(FDir).constData(), 01777), 0);
    WriteBytes(File(QStringLiteral("secret")), "root only\n");
    ASSERT_EQ(::chmod(Native(File(QStringLiteral("secret"))).constData(), 0600), 0);
    const QByteArray link = Native(File(QStringLiteral("log.txt")));
    ASSERT_EQ(::symlink("secret", link.constData()), 0);
    const passwd* nobody = ::getpwnam("nobody");
    // lchown changes the owner of the link itself; chown would follow it and give the file behind
    // it away. 65534 serves where the system has no account called nobody.
    ASSERT_EQ(::lchown(link.constData(), nobody ? nobody->pw_uid : 65534,
                       nobody ? nobody->pw_gid : 65534),
              0);
    const TRun run =
        Run({"--StartupLog=" + File(QStringLiteral("log.txt")), QStringLiteral("--version")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The file behind the link must be untouched, while the log still has to be written in the
    // temporary folder.
    EXPECT_TRUE(ReadBytes(File(QStringLiteral("secret"))) == "root only\n");
    EXPECT_TRUE(LogInTemp(QStringLiteral("log.txt")).contains("Program finished."));
}

// ---- Standard output that cannot be written -------------------------------------------

TEST(StandardOutput, ThatFailsEndsTheRunWithAMessage) {
    // Writing to /dev/full fails for lack of space, and ">&-" starts the program with descriptor 1
    // closed. "exec" replaces the shell, so the exit code and standard error are the program's
    // own.
    const struct {
        const char* Script; // $0 the program, $1 a file formatting changes
        // 2 for --check and --diff, because 1 already has a meaning for --check: the file would be
        // changed by formatting.
        int ExitCode;
        const char* Reason;
    } rows[] = {
        {"exec \"$0\" --version >/dev/full", 1, "No space left on device"},
        {"exec \"$0\" --version >&-", 1, "Bad file descriptor"},
        {"exec \"$0\" --check \"$1\" >/dev/full", 2, "No space left on device"},
        {"exec \"$0\" --check \"$1\" >&-", 2, "Bad file descriptor"},
        {"exec \"$0\" --diff \"$1\" >/dev/full", 2, "No space left on device"},
        {"exec \"$0\" - - <\"$1\" >/dev/full", 1, "No space left on device"},
        {"exec \"$0\" - - <\"$1\" >&-", 1, "Bad file descriptor"},
        {"exec \"$0\" \"$1\" - >&-", 1, "Bad file descriptor"},
    };
    TempDir folder;
    const QString file = folder.Write(QStringLiteral("f.ini"), SourceBytes());
    for (const auto& row : rows) {
        TRunSetup setup;
        setup.Executable = QStringLiteral("/bin/sh");
        setup.WorkingDir = folder.Path();
        setup.RuntimeDir = folder.Path();
        setup.TimeoutMs = 60000;
        // "sh -c" takes the first argument after the script as $0 and the next as $1. Paths passed
        // this way need no quoting inside the script text.
        const TRun run = RunProgram(
            {QStringLiteral("-c"), QString::fromLatin1(row.Script), Program, file}, setup);
        EXPECT_EQ(run.ExitCode, row.ExitCode) << row.Script;
        EXPECT_EQ(run.Err, QStringLiteral("Exception: Cannot write to standard output. ") +
                               QLatin1String(row.Reason) + QStringLiteral(" (EInOutError)\n"))
            << row.Script;
        // None of the rows names the file as a destination, so it must keep its bytes whichever
        // way the output fails.
        EXPECT_TRUE(ReadBytes(file) == SourceBytes()) << row.Script;
    }
}

// ---- A run that may start no thread -------------------------------------------------------

// Sections enough to be sorted on several threads, their items in reverse order.
QByteArray ManyItems() {
    // Builds 8 sections of 30000 items each, 240000 in all, from k30000 down to k1.
    QByteArray source;
    for (int section = 0; section < 8; ++section) {
        source += "[s" + QByteArray::number(section) + "]\n";
        for (int item = 30000; item > 0; --item)
            source += "k" + QByteArray::number(item) + "=v\n";
    }
    return source;
}

TEST(Threads, ThatCannotStartLeaveTheirWorkToTheCallingThread) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers need threads of their own";
#endif
    // Changing the user needs root, and both tools have to be found in PATH; where one is absent
    // the test is skipped, not failed.
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "needs root, setpriv and prlimit (util-linux)";
    // hardware_concurrency() may also return 0 when the number is unknown, and the test is skipped
    // then as well.
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one processor: the items are sorted on one thread anyway";
    TempDir folder;
    // The second run has another user, who must be able to create single.ini in this folder.
    ASSERT_EQ(::chmod(Native(folder.Path()).constData(), 0777), 0);
    const QString source = folder.Write(QStringLiteral("source.ini"), ManyItems());
    TRunSetup setup;
    setup.WorkingDir = folder.Path();
    setup.RuntimeDir = folder.Path();
    setup.TimeoutMs = 120000;
    // The reference, run without a limit on threads. Both results must be equal byte by byte.
    const TRun threaded = RunProgram({source, folder.File(QStringLiteral("threaded.ini"))}, setup);
    ASSERT_EQ(threaded.ExitCode, 0) << threaded.Err.toStdString();
    // A user of its own, allowed one process with one thread.
    setup.Executable = QStringLiteral("prlimit");
    // The order matters: prlimit sets the limit, which survives exec, and setpriv then changes the
    // user. The limit counts the threads of one user and does not bind root, so it takes effect
    // only after the change. The program's first thread uses up the 1.
    const TRun single = RunProgram({QStringLiteral("--nproc=1"), QStringLiteral("setpriv"),
                                    QStringLiteral("--reuid=%1").arg(50000 + ::getpid() % 10000),
                                    QStringLiteral("--regid=nogroup"),
                                    QStringLiteral("--clear-groups"), QStringLiteral("--"), Program,
                                    source, folder.File(QStringLiteral("single.ini"))},
                                   setup);
    EXPECT_EQ(single.ExitCode, 0) << single.Err.toStdString();
    // Falling back to the calling thread is no error: the run says nothing about it.
    EXPECT_EQ(single.Err, QString());
    EXPECT_TRUE(ReadBytes(folder.File(QStringLiteral("single.ini"))) ==
                ReadBytes(folder.File(QStringLiteral("threaded.ini"))));
}

} // namespace
