// The batch program saving over files of every kind, as root and as an
// ordinary user, and reading sources that are no plain files. A save keeps
// the destination what it was (link or file, mode, owner, group, ACL,
// extended attributes, hard links), refuses what the user may not write,
// and leaves nothing beside it.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <ostream>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What a prepared destination holds before the save. It differs from NewBytes(), so a run that
// wrote nothing cannot pass for a successful one.
const QByteArray OldBytes = "[Old]\r\nkept=1\r\n";

// The expected result is that of the alpha-alpha fixture, because the saving runs pass only a
// source and a destination and no sort options.
QByteArray NewBytes() {
    return ReadBytes(FixturePath(QStringLiteral("e2e/expected-alpha-alpha.ini")));
}

QString SourceFixture() {
    return FixturePath(QStringLiteral("e2e/source.ini"));
}

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// getpwnam() returns a pointer to storage that the next lookup may overwrite, so the number is
// copied out at once. Without an account of that name 65534 is used.
uid_t NobodyUid() {
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_uid : 65534;
}

gid_t NobodyGid() {
    const passwd* user = ::getpwnam("nobody");
    return user ? user->pw_gid : 65534;
}

// What a save must keep of a file, seen through the name it is saved under.
struct TFileState {
    // Tells whether something is found once links are followed. A dangling link therefore has
    // IsLink true and Exists false, and the fields from Bytes on keep their defaults.
    bool Exists = false;
    bool IsLink = false;
    // The absolute path QFile::symLinkTarget() gives, not the text stored in the link: a link made
    // with "second.ini" shows here as the full path in its folder.
    QByteArray LinkTarget;
    QByteArray Bytes;
    // The permission bits with set-user-id, set-group-id and sticky, without the file type. Like
    // the owner, link count and inode, it describes the file where the links end.
    mode_t Mode = 0;
    uid_t Uid = 0;
    gid_t Gid = 0;
    nlink_t Links = 0;
    ino_t Inode = 0;
    QMap<QByteArray, QByteArray> Attributes; // ACLs among them
};

// Follows links, as listxattr() and getxattr() do, so the attributes are those of the target. A
// file without attributes and a failed listing both give an empty map.
QMap<QByteArray, QByteArray> AttributesOf(const QByteArray& path) {
    QMap<QByteArray, QByteArray> attributes;
    // 65536 bytes is the most Linux hands out for a list of names, and also for a single value, so
    // one call each is enough and no size has to be asked for first.
    QByteArray names(65536, '\0');
    const ssize_t size = ::listxattr(path.constData(), names.data(), std::size_t(names.size()));
    if (size <= 0)
        return attributes;
    // The kernel ends each name with a NUL, so "user.a\0user.b\0" splits into two names and an
    // empty last piece, which is skipped below.
    for (const QByteArray& name : names.left(size).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(65536, '\0');
        const ssize_t got =
            ::getxattr(path.constData(), name.constData(), value.data(), std::size_t(value.size()));
        // A failed read returns -1, which is raised to 0. The name is then still recorded, with an
        // empty value, so a lost attribute shows as a missing key.
        attributes.insert(name, value.left(qMax<ssize_t>(got, 0)));
    }
    return attributes;
}

// Asks twice: lstat() for the name itself, then stat() for what it leads to. If the second call
// fails the state returned still says that the name is a link and where it points.
TFileState StateOf(const QString& path) {
    TFileState state;
    const QByteArray native = Native(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return state;
    state.IsLink = S_ISLNK(st.st_mode);
    if (state.IsLink)
        state.LinkTarget = QFile::encodeName(QFile::symLinkTarget(path));
    if (::stat(native.constData(), &st) != 0)
        return state;
    state.Exists = true;
    if (S_ISREG(st.st_mode))
        state.Bytes = ReadBytes(path); // a device may never end
    // The mask drops the file type: a regular file's 0100640 becomes 0640, while 07754 keeps its
    // three special bits.
    state.Mode = st.st_mode & 07777;
    state.Uid = st.st_uid;
    state.Gid = st.st_gid;
    state.Links = st.st_nlink;
    state.Inode = st.st_ino;
    state.Attributes = AttributesOf(native);
    return state;
}

// Everything in the folder: names, link targets and bytes.
QMap<QString, QByteArray> Snapshot(const QString& dir) {
    // Covers one level only; what lies in a subfolder is not seen. QMap keeps the names sorted, so
    // keys() can be compared with a sorted list.
    QMap<QString, QByteArray> entries;
    for (const QFileInfo& info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot)) {
        // Links are tested first because isDir() looks through them, and because a dangling link
        // has no bytes to read.
        entries.insert(info.fileName(), info.isSymLink()
                                            ? "-> " + QFile::encodeName(info.symLinkTarget())
                                        : info.isDir() ? QByteArray("<folder>")
                                                       : ReadBytes(info.filePath()));
    }
    return entries;
}

// The path goes last on the command line, and command must hold at least the program's name. A
// failed assertion here leaves only this helper; the test that called it is marked as failed but
// goes on.
void Run(const QStringList& command, const QString& path) {
    QProcess process;
    process.start(command.first(), command.mid(1) << path);
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0)
        << command.join(' ').toStdString() << ": " << process.readAllStandardError().toStdString();
}

// With flags 0 the attribute is created or replaced. An empty value is allowed and gives an
// attribute of length zero, which is not the same as none.
void SetAttribute(const QString& path, const char* name, const QByteArray& value) {
    ASSERT_EQ(
        ::setxattr(Native(path).constData(), name, value.constData(), std::size_t(value.size()), 0),
        0)
        << name << ": " << std::strerror(errno);
}

// lchown() changes a link itself and not its target. The rows with planted links depend on this:
// the link goes to nobody while the file behind it keeps its owner.
void Own(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::lchown(Native(path).constData(), uid, gid), 0) << std::strerror(errno);
}

// chmod() follows links and ignores the umask, so the mode arrives exactly as given. Do not use it
// on a dangling link.
void Mode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(Native(path).constData(), mode), 0) << std::strerror(errno);
}

// The target is stored as written and need not exist. A relative one is resolved from the folder
// of the link.
void Link(const QString& target, const QString& link) {
    ASSERT_EQ(::symlink(Native(target).constData(), Native(link).constData()), 0);
}

// ---- Running the program -----------------------------------------------------------

enum TUser {
    uRoot,   // whoever runs the tests (root in CI)
    uNobody, // the account nobody, through setpriv
};

// Runs the program as user in dir; what the terminal run of ProgramRun does,
// with a runtime folder that user owns.
TRun RunAs(TUser user, const QStringList& arguments, const QString& dir,
           const QString& lang = QStringLiteral("C")) {
    // Lives until RunProgram() has returned, so the folder is there for the whole run.
    TempDir runtime;
    // The folder was made by the user running the tests; without the change of owner the program,
    // running as nobody, would not own its runtime folder.
    if (user == uNobody)
        Own(runtime.Path(), NobodyUid(), NobodyGid());
    TRunSetup setup;
    setup.WorkingDir = dir;
    setup.RuntimeDir = runtime.Path();
    setup.Lang = lang;
    // Two minutes, since some sources are read up to 2048 MiB before the program gives up.
    setup.TimeoutMs = 120000;
    if (user == uRoot)
        return RunProgram(arguments, setup);
    // setpriv becomes the executable and the program one of its arguments. The "--" ends setpriv's
    // own options, so that options meant for the program are not taken by it.
    setup.Executable = QStringLiteral("setpriv");
    return RunProgram(QStringList{QStringLiteral("--reuid=nobody"),
                                  QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), QStringLiteral("--"), Program} +
                          arguments,
                      setup);
}

// Why a row cannot run on this machine; empty when it can.
QString MissingFor(TUser user, bool needsSetfacl) {
    // Only root can change to another user, so this is asked before looking for the tool. The
    // first obstacle found is the one reported as the reason for the skip.
    if (user == uNobody && ::geteuid() != 0)
        return QStringLiteral("running the program as nobody needs root");
    if (user == uNobody && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        return QStringLiteral("setpriv (util-linux) is missing");
    if (needsSetfacl && QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        return QStringLiteral("setfacl (Debian package acl) is missing");
    return QString();
}

// ---- Saving over files of every kind ---------------------------------------------

// The folder of a row: {dir}, made accessible to nobody, the destination in it.
struct TFolder {
    // Canonical, because the messages are compared literally with this path in them.
    QString Dir;
    QString Out;
    QString File(const QString& name) const { return Dir + u'/' + name; }
};

// What must hold of the destination after a successful save.
enum TKeep {
    kRenamed, // all it was, the bytes aside, by a new file renamed over it (another inode)
    kInPlace, // the same, by writing the very file (the same inode)
    kNewFile, // it is made anew where the links end: check by the row
    kDevice,  // not a file: nothing to read back
};

// The rows fill these fields by position. A row that sets a late field such as BackedUp must also
// write out those before it, which is why some repeat the defaults.
struct TSaveRow {
    const char* Name;
    // Runs before the state and the folder are recorded, so all it creates counts as having been
    // there.
    std::function<void(const TFolder&)> Prepare;
    TUser User = uRoot;
    // May contain {out}, and has no line break at its end: the test adds one. With a message set,
    // Keep and Check are not looked at.
    QString Message = QString(); // the failure on standard error; empty: success
    TKeep Keep = kRenamed;
    std::function<void(const TFolder&)> Check = nullptr; // more checks after a success
    bool NeedsSetfacl = false;
    // {dir} is replaced by the row's folder. A path without it, such as /dev/null, is used as it
    // is and lies outside the snapshots.
    QString Destination = QStringLiteral("{dir}/out.ini");
    QString Lang = QStringLiteral("C");
    bool BackedUp = false; // written in place with the old content kept beside it meanwhile
};

// What a save in place prints before it overwrites the file.
QString InPlaceNotice(const QString& out) {
    // For /t/save/out.ini the kept file is /t/save/.out.ini.jx-old. The three values go into one
    // arg() call, so a "%2" within a path is not replaced in its turn. The line break is part of
    // the text here.
    return QStringLiteral("Saving \"%1\" in place: its old content is kept in \"%2/.%3.jx-old\" "
                          "until the new content is written.\n")
        .arg(out, QFileInfo(out).absolutePath(), QFileInfo(out).fileName());
}

// GoogleTest finds this by its name and prints the row's name instead of the raw bytes of the
// struct.
void PrintTo(const TSaveRow& row, std::ostream* os) {
    *os << row.Name;
}

class Saves : public ::testing::TestWithParam<TSaveRow> {};

// Prepares the folder, records it, runs the program and records it again. A row with a message
// must leave names, link targets and bytes unchanged; the others are checked for what their Keep
// value promises, then by their own Check.
TEST_P(Saves, KeepTheFileWhatItWasOrRefuseAndLeaveNothingBehind) {
    const TSaveRow& row = GetParam();
    const QString missing = MissingFor(row.User, row.NeedsSetfacl);
    if (!missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    // The program inherits the umask, and a new file's mode depends on it: 0666 without 022 is
    // 0644, the mode the rows for new files expect. The old value is put back right after the run.
    const mode_t umaskBefore = ::umask(022);
    TempDir root;
    TFolder folder;
    // A folder inside the temporary one, so that a row can change the mode or owner of its files'
    // folder without touching the outer one.
    folder.Dir = QFileInfo(root.Path()).canonicalFilePath() + QStringLiteral("/save");
    ASSERT_TRUE(QDir().mkdir(folder.Dir));
    Mode(folder.Dir, 0777);
    // To reach the inner folder, nobody must be able to pass through this one.
    Mode(root.Path(), 0755);
    folder.Out = QString(row.Destination).replace(QStringLiteral("{dir}"), folder.Dir);
    // Comes after the modes are set, since some rows replace 0777 by 01777 or 0755.
    row.Prepare(folder);
    const TFileState before = StateOf(folder.Out);
    const QMap<QString, QByteArray> filesBefore = Snapshot(folder.Dir);

    // Only the run uses the row's user; preparing and checking are done by the user of the tests,
    // who may also read files closed to nobody.
    const TRun run = RunAs(row.User, {SourceFixture(), folder.Out}, folder.Dir, row.Lang);
    ::umask(umaskBefore);

    const TFileState after = StateOf(folder.Out);
    const QMap<QString, QByteArray> filesAfter = Snapshot(folder.Dir);
    EXPECT_EQ(run.Out, QString());
    if (!row.Message.isEmpty()) {
        EXPECT_EQ(run.ExitCode, 1);
        // The whole of standard error is compared, so a further line, such as the notice of a save
        // in place, would fail a refused row.
        EXPECT_EQ(run.Err,
                  QString(row.Message).replace(QStringLiteral("{out}"), folder.Out) + u'\n');
        EXPECT_TRUE(filesAfter == filesBefore) << "the folder changed";
        return;
    }
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, row.BackedUp ? InPlaceNotice(folder.Out) : QString());
    // Reading back a device would tell nothing: /dev/null is empty whatever was written to it.
    if (row.Keep != kDevice) {
        EXPECT_TRUE(after.Bytes == NewBytes()) << after.Bytes.left(80).toStdString();
    }
    // New files and devices are left out, as they have no earlier state that must be kept.
    if (row.Keep == kRenamed || row.Keep == kInPlace) {
        EXPECT_EQ(after.IsLink, before.IsLink);
        EXPECT_EQ(after.LinkTarget, before.LinkTarget);
        EXPECT_EQ(after.Mode, before.Mode) << std::oct << after.Mode << " " << before.Mode;
        EXPECT_EQ(after.Uid, before.Uid);
        EXPECT_EQ(after.Gid, before.Gid);
        EXPECT_EQ(after.Links, before.Links);
        EXPECT_TRUE(after.Attributes == before.Attributes)
            << "attributes after: "
            << QByteArrayList(after.Attributes.keys()).join(' ').toStdString();
    }
    // The inode tells the two ways of saving apart: writing into the file keeps it, while a new
    // file made beside the old one has to have another.
    if (row.Keep == kInPlace) {
        EXPECT_EQ(after.Inode, before.Inode) << "saved by a rename";
    }
    if (row.Keep == kRenamed) {
        EXPECT_NE(after.Inode, before.Inode) << "saved in place";
    }
    // Only the destination changed: nothing left beside it.
    QStringList names = filesAfter.keys();
    if (!filesBefore.contains(QFileInfo(folder.Out).fileName()) &&
        QFileInfo(folder.Out).absolutePath() == folder.Dir)
        names.removeOne(QFileInfo(folder.Out).fileName());
    // Most rows give no function, and an empty std::function tests false.
    if (row.Check)
        row.Check(folder);
    if (row.Keep == kRenamed || row.Keep == kInPlace) {
        EXPECT_EQ(names, filesBefore.keys());
    }
}

// A file holding the old bytes, with the mode given.
std::function<void(const TFolder&)> OldFile(mode_t mode, uid_t uid = 0, gid_t gid = 0) {
    // Copies the mode and ids into the function, because it is called long after OldFile() has
    // returned.
    return [=](const TFolder& folder) {
        WriteBytes(folder.Out, OldBytes);
        // The owner is set before the mode, since changing the owner can clear the set-user-id and
        // set-group-id bits. In the other order 07754 would not arrive whole.
        Own(folder.Out, uid, gid);
        Mode(folder.Out, mode);
    };
}

// The link is named twice because {out} is itself the link that is refused.
const QString LinkRefusedMessage = QStringLiteral(
    "Exception: Cannot create file \"{out}\": the symbolic link \"{out}\" belongs to another user "
    "in a folder that others may write, and is not followed. (EFCreateError)");

// A sticky folder others may write, the link out.ini in it to a file only root may read.
void OwnLinkInStickyFolder(const TFolder& folder) {
    // The link made here belongs to the user running the tests, who also owns the folder; the row
    // that uses it unchanged expects the link to be followed. The planted variant gives the link
    // away afterwards.
    Mode(folder.Dir, 01777);
    WriteBytes(folder.File("secret.ini"), OldBytes);
    Mode(folder.File("secret.ini"), 0600);
    Link("secret.ini", folder.Out);
}

const QString RefusedMessage =
    QStringLiteral("Exception: Cannot create file \"{out}\". Permission denied (EFCreateError)");

INSTANTIATE_TEST_SUITE_P(
    Table, Saves,
    ::testing::Values(
        TSaveRow{"NewFile", [](const TFolder&) {}, uRoot, QString(), kNewFile,
                 [](const TFolder& folder) {
                     // 0666 without the umask 022 set by the test.
                     EXPECT_EQ(StateOf(folder.Out).Mode, mode_t(0644));
                     EXPECT_EQ(Snapshot(folder.Dir).keys(), QStringList{"out.ini"});
                 }},
        TSaveRow{"ModeOwnerAndGroupOfAnotherUser", OldFile(0640, NobodyUid(), NobodyGid())},
        TSaveRow{"GroupOfAnotherUserAlone", OldFile(0640, 0, NobodyGid())},
        TSaveRow{"SetIdAndStickyBits", OldFile(07754)},
        TSaveRow{"ExtendedAttributesWithValues",
                 [](const TFolder& folder) {
                     OldFile(0600)(folder);
                     SetAttribute(folder.Out, "user.origin", "kept");
                     SetAttribute(folder.Out, "user.note", "two words");
                 }},
        TSaveRow{"ExtendedAttributes",
                 [](const TFolder& folder) {
                     OldFile(0600)(folder);
                     SetAttribute(folder.Out, "user.origin", "kept");
                     // An attribute of length zero is easily lost in copying. The comparison
                     // notices, because the name would be missing from the map.
                     SetAttribute(folder.Out, "user.empty", "");
                 }},
        TSaveRow{"AclThatKeepsTheGroupFromWriting",
                 [](const TFolder& folder) {
                     OldFile(0660)(folder);
                     // With an ACL the group bits of the mode show the mask, so 0660 now reads as
                     // 0640. The group's own entry is still rw-, cut down to r-- by the mask, and
                     // a save that restored the mode but not the ACL would lose that.
                     Run({"setfacl", "-m", "u:nobody:r--,m::r--"}, folder.Out);
                 },
                 uRoot, QString(), kRenamed, nullptr, true},
        TSaveRow{"NoAclTakenFromTheFolder",
                 [](const TFolder& folder) {
                     OldFile(0600)(folder);
                     // The default ACL is set after the file was made, so the old file has none of
                     // it. A new file created in the folder inherits it, and must be rid of it
                     // before it takes the old one's place.
                     Run({"setfacl", "-d", "-m", "g::rwx,o::rw-,u:nobody:rwx"}, folder.Dir);
                 },
                 uRoot, QString(), kRenamed, nullptr, true},
        TSaveRow{"OneOfTwoHardLinks",
                 [](const TFolder& folder) {
                     OldFile(0644)(folder);
                     // A rename would give out.ini a new inode and leave other.ini with the old
                     // bytes, so this save has to write into the file.
                     ASSERT_EQ(::link(Native(folder.Out).constData(),
                                      Native(folder.File("other.ini")).constData()),
                               0);
                 },
                 uRoot, QString(), kInPlace,
                 [](const TFolder& folder) {
                     EXPECT_EQ(StateOf(folder.File("other.ini")).Inode, StateOf(folder.Out).Inode);
                 },
                 false, QStringLiteral("{dir}/out.ini"), QStringLiteral("C"), true},
        TSaveRow{"LinkToAFile",
                 [](const TFolder& folder) {
                     WriteBytes(folder.File("target.ini"), OldBytes);
                     // An unusual mode, so that a target made anew with the default 0644 would be
                     // noticed.
                     Mode(folder.File("target.ini"), 0604);
                     Link("target.ini", folder.Out);
                 }},
        // Resolved against the link's folder, not the working folder.
        TSaveRow{"RelativeLinkInAnotherFolder",
                 [](const TFolder& folder) {
                     ASSERT_TRUE(QDir(folder.Dir).mkdir(QStringLiteral("links")));
                     WriteBytes(folder.File("target.ini"), OldBytes);
                     // From links/ this leads to target.ini in the row's folder. Resolved from the
                     // working folder, which is the row's folder, it would lead one level too
                     // high, and the check below looks there.
                     Link("../target.ini", folder.File("links/out.ini"));
                 },
                 uRoot, QString(), kRenamed,
                 [](const TFolder& folder) {
                     EXPECT_TRUE(ReadBytes(folder.File("target.ini")) == NewBytes());
                     EXPECT_FALSE(QFileInfo::exists(folder.File("../target.ini")));
                 },
                 false, QStringLiteral("{dir}/links/out.ini")},
        // A sticky folder others may write: only links of the caller or the
        // folder's owner are followed.
        TSaveRow{"OwnLinkInAStickyFolder", OwnLinkInStickyFolder},
        TSaveRow{"LinkPlantedInAStickyFolder",
                 [](const TFolder& folder) {
                     OwnLinkInStickyFolder(folder);
                     // Only the link changes hands; secret.ini stays with its owner, and its bytes
                     // must be untouched after the refusal.
                     Own(folder.Out, NobodyUid(), NobodyGid());
                 },
                 uRoot, LinkRefusedMessage},
        TSaveRow{"DanglingLinkPlantedInAStickyFolder",
                 [](const TFolder& folder) {
                     Mode(folder.Dir, 01777);
                     // Nothing exists at the target, so following the link would create made.ini.
                     // The refused row notices this as a new name in the folder.
                     Link(folder.File("made.ini"), folder.Out);
                     Own(folder.Out, NobodyUid(), NobodyGid());
                 },
                 uRoot, LinkRefusedMessage},
        TSaveRow{"DanglingLinksAndTheFileTheyEndAt",
                 [](const TFolder& folder) {
                     Link("second.ini", folder.Out);
                     // A chain of two: out.ini leads by a relative link to second.ini, and that by
                     // an absolute one to made.ini, which does not exist yet.
                     Link(folder.File("made.ini"), folder.File("second.ini"));
                 },
                 uRoot, QString(), kNewFile,
                 [](const TFolder& folder) {
                     // The first link must still be a link to the second, rather than having been
                     // replaced by the new file.
                     EXPECT_EQ(StateOf(folder.Out).LinkTarget, Native(folder.File("second.ini")));
                     const TFileState made = StateOf(folder.File("made.ini"));
                     EXPECT_FALSE(made.IsLink);
                     EXPECT_EQ(made.Mode, mode_t(0644));
                     EXPECT_EQ(Snapshot(folder.Dir).keys(),
                               (QStringList{"made.ini", "out.ini", "second.ini"}));
                 }},
        TSaveRow{"NameOf255Bytes", OldFile(0640), uRoot, QString(), kRenamed, nullptr, false,
                 "{dir}/" + QString(255, u'n')},
        TSaveRow{"NameOf248Bytes", [](const TFolder&) {}, uRoot, QString(), kNewFile,
                 [](const TFolder& folder) {
                     // A name of 248 bytes leaves 7 before the usual limit of 255, so little can
                     // be added to it for a temporary file. The destination must be the one name
                     // in the folder afterwards.
                     EXPECT_EQ(Snapshot(folder.Dir).keys(), QStringList{QString(248, u'n')});
                 },
                 false, "{dir}/" + QString(248, u'n')},
        TSaveRow{"ADevice", [](const TFolder&) {}, uRoot, QString(), kDevice,
                 [](const TFolder&) {
                     // The snapshots do not cover /dev, so leftovers beside the device are looked
                     // for here. The name begins with a dot and is listed only with QDir::Hidden.
                     EXPECT_TRUE(QDir(QStringLiteral("/dev"))
                                     .entryList({QStringLiteral(".null.*")},
                                                QDir::Hidden | QDir::System | QDir::Files)
                                     .isEmpty());
                 },
                 false, QStringLiteral("/dev/null")},
        // Another user's file this user may write, a folder this user may not write
        TSaveRow{"AnotherOwnersWritableFile", OldFile(0666), uNobody, QString(), kInPlace, nullptr,
                 false, QStringLiteral("{dir}/out.ini"), QStringLiteral("C"), true},
        TSaveRow{"OwnFileInAFolderThatIsNotWritable",
                 [](const TFolder& folder) {
                     OldFile(0644, NobodyUid(), NobodyGid())(folder);
                     // Nobody may write the file but can create no name beside it. That rules out
                     // a rename as well as a kept copy, so the row expects a save in place without
                     // the notice.
                     Mode(folder.Dir, 0755);
                 },
                 uNobody, QString(), kInPlace},
        // Refused
        TSaveRow{"OwnFileWithoutWritePermission", OldFile(0444, NobodyUid(), NobodyGid()), uNobody,
                 RefusedMessage},
        TSaveRow{"AnotherOwnersFileWithoutWritePermission", OldFile(0644), uNobody, RefusedMessage},
        TSaveRow{"RefusedInGerman", OldFile(0444, NobodyUid(), NobodyGid()), uNobody,
                 QStringLiteral("Exception: Die Datei \"{out}\" kann nicht erstellt werden. "
                                "Zugriff verweigert (EFCreateError)"),
                 kRenamed, nullptr, false, QStringLiteral("{dir}/out.ini"), QStringLiteral("de")},
        TSaveRow{"NewFileInAFolderThatIsNotWritable",
                 [](const TFolder& folder) { Mode(folder.Dir, 0755); }, uNobody, RefusedMessage},
        TSaveRow{"LoopOfLinks",
                 [](const TFolder& folder) {
                     Link("loop.ini", folder.Out);
                     // Each link leads to the other, so resolving them never ends at a file and
                     // the system reports too many levels.
                     Link("out.ini", folder.File("loop.ini"));
                 },
                 uRoot,
                 QStringLiteral("Exception: Cannot create file \"{out}\". Too many levels of "
                                "symbolic links (EFCreateError)")},
        TSaveRow{"AFullDevice", [](const TFolder&) {}, uRoot,
                 QStringLiteral("Exception: Cannot write file \"{out}\". No space left on device "
                                "(EWriteError)"),
                 kRenamed, nullptr, false, QStringLiteral("/dev/full")}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Sources that are no plain files --------------------------------------------

// Writes bytes into the pipe at path, then more (none: stop) until the
// reader closes it; Join() ends it also when no reader came.
class TPipeFeeder {
public:
    // The thread gets its own copies of the path and the bytes. It starts at once, and its open()
    // waits until a reader opens the pipe, so the feeder can be created before the program is
    // started.
    TPipeFeeder(const QString& path, QByteArray bytes, QByteArray more)
        : FPath(Native(path))
        , FThread([path = FPath, bytes, more] {
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            // Zero bytes written count as success here, so an empty first part does not stop the
            // thread from going on to the second.
            bool open = ::write(fd, bytes.constData(), std::size_t(bytes.size())) >= 0;
            // Ends when the reader has closed the pipe and write() fails. That needs SIGPIPE to be
            // ignored, as the fixture arranges; otherwise the signal would end the test program.
            while (open && !more.isEmpty())
                open = ::write(fd, more.constData(), std::size_t(more.size())) > 0;
            ::close(fd);
        }) {}
    ~TPipeFeeder() { Join(); }
    void Join() {
        // Makes a second call harmless: the tests call Join() themselves, and the destructor calls
        // it again.
        if (!FThread.joinable())
            return;
        // A reader for a moment: a writer still waiting for one goes on, and stops.
        const int fd = ::open(FPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        // To be called once the run is over. While the program still reads, an endless feeder
        // would keep this waiting.
        FThread.join();
    }

private:
    // Must stay declared before FThread: members are initialized in this order, and the thread's
    // function copies the path.
    QByteArray FPath;
    std::thread FThread;
};

class Sources : public ::testing::Test {
protected:
    void SetUp() override {
        // Writing to a pipe whose reader has gone then returns an error instead of ending the
        // process. TearDown() restores the handler.
        FPreviousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        FDir = QFileInfo(FFolder.Path()).canonicalFilePath();
        FOut = FDir + QStringLiteral("/out.ini");
    }
    void TearDown() override { std::signal(SIGPIPE, FPreviousPipeHandler); }

    QString Pipe() const {
        const QString path = FDir + QStringLiteral("/source.ini");
        // EXPECT rather than ASSERT, because an ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_EQ(::mkfifo(Native(path).constData(), 0600), 0);
        return path;
    }
    // A run of executable (a shell, a wrapper) that starts the program itself.
    TRunSetup SetupFor(const QString& executable) const {
        // The arguments passed along with this setup are those of the shell or wrapper, so the
        // caller has to place Program among them.
        TRunSetup setup;
        setup.Executable = executable;
        setup.RuntimeDir = FDir;
        setup.TimeoutMs = 120000;
        return setup;
    }
    // A failed run: exit code 1, the message, no destination.
    void ExpectRefused(const TRun& run, const QString& message) const {
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Err, message + u'\n');
        EXPECT_FALSE(QFileInfo::exists(FOut));
    }

    TempDir FFolder;
    QString FDir;
    QString FOut;
    void (*FPreviousPipeHandler)(int) = nullptr;
};

TEST_F(Sources, APipeIsReadToItsEnd) {
    const QString pipe = Pipe();
    // With nothing more to send the thread closes the pipe after the fixture's bytes, and this is
    // the end of file the program waits for.
    TPipeFeeder feeder(pipe, ReadBytes(SourceFixture()), QByteArray());
    const TRun run = RunAs(uRoot, {pipe, FOut}, FDir);
    feeder.Join();
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(ReadBytes(FOut) == NewBytes());
}

TEST_F(Sources, AProcessSubstitutionIsReadToItsEnd) {
    if (QStandardPaths::findExecutable(QStringLiteral("bash")).isEmpty())
        GTEST_SKIP() << "bash is missing";
    // After -c and the script, bash takes the next argument as $0, here the program. The <(...)
    // hands it a path to a pipe filled by cat; plain sh need not know this form, hence the check
    // for bash.
    const TRun run =
        RunProgram({QStringLiteral("-c"), QStringLiteral("\"$0\" <(cat \"$1\") \"$2\""), Program,
                    SourceFixture(), FOut},
                   SetupFor(QStringLiteral("bash")));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(ReadBytes(FOut) == NewBytes());
}

// A NUL ends the reading at once: neither device is read on. (Random bytes
// that begin like a byte-order mark fail as text of that encoding before.)
TEST_F(Sources, DevicesWithoutEndStopAtTheirFirstNul) {
    ExpectRefused(RunAs(uRoot, {QStringLiteral("/dev/zero"), FOut}, FDir),
                  QStringLiteral("Exception: File \"/dev/zero\" contains NUL characters (line 1) "
                                 "and may be UTF-16 without a byte-order mark. (EEncodingError)"));
    // The bytes differ from run to run, so the message is matched by a pattern. On average one
    // random byte in 256 is NUL, so the reading soon ends, at a line that cannot be foretold.
    const TRun random = RunAs(uRoot, {QStringLiteral("/dev/urandom"), FOut}, FDir);
    EXPECT_EQ(random.ExitCode, 1);
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^Exception: File \"/dev/urandom\" (contains (a NUL "
                           "character|NUL characters)|is marked as (UTF-8|UTF-16) but is not valid "
                           "(UTF-8|UTF-16)) \\(line \\d+\\)( and may be UTF-16 without a "
                           "byte-order mark)?\\. \\(EEncodingError\\)\n$"))
            .match(random.Err)
            .hasMatch())
        << random.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FOut));
}

TEST_F(Sources, AStreamWithoutEndStopsAtTheSizeLimit) {
    const QString pipe = Pipe();
    // Each further write is 4 * 16384 = 65536 bytes of valid lines without a NUL. After some 32768
    // of them the limit of 2048 MiB is reached, and nothing else stops the reading.
    TPipeFeeder feeder(pipe, "[s]\n", QByteArray("k=v\n").repeated(1 << 14));
    const TRun run = RunAs(uRoot, {pipe, FOut}, FDir);
    feeder.Join();
    ExpectRefused(run, "Exception: File \"" + pipe +
                           "\" is too large to be read (the limit is 2048 MiB). (EReadError)");
}

// Standard input as the source follows the same rules as a named stream.
TEST_F(Sources, StandardInputWithoutEndStopsAtItsFirstNulOrTheSizeLimit) {
    const struct {
        const char* script; // $0 the program, $1 the destination
        // The status of the program itself: exec puts it in the place of the shell, and a pipeline
        // ends with the status of its last command. With --check the same failure gives 2 instead
        // of 1.
        int exitCode;
        const char* message;
    } rows[] = {
        {"exec \"$0\" - \"$1\" < /dev/zero", 1,
         "Exception: File \"/dev/stdin\" contains NUL characters (line 1) and may be UTF-16 "
         "without a byte-order mark. (EEncodingError)"},
        {"exec \"$0\" --check - < /dev/zero", 2,
         "Exception: File \"/dev/stdin\" contains NUL characters (line 1) and may be UTF-16 "
         "without a byte-order mark. (EEncodingError)"},
        {"yes k=v | \"$0\" - \"$1\"", 1,
         "Exception: File \"/dev/stdin\" is too large to be read (the limit is 2048 MiB). "
         "(EReadError)"},
    };
    for (const auto& row : rows) {
        const TRun run =
            RunProgram({QStringLiteral("-c"), QString::fromLatin1(row.script), Program, FOut},
                       SetupFor(QStringLiteral("/bin/sh")));
        EXPECT_EQ(run.ExitCode, row.exitCode) << row.script;
        EXPECT_EQ(run.Err, QLatin1String(row.message) + u'\n') << row.script;
        EXPECT_FALSE(QFileInfo::exists(FOut)) << row.script;
    }
}

TEST_F(Sources, AFileOverTheSizeLimitIsNotRead) {
    const QString huge = FDir + QStringLiteral("/huge.ini");
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 2147483649 bytes, one more than 2048 MiB. Growing an empty file leaves a hole, so next to no
    // disk space is used.
    ASSERT_TRUE(file.resize((qint64(1) << 31) + 1)); // sparse
    file.close();
    ExpectRefused(RunAs(uRoot, {huge, FOut}, FDir),
                  "Exception: File \"" + huge +
                      "\" is too large to be read (the limit is 2048 MiB). (EReadError)");
}

// A file of exactly the limit is read, not refused for its size: with less
// memory than it needs, that is what the run reports. (Sparse, so it costs nothing.)
TEST_F(Sources, AFileOfExactlyTheSizeLimitIsRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space leaves a sanitized program no room to start";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is missing";
    const QString limit = FDir + QStringLiteral("/limit.ini");
    QFile file(limit);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Exactly 2147483648 bytes, all of which read as zero. A refusal for size would name the
    // limit, whereas the message expected below speaks of memory.
    ASSERT_TRUE(file.resize(qint64(1) << 31));
    file.close();
    // prlimit starts the program with 800 MiB of address space (838860800 bytes), less than half
    // of what the file needs.
    ExpectRefused(
        RunProgram({QStringLiteral("--as=%1").arg(qint64(800) << 20), Program, limit, FOut},
                   SetupFor(QStringLiteral("prlimit"))),
        "Exception: File \"" + limit +
            "\" is too large to be read: not enough memory. (EReadError)");
}

// With less memory than the stream needs the run ends with a message, not an
// abort. The sanitizers' own reservations need more room than the limit gives.
TEST_F(Sources, AStreamThatDoesNotFitInMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a limit on the address space leaves a sanitized program no room to start";
#endif
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is missing";
    const QString pipe = Pipe();
    // The same endless stream as in the test of the size limit; here the 800 MiB of address space
    // run out long before 2048 MiB are read.
    TPipeFeeder feeder(pipe, "[s]\n", QByteArray("k=v\n").repeated(1 << 14));
    const TRun run =
        RunProgram({QStringLiteral("--as=%1").arg(qint64(800) << 20), Program, pipe, FOut},
                   SetupFor(QStringLiteral("prlimit")));
    feeder.Join();
    EXPECT_EQ(run.ExitCode, 1);
    // Only the end of the output is compared, so other lines may precede the message.
    // ExpectRefused() would demand that it stands alone, which is why its checks are written out
    // here.
    EXPECT_TRUE(run.Err.endsWith("Exception: File \"" + pipe +
                                 "\" is too large to be read: not enough memory. (EReadError)\n"));
    EXPECT_FALSE(QFileInfo::exists(FOut));
}

} // namespace
