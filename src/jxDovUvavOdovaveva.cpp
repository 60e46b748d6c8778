#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/QtPlatform.h"
#include "src/u_DovUvavOdovavevaMain.h"
#include "src/u_FormatterModes.h"

#include <QApplication>
#include <QIcon>

namespace {

// The position of DestFile among the parameters: a run that names it writes
// the file and shows no window.
constexpr int DestinationParameter = 1;

} // namespace

int main(int argc, char* argv[]) {
    GuardStandardStreams();
    InstallQtMessageLogging();
    SetProcessCommandLine(argc, argv);
    SetWindowlessRun(RunShowsNoWindow(ProcessArguments(), DestinationParameter));
    if (ArgumentsAskForCheck(argc, argv))
        SetUsageErrorExitCode(ChecksFailedExitCode);
    // The platform is chosen before Qt could abort for want of a display, and
    // Qt gets no argument of the user's to act on.
    QByteArray platforms = QtPlatformsForRun(!WindowlessRun());
    char programName[] = "jxDovUvavOdovaveva";
    char platformOption[] = "-platform";
    char* qtArgv[] = {argc > 0 ? argv[0] : programName, platformOption, platforms.data(), nullptr};
    int qtArgc = 3;
    int exitCode = 1;
    {
        QApplication application(qtArgc, qtArgv);
        SetDisplayAvailable(PlatformShowsWindows());
        const QString desktopId = QStringLiteral("io.github.jxkit.DovUvavOdovaveva");
        QGuiApplication::setDesktopFileName(desktopId);
        QApplication::setWindowIcon(QIcon::fromTheme(desktopId));
        SetApplicationTitle(QStringLiteral("Dov Uvav Odovaveva"));
        AppMainClass = MainObjectClass<TDovUvavOdovavevaMain>;
        exitCode = StartAndRunMain();
    }
    FinalizeSupportUnits();
    return exitCode;
}
