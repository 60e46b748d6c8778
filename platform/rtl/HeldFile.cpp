#include "platform/rtl/HeldFile.h"

#include "platform/rtl/FileErrors.h"
#include "platform/rtl/TestHooks.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// Where fullPath ends: what is neither a file nor a folder (a device, a
// pipe, also as /dev/stdout) keeps the name given, it is written through it.
TLinkEnd EndOf(const QString& fullPath) {
    const QByteArray path = QFile::encodeName(fullPath);
    TLinkEnd end;
    // The common case, a file at the name itself, in one call.
    if (::lstat(path.constData(), &end.Status) == 0 && S_ISREG(end.Status.st_mode)) {
        end.Path = path;
        end.Exists = true;
        return end;
    }
    if (::stat(path.constData(), &end.Status) == 0 && !S_ISREG(end.Status.st_mode) &&
        !S_ISDIR(end.Status.st_mode)) {
        end.Path = path;
        end.Exists = true;
        return end;
    }
    return FollowLinks(path);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Opens the file at path itself (not a link put there meanwhile) for
// reading, or for writing where this user may only write it. Nothing opens it
// for writing that does not write it: watchers would see it as written.
int OpenForHolding(const QByteArray& path) {
    for (const int access : {O_RDONLY, O_WRONLY}) {
        const int fd = ::open(path.constData(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != EACCES)
            return fd;
    }
    return -1;
}

// Takes the lock on fd, waiting until deadline; false when it is not had by then.
bool Lock(int fd, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return true; // a file system without locks: nothing to take turns on
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

THeldFile::THeldFile(const QString& fullPath, TLockWait wait)
    : FFullPath(fullPath) {
    const int timeout = wait == TLockWait::Never ? 0 : LockTimeoutMs();
    const QDeadlineTimer deadline(timeout);
    // A name that keeps changing under the run is left to the check before writing.
    for (int attempt = 0; attempt < 100 && !TryHold(deadline); ++attempt) {
        if (deadline.hasExpired())
            RaiseFileLocked(FFullPath, (timeout + 999) / 1000);
    }
    if (FFd >= 0 && ::access(BackupPath().constData(), F_OK) == 0) {
        ::close(std::exchange(FFd, -1)); // no destructor runs for a constructor that raises
        RaiseBackupLeft(FFullPath, QFile::decodeName(BackupPath()));
    }
    AtTestInstant("held");
}

// One attempt: false when the name led elsewhere before the lock was had.
bool THeldFile::TryHold(const QDeadlineTimer& deadline) {
    FEnd = EndOf(FFullPath);
    if (FEnd.Error != 0 || !FEnd.Exists || !S_ISREG(FEnd.Status.st_mode))
        return true;
    const int fd = OpenForHolding(FEnd.Path);
    if (fd < 0)
        return errno != ELOOP && errno != ENOENT;
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !SameFile(held, FEnd.Status) || !Lock(fd, deadline)) {
        ::close(fd);
        return false;
    }
    // A run before this one may have replaced the file, or written it, while
    // this one waited.
    const TLinkEnd now = EndOf(FFullPath);
    if (::fstat(fd, &held) != 0 || !now.Exists || !SameFile(now.Status, held)) {
        ::close(fd);
        return false;
    }
    FEnd = now;
    FEnd.Status = held;
    FFd = fd;
    return true;
}

THeldFile::~THeldFile() {
    if (FFd >= 0)
        ::close(FFd);
}

bool THeldFile::Holds(const QString& fileName) const {
    struct stat named {};
    return FFd >= 0 && ::stat(QFile::encodeName(fileName).constData(), &named) == 0 &&
           SameFile(named, FEnd.Status);
}

void THeldFile::CheckUnchanged() const {
    if (FEnd.Exists && !S_ISREG(FEnd.Status.st_mode))
        return; // a device or a pipe: nothing is kept to compare
    const TLinkEnd now = EndOf(FFullPath);
    if (!FEnd.Exists) {
        if (now.Exists)
            RaiseFileChanged(FFullPath);
        return;
    }
    if (FFd < 0)
        return;
    struct stat held {};
    if (!now.Exists || !SameFile(now.Status, FEnd.Status) || ::fstat(FFd, &held) != 0 ||
        held.st_size != FEnd.Status.st_size || !SameTime(held.st_mtim, FEnd.Status.st_mtim) ||
        !SameTime(held.st_ctim, FEnd.Status.st_ctim))
        RaiseFileChanged(FFullPath);
}

QByteArray THeldFile::BackupPath() const {
    return HiddenNameBeside(FEnd.Path, ".jx-old");
}

namespace {

// The descriptor of held for fileName, at the start of the file; -1 for none.
int HeldFromStart(const QString& fileName, const THeldFile* held) {
    if (!held || !held->Holds(fileName) || ::lseek(held->Fd(), 0, SEEK_SET) != 0)
        return -1;
    return held->Fd();
}

} // namespace

TTextLines LoadTextLinesHeld(const QString& fileName, const THeldFile* held) {
    const int fd = HeldFromStart(fileName, held);
    return fd < 0 ? LoadTextLinesFromFile(fileName) : LoadTextLinesFromDescriptor(fd, fileName);
}

QByteArray LoadBytesHeld(const QString& fileName, const THeldFile* held) {
    const int fd = HeldFromStart(fileName, held);
    return fd < 0 ? LoadBytesFromFile(fileName)
                  : LoadBytesFromDescriptor(fd, QFileInfo(fileName).absoluteFilePath());
}

QByteArray HiddenNameBeside(const QByteArray& target, const QByteArray& suffix) {
    const QByteArray dir = DirectoryOf(target);
    const QByteArray base = target.mid(dir.size());
    long nameMax = ::pathconf(dir.isEmpty() ? "." : dir.constData(), _PC_NAME_MAX);
    if (nameMax <= 0 || nameMax > NAME_MAX)
        nameMax = NAME_MAX;
    qsizetype keep = std::min<qsizetype>(base.size(), nameMax - 1 - suffix.size());
    while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80)
        --keep;
    return dir + '.' + base.left(keep) + suffix;
}
