#pragma once

#include <QString>

#include <optional>

// How the program meets its user: through the console or through windows.

// A display for windows: DISPLAY or WAYLAND_DISPLAY is set and not empty.
bool DisplayAvailable();

// A console program reports on standard output and standard error instead of
// in dialogs: standard error is a terminal, or there is no display to show a
// dialog on.
bool IsConsoleProgram();
// Fixes the answer of IsConsoleProgram (for tests and embedders); an empty
// value returns to the decision above.
void SetConsoleProgram(std::optional<bool> value);

// A tracer (debugger) is attached to the process: TracerPid in /proc/self/status.
bool DebuggerAttached();

bool StdInIsTerminal();

// Writes the text as it stands (no line break added) and flushes.
void WriteStdOut(const QString& text);
void WriteStdErr(const QString& text);
// Reads one line from standard input; the line break is not part of the result.
QString ReadStdInLine();
