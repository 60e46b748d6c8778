// Saves that fail or are killed half way: a full disk during a save in place
// (on ext2, which cannot reserve room, and on tmpfs, which can) leaves the old
// file byte for byte; SIGKILL at any instant leaves the old file, the new one,
// or the old content complete in the backup beside it, which the next save
// reports; a killed save by rename leaves no file behind.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// Runs a command; its standard error when it fails, else empty.
QString Command(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return program + u' ' + arguments.join(u' ') + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAllStandardError());
    return QString();
}

// Sections the program writes with CR LF and an empty line after each, a
// third longer than they are read: the new content needs more room than the old.
QByteArray GrowingSource(int sections) {
    QByteArray source;
    for (int i = 0; i < sections; ++i)
        source += "[s" + QByteArray::number(100000 + i) + "]\n";
    return source;
}

TRun Save(const QString& file, const QList<QPair<QString, QString>>& environment = {}) {
    TRunSetup setup;
    setup.WorkingDir = QFileInfo(file).absolutePath();
    setup.RuntimeDir = setup.WorkingDir;
    setup.TimeoutMs = 120000;
    setup.Environment = environment;
    return RunProgram({QStringLiteral("--inplace"), QStringLiteral("--SortSections=no"),
                       QStringLiteral("--SortItems=no"), file},
                      setup);
}

// Sorted by name.
QStringList Names(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// ---- A full disk ------------------------------------------------------------------------

// A small file system mounted for the test, gone with it.
class TMount {
public:
    // kind: "ext2" (a loop device) or "tmpfs".
    explicit TMount(const QString& kind) {
        FPath = FFolder.File(QStringLiteral("mnt"));
        QDir().mkdir(FPath);
        if (::geteuid() != 0) {
            FMissing = QStringLiteral("mounting needs root");
            return;
        }
        if (kind == QLatin1String("tmpfs")) {
            FMissing = Command(QStringLiteral("mount"),
                               {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                QStringLiteral("size=1m"), QStringLiteral("tmpfs"), FPath});
        } else {
            const QString image = FFolder.File(QStringLiteral("ext2.img"));
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(2) << 20))
                FMissing = QStringLiteral("cannot make the image");
            file.close();
            if (FMissing.isEmpty())
                FMissing = Command(QStringLiteral("mkfs.ext2"),
                                   {QStringLiteral("-q"), QStringLiteral("-F"),
                                    QStringLiteral("-m"), QStringLiteral("0"), image});
            if (FMissing.isEmpty())
                FMissing = Command(QStringLiteral("mount"),
                                   {QStringLiteral("-o"), QStringLiteral("loop"), image, FPath});
        }
        FMounted = FMissing.isEmpty();
    }
    TMount(const TMount&) = delete;
    TMount& operator=(const TMount&) = delete;
    ~TMount() {
        if (FMounted) {
            EXPECT_EQ(Command(QStringLiteral("umount"), {FPath}), QString());
        }
    }
    const QString& Path() const { return FPath; }
    // Why it could not be mounted; empty when it is.
    const QString& Missing() const { return FMissing; }

private:
    TempDir FFolder;
    QString FPath;
    QString FMissing;
    bool FMounted = false;
};

// Fills the file system of dir with the file filler, then frees about
// bytes of it again.
void FillLeaving(const QString& dir, qint64 bytes) {
    const QByteArray filler = Native(dir + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), std::size_t(block.size())) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, ::lseek(fd, 0, SEEK_CUR) - bytes), 0);
    ASSERT_EQ(::fsync(fd), 0);
    ::close(fd);
}

struct TFullDiskRow {
    const char* Name;
    const char* Kind; // the file system
    qint64 Slack;     // bytes free besides the room for a backup (negative: less than that)
};

void PrintTo(const TFullDiskRow& row, std::ostream* os) {
    *os << row.Name;
}

class FullDisk : public ::testing::TestWithParam<TFullDiskRow> {};

TEST_P(FullDisk, DuringASaveInPlaceLeavesTheOldFile) {
    const TFullDiskRow& row = GetParam();
    const TMount mount(QString::fromLatin1(row.Kind));
    if (!mount.Missing().isEmpty())
        GTEST_SKIP() << "cannot mount " << row.Kind << ": " << mount.Missing().toStdString();
    const QByteArray old = GrowingSource(12000);
    const QString file = mount.Path() + QStringLiteral("/out.ini");
    WriteBytes(file, old);
    // A second name makes the save go in place.
    ASSERT_EQ(::link(Native(file).constData(), Native(mount.Path() + "/other.ini").constData()), 0);
    FillLeaving(mount.Path(), old.size() + row.Slack);
    const QStringList before = Names(mount.Path());

    const TRun run = Save(file);
    EXPECT_EQ(run.ExitCode, 1);
    // With room for it, the backup was made and the old content put back from it.
    const QString notice = "Saving \"" + file + "\" in place: its old content is kept in \"" +
                           mount.Path() + "/.out.ini.jx-old\" until the new content is written.\n";
    EXPECT_EQ(run.Err, (row.Slack > 0 ? notice : QString()) + "Exception: Cannot write file \"" +
                           file + "\". No space left on device (EWriteError)\n");
    EXPECT_TRUE(ReadBytes(file) == old);
    EXPECT_EQ(Names(mount.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Rows, FullDisk,
                         ::testing::Values(TFullDiskRow{"Ext2RoomForTheBackupOnly", "ext2", 8192},
                                           TFullDiskRow{"Ext2NoRoomForTheBackup", "ext2", -8192},
                                           TFullDiskRow{"TmpfsRoomForTheBackupOnly", "tmpfs", 8192},
                                           TFullDiskRow{"TmpfsNoRoomForTheBackup", "tmpfs", -8192}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---- Killed ------------------------------------------------------------------------------

// A source of some size and what the program writes for it.
struct TLargeFile {
    QByteArray Old;
    QByteArray New;
};

const TLargeFile& LargeFile() {
    static const TLargeFile large = [] {
        TLargeFile file;
        QByteArray block;
        QByteArray written;
        for (int item = 0; item < 1000; ++item) {
            const QByteArray line =
                "key" + QByteArray::number(item) + "=value of item " + QByteArray::number(item);
            block += line + '\n';
            written += line + "\r\n";
        }
        for (int section = 0; section < 800; ++section) {
            const QByteArray header = "[section" + QByteArray::number(section) + ']';
            file.Old += header + '\n' + block;
            file.New += header + "\r\n" + written + "\r\n";
        }
        return file;
    }();
    return large;
}

const QString BackupName = QStringLiteral(".out.ini.jx-old");

enum TLeft {
    lOld,   // the old file
    lMixed, // new bytes over the old ones: the old content is in the backup
    lNew,   // the new file
};

struct TKillRow {
    const char* Name;
    bool InPlace;        // a second hard link makes the save go in place
    const char* Instant; // where the program ends itself
    TLeft Left;
};

void PrintTo(const TKillRow& row, std::ostream* os) {
    *os << row.Name;
}

class Killed : public ::testing::TestWithParam<TKillRow> {};

TEST_P(Killed, SaveLeavesTheOldFileTheNewOneOrTheOldInItsBackup) {
    const TKillRow& row = GetParam();
    TempDir folder;
    const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
    const QString file = folder.Write(QStringLiteral("out.ini"), LargeFile().Old);
    if (row.InPlace) {
        ASSERT_EQ(::link(Native(file).constData(), Native(dir + "/other.ini").constData()), 0);
    }
    const TRun run = Save(file, {{QStringLiteral("JX_TEST_HOOK"),
                                  QString::fromLatin1(row.Instant) + QStringLiteral(":kill")}});
    EXPECT_EQ(run.ExitCode, -2) << "not killed: " << run.Err.toStdString();

    const QByteArray left = ReadBytes(file);
    const bool backedUp = QFileInfo::exists(dir + u'/' + BackupName);
    EXPECT_EQ(left == LargeFile().Old, row.Left == lOld) << left.size() << " bytes left";
    EXPECT_EQ(left == LargeFile().New, row.Left == lNew) << left.size() << " bytes left";
    // Each of these instants lies between the backup and its removal.
    EXPECT_EQ(backedUp, row.InPlace);
    QStringList expected{QStringLiteral("out.ini")};
    if (row.InPlace)
        expected.prepend(QStringLiteral("other.ini"));
    if (!backedUp) {
        EXPECT_EQ(Names(dir), expected);
        return;
    }
    EXPECT_TRUE(ReadBytes(dir + u'/' + BackupName) == LargeFile().Old);
    expected.prepend(BackupName);
    EXPECT_EQ(Names(dir), expected);
    // The next save reports the backup and writes nothing.
    const TRun next = Save(file);
    EXPECT_EQ(next.ExitCode, 1);
    EXPECT_EQ(next.Err, "Exception: File \"" + file + "\" has a backup \"" + dir + u'/' +
                            BackupName +
                            "\" left by a save that did not end: compare the two, keep the one "
                            "you want and remove the backup. Nothing was written. "
                            "(EFileBackupLeft)\n");
    EXPECT_TRUE(ReadBytes(file) == left);
}

INSTANTIATE_TEST_SUITE_P(
    Instants, Killed,
    ::testing::Values(TKillRow{"InPlaceWithTheBackupMade", true, "backup-made", lOld},
                      TKillRow{"InPlaceHalfWayThrough", true, "overwriting", lMixed},
                      TKillRow{"InPlaceWithTheNewContentSynced", true, "new-synced", lNew},
                      TKillRow{"ByRenameWhenHeld", false, "held", lOld},
                      TKillRow{"ByRenameWithTheContentWritten", false, "temp-written", lOld}),
    [](const auto& info) { return std::string(info.param.Name); });

// The file out.ini of the large source in dir, with a second name when the
// save is to go in place.
QString LargeFileIn(const QString& dir, bool inPlace) {
    const QString file = dir + QStringLiteral("/out.ini");
    WriteBytes(file, LargeFile().Old);
    if (inPlace) {
        EXPECT_EQ(::link(Native(file).constData(), Native(dir + "/other.ini").constData()), 0);
    }
    return file;
}

// SIGKILL from outside, at moments spread over a whole run: fractions of the
// time a run that is not killed takes.
TEST(KilledFromOutside, AtAnyMomentLeavesTheOldFileTheNewOneOrTheOldInItsBackup) {
    for (const bool inPlace : {false, true}) {
        QElapsedTimer clock;
        {
            TempDir folder;
            const QString file = LargeFileIn(folder.Path(), inPlace);
            clock.start();
            ASSERT_EQ(Save(file).ExitCode, 0);
        }
        const qint64 wholeMs = clock.elapsed();
        for (const int percent : {20, 40, 60, 80, 95}) {
            TempDir folder;
            const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
            const QString file = LargeFileIn(dir, inPlace);
            QProcess process;
            process.setWorkingDirectory(dir);
            process.start(Program,
                          {QStringLiteral("--inplace"), QStringLiteral("--SortSections=no"),
                           QStringLiteral("--SortItems=no"), file});
            ASSERT_TRUE(process.waitForStarted());
            if (!process.waitForFinished(int(wholeMs * percent / 100))) {
                ::kill(pid_t(process.processId()), SIGKILL);
                ASSERT_TRUE(process.waitForFinished(120000));
            }

            const QByteArray left = ReadBytes(file);
            const QString backup = dir + u'/' + BackupName;
            const bool whole = left == LargeFile().Old || left == LargeFile().New;
            EXPECT_TRUE(whole ||
                        (QFileInfo::exists(backup) && ReadBytes(backup) == LargeFile().Old))
                << "in place " << inPlace << ", killed at " << percent << "% of " << wholeMs
                << " ms: " << left.size() << " bytes left, beside it "
                << Names(dir).join(u' ').toStdString();
            QStringList names = Names(dir);
            names.removeOne(BackupName);
            QStringList expected{QStringLiteral("out.ini")};
            if (inPlace)
                expected.prepend(QStringLiteral("other.ini"));
            EXPECT_EQ(names, expected) << "in place " << inPlace << ", killed at " << percent
                                       << "% of " << wholeMs << " ms";
        }
    }
}

} // namespace
