#pragma once

#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "platform/rtl/Exceptions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <memory>

class TCommandLineSettings;
class TGetOpt;

// The window part cannot be loaded: a window or dialog was asked for where
// only the command-line program is installed.
JX_DECLARE_EXCEPTION(EWindowPartMissing, Exception)

// Everything of the program that needs Qt GUI or Widgets: the main window,
// the frame's dialogs and the application object that shows them. Runs that
// show no window never load it, so they start with a QCoreApplication and
// never touch a display, fonts or a platform plugin.
class IWindowPart {
public:
    virtual ~IWindowPart() = default;
    // Replaces the core application object held in application by one that
    // shows windows, named programName.
    virtual void StartWidgets(std::unique_ptr<QCoreApplication>& application,
                              char* programName) = 0;
    virtual IjxFrameDialogs& Dialogs() = 0;
    // The formatter's window road: hands the source of getOpt and its
    // settings by options to the main window and runs it until it is
    // closed. Returns the exit code.
    virtual int RunWindow(const TGetOpt& getOpt, const TCommandLineSettings& options) = 0;
};

// The name of the shared library the window part is built as, and the name
// of the function it exports (extern "C", no arguments, giving an IWindowPart*).
inline constexpr const char* kWindowPartLibrary = "libjxDovUvavOdovavevaWindow.so";
inline constexpr const char* kWindowPartEntry = "jxDovUvavOdovavevaWindowPart";

// Where the window part is looked for, in this order: beside the executable
// (the build tree) and in <exe dir>/../lib/jxDovUvavOdovaveva/ (installed).
QStringList WindowPartCandidates(const QString& executableDir);

// The application object of the run, which the window part replaces when it
// starts; programName is what Qt is told the program is called.
void SetRunApplication(std::unique_ptr<QCoreApplication>* application, char* programName);

// A window part linked into the program (tests); none: load the library.
void SetWindowPart(IWindowPart* part);

// The window part, loaded and started on first use: the application object
// set by SetRunApplication becomes one that shows windows. Raises
// EWindowPartMissing, naming the places looked in, when it cannot be loaded.
IWindowPart& WindowPart();
