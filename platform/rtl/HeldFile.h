#pragma once

#include "platform/rtl/ProtectedLinks.h"
#include "platform/rtl/TextFile.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

// A file that is to be written, held from before it is read until it is
// written: the name is followed through its links (by the protected-link
// rule) to the file it ends at, which is opened and locked (flock) there, so
// that runs on one file take turns and the file written is the file read.
//
// A second run waits for the lock (LockTimeoutMs, or not at all with
// TLockWait::Never) and then raises EFileLocked; a file with a backup left
// by a save that did not end raises EFileBackupLeft. What cannot be held (no
// file there yet, a device, a name that cannot be followed, a file that
// cannot be opened) is not opened: the save reports it.
class THeldFile final {
public:
    enum class TLockWait { UpToTimeout, Never };

    explicit THeldFile(const QString& fullPath, TLockWait wait = TLockWait::UpToTimeout);
    THeldFile(const THeldFile&) = delete;
    THeldFile& operator=(const THeldFile&) = delete;
    ~THeldFile();

    const QString& FullPath() const { return FFullPath; }
    // Where the name ended when the file was held; a device or a pipe keeps
    // the name given.
    const TLinkEnd& End() const { return FEnd; }
    // The open file, read and written through; -1 where none is held.
    int Fd() const { return FFd; }
    // Whether fileName names the file held.
    bool Holds(const QString& fileName) const;
    // Raises EFileChanged unless the name still ends at the file held (or
    // still at nothing), and that file has kept its size, modification time
    // and change time since it was held.
    void CheckUnchanged() const;
    // Where a save in place keeps the old content until the new one is written.
    QByteArray BackupPath() const;

private:
    bool TryHold(const QDeadlineTimer& deadline);

    QString FFullPath;
    TLinkEnd FEnd;
    int FFd = -1;
};

// The lines or the bytes of the file fileName, read through held from its
// start when held holds that file, else by name (held may be none).
TTextLines LoadTextLinesHeld(const QString& fileName, const THeldFile* held);
QByteArray LoadBytesHeld(const QString& fileName, const THeldFile* held);

// "." + the name of target + suffix, in the folder of target; the name is
// cut to fit the folder's longest name (never inside a UTF-8 sequence).
QByteArray HiddenNameBeside(const QByteArray& target, const QByteArray& suffix);
