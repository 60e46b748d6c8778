#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/toolkit/Application.h"
#include "src/u_DovUvavOdovavevaMain.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    SetProcessCommandLine(argc, argv);
    // Without a display batch runs still work, on servers and in CI.
    if (!DisplayAvailable() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    InitializeSupportUnits();
    int exitCode = 1;
    {
        QApplication application(argc, argv);
        const QString desktopId = QStringLiteral("io.github.jxkit.DovUvavOdovaveva");
        QGuiApplication::setDesktopFileName(desktopId);
        QApplication::setWindowIcon(QIcon::fromTheme(desktopId));
        SetApplicationTitle(QStringLiteral("Dov Uvav Odovaveva"));
        AppMainClass = MainObjectClass<TDovUvavOdovavevaMain>;
        exitCode = Main();
    }
    FinalizeSupportUnits();
    return exitCode;
}
