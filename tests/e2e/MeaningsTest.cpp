// What a file means to the programs that read it stays what it was, and a
// formatted file formats to itself: the built program on fixtures and
// generated files, with Python's configparser and git as the readers.

#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The build sets JX_SOURCE_DIR, so the Python scripts are found by full path whatever folder the
// tests are started from.
const QString SourceDir = QStringLiteral(JX_SOURCE_DIR);

// ExitCode stays -1 when the tool did not start or ran into the time limit, and becomes -2 when it
// crashed. A comparison with 0 therefore catches these cases as well as an ordinary failure.
struct TTool {
    int ExitCode = -1;
    QByteArray Out;
};

// Runs a reader or the generator to its end and keeps its standard output; standard error is not
// read. Unlike RunProgram it leaves the environment and the working folder alone, so a relative
// path would count from the folder of the test process.
TTool RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    TTool result;
    // False when two minutes are over, but also when the program could not be started. The kill is
    // followed by a second wait because a QProcess should not be destroyed while its child still
    // runs.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.Out = process.readAllStandardOutput();
    return result;
}

// What configparser reads from file (see ini_meaning.py), in file order or not.
QByteArray ConfigParserMeaning(const QString& file, bool ordered) {
    QStringList arguments = {SourceDir + QStringLiteral("/tests/e2e/ini_meaning.py"), file};
    // Sorting moves sections and items, so a sorted file can be compared with its source only when
    // both sides are read with this switch.
    if (!ordered)
        arguments.append(QStringLiteral("--unordered"));
    const TTool run = RunTool(QStringLiteral("python3"), arguments);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. The check matters
    // to the callers: if the script failed for both files they compare, two empty outputs would be
    // equal, and this line is what fails the test.
    EXPECT_EQ(run.ExitCode, 0) << file.toStdString();
    return run.Out;
}

// The lines of `git config -f file --list`, each key's values in order.
QMap<QString, QStringList> GitValues(const QString& file, QStringList* lines) {
    // Gives one listing in two forms: lines keeps the order git printed, for a strict comparison,
    // and the returned map suits files whose keys were moved. Earlier content of lines is
    // replaced.
    const TTool run =
        RunTool(QStringLiteral("git"),
                {QStringLiteral("config"), QStringLiteral("-f"), file, QStringLiteral("--list")});
    EXPECT_EQ(run.ExitCode, 0) << file.toStdString();
    *lines = QString::fromUtf8(run.Out).split(u'\n', Qt::SkipEmptyParts);
    // Two maps are equal even when the files name their keys in a different order, while the order
    // of the values of one key still counts. Git lets the last value win for a setting that takes
    // just one, so that order is part of the meaning.
    QMap<QString, QStringList> values;
    // Splits at the first "=": "alias.x=a=b" gives the key "alias.x" and the value "a=b". A line
    // without "=" becomes a key with an empty value.
    for (const QString& line : *lines)
        values[line.section(u'=', 0, 0)].append(line.section(u'=', 1));
    return values;
}

// Searches PATH, so a test can skip itself where a reader is not installed.
bool Available(const QString& tool) {
    return !QStandardPaths::findExecutable(tool).isEmpty();
}

// Base of the tests that format a fixture and look at the result. FDir is at once the output
// folder, the working folder and the runtime folder of the runs.
class Runs : public ::testing::Test {
protected:
    // Formats source into a file of its own with the options; its path.
    QString Formatted(const QString& source, const QStringList& options) {
        // The counter keeps results apart: formatting foo.service twice gives out-1-foo.service
        // and out-2-foo.service. Without it the sorted result would overwrite the unsorted one,
        // which the test reads later.
        const QString dest =
            FDir.File(QStringLiteral("out-%1-%2").arg(++FCount).arg(QFileInfo(source).fileName()));
        const TRun run = RunProgram(options + QStringList{source, dest}, FDir.Path(), FDir.Path());
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        return dest;
    }

    TempDir FDir;
    // Starts at 0 for each test, since googletest makes a new fixture object for each.
    int FCount = 0;
};

// ---- the table of meanings -----------------------------------------------------

struct TMeaningCase {
    // Name below the fixture folder meanings/. The name of the test is made from it too, so two
    // cases must not share it.
    const char* File;
    // configparser reads the same after sorting too (a bracket line that the
    // formatter keeps as a comment, configparser reads as a part of a value or
    // as a header, wherever it stands).
    bool SortedForConfigParser;
    // git reads the file.
    bool Git;
};

// A class of its own, so that the TEST_F tests on Runs are not repeated for each case.
class Meanings : public Runs, public ::testing::WithParamInterface<TMeaningCase> {};

// Both options have to be given, because each defaults to alpha.
const QStringList Unsorted = {QStringLiteral("--SortSections=no"),
                              QStringLiteral("--SortItems=no")};
// Names the defaults outright, so the sorted runs stay sorted whatever the defaults are.
const QStringList Sorted = {QStringLiteral("--SortSections=alpha"),
                            QStringLiteral("--SortItems=alpha")};

// Formats the fixture once unsorted and once sorted. The unsorted result must read the same with
// its order included; the sorted one must hold the same content, order apart.
TEST_P(Meanings, StayWhatTheReadersRead) {
    if (!Available(QStringLiteral("python3")) || !Available(QStringLiteral("git"))) {
        GTEST_SKIP() << "python3 and git are needed (scripts/setup.sh installs them)";
    }
    const QString source = FixturePath(QStringLiteral("meanings/") + GetParam().File);
    const QString unsorted = Formatted(source, Unsorted);
    const QString sorted = Formatted(source, Sorted);
    EXPECT_EQ(ConfigParserMeaning(unsorted, true), ConfigParserMeaning(source, true));
    if (GetParam().SortedForConfigParser) {
        EXPECT_EQ(ConfigParserMeaning(sorted, false), ConfigParserMeaning(source, false));
    }
    if (!GetParam().Git)
        return;
    QStringList sourceLines;
    QStringList unsortedLines;
    QStringList sortedLines;
    // The map of the source serves the sorted comparison and its lines the unsorted one. The call
    // for the unsorted file is made for its lines alone.
    const QMap<QString, QStringList> values = GitValues(source, &sourceLines);
    GitValues(unsorted, &unsortedLines);
    EXPECT_EQ(unsortedLines, sourceLines);
    // Compared as maps, because sorting changes the order of the listing. A key that occurs
    // several times must still give its values in the order of the source.
    EXPECT_EQ(GitValues(sorted, &sortedLines), values);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Meanings,
                         ::testing::Values(TMeaningCase{"foo.service", true, true},
                                           TMeaningCase{"setup.cfg", true, false},
                                           TMeaningCase{"gitconfig", true, true},
                                           TMeaningCase{"equal-names.ini", true, true},
                                           TMeaningCase{"continuations.ini", true, false},
                                           TMeaningCase{"head-keys.ini", true, true},
                                           TMeaningCase{"closing.ini", true, true},
                                           TMeaningCase{"header-like-comment.ini", false, false}),
                         [](const auto& info) { return TestName(info.param.File); });

// The systemd idiom survives every sort: the empty ExecStart= that resets
// the command stays before the one that sets it.
TEST_F(Runs, ASystemdUnitKeepsItsCommand) {
    const QString sorted = Formatted(FixturePath(QStringLiteral("meanings/foo.service")), Sorted);
    const QByteArray bytes = ReadBytes(sorted);
    // One search across both lines, so they must be adjacent and in this order. Two separate
    // searches would also pass with the reset after the command, which would leave the unit
    // without one.
    EXPECT_TRUE(bytes.contains("ExecStart=\r\nExecStart=/usr/bin/foo --config /etc/foo.conf\r\n"))
        << bytes.toStdString();
}

// Indented lists stay with their key, or are lines of their own with none.
TEST_F(Runs, ContinuationsChooseHowIndentedLinesAreRead) {
    const QString source = FixturePath(QStringLiteral("meanings/continuations.ini"));
    // No options, so lines are read as with indent: the keys sort to basepython, commands, deps,
    // and each indented list moves along with its key.
    EXPECT_EQ(ReadBytes(Formatted(source, {})),
              "[testenv]\r\nbasepython = python3\r\ncommands =\r\n"
              "    coverage run -m pytest {posargs}\r\n    coverage report\r\ndeps =\r\n"
              "    pytest\r\n    coverage\r\n\r\n[tox]\r\nenvlist =\r\n    py38\r\n    py311\r\n"
              "skip_missing_interpreters = true\r\n\r\n");
    // Without, they are lines of their own: comments of the next item.
    EXPECT_EQ(ReadBytes(Formatted(source, {QStringLiteral("--Continuations=NONE")})),
              "[testenv]\r\ncoverage run -m pytest {posargs}\r\n    coverage report\r\n"
              "basepython = python3\r\npytest\r\n    coverage\r\ncommands =\r\ndeps =\r\n\r\n"
              "[tox]\r\nenvlist =\r\npy38\r\n    py311\r\nskip_missing_interpreters = true\r\n"
              "\r\n");
    // NONE in capitals is accepted above; a word outside the list ends the run with 1.
    const TRun bad = RunProgram(
        {QStringLiteral("--Continuations=tabs"), source, FDir.File(QStringLiteral("bad.ini"))},
        FDir.Path(), FDir.Path());
    EXPECT_EQ(bad.ExitCode, 1);
    EXPECT_TRUE(bad.Err.contains(QStringLiteral(
        "Invalid value \"tabs\" for option Continuations, must be one of \"indent\" or \"none\"")))
        << bad.Err.toStdString();
    // The value is refused before any output is written, so not even an empty destination may be
    // left.
    EXPECT_FALSE(QFile::exists(FDir.File(QStringLiteral("bad.ini"))));
}

// ---- formatting twice changes nothing --------------------------------------------

// Every fixture the formatter reads, and files made by the benchmarks'
// generator, in a folder of their own; a template made from one of them.
class FixedPoint : public ::testing::Test {
protected:
    // Collects fixtures, adds generated files, then drops those the formatter refuses. gen-lf.ini
    // has to be made before the template that is drawn from it.
    void SetUp() override {
        const QString fixtures = QDir(FixturePath(QString())).absolutePath();
        QDirIterator it(fixtures, QDir::Files, QDirIterator::Subdirectories);
        const QStringList suffixes = {QStringLiteral("ini"), QStringLiteral("cfg"),
                                      QStringLiteral("service")};
        while (it.hasNext()) {
            const QFileInfo file(it.next());
            const QString relative = QDir(fixtures).relativeFilePath(file.filePath());
            // Judged on the path below the fixture folder, so "bad" in a folder name excludes what
            // is in it, while the place of the source tree has no influence. gitconfig is named
            // apart because it has no suffix.
            if (relative.contains(QStringLiteral("bad")) ||
                (!suffixes.contains(file.suffix()) &&
                 file.fileName() != QLatin1String("gitconfig")))
                continue;
            // Flattens the path: meanings/foo.service becomes meanings_foo.service. Files of the
            // same name from different folders then do not collide when they are copied into one
            // folder.
            FSources.append(QString(relative).replace(u'/', u'_'));
            QFile::copy(file.filePath(), FOriginals.File(FSources.back()));
        }
        Generate({QStringLiteral("ini"), QStringLiteral("-o"), FOriginals.File("gen-lf.ini"),
                  QStringLiteral("--sections"), QStringLiteral("60"), QStringLiteral("--items"),
                  QStringLiteral("12"), QStringLiteral("--comments"), QStringLiteral("0.2"),
                  QStringLiteral("--no-eq"), QStringLiteral("0.05"), QStringLiteral("--empty"),
                  QStringLiteral("0.05"), QStringLiteral("--dup-sections"), QStringLiteral("0.3"),
                  QStringLiteral("--dup-items"), QStringLiteral("0.3"), QStringLiteral("--seed"),
                  QStringLiteral("fixed-point")});
        Generate({QStringLiteral("ini"), QStringLiteral("-o"), FOriginals.File("gen-crlf.ini"),
                  QStringLiteral("--sections"), QStringLiteral("40"), QStringLiteral("--items"),
                  QStringLiteral("8"), QStringLiteral("--comments"), QStringLiteral("0.3"),
                  QStringLiteral("--dup-sections"), QStringLiteral("0.5"),
                  QStringLiteral("--dup-items"), QStringLiteral("0.5"), QStringLiteral("--crlf"),
                  QStringLiteral("--bom"), QStringLiteral("--seed"), QStringLiteral("7")});
        Generate({QStringLiteral("template"), QStringLiteral("--from"),
                  FOriginals.File("gen-lf.ini"), QStringLiteral("-o"), FTemplates.File("gen.ini"),
                  QStringLiteral("--section-share"), QStringLiteral("0.5"),
                  QStringLiteral("--item-share"), QStringLiteral("0.5")});
        FSources << QStringLiteral("gen-lf.ini") << QStringLiteral("gen-crlf.ini");
        // Files the formatter refuses (a header that does not end in "]") are left out.
        QStringList files;
        for (const QString& name : FSources)
            files.append(FOriginals.File(name));
        // One check run over all the files finds the refused ones. Its exit code is not looked at,
        // since files that are merely unformatted make it non-zero as well.
        const TRun tried = RunProgram(QStringList{QStringLiteral("--check")} + files,
                                      FOriginals.Path(), FOriginals.Path());
        // Searches for the full path with its closing quote, so a file is not dropped because a
        // longer path that begins the same way was reported.
        FSources.removeIf([&tried, this](const QString& name) {
            return tried.Err.contains(QStringLiteral("in file \"") + FOriginals.File(name) +
                                      QLatin1Char('"'));
        });
        QFile::copy(FixturePath(QStringLiteral("e2e/template.ini")), FTemplates.File("e2e.ini"));
    }

    void Generate(const QStringList& arguments) {
        const TTool run =
            RunTool(QStringLiteral("python3"),
                    QStringList{SourceDir + QStringLiteral("/bench/gen_ini.py")} + arguments);
        // ASSERT returns from Generate alone, but googletest does not start the test body after a
        // fatal failure in SetUp.
        ASSERT_EQ(run.ExitCode, 0) << arguments.join(u' ').toStdString();
    }

    // Formats a fresh copy of every file in place with the options, then
    // checks them with the same options: nothing may change.
    void ExpectFixedPoint(const QStringList& options) {
        // A new folder for each call, so each set of options starts from the originals and not
        // from what the previous set wrote.
        const TempDir work;
        QStringList files;
        for (const QString& name : FSources) {
            files.append(work.File(name));
            QFile::copy(FOriginals.File(name), files.back());
        }
        const TRun inplace = RunProgram(QStringList{QStringLiteral("--inplace")} + options + files,
                                        work.Path(), work.Path());
        // Ends this function when formatting failed, as the check would then look at files that
        // were not all formatted. The calling test goes on with its next options.
        ASSERT_EQ(inplace.ExitCode, 0) << options.join(u' ').toStdString() << "\n"
                                       << inplace.Err.toStdString();
        // The options must be those of the run before: a file sorted one way may well need changes
        // under another. Exit code 0 means that no file would change.
        const TRun check = RunProgram(QStringList{QStringLiteral("--check")} + options + files,
                                      work.Path(), work.Path());
        EXPECT_EQ(check.ExitCode, 0) << options.join(u' ').toStdString() << "\n"
                                     << check.Out.toStdString() << check.Err.toStdString();
    }

    TempDir FOriginals;
    TempDir FTemplates;
    QStringList FSources;
};

TEST_F(FixedPoint, FormattingTwiceChangesNothingInAnyMode) {
    if (!Available(QStringLiteral("python3"))) {
        GTEST_SKIP() << "python3 is needed (scripts/setup.sh installs it)";
    }
    // Keeps the test from passing on next to nothing, should the filter or the refusals in SetUp
    // drop too many files.
    ASSERT_GT(FSources.size(), 30);
    const QStringList modes = {QStringLiteral("no"), QStringLiteral("alpha"),
                               QStringLiteral("template")};
    // Each reading gets 4 runs without a template, 9 with the generated one and 1 with the
    // fixture's, so 14, and 28 over both readings.
    for (const QString& continuations : {QStringLiteral("indent"), QStringLiteral("none")}) {
        const QString reading = QStringLiteral("--Continuations=") + continuations;
        for (const QString& sections : modes) {
            for (const QString& items : modes) {
                const QStringList sort = {QStringLiteral("--SortSections=") + sections,
                                          QStringLiteral("--SortItems=") + items, reading};
                // Sorting by template needs a template file, so the run without one is left to the
                // four pairs of no and alpha.
                if (sections != QLatin1String("template") && items != QLatin1String("template"))
                    ExpectFixedPoint(sort);
                // Done for all nine pairs: a template that is given but not used for sorting must
                // not upset the result either.
                ExpectFixedPoint(
                    sort + QStringList{QStringLiteral("--template=") + FTemplates.File("gen.ini")});
            }
        }
        ExpectFixedPoint({QStringLiteral("--SortSections=template"),
                          QStringLiteral("--SortItems=template"), reading,
                          QStringLiteral("--template=") + FTemplates.File("e2e.ini")});
    }
}

} // namespace
