/*
 * Registers the formatter's options and parameters and picks the kind of run the command line asks
 * for. RunMain tries the choices in a fixed order: the version line, a mode on a list of files, a
 * filter when source or destination is a standard stream, a batch run into a destination file, and
 * otherwise the window. One TCommandLineSettings, built in RunMain, is shared by reference with
 * the road taken. File lists and filters ask it for finished settings per file, while RunBatch
 * goes through the window's steps so that it meets the same first failure.
 */
#include "src/u_DovUvavOdovavevaMain.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/Format.h"
#include "src/u_EditorConfig.h"
#include "src/u_FileWalk.h"
#include "src/u_WindowPart.h"

#include <QFileInfo>

// The names stand without their leading dashes. main passes them to RunShowsNoWindow before any
// option is registered, so a new mode that reports on the standard streams has to be added here
// too.
QStringList BatchOptionNames() {
    return {QStringLiteral("check"), QStringLiteral("diff"), QStringLiteral("inplace"),
            QStringLiteral("version")};
}

void TDovUvavOdovavevaMain::RegisterOptions() {
    TDefaultMain::RegisterOptions();
    // The last argument is true for options whose value is read later and false for plain switches
    // such as fast and no-editorconfig.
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
    // The maximum decides where a second name goes: with 1, "a.ini b.ini" is a source and a
    // destination; with -1 both are sources, so a file list never reads its last name as a file to
    // write.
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
    // Checked after the quotes are removed, so a value of quote characters alone counts as empty
    // as well.
    if (FGetOpt->OptionPassed(QStringLiteral("stdin-filepath"), value) &&
        FileNameFromCommandLine(value).isEmpty())
        ShowUsage(Translate(
            QStringLiteral("Give the file standard input stands for as --stdin-filepath=<file>.")));
    // Invalid sort, line-break and continuation values do not raise here; each is raised by the
    // road that takes it.
    const TCommandLineSettings options(*FGetOpt);
    const QList<TFileListMode> modes = FileListModesPassed(*FGetOpt);
    // Decided before DestFile is looked at, because in these modes the parameters are sources.
    if (!modes.isEmpty())
        return RunOnFiles(modes, options);
    QString source;
    QString dest;
    const bool batch = FGetOpt->ParamPassed(QStringLiteral("DestFile"), dest);
    if (batch) {
        FGetOpt->ParamPassed(QStringLiteral("SrcFile"), source);
        source = FileNameFromCommandLine(source);
        dest = FileNameFromCommandLine(dest);
        // Tested on the names without quotes, so a quoted "-" is a standard stream too. One such
        // end is enough to leave the batch road.
        if (IsStandardStream(source) || IsStandardStream(dest))
            return RunFilter(source, dest,
                             [&options](const QString& file) { return options.For(file); });
    }
    try {
        // The destination alone decides: WindowPart() is called only without one, so a batch run
        // does not need the window library.
        return batch ? RunBatch(source, dest, options) : WindowPart().RunWindow(*FGetOpt, options);
    } catch (EAssertionInFile& e) {
        // Caught by non-const reference, so the plain throw passes on the same object with its
        // place added to the message. Other exceptions go through unchanged.
        e.SetMessage(MessageWithPlace(e));
        throw;
    }
}

int TDovUvavOdovavevaMain::RunOnFiles(const QList<TFileListMode>& modes,
                                      const TCommandLineSettings& options) {
    if (modes.size() > 1)
        ShowUsage(Translate(QStringLiteral("Give only one of --check, --diff and --inplace.")));
    QStringList files;
    FGetOpt->ParamPassed(QStringLiteral("SrcFile"), &files);
    if (files.isEmpty())
        ShowUsage(Translate(QStringLiteral("Give the files to work on (- for standard input).")));
    for (QString& file : files)
        file = FileNameFromCommandLine(file);
    // With --no-editorconfig the test stops at its first half and marks no file.
    // EditorConfigMarksIni answers false for an .editorconfig that cannot be parsed, so that
    // failure does not come from here but from For.
    const TMarkedFile marked = [&options](const QString& file) {
        return options.ReadsEditorConfig() && EditorConfigMarksIni(file);
    };
    // Settings are asked for file by file, since files in different folders can fall under
    // different .editorconfig files. The lambda refers to options, which RunMain keeps alive until
    // this returns.
    return RunFileListMode(modes.first(), FilesToFormat(files, marked),
                           [&options](const QString& file) { return options.For(file); });
}

int TDovUvavOdovavevaMain::RunBatch(const QString& source, const QString& destFile,
                                    const TCommandLineSettings& options) {
    TFormattingRun run;
    // The destination is held before the source is read: it may be the source.
    run.HoldDestination(destFile);
    // The .editorconfig is looked up from the source, not the destination. An invalid line-break
    // option or a failing .editorconfig raises here, before the run is given its source.
    const TOptionSteps steps = options.StepsFor(source);
    run.SetSrcFile(source);
    // Ending with success would claim a file that was never written. The file
    // is named by its full path, as in every other message about a file.
    if (!ComputeInTurn(run, steps))
        throw EMissingTemplate(Format(
            Translate(QStringLiteral("Nothing written to \"%s\": sorting by template needs a "
                                     "template file (--template=<file>)")),
            {QFileInfo(destFile).absoluteFilePath()}));
    // Reached only with a preview made: a false result has raised EMissingTemplate above, and an
    // invalid option value was raised inside ComputeInTurn.
    run.SavePreviewTo(destFile);
    // Saved: nothing is shown any more, and taking the entries apart one by
    // one would only delay the end.
    run.LeavePreviewToProcessEnd();
    return 0;
}
