// The program in a repository, as formatters are used there: settings from
// .editorconfig files, folders as arguments, standard input standing for a
// file, the exit codes of check runs, a display nobody answers, the POSIX
// order of the language variables and the project's pre-commit hooks.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XvfbServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Its indented line continues z=1, or is an item of its own with continuations none.
const QByteArray Unsorted = "[b]\nz=1\n  y=3\na=2\n[a]\nk=v\n";

// The .ini section changes line breaks, section order and continuations. The .conf section makes
// such files sort by a template, and its ini_ properties are also what gets them picked up when a
// folder is walked. Nothing here matches .txt.
const QByteArray RootConfig = "root = true\n"
                              "\n"
                              "[*.ini]\n"
                              "end_of_line = lf\n"
                              "ini_sort_sections = no\n"
                              "ini_continuations = none\n"
                              "\n"
                              "[*.conf]\n"
                              "ini_sort_items = template\n"
                              "ini_template = order/items.tpl\n"
                              "ini_continuations = indent\n";
// Has no root = true, so the file above it still applies: s.ini takes its line breaks and item
// order from here and the section order from the root.
const QByteArray SubConfig = "[*.ini]\n"
                             "end_of_line = crlf\n"
                             "ini_sort_items = no\n";
// Items in the template's order, z before a, where alpha puts a first.
const QByteArray ItemsTemplate = "[b]\nz=\na=\n";

// Gives each test a throw-away repository in FRoot. The usual pattern is to put files there, run
// the program on them and compare the bytes with those that Formatted makes from plain
// command-line options. FRuntime lies outside the repository, so helper files kept there are not
// found when the program walks the root.
class Repository : public ::testing::Test {
protected:
    // Writes bytes to a file below the root, making its folders.
    QString Put(const QString& relative, const QByteArray& bytes) const {
        // Folders are made first, since a name such as sub/deeper/app.conf may be the first file
        // below them. The full path is returned for callers that need it in a message or an
        // option.
        const QString path = FRoot.File(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        WriteBytes(path, bytes);
        return path;
    }
    QByteArray Bytes(const QString& relative) const { return ReadBytes(FRoot.File(relative)); }
    // Runs start in FRoot, so tests name files relative to the repository, as a user would. The
    // time limit is one minute instead of the five that TRunSetup allows.
    TRunSetup Setup(const QByteArray& input = {}) const {
        TRunSetup setup;
        setup.WorkingDir = FRoot.Path();
        setup.RuntimeDir = FRuntime.Path();
        setup.Input = input;
        setup.TimeoutMs = 60000;
        return setup;
    }
    TRun Run(const QStringList& arguments, const QByteArray& input = {}) const {
        return RunProgram(arguments, Setup(input));
    }
    // What the command line alone makes of bytes: the settings a file should get.
    QByteArray Formatted(const QByteArray& bytes, const QStringList& options) const {
        // Both helper files are overwritten by each call, so the result is read and returned as
        // bytes rather than as a path.
        const QString source = FRuntime.Write(QStringLiteral("oracle-source.ini"), bytes);
        const QString dest = FRuntime.File(QStringLiteral("oracle.ini"));
        // --no-editorconfig keeps the expected bytes independent of the feature under test: the
        // options given here alone decide the result.
        const TRun run = Run(QStringList{QStringLiteral("--no-editorconfig")} + options +
                             QStringList{source, dest});
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return ReadBytes(dest);
    }
    // The root's .editorconfig over a subfolder's, a template and a file of each kind.
    void PutTree() const {
        Put(QStringLiteral(".editorconfig"), RootConfig);
        Put(QStringLiteral("sub/.editorconfig"), SubConfig);
        Put(QStringLiteral("order/items.tpl"), ItemsTemplate);
        Put(QStringLiteral("top.ini"), Unsorted);
        Put(QStringLiteral("sub/s.ini"), Unsorted);
        Put(QStringLiteral("sub/deeper/app.conf"), Unsorted);
        Put(QStringLiteral("notes.txt"), Unsorted);
    }
    QString Template() const { return FRoot.File(QStringLiteral("order/items.tpl")); }
    // Runs git in the root; false when it cannot run.
    bool Git(const QStringList& arguments) const {
        QProcess git;
        git.setWorkingDirectory(FRoot.Path());
        git.start(QStringLiteral("git"), arguments);
        // waitForFinished is also false when git is not installed, so callers can use the result
        // to skip.
        return git.waitForFinished(60000) && git.exitStatus() == QProcess::NormalExit &&
               git.exitCode() == 0;
    }

    // The repository itself; relative names in the tests start here.
    TempDir FRoot;
    // Runtime folder of the runs, and the place for files that must not belong to the repository.
    TempDir FRuntime;
};

// ---- .editorconfig ----------------------------------------------------------

struct TTreeFile {
    // Path below the root, which is used both to read the result and to name the file when a check
    // fails.
    const char* File;
    // May hold a placeholder for the root, because the temporary folder is not known before the
    // test runs.
    QStringList Options; // the command line that gives the same settings
};

// Options that equal a default are left out: app.conf gets ini_continuations = indent from its
// section, but indent is the default, so the row does not list it.
const QList<TTreeFile> TreeFiles = {
    {"top.ini", {"--LineBreaks=lf", "--SortSections=no", "--Continuations=none"}},
    // The subfolder's file overrides end_of_line and adds ini_sort_items.
    {"sub/s.ini",
     {"--LineBreaks=crlf", "--SortSections=no", "--SortItems=no", "--Continuations=none"}},
    // The template is named relative to the .editorconfig that names it.
    {"sub/deeper/app.conf", {"--SortItems=template", "--template=<root>/order/items.tpl"}},
};

TEST_F(Repository, EachFileOfATreeGetsTheSettingsOfItsEditorConfigs) {
    PutTree();
    // One run over the folder, so files with three different sets of settings are formatted side
    // by side, and the settings of one must not leak into the next.
    const TRun run = Run({QStringLiteral("--inplace"), QStringLiteral(".")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    // What the defaults make of the same bytes. Each expected result must differ from it,
    // otherwise the comparison would also pass if the .editorconfig files were never read.
    const QByteArray plain = Formatted(Unsorted, {});
    for (const TTreeFile& file : TreeFiles) {
        QStringList options = file.Options;
        options.replaceInStrings(QStringLiteral("<root>"), FRoot.Path());
        const QByteArray expected = Formatted(Unsorted, options);
        EXPECT_NE(expected, plain) << file.File;
        EXPECT_EQ(Bytes(QLatin1String(file.File)), expected) << file.File;
    }
    // Holds the same unsorted text as the other files, so its unchanged bytes show that it was
    // left out, not that it had nothing to format.
    EXPECT_EQ(Bytes(QStringLiteral("notes.txt")), Unsorted);
    EXPECT_EQ(Bytes(QStringLiteral("order/items.tpl")), ItemsTemplate);
}

TEST_F(Repository, TheCommandLineWinsOverEditorConfig) {
    PutTree();
    // Puts a before z, the reverse of the repository's template, so the result tells which of the
    // two was used.
    const QString other = FRuntime.Write(QStringLiteral("other.tpl"), "[b]\na=\nz=\n");
    // Overrides two settings of sub/s.ini, whose own values are crlf and no. Section order and
    // continuations are not given here and still come from the root's .editorconfig.
    const TRun run = Run({QStringLiteral("--inplace"), QStringLiteral("--LineBreaks=lf"),
                          QStringLiteral("--SortItems=alpha"), QStringLiteral("top.ini"),
                          QStringLiteral("sub/s.ini")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // One result for both files, since the command line levels out what the subfolder changed.
    // --SortItems is left out because alpha is the default.
    const QByteArray expected =
        Formatted(Unsorted, {QStringLiteral("--LineBreaks=lf"), QStringLiteral("--SortSections=no"),
                             QStringLiteral("--Continuations=none")});
    EXPECT_EQ(Bytes(QStringLiteral("top.ini")), expected);
    EXPECT_EQ(Bytes(QStringLiteral("sub/s.ini")), expected);

    // Replaces the template alone; that items are sorted by template at all still comes from the
    // .editorconfig.
    const TRun byOther = Run({QStringLiteral("--inplace"), QStringLiteral("--template=") + other,
                              QStringLiteral("sub/deeper/app.conf")});
    EXPECT_EQ(byOther.ExitCode, 0) << byOther.Err.toStdString();
    EXPECT_EQ(Bytes(QStringLiteral("sub/deeper/app.conf")),
              Formatted(Unsorted, {QStringLiteral("--SortItems=template"),
                                   QStringLiteral("--template=") + other}));
}

TEST_F(Repository, NoEditorConfigSwitchesThemOff) {
    PutTree();
    const TRun run = Run(
        {QStringLiteral("--inplace"), QStringLiteral("--no-editorconfig"), QStringLiteral(".")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Both files now come out alike, although the .editorconfig files give them different
    // settings.
    EXPECT_EQ(Bytes(QStringLiteral("top.ini")), Formatted(Unsorted, {}));
    EXPECT_EQ(Bytes(QStringLiteral("sub/s.ini")), Formatted(Unsorted, {}));
    // Marked only by a property, so no longer found.
    EXPECT_EQ(Bytes(QStringLiteral("sub/deeper/app.conf")), Unsorted);
}

// A section that sets the same value but does not match the file names nothing:
// the template is found beside the .editorconfig whose section matched.
TEST_F(Repository, TheTemplateIsThatOfTheSectionThatMatches) {
    // The comment after the template name must not become part of it, or t.tpl would not be found.
    Put(QStringLiteral(".editorconfig"), "root = true\n[*.conf]\nini_sort_items = "
                                         "template\nini_template = t.tpl ; beside this file\n");
    // Names the same template in a section for another file. If this .editorconfig were taken as
    // the origin, the program would look for sub/t.tpl, which does not exist.
    Put(QStringLiteral("sub/.editorconfig"), "[other.conf]\nini_template = t.tpl\n");
    Put(QStringLiteral("t.tpl"), ItemsTemplate);
    Put(QStringLiteral("sub/x.conf"), Unsorted);
    const TRun run = Run({QStringLiteral("--inplace"), QStringLiteral("sub/x.conf")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(Bytes(QStringLiteral("sub/x.conf")),
              Formatted(Unsorted, {QStringLiteral("--SortItems=template"),
                                   QStringLiteral("--template=") + FRoot.File("t.tpl")}));
}

// A template that fails, or is missing for a by-template mode, is named once
// for all the files it stops, before any of them is read.
TEST_F(Repository, AFailingTemplateOfAnEditorConfigIsReportedOnce) {
    // Two ways to fail: the .conf section names a template that does not exist, and the .cfg
    // section sorts by template without naming any.
    Put(QStringLiteral(".editorconfig"),
        "root = true\n[*.conf]\nini_sort_items = template\nini_template = gone.tpl\n"
        "[*.cfg]\nini_sort_sections = template\n");
    // Two files of each kind, so a message given per file would show up as four lines instead of
    // two.
    for (const char* name : {"a.conf", "b.conf", "c.cfg", "d.cfg"})
        Put(QLatin1String(name), Unsorted);
    const TRun run = Run({QStringLiteral("--check"), QStringLiteral(".")});
    EXPECT_EQ(run.ExitCode, 2);
    // No file name is printed, since none of the four got as far as being compared.
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QStringLiteral("Exception: Cannot open file \"") + FRoot.File("gone.tpl") +
                           QStringLiteral("\". No such file or directory (EFOpenError)\n"
                                          "Exception: Sorting by template needs a template file "
                                          "(--template=<file>) (ETemplateNeeded)\n"));
}

// One faulty .editorconfig with the message it must lead to. Name becomes the name of the test, so
// it may hold letters, digits and underscores alone.
struct TInvalidConfig {
    const char* Name;
    QByteArray SubConfig;
    const char* Message; // <sub>: the subfolder's .editorconfig
};

class InvalidConfigs : public Repository, public ::testing::WithParamInterface<TInvalidConfig> {};

// The error names the file, the section and the property; files the value
// does not reach are still done.
TEST_P(InvalidConfigs, NameTheFileTheSectionAndTheProperty) {
    // A valid setting above the faulty file. It lets top.ini show that files outside the subfolder
    // are still formatted, and with their own settings.
    Put(QStringLiteral(".editorconfig"), "root = true\n[*.ini]\nend_of_line = lf\n");
    Put(QStringLiteral("top.ini"), Unsorted);
    Put(QStringLiteral("sub/x.ini"), Unsorted);
    Put(QStringLiteral("sub/.editorconfig"), GetParam().SubConfig);
    // The full path is known only once the temporary folder exists, so the message gets it here.
    const QString message =
        QString::fromUtf8(GetParam().Message)
            .replace(QStringLiteral("<sub>"), FRoot.File(QStringLiteral("sub/.editorconfig")));
    // The same error ends a check with 2 and a run in place with 1. The check comes first and
    // writes nothing, so the run in place still meets both files as they were put.
    for (const auto& [mode, code] : {std::pair{"--check", 2}, std::pair{"--inplace", 1}}) {
        const TRun run =
            Run({QLatin1String(mode), QStringLiteral("sub/x.ini"), QStringLiteral("top.ini")});
        EXPECT_EQ(run.ExitCode, code) << mode;
        // Compared as a whole: a second message, for instance one about top.ini, would fail the
        // test.
        EXPECT_EQ(run.Err,
                  QStringLiteral("Exception: ") + message + QStringLiteral(" (EEditorConfig)\n"))
            << mode;
    }
    EXPECT_EQ(Bytes(QStringLiteral("sub/x.ini")), Unsorted);
    // Written by the run in place, although that run ended with an error for the other file.
    EXPECT_EQ(Bytes(QStringLiteral("top.ini")),
              Formatted(Unsorted, {QStringLiteral("--LineBreaks=lf")}));
}

// The sections match sub/x.ini through different patterns, and the message must repeat the header
// as it is written, as in "[{x,y}.ini]". The value too is quoted unchanged, with the capital in
// "Maybe".
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidConfigs,
    ::testing::Values(
        TInvalidConfig{"EndOfLine", "[*.ini]\nend_of_line = cr\n",
                       "Invalid value \"cr\" for end_of_line in section [*.ini] of \"<sub>\", "
                       "must be one of \"lf\" or \"crlf\""},
        TInvalidConfig{"SortItems", "[x.ini]\nini_sort_items = Maybe\n",
                       "Invalid value \"Maybe\" for ini_sort_items in section [x.ini] of "
                       "\"<sub>\", must be one of \"no\", \"alpha\" or \"template\""},
        TInvalidConfig{"SortSections", "[*]\nini_sort_sections = yes\n",
                       "Invalid value \"yes\" for ini_sort_sections in section [*] of \"<sub>\", "
                       "must be one of \"no\", \"alpha\" or \"template\""},
        TInvalidConfig{"Continuations", "[{x,y}.ini]\nini_continuations = tabs\n",
                       "Invalid value \"tabs\" for ini_continuations in section [{x,y}.ini] of "
                       "\"<sub>\", must be one of \"indent\" or \"none\""},
        TInvalidConfig{"UnknownProperty", "[**.ini]\nini_sortitems = no\n",
                       "Unknown property ini_sortitems in section [**.ini] of \"<sub>\""},
        TInvalidConfig{"Malformed", "[*.ini]\nend_of_line = lf\n[*.ini\n",
                       "Cannot read \"<sub>\": line 3 is no section header, property or comment"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- folders ----------------------------------------------------------------

class Folders : public Repository {
protected:
    // Lays out names that should be found and names that should not: endings in upper and mixed
    // case, a file four levels down, hidden files and folders, and a .cfg that counts because a
    // section with an ini_ property matches it. All hold the same unsorted text, so a check lists
    // exactly the files that were found.
    void SetUp() override {
        Put(QStringLiteral(".editorconfig"), "root = true\n[*.cfg]\nini_sort_items = alpha\n");
        for (const char* name :
             {"a.ini", "B.INI", "n/e/s/t.Ini", "n/second.ini", ".hidden/h.ini", "n/.cache/c.ini",
              ".dot.ini", "marked.cfg", "readme.txt", "ignored/i.ini", "build.ini"})
            Put(QLatin1String(name), Unsorted);
        Put(QStringLiteral(".gitignore"), "ignored/\nbuild.ini\n");
    }
    // Ends with a line break as well, since the program prints one after each name.
    static QString Lines(const QStringList& names) { return names.join(u'\n') + u'\n'; }
};

TEST_F(Folders, AreWalkedForIniNamesAndMarkedFilesInSortedOrder) {
    const TRun run = Run({QStringLiteral("--check"), QStringLiteral(".")});
    EXPECT_EQ(run.ExitCode, 1);
    // The root is no git work tree here, so .gitignore has no effect and build.ini and
    // ignored/i.ini are listed. B.INI comes before a.ini because capitals sort before small
    // letters.
    EXPECT_EQ(run.Out, Lines({"B.INI", "a.ini", "build.ini", "ignored/i.ini", "marked.cfg",
                              "n/e/s/t.Ini", "n/second.ini"}));
    EXPECT_EQ(run.Err, QString());
}

TEST_F(Folders, InAGitWorkTreeWhatGitIgnoresIsLeftOutUnlessNamed) {
    // Turns the root into a work tree, which is the one difference from the test above.
    if (!Git({QStringLiteral("init"), QStringLiteral("-q")}))
        GTEST_SKIP() << "git cannot run";
    // The folder leaves ignored/i.ini out, but naming it brings it back. It stands last in the
    // output because the arguments are handled in the order given, and sorting applies within a
    // folder.
    const TRun run =
        Run({QStringLiteral("--check"), QStringLiteral("."), QStringLiteral("ignored/i.ini")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, Lines({"B.INI", "a.ini", "marked.cfg", "n/e/s/t.Ini", "n/second.ini",
                              "ignored/i.ini"}));
    // A subfolder of the work tree, in diff and in place.
    const TRun diff = Run({QStringLiteral("--diff"), QStringLiteral("n/e")});
    EXPECT_EQ(diff.ExitCode, 1);
    EXPECT_TRUE(diff.Out.startsWith(QStringLiteral("--- n/e/s/t.Ini\n+++ n/e/s/t.Ini\n")))
        << diff.Out.toStdString();
    // The header at the very start has no line break before it, so a count of 0 means that no
    // second file follows.
    EXPECT_EQ(diff.Out.count(QStringLiteral("\n--- ")), 0);
    // Formats what the walk finds; the check after it must then have nothing left to report for
    // the same files.
    EXPECT_EQ(Run({QStringLiteral("--inplace"), QStringLiteral(".")}).ExitCode, 0);
    EXPECT_EQ(Run({QStringLiteral("--check"), QStringLiteral(".")}).ExitCode, 0);
    // Ignored and hidden files must keep their bytes. ignored/i.ini was named in the check above,
    // but a check writes nothing, and the run in place got only the folder.
    for (const char* untouched : {".hidden/h.ini", "n/.cache/c.ini", ".dot.ini", "readme.txt",
                                  "ignored/i.ini", "build.ini"})
        EXPECT_EQ(Bytes(QLatin1String(untouched)), Unsorted) << untouched;
    EXPECT_EQ(Bytes(QStringLiteral("B.INI")), Formatted(Unsorted, {}));
}

// ---- standard input standing for a file ------------------------------------

TEST_F(Repository, StdinFilepathGivesTheSettingsAndTheNameOfTheFile) {
    PutTree();
    const QStringList subSettings{QStringLiteral("--LineBreaks=crlf"),
                                  QStringLiteral("--SortSections=no"),
                                  QStringLiteral("--SortItems=no")};
    const QString name = QStringLiteral("--stdin-filepath=sub/s.ini");
    // As first file it stands for standard input and as second for standard output. The check and
    // diff runs take just the first, as they write no result.
    const QString dash = QStringLiteral("-");
    // An editor's filter: the buffer of sub/s.ini formatted as that file.
    const TRun filter = Run({name, dash, dash}, Unsorted);
    EXPECT_EQ(filter.ExitCode, 0) << filter.Err.toStdString();
    EXPECT_EQ(filter.OutBytes, Formatted(Unsorted, subSettings));
    EXPECT_EQ(
        Run({QStringLiteral("--check"), name, dash}, Formatted(Unsorted, subSettings)).ExitCode, 0);

    const TRun check = Run({QStringLiteral("--check"), name, dash}, Unsorted);
    EXPECT_EQ(check.ExitCode, 1);
    // The report shows the name as it was given to --stdin-filepath, not the dash, so an editor or
    // a script can use it.
    EXPECT_EQ(check.Out, QStringLiteral("sub/s.ini\n"));
    const TRun diff = Run({QStringLiteral("--diff"), name, dash}, Unsorted);
    EXPECT_TRUE(diff.Out.startsWith(QStringLiteral("--- sub/s.ini\n+++ sub/s.ini\n")));

    // A header without its closing bracket cannot be read, so the check fails with 2 rather than
    // reporting a difference with 1.
    const TRun failure = Run({QStringLiteral("--check"), name, dash}, "[b\n");
    EXPECT_EQ(failure.ExitCode, 2);
    // Errors give the full path, although the option held a relative one.
    EXPECT_TRUE(failure.Err.contains(QStringLiteral("in file \"") + FRoot.File("sub/s.ini") +
                                     QStringLiteral("\" at line 1")))
        << failure.Err.toStdString();

    // With the .editorconfig files switched off, the name still given has no influence on the
    // formatting.
    const TRun off = Run({QStringLiteral("--no-editorconfig"), name, dash, dash}, Unsorted);
    EXPECT_EQ(off.OutBytes, Formatted(Unsorted, {}));
}

// ---- exit codes of usage errors ------------------------------------------------

TEST_F(Repository, EveryUsageErrorOfACheckOrDiffRunEndsWithTwo) {
    Put(QStringLiteral("a.ini"), Unsorted);
    // Each row gets the mode added in front by the loop, so the empty row becomes a run with the
    // mode alone. The row with the placeholder brings its own and turns into "--check=yes" or
    // "--diff=yes".
    const QList<QStringList> errors = {
        {"--bogus", "a.ini"},           // unknown option
        {"<mode>=yes", "a.ini"},        // a value for a switch
        {"--SortItems", "a.ini"},       // a value missing
        {"--stdin-filepath=", "-"},     // an empty value
        {"--inplace", "a.ini"},         // two modes
        {},                             // no file
        {"--SortItems=maybe", "a.ini"}, // values the program does not know
        {"--SortSections=maybe", "a.ini"},
        {"--LineBreaks=cr", "a.ini"},
        {"---x", "a.ini"}, // what the command line cannot read
        {"a\"b.ini"},      // an argument it cannot carry
    };
    for (const char* mode : {"--check", "--diff"}) {
        // Taken by value, because the loop changes the row and the same rows are used again for
        // the second mode.
        for (QStringList arguments : errors) {
            arguments.replaceInStrings(QStringLiteral("<mode>"), QLatin1String(mode));
            // A second, correct mode in front of "--check=yes" would make it a different error, so
            // this row is left as it is.
            if (!arguments.contains(QLatin1String(mode) + QStringLiteral("=yes")))
                arguments.prepend(QLatin1String(mode));
            const TRun run = Run(arguments);
            EXPECT_EQ(run.ExitCode, 2) << arguments.join(u' ').toStdString();
            // Standard output carries file names or a diff in these modes, so a script that reads
            // it must not find an error text there.
            EXPECT_EQ(run.Out, QString()) << arguments.join(u' ').toStdString();
            EXPECT_FALSE(run.Err.isEmpty()) << arguments.join(u' ').toStdString();
        }
    }
    EXPECT_EQ(Bytes(QStringLiteral("a.ini")), Unsorted);
    // The contrast: outside check and diff, a usage error ends with 1, a code that in a check
    // would mean that files need formatting.
    EXPECT_EQ(Run({QStringLiteral("--inplace"), QStringLiteral("--bogus"), QStringLiteral("a.ini")})
                  .ExitCode,
              1);
}

// ---- a display nobody answers -----------------------------------------------------

// xvfb-run in CI, `ssh -X host prog --help | cat`: with a display but a pipe on a
// standard stream, nobody would answer a dialog, so the program prints and ends.
TEST_F(Repository, UnderADisplayAPipedRunPrintsInsteadOfShowingADialog) {
    // A real display is needed here, because the other runs have DISPLAY removed and so could not
    // show a dialog in the first place.
    const TXvfbServer server;
    if (!server.Running())
        GTEST_SKIP() << server.Problem().toStdString();
    Put(QStringLiteral("a.ini"), Unsorted);
    struct TCase {
        QStringList Arguments;
        QString Out;
        QString Err; // contained in standard error
    };
    // A row with no text in Err demands that standard error is empty; otherwise the text has to
    // occur in it.
    const QList<TCase> cases = {
        {{"--help"}, UsageText, {}},
        {{"--bogus"}, {}, QStringLiteral("Option bogus is unknown")},
        {{"--SortItems=maybe", "a.ini"}, {}, QStringLiteral("Invalid value \"maybe\"")},
    };
    // Shared by all rows; the redirection empties it at the start of each run, so a message from
    // an earlier row cannot linger.
    const QString errFile = FRuntime.File(QStringLiteral("stderr"));
    // Sanitizer builds: what the session bus library of a window run keeps is not ours.
    const QString suppressions = FRuntime.Write(QStringLiteral("lsan"), "leak:libdbus-1.so\n");
    for (const TCase& row : cases) {
        // Standard input and error on files, standard output a pipe.
        TRunSetup setup = Setup();
        // QProcess would connect all three streams to pipes. The shell is put in between to
        // redirect two of them, and its exec then hands over to the program.
        setup.Executable = QStringLiteral("/bin/sh");
        // The path of the error file travels in a variable, so the script needs no quoting for it.
        setup.Environment = {
            {QStringLiteral("DISPLAY"), server.Display()},
            {QStringLiteral("JX_ERR"), errFile},
            {QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions}};
        // Shorter than elsewhere: a dialog that waits for an answer would run into this limit and
        // show up as exit code -2.
        setup.TimeoutMs = 20000;
        // Program becomes $0 of the script and the arguments of the row become $@, so blanks or
        // quotes in them reach the program unchanged.
        const TRun run = RunProgram(QStringList{QStringLiteral("-c"),
                                                QStringLiteral("exec \"$0\" \"$@\" </dev/null "
                                                               "2>\"$JX_ERR\""),
                                                Program} +
                                        row.Arguments,
                                    setup);
        const QString trace = row.Arguments.join(u' ');
        EXPECT_EQ(run.ExitCode, 1) << trace.toStdString();
        EXPECT_EQ(run.Out, row.Out) << trace.toStdString();
        // Read from the file, because run.Err stays empty once standard error is redirected.
        const QString err = QString::fromUtf8(ReadBytes(errFile));
        EXPECT_TRUE(row.Err.isEmpty() ? err.isEmpty() : err.contains(row.Err))
            << trace.toStdString() << ": " << err.toStdString();
    }
}

// ---- language ----------------------------------------------------------------------

TEST_F(Repository, TheLanguageFollowsThePosixOrderAndGnuLanguage) {
    // This line of the usage text tells the languages apart: a run is judged by whether it
    // contains the English or the German wording.
    const QString english =
        QStringLiteral("Sort items. Possible values: no, alpha, template (default: alpha)");
    const QString german = QStringLiteral("Einträge sortieren, mögliche Werte:");
    struct TCase {
        QString Lang;
        QList<QPair<QString, QString>> Environment;
        QString Expected;
    };
    const QList<TCase> cases = {
        {QStringLiteral("de_DE.UTF-8"), {{"LC_ALL", "C"}}, english},
        {QStringLiteral("C"), {{"LC_MESSAGES", "de_DE.UTF-8"}}, german},
        {QStringLiteral("de_DE.UTF-8"), {{"LC_MESSAGES", "C"}}, english},
        {QStringLiteral("fr_FR.UTF-8"), {{"LANGUAGE", "es:de"}}, german},
        {QStringLiteral("de_DE.UTF-8"), {{"LC_ALL", "C"}, {"LANGUAGE", "de"}}, english},
    };
    for (const TCase& row : cases) {
        TRunSetup setup = Setup();
        setup.Lang = row.Lang;
        setup.Environment = row.Environment;
        const TRun run = RunProgram({QStringLiteral("--help")}, setup);
        // Printing the help ends with 1 in whichever language it appears.
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Out.contains(row.Expected))
            << row.Lang.toStdString() << " " << row.Expected.toStdString();
    }
}

// ---- pre-commit ------------------------------------------------------------------

// The project's hooks, taken from a throw-away clone of their file as pre-commit
// takes a hook repository, run over a throw-away repository: the check hook
// names the unformatted files (upper-case names, blanks, subfolders included),
// the format hook fixes them by the repository's .editorconfig.
TEST_F(Repository, ThePreCommitHooksCheckAndFormatTheRepository) {
    const QString preCommit = QStandardPaths::findExecutable(QStringLiteral("pre-commit"));
    const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
    if (preCommit.isEmpty() || git.isEmpty())
        GTEST_SKIP() << "pre-commit or git is not installed";
    // Three folders keep the run apart from the user's own setup: hooks is the repository that
    // pre-commit clones, home takes its cache and stands in for the home folder, and bin puts the
    // program on PATH.
    const TempDir hooks;
    const TempDir home;
    const TempDir bin;
    // The link carries the name that the hook ids use, so a call by that name finds the program
    // just built.
    ASSERT_TRUE(QFile::link(Program, bin.File(QStringLiteral("jxDovUvavOdovaveva"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(JX_SOURCE_DIR "/.pre-commit-hooks.yaml"),
                            hooks.File(QStringLiteral(".pre-commit-hooks.yaml"))));
    // An empty home and no system configuration keep the user's git settings out. For that reason
    // the author and committer have to be given here, as git refuses to commit without them. bin
    // stands first in PATH so that an installed copy of the program is not picked up instead.
    const QList<QPair<QString, QString>> environment = {
        {QStringLiteral("HOME"), home.Path()},
        {QStringLiteral("PRE_COMMIT_HOME"), home.File(QStringLiteral("cache"))},
        {QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1")},
        {QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("t")},
        {QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("t@example.invalid")},
        {QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("t")},
        {QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("t@example.invalid")},
        {QStringLiteral("PATH"), bin.Path() + u':' + qEnvironmentVariable("PATH")},
    };
    // Sends git and pre-commit through RunProgram with the same environment; they differ only in
    // executable and folder.
    const auto run = [&](const QString& executable, const QStringList& arguments,
                         const QString& dir) {
        TRunSetup setup = Setup();
        setup.Executable = executable;
        setup.WorkingDir = dir;
        setup.Environment = environment;
        setup.TimeoutMs = 120000;
        return RunProgram(arguments, setup);
    };
    // pre-commit fetches hooks at a revision, so the hooks folder must be a git repository with a
    // commit. ASSERT stops the test here, since nothing after it could work.
    for (const QStringList& arguments : {QStringList{"init", "-q"}, QStringList{"add", "."},
                                         QStringList{"commit", "-q", "-m", "h"}})
        ASSERT_EQ(run(git, arguments, hooks.Path()).ExitCode, 0)
            << arguments.join(u' ').toStdString();
    // The line break after the hash has to go, because the hash is put into the middle of the
    // configuration below.
    const QString rev = run(git, {"rev-parse", "HEAD"}, hooks.Path()).Out.trimmed();

    Put(QStringLiteral(".editorconfig"), "root = true\n[*.{ini,INI}]\nend_of_line = lf\n");
    // The check hook stands before the format hook. The other way round, the files would already
    // be formatted when they are checked, and the check would name none of them.
    Put(QStringLiteral(".pre-commit-config.yaml"),
        "repos:\n- repo: file://" + hooks.Path().toUtf8() + "\n  rev: " + rev.toUtf8() +
            "\n  hooks:\n  - id: jxDovUvavOdovaveva-check\n  - id: jxDovUvavOdovaveva\n");
    // Covers an ending in capitals, blanks in folder and file name, and a nested folder, which
    // would break if names were split at blanks or matched by small letters alone.
    const QStringList unformatted{"UPPER.INI", "with blank/a b.ini", "sub/deep/x.ini"};
    for (const QString& name : unformatted)
        Put(name, Unsorted);
    Put(QStringLiteral("notes.txt"), Unsorted);
    ASSERT_EQ(run(git, {"init", "-q"}, FRoot.Path()).ExitCode, 0);
    // --all-files means the files git knows, so they have to be added; a commit is not needed.
    ASSERT_EQ(run(git, {"add", "."}, FRoot.Path()).ExitCode, 0);

    const TRun first = run(preCommit, {"run", "--all-files"}, FRoot.Path());
    // Fails twice over: the check finds unformatted files, and pre-commit also counts a hook that
    // changes files as failed.
    EXPECT_EQ(first.ExitCode, 1) << first.Out.toStdString() << first.Err.toStdString();
    for (const QString& name : unformatted) {
        EXPECT_TRUE(first.Out.contains(name)) << name.toStdString() << "\n"
                                              << first.Out.toStdString();
        // The line breaks come from the .editorconfig put above, which shows that the hook reads
        // the settings of the repository it runs in.
        EXPECT_EQ(Bytes(name), Formatted(Unsorted, {QStringLiteral("--LineBreaks=lf")}))
            << name.toStdString();
    }
    EXPECT_EQ(Bytes(QStringLiteral("notes.txt")), Unsorted);
    // The files are formatted now, so the check has nothing to name and the format hook changes
    // nothing, and both pass.
    const TRun second = run(preCommit, {"run", "--all-files"}, FRoot.Path());
    EXPECT_EQ(second.ExitCode, 0) << second.Out.toStdString() << second.Err.toStdString();
}

} // namespace
