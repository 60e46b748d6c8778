#pragma once

#include "platform/rtl/Exceptions.h"
#include "src/u_EditorConfig.h"
#include "src/u_FormattingRun.h"

#include <QString>

#include <exception>
#include <optional>
#include <vector>

class TGetOpt;

// A sort option with a value that is not one of no, alpha, template.
JX_DECLARE_EXCEPTION(EInvalidSortValue, Exception)

// File names from the command line are used without their quote characters,
// so names with blanks can be given in quotes.
QString FileNameFromCommandLine(const QString& value);

// The index SetSortSections and SetSortItems take for a sort-option value
// (kSortNoChange for "alpha": nothing to change); an invalid value raises
// EInvalidSortValue.
inline constexpr int kSortNoChange = -1;
int SortValueIndex(const QString& optionName, const QString& value);

// What an option gives: nothing when it was not passed, else its value; an
// invalid value keeps its failure, raised where the value is taken.
template <typename T>
class TOptionValue {
public:
    template <typename TRead>
    explicit TOptionValue(TRead read) {
        try {
            FValue = read();
        } catch (const Exception&) {
            FFailure = std::current_exception();
        }
    }
    const std::optional<T>& Take() const {
        if (FFailure)
            std::rethrow_exception(FFailure);
        return FValue;
    }

private:
    std::optional<T> FValue;
    std::exception_ptr FFailure;
};

// The options as the window takes them, one after the other, as a user would
// choose them: line breaks, continuations, template, section mode, item mode.
struct TOptionSteps {
    // What they give whole (without a failure).
    TFormatSettings Settings;
    // The settings after each change of the continuations or of a mode, in
    // turn up to the failure: each a run the window makes at once.
    std::vector<TFormatSettings> Changes;
    // The first invalid value met in turn; none when every value is valid.
    std::exception_ptr Failure;
};

// The formatting options of the command line, read once; the settings of a
// file are these over what its .editorconfig gives.
class TCommandLineSettings final {
public:
    explicit TCommandLineSettings(const TGetOpt& getOpt);

    // The settings of fileName ("-": standard input; empty: the options
    // alone). Raises for an invalid value: the .editorconfig's, then the
    // sort, line-break and continuation options'.
    TFormatSettings For(const QString& fileName) const;
    // The same over the settings now held instead of the defaults: for a
    // file opened after the start.
    TFormatSettings Over(const TFormatSettings& now, const QString& fileName) const;
    // The settings of source (empty: none) in the steps of the window. Raises
    // an invalid line-break option, then the .editorconfig's failure; the
    // other values' failures are kept in their step.
    TOptionSteps StepsFor(const QString& source) const;
    bool ReadsEditorConfig() const { return FReadsEditorConfig; }

private:
    // Unless --no-editorconfig: the .editorconfig settings of fileName or of
    // the file --stdin-filepath names for "-".
    TEditorConfigSettings EditorConfigOf(const QString& fileName) const;
    QString SettingsFileOf(const QString& fileName) const;
    TFormatSettings Common() const;

    TOptionValue<TLineBreakMode> FLineBreaks;
    TOptionValue<TContinuations> FContinuations;
    TOptionValue<TIniSortMode> FSectionMode;
    TOptionValue<TIniSortMode> FItemMode;
    std::optional<QString> FTemplateFile;
    std::optional<QString> FStdinFilepath;
    bool FCheckOutput = true;
    bool FReadsEditorConfig = true;
};

// Sets the settings of steps on target, a formatting run or the window, and
// makes its run; returns its result. When that run fails or makes no
// preview, the changes before it are run first, in turn: the failure is the
// first the options taken one after the other meet. A run that makes a
// preview read all that those before it read (the same source by the same
// continuations, the template whenever one of them did), so none of them
// could fail. With a failure among the values the changes before it are run
// and then it is raised.
template <typename TTarget>
bool ComputeInTurn(TTarget& target, const TOptionSteps& steps) {
    const auto runEarlierChanges = [&] {
        for (const TFormatSettings& change : steps.Changes) {
            // This one and those after it end as the last run.
            if (!steps.Failure && change == steps.Settings)
                break;
            target.SetSettings(change);
            target.ComputePreview();
        }
    };
    if (steps.Failure) {
        runEarlierChanges();
        std::rethrow_exception(steps.Failure);
    }
    target.SetSettings(steps.Settings);
    try {
        if (target.ComputePreview())
            return true;
    } catch (...) {
        runEarlierChanges();
        throw;
    }
    runEarlierChanges();
    target.SetSettings(steps.Settings);
    return target.ComputePreview();
}
