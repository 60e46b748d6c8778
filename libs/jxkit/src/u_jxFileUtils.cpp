/*
 * Returns the platform's temporary folder or raises, so a caller never gets an empty path.
 */
#include "libs/jxkit/src/u_jxFileUtils.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/TempFolder.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

QString TFileSystem::GetTempPath() {
    const QString path = TempFolder();
    // The message picks its arguments by index: %1 is the text, %0 the fixed code 0.
    if (path.isEmpty())
        throw EOSError(Format(
            TranslateLibText(QStringLiteral("TFileSystem.GetTempPath: %1:s (code: %0:d) calling "
                                            "Windows.GetTempPath")),
            {0, TranslateLibText(QStringLiteral("unknown OS error"))}));
    return path;
}

void InitializeFileUtils() {}
