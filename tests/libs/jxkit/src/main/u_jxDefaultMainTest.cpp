/*
 * Runs the program frame, Main and StartAndRunMain, inside the test process and checks exit codes,
 * log entries, standard streams and dialogs. Main creates its main object itself from
 * AppMainClass, so a test passes its work in through the shared MainSetup and reads back how often
 * RunMain was called. The FrameMain fixture installs the console mode, the dialogs, a recording
 * logger and a command line before each test, and resets the global hooks afterwards. A typical
 * test sets Work, calls the fixture's RunMain, which catches both streams, and compares FLog, FOut
 * and FErr. The remaining tests call the helpers for the startup log name, windowless runs and the
 * usage text directly.
 */
#include "libs/jxkit/src/u_jxDefaultMain.h"

#include "libs/jxkit/forms/u_jxFrameDialogs.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "platform/gettext/Gettext.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ModalDialogs.h"
#include "tests/libs/jxkit/src/main/OutputCapture.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include <unistd.h>

namespace {

// The frame names the program after its executable.
QString ProgName() {
    // completeBaseName removes just the last suffix, so dots earlier in the name of the executable
    // stay.
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

struct TLogEntry {
    QString Text;
    TLogLevel Level;
    // Lets whole lists of entries be compared at once, text and level together.
    bool operator==(const TLogEntry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TLogEntry; failed comparisons then show readable entries.
void PrintTo(const TLogEntry& entry, std::ostream* os) {
    *os << entry.Level << " " << entry.Text.toStdString();
}

// What the test main does: its work and extra registrations are set by each test.
struct TTestMainSetup {
    // When this is empty, RunMain returns 0.
    std::function<int()> Work;
    QStringList Examples;
    // Registers StartupLog a second time, which makes the frame fail before RunMain is reached.
    bool RegisterTwice = false;
    int RunMainCalls = 0;
};

// The test never holds the main object, so the setup has to live where both sides can reach it. It
// outlasts each test, which is why SetUp assigns a new one.
TTestMainSetup& MainSetup() {
    static TTestMainSetup setup;
    return setup;
}

class TTestMain final : public TDefaultMain {
protected:
    void RegisterOptions() override {
        // The base class comes first: it registers StartupLog, so the repeated registration below
        // is a duplicate and throws EListError.
        TDefaultMain::RegisterOptions();
        for (const QString& example : MainSetup().Examples)
            FGetOpt->AddExample(example);
        if (MainSetup().RegisterTwice)
            FGetOpt->RegisterOption(QStringLiteral("StartupLog"), QString(), true);
    }
    int RunMain() override {
        // Counted before the work starts, so a run whose work throws is counted too.
        ++MainSetup().RunMainCalls;
        return MainSetup().Work ? MainSetup().Work() : 0;
    }
};

class FrameMain : public ::testing::Test {
protected:
    void SetUp() override {
        MainSetup() = TTestMainSetup();
        AppMainClass = MainObjectClass<TTestMain>;
        SetFrameDialogs(WidgetFrameDialogs);
        SetConsoleProgram(true);
        auto logger = std::make_shared<TNoLogging>();
        // The callback keeps a pointer to the fixture, so the logger must be released in TearDown
        // before the fixture is destroyed.
        logger->SetCallback([this](const QString& text, TLogLevel level) {
            FLog.append({text, level});
        });
        SetGlobalLogger(logger);
        SetProcessCommandLine(QStringLiteral("prog"));
    }
    void TearDown() override {
        AppMainClass = MainObjectClass<TDefaultMain>;
        SetFrameDialogs(nullptr);
        SetConsoleProgram(std::nullopt);
        SetGlobalLogger(nullptr);
        // An answer no dialog has used would otherwise wait for a dialog of a later test.
        DiscardModalAnswers();
        SetRefuseUnansweredModals(false);
    }

    // Runs Main on a raw command line, or on the arguments of a process.
    int RunMain(const QString& commandLine) {
        // The text is used as it stands, so the expected "Cmdline:" entry is exactly this string.
        // The overload for a list starts from separate arguments, from which the frame builds the
        // text with quotes where needed.
        SetProcessCommandLine(commandLine);
        return Captured(Main);
    }
    int RunMain(const QStringList& arguments) {
        SetProcessArguments(arguments);
        return Captured(Main);
    }

    // Runs with standard output and error caught.
    int Captured(const std::function<int()>& run) {
        OutputCapture out(STDOUT_FILENO);
        OutputCapture err(STDERR_FILENO);
        const int result = run();
        FOut = out.Text();
        FErr = err.Text();
        return result;
    }

    QStringList LoggedTexts() const {
        QStringList texts;
        for (const TLogEntry& entry : FLog)
            texts.append(entry.Text);
        return texts;
    }

    QList<TLogEntry> FLog;
    QString FOut;
    QString FErr;
};

TEST_F(FrameMain, TheResultOfRunMainIsTheExitCode) {
    for (const int code : {0, 1, 7}) {
        // Each pass appends to the same list, so it has to start empty for the comparison.
        FLog.clear();
        MainSetup().Work = [code] { return code; };
        EXPECT_EQ(RunMain(QStringLiteral("prog")), code);
        EXPECT_EQ(FLog, (QList<TLogEntry>{{QStringLiteral("Cmdline: prog"), llDebug},
                                          {QStringLiteral("Program finished."), llInfo}}));
        EXPECT_EQ(FOut, QString());
        EXPECT_EQ(FErr, QString());
    }
}

TEST_F(FrameMain, AnAbortInRunMainIsLoggedWithItsClassInParenthesesAndShowsNothing) {
    SetConsoleProgram(false);
    // With dialogs refused, one that does appear is counted instead of waiting for an answer. The
    // zero below therefore proves that an abort stays silent even in a windowed program.
    SetRefuseUnansweredModals(true);
    MainSetup().Work = []() -> int { throw EAbort(); };
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    // An abort is logged without the "Exception: " prefix and without a blank before the class,
    // unlike the other failures.
    EXPECT_EQ(LoggedTexts(), (QStringList{QStringLiteral("Cmdline: prog"),
                                          QStringLiteral("Operation aborted(EAbort)"),
                                          QStringLiteral("Program finished.")}));
    EXPECT_EQ(FLog.at(1).Level, llError);
    EXPECT_EQ(UnansweredModalCount(), 0);
    EXPECT_EQ(FErr, QString());
}

struct TFailureCase {
    const char* Name;
    std::function<int()> Work;
    // The complete line, used for both places: the log entry is equal to it, and standard error
    // holds it with a line break added.
    QString Line;
};

class FrameFailures : public FrameMain, public ::testing::WithParamInterface<TFailureCase> {};

TEST_P(FrameFailures, InAConsoleTheExceptionLineIsLoggedAndWrittenToStandardError) {
    MainSetup().Work = GetParam().Work;
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    EXPECT_EQ(LoggedTexts(), (QStringList{QStringLiteral("Cmdline: prog"), GetParam().Line,
                                          QStringLiteral("Program finished.")}));
    EXPECT_EQ(FLog.at(1).Level, llError);
    EXPECT_EQ(FErr, GetParam().Line + u'\n');
    EXPECT_EQ(FOut, QString());
}

// The three cases cover a derived class, the base class itself and a standard exception, whose
// class is written with its namespace. The names become parts of test names and may therefore hold
// just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Classes, FrameFailures,
    ::testing::Values(
        TFailureCase{"OwnException",
                     []() -> int { throw EFOpenError(QStringLiteral("Cannot open file \"x\".")); },
                     QStringLiteral("Exception: Cannot open file \"x\". (EFOpenError)")},
        TFailureCase{"BaseException", []() -> int { throw Exception(QStringLiteral("plain")); },
                     QStringLiteral("Exception: plain (Exception)")},
        TFailureCase{"StandardException", []() -> int { throw std::runtime_error("boom"); },
                     QStringLiteral("Exception: boom (std::runtime_error)")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FrameMain, InAWindowTheExceptionDialogShowsTheFailure) {
    SetConsoleProgram(false);
    MainSetup().Work = []() -> int {
        throw EListError(QStringLiteral("List index out of bounds (3)"));
    };
    QString shown;
    // Collects the text of each label, so the test does not depend on which one shows the message.
    AnswerNextModal([&shown](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            shown += label->text() + u'\n';
    });
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    // Zero means that the prepared answer was used, and so that a dialog really appeared.
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("List index out of bounds (3)")))
        << shown.toStdString();
    EXPECT_TRUE(LoggedTexts().contains(
        QStringLiteral("Exception: List index out of bounds (3) (EListError)")));
    EXPECT_EQ(FErr, QString());
}

// A program whose dialogs cannot be loaded (its window part is not
// installed) says why, and shows on the standard streams what the dialog
// would have shown.
TEST_F(FrameMain, WithoutItsDialogsAWindowedProgramWritesWhyAndWhatTheyWouldShow) {
    SetConsoleProgram(false);
    SetRefuseUnansweredModals(true);
    // The function that should supply the dialogs throws instead, and its message is the reason
    // the program gives.
    SetFrameDialogs([]() -> IjxFrameDialogs& { throw Exception(QStringLiteral("No dialogs.")); });
    MainSetup().Work = []() -> int { throw Exception(QStringLiteral("plain")); };
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    // The reason comes first, then the line the exception dialog would have shown. For --help just
    // the reason goes to standard error, while the usage goes to standard output as it does in a
    // console.
    EXPECT_EQ(FErr, QStringLiteral("No dialogs.\nException: plain (Exception)\n"));
    EXPECT_EQ(RunMain(QStringLiteral("prog --help")), 1);
    EXPECT_EQ(FErr, QStringLiteral("No dialogs.\n"));
    EXPECT_TRUE(FOut.startsWith(QStringLiteral("Usage:\n"))) << FOut.toStdString();
    EXPECT_EQ(UnansweredModalCount(), 0);
}

TEST_F(FrameMain, WhatIsNotAnExceptionIsNotCaught) {
    MainSetup().Work = []() -> int { throw 42; };
    SetProcessCommandLine(QStringLiteral("prog"));
    // Main handles Exception and std::exception types, as the failure cases show, but an int
    // passes through to the caller. Nothing is captured here because there is no exit code or
    // output to compare.
    EXPECT_THROW(Main(), int);
}

TEST_F(FrameMain, HelpPrintsTheUsageAndEndsWithOneWithoutRunning) {
    EXPECT_EQ(RunMain(QStringLiteral("prog --help")), 1);
    EXPECT_EQ(MainSetup().RunMainCalls, 0);
    EXPECT_EQ(FOut,
              QStringLiteral("Usage:\n") + ProgName() +
                  QStringLiteral(" [options]\n\nOptions:\n"
                                 "--help\n-?\n-h\n"
                                 "-H                : display parameter help\n"
                                 "--StartupLog=value : Write a startup log to the given file.\n"));
    EXPECT_EQ(FErr, QString());
    // Help ends the run by an abort that leaves the main object, so Main logs it after "Program
    // finished." has been written. An abort thrown by the work itself is logged before that line
    // and in another form.
    EXPECT_EQ(
        LoggedTexts(),
        (QStringList{QStringLiteral("Cmdline: prog --help"), QStringLiteral("Program finished."),
                     QStringLiteral("Exception in function Main: Operation aborted EAbort")}));
    EXPECT_EQ(FLog.at(2).Level, llError);
}

// Message is expected twice: at the start of standard error and as a log entry of its own.
struct TCommandLineError {
    const char* Name;
    QString CommandLine;
    QString Message;
};

class FrameCommandLineErrors : public FrameMain,
                               public ::testing::WithParamInterface<TCommandLineError> {};

TEST_P(FrameCommandLineErrors, PrintTheMessageAndTheUsageToStandardErrorAndEndWithOne) {
    EXPECT_EQ(RunMain(GetParam().CommandLine), 1);
    EXPECT_EQ(MainSetup().RunMainCalls, 0);
    EXPECT_EQ(FOut, QString());
    // Just the start is compared: the error, the command line as given, a blank line and the
    // synopsis. The list of options that follows is covered by the help test.
    EXPECT_TRUE(FErr.startsWith(GetParam().Message + QStringLiteral("\nCalled as:\n") +
                                GetParam().CommandLine + QStringLiteral("\n\nUsage:\n") +
                                ProgName() + QStringLiteral(" [options]\n")))
        << FErr.toStdString();
    EXPECT_EQ(
        LoggedTexts(),
        (QStringList{QStringLiteral("Cmdline: ") + GetParam().CommandLine, GetParam().Message,
                     QStringLiteral("Program finished."),
                     QStringLiteral("Exception in function Main: Operation aborted EAbort")}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameCommandLineErrors,
    ::testing::Values(TCommandLineError{"UnknownOption", QStringLiteral("prog --verbose"),
                                        QStringLiteral("Option verbose is unknown")},
                      TCommandLineError{"MissingValue", QStringLiteral("prog --StartupLog"),
                                        QStringLiteral("Option StartupLog requires a value.")},
                      TCommandLineError{"TooManyParameters", QStringLiteral("prog a.ini"),
                                        QStringLiteral("There are too many parameters.")}),
    [](const auto& info) { return std::string(info.param.Name); });

// A program may end its usage errors with a code of its own (diff's 2); help,
// an abort of its own and the other failures keep 1.
TEST_F(FrameMain, UsageErrorsEndWithTheCodeTheProgramSets) {
    // The code applies to the whole process and TearDown does not reset it, so the test puts back
    // 1 itself and checks that the change took effect.
    SetUsageErrorExitCode(2);
    EXPECT_EQ(RunMain(QStringLiteral("prog --verbose")), 2);
    EXPECT_EQ(RunMain(QStringLiteral("prog --help")), 1);
    MainSetup().Work = []() -> int { throw EAbort(); };
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    // An argument with a double quote cannot be carried by a command line. It counts as a usage
    // error and gets the code 2 as well.
    const char* unfit[] = {"prog", "a\"b.ini"};
    SetProcessCommandLine(2, unfit);
    // Main is called through Captured because the fixture's RunMain would replace the arguments
    // just set.
    EXPECT_EQ(Captured(Main), 2);
    SetUsageErrorExitCode(1);
    EXPECT_EQ(RunMain(QStringLiteral("prog --verbose")), 1);
}

TEST_F(FrameMain, ExamplesAreNumberedWithTwoLineBreaksAfterEach) {
    MainSetup().Examples = {QStringLiteral("prog --help"),
                            QStringLiteral("prog --StartupLog=x.log")};
    EXPECT_EQ(RunMain(QStringLiteral("prog -?")), 1);
    // Numbering starts at 1, and the last example is followed by its two line breaks as well, so
    // the output ends with a blank line.
    EXPECT_TRUE(FOut.endsWith(QStringLiteral("\nExamples:\nExample 1:\nprog --help\n\n"
                                             "Example 2:\nprog --StartupLog=x.log\n\n")))
        << FOut.toStdString();
}

TEST_F(FrameMain, InAWindowTheUsageDialogShowsTheTexts) {
    SetConsoleProgram(false);
    MainSetup().Examples = {QStringLiteral("prog --help"), QStringLiteral("prog -h")};
    SetApplicationTitle(QStringLiteral("Title Of The Test"));
    QString caption, usage, examples, calledAs;
    // The fields are found by object name, so renaming one in the dialog makes findChild return
    // null and this code crash. The texts are copied here because the dialog is gone once Main
    // returns.
    AnswerNextModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        usage = dialog.findChild<QLineEdit*>(QStringLiteral("ed_Usage"))->text();
        calledAs = dialog.findChild<QLineEdit*>(QStringLiteral("ed_CalledAs"))->text();
        examples = dialog.findChild<QPlainTextEdit*>(QStringLiteral("m_Examples"))->toPlainText();
    });
    EXPECT_EQ(RunMain(QStringLiteral("prog --nonsense")), 1);
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(caption, QStringLiteral("Title Of The Test"));
    EXPECT_EQ(usage, ProgName() + QStringLiteral(" [options]"));
    EXPECT_EQ(calledAs, QStringLiteral("prog --nonsense"));
    // The memo holds lines: the last break of the text adds no line.
    EXPECT_EQ(examples, QStringLiteral("Example 1:\nprog --help\n\nExample 2:\nprog -h\n"));
    EXPECT_EQ(FErr, QString());
    EXPECT_EQ(FOut, QString());
}

TEST_F(FrameMain, AFailureOutsideRunMainIsLoggedByMainAfterTheObjectIsGone) {
    // The failure happens while options are registered, before the command line is logged. That is
    // why there are two entries and none of them begins with "Cmdline:".
    MainSetup().RegisterTwice = true;
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    const QStringList texts = LoggedTexts();
    // An ASSERT, because the index accesses below need both entries to exist.
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0), QStringLiteral("Program finished."));
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("Exception in function Main: ")));
    EXPECT_TRUE(texts.at(1).endsWith(QStringLiteral(" EListError"))) << texts.at(1).toStdString();
}

TEST_F(FrameMain, TheDefaultMainDoesNothingYetAndEndsWithZero) {
    AppMainClass = MainObjectClass<TDefaultMain>;
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 0);
    // The same sentence goes to standard output in a console and into a message box in a windowed
    // program, with exit code 0 both times.
    EXPECT_EQ(FOut, QStringLiteral("This program does nothing yet.\n"));

    SetConsoleProgram(false);
    QString caption, text;
    AnswerNextModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        // Casting to a reference throws std::bad_cast if the dialog is not a QMessageBox, so a
        // wrong kind of dialog cannot pass unnoticed.
        text = dynamic_cast<QMessageBox&>(dialog).text();
    });
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 0);
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_EQ(text, QStringLiteral("This program does nothing yet."));
    EXPECT_FALSE(caption.isEmpty());
}

TEST_F(FrameMain, TheStartupLogGetsTheFrameLinesInTheLoggerFormat) {
    TempDir temp;
    const QString file = temp.File(QStringLiteral("Logs/Run Log.txt"));
    // Just the value gets quotes when the arguments are joined, because the path holds a blank:
    // --StartupLog="...Run Log.txt".
    const QString commandLine = QStringLiteral("prog --StartupLog=\"") + file + u'"';
    EXPECT_EQ(RunMain({QStringLiteral("prog"), QStringLiteral("--StartupLog=") + file}), 0);
    SetGlobalLogger(nullptr); // closes the file
    const QString log = QString::fromLatin1(ReadBytes(file));
    // A line is the time as hh:mm:ss:zzz, a tab, the level as a number, a tab and the text, ended
    // by CR LF. Level 2 belongs to the debug entry and 3 to the info entry. The anchors allow no
    // further lines, and the path is escaped because its dots would match any character.
    const QRegularExpression format(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t2\tCmdline: ") +
        QRegularExpression::escape(commandLine) +
        QStringLiteral("\r\n\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t3\tProgram finished.\r\n$"));
    EXPECT_TRUE(format.match(log).hasMatch()) << log.toStdString();
}

struct TStartupLogCase {
    const char* Name;
    QStringList Arguments;
    // Tells an option with an empty value from no option at all, since LogName is empty in both
    // cases.
    bool Found;
    QString LogName;
};

class StartupLogNames : public ::testing::TestWithParam<TStartupLogCase> {};

// Only an option of its own switches the log on, never a text that merely
// holds the switch: a file name that did would have log lines appended.
TEST_P(StartupLogNames, AreOptionsOfTheirOwnFoundIgnoringCaseThatKeepTheirText) {
    // Starts as the opposite of the expected result, so the test fails if StartupLogName does not
    // write it.
    bool found = !GetParam().Found;
    const TProcessArguments arguments(QStringList{QStringLiteral("prog")} + GetParam().Arguments);
    EXPECT_EQ(StartupLogName(arguments.Options(), found), GetParam().LogName);
    EXPECT_EQ(found, GetParam().Found);
}

// If the option is given twice, the first one counts. The switch is ignored behind "--", behind
// the first parameter and in the middle of a file name. The last case holds U+017F, the long s,
// which Unicode case folding turns into "s"; the comparison folds ASCII letters alone, so it is no
// match.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLogNames,
    ::testing::Values(
        TStartupLogCase{"None", {QStringLiteral("a.ini")}, false, QString()},
        TStartupLogCase{"MixedCase",
                        {QStringLiteral("--StartupLog=/Logs/Run.txt")},
                        true,
                        QStringLiteral("/Logs/Run.txt")},
        TStartupLogCase{"UpperCase",
                        {QStringLiteral("--STARTUPLOG=Run.txt"), QStringLiteral("a.ini")},
                        true,
                        QStringLiteral("Run.txt")},
        TStartupLogCase{"Empty", {QStringLiteral("--startuplog=")}, true, QString()},
        TStartupLogCase{
            "WithBlanksAndDashes",
            {QStringLiteral("--StartupLog=/tmp/my log-file.txt"), QStringLiteral("b.ini")},
            true,
            QStringLiteral("/tmp/my log-file.txt")},
        TStartupLogCase{
            "TheFirstOfTwo",
            {QStringLiteral("--startuplog=a.log"), QStringLiteral("--StartupLog=b.log")},
            true,
            QStringLiteral("a.log")},
        TStartupLogCase{"InsideAFileName",
                        {QStringLiteral("notes--startuplog=victim.ini"), QStringLiteral("out.ini")},
                        false,
                        QString()},
        TStartupLogCase{"AfterTheEndOfOptions",
                        {QStringLiteral("--"), QStringLiteral("--startuplog=victim.ini")},
                        false,
                        QString()},
        TStartupLogCase{"AsAParameter",
                        {QStringLiteral("a.ini"), QStringLiteral("--startuplog=victim.ini")},
                        false,
                        QString()},
        TStartupLogCase{
            "OnlyAsciiLettersFold", {QString::fromUtf8("--\u017Ftartuplog=y")}, false, QString()}),
    [](const auto& info) { return std::string(info.param.Name); });

// A catalog that is not UTF-8, met while the program runs.
class CatalogProblems : public FrameMain {
protected:
    void SetUp() override {
        // The fixture of the base class resets MainSetup, so it has to run before Work is set
        // below.
        FrameMain::SetUp();
        // gettext looks for a catalog under language/LC_MESSAGES/domain.mo, here
        // de/LC_MESSAGES/latin.mo below the bound folder.
        const QString folder = FDir.Path() + QStringLiteral("/de/LC_MESSAGES");
        QDir().mkpath(folder);
        WriteBytes(folder + QStringLiteral("/latin.mo"),
                   CompilePo(PoText({QStringLiteral("a"), QStringLiteral("b")},
                                    QStringLiteral("ISO-8859-1"))));
        Gettext::BindTextDomain(QStringLiteral("latin"), FDir.Path());
        Gettext::UseLanguage(QStringLiteral("de"));
        // The catalog translates "a" as "b". Exit code 0 means that "a" came back untranslated, so
        // the catalog was rejected; 5 would mean that it was used.
        MainSetup().Work = [] {
            return Gettext::DGetText(QStringLiteral("latin"), QStringLiteral("a")) ==
                           QStringLiteral("a")
                       ? 0
                       : 5;
        };
    }
    void TearDown() override {
        // Reporter and language belong to the process, not to the fixture, and would otherwise
        // affect later tests.
        Gettext::SetProblemReporter({});
        Gettext::UseLanguage(QStringLiteral("C"));
        FrameMain::TearDown();
    }

    TempDir FDir;
};

TEST_F(CatalogProblems, AreShownInABoxInAWindowedProgram) {
    SetConsoleProgram(false);
    QString title;
    QString text;
    // The box blocks inside StartAndRunMain until it is closed, so the answer has to be queued
    // beforehand. A timer of 0 fires once the event loop of the box runs, when the box is already
    // the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // In a lambda this returns from the lambda alone, which still keeps the lines below from
        // using a null pointer.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->accept();
    });
    SetProcessArguments({QStringLiteral("prog")});
    EXPECT_EQ(Captured(StartAndRunMain), 0);
    EXPECT_EQ(title, QStringLiteral("Localization problem"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("The translation for the language code de (in ")))
        << text.toStdString();
}

TEST_F(CatalogProblems, GoToStandardErrorInAConsole) {
    SetProcessArguments({QStringLiteral("prog")});
    EXPECT_EQ(Captured(StartAndRunMain), 0);
    // The title of the box becomes the prefix of the line on standard error.
    EXPECT_TRUE(FErr.startsWith(
        QStringLiteral("Localization problem: The translation for the language code de (in ")))
        << FErr.toStdString();
    EXPECT_TRUE(FErr.endsWith(QStringLiteral("Translations are turned off.\n")));
}

struct TUnfitCase {
    const char* Name;
    // The raw bytes of the arguments, since some of them are not valid UTF-8 and a QString could
    // not hold them unchanged.
    std::vector<const char*> Argv;
    QString Message;
};

class UnfitArguments : public FrameMain, public ::testing::WithParamInterface<TUnfitCase> {};

// Nothing runs, nothing is logged: the log's name may be one of the arguments.
TEST_P(UnfitArguments, EndTheRunWithAMessageNamingThemBeforeAnythingHappens) {
    TempDir temp;
    const QString log = temp.File(QStringLiteral("run.log"));
    // argv stores a pointer into this array, so it has to live until Main has returned.
    const QByteArray logOption = (QStringLiteral("--StartupLog=") + log).toUtf8();
    std::vector<const char*> argv = GetParam().Argv;
    // The valid log option goes right behind the program name and moves the arguments of the case
    // up by one. A quote in the first of them is therefore reported as argument 2. The log file
    // must not appear even though its option is fit.
    argv.insert(argv.begin() + 1, logOption.constData());
    SetProcessCommandLine(int(argv.size()), argv.data());
    EXPECT_EQ(Captured(Main), 1);
    EXPECT_EQ(MainSetup().RunMainCalls, 0);
    EXPECT_EQ(FErr, GetParam().Message + u'\n');
    EXPECT_FALSE(FErr.contains(QChar(0)));
    EXPECT_EQ(FOut, QString());
    EXPECT_EQ(FLog, QList<TLogEntry>());
    EXPECT_FALSE(QFileInfo::exists(log));
}

// Bytes that cannot be shown are written as \x and two hex digits: a tab becomes \x09 and the byte
// 0xE9 becomes \xE9. A final 0xC3 is invalid because it opens a two-byte sequence whose second
// byte is not there.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnfitArguments,
    ::testing::Values(
        TUnfitCase{"QuoteInASource",
                   {"prog", "vic\"t\"im.ini", "out.ini"},
                   QStringLiteral("Cannot use argument 2 (vic\"t\"im.ini): it contains a double "
                                  "quote, which the command line cannot carry.")},
        TUnfitCase{"QuoteInAnOption",
                   {"prog", "--template=\"t.ini\"", "a.ini"},
                   QStringLiteral("Cannot use argument 2 (--template=\"t.ini\"): it contains a "
                                  "double quote, which the command line cannot carry.")},
        TUnfitCase{"Latin1Byte",
                   {"prog", "a.ini", "caf\xe9.ini"},
                   QStringLiteral("Cannot use argument 3 (caf\\xE9.ini): it is not valid UTF-8 "
                                  "text.")},
        TUnfitCase{"ControlCharactersAndATruncatedSequence",
                   {"prog", "a\tb\x01\xc3"},
                   QStringLiteral("Cannot use argument 2 (a\\x09b\\x01\\xC3): it is not valid "
                                  "UTF-8 text.")}),
    [](const auto& info) { return std::string(info.param.Name); });

struct TWindowlessCase {
    const char* Name;
    QStringList Arguments;
    bool Windowless;
};

class WindowlessRuns : public ::testing::TestWithParam<TWindowlessCase> {};

TEST_P(WindowlessRuns, AreThoseWithADestinationOrABatchOptionOrUnfitArguments) {
    const TProcessArguments arguments(QStringList{QStringLiteral("prog")} + GetParam().Arguments);
    const QStringList batchOptions = {QStringLiteral("check"), QStringLiteral("diff"),
                                      QStringLiteral("inplace"), QStringLiteral("version")};
    // The 1 is the number of parameters a run may have and still show a window: a.ini alone does,
    // a.ini with b.ini does not.
    EXPECT_EQ(RunShowsNoWindow(arguments, 1, batchOptions), GetParam().Windowless);
}

// An empty string counts as a parameter, so a.ini followed by one is windowless. Batch names match
// in any case and with or without a value, but as whole names: --checks is none. Behind "--" the
// text --check is a file name and counts as the single parameter. Arguments that cannot be used
// make the run windowless too.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowlessRuns,
    ::testing::Values(
        TWindowlessCase{"Nothing", {}, false},
        TWindowlessCase{"ASource", {QStringLiteral("a.ini")}, false},
        TWindowlessCase{
            "HelpAndASource", {QStringLiteral("--help"), QStringLiteral("a.ini")}, false},
        TWindowlessCase{"ADestination", {QStringLiteral("a.ini"), QStringLiteral("b.ini")}, true},
        TWindowlessCase{"AnEmptyDestination", {QStringLiteral("a.ini"), QString()}, true},
        TWindowlessCase{
            "HelpWithADestination",
            {QStringLiteral("--help"), QStringLiteral("a.ini"), QStringLiteral("b.ini")},
            true},
        TWindowlessCase{"TooManyParameters",
                        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                        true},
        TWindowlessCase{"ShortOptionValueIsNoParameter",
                        {QStringLiteral("-h"), QStringLiteral("a.ini")},
                        false},
        TWindowlessCase{"Check", {QStringLiteral("--check"), QStringLiteral("a.ini")}, true},
        TWindowlessCase{"DiffInAnyCase", {QStringLiteral("--DIFF"), QStringLiteral("a.ini")}, true},
        TWindowlessCase{"InplaceWithAValue", {QStringLiteral("--inplace=x")}, true},
        TWindowlessCase{"Version", {QStringLiteral("--Version")}, true},
        TWindowlessCase{"ABatchNameAfterTheEndOfOptionsIsAFile",
                        {QStringLiteral("--"), QStringLiteral("--check")},
                        false},
        TWindowlessCase{"APrefixIsNoBatchOption", {QStringLiteral("--checks")}, false},
        TWindowlessCase{"UnfitArguments", {QStringLiteral("a\"b")}, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConsoleUsage, WithoutErrorOmitsTheErrorBlockAndEmptyParts) {
    // Without an error the command line "p x" is left out as well, and empty parameters and
    // examples lose their headings. CR LF becomes a plain line feed, and the last option gets a
    // line break of its own.
    EXPECT_EQ(ConsoleUsageText(QString(), QStringLiteral("p x"), QStringLiteral("p [options]"),
                               QString(), QStringLiteral("--a : b\r\n--c : d"), QString()),
              QStringLiteral("Usage:\np [options]\n\nOptions:\n--a : b\n--c : d\n"));
}

TEST(ConsoleUsage, WithErrorStartsWithItAndTheCommandLine) {
    // The blocks are separated by blank lines. The examples already end with two line breaks, and
    // the result keeps exactly those without adding a third.
    EXPECT_EQ(ConsoleUsageText(QStringLiteral("Bad."), QStringLiteral("p --x"),
                               QStringLiteral("p [options] [F]"), QStringLiteral("F : file"),
                               QStringLiteral("--a : b"),
                               QStringLiteral("Example 1:\r\np\r\n\r\n")),
              QStringLiteral("Bad.\nCalled as:\np --x\n\nUsage:\np [options] [F]\n\n"
                             "Parameters:\nF : file\n\nOptions:\n--a : b\n\n"
                             "Examples:\nExample 1:\np\n\n"));
}

} // namespace
