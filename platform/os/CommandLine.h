#pragma once

#include <QString>
#include <QStringList>

// The process command line as one text, program name first, in the shape a
// Windows command line has: the arguments joined by one blank, an argument
// that contains a blank enclosed in double quotes (for "--name=value" only the
// value part), so the command-line tokenizer reads it unchanged.

// Joins arguments (program name first) into one command line.
QString BuildCommandLine(const QStringList& arguments);

// Sets the process command line from the arguments of main.
void SetProcessCommandLine(int argc, const char* const* argv);
// Sets the process command line to a given text (for tests and embedders).
void SetProcessCommandLine(const QString& commandLine);

// The process command line; until one was set, it is built from the
// arguments the process was started with.
QString ProcessCommandLine();
