/*
 * Takes a program from start-up to its exit code. StartAndRunMain brings up the support units,
 * then Main makes the main object through AppMainClass and runs it: options are registered, the
 * command line is parsed, and RunMain does the work. Messages for the user go to a dialog when
 * Dialogs() yields one and to the standard streams otherwise. Showing the usage ends the run by
 * throwing EAbort, with the exit code left in the object for Main to collect. The object factory,
 * the dialogs provider and the usage error code are process-wide, so they must be set before Main
 * needs them.
 */
#include "libs/jxkit/src/u_jxDefaultMain.h"

#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/gettext/Gettext.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/ExecutablePath.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Application.h"

#include <cstdlib>
#include <memory>

TMainObjectClass AppMainClass = MainObjectClass<TDefaultMain>;

namespace {

// Compared with the lower-cased start of an argument, so it must stay in lower case. The equals
// sign belongs to it: "--startuplog" alone does not match.
const QString StartupLogSwitch = QStringLiteral("--startuplog=");
const QString CrLf = QStringLiteral("\r\n");

// CR LF pairs go first; replacing single CRs first would turn each pair into two line feeds.
// "a\r\nb" becomes "a\nb\n", while empty text stays empty.
QString ConsoleLines(QString text) {
    text.replace(CrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text.append(QLatin1Char('\n'));
    return text;
}

// A block of the console usage: its caption on a line of its own, then the text.
QString Block(const QString& caption, const QString& text) {
    return TranslateLibText(caption) + QStringLiteral(":\n") + ConsoleLines(text);
}

// A local static exists from its first use on, so a provider can be set even while other globals
// are still being initialized.
TFrameDialogsProvider& DialogsProvider() {
    static TFrameDialogsProvider provider;
    return provider;
}

// The dialogs for a program that is no console program; none in a console,
// and none after a message on standard error when they cannot be had.
IjxFrameDialogs* Dialogs() {
    if (IsConsoleProgram())
        return nullptr;
    try {
        if (DialogsProvider())
            return &DialogsProvider()();
    } catch (const std::exception& e) {
        WriteStdErr(ExceptionMessage(e) + u'\n');
    }
    return nullptr;
}

// The failure is logged, then shown in the exception dialog, or written to
// standard error in a console.
void ReportFailure(const std::exception& e) {
    const QString text = QStringLiteral("Exception: ") + ExceptionMessage(e) +
                         QStringLiteral(" (") + ExceptionClassName(e) + u')';
    // Logged first, so the log holds the failure even if showing it throws in turn.
    LogError(text);
    if (IjxFrameDialogs* dialogs = Dialogs())
        dialogs->ShowException(e);
    else
        WriteStdErr(text + u'\n');
}

void ReportProblem(const QString& title, const QString& message) {
    if (IjxFrameDialogs* dialogs = Dialogs())
        dialogs->ShowProblem(title, message);
    else
        WriteStdErr(title + QStringLiteral(": ") + message + u'\n');
}

// After a debugger run in a console the window would vanish with the output.
void WaitForEnterUnderDebugger(int result) {
    // With redirected input nobody could press Enter, hence the terminal check.
    if (!DebuggerAttached() || !IsConsoleProgram() || !StdInIsTerminal())
        return;
    WriteStdOut(QStringLiteral("Exit Code: ") + QString::number(result) +
                QStringLiteral(" -- press Enter"));
    ReadStdInLine();
}

// The files the command line names besides the log: its parameters and the
// values of its other options (a template), the files the run may read or write.
QStringList FilesNamedBesides() {
    QStringList files = ProcessArguments().Parameters();
    for (const QString& option : ProcessArguments().Options()) {
        const qsizetype equals = option.indexOf(u'=');
        // Options without "=" name no file and are skipped. "--template=a.ini" adds "a.ini"; the
        // log's own switch adds nothing.
        if (equals > 0 && LowerCaseAscii(option.left(StartupLogSwitch.size())) != StartupLogSwitch)
            files.append(option.mid(equals + 1));
    }
    return files;
}

} // namespace

// The first match wins, and the value keeps its case: "--StartupLog=Run.log" gives "Run.log".
// found tells an empty name ("--startuplog=") from a missing option, as both return an empty
// string.
QString StartupLogName(const QStringList& optionArguments, bool& found) {
    for (const QString& argument : optionArguments) {
        if (LowerCaseAscii(argument.left(StartupLogSwitch.size())) == StartupLogSwitch) {
            found = true;
            return argument.mid(StartupLogSwitch.size());
        }
    }
    found = false;
    return QString();
}

// Applies from the next message on; an empty provider sends messages to standard error or output
// again.
void SetFrameDialogs(TFrameDialogsProvider provider) {
    DialogsProvider() = std::move(provider);
}

// An unfit argument counts as windowless because Main then only writes to standard error and
// returns. The parameter test is on the count: with destinationParameter 1, two parameters are
// enough.
bool RunShowsNoWindow(const TProcessArguments& arguments, int destinationParameter,
                      const QStringList& batchOptions) {
    if (arguments.Unfit() || arguments.Parameters().size() > destinationParameter)
        return true;
    for (const QString& argument : arguments.Options()) {
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        // "--Batch=x" is looked up as "batch", so batchOptions must hold lower-case names without
        // dashes.
        const QString name = LowerCaseAscii(argument.mid(2).section(u'=', 0, 0));
        if (batchOptions.contains(name))
            return true;
    }
    return false;
}

QString UnfitArgumentMessage(const TUnfitArgument& argument) {
    const QString format =
        argument.Reason == TUnfitArgument::urDoubleQuote
            ? TranslateLibText(QStringLiteral("Cannot use argument %d (%s): it contains a double "
                                              "quote, which the command line cannot carry."))
            : TranslateLibText(QStringLiteral("Cannot use argument %d (%s): it is not valid "
                                              "UTF-8 text."));
    // Both formats, and their translations, have to take the number before the text.
    return Format(format, {argument.Index, argument.Printable});
}

QString ConsoleUsageText(const QString& error, const QString& calledAs, const QString& usage,
                         const QString& parameters, const QString& options,
                         const QString& examples) {
    QString text;
    // calledAs appears only together with an error; the usage block is the one part that is always
    // there.
    if (!error.isEmpty())
        text += ConsoleLines(error) + Block(QStringLiteral("Called as"), calledAs) + u'\n';
    text += Block(QStringLiteral("Usage"), usage);
    if (!parameters.isEmpty())
        text += u'\n' + Block(QStringLiteral("Parameters"), parameters);
    if (!options.isEmpty())
        text += u'\n' + Block(QStringLiteral("Options"), options);
    if (!examples.isEmpty())
        text += u'\n' + Block(QStringLiteral("Examples"), examples);
    return text;
}

TDefaultMain::TDefaultMain() {
    // Stands until RunMain returns or the usage sets another code, so a run cut short reports 1.
    FExitCode = 1;
    bool found = false;
    const QString logName = StartupLogName(ProcessArguments().Options(), found);
    // Read straight from the process arguments, before the option parser exists, so that parsing
    // is logged too.
    if (found)
        SetGlobalLogger(std::make_shared<TFileLogger>(logName, FilesNamedBesides()));
    FGetOpt = std::make_unique<TGetOpt>(QString());
}

TDefaultMain::~TDefaultMain() {
    FGetOpt.reset();
    // The object may go while a failure unwinds: nothing may leave here.
    try {
        LogInfo(QStringLiteral("Program finished."));
    } catch (...) {
    }
}

QString TDefaultMain::GetProgName() const {
    return FGetOpt->ProgName();
}

QString TDefaultMain::GetExeName() const {
    return ExecutableFileName();
}

void TDefaultMain::RegisterOptions() {
    FGetOpt->RegisterHelpOptions();
    // The constructor has already acted on this option; here it is only made known to the parser.
    FGetOpt->RegisterOption(
        QStringLiteral("StartupLog"),
        TranslateLibText(QStringLiteral("Write a startup log to the given file.")), true);
}

// Does not return: with or without an error it ends in EAbort, so nothing after a call to it runs.
void TDefaultMain::ShowUsage(const QString& error) {
    QString examples;
    for (int i = 0; i < FGetOpt->ExampleCount(); ++i)
        examples += Format(TranslateLibText(QStringLiteral("Example %d:")), {i + 1}) + CrLf +
                    FGetOpt->GetExample(i) + CrLf + CrLf;
    if (!error.isEmpty())
        LogError(error);
    const QString usage = FGetOpt->ProgName() + u' ' + FGetOpt->GetCmdLineDesc();
    const QString parameters = FGetOpt->GetParamHelp(20);
    const QString options = FGetOpt->GetOptionHelp(20);
    if (IjxFrameDialogs* dialogs = Dialogs()) {
        dialogs->ShowUsage(ApplicationTitle(), error, FGetOpt->CmdLine(), usage, parameters,
                           options, examples);
    } else {
        const QString text =
            ConsoleUsageText(error, FGetOpt->CmdLine(), usage, parameters, options, examples);
        // Help that was asked for goes to standard output; usage shown for an error goes to
        // standard error.
        if (!error.isEmpty())
            WriteStdErr(text);
        else
            try {
                WriteStdOut(text);
            } catch (const std::exception& e) {
                ReportFailure(e);
            }
    }
    // Set before the throw, since Main reads it while the exception passes. Help gives 1, an error
    // the configurable code.
    FExitCode = error.isEmpty() ? 1 : UsageErrorExitCode();
    throw EAbort();
}

void TDefaultMain::ParseCommandLine() {
    LogDebug(QStringLiteral("Cmdline: ") + ProcessCommandLine());
    try {
        FGetOpt->Parse();
    } catch (const std::exception& e) {
        ShowUsage(ExceptionMessage(e));
    }
    if (FGetOpt->HelpOptionFound())
        ShowUsage(QString());
}

int TDefaultMain::RunMain() {
    const QString text = TranslateLibText(QStringLiteral("This program does nothing yet."));
    if (IjxFrameDialogs* dialogs = Dialogs())
        dialogs->ShowInformation(ProgName(), text);
    else
        WriteStdOut(text + u'\n');
    return 0;
}

int TDefaultMain::Execute() {
    // Both steps stand outside the try block: an EAbort from the usage passes through to Main,
    // which takes the exit code from the object.
    RegisterOptions();
    ParseCommandLine();
    try {
        FExitCode = RunMain();
    } catch (const EAbort& e) {
        // The code stays what the usage set, or 1.
        LogError(e.Message() + u'(' + e.ClassName() + u')');
    } catch (const std::exception& e) {
        ReportFailure(e);
        FExitCode = 1;
    }
    return FExitCode;
}

namespace {
int UsageErrorCode = 1;
} // namespace

int UsageErrorExitCode() {
    return UsageErrorCode;
}

void SetUsageErrorExitCode(int code) {
    UsageErrorCode = code;
}

int Main() {
    // Checked before the main object is made, so this way out opens no startup log and shows no
    // dialog.
    if (const std::optional<TUnfitArgument>& unfit = ProcessArguments().Unfit()) {
        WriteStdErr(UnfitArgumentMessage(*unfit) + u'\n');
        return UsageErrorExitCode();
    }
    int result = 1;
    try {
        // The main object is gone before a failure is logged, so "Program
        // finished." comes first.
        const std::unique_ptr<TDefaultMain> mainObject = AppMainClass();
        try {
            result = mainObject->Execute();
        } catch (...) {
            // The code has to be fetched here, as unwinding destroys the object before the outer
            // handler runs. If making the object fails, result is still 1.
            result = mainObject->ExitCode();
            throw;
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception in function Main: ") + ExceptionMessage(e) + u' ' +
                 ExceptionClassName(e));
    }
    WaitForEnterUnderDebugger(result);
    return result;
}

int StartAndRunMain() {
    // Installed before the support units start, because the translation platform is the first of
    // them and may already have problems to report.
    Gettext::SetProblemReporter(ReportProblem);
    try {
        InitializeSupportUnits();
    } catch (const std::exception& e) {
        ReportFailure(e);
        return 1;
    }
    return Main();
}
