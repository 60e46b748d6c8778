#pragma once

#include <QString>

#include <optional>

// How the program meets its user: through the console or through windows.

// A display for windows can be opened. The program fixes the answer once its
// application object runs on a platform (SetDisplayAvailable); until then,
// and after an empty value, the displays the environment names are asked.
bool DisplayAvailable();
void SetDisplayAvailable(std::optional<bool> value);

// A run that shows no window or dialog whatever the display, decided by the
// program from its command line before anything can be shown.
bool WindowlessRun();
void SetWindowlessRun(bool value);

// A console program reports on standard output and standard error instead of
// in dialogs: the run is windowless, standard input, output or error is a
// terminal, or there is no display to show a dialog on.
bool IsConsoleProgram();
// Fixes the answer of IsConsoleProgram (for tests and embedders); an empty
// value returns to the decision above.
void SetConsoleProgram(std::optional<bool> value);

// A tracer (debugger) is attached to the process: TracerPid in /proc/self/status.
bool DebuggerAttached();

bool StdInIsTerminal();

// Writes the text as it stands (no line break added) and flushes. Standard
// output raises EInOutError "Cannot write to standard output. <system text>"
// when the text does not all reach it; a failure of standard error is ignored.
void WriteStdOut(const QString& text);
void WriteStdErr(const QString& text);
// Reads one line from standard input; the line break is not part of the result.
QString ReadStdInLine();
