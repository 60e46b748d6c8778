#pragma once

#include <QString>

#include <functional>

// Gives a file new content the way careful tools do.
//
// The content goes to a temporary file beside the file, which takes over the
// old file's owner, group, mode, ACLs and extended attributes and is then
// renamed over it: a failure, or SIGINT, SIGTERM or SIGHUP on the way, leaves
// the old file as it was and no temporary file behind. Where a rename could
// not keep the file what it was (one of several hard links, an owner or
// attribute this user cannot give a new file, a folder this user may not
// write) the whole content is made first, in memory, and then written over
// the old file in place, with those signals held back meanwhile. A symbolic
// link stays one: the file it ends at is written, made when it does not exist.
// Devices and pipes are written in place.
//
// A file this user may not write is refused, and so are a folder and a loop
// of links: EFCreateError, nothing changed. A failure while writing the
// content raises EWriteError. Both name the file by fullPath.

// Writes the whole content into fd, an empty file open for reading and
// writing at its start; it may seek back and truncate to start again.
// Returns false, with errno set, when writing failed.
using TContentWriter = std::function<bool(int fd)>;

void ReplaceFileContent(const QString& fullPath, const TContentWriter& writeContent);

// Writes size bytes of data to fd, going on after interrupted and partial
// writes. Returns false, with errno set, when writing failed.
bool WriteAll(int fd, const char* data, qsizetype size);
// Asks the system to start writing what was written to fd so far to the
// disk, without waiting: the fsync at the end of a save then waits for less.
// Does nothing where fd is no file.
void StartWritingBack(int fd);
