// The batch program ended by SIGTERM, SIGINT or SIGHUP while it saves a large
// file: the signal ends it as it would any program (a shell reports 128 plus
// the signal's number), the destination holds its old bytes or all the new
// ones, and no temporary file is left beside it.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray OldBytes = "[Old]\r\nkept=1\r\n";

// About 150 MB of sections of 20 items each (a block of them, repeated), and
// what the program writes for them in file order: CR LF breaks and an empty
// line after every section.
struct TLargeSource {
    QByteArray Source;
    QByteArray Output;
};

const TLargeSource& LargeSource() {
    static const TLargeSource large = [] {
        TLargeSource block;
        for (int section = 0; section < 1000; ++section) {
            const QByteArray header = "[section" + QByteArray::number(section) + ']';
            block.Source += header + '\n';
            block.Output += header + "\r\n";
            for (int item = 19; item >= 0; --item) {
                const QByteArray line = "key" + QByteArray::number(item) + "=value of item " +
                                        QByteArray::number(item) + " in section " +
                                        QByteArray::number(section);
                block.Source += line + '\n';
                block.Output += line + "\r\n";
            }
            block.Output += "\r\n";
        }
        const qsizetype times = 150 * 1000 * 1000 / block.Source.size() + 1;
        return TLargeSource{block.Source.repeated(times), block.Output.repeated(times)};
    }();
    return large;
}

// Whether the process has a file open in dir other than out.ini: the
// temporary file of its save, named or not yet.
bool WritesInto(pid_t pid, const QString& dir) {
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const QString canonical = QFileInfo(dir).canonicalFilePath() + u'/';
    for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(canonical) && target != canonical + QStringLiteral("out.ini"))
            return true;
    }
    return false;
}

// The program started with arguments in dir, the ending signals in their
// standard handling whatever the test runner set.
pid_t Start(const QStringList& arguments, const QString& dir, const QString& runtimeDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    std::vector<QByteArray> strings;
    for (const QString& entry : env.toStringList())
        strings.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : strings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<QByteArray> argStrings{QFile::encodeName(Program)};
    for (const QString& argument : arguments)
        argStrings.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : argStrings)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t standard;
    sigemptyset(&standard);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&standard, signal);
    posix_spawnattr_setsigdefault(&attributes, &standard);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, QFile::encodeName(dir).constData());
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// Waits for the process to end; SIGKILL after a long while, so nothing hangs.
int WaitFor(pid_t pid) {
    int status = 0;
    for (int waited = 0; waited < 300000; waited += 10) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ADD_FAILURE() << "the program did not end";
    return status;
}

// Polls until began() holds, every millisecond for at most about five
// minutes; false when it never did or the program ended first.
template <typename TBegan>
bool WaitUntilBegun(pid_t pid, TBegan began) {
    int status = 0;
    for (int waited = 0; waited < 300000; ++waited) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        if (began())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class Interrupted : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        SourceDir = std::make_unique<TempDir>();
        WriteBytes(SourceDir->File(QStringLiteral("large.ini")), LargeSource().Source);
    }
    static void TearDownTestSuite() { SourceDir.reset(); }

    static inline std::unique_ptr<TempDir> SourceDir;
};

TEST_P(Interrupted, SaveLeavesTheOldOrTheNewFileAndNoTemporaryFile) {
    const int signal = GetParam();
    TempDir folder;
    TempDir runtime;
    const QString out = folder.Write(QStringLiteral("out.ini"), OldBytes);
    const pid_t pid = Start({QStringLiteral("--SortSections=no"), QStringLiteral("--SortItems=no"),
                             SourceDir->File(QStringLiteral("large.ini")), out},
                            folder.Path(), runtime.Path());
    ASSERT_GT(pid, 0);

    // The save has begun when its temporary file is open.
    ASSERT_TRUE(WaitUntilBegun(pid, [&] { return WritesInto(pid, folder.Path()); }))
        << "the program ended before its save could be interrupted";
    ASSERT_EQ(::kill(pid, signal), 0);
    const int status = WaitFor(pid);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << "status " << status << ", signal " << signal;
    const QByteArray written = ReadBytes(out);
    EXPECT_TRUE(written == OldBytes || written == LargeSource().Output)
        << written.size() << " bytes written";
    EXPECT_EQ(QDir(folder.Path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("out.ini")});
}

// --inplace over many files, ended once it has begun to put new contents in
// place: every file holds its old bytes or its formatted ones, and nothing
// else is left in the folder.
TEST_P(Interrupted, InplaceOverManyFilesLeavesEachFileOldOrNewAndNothingElse) {
    const QByteArray unformatted = "[beta]\r\nc=3\r\n[alpha]\r\nb=2\r\na=1\r\n";
    const QByteArray formatted = "[alpha]\r\na=1\r\nb=2\r\n\r\n[beta]\r\nc=3\r\n\r\n";
    constexpr int Count = 3000;
    TempDir folder;
    TempDir runtime;
    QStringList files;
    for (int i = 0; i < Count; ++i)
        files.append(
            folder.Write(QStringLiteral("f%1.ini").arg(i, 4, 10, QLatin1Char('0')), unformatted));
    const QByteArray first = QFile::encodeName(files.first());
    struct stat old {};
    ASSERT_EQ(::stat(first.constData(), &old), 0);
    const pid_t pid =
        Start(QStringList{QStringLiteral("--inplace")} + files, folder.Path(), runtime.Path());
    ASSERT_GT(pid, 0);

    // New contents go into place once the first file is another one.
    const auto renaming = [&] {
        struct stat now {};
        return ::stat(first.constData(), &now) == 0 && now.st_ino != old.st_ino;
    };
    ASSERT_TRUE(WaitUntilBegun(pid, renaming))
        << "the program ended before it could be interrupted";
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    const int status = WaitFor(pid);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam()) << "status " << status;
    for (const QString& file : files) {
        const QByteArray bytes = ReadBytes(file);
        EXPECT_TRUE(bytes == unformatted || bytes == formatted) << file.toStdString();
    }
    EXPECT_EQ(QDir(folder.Path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .size(),
              Count);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM  ? "SIGTERM"
                                                : info.param == SIGINT ? "SIGINT"
                                                                       : "SIGHUP");
                         });

} // namespace
