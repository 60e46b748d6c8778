/*
 * Resolves a name one symbolic link at a time, so that each hop can be put to the ownership rule
 * before it is taken. FollowLinks loops over lstat, asks MayFollow, reads the link and goes on
 * from its target; DirectoryOf supplies the folder both for the rule and for relative targets.
 */
#include "platform/rtl/ProtectedLinks.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// Whether the link with status link, in the folder of path, may be followed.
bool MayFollow(const QByteArray& path, const struct stat& link) {
    if (link.st_uid == ::geteuid())
        return true;
    const QByteArray dir = DirectoryOf(path);
    struct stat folder {};
    if (::stat(dir.isEmpty() ? "." : dir.constData(), &folder) != 0)
        return false;
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || folder.st_uid == link.st_uid;
}

} // namespace

QByteArray DirectoryOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/') + 1);
}

TLinkEnd FollowLinks(const QByteArray& path) {
    constexpr int MaxLinks = 40; // the kernel's limit
    TLinkEnd end;
    end.Path = path;
    for (int links = 0;; ++links) {
        if (::lstat(end.Path.constData(), &end.Status) != 0) {
            // ENOENT is not an error: a missing file or a dangling link ends with Exists false and
            // Path naming the place reached.
            if (errno != ENOENT)
                end.Error = errno;
            return end;
        }
        if (!S_ISLNK(end.Status.st_mode)) {
            end.Exists = true;
            return end;
        }
        if (links == MaxLinks) {
            end.Error = ELOOP;
            return end;
        }
        if (!MayFollow(end.Path, end.Status)) {
            end.Error = EACCES;
            end.Refused = end.Path;
            return end;
        }
        QByteArray link(qMax<qsizetype>(end.Status.st_size, PATH_MAX), Qt::Uninitialized);
        const ssize_t size =
            ::readlink(end.Path.constData(), link.data(), std::size_t(link.size()));
        if (size < 0) {
            end.Error = errno;
            return end;
        }
        link.truncate(size);
        // A relative target counts from the link's own folder: /a/b pointing to c gives /a/c.
        end.Path = link.startsWith('/') ? link : DirectoryOf(end.Path) + link;
    }
}
