#include "platform/os/TempFolder.h"

#include <QDir>

QString TempFolder() {
    // Qt answers an empty path for a TMPDIR that does not exist.
    QString path = QDir::tempPath();
    if (path.isEmpty())
        path = QStringLiteral("/tmp");
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
