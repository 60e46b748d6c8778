#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/toolkit/Application.h"
#include "src/u_DovUvavOdovavevaMain.h"
#include "src/u_FormatterModes.h"
#include "src/u_WindowPart.h"

#include <QCoreApplication>

#include <memory>

namespace {

// The position of DestFile among the parameters: a run that names it writes
// the file and shows no window.
constexpr int DestinationParameter = 1;

} // namespace

// Every run starts as a console application; only a window or a dialog loads
// the window part, which replaces the application object by one for widgets.
int main(int argc, char* argv[]) {
    GuardStandardStreams();
    InstallQtMessageLogging();
    SetProcessCommandLine(argc, argv);
    SetWindowlessRun(
        RunShowsNoWindow(ProcessArguments(), DestinationParameter, BatchOptionNames()));
    if (ArgumentsAskForCheck(argc, argv))
        SetUsageErrorExitCode(ChecksFailedExitCode);
    // Qt gets no argument of the user's to act on.
    static char programName[] = "jxDovUvavOdovaveva";
    static char* qtArgv[] = {argc > 0 ? argv[0] : programName, nullptr};
    static int qtArgc = 1;
    int exitCode = 1;
    {
        auto application = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
        SetRunApplication(&application, qtArgv[0]);
        SetFrameDialogs([]() -> IjxFrameDialogs& { return WindowPart().Dialogs(); });
        SetApplicationTitle(QStringLiteral("Dov Uvav Odovaveva"));
        AppMainClass = MainObjectClass<TDovUvavOdovavevaMain>;
        exitCode = StartAndRunMain();
    }
    FinalizeSupportUnits();
    return exitCode;
}
