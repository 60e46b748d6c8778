#include "src/u_DovUvavOdovavevaMain.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Format.h"
#include "src/u_EditorConfig.h"
#include "src/u_FileWalk.h"
#include "src/u_WindowPart.h"

#include <QFileInfo>

#include <memory>

namespace {

QString InvalidValueFormat(const QString& optionName) {
    if (optionName == QLatin1String("SortItems"))
        return Translate(QStringLiteral("Invalid value \"%s\" for option SortItems, must be one of "
                                        "\"no\", \"alpha\" or \"template\""));
    return Translate(QStringLiteral("Invalid value \"%s\" for option SortSections, must be one of "
                                    "\"no\", \"alpha\" or \"template\""));
}

// What the .editorconfig files give, under what the command line gives.
void ApplyEditorConfig(TFormatSettings& settings, const TEditorConfigSettings& config) {
    if (config.TemplateFile)
        settings.TemplateFile = *config.TemplateFile;
    if (config.SectionIdx)
        settings.SectionIdx = *config.SectionIdx;
    if (config.ItemIdx)
        settings.ItemIdx = *config.ItemIdx;
    if (config.LineBreaks)
        settings.LineBreaks = *config.LineBreaks;
    if (config.Continuations)
        settings.Continuations = ContinuationsValue(*config.Continuations);
}

} // namespace

QStringList BatchOptionNames() {
    return {QStringLiteral("check"), QStringLiteral("diff"), QStringLiteral("inplace"),
            QStringLiteral("version")};
}

int SortValueIndex(const QString& optionName, const QString& value) {
    const QString folded = LowerCaseAscii(value);
    if (folded == QLatin1String("no"))
        return ismUnsorted;
    if (folded == QLatin1String("template"))
        return ismTemplate;
    if (folded == QLatin1String("alpha"))
        return kSortNoChange;
    throw EInvalidSortValue(Format(InvalidValueFormat(optionName), {value}));
}

int SortIndexAfterPendingRun(const std::function<void()>& runPending, const QString& optionName,
                             const QString& value) {
    try {
        return SortValueIndex(optionName, value);
    } catch (const EInvalidSortValue&) {
        runPending();
        throw;
    }
}

QString FileNameFromCommandLine(const QString& value) {
    QString name = value;
    name.remove(QLatin1Char('"'));
    return name;
}

void TDovUvavOdovavevaMain::RegisterOptions() {
    TDefaultMain::RegisterOptions();
    FGetOpt->RegisterOption(
        QStringLiteral("SortSections"),
        Translate(
            QStringLiteral("Sort sections. Possible values: no, alpha, template (default: alpha)")),
        true);
    FGetOpt->RegisterOption(
        QStringLiteral("SortItems"),
        Translate(
            QStringLiteral("Sort items. Possible values: no, alpha, template (default: alpha)")),
        true);
    FGetOpt->RegisterOption(QStringLiteral("template"),
                            Translate(QStringLiteral("Template file for sorting by template")),
                            true);
    FGetOpt->RegisterOption(
        QStringLiteral("Continuations"),
        Translate(QStringLiteral("Indented lines after an item continue it. Possible values: "
                                 "indent, none (default: indent)")),
        true);
    FGetOpt->RegisterOption(
        QStringLiteral("fast"),
        Translate(QStringLiteral("Write without reading the output back first to check that it "
                                 "holds every entry of the source")),
        false);
    RegisterFormatterModeOptions(*FGetOpt);
    FGetOpt->RegisterOption(
        QStringLiteral("stdin-filepath"),
        Translate(QStringLiteral("The file standard input (-) stands for: its .editorconfig "
                                 "settings apply and messages name it")),
        true);
    FGetOpt->RegisterOption(QStringLiteral("no-editorconfig"),
                            Translate(QStringLiteral("Read no .editorconfig file")), false);
    // The modes that take files take any number of them, and report on the
    // standard streams whatever the console decision says.
    const bool takesFileList = CommandLineTakesFileList(ProcessCommandLine());
    if (CommandLineShowsNoWindow(ProcessCommandLine()))
        SetConsoleProgram(true);
    FGetOpt->RegisterParam(QStringLiteral("SrcFile"),
                           Translate(QStringLiteral("Source INI file to read and format")), 0,
                           takesFileList ? -1 : 1);
    FGetOpt->RegisterParam(
        QStringLiteral("DestFile"),
        Translate(QStringLiteral(
            "Destination INI file to write, if given, the program exits automatically")),
        0, 1);
}

int TDovUvavOdovavevaMain::RunMain() {
    if (VersionPassed(*FGetOpt)) {
        WriteStdOut(VersionLine(ProgName()));
        return 0;
    }
    QString value;
    if (FGetOpt->OptionPassed(QStringLiteral("stdin-filepath"), value) &&
        FileNameFromCommandLine(value).isEmpty())
        ShowUsage(Translate(
            QStringLiteral("Give the file standard input stands for as --stdin-filepath=<file>.")));
    const QList<TFileListMode> modes = FileListModesPassed(*FGetOpt);
    if (!modes.isEmpty())
        return RunOnFiles(modes);
    QString source;
    QString dest;
    const bool batch = FGetOpt->ParamPassed(QStringLiteral("DestFile"), dest);
    if (batch) {
        FGetOpt->ParamPassed(QStringLiteral("SrcFile"), source);
        source = FileNameFromCommandLine(source);
        dest = FileNameFromCommandLine(dest);
        if (IsStandardStream(source) || IsStandardStream(dest))
            return RunFilter(source, dest,
                             [this](const QString& file) { return ReadFormatSettings(file); });
    }
    try {
        return batch ? RunBatch(dest) : WindowPart().RunWindow(*FGetOpt, EditorConfigReader());
    } catch (EAssertionInFile& e) {
        e.SetMessage(MessageWithPlace(e));
        throw;
    }
}

int TDovUvavOdovavevaMain::RunOnFiles(const QList<TFileListMode>& modes) {
    if (modes.size() > 1)
        ShowUsage(Translate(QStringLiteral("Give only one of --check, --diff and --inplace.")));
    QStringList files;
    FGetOpt->ParamPassed(QStringLiteral("SrcFile"), &files);
    if (files.isEmpty())
        ShowUsage(Translate(QStringLiteral("Give the files to work on (- for standard input).")));
    for (QString& file : files)
        file = FileNameFromCommandLine(file);
    const TMarkedFile marked = [this](const QString& file) {
        return EditorConfigRead() && EditorConfigMarksIni(file);
    };
    return RunFileListMode(modes.first(), FilesToFormat(files, marked),
                           [this](const QString& file) { return ReadFormatSettings(file); });
}

bool TDovUvavOdovavevaMain::EditorConfigRead() const {
    return !FGetOpt->OptionPassed(QStringLiteral("no-editorconfig"));
}

QString TDovUvavOdovavevaMain::SettingsFileOf(const QString& fileName) const {
    QString value;
    if (IsStandardStream(fileName))
        return FGetOpt->OptionPassed(QStringLiteral("stdin-filepath"), value)
                   ? FileNameFromCommandLine(value)
                   : QString();
    return fileName;
}

TEditorConfigSettings TDovUvavOdovavevaMain::EditorConfigOf(const QString& fileName) const {
    const QString settingsFile = SettingsFileOf(fileName);
    if (settingsFile.isEmpty() || !EditorConfigRead())
        return {};
    return EditorConfigFor(settingsFile);
}

TFormatSettings TDovUvavOdovavevaMain::ReadFormatSettings(const QString& fileName) const {
    TFormatSettings settings;
    if (IsStandardStream(fileName))
        settings.StandardInputName = SettingsFileOf(fileName);
    ApplyEditorConfig(settings, EditorConfigOf(fileName));
    QString value;
    if (FGetOpt->OptionPassed(QStringLiteral("template"), value))
        settings.TemplateFile = FileNameFromCommandLine(value);
    if (FGetOpt->OptionPassed(QStringLiteral("SortSections"), value))
        settings.SectionIdx = SortValueIndex(QStringLiteral("SortSections"), value);
    if (FGetOpt->OptionPassed(QStringLiteral("SortItems"), value))
        settings.ItemIdx = SortValueIndex(QStringLiteral("SortItems"), value);
    if (FGetOpt->OptionPassed(QStringLiteral("LineBreaks"), value))
        settings.LineBreaks = LineBreaksValue(value);
    if (FGetOpt->OptionPassed(QStringLiteral("Continuations"), value))
        settings.Continuations = ContinuationsValue(value);
    settings.CheckOutput = FGetOpt->OptionPassed(QStringLiteral("fast"), nullptr) == 0;
    return settings;
}

int TDovUvavOdovavevaMain::RunBatch(const QString& destFile) {
    TFormattingRun run;
    // Only the last run counts before the destination is written; the runs of
    // the mode changes wait until their failure would show.
    run.SetDeferRuns(true);
    // The destination is held before the source is read: it may be the source.
    run.HoldDestination(destFile);
    HandCommandLineTo(*FGetOpt, run, EditorConfigReader(),
                      [&run](const QString& source) { run.SetSrcFile(source); });
    run.SetSortWorkers(TDovUvavOdovaveva::SortWorkersAvailable());
    // Ending with success would claim a file that was never written. The file
    // is named by its full path, as in every other message about a file.
    if (!run.Execute(destFile))
        throw EMissingTemplate(Format(
            Translate(QStringLiteral("Nothing written to \"%s\": sorting by template needs a "
                                     "template file (--template=<file>)")),
            {QFileInfo(destFile).absoluteFilePath()}));
    // Saved: nothing is shown any more, and taking the entries apart one by
    // one would only delay the end.
    run.LeavePreviewToProcessEnd();
    return 0;
}
