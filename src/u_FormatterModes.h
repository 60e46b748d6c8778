#pragma once

#include "platform/rtl/Exceptions.h"
#include "src/u_FormattingRun.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TGetOpt;

// A LineBreaks option with a value that is not one of crlf, lf, source.
JX_DECLARE_EXCEPTION(EInvalidLineBreaks, Exception)
// A Continuations option with a value that is not one of indent, none.
JX_DECLARE_EXCEPTION(EInvalidContinuations, Exception)
// Sorting by template was chosen without a template file.
JX_DECLARE_EXCEPTION(ETemplateNeeded, Exception)

// The formatter's ways of working on a list of files, each chosen by an option.
enum TFileListMode : int {
    flmCheck,   // --check: name the files formatting would change, write nothing
    flmDiff,    // --diff: print what formatting would change, write nothing
    flmInplace, // --inplace: format every file in place
};

// Reads the settings of a file ("-": standard input; empty: those of the
// command line alone); raises for an invalid value.
using TReadSettings = std::function<TFormatSettings(const QString& fileName)>;

// The name that stands for standard input as a source and for standard
// output as a destination.
bool IsStandardStream(const QString& fileName);

// The lines standard input holds, read by the rules of a text file.
TTextLines ReadStandardInputLines();

// Registers check, diff, inplace, version and LineBreaks.
void RegisterFormatterModeOptions(TGetOpt& getOpt);
// Whether an option of a file-list mode stands among the options of
// commandLine as the tokenizer reads it: then every parameter is a file.
bool CommandLineTakesFileList(const QString& commandLine);
// Whether commandLine asks for a run that never shows a window: a file-list
// mode or the version.
bool CommandLineShowsNoWindow(const QString& commandLine);
// The exit code of check and diff runs after a failure.
inline constexpr int ChecksFailedExitCode = 2;

// Whether --check or --diff (any letter case) stands among the arguments of
// main before "--", even when the command line cannot carry them all: their
// runs end a usage error with exit code 2, as diff does.
bool ArgumentsAskForCheck(int argc, const char* const* argv);
// The file-list modes whose options were passed, in the order of the enumeration.
QList<TFileListMode> FileListModesPassed(const TGetOpt& getOpt);
bool VersionPassed(const TGetOpt& getOpt);

// The value of a LineBreaks option, ignoring the case of "A" to "Z".
TLineBreakMode LineBreaksValue(const QString& value);
// The value of a Continuations option, ignoring the case of "A" to "Z".
TContinuations ContinuationsValue(const QString& value);

// "<program> <file version>" and a line break.
QString VersionLine(const QString& progName);

// Runs a file-list mode on files ("-": standard input) and returns the exit
// code: for check and diff 0 when nothing would change, 1 when something
// would, 2 after any failure; for inplace 0, or 1 after any failure. Every
// failure is printed on standard error (one of the settings or their
// template once, before any file it stops is read); the other files are
// still done.
int RunFileListMode(TFileListMode mode, const QStringList& files,
                    const TReadSettings& readSettings);

// Formats source into dest, either of which may be "-", and returns 0, or 1
// after a failure, which is printed on standard error.
int RunFilter(const QString& source, const QString& dest, const TReadSettings& readSettings);
