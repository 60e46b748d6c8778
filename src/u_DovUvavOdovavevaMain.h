#pragma once

#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "platform/rtl/Exceptions.h"
#include "src/u_EditorConfig.h"
#include "src/u_FormatterModes.h"

// A sort option with a value that is not one of no, alpha, template.
JX_DECLARE_EXCEPTION(EInvalidSortValue, Exception)
// A batch run that cannot make its destination: by-template sorting without a template.
JX_DECLARE_EXCEPTION(EMissingTemplate, Exception)
// The window was asked for but there is no display to show it on.
JX_DECLARE_EXCEPTION(ENoDisplay, Exception)

// The formatter's main object: registers the formatter's options and
// parameters, hands what the command line gave to the main window and then
// either formats and saves at once (a destination file was given) or runs the
// window until the user closes it.
class TDovUvavOdovavevaMain final : public TDefaultMain {
protected:
    void RegisterOptions() override;
    int RunMain() override;

private:
    // Hands the command line to the window, then formats and saves, or shows it.
    int RunWindow();
    // --check, --diff or --inplace on the files given as parameters.
    int RunOnFiles(const QList<TFileListMode>& modes);
    // The settings of fileName ("-": standard input; empty: none): those of
    // its .editorconfig under the template, sort and line-break options;
    // raises for an invalid value.
    TFormatSettings ReadFormatSettings(const QString& fileName) const;
    // Unless --no-editorconfig: the .editorconfig settings of fileName or of
    // the file --stdin-filepath names for "-".
    TEditorConfigSettings EditorConfigOf(const QString& fileName) const;
    QString SettingsFileOf(const QString& fileName) const;
    bool EditorConfigRead() const;
};

// The index SetSortSections and SetSortItems take for a sort-option value
// (-1 for "alpha": nothing to change); an invalid value raises EInvalidSortValue.
int SortValueIndex(const QString& optionName, const QString& value);

// File names from the command line are used without their quote characters,
// so names with blanks can be given in quotes.
QString FileNameFromCommandLine(const QString& value);
