#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>

// The errors of reading and writing files. Each names the file by the full
// path given and, where there is one, adds the system's text for the error
// code. The texts are the runtime library's, translated as RtlText does.

// EFOpenError "Cannot open file \"<path>\". <system text>".
[[noreturn]] void RaiseOpenError(const QString& fullPath, int error);
// EFCreateError "Cannot create file \"<path>\". <system text>": the file could
// not be made, or may not be written.
[[noreturn]] void RaiseCreateError(const QString& fullPath, int error);
// EWriteError "Cannot write file \"<path>\". <system text>": writing what was
// made failed.
[[noreturn]] void RaiseWriteError(const QString& fullPath, int error);
// EReadError: the file is larger than a text file may be (maxMiB MiB).
[[noreturn]] void RaiseFileTooLarge(const QString& fullPath, int maxMiB);
// EReadError: there is not enough memory to read the file.
[[noreturn]] void RaiseFileTooLargeForMemory(const QString& fullPath);

// A file that changed while a run worked on it, one another run holds, one
// with the backup of a save that did not end beside it.
JX_DECLARE_EXCEPTION(EFileChanged, EStreamError)
JX_DECLARE_EXCEPTION(EFileLocked, EStreamError)
JX_DECLARE_EXCEPTION(EFileBackupLeft, EStreamError)

// EFCreateError: the symbolic link link is not followed (a link another user
// planted in a folder that others may write).
[[noreturn]] void RaiseLinkNotFollowed(const QString& fullPath, const QString& link);
// EFileChanged: the file is no longer the one read, or it changed since.
[[noreturn]] void RaiseFileChanged(const QString& fullPath);
// EFileLocked: another run has held the file for seconds.
[[noreturn]] void RaiseFileLocked(const QString& fullPath, int seconds);
// EFileBackupLeft: backup holds the old content of a save that did not end.
[[noreturn]] void RaiseBackupLeft(const QString& fullPath, const QString& backup);
// EWriteError as RaiseWriteError, adding where the old content is kept.
[[noreturn]] void RaiseWriteErrorKeptIn(const QString& fullPath, int error, const QString& backup);
