/*
 * Turns file failures into exceptions whose text is complete when thrown. In each function the
 * constant template goes through RtlText first and Format then fills in the path and other values,
 * so the translation is looked up by the unfilled text. The classes thrown all derive from
 * EStreamError, so one handler for that base catches every failure raised here.
 */
#include "platform/rtl/FileErrors.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlTexts.h"

namespace {

// The arguments fill the two "%s" in order, path and then system text, so a template passed here
// needs both. The format must be Latin-1.
QString FileErrorText(const char* format, const QString& fullPath, int error) {
    return Format(RtlText(QString::fromLatin1(format)), {fullPath, qt_error_string(error)});
}

} // namespace

void RaiseOpenError(const QString& fullPath, int error) {
    throw EFOpenError(FileErrorText("Cannot open file \"%s\". %s", fullPath, error));
}

void RaiseCreateError(const QString& fullPath, int error) {
    throw EFCreateError(FileErrorText("Cannot create file \"%s\". %s", fullPath, error));
}

void RaiseWriteError(const QString& fullPath, int error) {
    throw EWriteError(FileErrorText("Cannot write file \"%s\". %s", fullPath, error));
}

void RaiseFileTooLarge(const QString& fullPath, int maxMiB) {
    throw EReadError(Format(
        RtlText(QStringLiteral("File \"%s\" is too large to be read (the limit is %d MiB).")),
        {fullPath, maxMiB}));
}

// Throws EReadError, not EOutOfMemory, so handlers of stream errors see it too.
void RaiseFileTooLargeForMemory(const QString& fullPath) {
    throw EReadError(
        Format(RtlText(QStringLiteral("File \"%s\" is too large to be read: not enough memory.")),
               {fullPath}));
}

void RaiseLinkNotFollowed(const QString& fullPath, const QString& link) {
    throw EFCreateError(Format(
        RtlText(QStringLiteral("Cannot create file \"%s\": the symbolic link \"%s\" belongs to "
                               "another user in a folder that others may write, and is not "
                               "followed.")),
        {fullPath, link}));
}

// EFileChanged derives directly from EStreamError, so a handler for EWriteError alone does not
// catch it.
void RaiseFileChanged(const QString& fullPath) {
    throw EFileChanged(Format(RtlText(QStringLiteral("File \"%s\" changed while it was being "
                                                     "formatted; nothing was written.")),
                              {fullPath}));
}

void RaiseFileLocked(const QString& fullPath, int seconds) {
    throw EFileLocked(Format(
        RtlText(QStringLiteral("File \"%s\" is held by another run that has not ended within %d s; "
                               "nothing was written.")),
        {fullPath, seconds}));
}

void RaiseBackupLeft(const QString& fullPath, const QString& backup) {
    throw EFileBackupLeft(Format(
        RtlText(QStringLiteral("File \"%s\" has a backup \"%s\" left by a save that did not end: "
                               "compare the two, keep the one you want and remove the backup. "
                               "Nothing was written.")),
        {fullPath, backup}));
}

// Builds its text itself because FileErrorText supplies only two values and this template takes
// three: path, system text, backup.
void RaiseWriteErrorKeptIn(const QString& fullPath, int error, const QString& backup) {
    throw EWriteError(Format(RtlText(QStringLiteral("Cannot write file \"%s\". %s Its old "
                                                    "content is kept in \"%s\".")),
                             {fullPath, qt_error_string(error), backup}));
}
