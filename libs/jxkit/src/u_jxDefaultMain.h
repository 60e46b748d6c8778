#pragma once

#include "libs/jxkit/src/u_jxGetOpt.h"
#include "platform/os/CommandLine.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

// The frame every program of the library runs in: registers the frame's
// options, parses the command line, shows the usage on request or on a wrong
// command line, runs the program's work and turns what happens into the
// process exit code. A program derives from TDefaultMain, overrides
// RegisterOptions (calling this one first) and RunMain, installs its class in
// AppMainClass and calls Main.
class TDefaultMain {
public:
    // An option "--startuplog=<file>" (any letter case) switches on the
    // start-up log before anything else runs.
    TDefaultMain();
    TDefaultMain(const TDefaultMain&) = delete;
    TDefaultMain& operator=(const TDefaultMain&) = delete;
    // Logs "Program finished.".
    virtual ~TDefaultMain();

    // Registers, parses and runs; returns the exit code. Failures of
    // registering and parsing (the usage's abort among them) leave it.
    virtual int Execute();

    QString ProgName() const { return GetProgName(); }
    QString ExeName() const { return GetExeName(); }
    QString GetProgName() const;
    QString GetExeName() const;
    // The exit code so far; that of the usage once it was shown.
    int ExitCode() const { return FExitCode; }

protected:
    virtual void RegisterOptions();
    // Shows the usage, with the error when one is given, sets the exit code
    // (1, or UsageErrorExitCode() with an error) and ends the run with a
    // silent abort: it never returns normally.
    virtual void ShowUsage(const QString& error);
    virtual void ParseCommandLine();
    // The program's work; the result is the exit code.
    virtual int RunMain();

    int FExitCode = 1;
    std::unique_ptr<TGetOpt> FGetOpt;
};

// What the frame shows in windows when the program is no console program:
// the usage dialog, the exception dialog, an information box and the box of
// a catalog problem. The program provides them; a program whose windows are
// loaded only when needed loads them on the first call of the provider.
class IjxFrameDialogs {
public:
    virtual ~IjxFrameDialogs() = default;
    virtual void ShowUsage(const QString& caption, const QString& error, const QString& calledAs,
                           const QString& usage, const QString& parameters, const QString& options,
                           const QString& examples) = 0;
    virtual void ShowException(const std::exception& e) = 0;
    virtual void ShowInformation(const QString& caption, const QString& text) = 0;
    virtual void ShowProblem(const QString& title, const QString& message) = 0;
};

// Gives the dialogs, or raises when they cannot be had; the frame then writes
// the failure and what it would have shown to standard error instead. Until
// a provider is set there are none.
using TFrameDialogsProvider = std::function<IjxFrameDialogs&()>;
void SetFrameDialogs(TFrameDialogsProvider provider);

// Builds the main object of the program.
using TMainObjectClass = std::unique_ptr<TDefaultMain> (*)();

template <typename TMain>
std::unique_ptr<TDefaultMain> MainObjectClass() {
    return std::make_unique<TMain>();
}

// The class Main instantiates; TDefaultMain until the program sets its own.
extern TMainObjectClass AppMainClass;

// The exit code of a run that ends with a usage error: a wrong command line,
// an argument it cannot carry. 1 unless the program sets another.
int UsageErrorExitCode();
void SetUsageErrorExitCode(int code);

// Creates the main object from AppMainClass, executes and destroys it, and
// returns the exit code: 1 unless Execute returned one or the usage was
// shown. Arguments the command line cannot carry end the run first, with a
// message naming the argument and UsageErrorExitCode(), before anything is
// written.
int Main();

// The program's run once its application object exists: installs the
// reporter of catalog problems (a message box in a windowed program), starts
// the support units and calls Main. A start-up that fails (a catalog whose
// one-letter answer is no single letter) is reported like a failure of the
// program's work and ends with exit code 1.
int StartAndRunMain();

// A run that never shows a window or dialog, whatever the display: its
// arguments cannot be carried, it names a destination (a parameter at
// destinationParameter, counted from 0, or later), or it passes one of the
// program's batchOptions (names compared in lower case, as "--name" or
// "--name=value", the name in any letter case).
bool RunShowsNoWindow(const TProcessArguments& arguments, int destinationParameter,
                      const QStringList& batchOptions);

// The start-up log name among the option arguments: the rest of the first
// one that starts with "--startuplog=" (ignoring the case of A to Z), exactly
// as given. Whether there is one goes to found.
QString StartupLogName(const QStringList& optionArguments, bool& found);

// The message for an argument the command line cannot carry.
QString UnfitArgumentMessage(const TUnfitArgument& argument);

// The texts the usage dialog shows, as one text for a console, lines ending in LF.
QString ConsoleUsageText(const QString& error, const QString& calledAs, const QString& usage,
                         const QString& parameters, const QString& options,
                         const QString& examples);
