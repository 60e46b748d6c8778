#pragma once

#include <QString>

#include <functional>
#include <memory>

class THeldFile;

// Gives a file new content the way careful tools do.
//
// The content goes to a temporary file beside the file, which takes over the
// old file's owner, group, mode, ACLs and extended attributes and is then
// renamed over it: a failure, or SIGINT, SIGTERM or SIGHUP on the way, leaves
// the old file as it was and no temporary file behind. Where the file system
// allows it, the temporary file has no name while it is written, and gets the
// hidden one ".NAME.XXXXXX" just before the rename, so a kill leaves nothing
// but in that instant; elsewhere it has that name from the start.
//
// Where a rename could not keep the file what it was (one of several hard
// links, an owner or attribute this user cannot give a new file, a folder this
// user may not write) the whole content is made first, in memory, and then
// written over the old file in place, with those signals held back meanwhile.
// Before the first byte is overwritten, the old content is copied, synced,
// to ".NAME.jx-old" beside the file (its name is printed on standard error),
// and the room for the new content is taken where the file system can: a
// failure puts the old content back, a kill leaves the old file or the new
// one or the old content complete in that backup, which the next save of the
// file reports (EFileBackupLeft) instead of writing. The backup goes once the
// new content is synced. In a folder this user may not write, no backup can
// be made and the file is written in place without one.
//
// A symbolic link stays one: the file it ends at is written, made when it
// does not exist. Devices and pipes are written in place.
//
// The file written is the one held (THeldFile): a name that leads elsewhere
// by the time of writing, or a file changed since it was held, raises
// EFileChanged and nothing is written. A file this user may not write is
// refused, and so are a folder, a loop of links and a link the protected-link
// rule does not follow: EFCreateError, nothing changed. A failure while
// writing the content raises EWriteError. All name the file by its full path.

// Writes the whole content into fd, an empty file open for reading and
// writing at its start; it may seek back and truncate to start again.
// Returns false, with errno set, when writing failed.
using TContentWriter = std::function<bool(int fd)>;

void ReplaceFileContent(const THeldFile& target, const TContentWriter& writeContent);
// The same for the file at fullPath, held from now on.
void ReplaceFileContent(const QString& fullPath, const TContentWriter& writeContent);

// Many files at once: the content of each is prepared (on any thread) in an
// anonymous temporary file beside it that has taken over what the file was,
// not yet synced; then one sync of each file system makes all of them
// durable (SyncFileSystemOf), and each is put in its file's place only then
// (Commit, on any thread, while TEndingSignalsBlocked of the thread that starts
// the others holds the ending signals back in all of them). A prepared
// replacement that goes without Commit leaves nothing. The target must stay
// held until then.
class TPreparedReplace final {
public:
    struct TState;
    explicit TPreparedReplace(std::unique_ptr<TState> state);
    TPreparedReplace(const TPreparedReplace&) = delete;
    TPreparedReplace& operator=(const TPreparedReplace&) = delete;
    ~TPreparedReplace();

    // The temporary file, on the file system to sync.
    int Fd() const;
    // Renames the content over the target, unchanged since it was held;
    // syncs it first unless durable. False, with nothing changed, where the
    // rename is refused: ReplaceFileContent is the way then. Raises
    // EFileChanged or EWriteError as ReplaceFileContent, nothing changed.
    bool Commit(bool durable);

private:
    std::unique_ptr<TState> FState;
};

// None, with nothing written, where the file is not a plain file this user
// may replace by a rename on a file system with anonymous files (it has
// several links, is a device, is in a folder this user may not write, ...):
// ReplaceFileContent is the way for it. Raises EWriteError when writing fails.
std::unique_ptr<TPreparedReplace> PrepareReplace(const THeldFile& target,
                                                 const TContentWriter& writeContent);

// Makes all that was written on the file system of fd durable (syncfs);
// false when the system reports a failure.
bool SyncFileSystemOf(int fd);

// Writes size bytes of data to fd, going on after interrupted and partial
// writes. Returns false, with errno set, when writing failed.
bool WriteAll(int fd, const char* data, qsizetype size);
// Asks the system to start writing what was written to fd so far to the
// disk, without waiting: the fsync at the end of a save then waits for less.
// Does nothing where fd is no file.
void StartWritingBack(int fd);
