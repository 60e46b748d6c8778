#include "libs/jxkit/src/u_jxDefaultMain.h"

#include "libs/jxkit/forms/w_jxDialog.h"
#include "libs/jxkit/forms/w_jxUsage.h"
#include "libs/jxkit/src/SupportStartup.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/gettext/FormTranslation.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/os/ExecutablePath.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QMessageBox>

#include <cstdlib>
#include <memory>

TMainObjectClass AppMainClass = MainObjectClass<TDefaultMain>;

namespace {

const QString StartupLogSwitch = QStringLiteral("--startuplog=");
// Options whose runs report on the standard streams only.
const QStringList BatchOptionNames = {QStringLiteral("check"), QStringLiteral("diff"),
                                      QStringLiteral("inplace"), QStringLiteral("version")};
const QString CrLf = QStringLiteral("\r\n");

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

// The failure is logged, then written to standard error in a console and
// shown in the exception dialog otherwise.
void ReportFailure(const std::exception& e) {
    const QString text = QStringLiteral("Exception: ") + ExceptionMessage(e) +
                         QStringLiteral(" (") + ExceptionClassName(e) + u')';
    LogError(text);
    if (IsConsoleProgram())
        WriteStdErr(text + u'\n');
    else
        Tf_jxDialog::ShowException(&e, nullptr);
}

// After a debugger run in a console the window would vanish with the output.
void WaitForEnterUnderDebugger(int result) {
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
        if (equals > 0 && LowerCaseAscii(option.left(StartupLogSwitch.size())) != StartupLogSwitch)
            files.append(option.mid(equals + 1));
    }
    return files;
}

} // namespace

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

bool RunShowsNoWindow(const TProcessArguments& arguments, int destinationParameter) {
    if (arguments.Unfit() || arguments.Parameters().size() > destinationParameter)
        return true;
    for (const QString& argument : arguments.Options()) {
        if (!argument.startsWith(QLatin1String("--")))
            continue;
        const QString name = LowerCaseAscii(argument.mid(2).section(u'=', 0, 0));
        if (BatchOptionNames.contains(name))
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
    return Format(format, {argument.Index, argument.Printable});
}

QString ConsoleUsageText(const QString& error, const QString& calledAs, const QString& usage,
                         const QString& parameters, const QString& options,
                         const QString& examples) {
    QString text;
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
    FExitCode = 1;
    bool found = false;
    const QString logName = StartupLogName(ProcessArguments().Options(), found);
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
    FGetOpt->RegisterOption(
        QStringLiteral("StartupLog"),
        TranslateLibText(QStringLiteral("Write a startup log to the given file.")), true);
}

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
    if (IsConsoleProgram()) {
        const QString text =
            ConsoleUsageText(error, FGetOpt->CmdLine(), usage, parameters, options, examples);
        if (!error.isEmpty())
            WriteStdErr(text);
        else
            try {
                WriteStdOut(text);
            } catch (const std::exception& e) {
                ReportFailure(e);
            }
    } else {
        Tf_jxUsage::Execute(nullptr, ApplicationTitle(), error, FGetOpt->CmdLine(), usage,
                            parameters, options, examples);
    }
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
    if (IsConsoleProgram()) {
        WriteStdOut(text + u'\n');
    } else {
        QMessageBox box(QMessageBox::Information, ProgName(), text, QMessageBox::Ok);
        ShowModal(&box);
    }
    return 0;
}

int TDefaultMain::Execute() {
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
    Gettext::InstallWidgetProblemReporter([] { return !IsConsoleProgram(); });
    try {
        InitializeSupportUnits();
    } catch (const std::exception& e) {
        ReportFailure(e);
        return 1;
    }
    return Main();
}
