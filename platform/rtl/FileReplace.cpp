#include "platform/rtl/FileReplace.h"

#include "platform/rtl/FileErrors.h"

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
#include <optional>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- Signals that end a save ----------------------------------------------------

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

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

// Holds the ending signals back while it lives.
class THeldSignals {
public:
    THeldSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (const int signal : EndingSignals)
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &FBefore);
    }
    THeldSignals(const THeldSignals&) = delete;
    THeldSignals& operator=(const THeldSignals&) = delete;
    ~THeldSignals() { ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr); }

private:
    sigset_t FBefore;
};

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

// Copies all of from, from its start, to the current position of to.
bool CopyAll(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0)
        return false;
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
    // Closes now; false, with errno set, when closing reports an error.
    bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }

private:
    int FFd;
};

// ---- Where the content goes -------------------------------------------------------

struct TTarget {
    QByteArray Path; // where the links end
    bool Exists = false;
    struct stat Status {};
};

QByteArray DirectoryOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

// Follows symbolic links from fullPath to the file they end at, which need
// not exist. What is neither a file nor a folder (a device, a pipe, also as
// /dev/stdout) keeps the name given: it is written through it.
TTarget ResolveTarget(const QString& fullPath) {
    constexpr int MaxLinks = 40; // the kernel's limit
    TTarget target;
    target.Path = QFile::encodeName(fullPath);
    if (::stat(target.Path.constData(), &target.Status) == 0 && !S_ISREG(target.Status.st_mode) &&
        !S_ISDIR(target.Status.st_mode)) {
        target.Exists = true;
        return target;
    }
    for (int links = 0;; ++links) {
        if (::lstat(target.Path.constData(), &target.Status) != 0) {
            if (errno == ENOENT)
                return target;
            RaiseCreateError(fullPath, errno);
        }
        if (!S_ISLNK(target.Status.st_mode)) {
            target.Exists = true;
            return target;
        }
        if (links == MaxLinks)
            RaiseCreateError(fullPath, ELOOP);
        QByteArray link(qMax<qsizetype>(target.Status.st_size, PATH_MAX), Qt::Uninitialized);
        const ssize_t size =
            ::readlink(target.Path.constData(), link.data(), std::size_t(link.size()));
        if (size < 0)
            RaiseCreateError(fullPath, errno);
        link.truncate(size);
        target.Path = link.startsWith('/') ? link : DirectoryOf(target.Path) + link;
    }
}

// A temporary file beside a target, removed when it goes unless renamed.
class TTempFile {
public:
    // Makes one, readable and writable by this user alone when it is to take
    // over an existing file's attributes, else as any new file is made; not
    // open, with errno set, when none can be made.
    TTempFile(const QByteArray& target, bool secret) {
        const QByteArray dir = DirectoryOf(target);
        const QByteArray base = target.mid(dir.size());
        long nameMax = ::pathconf(dir.isEmpty() ? "." : dir.constData(), _PC_NAME_MAX);
        if (nameMax <= 0 || nameMax > NAME_MAX)
            nameMax = NAME_MAX;
        // "." + base + "." + 6 random characters, the base cut where needed
        // (never inside a UTF-8 sequence).
        qsizetype keep = std::min<qsizetype>(base.size(), nameMax - 8);
        while (keep > 0 && keep < base.size() && (base[keep] & 0xC0) == 0x80)
            --keep;
        const QByteArray prefix = dir + '.' + base.left(keep) + '.';
        static const char Letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = prefix;
            for (int i = 0; i < 6; ++i)
                name += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters) - 1)];
            if (std::size_t(name.size()) >= sizeof PendingTemp) {
                errno = ENAMETOOLONG;
                return;
            }
            const THeldSignals held;
            const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                                  secret ? 0600 : 0666);
            if (fd >= 0) {
                FFd = fd;
                FPath = name;
                std::memcpy(PendingTemp, name.constData(), std::size_t(name.size()) + 1);
                TempIsPending = 1;
                return;
            }
            if (errno != EEXIST)
                return;
        }
    }
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile() {
        if (FFd >= 0)
            ::close(FFd);
        if (!FPath.isEmpty()) {
            const THeldSignals held;
            ::unlink(FPath.constData());
            TempIsPending = 0;
        }
    }

    int Fd() const { return FFd; }
    bool IsOpen() const { return FFd >= 0; }
    bool Close() { return ::close(std::exchange(FFd, -1)) == 0; }
    // Renames the file to target; false, with errno set, when that fails.
    bool RenameTo(const QByteArray& target) {
        const THeldSignals held;
        if (::rename(FPath.constData(), target.constData()) != 0)
            return false;
        FPath.clear();
        TempIsPending = 0;
        return true;
    }

private:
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
bool TakeOverAttributes(const TTarget& target, int fd) {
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

// Writes the content of staging over the existing target. A regular file is
// given the room first, so that it is all written or not at all for want of
// room, and is written with the ending signals held back.
void CopyInPlace(const QString& fullPath, const TTarget& target, int staging) {
    const bool regular = S_ISREG(target.Status.st_mode);
    const off_t size = ::lseek(staging, 0, SEEK_END);
    if (size < 0)
        RaiseWriteError(fullPath, errno);
    TDescriptor file(
        ::open(target.Path.constData(), O_WRONLY | O_CLOEXEC | (regular ? 0 : O_TRUNC)));
    if (file.Get() < 0)
        RaiseCreateError(fullPath, errno);
    if (regular && size > 0 && ::fallocate(file.Get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        RaiseWriteError(fullPath, errno);
    std::optional<THeldSignals> held;
    if (regular)
        held.emplace();
    bool ok = CopyAll(staging, file.Get());
    if (ok && regular)
        ok = ::ftruncate(file.Get(), size) == 0 && ::fsync(file.Get()) == 0;
    if (!ok || !file.Close())
        RaiseWriteError(fullPath, errno);
}

void WriteInPlace(const QString& fullPath, const TTarget& target,
                  const TContentWriter& writeContent) {
    TDescriptor staging(MakeStagingFile());
    if (staging.Get() < 0)
        RaiseCreateError(fullPath, errno);
    if (!writeContent(staging.Get()))
        RaiseWriteError(fullPath, errno);
    CopyInPlace(fullPath, target, staging.Get());
}

// Whether the target may be written by this user (root may write any file).
void RefuseUnwritable(const QString& fullPath, const TTarget& target) {
    if (::faccessat(AT_FDCWD, target.Path.constData(), W_OK, AT_EACCESS) != 0)
        RaiseCreateError(fullPath, errno);
}

// Writes the content into a temporary file beside the target, which takes
// over what the target was, and renames it over the target. False, with
// nothing written, where the target is to be written in place instead.
bool ReplaceByRename(const QString& fullPath, const TTarget& target,
                     const TContentWriter& writeContent) {
    TTempFile temp(target.Path, target.Exists);
    if (!temp.IsOpen()) {
        // A folder this user may not write, around a file this user may write.
        if (target.Exists && (errno == EACCES || errno == EPERM))
            return false;
        RaiseCreateError(fullPath, errno);
    }
    if (target.Exists && !TakeOverAttributes(target, temp.Fd()))
        return false;
    if (!writeContent(temp.Fd()) || ::fsync(temp.Fd()) != 0)
        RaiseWriteError(fullPath, errno);
    if (temp.RenameTo(target.Path))
        return true;
    // A folder whose sticky bit keeps others' files from being replaced, a
    // file mounted over: the content is there, it goes in place.
    if (!target.Exists || (errno != EPERM && errno != EACCES && errno != EBUSY))
        RaiseCreateError(fullPath, errno);
    CopyInPlace(fullPath, target, temp.Fd());
    return true;
}

} // namespace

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
    const TTarget target = ResolveTarget(fullPath);
    if (target.Exists && S_ISDIR(target.Status.st_mode))
        RaiseCreateError(fullPath, EISDIR);
    if (target.Exists)
        RefuseUnwritable(fullPath, target);
    const bool inPlace =
        target.Exists && (!S_ISREG(target.Status.st_mode) || target.Status.st_nlink > 1);
    if (!inPlace) {
        const TSignalGuard guard;
        if (ReplaceByRename(fullPath, target, writeContent))
            return;
    }
    WriteInPlace(fullPath, target, writeContent);
}
