#include "platform/os/TempFolder.h"

#include <QDir>

QString TempFolder() {
    QString path = QDir::tempPath();
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
