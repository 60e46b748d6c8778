// --check and --inplace over more files than one chunk of the pool: every
// file is done, output and failures come in the order of the command line,
// and --inplace makes the new files durable with one sync of the file system
// per chunk, renaming each only after it. A chunk takes 256 files, or fewer
// where the open-file limit leaves no room for two descriptors for each file
// of two chunks.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <future>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QByteArray Unformatted = "[beta]\r\nc=3\r\n[alpha]\r\nb=2\r\na=1\r\n";
const QByteArray Formatted = "[alpha]\r\na=1\r\nb=2\r\n\r\n[beta]\r\nc=3\r\n\r\n";
const QByteArray BadHeader = "[Main] \r\nk=v\r\n";
// More than the files of one chunk.
constexpr int FileCount = 450;

// The files of a run: unformatted ones, with a formatted one, a file with a
// malformed header, a missing one and one named twice among them.
struct TManyFiles {
    explicit TManyFiles(const TempDir& dir) {
        for (int i = 0; i < FileCount; ++i) {
            const QString name =
                dir.File(QStringLiteral("f%1.ini").arg(i, 3, 10, QLatin1Char('0')));
            QByteArray content = Unformatted;
            if (i == 7)
                content = Formatted;
            if (i == 250)
                content = BadHeader;
            if (i != 300)
                WriteBytes(name, content);
            Files.append(name);
        }
        Files.insert(320, Files.at(5));
    }
    QStringList Files;
};

TRunSetup RunIn(const TempDir& dir) {
    TRunSetup setup;
    setup.WorkingDir = dir.Path();
    setup.TimeoutMs = 120000;
    return setup;
}

// An open-file limit the program runs under, and the files of each chunk then.
struct TOpenFileLimit {
    const char* Name;
    int Limit;
    int ChunkFiles;
};
const TOpenFileLimit OpenFileLimits[] = {
    {"High", 4096, 256},
    // 128 descriptors kept, 200 for two chunks of 50 files.
    {"Low", 328, 50},
};

// The command line that runs the program with arguments under the limit
// (prlimit sets it); none without prlimit.
QStringList UnderLimit(const TOpenFileLimit& limit, const QStringList& arguments) {
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        return {};
    return QStringList{prlimit, QStringLiteral("--nofile=%1:%1").arg(limit.Limit), Program} +
           arguments;
}

class ManyFilesUnderLimit : public ::testing::TestWithParam<TOpenFileLimit> {};

TEST(ManyFiles, CheckNamesTheFilesToChangeAndTheFailuresInTheOrderGiven) {
    TempDir dir;
    const TManyFiles many(dir);
    const TRun run = RunProgram(QStringList{QStringLiteral("--check")} + many.Files, RunIn(dir));
    EXPECT_EQ(run.ExitCode, 2);
    QString out;
    for (int i = 0; i < many.Files.size(); ++i)
        if (i != 7 && i != 250 && i != 300)
            out += many.Files.at(i) + u'\n';
    EXPECT_EQ(run.Out, out);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: String \"[Main] \" does not end in \"]\" "
                                      "(u_jxIniSections, line 56), in file \"") +
                           many.Files.at(250) +
                           QStringLiteral("\" at line 1 (EAssertionFailed)\nException: Cannot "
                                          "open file \"") +
                           many.Files.at(300) +
                           QStringLiteral("\". No such file or directory (EFOpenError)\n"));
}

// Failures in one chunk and in the next: the chunk after them goes into place
// before they are done again in turn.
TEST_P(ManyFilesUnderLimit, InplaceFormatsEveryFileItCanAndNamesTheOthersInOrder) {
    TempDir dir;
    const TManyFiles many(dir);
    QStringList command =
        UnderLimit(GetParam(), QStringList{QStringLiteral("--inplace")} + many.Files);
    if (command.isEmpty())
        GTEST_SKIP() << "prlimit is not installed";
    TRunSetup setup = RunIn(dir);
    setup.Executable = command.takeFirst();
    const TRun run = RunProgram(command, setup);
    if (run.Err.startsWith(QStringLiteral("prlimit:")))
        GTEST_SKIP() << "the limit cannot be set here: " << run.Err.toStdString();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, QString());
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("Exception: String \"[Main] \"")))
        << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(u'\n'), 2) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(many.Files.at(300) + QStringLiteral("\". No such file")));
    for (int i = 0; i < many.Files.size(); ++i) {
        if (i == 250 || i == 300)
            continue;
        EXPECT_EQ(ReadBytes(many.Files.at(i)), Formatted) << i;
    }
    EXPECT_EQ(ReadBytes(many.Files.at(250)), BadHeader);
    // Nothing is left beside the files.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), FileCount - 1);
}

// A file another run holds is reported in its turn; the others are saved.
TEST(ManyFiles, InplaceReportsAFileHeldByAnotherRunAndSavesTheOthers) {
    TempDir dir;
    QStringList files;
    for (const char* name : {"a.ini", "b.ini", "c.ini"})
        files.append(dir.Write(QLatin1String(name), Unformatted));
    const int fd = ::open(QFile::encodeName(files.at(1)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    TRunSetup setup = RunIn(dir);
    setup.Environment = {{QStringLiteral("JX_TEST_LOCK_TIMEOUT_MS"), QStringLiteral("300")}};
    const TRun run = RunProgram(QStringList{QStringLiteral("--inplace")} + files, setup);
    ::close(fd);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: File \"") + files.at(1) +
                           QStringLiteral("\" is held by another run that has not ended within 1 "
                                          "s; nothing was written. (EFileLocked)\n"));
    EXPECT_EQ(ReadBytes(files.at(0)), Formatted);
    EXPECT_EQ(ReadBytes(files.at(1)), Unformatted);
    EXPECT_EQ(ReadBytes(files.at(2)), Formatted);
}

// Two runs over the same files in opposite orders: each file is taken in
// turn, neither run waits for the other while it holds a file (a deadlock
// would end in the lock timeout's message), nothing is left behind.
TEST(ManyFiles, InplaceRunsOverTheSameFilesInOppositeOrdersBothEnd) {
    // One chunk each, so that both take their files at once.
    constexpr int Count = 200;
    TempDir dir;
    QStringList files;
    for (int i = 0; i < Count; ++i) {
        files.append(dir.File(QStringLiteral("f%1.ini").arg(i, 3, 10, QLatin1Char('0'))));
        WriteBytes(files.last(), Unformatted);
    }
    QStringList reversed = files;
    std::reverse(reversed.begin(), reversed.end());
    TRunSetup setup = RunIn(dir);
    setup.Environment = {{QStringLiteral("JX_TEST_LOCK_TIMEOUT_MS"), QStringLiteral("30000")}};
    auto run = [&setup](const QStringList& order) {
        return RunProgram(QStringList{QStringLiteral("--inplace")} + order, setup);
    };
    auto forward = std::async(std::launch::async, run, files);
    auto backward = std::async(std::launch::async, run, reversed);
    for (const TRun& done : {forward.get(), backward.get()}) {
        EXPECT_EQ(done.ExitCode, 0);
        EXPECT_EQ(done.Err, QString());
    }
    for (const QString& file : files)
        EXPECT_EQ(ReadBytes(file), Formatted) << file.toStdString();
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).size(), Count);
}

// What the run asks of the system: the new files' data is made durable by
// syncfs, once per chunk of files, and no file is renamed into place before
// the sync of its chunk.
TEST_P(ManyFilesUnderLimit, InplaceSyncsTheFileSystemOncePerChunkBeforeItRenames) {
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    QStringList files;
    for (int i = 0; i < FileCount; ++i) {
        files.append(dir.File(QStringLiteral("f%1.ini").arg(i, 3, 10, QLatin1Char('0'))));
        WriteBytes(files.last(), Unformatted);
    }
    const QStringList command =
        UnderLimit(GetParam(), QStringList{QStringLiteral("--inplace")} + files);
    if (command.isEmpty())
        GTEST_SKIP() << "prlimit is not installed";
    const QString trace = dir.File(QStringLiteral("trace.txt"));
    TRunSetup setup = RunIn(dir);
    setup.Executable = strace;
    // The leak check of a sanitizer build cannot run under ptrace.
    setup.Environment.append(
        {QStringLiteral("ASAN_OPTIONS"),
         qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0")});
    const TRun run = RunProgram(QStringList{QStringLiteral("-f"), QStringLiteral("-e"),
                                            QStringLiteral("trace=syncfs,fsync,fdatasync,rename"),
                                            QStringLiteral("-o"), trace} +
                                    command,
                                setup);
    if (run.Err.startsWith(QStringLiteral("prlimit:")))
        GTEST_SKIP() << "the limit cannot be set here: " << run.Err.toStdString();
    const QList<QByteArray> calls = ReadBytes(trace).split('\n');
    if (!ReadBytes(trace).contains("rename("))
        GTEST_SKIP() << "strace may not trace here";
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The renames after each sync: none before the first, then each chunk's.
    // A call is counted where it begins: with threads, strace may end the line
    // there ("<unfinished ...>") and give its result on a line of its own. A
    // failed sync would show as an fsync of each file.
    QList<int> renamedAfterSync = {0};
    for (const QByteArray& call : calls) {
        EXPECT_FALSE(call.contains("fsync(") || call.contains("fdatasync(")) << call.toStdString();
        if (call.contains("syncfs("))
            renamedAfterSync.append(0);
        if (call.contains("rename("))
            ++renamedAfterSync.last();
    }
    QList<int> chunks = {0};
    for (int left = FileCount; left > 0; left -= GetParam().ChunkFiles)
        chunks.append(std::min(left, GetParam().ChunkFiles));
    EXPECT_EQ(renamedAfterSync, chunks);
    for (const QString& file : files)
        EXPECT_EQ(ReadBytes(file), Formatted);
}

INSTANTIATE_TEST_SUITE_P(OpenFiles, ManyFilesUnderLimit, ::testing::ValuesIn(OpenFileLimits),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
