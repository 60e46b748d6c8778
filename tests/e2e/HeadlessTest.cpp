// The program run from scripts, over ssh, in containers and in CI: whatever
// the environment says about a display, a batch run formats and prints
// nothing, help is printed, and a window that cannot be shown is a clear
// error; nothing aborts and nothing waits for an answer.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

QString Fixture(const QString& name) {
    return FixturePath(QStringLiteral("e2e/") + name);
}

// A display number no X server serves: its socket does not exist.
QString UnservedX11Display() {
    // Counts up from 4000 and returns the first number without a socket file, so ":4000" when
    // X4000 is absent. Nothing reserves the number; the check only says that no local server uses
    // it at this moment.
    for (int number = 4000;; ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return u':' + QString::number(number);
}

// Placeholders in the rows: {stale-x} a display number nobody serves,
// {runtime} the run's XDG_RUNTIME_DIR.
struct TEnvironmentCase {
    // Also becomes the suffix of the test's name, so it must be unique among the rows and hold
    // only characters GoogleTest accepts there.
    const char* Name;
    // Variable names and values, added in this order to an environment from which the display
    // variables were removed. Placeholders are replaced in the values, not in the names.
    QList<QPair<QString, QString>> Environment;
    // What a window run reports on standard error.
    QString WindowError;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TEnvironmentCase. It makes a failure show the row's name.
void PrintTo(const TEnvironmentCase& row, std::ostream* os) {
    *os << row.Name;
}

class Environments : public ::testing::TestWithParam<TEnvironmentCase> {
protected:
    void SetUp() override {
        // Must come before the loop below, because Expand reads FStaleX11.
        FStaleX11 = UnservedX11Display();
        FSetup.WorkingDir = FDir.Path();
        FSetup.RuntimeDir = FRuntime.Path();
        for (const auto& [name, value] : GetParam().Environment)
            FSetup.Environment.append({name, Expand(value)});
    }
    // Takes its text by value because QString::replace changes the string in place; the row itself
    // keeps its placeholders. "{runtime}/gone" becomes the path of FRuntime followed by "/gone".
    QString Expand(QString text) const {
        return text.replace(QStringLiteral("{stale-x}"), FStaleX11)
            .replace(QStringLiteral("{runtime}"), FRuntime.Path());
    }

    // Both folders are new for each row, so the batch run starts without an out.ini and the
    // runtime folder holds no display socket.
    TempDir FDir;
    TempDir FRuntime;
    QString FStaleX11;
    TRunSetup FSetup;
};

TEST_P(Environments, NeitherAbortABatchRunNorHelpNorAWindowRun) {
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    // A source and a destination make this a batch run. No sort option is given, so both sections
    // and items are sorted by the default, alpha, which is the fixture compared below.
    const TRun batch = RunProgram({Fixture(QStringLiteral("source.ini")), dest}, FSetup);
    EXPECT_EQ(batch.ExitCode, 0);
    EXPECT_EQ(batch.Out, QString());
    EXPECT_EQ(batch.Err, QString());
    EXPECT_EQ(ReadBytes(dest), ReadBytes(Fixture(QStringLiteral("expected-alpha-alpha.ini"))));

    const TRun help = RunProgram({QStringLiteral("--help")}, FSetup);
    // Help ends with exit code 1 although its text goes to standard output.
    EXPECT_EQ(help.ExitCode, 1);
    EXPECT_EQ(help.Out, UsageText);
    EXPECT_EQ(help.Err, QString());

    // Without a destination the program wants to show its window. The comparison below covers the
    // whole of standard error, so one extra warning from Qt would fail the row.
    const TRun window = RunProgram({Fixture(QStringLiteral("source.ini"))}, FSetup);
    EXPECT_EQ(window.ExitCode, 1);
    EXPECT_EQ(window.Out, QString());
    // The message quotes the variables' values, so the expected text goes through the same Expand
    // as the environment did.
    EXPECT_EQ(window.Err, Expand(GetParam().WindowError));
}

// Expected whenever both display variables are missing, even if QT_QPA_PLATFORM asks for xcb.
const QString NoDisplayNamed = QStringLiteral(
    "Exception: No display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set). "
    "Give a destination file to format in batch. (ENoDisplay)\n");

// Builds the message for a display that is named but does not answer; a variable that is not set
// is quoted as empty. Placeholders passed in survive here and are replaced in the test:
// DISPLAY="{stale-x}" ends up as, say, DISPLAY=":4000".
QString NoneCanBeOpened(const char* display, const char* wayland, const char* platform) {
    return QStringLiteral("Exception: No display to show the window on: none can be opened "
                          "(DISPLAY=\"%1\", WAYLAND_DISPLAY=\"%2\", QT_QPA_PLATFORM=\"%3\"). Give "
                          "a destination file to format in batch. (ENoDisplay)\n")
        .arg(QLatin1String(display), QLatin1String(wayland), QLatin1String(platform));
}

// The rows carry placeholders because the folders and the unserved number exist only once a test's
// fixture is set up. A relative name such as wayland-9 is looked up in XDG_RUNTIME_DIR, which is
// the row's own empty folder.
INSTANTIATE_TEST_SUITE_P(
    Cases, Environments,
    ::testing::Values(
        TEnvironmentCase{"NoDisplay", {}, NoDisplayNamed},
        TEnvironmentCase{"StaleDisplay",
                         {{QStringLiteral("DISPLAY"), QStringLiteral("{stale-x}")}},
                         NoneCanBeOpened("{stale-x}", "", "")},
        TEnvironmentCase{"StaleDisplayOverTcp",
                         {{QStringLiteral("DISPLAY"), QStringLiteral("localhost:4711.0")}},
                         NoneCanBeOpened("localhost:4711.0", "", "")},
        TEnvironmentCase{"StaleWaylandDisplay",
                         {{QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9")}},
                         NoneCanBeOpened("", "wayland-9", "")},
        TEnvironmentCase{"XcbWithoutDisplay",
                         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
                         NoDisplayNamed},
        TEnvironmentCase{"XcbWithStaleDisplays",
                         {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")},
                          {QStringLiteral("DISPLAY"), QStringLiteral("{stale-x}")},
                          {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("{runtime}/gone")}},
                         NoneCanBeOpened("{stale-x}", "{runtime}/gone", "xcb")}),
    [](const auto& info) { return std::string(info.param.Name); });

// Root, cron and containers run without XDG_RUNTIME_DIR; Qt warns about it.
TEST(Headless, ASuccessfulRunWithoutARuntimeFolderPrintsNothing) {
    TempDir dir;
    // RuntimeDir stays unset on purpose: the variable is then removed from the child's
    // environment, not merely left as the test runner has it.
    TRunSetup setup;
    setup.WorkingDir = dir.Path();
    const QString dest = dir.File(QStringLiteral("out.ini"));
    const TRun run = RunProgram({Fixture(QStringLiteral("source.ini")), dest}, setup);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QString());
    EXPECT_EQ(ReadBytes(dest), ReadBytes(Fixture(QStringLiteral("expected-alpha-alpha.ini"))));
}

// Placeholders: {dir} the run's folder, {e2e} tests/fixtures/e2e.
struct TScriptCase {
    const char* Name;
    QStringList Arguments;
    // Zero also means that out.ini must exist after the run; with another value it must not.
    int ExitCode;
    QString Out;
    QString Err; // for a command-line error: its message, followed by the usage
    // When true, Err holds only the first line, and CommandLineErrorText adds the call and the
    // usage text.
    bool UsageError = false;
};

// Under a working display a script's failure must not open a dialog that
// nobody answers: a run with a destination reports on the standard streams.
TEST(Headless, UnderARealDisplayRunsWithADestinationReportOnTheStandardStreams) {
    // Declared outside the loop so that one server stays up for all rows.
    const TXvfbServer server;
    // Without a running server the test is skipped, not failed, and the reason is shown.
    if (!server.Running())
        GTEST_SKIP() << server.Problem().toStdString();
    const std::vector<TScriptCase> cases = {
        {"Success",
         {QStringLiteral("{e2e}/source.ini"), QStringLiteral("{dir}/out.ini")},
         0,
         {},
         {}},
        {"MissingSource",
         {QStringLiteral("{dir}/missing.ini"), QStringLiteral("{dir}/out.ini")},
         1,
         {},
         QStringLiteral("Exception: Cannot open file \"{dir}/missing.ini\". No such file or "
                        "directory (EFOpenError)\n")},
        {"InvalidSortValue",
         {QStringLiteral("--SortSections=none"), QStringLiteral("{e2e}/source.ini"),
          QStringLiteral("{dir}/out.ini")},
         1,
         {},
         QStringLiteral("Exception: Invalid value \"none\" for option SortSections, must be one "
                        "of \"no\", \"alpha\" or \"template\" (EInvalidSortValue)\n")},
        {"UnknownOption",
         {QStringLiteral("--verbose"), QStringLiteral("{e2e}/source.ini"),
          QStringLiteral("{dir}/out.ini")},
         1,
         {},
         QStringLiteral("Option verbose is unknown"),
         true},
        {"HelpWithADestination",
         {QStringLiteral("--help"), QStringLiteral("{e2e}/source.ini"),
          QStringLiteral("{dir}/out.ini")},
         1,
         UsageText,
         {}},
    };
    for (const TScriptCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // A new folder for each row: the out.ini written by the Success row would otherwise break
        // the check of the failing rows that no destination exists.
        TempDir dir;
        const auto expand = [&dir](QString text) {
            return text.replace(QStringLiteral("{dir}"), dir.Path())
                .replace(QStringLiteral("{e2e}"), FixturePath(QStringLiteral("e2e")));
        };
        // Kept in expanded form because the error text for a wrong option repeats the arguments
        // exactly as the program received them.
        QStringList arguments;
        for (const QString& argument : row.Arguments)
            arguments.append(expand(argument));
        TRunSetup setup;
        setup.WorkingDir = dir.Path();
        setup.RuntimeDir = dir.Path();
        setup.Environment = {{QStringLiteral("DISPLAY"), server.Display()}};
        // A dialog would keep the program waiting. After 30 seconds the run is then killed and
        // reports exit code -2, which no row expects.
        setup.TimeoutMs = 30000;

        const TRun run = RunProgram(arguments, setup);

        EXPECT_EQ(run.ExitCode, row.ExitCode);
        EXPECT_EQ(run.Out, expand(row.Out));
        // Only the usage error is built from the arguments; the other messages just need their
        // placeholders replaced.
        EXPECT_EQ(run.Err,
                  row.UsageError ? CommandLineErrorText(row.Err, arguments) : expand(row.Err));
        // Ties the file to the exit code in both directions: success must write it, and a failure
        // or help must not leave one behind.
        EXPECT_EQ(QFileInfo::exists(dir.File(QStringLiteral("out.ini"))), row.ExitCode == 0);
    }
}

} // namespace
