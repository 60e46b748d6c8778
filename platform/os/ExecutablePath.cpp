/*
 * Resolves the link Linux keeps to the running program's file.
 */
#include "platform/os/ExecutablePath.h"

#include <QFileInfo>

QString ExecutableFileName() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
