#include "platform/rtl/FileReplace.h"

#include "platform/rtl/EndingSignals.h"
#include "platform/rtl/FileErrors.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HeldFile.h"
#include "platform/rtl/RtlTexts.h"
#include "platform/rtl/TestHooks.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- Signals that end a save ----------------------------------------------------

// The one temporary file a save has made and not yet renamed: a handler of
// the ending signals removes it, then lets the signal end the program as it
// would have without the handler. Filled while those signals are held back.
char PendingTemp[PATH_MAX];
volatile std::sig_atomic_t TempIsPending = 0;

extern "C" void RemovePendingTempAndEnd(int signal) {
    if (TempIsPending)
        ::unlink(PendingTemp);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);
    ::raise(signal); // delivered, with the standard action, when the handler returns
}

// While it lives, an ending signal removes the pending temporary file first.
// Signals that are ignored (a run under nohup) stay ignored.
class TSignalGuard {
public:
    TSignalGuard() {
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
            struct sigaction current {};
            ::sigaction(EndingSignals[i], nullptr, &current);
            FInstalled[i] = current.sa_handler == SIG_DFL && !(current.sa_flags & SA_SIGINFO);
            if (!FInstalled[i])
                continue;
            struct sigaction handler {};
            handler.sa_handler = &RemovePendingTempAndEnd;
            sigemptyset(&handler.sa_mask);
            for (const int signal : EndingSignals)
                sigaddset(&handler.sa_mask, signal);
            ::sigaction(EndingSignals[i], &handler, &FBefore[i]);
        }
    }
    TSignalGuard(const TSignalGuard&) = delete;
    TSignalGuard& operator=(const TSignalGuard&) = delete;
    ~TSignalGuard() {
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i) {
            if (FInstalled[i])
                ::sigaction(EndingSignals[i], &FBefore[i], nullptr);
        }
    }

private:
    bool FInstalled[std::size(EndingSignals)] = {};
    struct sigaction FBefore[std::size(EndingSignals)] = {};
};

// ---- Small file helpers -----------------------------------------------------------

// Copies what is left of from, from where it stands, to the current position of to.
bool CopyRest(int from, int to) {
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!WriteAll(to, buffer.data(), got))
            return false;
    }
}

// Copies all of from, from its start, to the current position of to.
bool CopyAll(int from, int to) {
    return ::lseek(from, 0, SEEK_SET) == 0 && CopyRest(from, to);
}

// Closes the descriptor when it goes, unless it was taken.
class TDescriptor {
public:
    explicit TDescriptor(int fd = -1)
        : FFd(fd) {}
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (FFd >= 0)
            ::close(FFd);
    }
    int Get() const { return FFd; }
    void Reset(int fd) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }
    // Closes now; false, with errno set, when closing reports an error.
    bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }

private:
    int FFd;
};

// ---- Where the content goes -------------------------------------------------------

// Whether descriptors of this process can be named, for linkat.
bool DescriptorsHaveNames() {
    static const bool named = ::access("/proc/self/fd", X_OK) == 0;
    return named;
}

QByteArray DescriptorName(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// A temporary file beside a target, removed when it goes unless renamed.
// Where the file system offers it, the file has no name until it is given
// the target's (a kill leaves nothing); elsewhere it has a hidden one.
class TTempFile {
public:
    // Makes one, readable and writable by this user alone when it is to take
    // over an existing file's attributes, else as any new file is made; not
    // open, with errno set, when none can be made. Only an anonymous one when
    // mayName is false (another thread may be saving too: a named one is
    // the one pending file of the process); such a one, named for its rename,
    // is not that pending file: the ending signals are held in every thread
    // then.
    TTempFile(const QByteArray& target, bool secret, bool mayName = true)
        : FTarget(target)
        , FPendingOfProcess(mayName) {
        const mode_t mode = secret ? 0600 : 0666;
        if (DescriptorsHaveNames()) {
            const QByteArray dir = DirectoryOf(target);
            FFd =
                ::open(dir.isEmpty() ? "." : dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
            if (FFd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
                return;
        }
        if (!mayName)
            return;
        const TEndingSignalsBlocked held;
        FFd = OpenNamed(O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        if (FFd >= 0)
            ::close(FFd);
        if (!FPath.isEmpty()) {
            const TEndingSignalsBlocked held;
            ::unlink(FPath.constData());
            if (FPendingOfProcess)
                TempIsPending = 0;
        }
    }

    int Fd() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    // Renames the file to target, which replaces whatever is there; false,
    // with errno set, when that fails.
    bool RenameTo(const QByteArray& target) {
        const TEndingSignalsBlocked held;
        if (!Named())
            return false;
        if (::rename(FPath.constData(), target.constData()) != 0)
            return false;
        FPath.clear();
        if (FPendingOfProcess)
            TempIsPending = 0;
        return true;
    }
    // Gives the file the name target, where nothing may be yet; false, with
    // errno set (EEXIST: something is there), when that fails.
    bool LinkAs(const QByteArray& target) {
        const TEndingSignalsBlocked held;
        if (!FPath.isEmpty())
            return ::link(FPath.constData(), target.constData()) == 0;
        return ::linkat(AT_FDCWD, DescriptorName(FFd).constData(), AT_FDCWD, target.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    }

private:
    // The file under a hidden name beside the target: made now (flags for
    // open), or given to an anonymous file. -1, with errno set, when no name is free.
    int OpenNamed(int flags, mode_t mode) {
        // "." + base + "." + 6 random characters.
        QByteArray prefix = HiddenNameBeside(FTarget, ".XXXXXX");
        prefix.chop(6);
        static const char Letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = prefix;
            for (int i = 0; i < 6; ++i)
                name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
            if (std::size_t(name.size()) >= sizeof PendingTemp) {
                errno = ENAMETOOLONG;
                return -1;
            }
            const int fd = flags != 0 ? ::open(name.constData(), flags, mode)
                                      : ::linkat(AT_FDCWD, DescriptorName(FFd).constData(),
                                                 AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW);
            if (fd >= 0) {
                FPath = name;
                if (FPendingOfProcess) {
                    std::memcpy(PendingTemp, name.constData(), std::size_t(name.size()) + 1);
                    TempIsPending = 1;
                }
                return flags != 0 ? fd : FFd;
            }
            if (errno != EEXIST)
                return -1;
        }
        return -1;
    }
    // Gives an anonymous file its hidden name, for a rename.
    bool Named() { return !FPath.isEmpty() || OpenNamed(0, 0) >= 0; }

    QByteArray FTarget;
    bool FPendingOfProcess;
    int FFd = -1;
    QByteArray FPath;
};

// ---- Keeping what the file was ----------------------------------------------------

// The names in a list of extended attributes as the system hands it out.
std::vector<QByteArray> AttributeNames(const QByteArray& list) {
    std::vector<QByteArray> names;
    for (const QByteArray& name : list.split('\0')) {
        if (!name.isEmpty())
            names.push_back(name);
    }
    return names;
}

// The extended attributes' names of path (none where the file system has
// none); false when they cannot be read.
template <typename TList>
bool ListAttributes(TList list, std::vector<QByteArray>& names) {
    for (;;) {
        const ssize_t size = list(nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        if (size == 0) {
            names.clear();
            return true;
        }
        QByteArray buffer(qsizetype(size), Qt::Uninitialized);
        const ssize_t got = list(buffer.data(), buffer.size());
        if (got < 0 && errno == ERANGE)
            continue; // grew meanwhile
        if (got < 0)
            return false;
        buffer.truncate(got);
        names = AttributeNames(buffer);
        return true;
    }
}

// Gives fd exactly the extended attributes of path (ACLs are some of them):
// copies each, removes those fd was given when it was made.
bool CopyAttributes(const QByteArray& path, int fd) {
    std::vector<QByteArray> names;
    if (!ListAttributes(
            [&](char* list, std::size_t size) {
                return ::llistxattr(path.constData(), list, size);
            },
            names))
        return false;
    for (const QByteArray& name : names) {
        QByteArray value;
        for (;;) {
            const ssize_t size = ::lgetxattr(path.constData(), name.constData(), nullptr, 0);
            if (size < 0)
                return false;
            value.resize(size);
            const ssize_t got =
                ::lgetxattr(path.constData(), name.constData(), value.data(), std::size_t(size));
            if (got >= 0) {
                value.truncate(got);
                break;
            }
            if (errno != ERANGE)
                return false;
        }
        if (::fsetxattr(fd, name.constData(), value.constData(), std::size_t(value.size()), 0) != 0)
            return false;
    }
    std::vector<QByteArray> given;
    if (!ListAttributes([fd](char* list, std::size_t size) { return ::flistxattr(fd, list, size); },
                        given))
        return false;
    for (const QByteArray& name : given) {
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::fremovexattr(fd, name.constData()) != 0)
            return false;
    }
    return true;
}

// Gives the temporary file fd the owner, group, attributes and mode of the
// target; false where this user cannot.
bool TakeOverAttributes(const TLinkEnd& target, int fd) {
    struct stat made {};
    if (::fstat(fd, &made) != 0)
        return false;
    const struct stat& old = target.Status;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return false;
    // The mode last: an ACL set sets the group bits, a change of owner clears
    // the set-user-ID and set-group-ID bits.
    if (!CopyAttributes(target.Path, fd) || ::fchmod(fd, old.st_mode & 07777) != 0)
        return false;
    // The system may quietly refuse a bit (set-group-ID outside the group).
    return ::fstat(fd, &made) == 0 && (made.st_mode & 07777) == (old.st_mode & 07777);
}

// ---- Writing in place ----------------------------------------------------------------

// Content made in memory, for writing in place.
int MakeStagingFile() {
    const int fd = ::memfd_create("jx-save", MFD_CLOEXEC);
    if (fd >= 0 || errno != ENOSYS)
        return fd;
    return ::open(QFile::encodeName(QDir::tempPath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC,
                  0600);
}

bool OpenForReading(int fd) {
    return (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_WRONLY;
}

void SyncFolderOf(const QByteArray& path) {
    const QByteArray dir = DirectoryOf(path);
    TDescriptor folder(
        ::open(dir.isEmpty() ? "." : dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0)
        static_cast<void>(::fsync(folder.Get()));
}

void Notice(const QString& text) {
    const QByteArray bytes = (text + u'\n').toLocal8Bit();
    static_cast<void>(WriteAll(STDERR_FILENO, bytes.constData(), bytes.size()));
}

// The old content of a file written in place, kept complete and synced
// beside it under the name the run prints, until the new content is synced.
class TBackup {
public:
    // Copies what fd holds; keeps nothing (Path() empty) where the folder
    // allows no file beside it or this user may not read the file. Raises
    // when the copy cannot be made.
    TBackup(const THeldFile& target, int fd) {
        if (!OpenForReading(fd))
            return;
        const QByteArray path = target.BackupPath();
        TTempFile copy(path, true);
        if (!copy.IsOpen()) {
            if (errno == EACCES || errno == EPERM || errno == EROFS)
                return;
            RaiseWriteError(target.FullPath(), errno);
        }
        if (!CopyAll(fd, copy.Fd()) || ::fsync(copy.Fd()) != 0 || !copy.LinkAs(path))
            RaiseWriteError(target.FullPath(), errno);
        SyncFolderOf(path);
        FPath = path;
        Notice(Format(RtlText(QStringLiteral("Saving \"%s\" in place: its old content is kept "
                                             "in \"%s\" until the new content is written.")),
                      {target.FullPath(), QFile::decodeName(path)}));
        AtTestInstant("backup-made");
    }
    TBackup(const TBackup&) = delete;
    TBackup& operator=(const TBackup&) = delete;

    const QByteArray& Path() const { return FPath; }
    // Puts the old content back into fd, size bytes; true when that worked.
    bool RestoreInto(int fd, off_t size) const {
        TDescriptor copy(::open(FPath.constData(), O_RDONLY | O_CLOEXEC));
        return copy.Get() >= 0 && ::lseek(fd, 0, SEEK_SET) == 0 && CopyAll(copy.Get(), fd) &&
               ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    }
    void Remove() const {
        if (!FPath.isEmpty())
            ::unlink(FPath.constData());
    }

private:
    QByteArray FPath;
};

// A descriptor of the file held, open for writing (and reading, where this
// user may): the file itself, not what its name leads to now.
int WritableFd(const THeldFile& target, TDescriptor& opened) {
    if (target.Fd() >= 0 && !OpenForReading(target.Fd()))
        return target.Fd();
    opened.Reset(::open(target.End().Path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (opened.Get() < 0 && errno == EACCES)
        opened.Reset(::open(target.End().Path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (opened.Get() < 0 || ::fstat(opened.Get(), &st) != 0)
        RaiseCreateError(target.FullPath(), errno);
    if (st.st_dev != target.End().Status.st_dev || st.st_ino != target.End().Status.st_ino)
        RaiseFileChanged(target.FullPath());
    return opened.Get();
}

// Writes the content of staging over what is not a regular file (a device).
void WriteOverDevice(const THeldFile& target, int staging) {
    TDescriptor file(::open(target.End().Path.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.Get() < 0)
        RaiseCreateError(target.FullPath(), errno);
    if (!CopyAll(staging, file.Get()) || !file.Close())
        RaiseWriteError(target.FullPath(), errno);
}

// Writes the content of staging over the existing target. A regular file
// keeps its old content in a backup beside it while it is written, is given
// the room first where the file system can, and is written with the ending
// signals held back: a failure puts the old content back.
void WriteOver(const THeldFile& target, int staging) {
    if (!S_ISREG(target.End().Status.st_mode))
        return WriteOverDevice(target, staging);
    const QString& fullPath = target.FullPath();
    const off_t size = ::lseek(staging, 0, SEEK_END);
    if (size < 0)
        RaiseWriteError(fullPath, errno);
    TDescriptor opened;
    const int fd = WritableFd(target, opened);
    target.CheckUnchanged();
    // From the backup to its removal: an ending signal would leave it behind.
    const TEndingSignalsBlocked held;
    const TBackup backup(target, fd);
    if (size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        const int error = errno;
        backup.Remove();
        RaiseWriteError(fullPath, error);
    }
    bool ok = ::lseek(staging, 0, SEEK_SET) == 0 && ::lseek(fd, 0, SEEK_SET) == 0;
    if (ok) {
        // The first piece over the old content, then the rest.
        std::vector<char> first(std::size_t(std::min<off_t>(size, 1 << 20)));
        ok = ::read(staging, first.data(), first.size()) == ssize_t(first.size()) &&
             WriteAll(fd, first.data(), qsizetype(first.size()));
        AtTestInstant("overwriting");
        ok = ok && CopyRest(staging, fd) && ::ftruncate(fd, size) == 0 && ::fsync(fd) == 0;
    }
    if (!ok) {
        const int error = errno;
        if (backup.Path().isEmpty())
            RaiseWriteError(fullPath, error);
        if (!backup.RestoreInto(fd, target.End().Status.st_size))
            RaiseWriteErrorKeptIn(fullPath, error, QFile::decodeName(backup.Path()));
        backup.Remove();
        RaiseWriteError(fullPath, error);
    }
    AtTestInstant("new-synced");
    backup.Remove();
}

void WriteInPlace(const THeldFile& target, const TContentWriter& writeContent) {
    TDescriptor staging(MakeStagingFile());
    if (staging.Get() < 0)
        RaiseCreateError(target.FullPath(), errno);
    if (!writeContent(staging.Get()))
        RaiseWriteError(target.FullPath(), errno);
    WriteOver(target, staging.Get());
}

// Whether the target may be written by this user (root may write any file).
void RefuseUnwritable(const THeldFile& target) {
    if (::faccessat(AT_FDCWD, target.End().Path.constData(), W_OK, AT_EACCESS) != 0)
        RaiseCreateError(target.FullPath(), errno);
}

// Puts the content of temp, durable, in the target's place: renamed over it
// (or linked where nothing was), or written over it where the folder refuses.
void PutInPlace(const THeldFile& target, TTempFile& temp) {
    const TLinkEnd& end = target.End();
    const QString& fullPath = target.FullPath();
    AtTestInstant("temp-written");
    target.CheckUnchanged();
    if (end.Exists ? temp.RenameTo(end.Path) : temp.LinkAs(end.Path))
        return;
    if (errno == EEXIST)
        RaiseFileChanged(fullPath); // made by another meanwhile
    // A folder whose sticky bit keeps others' files from being replaced, a
    // file mounted over: the content is there, it goes in place.
    if (!end.Exists || (errno != EPERM && errno != EACCES && errno != EBUSY))
        RaiseCreateError(fullPath, errno);
    WriteOver(target, temp.Fd());
}

// Writes the content into a temporary file beside the target, which takes
// over what the target was, and renames it over the target. False, with
// nothing written, where the target is to be written in place instead.
bool ReplaceByRename(const THeldFile& target, const TContentWriter& writeContent) {
    const TLinkEnd& end = target.End();
    const QString& fullPath = target.FullPath();
    TTempFile temp(end.Path, end.Exists);
    if (!temp.IsOpen()) {
        // A folder this user may not write, around a file this user may write.
        if (end.Exists && (errno == EACCES || errno == EPERM))
            return false;
        RaiseCreateError(fullPath, errno);
    }
    if (end.Exists && !TakeOverAttributes(end, temp.Fd()))
        return false;
    if (!writeContent(temp.Fd()) || ::fsync(temp.Fd()) != 0)
        RaiseWriteError(fullPath, errno);
    PutInPlace(target, temp);
    return true;
}

} // namespace

// ---- Replacements prepared on threads, put in place after one sync ----------------

struct TPreparedReplace::TState {
    explicit TState(const THeldFile& target)
        : Target(target)
        , Temp(target.End().Path, true, false) {}

    const THeldFile& Target;
    TTempFile Temp;
};

TPreparedReplace::TPreparedReplace(std::unique_ptr<TState> state)
    : FState(std::move(state)) {}

TPreparedReplace::~TPreparedReplace() = default;

int TPreparedReplace::Fd() const {
    return FState->Temp.Fd();
}

bool TPreparedReplace::Commit(bool durable) {
    const THeldFile& target = FState->Target;
    if (!durable && ::fsync(FState->Temp.Fd()) != 0)
        RaiseWriteError(target.FullPath(), errno);
    AtTestInstant("temp-written");
    target.CheckUnchanged();
    return FState->Temp.RenameTo(target.End().Path);
}

std::unique_ptr<TPreparedReplace> PrepareReplace(const THeldFile& target,
                                                 const TContentWriter& writeContent) {
    const TLinkEnd& end = target.End();
    if (end.Error != 0 || !end.Exists || !S_ISREG(end.Status.st_mode) || end.Status.st_nlink > 1 ||
        ::faccessat(AT_FDCWD, end.Path.constData(), W_OK, AT_EACCESS) != 0)
        return nullptr;
    auto state = std::make_unique<TPreparedReplace::TState>(target);
    if (!state->Temp.IsOpen() || !TakeOverAttributes(end, state->Temp.Fd()))
        return nullptr;
    if (!writeContent(state->Temp.Fd()))
        RaiseWriteError(target.FullPath(), errno);
    return std::unique_ptr<TPreparedReplace>(new TPreparedReplace(std::move(state)));
}

bool SyncFileSystemOf(int fd) {
    return ::syncfs(fd) == 0;
}

void StartWritingBack(int fd) {
    static_cast<void>(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
}

bool WriteAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, std::size_t(std::min<qsizetype>(size, 1 << 24)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO; // nothing written, and no reason given
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void ReplaceFileContent(const QString& fullPath, const TContentWriter& writeContent) {
    const THeldFile target(fullPath);
    ReplaceFileContent(target, writeContent);
}

void ReplaceFileContent(const THeldFile& target, const TContentWriter& writeContent) {
    const TLinkEnd& end = target.End();
    if (end.Error == EACCES && !end.Refused.isEmpty())
        RaiseLinkNotFollowed(target.FullPath(), QFile::decodeName(end.Refused));
    if (end.Error != 0)
        RaiseCreateError(target.FullPath(), end.Error);
    if (end.Exists && S_ISDIR(end.Status.st_mode))
        RaiseCreateError(target.FullPath(), EISDIR);
    if (end.Exists)
        RefuseUnwritable(target);
    const bool inPlace = end.Exists && (!S_ISREG(end.Status.st_mode) || end.Status.st_nlink > 1);
    const TSignalGuard guard;
    if (inPlace || !ReplaceByRename(target, writeContent))
        WriteInPlace(target, writeContent);
}
