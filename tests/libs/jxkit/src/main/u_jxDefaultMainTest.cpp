#include "libs/jxkit/src/u_jxDefaultMain.h"

#include "libs/jxkit/src/u_jxLogging.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Console.h"
#include "platform/rtl/Exceptions.h"
#include "platform/toolkit/Application.h"
#include "platform/toolkit/ModalDialogs.h"
#include "tests/libs/jxkit/src/main/OutputCapture.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <unistd.h>

namespace {

// The frame names the program after its executable.
QString ProgName() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

struct TLogEntry {
    QString Text;
    TLogLevel Level;
    bool operator==(const TLogEntry&) const = default;
};

void PrintTo(const TLogEntry& entry, std::ostream* os) {
    *os << entry.Level << " " << entry.Text.toStdString();
}

// What the test main does: its work and extra registrations are set by each test.
struct TTestMainSetup {
    std::function<int()> Work;
    QStringList Examples;
    bool RegisterTwice = false;
    int RunMainCalls = 0;
};

TTestMainSetup& MainSetup() {
    static TTestMainSetup setup;
    return setup;
}

class TTestMain final : public TDefaultMain {
protected:
    void RegisterOptions() override {
        TDefaultMain::RegisterOptions();
        for (const QString& example : MainSetup().Examples)
            FGetOpt->AddExample(example);
        if (MainSetup().RegisterTwice)
            FGetOpt->RegisterOption(QStringLiteral("StartupLog"), QString(), true);
    }
    int RunMain() override {
        ++MainSetup().RunMainCalls;
        return MainSetup().Work ? MainSetup().Work() : 0;
    }
};

class FrameMain : public ::testing::Test {
protected:
    void SetUp() override {
        MainSetup() = TTestMainSetup();
        AppMainClass = MainObjectClass<TTestMain>;
        SetConsoleProgram(true);
        auto logger = std::make_shared<TNoLogging>();
        logger->SetCallback([this](const QString& text, TLogLevel level) {
            FLog.append({text, level});
        });
        SetGlobalLogger(logger);
        SetProcessCommandLine(QStringLiteral("prog"));
    }
    void TearDown() override {
        AppMainClass = MainObjectClass<TDefaultMain>;
        SetConsoleProgram(std::nullopt);
        SetGlobalLogger(nullptr);
        DiscardModalAnswers();
        SetRefuseUnansweredModals(false);
    }

    // Runs Main with standard output and error caught.
    int RunMain(const QString& commandLine) {
        SetProcessCommandLine(commandLine);
        OutputCapture out(STDOUT_FILENO);
        OutputCapture err(STDERR_FILENO);
        const int result = Main();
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
    SetRefuseUnansweredModals(true);
    MainSetup().Work = []() -> int { throw EAbort(); };
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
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
    AnswerNextModal([&shown](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            shown += label->text() + u'\n';
    });
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    EXPECT_EQ(PendingModalAnswers(), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("List index out of bounds (3)")))
        << shown.toStdString();
    EXPECT_TRUE(LoggedTexts().contains(
        QStringLiteral("Exception: List index out of bounds (3) (EListError)")));
    EXPECT_EQ(FErr, QString());
}

TEST_F(FrameMain, WhatIsNotAnExceptionIsNotCaught) {
    MainSetup().Work = []() -> int { throw 42; };
    SetProcessCommandLine(QStringLiteral("prog"));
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
    EXPECT_EQ(
        LoggedTexts(),
        (QStringList{QStringLiteral("Cmdline: prog --help"), QStringLiteral("Program finished."),
                     QStringLiteral("Exception in function Main: Operation aborted EAbort")}));
    EXPECT_EQ(FLog.at(2).Level, llError);
}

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

TEST_F(FrameMain, ExamplesAreNumberedWithTwoLineBreaksAfterEach) {
    MainSetup().Examples = {QStringLiteral("prog --help"),
                            QStringLiteral("prog --StartupLog=x.log")};
    EXPECT_EQ(RunMain(QStringLiteral("prog -?")), 1);
    EXPECT_TRUE(FOut.endsWith(QStringLiteral("\nExamples:\nExample 1:\nprog --help\n\n"
                                             "Example 2:\nprog --StartupLog=x.log\n\n")))
        << FOut.toStdString();
}

TEST_F(FrameMain, InAWindowTheUsageDialogShowsTheTexts) {
    SetConsoleProgram(false);
    MainSetup().Examples = {QStringLiteral("prog --help"), QStringLiteral("prog -h")};
    SetApplicationTitle(QStringLiteral("Title Of The Test"));
    QString caption, usage, examples, calledAs;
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
    MainSetup().RegisterTwice = true;
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 1);
    const QStringList texts = LoggedTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0), QStringLiteral("Program finished."));
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("Exception in function Main: ")));
    EXPECT_TRUE(texts.at(1).endsWith(QStringLiteral(" EListError"))) << texts.at(1).toStdString();
}

TEST_F(FrameMain, TheDefaultMainDoesNothingYetAndEndsWithZero) {
    AppMainClass = MainObjectClass<TDefaultMain>;
    EXPECT_EQ(RunMain(QStringLiteral("prog")), 0);
    EXPECT_EQ(FOut, QStringLiteral("This program does nothing yet.\n"));

    SetConsoleProgram(false);
    QString caption, text;
    AnswerNextModal([&](QDialog& dialog) {
        caption = dialog.windowTitle();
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
    const QString commandLine = QStringLiteral("prog --StartupLog=\"") + file + u'"';
    EXPECT_EQ(RunMain(commandLine), 0);
    SetGlobalLogger(nullptr); // closes the file
    const QString log = QString::fromLatin1(ReadBytes(file));
    const QRegularExpression format(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t2\tCmdline: ") +
        QRegularExpression::escape(commandLine) +
        QStringLiteral("\r\n\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t3\tProgram finished.\r\n$"));
    EXPECT_TRUE(format.match(log).hasMatch()) << log.toStdString();
}

struct TStartupLogCase {
    const char* Name;
    QString CommandLine;
    bool Found;
    QString LogName;
};

class StartupLogNames : public ::testing::TestWithParam<TStartupLogCase> {};

TEST_P(StartupLogNames, AreFoundIgnoringCaseAndKeepTheirCase) {
    bool found = false;
    EXPECT_EQ(StartupLogName(GetParam().CommandLine, found), GetParam().LogName);
    EXPECT_EQ(found, GetParam().Found);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupLogNames,
    ::testing::Values(
        TStartupLogCase{"None", QStringLiteral("prog a.ini"), false, QString()},
        TStartupLogCase{"MixedCase", QStringLiteral("prog --StartupLog=/Logs/Run.txt"), true,
                        QStringLiteral("/Logs/Run.txt")},
        TStartupLogCase{"UpperCase", QStringLiteral("prog --STARTUPLOG=Run.txt a.ini"), true,
                        QStringLiteral("Run.txt")},
        TStartupLogCase{"Empty", QStringLiteral("prog --startuplog="), true, QString()},
        TStartupLogCase{"EndsAtABlank", QStringLiteral("prog --startuplog=a.log b.ini"), true,
                        QStringLiteral("a.log")},
        TStartupLogCase{"QuotedWithBlanks",
                        QStringLiteral("prog --StartupLog=\"/tmp/my log.txt\" b.ini"), true,
                        QStringLiteral("/tmp/my log.txt")},
        TStartupLogCase{"QuotedPart", QStringLiteral("prog --startuplog=/tmp/\"my log\".txt"), true,
                        QStringLiteral("/tmp/my log.txt")},
        TStartupLogCase{"Anywhere", QStringLiteral("prog x--startuplog=y z"), true,
                        QStringLiteral("y")},
        TStartupLogCase{"OnlyAsciiLettersFold", QString::fromUtf8("prog --\u017Ftartuplog=y"),
                        false, QString()}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConsoleUsage, WithoutErrorOmitsTheErrorBlockAndEmptyParts) {
    EXPECT_EQ(ConsoleUsageText(QString(), QStringLiteral("p x"), QStringLiteral("p [options]"),
                               QString(), QStringLiteral("--a : b\r\n--c : d"), QString()),
              QStringLiteral("Usage:\np [options]\n\nOptions:\n--a : b\n--c : d\n"));
}

TEST(ConsoleUsage, WithErrorStartsWithItAndTheCommandLine) {
    EXPECT_EQ(ConsoleUsageText(QStringLiteral("Bad."), QStringLiteral("p --x"),
                               QStringLiteral("p [options] [F]"), QStringLiteral("F : file"),
                               QStringLiteral("--a : b"),
                               QStringLiteral("Example 1:\r\np\r\n\r\n")),
              QStringLiteral("Bad.\nCalled as:\np --x\n\nUsage:\np [options] [F]\n\n"
                             "Parameters:\nF : file\n\nOptions:\n--a : b\n\n"
                             "Examples:\nExample 1:\np\n\n"));
}

} // namespace
