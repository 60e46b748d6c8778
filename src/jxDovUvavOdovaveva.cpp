#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/toolkit/Application.h"
#include "src/u_DovUvavOdovavevaMain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    SetProcessCommandLine(argc, argv);
    // Without a display batch runs still work, on servers and in CI.
    if (!DisplayAvailable() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSupportUnits();
    int exitCode = 1;
    {
        QApplication application(argc, argv);
        QGuiApplication::setDesktopFileName(QStringLiteral("io.github.jxkit.DovUvavOdovaveva"));
        SetApplicationTitle(QStringLiteral("Dov Uvav Odovaveva"));
        AppMainClass = MainObjectClass<TDovUvavOdovavevaMain>;
        exitCode = Main();
    }
    FinalizeSupportUnits();
    return exitCode;
}
