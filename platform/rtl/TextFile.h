#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules by which every list of lines is loaded from and saved to a file.
//
// Reading: a byte-order mark FF FE (UTF-16 LE), FE FF (UTF-16 BE) or EF BB BF
// (UTF-8) selects the encoding and is skipped; without one the ANSI code page
// is used. Lines end at CR, LF or CR LF; a break at the very end adds no line.
// A NUL character, or bytes that do not decode in the marked encoding, are an
// EEncodingError naming the file: nothing is guessed or cut off.
//
// Writing: every line followed by CR LF, in the ANSI code page without a mark;
// text the code page cannot hold, or whose ANSI bytes would begin like a mark,
// is written as UTF-8 with a mark instead, so no character is lost or read
// back differently. The file is replaced atomically and keeps the permissions
// of the file it replaces.

// Raises EFOpenError "Cannot open file \"<full path>\". <system text>".
QStringList LoadLinesFromFile(const QString& fileName);

// Raises EFCreateError "Cannot create file \"<full path>\". <system text>".
void SaveLinesToFile(const QStringList& lines, const QString& fileName);

// The decoding and encoding steps on their own; fileName only names the file in errors.
QString DecodeFileText(QByteArrayView bytes, const QString& fileName);
QStringList SplitLines(QStringView text);
QByteArray EncodeLinesForFile(const QStringList& lines);
