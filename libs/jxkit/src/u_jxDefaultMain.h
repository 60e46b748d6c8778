#pragma once

#include "libs/jxkit/src/u_jxGetOpt.h"

#include <QString>

#include <memory>

// The frame every program of the library runs in: registers the frame's
// options, parses the command line, shows the usage on request or on a wrong
// command line, runs the program's work and turns what happens into the
// process exit code. A program derives from TDefaultMain, overrides
// RegisterOptions (calling this one first) and RunMain, installs its class in
// AppMainClass and calls Main.
class TDefaultMain {
public:
    // "--startuplog=<file>" anywhere in the command line (any letter case)
    // switches on the start-up log before anything else runs.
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

protected:
    virtual void RegisterOptions();
    // Shows the usage, with the error when one is given, sets the exit code
    // to 1 and ends the run with a silent abort: it never returns normally.
    virtual void ShowUsage(const QString& error);
    virtual void ParseCommandLine();
    // The program's work; the result is the exit code.
    virtual int RunMain();

    int FExitCode = 1;
    std::unique_ptr<TGetOpt> FGetOpt;
};

// Builds the main object of the program.
using TMainObjectClass = std::unique_ptr<TDefaultMain> (*)();

template <typename TMain>
std::unique_ptr<TDefaultMain> MainObjectClass() {
    return std::make_unique<TMain>();
}

// The class Main instantiates; TDefaultMain until the program sets its own.
extern TMainObjectClass AppMainClass;

// Creates the main object from AppMainClass, executes and destroys it, and
// returns the exit code: 1 unless Execute returned one.
int Main();

// The start-up log name in a command line: what follows "--startuplog="
// (found ignoring case) up to the first blank outside quotes, with the quote
// characters removed and its letter case kept. Whether it was found at all
// goes to found.
QString StartupLogName(const QString& commandLine, bool& found);

// The texts the usage dialog shows, as one text for a console, lines ending in LF.
QString ConsoleUsageText(const QString& error, const QString& calledAs, const QString& usage,
                         const QString& parameters, const QString& options,
                         const QString& examples);
