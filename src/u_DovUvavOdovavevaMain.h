#pragma once

#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "platform/rtl/Exceptions.h"
#include "src/u_CommandLineSettings.h"
#include "src/u_FormatterModes.h"
#include "src/u_WindowPart.h"

// A batch run that cannot make its destination: by-template sorting without a template.
JX_DECLARE_EXCEPTION(EMissingTemplate, Exception)
// The window was asked for but there is no display to show it on.
JX_DECLARE_EXCEPTION(ENoDisplay, Exception)

// The formatter's main object: registers the formatter's options and
// parameters, hands what the command line gave to the main window and then
// either formats and saves at once (a destination file was given) or runs the
// window until the user closes it. The batch road works on the formatting
// state alone; the window is the window part's, loaded only for it.
class TDovUvavOdovavevaMain final : public TDefaultMain {
protected:
    void RegisterOptions() override;
    int RunMain() override;

private:
    // Formats source into destFile by the options, in the steps the window
    // would take, without a window.
    int RunBatch(const QString& source, const QString& destFile,
                 const TCommandLineSettings& options);
    // --check, --diff or --inplace on the files given as parameters.
    int RunOnFiles(const QList<TFileListMode>& modes, const TCommandLineSettings& options);
};

// The options whose runs report on the standard streams only.
QStringList BatchOptionNames();
