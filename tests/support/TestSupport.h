#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <string>

// A temporary folder that lives as long as the test.
class TempDir {
public:
    TempDir();
    QString Path() const { return FDir.path(); }
    // Full path of a file name inside the folder.
    QString File(const QString& name) const { return FDir.filePath(name); }
    // Writes bytes to a file inside the folder and returns its full path.
    QString Write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir FDir;
};

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);

// Full path of a file under tests/fixtures.
QString FixturePath(const QString& relativePath);

// Readable QString values in test failures.
void PrintTo(const QString& text, std::ostream* os);

// A parameterised test's name made from text: letters and digits as they are,
// "/" as "_slash_", every other run of characters as one "_"; "Empty" for
// nothing left.
std::string TestName(const QString& text);
