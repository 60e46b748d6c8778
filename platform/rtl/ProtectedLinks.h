#pragma once

#include <QByteArray>

#include <sys/stat.h>

// Where a name ends after its symbolic links, each followed only where the
// kernel's protected-symlink rule would follow it, whatever the system is set
// to: a link in a sticky folder that others may write is followed only when
// it belongs to this user or to the folder's owner, so a link planted there
// by somebody else cannot lead a save, or a log, to another file.
struct TLinkEnd {
    QByteArray Path;       // the last name reached
    int Error = 0;         // 0, ELOOP, EACCES (a link the rule does not follow) or lstat's error
    QByteArray Refused;    // with EACCES: the link not followed
    bool Exists = false;   // something other than a link is at Path
    struct stat Status {}; // its lstat
};

TLinkEnd FollowLinks(const QByteArray& path);

// The folder part of path, with its trailing "/"; empty for a bare name.
QByteArray DirectoryOf(const QByteArray& path);
