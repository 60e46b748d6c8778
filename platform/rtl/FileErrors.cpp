/*
 * Throws the exception type that fits each kind of file failure, with a message filled in from a
 * translated template.
 */
#include "platform/rtl/FileErrors.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/RtlTexts.h"

namespace {

QString FileErrorText(const char* format, const QString& fullPath, int error) {
    // The template is translated before the path goes in, so the lookup sees a fixed text. A
    // percent sign in the path stays as it is, because Format does not scan inserted arguments
    // again.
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
    // A translation that puts the limit before the file name needs the indexes %1:d and %0:s,
    // since Format rejects a string for %d.
    throw EReadError(Format(
        RtlText(QStringLiteral("File \"%s\" is too large to be read (the limit is %d MiB).")),
        {fullPath, maxMiB}));
}

void RaiseFileTooLargeForMemory(const QString& fullPath) {
    throw EReadError(
        Format(RtlText(QStringLiteral("File \"%s\" is too large to be read: not enough memory.")),
               {fullPath}));
}
