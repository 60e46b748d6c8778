#pragma once

#include <QByteArray>
#include <QString>

// The system's 8-bit ("ANSI") code page: Windows-1252, with the five unassigned
// bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D mapped to U+0081 ... so that every byte
// sequence decodes and encodes back unchanged.

QString AnsiToUnicode(QByteArrayView bytes);
// The same into out, which has room for bytes.size() characters; the bytes
// may stand in the same memory from bytes.size() bytes after out on.
void AnsiToUnicodeInto(QByteArrayView bytes, char16_t* out);

// Encodes text in the code page. Characters without a mapping become "?";
// *lossless (when given) tells whether every character had one.
QByteArray UnicodeToAnsi(QStringView text, bool* lossless = nullptr);

// Encodes text into out, which has room for text.size() bytes. Returns false,
// with out partly written, at the first character without a mapping.
bool UnicodeToAnsiInto(QStringView text, char* out);

// The bytes as UTF-8, in their own memory: it grows by the bytes that the
// characters from 0x80 up take more, and they are rewritten from the end.
void AnsiToUtf8InPlace(QByteArray& bytes);

// Encodes valid UTF-8 into out, which has room for utf8.size() bytes and may
// be the memory of utf8 itself; *size is the number written. Returns false,
// with out partly written, at the first character without a mapping.
bool Utf8ToAnsiInto(QByteArrayView utf8, char* out, qsizetype* size);

// Whether every character of text has a mapping in the code page.
bool IsAnsiRepresentable(QStringView text);
