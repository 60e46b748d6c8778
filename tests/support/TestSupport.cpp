/*
 * File helpers report a failed open as a non-fatal test failure and carry on, while the text
 * helpers turn QString values into output and names that GoogleTest accepts.
 */
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

TempDir::TempDir() {
    EXPECT_TRUE(FDir.isValid());
}

QString TempDir::Write(const QString& name, const QByteArray& bytes) const {
    const QString path = File(name);
    WriteBytes(path, bytes);
    return path;
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    // After a failed open the test goes on, and the caller gets an empty array.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

QString FixturePath(const QString& relativePath) {
    return qEnvironmentVariable("JX_TEST_FIXTURES", QStringLiteral(JX_DEFAULT_FIXTURES)) +
           QLatin1Char('/') + relativePath;
}

void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

std::string TestName(const QString& text) {
    std::string name;
    for (const QChar c : text) {
        // The ASCII bound comes first because isLetterOrNumber also accepts letters such as "é",
        // which GoogleTest names can't hold.
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            name += char(c.unicode());
        else if (c == QLatin1Char('/'))
            name += "_slash_";
        else
            name += '_';
    }
    std::string collapsed;
    for (const char c : name) {
        // Drops leading and repeated underscores, so "/a b" goes from "_slash_a_b" to "slash_a_b";
        // "a-b" and "a b" both give "a_b".
        if (c != '_' || (!collapsed.empty() && collapsed.back() != '_'))
            collapsed += c;
    }
    while (!collapsed.empty() && collapsed.back() == '_')
        collapsed.pop_back();
    return collapsed.empty() ? "Empty" : collapsed;
}
