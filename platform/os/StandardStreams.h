#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of standard input and output, for a program used as a filter.

// The name standard input goes by in errors about its text.
QString StandardInputName();

// Everything standard input holds, up to its end or its first NUL byte (the
// text is refused for that). Raises EInOutError with the system's text when
// it cannot be read, EReadError when it holds more than a text file may or
// does not fit in memory.
QByteArray ReadStdInBytes();

// Writes all bytes to standard output. Raises EInOutError with the system's
// text when they cannot all be written.
void WriteStdOutBytes(QByteArrayView bytes);
