#pragma once

#include "libs/jxkit/src/u_jxDefaultMain.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "platform/rtl/Exceptions.h"
#include "src/u_EditorConfig.h"
#include "src/u_FormatterModes.h"
#include "src/u_WindowPart.h"

#include <functional>
#include <optional>

// A sort option with a value that is not one of no, alpha, template.
JX_DECLARE_EXCEPTION(EInvalidSortValue, Exception)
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
    // Formats the source into destFile by the options, in the steps the
    // window would take, without a window.
    int RunBatch(const QString& destFile);
    // --check, --diff or --inplace on the files given as parameters.
    int RunOnFiles(const QList<TFileListMode>& modes);
    // The settings of fileName ("-": standard input; empty: none): those of
    // its .editorconfig under the template, sort and line-break options;
    // raises for an invalid value.
    TFormatSettings ReadFormatSettings(const QString& fileName) const;
    // Unless --no-editorconfig: the .editorconfig settings of fileName or of
    // the file --stdin-filepath names for "-".
    TEditorConfigSettings EditorConfigOf(const QString& fileName) const;
    TEditorConfigReader EditorConfigReader() const {
        return [this](const QString& fileName) { return EditorConfigOf(fileName); };
    }
    QString SettingsFileOf(const QString& fileName) const;
    bool EditorConfigRead() const;
};

// File names from the command line are used without their quote characters,
// so names with blanks can be given in quotes.
QString FileNameFromCommandLine(const QString& value);

// The options whose runs report on the standard streams only.
QStringList BatchOptionNames();

// The index SetSortSections and SetSortItems take for a sort-option value
// (kSortNoChange for "alpha": nothing to change); an invalid value raises
// EInvalidSortValue.
inline constexpr int kSortNoChange = -1;
int SortValueIndex(const QString& optionName, const QString& value);
// The same; an invalid value is raised after runPending made the run a
// change of mode before it left pending, which would have failed first.
int SortIndexAfterPendingRun(const std::function<void()>& runPending, const QString& optionName,
                             const QString& value);

// Hands the line-break option, the source (to setSource), the continuations,
// the check switch, the template and the sort options of getOpt to target, the
// formatting run of a batch run or the window, in this order; what the source's
// .editorconfig (read by configOf) sets stands in for an option not given. The
// target defers its runs (SetDeferRuns).
template <typename TTarget>
void HandCommandLineTo(const TGetOpt& getOpt, TTarget& target, const TEditorConfigReader& configOf,
                       const std::function<void(const QString& source)>& setSource) {
    const auto runPending = [&target] { target.RunPending(); };
    QString value;
    if (getOpt.OptionPassed(QStringLiteral("LineBreaks"), value))
        target.SetLineBreaks(LineBreaksValue(value));
    target.SetCheckOutput(getOpt.OptionPassed(QStringLiteral("fast"), nullptr) == 0);
    TEditorConfigSettings config;
    if (getOpt.ParamPassed(QStringLiteral("SrcFile"), value)) {
        const QString source = FileNameFromCommandLine(value);
        config = configOf(source);
        setSource(source);
    }
    if (!getOpt.OptionPassed(QStringLiteral("LineBreaks")) && config.LineBreaks)
        target.SetLineBreaks(*config.LineBreaks);
    if (getOpt.OptionPassed(QStringLiteral("Continuations"), value))
        target.SetContinuations(ContinuationsValue(value));
    else if (config.Continuations)
        target.SetContinuations(ContinuationsValue(*config.Continuations));
    if (getOpt.OptionPassed(QStringLiteral("template"), value))
        target.SetTemplate(FileNameFromCommandLine(value));
    else if (config.TemplateFile)
        target.SetTemplate(*config.TemplateFile);
    // A sort option, or what the .editorconfig gives where it is not passed.
    const auto handSort = [&](const QString& optionName, const std::optional<int>& configured,
                              const auto& set) {
        if (getOpt.OptionPassed(optionName, value)) {
            const int idx = SortIndexAfterPendingRun(runPending, optionName, value);
            if (idx != kSortNoChange)
                set(idx);
        } else if (configured) {
            set(*configured);
        }
    };
    handSort(QStringLiteral("SortSections"), config.SectionIdx,
             [&target](int idx) { target.SetSortSections(idx); });
    handSort(QStringLiteral("SortItems"), config.ItemIdx,
             [&target](int idx) { target.SetSortItems(idx); });
}
