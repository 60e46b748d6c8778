#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: the application object, a private temporary
// folder, and a check that ends the run with a report libFuzzer records.
namespace Fuzz {

// Creates the QCoreApplication (once) and the temporary folder.
void Initialize(int* argc, char*** argv);

// The process's own temporary folder, with a trailing "/".
const QString& TempDir();
// Writes bytes to TempDir() + name and returns the path.
QString WriteFile(const QString& name, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Reports a broken invariant and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* file, int line, const char* condition, const QString& detail);

// Printable form of a text: every character outside printable ASCII as \uXXXX.
QString Escaped(const QString& text);
QString Escaped(const QStringList& lines);

// The bytes of an input, with its first byte taken apart as option bits.
struct Input {
    Input(const std::uint8_t* data, std::size_t size);
    std::uint8_t flags = 0;
    QByteArray rest;
};

} // namespace Fuzz

#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::Fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                                \
    } while (false)
