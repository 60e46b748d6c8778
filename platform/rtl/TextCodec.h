#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUtf8StringView>

// Texts are kept as UTF-8 bytes. A file's bytes are read as the text-file
// rules say: a byte-order mark FF FE (UTF-16 LE), FE FF (UTF-16 BE) or
// EF BB BF (UTF-8) selects the encoding and is skipped; without one, bytes
// that are valid UTF-8 are UTF-8, anything else Windows-1252 (the ANSI code
// page, in which every byte is a character). Valid UTF-8 is kept as it was
// read; UTF-16 and Windows-1252 are turned into UTF-8 once. A NUL character,
// or bytes that do not decode in the marked encoding, are an EEncodingError
// naming the file: nothing is guessed or cut off.

// How the bytes of a file were read, which decides how its lines go back.
enum TTextEncoding : int {
    teUtf8,     // UTF-8 without a mark
    teAnsi,     // Windows-1252: bytes without a mark that are not UTF-8
    teUtf8Mark, // UTF-8 behind its mark
    teUtf16LE,  // behind FF FE
    teUtf16BE,  // behind FE FF
};

// The text of a file's bytes as UTF-8, in the memory of bytes where it can
// be; fileName only names the file in errors; *readAs (when given) tells how
// the bytes were read.
QByteArray DecodeToUtf8(QByteArray bytes, const QString& fileName, TTextEncoding* readAs = nullptr);
// The same as UTF-16.
QString DecodeFileText(QByteArrayView bytes, const QString& fileName,
                       TTextEncoding* readAs = nullptr);

// UTF-8 as UTF-16, a U+FEFF at the start included (QString::fromUtf8 drops it).
QString Utf8ToString(QUtf8StringView text);

// Byte offset of the first invalid UTF-8 sequence, or -1.
qsizetype FirstInvalidUtf8(QByteArrayView bytes);
// Position of the first byte above 0x7F; the size when there is none.
qsizetype FirstNonAscii(QByteArrayView bytes);
// Whether bytes begin like one of the three marks.
bool StartsWithMark(QByteArrayView bytes);

// Asks the system for large pages behind a large buffer about to be filled
// from start to end (a file's bytes, what is parsed from them): with small
// pages, the faults of first touching the memory cost more than filling it.
void AdviseLargePages(void* data, qsizetype size);
