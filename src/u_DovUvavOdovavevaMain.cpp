#include "src/u_DovUvavOdovavevaMain.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Format.h"
#include "src/w_DovUvavOdovaveva.h"

#include <QApplication>
#include <QFileInfo>

#include <memory>

namespace {

constexpr int NoChange = -1;

QString InvalidValueFormat(const QString& optionName) {
    if (optionName == QLatin1String("SortItems"))
        return Translate(QStringLiteral("Invalid value \"%s\" for option SortItems, must be one of "
                                        "\"no\", \"alpha\" or \"template\""));
    return Translate(QStringLiteral("Invalid value \"%s\" for option SortSections, must be one of "
                                    "\"no\", \"alpha\" or \"template\""));
}

// The index for an option's value. An invalid value is raised after the run
// a change of mode before it left pending, which would have failed first.
int SortIndexAfterPendingRun(Tf_DovUvavOdovaveva& window, const QString& optionName,
                             const QString& value) {
    try {
        return SortValueIndex(optionName, value);
    } catch (const EInvalidSortValue&) {
        window.RunPending();
        throw;
    }
}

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

} // namespace

int SortValueIndex(const QString& optionName, const QString& value) {
    const QString folded = LowerCaseAscii(value);
    if (folded == QLatin1String("no"))
        return ismUnsorted;
    if (folded == QLatin1String("template"))
        return ismTemplate;
    if (folded == QLatin1String("alpha"))
        return NoChange;
    throw EInvalidSortValue(Format(InvalidValueFormat(optionName), {value}));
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
    const QList<TFileListMode> modes = FileListModesPassed(*FGetOpt);
    if (!modes.isEmpty())
        return RunOnFiles(modes);
    QString source;
    QString dest;
    if (FGetOpt->ParamPassed(QStringLiteral("DestFile"), dest)) {
        FGetOpt->ParamPassed(QStringLiteral("SrcFile"), source);
        source = FileNameFromCommandLine(source);
        dest = FileNameFromCommandLine(dest);
        if (IsStandardStream(source) || IsStandardStream(dest))
            return RunFilter(source, dest, [this] { return ReadFormatSettings(); });
    }
    try {
        return RunWindow();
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
    return RunFileListMode(modes.first(), files, [this] { return ReadFormatSettings(); });
}

TFormatSettings TDovUvavOdovavevaMain::ReadFormatSettings() const {
    TFormatSettings settings;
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

int TDovUvavOdovavevaMain::RunWindow() {
    const auto window = std::make_unique<Tf_DovUvavOdovaveva>();
    // Only the last run counts before the window shows or the destination is
    // written; the runs of the mode changes wait until their failure would show.
    window->SetDeferRuns(true);
    QString value;
    if (FGetOpt->OptionPassed(QStringLiteral("LineBreaks"), value))
        window->SetLineBreaks(LineBreaksValue(value));
    if (FGetOpt->OptionPassed(QStringLiteral("Continuations"), value))
        window->SetContinuations(ContinuationsValue(value));
    window->SetCheckOutput(FGetOpt->OptionPassed(QStringLiteral("fast"), nullptr) == 0);
    if (FGetOpt->ParamPassed(QStringLiteral("SrcFile"), value)) {
        const QString source = FileNameFromCommandLine(value);
        if (IsStandardStream(source))
            window->SetSource(StandardInputName(), ReadStandardInputLines());
        else
            window->SetSrcFile(source);
    }
    if (FGetOpt->OptionPassed(QStringLiteral("template"), value))
        window->SetTemplate(FileNameFromCommandLine(value));
    if (FGetOpt->OptionPassed(QStringLiteral("SortSections"), value)) {
        const int idx = SortIndexAfterPendingRun(*window, QStringLiteral("SortSections"), value);
        if (idx != NoChange)
            window->SetSortSections(idx);
    }
    if (FGetOpt->OptionPassed(QStringLiteral("SortItems"), value)) {
        const int idx = SortIndexAfterPendingRun(*window, QStringLiteral("SortItems"), value);
        if (idx != NoChange)
            window->SetSortItems(idx);
    }
    if (FGetOpt->ParamPassed(QStringLiteral("DestFile"), value)) {
        const QString destFile = FileNameFromCommandLine(value);
        window->SetSortWorkers(TDovUvavOdovaveva::SortWorkersAvailable());
        // Ending with success would claim a file that was never written. The file
        // is named by its full path, as in every other message about a file.
        if (!window->Execute(destFile))
            throw EMissingTemplate(Format(
                Translate(QStringLiteral("Nothing written to \"%s\": sorting by template needs a "
                                         "template file (--template=<file>)")),
                {QFileInfo(destFile).absoluteFilePath()}));
        // Saved: nothing is shown any more, and taking the entries apart one
        // by one would only delay the end.
        window->LeavePreviewToProcessEnd();
        return 0;
    }
    window->SetDeferRuns(false);
    if (!DisplayAvailable())
        throw ENoDisplay(NoDisplayMessage());
    window->show();
    QApplication::exec();
    return 0;
}
