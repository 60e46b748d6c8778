#pragma once

#include "platform/os/ExecutablePath.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A catalog file at <exe dir>/locale/<lang>/LC_MESSAGES/<domain>.mo for the
// life of the object. Each test uses a language code of its own, so tests
// running side by side do not meet.
class CatalogBesideExecutable final {
public:
    CatalogBesideExecutable(const QString& language, const QString& domain, const QByteArray& mo) {
        const QString folder = QFileInfo(ExecutableFileName()).absolutePath() +
                               QStringLiteral("/locale/") + language +
                               QStringLiteral("/LC_MESSAGES");
        QDir().mkpath(folder);
        FPath = folder + QLatin1Char('/') + domain + QStringLiteral(".mo");
        WriteBytes(FPath, mo);
    }
    ~CatalogBesideExecutable() { QFile::remove(FPath); }
    CatalogBesideExecutable(const CatalogBesideExecutable&) = delete;
    CatalogBesideExecutable& operator=(const CatalogBesideExecutable&) = delete;

    const QString& Path() const { return FPath; }

private:
    QString FPath;
};
