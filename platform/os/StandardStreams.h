#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The bytes of standard input and output, for a program used as a filter.

// Everything standard input holds, up to its end. Raises EInOutError with the
// system's text when it cannot be read.
QByteArray ReadStdInBytes();

// Writes all bytes to standard output. Raises EInOutError with the system's
// text when they cannot all be written.
void WriteStdOutBytes(QByteArrayView bytes);
