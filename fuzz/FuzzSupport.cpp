/*
 * Shared support for fuzz targets: a one-time Qt set-up, files in a temporary folder, reports of
 * broken invariants and the split of raw input into flags and payload. Initialize has to run
 * before WriteFile, since the folder path is empty until then. Failures print to stderr and abort,
 * which ends the process with a signal.
 */
#include "fuzz/FuzzSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace Fuzz {
namespace {

// Never destroyed: Qt's own globals may be gone when static objects die.
QCoreApplication* TheApplication = nullptr;
// Removes the folder at a normal exit; abort() runs no destructors, so after a failure the folder
// stays.
std::unique_ptr<QTemporaryDir> TheTempDir;
QString TheTempPath;

} // namespace

void Initialize(int* argc, char*** argv) {
    if (TheApplication)
        return;
    // Fixed conditions: no display, no inherited language.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc, so the caller's variable must live as long as the application.
    TheApplication = new QCoreApplication(*argc, *argv);
    TheTempDir = std::make_unique<QTemporaryDir>();
    if (!TheTempDir->isValid()) {
        std::fprintf(stderr, "fuzz: cannot create a temporary folder\n");
        std::abort();
    }
    TheTempPath = TheTempDir->path() + QLatin1Char('/');
}

const QString& TempDir() {
    return TheTempPath;
}

QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = TempDir() + name;
    QFile file(path);
    // Truncating keeps the tail of a longer earlier file of that name out of this one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", qPrintable(path));
        std::abort();
    }
    return file.readAll();
}

void Fail(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "\n==fuzz== invariant broken at %s:%d: %s\n%s\n", file, line, condition,
                 detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

QString Escaped(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F && c != QLatin1Char('\\'))
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString Escaped(const QStringList& lines) {
    QStringList out;
    for (const QString& line : lines)
        out.append(QLatin1Char('"') + Escaped(line) + QLatin1Char('"'));
    return QLatin1Char('[') + out.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The first byte becomes flags and the others are copied into rest: 05 41 42 gives 5 and "AB".
// Empty input leaves both members as they were initialized, without touching data.
Input::Input(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return;
    flags = data[0];
    rest = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
}

} // namespace Fuzz
