/*
 * Implements the window part with Qt Widgets. StartWidgets swaps the core application for a
 * QApplication and notes whether its platform can show windows; RunMainWindow builds widgets and
 * so relies on that having happened. It fills the main window from the command line, formats if
 * the options call for it, and runs the event loop until the window is closed. LinkedWindowPart
 * hands out the one object behind the interface.
 */
#include "src/u_WindowPartWidgets.h"

#include "libs/jxkit/forms/u_jxFrameDialogs.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/QtPlatform.h"
#include "src/u_DovUvavOdovavevaMain.h"
#include "src/w_DovUvavOdovaveva.h"

#include <QApplication>
#include <QIcon>

#include <memory>

namespace {

QString NoDisplayMessage() {
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty() && wayland.isEmpty())
        return Translate(QStringLiteral("No display to show the window on (neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set). Give a destination file to "
                                        "format in batch."));
    return Format(Translate(QStringLiteral("No display to show the window on: none can be opened "
                                           "(DISPLAY=\"%s\", WAYLAND_DISPLAY=\"%s\", "
                                           "QT_QPA_PLATFORM=\"%s\"). Give a destination file to "
                                           "format in batch.")),
                  {display, wayland, qEnvironmentVariable("QT_QPA_PLATFORM")});
}

int RunMainWindow(const TGetOpt& getOpt, const TCommandLineSettings& options) {
    const auto window = std::make_unique<Tf_DovUvavOdovaveva>();
    QString source;
    const bool hasSource = getOpt.ParamPassed(QStringLiteral("SrcFile"), source);
    source = FileNameFromCommandLine(source);
    const TOptionSteps steps = options.StepsFor(source);
    if (hasSource && IsStandardStream(source))
        window->SetSource(StandardInputName(), ReadStandardInputLines());
    else if (hasSource)
        window->SetSrcFile(source);
    // As a user's choice of a mode would, a mode the options change formats
    // the source before the window shows.
    if (steps.Changes.empty() && !steps.Failure)
        window->SetSettings(steps.Settings);
    else
        ComputeInTurn(*window, steps);
    // A source opened later takes its settings as the one given here did.
    window->SetSettingsOfOpenedFiles([&options](const TFormatSettings& now, const QString& file) {
        // options is held by reference, which works because the window is destroyed when this
        // function returns, before the caller's object goes.
        return options.Over(now, file);
    });
    // Asked after the source and the settings are dealt with, so whatever those steps raise is
    // reported before a missing display.
    if (!DisplayAvailable())
        throw ENoDisplay(NoDisplayMessage());
    window->show();
    QApplication::exec();
    return 0;
}

class TLinkedWindowPart final : public IWindowPart {
public:
    void StartWidgets(std::unique_ptr<QCoreApplication>& application, char* programName) override {
        // Qt gets no argument of the user's to act on, and a platform list
        // that always ends in one that starts (Qt ends the process otherwise).
        static QByteArray platforms = QtPlatformsForRun(true);
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so these
        // values are static and not locals of this call.
        static char platformOption[] = "-platform";
        static char* qtArgv[] = {programName, platformOption, platforms.data(), nullptr};
        static int qtArgc = 3;
        // Qt allows one application object at a time; make_unique alone would build the new one
        // while the old one still exists.
        application.reset();
        application = std::make_unique<QApplication>(qtArgc, qtArgv);
        SetDisplayAvailable(PlatformShowsWindows());
        const QString desktopId = QStringLiteral("io.github.jxkit.DovUvavOdovaveva");
        QGuiApplication::setDesktopFileName(desktopId);
        QApplication::setWindowIcon(QIcon::fromTheme(desktopId));
    }
    IjxFrameDialogs& Dialogs() override { return WidgetFrameDialogs(); }
    int RunWindow(const TGetOpt& getOpt, const TCommandLineSettings& options) override {
        return RunMainWindow(getOpt, options);
    }
};

} // namespace

IWindowPart& LinkedWindowPart() {
    static TLinkedWindowPart part;
    return part;
}
