// The formatter's modes run as a user, an editor or CI runs them: as a
// filter, on lists of files with --check, --diff and --inplace, --version and
// the line breaks of the output.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Names are relative to e2e/, so a fixture of the modes is asked for with its subfolder:
// "modes/formatted.ini" becomes FixturePath("e2e/modes/formatted.ini").
QString Fixture(const QString& name) {
    return FixturePath(QStringLiteral("e2e/") + name);
}

// The bytes that both modes/unformatted-lf.ini and modes/unformatted-crlf.ini have to format to
// with the default options. It is also a text that formatting leaves as it is: --check on it ends
// with 0. A change to one of those fixtures has to be matched here.
const QByteArray Formatted =
    "[alpha]\r\n; first\r\n; second\r\na=1\r\nb=2\r\n\r\n[beta]\r\nc=3\r\n\r\n";
const QString UnreadableHeader = QStringLiteral("[Main] \r\nk=v\r\n");

// googletest makes a new object of the fixture for each test, so both folders start out new and no
// test sees the files of another. What a test wants to find or miss in the working folder goes
// into FDir; side products go into FRuntime, where Files() does not look.
class Modes : public ::testing::Test {
protected:
    // The program works in FDir, so a relative name such as "out.ini" among the arguments ends up
    // where Files() lists it.
    TRun Run(const QStringList& arguments) const {
        return RunProgram(arguments, FDir.Path(), FRuntime.Path());
    }
    TRun RunWithInput(const QStringList& arguments, const QByteArray& input) const {
        return RunProgramWithInput(arguments, FDir.Path(), FRuntime.Path(), input);
    }
    // A copy of a fixture in the working folder, by its own name.
    QString Copy(const QString& fixture, const QString& name) const {
        // QFile::copy does not replace an existing file but returns false, so copying to the same
        // name twice in one test is reported as a failure. The check is an EXPECT because an
        // ASSERT cannot be used in a function that returns a value; the path comes back either
        // way.
        const QString path = FDir.File(name);
        EXPECT_TRUE(QFile::copy(Fixture(fixture), path)) << name.toStdString();
        return path;
    }
    // Every file of the working folder with its bytes.
    QMap<QString, QByteArray> Files() const {
        // The map is ordered by name, so two listings compare equal whatever order the file system
        // gives, and keys() can be compared with a fixed list. Subfolders are not listed.
        QMap<QString, QByteArray> files;
        const QDir dir(FDir.Path());
        // Hidden and system files are asked for as well, so a temporary file with a leading dot
        // that the program left behind would show up too.
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            files.insert(name, ReadBytes(dir.filePath(name)));
        return files;
    }
    // What the plain command line writes for source with these options.
    QByteArray BatchOutput(const QString& source, const QStringList& options) const {
        // The destination lies in the runtime folder, so that calling this does not change what
        // Files() returns. The next call writes to the same file, which is why the bytes are read
        // and returned at once.
        const QString dest = FRuntime.File(QStringLiteral("batch.ini"));
        // The options have to come before the source, because after the first file name the
        // program takes every argument as a file name.
        const TRun run = Run(options + QStringList{source, dest});
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return ReadBytes(dest);
    }

    TempDir FDir;
    TempDir FRuntime;
};

// ---- Filter: standard input and output --------------------------------------

struct TFilterCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and has to
    // differ from the other names of the suite.
    const char* Name;
    // May contain <template>, which Options() replaces with the path of the template fixture when
    // the test runs.
    QStringList Options;
    const char* Expected; // fixture under e2e/
};

class Filter : public Modes, public ::testing::WithParamInterface<TFilterCase> {
protected:
    QStringList Options() const {
        // A copy, because the parameter is const and the loop below changes the strings in place.
        // An option without the placeholder passes through unchanged.
        QStringList options = GetParam().Options;
        for (QString& option : options)
            option.replace(QStringLiteral("<template>"), Fixture(QStringLiteral("template.ini")));
        return options;
    }
    QByteArray Expected() const { return ReadBytes(Fixture(QLatin1String(GetParam().Expected))); }
    QByteArray Source() const { return ReadBytes(Fixture(QStringLiteral("source.ini"))); }
};

TEST_P(Filter, ReadsStandardInputAndWritesStandardOutput) {
    const TRun run =
        RunWithInput(Options() + QStringList{QStringLiteral("-"), QStringLiteral("-")}, Source());
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString());
    // Bytes are compared, not text, so that a changed line break or encoding would be noticed.
    EXPECT_EQ(run.OutBytes, Expected());
    // A filter run must not leave anything in the working folder, not even a temporary file; the
    // names found are printed if it does.
    EXPECT_TRUE(Files().isEmpty()) << Files().keys().join(u' ').toStdString();
}

TEST_P(Filter, WritesAFileToStandardOutput) {
    const TRun run =
        Run(Options() + QStringList{Fixture(QStringLiteral("source.ini")), QStringLiteral("-")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.OutBytes, Expected());
    EXPECT_TRUE(Files().isEmpty());
}

TEST_P(Filter, WritesStandardInputToAFile) {
    const TRun run = RunWithInput(
        Options() + QStringList{QStringLiteral("-"), QStringLiteral("out.ini")}, Source());
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // With a destination file, standard output has to stay empty. The listing below then shows
    // that out.ini is the one file made, with the same bytes that the other two tests expect on
    // standard output.
    EXPECT_EQ(run.OutBytes, QByteArray());
    const QMap<QString, QByteArray> files = Files();
    EXPECT_EQ(files.keys(), QStringList{QStringLiteral("out.ini")});
    EXPECT_EQ(files.value(QStringLiteral("out.ini")), Expected());
}

// Each of the three cases runs through the three tests above, so one expected fixture covers
// standard input to output, file to output and standard input to file. The lambda turns Name into
// the test's suffix, as in ".../Defaults".
INSTANTIATE_TEST_SUITE_P(
    Options, Filter,
    ::testing::Values(
        TFilterCase{"Defaults", {}, "expected-alpha-alpha.ini"},
        TFilterCase{"Unsorted", {"--SortSections=no", "--SortItems=no"}, "expected-no-no.ini"},
        TFilterCase{"ByTemplate",
                    {"--SortSections=template", "--SortItems=template", "--template=<template>"},
                    "expected-template-template.ini"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Modes, AFilterThatFailsNamesStandardInputAndWritesNothing) {
    const TRun run =
        RunWithInput({QStringLiteral("-"), QStringLiteral("-")}, UnreadableHeader.toUtf8());
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.OutBytes, QByteArray());
    // The message is compared whole. It holds two line numbers: the one in brackets belongs to the
    // assertion, the one after the file name is the line of the input. Standard input appears as
    // /dev/stdin here, while --check prints it as a dash.
    EXPECT_EQ(run.Err, QStringLiteral(
                           "Exception: String \"[Main] \" does not end in \"]\" (u_jxIniSections, "
                           "line 56), in file \"/dev/stdin\" at line 1 (EAssertionFailed)\n"));
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(Modes, AFilterByTemplateWithoutTemplateWritesNothing) {
    // The input is formatted correctly, so the failure can come only from the options. The
    // destination is named to show that it is not even created.
    const TRun run = RunWithInput(
        {QStringLiteral("--SortItems=template"), QStringLiteral("-"), QStringLiteral("out.ini")},
        Formatted);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: Sorting by template needs a template file "
                                      "(--template=<file>) (ETemplateNeeded)\n"));
    EXPECT_TRUE(Files().isEmpty());
}

// ---- --check and --diff: exit codes, names, nothing touched -----------------

struct TFileSet {
    // Describes one command line of files for --check and --diff, which have to agree on the exit
    // code. The name missing.ini is special: SetUp does not copy it and ExpectMissingReported
    // expects an error for it.
    const char* Name;
    QStringList Files;   // copied from e2e/modes/ by their names; missing.ini is not there
    QStringList Changed; // the names --check prints
    // 0 if no file would change, 1 if at least one would, 2 if a file failed. A failure outranks a
    // change.
    int ExitCode;
};

class Checks : public Modes, public ::testing::WithParamInterface<TFileSet> {
protected:
    void SetUp() override {
        for (const QString& name : GetParam().Files) {
            if (name != QLatin1String("missing.ini"))
                Copy(QStringLiteral("modes/") + name, name);
        }
        // Taken after the copies, so it holds exactly what the program finds when it starts. The
        // tests compare with it to show that nothing was written.
        FBefore = Files();
    }
    // Standard error names every missing file, once each.
    void ExpectMissingReported(const TRun& run) const {
        // Built in the order of the command line, one message for each time the name is listed.
        // AFailureAmongThemWins lists missing.ini twice, so two equal lines are expected. The
        // message gives the path in the working folder although the argument was the bare name.
        QString expected;
        for (const QString& name : GetParam().Files) {
            if (name == QLatin1String("missing.ini"))
                expected += QStringLiteral("Exception: Cannot open file \"") + FDir.File(name) +
                            QStringLiteral("\". No such file or directory (EFOpenError)\n");
        }
        // For a set without missing.ini the expected text is empty, so this also demands that
        // standard error stays silent.
        EXPECT_EQ(run.Err, expected);
    }

    QMap<QString, QByteArray> FBefore;
};

TEST_P(Checks, CheckPrintsTheFilesThatWouldChangeAndTouchesNone) {
    // The names are passed without a folder and have to come back in the same form and order. For
    // ManyAtOnce that is unformatted-lf.ini, two-hunks-lf.ini and unformatted-crlf.ini, each ended
    // by a single line feed.
    const TRun run = Run(QStringList{QStringLiteral("--check")} + GetParam().Files);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode);
    QString expected;
    for (const QString& name : GetParam().Changed)
        expected += name + u'\n';
    EXPECT_EQ(run.Out, expected);
    ExpectMissingReported(run);
    EXPECT_EQ(Files(), FBefore);
}

TEST_P(Checks, DiffEndsAsCheckAndItsOutputFormatsTheFilesWithPatch) {
    const TRun run = Run(QStringList{QStringLiteral("--diff")} + GetParam().Files);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode);
    ExpectMissingReported(run);
    // Has to stand before patch runs, since patch then changes the files in the same folder.
    EXPECT_EQ(Files(), FBefore);
    // Holds both ways: a set with changes must give a diff, and one without changes must give no
    // output at all, even if a file is missing.
    EXPECT_EQ(run.OutBytes.isEmpty(), GetParam().Changed.isEmpty());
    for (const QString& name : GetParam().Changed)
        EXPECT_TRUE(run.OutBytes.contains("--- " + name.toUtf8() + "\n+++ " + name.toUtf8() + "\n"))
            << name.toStdString();
    // Nothing to apply, as with Formatted and Missing. Returning here also spares these cases the
    // need for an installed patch.
    if (run.OutBytes.isEmpty())
        return;
    const QString patch = QStandardPaths::findExecutable(QStringLiteral("patch"));
    // An ASSERT, because without the program there is nothing to start and the checks below would
    // only fail for a misleading reason.
    ASSERT_FALSE(patch.isEmpty()) << "patch is not installed (scripts/setup.sh installs it)";
    QProcess process;
    process.setWorkingDirectory(FDir.Path());
    // -p0 makes patch take the names in the headers whole. The diff writes them as they were
    // given, without a leading folder that would have to be stripped.
    process.start(patch, {QStringLiteral("-p0"), QStringLiteral("--quiet")});
    process.write(run.OutBytes);
    // Closing the channel gives patch the end of its input. Without it patch would go on waiting
    // and the wait below would run into its limit of 60 seconds.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    // The copy in the working folder is patched by now, so the plain run formats the fixture
    // itself. Both ways have to arrive at the same bytes, line breaks included.
    for (const QString& name : GetParam().Changed)
        EXPECT_EQ(ReadBytes(FDir.File(name)),
                  BatchOutput(Fixture(QStringLiteral("modes/") + name), {}))
            << name.toStdString();
}

// ManyAtOnce puts a formatted file between changed ones, which must not be printed.
// AFailureAmongThemWins expects 2, yet the changed file that follows the missing one is still
// named.
INSTANTIATE_TEST_SUITE_P(
    FileSets, Checks,
    ::testing::Values(
        TFileSet{"Formatted", {"formatted.ini"}, {}, 0},
        TFileSet{"UnformattedWithLf", {"unformatted-lf.ini"}, {"unformatted-lf.ini"}, 1},
        TFileSet{"UnformattedWithCrLf", {"unformatted-crlf.ini"}, {"unformatted-crlf.ini"}, 1},
        TFileSet{"Missing", {"missing.ini"}, {}, 2},
        TFileSet{
            "ManyAtOnce",
            {"unformatted-lf.ini", "formatted.ini", "two-hunks-lf.ini", "unformatted-crlf.ini"},
            {"unformatted-lf.ini", "two-hunks-lf.ini", "unformatted-crlf.ini"},
            1},
        TFileSet{"AFailureAmongThemWins",
                 {"formatted.ini", "missing.ini", "unformatted-lf.ini", "missing.ini"},
                 {"unformatted-lf.ini"},
                 2}),
    [](const auto& info) { return std::string(info.param.Name); });

// A formatted file of a few pieces of output, as the program writes it.
QByteArray LargeFormatted(const char* value) {
    // The numbers run from 100000 to 139999 and so have six digits throughout, which makes
    // alphabetical order the same as numerical order. Counting from 0 would put s10 before s2 and
    // the text would no longer be sorted. With a value of 44 bytes a section takes 61 bytes,
    // 2,440,000 in all.
    QByteArray lines;
    for (int i = 0; i < 40000; ++i)
        lines += "[s" + QByteArray::number(100000 + i) + "]\r\nk=" + value + "\r\n\r\n";
    return lines;
}

TEST_F(Modes, CheckSeesAChangeAnywhereInALargeFile) {
    const QByteArray utf8 = LargeFormatted("value of the key that is long enough to fill");
    // The single byte \xfc between ASCII letters is not valid UTF-8, so this text takes the way of
    // a single-byte encoding. At 51 bytes a section it comes to 2,040,000 bytes, still more than
    // one piece.
    const QByteArray ansi = LargeFormatted("Wert f\xfcr den Schl\xfcssel, lang genug");
    // 1,048,576 bytes, the size the test assumes for a piece of output. Both texts are longer than
    // that, so a comparison made piece by piece has to go on past the first one.
    const qsizetype piece = qsizetype(1) << 20;
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool Changes;
    };
    // The changes sit where a comparison by pieces could miss them. first.ini differs from the
    // start, as [zz] has to move to the end. atpiece.ini gets a break 3 bytes past the first
    // piece: 1,048,579 is 17,189 sections of 61 bytes plus 50, inside a value. last.ini lacks its
    // closing blank line, longer.ini has one too many, and ansilast.ini keeps its length but has
    // another last byte.
    const TCase cases[] = {
        {"formatted.ini", utf8, false},
        {"ansi.ini", ansi, false},
        {"first.ini", "[zz]\r\nk=1\r\n\r\n" + utf8, true},
        {"atpiece.ini", QByteArray(utf8).insert(piece + 3, "\r\n"), true},
        {"last.ini", utf8.chopped(2), true},
        {"longer.ini", utf8 + "\r\n", true},
        {"ansilast.ini", ansi.chopped(1) + "x", true},
    };
    QStringList names;
    QString expected;
    for (const TCase& c : cases) {
        WriteBytes(FDir.File(QLatin1String(c.Name)), c.Bytes);
        names.append(QLatin1String(c.Name));
        if (c.Changes)
            expected += QLatin1String(c.Name) + u'\n';
    }
    const TRun run = Run(QStringList{QStringLiteral("--check")} + names);
    EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
    EXPECT_EQ(run.Out, expected);
    // One file alone goes another way than many.
    for (const TCase& c : cases) {
        const TRun one = Run({QStringLiteral("--check"), QLatin1String(c.Name)});
        EXPECT_EQ(one.ExitCode, c.Changes ? 1 : 0) << c.Name;
    }
    // --inplace on one file alone compares as well; the file gets what the
    // filter writes.
    for (const TCase& c : cases) {
        const QString path = FDir.File(QLatin1String(c.Name));
        // Has to run before --inplace, which overwrites the file that this run reads.
        const TRun filter = Run({path, QStringLiteral("-")});
        const TRun inplace = Run({QStringLiteral("--inplace"), path});
        // 0 also for the files that were changed: unlike --check, --inplace does not report a
        // change in its exit code.
        EXPECT_EQ(inplace.ExitCode, 0) << c.Name << inplace.Err.toStdString();
        // EXPECT_TRUE on the comparison instead of EXPECT_EQ, so that a failure does not print
        // megabytes of text.
        EXPECT_TRUE(ReadBytes(path) == filter.OutBytes) << c.Name;
    }
}

TEST_F(Modes, AFastFilterWritesStandardOutputAsTheCheckedOneDoes) {
    // Renaming one section makes sorting necessary: s99 comes after s139999, because 9 is greater
    // than 1 at the first digit, so the eighth section has to move to the end. Without that the
    // output would equal the source and a run that merely copied it would pass.
    const QByteArray sources[] = {
        LargeFormatted("value of the key that is long enough to fill")
            .replace("[s100007]", "[s99]"),
        LargeFormatted("Wert f\xfcr den Schl\xfcssel, lang genug").replace("[s100007]", "[s99]"),
    };
    for (const QByteArray& source : sources) {
        const QString path = FDir.File(QStringLiteral("source.ini"));
        WriteBytes(path, source);
        const TRun checked = Run({path, QStringLiteral("-")});
        const TRun fast = Run({QStringLiteral("--fast"), path, QStringLiteral("-")});
        EXPECT_EQ(checked.ExitCode, 0) << checked.Err.toStdString();
        EXPECT_EQ(fast.ExitCode, 0) << fast.Err.toStdString();
        // The sizes are about 2.4 and 2.0 million bytes, so the output does not fit into one piece
        // and the way of writing several is covered.
        EXPECT_GT(fast.OutBytes.size(), qsizetype(1) << 20) << "more than one piece";
        EXPECT_TRUE(fast.OutBytes == checked.OutBytes);
        EXPECT_TRUE(checked.OutBytes.startsWith("[s100000]")) << "sorted";
    }
}

// Standard output gets what a destination file gets, from a file or from
// standard input, also where Windows-1252 turns out not to do for the output
// (it would begin like a UTF-8 mark) and it is written in UTF-8 instead.
TEST_F(Modes, StandardOutputGetsTheBytesADestinationFileGets) {
    const struct {
        // Used only in failure messages, not as a test name, so it may contain spaces.
        const char* Name;
        QByteArray Source;
        // Checked against the destination file, so that the runs below are not merely equal to
        // each other but right at the start. In the third case the line above [a] moves to the
        // front with it. In Windows-1252 the output would then begin with EF BB BF. In UTF-8 a
        // real mark comes first, the three characters follow as C3 AF, C2 BB and C2 BF, and E4
        // becomes C3 A4.
        QByteArray Begins; // what the output begins with
    } cases[] = {
        {"UTF-8 of more than one piece",
         LargeFormatted("value of the key that is long enough to fill")
             .replace("[s100007]", "[s99]"),
         "[s100000]"},
        {"Windows-1252", "[b]\r\nk=\xe4\r\n[a]\r\nx=1\r\n", "[a]\r\nx=1\r\n\r\n[b]\r\nk=\xe4"},
        {"Windows-1252 sorted to begin like a mark", "[z]\r\nk=\xe4\r\n\xef\xbb\xbf;c\r\n[a]\r\n",
         "\xef\xbb\xbf\xc3\xaf\xc2\xbb\xc2\xbf;c\r\n[a]\r\n\r\n[z]\r\nk=\xc3\xa4"},
    };
    for (const auto& c : cases) {
        const QString path = FDir.File(QStringLiteral("source.ini"));
        const QString dest = FDir.File(QStringLiteral("dest.ini"));
        WriteBytes(path, c.Source);
        const TRun toFile = Run({path, dest});
        // An ASSERT, because the destination file is the measure for the runs below. Later cases
        // write to the same dest.ini, so after a failure the bytes of an earlier case could be
        // read.
        ASSERT_EQ(toFile.ExitCode, 0) << c.Name << toFile.Err.toStdString();
        const QByteArray expected = ReadBytes(dest);
        EXPECT_TRUE(expected.startsWith(c.Begins)) << c.Name;
        const TRun runs[] = {
            Run({path, QStringLiteral("-")}),
            RunWithInput({QStringLiteral("-"), QStringLiteral("-")}, c.Source),
            RunWithInput({QStringLiteral("--inplace"), QStringLiteral("-")}, c.Source),
        };
        for (const TRun& run : runs) {
            EXPECT_EQ(run.ExitCode, 0) << c.Name << run.Err.toStdString();
            EXPECT_TRUE(run.OutBytes == expected) << c.Name;
        }
        // The source is read by two of the runs and has to keep its bytes. The dash after
        // --inplace must not lead to any file being rewritten.
        EXPECT_TRUE(ReadBytes(path) == c.Source) << c.Name;
    }
}

TEST_F(Modes, CheckAndDiffReadStandardInputForADash) {
    const QByteArray unformatted = ReadBytes(Fixture(QStringLiteral("modes/unformatted-lf.ini")));
    const TRun changed =
        RunWithInput({QStringLiteral("--check"), QStringLiteral("-")}, unformatted);
    EXPECT_EQ(changed.ExitCode, 1) << changed.Err.toStdString();
    // The dash itself is printed as the name of the input, as a file name would be.
    EXPECT_EQ(changed.Out, QStringLiteral("-\n"));
    const TRun same = RunWithInput({QStringLiteral("--check"), QStringLiteral("-")}, Formatted);
    EXPECT_EQ(same.ExitCode, 0) << same.Err.toStdString();
    EXPECT_EQ(same.Out, QString());
    const TRun diff = RunWithInput({QStringLiteral("--diff"), QStringLiteral("-")}, unformatted);
    EXPECT_EQ(diff.ExitCode, 1) << diff.Err.toStdString();
    // The 9 in the hunk header is the number of lines in Formatted, seven with text and two blank
    // ones; the source has 7. The dash stands for the name on both sides.
    EXPECT_TRUE(diff.OutBytes.startsWith("--- -\n+++ -\n@@ -1,7 +1,9 @@\n"))
        << diff.Out.toStdString();
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(Modes, TheOptionsOfTheFormattingApplyToCheckAndDiff) {
    // Formatted alphabetically, but not in the template's order.
    const QString file = Copy(QStringLiteral("modes/formatted.ini"), QStringLiteral("f.ini"));
    // The template turns both orders round: beta before alpha, and in alpha b before a.
    const QString templ = FDir.Write(QStringLiteral("t.ini"), "[beta]\r\n[alpha]\r\nb=\r\n");
    const QStringList byTemplate{QStringLiteral("--SortSections=template"),
                                 QStringLiteral("--SortItems=template"),
                                 QStringLiteral("--template=") + templ};
    // The starting point: without options the file counts as formatted. The exit codes of 1 that
    // follow therefore come from the options and not from the file.
    EXPECT_EQ(Run({QStringLiteral("--check"), file}).ExitCode, 0);
    const TRun check = Run(QStringList{QStringLiteral("--check")} + byTemplate + QStringList{file});
    EXPECT_EQ(check.ExitCode, 1) << check.Err.toStdString();
    EXPECT_EQ(check.Out, file + u'\n');
    // The file has CR LF breaks, so with lf its lines change even though their order stays the
    // same.
    const TRun lf = Run({QStringLiteral("--check"), QStringLiteral("--LineBreaks=lf"), file});
    EXPECT_EQ(lf.ExitCode, 1) << lf.Err.toStdString();
    const TRun diff = Run(QStringList{QStringLiteral("--diff")} + byTemplate + QStringList{file});
    EXPECT_EQ(diff.ExitCode, 1) << diff.Err.toStdString();
    // The carriage return belongs to the line's content and has to survive in the diff; otherwise
    // patch would write lines with the wrong break.
    EXPECT_TRUE(diff.OutBytes.contains("+[beta]\r\n")) << diff.Out.toStdString();
}

// One faulty setting with the message it leads to. The folder is known only when the test runs, so
// paths are written with <dir> and filled in by Options() and Err().
struct TSettingsFailure {
    const char* Name;
    QStringList Options; // <dir> stands for the working folder
    QString Err;         // <dir> as above
};

class SettingsFailures : public Modes, public ::testing::WithParamInterface<TSettingsFailure> {
protected:
    QStringList Options() const {
        QStringList options = GetParam().Options;
        for (QString& option : options)
            option.replace(QStringLiteral("<dir>"), FDir.Path());
        return options;
    }
    QString Err() const {
        QString err = GetParam().Err;
        return err.replace(QStringLiteral("<dir>"), FDir.Path());
    }
};

// Reported once, before any file is read; nothing is written.
TEST_P(SettingsFailures, EndEveryModeBeforeTheFiles) {
    // Written for every case, though only MalformedTemplate refers to it. It has to exist before
    // the listing below is taken, or that listing would not match the one after the run.
    FDir.Write(QStringLiteral("bad-template.ini"), UnreadableHeader.toUtf8());
    const QString a = Copy(QStringLiteral("modes/unformatted-lf.ini"), QStringLiteral("a.ini"));
    const QString b = Copy(QStringLiteral("modes/unformatted-crlf.ini"), QStringLiteral("b.ini"));
    const QMap<QString, QByteArray> before = Files();
    struct TModeCode {
        const char* Mode;
        int ExitCode;
    };
    // --check and --diff end with 2, since 1 already means that files would change. --inplace has
    // no such meaning to keep apart and ends with 1.
    for (const TModeCode mode :
         {TModeCode{"--check", 2}, TModeCode{"--diff", 2}, TModeCode{"--inplace", 1}}) {
        const TRun run = Run(QStringList{QLatin1String(mode.Mode)} + Options() + QStringList{a, b});
        EXPECT_EQ(run.ExitCode, mode.ExitCode) << mode.Mode;
        EXPECT_EQ(run.Out, QString()) << mode.Mode;
        // Two files are given but a single message is expected, which shows that the setting is
        // examined once and not again for each file.
        EXPECT_EQ(run.Err, Err()) << mode.Mode;
        EXPECT_EQ(Files(), before) << mode.Mode;
    }
}

// MissingTemplate names a template without sorting by it and still has to fail, so the file is
// opened whenever --template is given. ByTemplateWithoutTemplate is the opposite case: sorting by
// a template that was not named.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFailures,
    ::testing::Values(
        TSettingsFailure{"InvalidSortValue",
                         {"--SortItems=none"},
                         "Exception: Invalid value \"none\" for option SortItems, must be one of "
                         "\"no\", \"alpha\" or \"template\" (EInvalidSortValue)\n"},
        TSettingsFailure{"InvalidLineBreaks",
                         {"--LineBreaks=cr"},
                         "Exception: Invalid value \"cr\" for option LineBreaks, must be one of "
                         "\"crlf\", \"lf\" or \"source\" (EInvalidLineBreaks)\n"},
        TSettingsFailure{"ByTemplateWithoutTemplate",
                         {"--SortSections=template"},
                         "Exception: Sorting by template needs a template file "
                         "(--template=<file>) (ETemplateNeeded)\n"},
        TSettingsFailure{"MissingTemplate",
                         {"--template=<dir>/none.ini"},
                         "Exception: Cannot open file \"<dir>/none.ini\". No such file or "
                         "directory (EFOpenError)\n"},
        TSettingsFailure{"MalformedTemplate",
                         {"--SortSections=template", "--template=<dir>/bad-template.ini"},
                         "Exception: String \"[Main] \" does not end in \"]\" (u_jxIniSections, "
                         "line 56), in file \"<dir>/bad-template.ini\" at line 1 "
                         "(EAssertionFailed)\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- --inplace --------------------------------------------------------------

TEST_F(Modes, InplaceFormatsEveryFileAndLeavesFormattedOnesAlone) {
    // formatted.ini has to stay second, because files.at(1) is used below to set and to check its
    // time.
    const QStringList names{QStringLiteral("unformatted-lf.ini"), QStringLiteral("formatted.ini"),
                            QStringLiteral("two-hunks-lf.ini"),
                            QStringLiteral("unformatted-crlf.ini")};
    QStringList files;
    for (const QString& name : names)
        files.append(Copy(QStringLiteral("modes/") + name, name));
    // A file that is formatted already is not written again.
    const QDateTime old =
        QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 259200);
    QFile formatted(files.at(1));
    // The file has to be open for its time to be set. ReadWrite keeps the content, whereas
    // WriteOnly alone would empty the file.
    ASSERT_TRUE(formatted.open(QIODevice::ReadWrite));
    ASSERT_TRUE(formatted.setFileTime(old, QFileDevice::FileModificationTime));
    formatted.close();

    const TRun run = Run(QStringList{QStringLiteral("--inplace")} + files);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QString());
    // As many files as before: no backup or temporary file may stay behind.
    EXPECT_EQ(Files().keys().size(), names.size());
    for (const QString& name : names)
        EXPECT_EQ(ReadBytes(FDir.File(name)),
                  BatchOutput(Fixture(QStringLiteral("modes/") + name), {}))
            << name.toStdString();
    // Writing the file again, even with the same bytes, would have set its time to now.
    EXPECT_EQ(QFileInfo(files.at(1)).lastModified(), old);
}

TEST_F(Modes, InplaceNamesEachFailureAndStillFormatsTheOthers) {
    const QString a = Copy(QStringLiteral("modes/unformatted-lf.ini"), QStringLiteral("a.ini"));
    const QString bad = FDir.Write(QStringLiteral("bad.ini"), UnreadableHeader.toUtf8());
    const QString b = Copy(QStringLiteral("modes/unformatted-crlf.ini"), QStringLiteral("b.ini"));
    // The two faulty names stand between good files, so b.ini shows that the run goes on after a
    // failure. The option comes last on purpose: there it is a file name like the others and gives
    // the third error.
    const TRun run = Run({QStringLiteral("--inplace"), a, bad, FDir.File(QStringLiteral("no.ini")),
                          b, QStringLiteral("--SortItems=no")});
    EXPECT_EQ(run.ExitCode, 1);
    // After the first file name every argument is a file name.
    EXPECT_EQ(run.Err, QStringLiteral("Exception: String \"[Main] \" does not end in \"]\" "
                                      "(u_jxIniSections, line 56), in file \"") +
                           bad +
                           QStringLiteral("\" at line 1 (EAssertionFailed)\n"
                                          "Exception: Cannot open file \"") +
                           FDir.File(QStringLiteral("no.ini")) +
                           QStringLiteral("\". No such file or directory (EFOpenError)\n"
                                          "Exception: Cannot open file \"") +
                           FDir.File(QStringLiteral("--SortItems=no")) +
                           QStringLiteral("\". No such file or directory (EFOpenError)\n"));
    EXPECT_EQ(ReadBytes(a), Formatted);
    EXPECT_EQ(ReadBytes(b), Formatted);
    EXPECT_EQ(ReadBytes(bad), UnreadableHeader.toUtf8());
    // Neither no.ini nor a file called --SortItems=no may have been created. The names are in the
    // map's order, where the dot sorts before letters, so b.ini comes before bad.ini.
    EXPECT_EQ(Files().keys(), (QStringList{QStringLiteral("a.ini"), QStringLiteral("b.ini"),
                                           QStringLiteral("bad.ini")}));
}

TEST_F(Modes, InplaceOnADashIsAFilter) {
    const TRun run = RunWithInput({QStringLiteral("--inplace"), QStringLiteral("-")},
                                  ReadBytes(Fixture(QStringLiteral("modes/unformatted-lf.ini"))));
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.OutBytes, Formatted);
    // The dash must not be taken for a file name here, which would leave a file in the folder or
    // an error about a missing one.
    EXPECT_TRUE(Files().isEmpty());
}

// ---- --LineBreaks -------------------------------------------------------------

struct TLineBreakCase {
    const char* Name;
    const char* Option; // empty: not given
    QByteArray Source;
    QByteArray Expected;
};

class LineBreaks : public Modes, public ::testing::WithParamInterface<TLineBreakCase> {
protected:
    QStringList Options() const {
        // An empty list leaves the option out altogether, which tests the program's default.
        // Passing --LineBreaks= with nothing after it would be another case, a value that is
        // empty.
        if (qstrlen(GetParam().Option) == 0)
            return {};
        return {QStringLiteral("--LineBreaks=") + QLatin1String(GetParam().Option)};
    }
};

// The same break whichever way the output is written.
TEST_P(LineBreaks, EndEveryLineOfEveryMode) {
    // The four ways share this file: the batch run and --check read it, and --inplace overwrites
    // it. That is why --inplace has to come last.
    const QString source = FDir.Write(QStringLiteral("source.ini"), GetParam().Source);
    const TRun filter = RunWithInput(
        Options() + QStringList{QStringLiteral("-"), QStringLiteral("-")}, GetParam().Source);
    EXPECT_EQ(filter.ExitCode, 0) << filter.Err.toStdString();
    EXPECT_EQ(filter.OutBytes, GetParam().Expected) << "filter";

    EXPECT_EQ(BatchOutput(source, Options()), GetParam().Expected) << "batch";

    const TRun check =
        Run(QStringList{QStringLiteral("--check")} + Options() + QStringList{source});
    // The expected code follows from the case itself: 0 if the source already equals its output,
    // otherwise 1. The present sources all differ from their output, in order, breaks or the
    // closing blank line.
    EXPECT_EQ(check.ExitCode, GetParam().Source == GetParam().Expected ? 0 : 1) << "check";

    const TRun inplace =
        Run(QStringList{QStringLiteral("--inplace")} + Options() + QStringList{source});
    EXPECT_EQ(inplace.ExitCode, 0) << inplace.Err.toStdString();
    EXPECT_EQ(ReadBytes(source), GetParam().Expected) << "inplace";
}

// A comment block of two lines keeps them apart with the chosen break too.
const QByteArray LfSource = "[s]\nb=2\n; one\n; two\na=1\n";
// The same five lines as LfSource with another break. The items are out of order and the comment
// stands above a=1, so it has to move up together with that line when the items are sorted.
const QByteArray CrLfSource = "[s]\r\nb=2\r\n; one\r\n; two\r\na=1\r\n";
// A carriage return alone also ends a line of the source, but it is not offered as an output
// break: "cr" is refused as a value.
const QByteArray CrSource = "[s]\rb=2\r; one\r; two\ra=1\r";
const QByteArray LfOutput = "[s]\n; one\n; two\na=1\nb=2\n\n";
const QByteArray CrLfOutput = "[s]\r\n; one\r\n; two\r\na=1\r\nb=2\r\n\r\n";

// With source the first break found decides for the whole output: "[s]\nb=2\r\na=1\r\n" comes out
// with line feeds throughout. If there is no break, or the first is a lone carriage return, CR LF
// is used. "LF" and "Source" show that the case of the value does not matter.
INSTANTIATE_TEST_SUITE_P(
    Values, LineBreaks,
    ::testing::Values(TLineBreakCase{"DefaultIsCrLf", "", LfSource, CrLfOutput},
                      TLineBreakCase{"CrLf", "crlf", LfSource, CrLfOutput},
                      TLineBreakCase{"Lf", "lf", CrLfSource, LfOutput},
                      TLineBreakCase{"LfIgnoresCase", "LF", CrSource, LfOutput},
                      TLineBreakCase{"SourceWithLf", "source", LfSource, LfOutput},
                      TLineBreakCase{"SourceWithCrLf", "source", CrLfSource, CrLfOutput},
                      TLineBreakCase{"SourceWithCr", "Source", CrSource, CrLfOutput},
                      TLineBreakCase{"SourceWithoutBreak", "source", "[s]", "[s]\r\n\r\n"},
                      TLineBreakCase{"SourceFromTheFirstBreak", "source", "[s]\nb=2\r\na=1\r\n",
                                     "[s]\na=1\nb=2\n\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Modes, AnInvalidLineBreakValueEndsThePlainRunLikeAnInvalidSortValue) {
    // The destination exists beforehand, so the test can tell whether the run emptied or replaced
    // it before it rejected the value.
    const QString dest = FDir.Write(QStringLiteral("out.ini"), "untouched\r\n");
    const TRun run =
        Run({QStringLiteral("--LineBreaks=unix"), Fixture(QStringLiteral("source.ini")), dest});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: Invalid value \"unix\" for option LineBreaks, "
                                      "must be one of \"crlf\", \"lf\" or \"source\" "
                                      "(EInvalidLineBreaks)\n"));
    EXPECT_EQ(ReadBytes(dest), QByteArray("untouched\r\n"));
}

// ---- --version and the command line ----------------------------------------

TEST_F(Modes, VersionPrintsTheNameAndTheFileVersionAndEndsWithZero) {
    // The second command line shows two things: the option's case does not matter, and it wins
    // over the file names, so nothing is formatted and out.ini is not created.
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--version")},
          QStringList{QStringLiteral("--VERSION"), Fixture(QStringLiteral("source.ini")),
                      QStringLiteral("out.ini")}}) {
        const TRun run = Run(arguments);
        EXPECT_EQ(run.ExitCode, 0);
        // The macro has to expand to a string literal, since it is joined with its neighbours at
        // compile time.
        EXPECT_EQ(run.Out, QStringLiteral("jxDovUvavOdovaveva " JX_PROGRAM_VERSION "\n"));
        EXPECT_EQ(run.Err, QString());
        EXPECT_TRUE(Files().isEmpty());
    }
}

TEST_F(Modes, AGermanEnvironmentDescribesTheNewOptionsInGerman) {
    // The language is chosen by the last argument, for this run alone. Note that --help ends with
    // 1, not 0.
    const TRun run = RunProgram({QStringLiteral("--help")}, FDir.Path(), FRuntime.Path(),
                                QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(run.ExitCode, 1);
    // Each text is looked for within the whole help, so other options may be added or moved. The
    // line feed at the end makes sure that a description does not go on after the expected words.
    // The texts contain umlauts and are therefore converted from UTF-8.
    for (const char* text :
         {"--check           : Die Namen der angegebenen Dateien ausgeben, die das Formatieren "
          "ändern würde, ohne etwas zu schreiben (Exit-Code 0: keine, 1: einige, 2: Fehler)\n",
          "--diff            : Einen Unified Diff jeder angegebenen Datei gegen ihre formatierte "
          "Fassung ausgeben (Exit-Codes wie --check)\n",
          "--inplace         : Jede angegebene Datei an Ort und Stelle formatieren (Exit-Code 1, "
          "wenn eine scheitert)\n",
          "--LineBreaks=Wert : Zeilenumbruch nach jeder Zeile, mögliche Werte: crlf, lf, source "
          "(Vorgabe: crlf)\n",
          "--version         : Programmname und Version ausgeben\n"})
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(text))) << text << "\n"
                                                               << run.Out.toStdString();
}

struct TUsageError {
    const char* Name;
    QStringList Arguments;
    // Only the sentence about the error. CommandLineErrorText builds the full expected output from
    // it and the arguments.
    QString Message;
    int ExitCode; // 2 in check and diff runs, as diff has it
};

class UsageErrors : public Modes, public ::testing::WithParamInterface<TUsageError> {};

TEST_P(UsageErrors, PrintTheMessageAndTheUsageAndEndWithTheirCode) {
    // The files named in the arguments do not exist. The message about the command line therefore
    // has to come before any attempt to open them, or an error about a missing file would appear.
    const TRun run = Run(GetParam().Arguments);
    EXPECT_EQ(run.ExitCode, GetParam().ExitCode);
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, CommandLineErrorText(GetParam().Message, GetParam().Arguments));
    EXPECT_TRUE(Files().isEmpty());
}

// The same mistake has a different code depending on the mode: without files --check ends with 2
// and --inplace with 1. TwoModes contains both and ends with 2. Without a mode two names are the
// limit, a source and a destination, so the third one is an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrors,
    ::testing::Values(
        TUsageError{"NoFiles", {"--check"}, "Give the files to work on (- for standard input).", 2},
        TUsageError{"NoFilesInplace",
                    {"--inplace"},
                    "Give the files to work on (- for standard input).",
                    1},
        TUsageError{"TwoModes",
                    {"--check", "--inplace", "a.ini"},
                    "Give only one of --check, --diff and --inplace.",
                    2},
        TUsageError{
            "ModeWithValue", {"--diff=yes", "a.ini"}, "Option diff does not accept a value.", 2},
        TUsageError{"ThreeParametersWithoutMode",
                    {"--LineBreaks=lf", "a.ini", "b.ini", "c.ini"},
                    "There are too many parameters.",
                    1}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
