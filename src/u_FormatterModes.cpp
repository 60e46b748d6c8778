#include "src/u_FormatterModes.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"
#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVersionInfo.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/TextFile.h"
#include "src/u_UnifiedDiff.h"

#include <QFile>

#include <array>
#include <memory>

namespace {

struct TModeOption {
    TFileListMode Mode;
    const char* Name;
};
constexpr std::array<TModeOption, 3> ModeOptions = {{
    {flmCheck, "check"},
    {flmDiff, "diff"},
    {flmInplace, "inplace"},
}};

constexpr int ChecksFailed = 2;
constexpr int ChecksFoundChanges = 1;
constexpr int FormattingFailed = 1;

// The names of the options of commandLine, lower-cased; none when the
// tokenizer refuses it (parsing reports that later).
QStringList OptionNamesIn(const QString& commandLine) {
    QStringList options;
    QStringList params;
    try {
        TCmdLineParser::Execute(commandLine, options, params);
    } catch (const EStateEngineError&) {
        return {};
    }
    QStringList names;
    for (const QString& option : options)
        names.append(LowerCaseAscii(option.section(u'=', 0, 0)));
    return names;
}

// The failure as the program reports it: its message with the place of a
// malformed header, and its class.
QString FailureText(const std::exception& e) {
    QString message = ExceptionMessage(e);
    if (const auto* inFile = dynamic_cast<const EAssertionInFile*>(&e))
        message = Format(Translate(QStringLiteral("%s, in file \"%s\" at line %d")),
                         {message, inFile->FileName(), inFile->Line()});
    return QStringLiteral("Exception: ") + message + QStringLiteral(" (") + ExceptionClassName(e) +
           u')';
}

void ReportFailure(const std::exception& e) {
    const QString text = FailureText(e);
    LogError(text);
    WriteStdErr(text + u'\n');
}

[[noreturn]] void RaiseTemplateNeeded() {
    throw ETemplateNeeded(
        Translate(QStringLiteral("Sorting by template needs a template file (--template=<file>)")));
}

void ApplySettings(TFormattingRun& run, const TFormatSettings& settings) {
    // Only the last run counts: the mode changes make none of their own.
    run.SetDeferRuns(true);
    run.SetSortWorkers(TDovUvavOdovaveva::SortWorkersAvailable());
    run.SetTemplate(settings.TemplateFile);
    if (settings.SectionIdx >= 0)
        run.SetSortSections(settings.SectionIdx);
    if (settings.ItemIdx >= 0)
        run.SetSortItems(settings.ItemIdx);
    run.SetLineBreaks(settings.LineBreaks);
    run.SetContinuations(settings.Continuations);
    run.SetCheckOutput(settings.CheckOutput);
}

void ComputePreview(TFormattingRun& run) {
    if (!run.ComputePreview())
        RaiseTemplateNeeded();
}

// The settings and the template they name, tried on an empty source, so a
// template that fails is reported once and not for every file.
TFormatSettings ReadAndTrySettings(const TReadSettings& readSettings) {
    const TFormatSettings settings = readSettings();
    TFormattingRun run;
    ApplySettings(run, settings);
    ComputePreview(run);
    return settings;
}

// Loads the source fileName ("-": standard input) into run and gives its bytes.
QByteArray LoadSource(TFormattingRun& run, const QString& fileName) {
    const bool stdIn = IsStandardStream(fileName);
    QByteArray bytes = stdIn ? ReadStdInBytes() : LoadBytesFromFile(fileName);
    const QString name = stdIn ? StandardInputName() : fileName;
    run.SetSource(name, TextLinesFromBytes(bytes, name, TTextForm::Compact));
    return bytes;
}

// One file of a file-list mode: its bytes and those formatting gives.
struct TFormattedFile {
    QByteArray Before;
    QByteArray After;
};

TFormattedFile FormatFile(TFormattingRun& run, const QString& fileName,
                          const TFormatSettings& settings) {
    TFormattedFile file;
    ApplySettings(run, settings);
    file.Before = LoadSource(run, fileName);
    ComputePreview(run);
    file.After = run.PreviewBytes();
    return file;
}

// Does one file; true when formatting changes it.
bool DoFile(TFileListMode mode, const QString& fileName, const TFormatSettings& settings) {
    TFormattingRun run;
    const TFormattedFile file = FormatFile(run, fileName, settings);
    const bool changes = file.Before != file.After;
    switch (mode) {
    case flmCheck:
        if (changes)
            WriteStdOut(fileName + u'\n');
        break;
    case flmDiff: {
        const QByteArray name = QFile::encodeName(fileName);
        WriteStdOutBytes(UnifiedDiff(file.Before, file.After, name, name));
        break;
    }
    case flmInplace:
        if (IsStandardStream(fileName))
            WriteStdOutBytes(file.After);
        else if (changes)
            run.SavePreviewTo(fileName);
        break;
    }
    return changes;
}

} // namespace

bool IsStandardStream(const QString& fileName) {
    return fileName == QLatin1String("-");
}

TTextLines ReadStandardInputLines() {
    return TextLinesFromBytes(ReadStdInBytes(), StandardInputName(), TTextForm::Compact);
}

void RegisterFormatterModeOptions(TGetOpt& getOpt) {
    getOpt.RegisterOption(
        QStringLiteral("check"),
        Translate(QStringLiteral("Print the names of the files given that formatting would "
                                 "change, writing nothing (exit code 0: none, 1: some, 2: "
                                 "failure)")),
        false);
    getOpt.RegisterOption(QStringLiteral("diff"),
                          Translate(QStringLiteral("Print a unified diff of each file given "
                                                   "against its formatted form (exit codes as "
                                                   "--check)")),
                          false);
    getOpt.RegisterOption(
        QStringLiteral("inplace"),
        Translate(QStringLiteral("Format each file given in place (exit code 1 when any fails)")),
        false);
    getOpt.RegisterOption(QStringLiteral("LineBreaks"),
                          Translate(QStringLiteral("Line break after each line. Possible values: "
                                                   "crlf, lf, source (default: crlf)")),
                          true);
    getOpt.RegisterOption(QStringLiteral("version"),
                          Translate(QStringLiteral("Print the program name and version")), false);
}

bool CommandLineTakesFileList(const QString& commandLine) {
    const QStringList names = OptionNamesIn(commandLine);
    for (const TModeOption& option : ModeOptions) {
        if (names.contains(QLatin1String(option.Name)))
            return true;
    }
    return false;
}

bool CommandLineShowsNoWindow(const QString& commandLine) {
    return CommandLineTakesFileList(commandLine) ||
           OptionNamesIn(commandLine).contains(QLatin1String("version"));
}

QList<TFileListMode> FileListModesPassed(const TGetOpt& getOpt) {
    QList<TFileListMode> modes;
    for (const TModeOption& option : ModeOptions) {
        if (getOpt.OptionPassed(QLatin1String(option.Name), nullptr) > 0)
            modes.append(option.Mode);
    }
    return modes;
}

bool VersionPassed(const TGetOpt& getOpt) {
    return getOpt.OptionPassed(QStringLiteral("version"), nullptr) > 0;
}

TLineBreakMode LineBreaksValue(const QString& value) {
    const QString folded = LowerCaseAscii(value);
    if (folded == QLatin1String("crlf"))
        return lbmCrLf;
    if (folded == QLatin1String("lf"))
        return lbmLf;
    if (folded == QLatin1String("source"))
        return lbmSource;
    throw EInvalidLineBreaks(
        Format(Translate(QStringLiteral("Invalid value \"%s\" for option LineBreaks, must be one "
                                        "of \"crlf\", \"lf\" or \"source\"")),
               {value}));
}

TContinuations ContinuationsValue(const QString& value) {
    const QString folded = LowerCaseAscii(value);
    if (folded == QLatin1String("indent"))
        return TContinuations::Indent;
    if (folded == QLatin1String("none"))
        return TContinuations::None;
    throw EInvalidContinuations(
        Format(Translate(QStringLiteral("Invalid value \"%s\" for option Continuations, must be "
                                        "one of \"indent\" or \"none\"")),
               {value}));
}

QString VersionLine(const QString& progName) {
    const std::shared_ptr<IFileVersionInfo> info = std::make_shared<TApplicationInfo>();
    info->SetAllowExceptions(false);
    QString version = info->GetFileVersion();
    if (version.isEmpty())
        version = Translate(QStringLiteral("<no version information>"));
    return progName + u' ' + version + u'\n';
}

int RunFileListMode(TFileListMode mode, const QStringList& files,
                    const TReadSettings& readSettings) {
    const int failed = mode == flmInplace ? FormattingFailed : ChecksFailed;
    TFormatSettings settings;
    try {
        settings = ReadAndTrySettings(readSettings);
    } catch (const std::exception& e) {
        ReportFailure(e);
        return failed;
    }
    bool anyFailed = false;
    bool anyChanges = false;
    for (const QString& fileName : files) {
        try {
            anyChanges = DoFile(mode, fileName, settings) || anyChanges;
        } catch (const std::exception& e) {
            ReportFailure(e);
            anyFailed = true;
        }
    }
    if (anyFailed)
        return failed;
    return anyChanges && mode != flmInplace ? ChecksFoundChanges : 0;
}

int RunFilter(const QString& source, const QString& dest, const TReadSettings& readSettings) {
    try {
        TFormattingRun run;
        ApplySettings(run, readSettings());
        if (IsStandardStream(source))
            LoadSource(run, source);
        else
            run.SetSrcFile(source);
        ComputePreview(run);
        if (IsStandardStream(dest))
            WriteStdOutBytes(run.PreviewBytes());
        else
            run.SavePreviewTo(dest);
        run.LeavePreviewToProcessEnd();
        return 0;
    } catch (const std::exception& e) {
        ReportFailure(e);
        return FormattingFailed;
    }
}
