#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The bytes of standard input and output, for a program used as a filter.

// The name standard input goes by in errors about its text.
QString StandardInputName();

// Everything standard input holds, read as a text file is (LoadBytesFromFile):
// up to its end or its first NUL character, with the same errors, named
// StandardInputName().
QByteArray ReadStdInBytes();

// Gives each standard stream that is closed a descriptor that fails every
// use (/dev/null opened the other way round), so that no file the program
// opens takes its number and a write to a closed standard output fails.
void GuardStandardStreams();

// Writes all bytes to standard output. Raises EInOutError with the system's
// text when they cannot all be written.
void WriteStdOutBytes(QByteArrayView bytes);
