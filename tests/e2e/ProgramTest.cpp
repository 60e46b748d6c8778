// Runs the built program as a user would, without a display.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts the built program as a child process and judges it from outside, by its exit code, its
// two output streams and the bytes it leaves on disk. Program_ holds the temporary folders and
// starts the runs; the parameterized classes derive from it and draw their cases from the tables
// that follow them. googletest makes a new fixture object for every test, so tests have their own
// FDir, while the runs inside one test share it.
QString Fixture(const QString& name) {
    return FixturePath(QStringLiteral("e2e/") + name);
}

class Program_ : public ::testing::Test {
protected:
    // No display and no platform chosen: the program must find its own way.
    TRun Run(const QStringList& arguments, const QString& lang = QStringLiteral("C")) const {
        // FDir is also the working directory of the child, so a bare name such as a.ini is looked
        // up there. XDG_RUNTIME_DIR points to a separate folder.
        return RunProgram(arguments, FDir.Path(), FRuntime.Path(), lang);
    }

    TempDir FDir;
    TempDir FRuntime;
};

// One pair of sort values as the command line spells them. The same text is used three times:
// {"no", "alpha"} gives --SortSections=no --SortItems=alpha, the fixture expected-no-alpha.ini and
// the test name no_alpha.
struct TModes {
    const char* Sections;
    const char* Items;
};

class BatchModes : public Program_, public ::testing::WithParamInterface<TModes> {
protected:
    QStringList ModeArguments() const {
        return {QStringLiteral("--SortSections=") + QLatin1String(GetParam().Sections),
                QStringLiteral("--SortItems=") + QLatin1String(GetParam().Items)};
    }
    QString Expected() const {
        return Fixture(
            QStringLiteral("expected-%1-%2.ini")
                .arg(QLatin1String(GetParam().Sections), QLatin1String(GetParam().Items)));
    }
    // One of the two being template is enough, which holds for five of the nine pairs. The fields
    // are char pointers, so == would compare addresses; qstrcmp compares the text.
    bool NeedsTemplate() const {
        return qstrcmp(GetParam().Sections, "template") == 0 ||
               qstrcmp(GetParam().Items, "template") == 0;
    }
};

// The template is passed to all nine pairs, so this also shows that a template nobody sorts by
// leaves the output alone.
TEST_P(BatchModes, WithATemplateWriteTheExpectedBytes) {
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun run =
        Run(ModeArguments() +
            QStringList{QStringLiteral("--template=") + Fixture(QStringLiteral("template.ini")),
                        Fixture(QStringLiteral("source.ini")), dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QString());
    EXPECT_EQ(ReadBytes(dest), ReadBytes(Expected()));
}

TEST_P(BatchModes, WithoutATemplateWriteTheSameOrReportThatNothingCanBeWritten) {
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun run =
        Run(ModeArguments() + QStringList{Fixture(QStringLiteral("source.ini")), dest});
    EXPECT_EQ(run.Out, QString());
    if (!NeedsTemplate()) {
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QString());
        EXPECT_EQ(ReadBytes(dest), ReadBytes(Expected()));
        return;
    }
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: Nothing written to \"") + dest +
                           QStringLiteral("\": sorting by template needs a template file "
                                          "(--template=<file>) (EMissingTemplate)\n"));
    // The path was new before the run, so a file here would mean that the destination was opened
    // before the missing template was noticed.
    EXPECT_FALSE(QFileInfo::exists(dest));
}

INSTANTIATE_TEST_SUITE_P(AllCombinations, BatchModes,
                         ::testing::Values(TModes{"no", "no"}, TModes{"no", "alpha"},
                                           TModes{"no", "template"}, TModes{"alpha", "no"},
                                           TModes{"alpha", "alpha"}, TModes{"alpha", "template"},
                                           TModes{"template", "no"}, TModes{"template", "alpha"},
                                           TModes{"template", "template"}),
                         [](const auto& info) {
                             // googletest takes only letters, digits and underscores in a test
                             // name, hence no_alpha here and not the hyphen of the fixture names.
                             return std::string(info.param.Sections) + "_" +
                                    std::string(info.param.Items);
                         });

TEST_F(Program_, WithoutOptionsSortsAlphabetically) {
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun run = Run({Fixture(QStringLiteral("source.ini")), dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dest), ReadBytes(Fixture(QStringLiteral("expected-alpha-alpha.ini"))));
}

TEST_F(Program_, EachHelpOptionPrintsTheWholeUsageAndEndsWithOne) {
    // Help ends with 1 just as a command-line error does. What tells them apart is the stream: the
    // usage goes to standard output here and to standard error there.
    for (const char* option : {"--help", "-?", "-h", "-H", "--HELP"}) {
        const TRun run = Run({QLatin1String(option)});
        EXPECT_EQ(run.ExitCode, 1) << option;
        EXPECT_EQ(run.Out, UsageText) << option;
        EXPECT_EQ(run.Err, QString()) << option;
    }
}

struct TCommandLineError {
    const char* Name;
    QStringList Arguments;
    QString Message;
};

class CommandLineErrors : public Program_,
                          public ::testing::WithParamInterface<TCommandLineError> {};

TEST_P(CommandLineErrors, PrintTheMessageAndTheUsageAndEndWithOne) {
    const TRun run = Run(GetParam().Arguments);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Out, QString());
    // The message comes first, then the command line, an empty line and the usage. No test creates
    // a.ini, so the command line has to be checked before a file is opened.
    EXPECT_EQ(run.Err, GetParam().Message + QStringLiteral("\nCalled as:\n") +
                           CalledAs(GetParam().Arguments) + QStringLiteral("\n\n") + UsageText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineErrors,
    ::testing::Values(TCommandLineError{"UnknownOption",
                                        {QStringLiteral("--verbose"), QStringLiteral("a.ini")},
                                        QStringLiteral("Option verbose is unknown")},
                      TCommandLineError{"MissingValue",
                                        {QStringLiteral("--template"), QStringLiteral("a.ini")},
                                        QStringLiteral("Option template requires a value.")},
                      TCommandLineError{"TooManyParameters",
                                        {QStringLiteral("a.ini"), QStringLiteral("b.ini"),
                                         QStringLiteral("c.ini")},
                                        QStringLiteral("There are too many parameters.")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Program_, AnInvalidSortValuePrintsItsMessageAndWritesNothing) {
    // The destination exists beforehand with known content. That catches a program that empties
    // the file before it checks its options, which a test for a missing file could not.
    const QString dest = FDir.Write(QStringLiteral("out.ini"), "untouched\r\n");
    const TRun run =
        Run({QStringLiteral("--SortSections=none"), Fixture(QStringLiteral("source.ini")), dest});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_EQ(run.Err, QStringLiteral("Exception: Invalid value \"none\" for option SortSections, "
                                      "must be one of \"no\", \"alpha\" or \"template\" "
                                      "(EInvalidSortValue)\n"));
    EXPECT_EQ(ReadBytes(dest), QByteArray("untouched\r\n"));
}

TEST_F(Program_, SortValuesIgnoreCaseAndARepeatedOptionCountsAsNotGiven) {
    const QString alpha = FDir.File(QStringLiteral("alpha.ini"));
    const QString twice = FDir.File(QStringLiteral("twice.ini"));
    EXPECT_EQ(Run({QStringLiteral("--SortSections=ALPHA"), QStringLiteral("--sortitems=Alpha"),
                   Fixture(QStringLiteral("source.ini")), alpha})
                  .ExitCode,
              0);
    // Given twice, the value no is dropped and the default alpha applies. Were either of the two
    // used, the result would be that of expected-no-alpha.ini.
    EXPECT_EQ(Run({QStringLiteral("--SortSections=no"), QStringLiteral("--SortSections=no"),
                   Fixture(QStringLiteral("source.ini")), twice})
                  .ExitCode,
              0);
    const QByteArray expected = ReadBytes(Fixture(QStringLiteral("expected-alpha-alpha.ini")));
    EXPECT_EQ(ReadBytes(alpha), expected);
    EXPECT_EQ(ReadBytes(twice), expected);
}

TEST_F(Program_, TheStartupLogGetsTheCommandLineAndTheEndInTheLoggerFormat) {
    // Log Folder does not exist yet, and File() does not make it, as the missing-folder case of
    // Failures needs too; so the program has to create it.
    const QString log = FDir.File(QStringLiteral("Log Folder/Run.LOG"));
    const QStringList arguments{QStringLiteral("--StartupLog=") + log,
                                Fixture(QStringLiteral("source.ini")),
                                FDir.File(QStringLiteral("out.ini"))};
    const TRun run = Run(arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    ASSERT_TRUE(QFileInfo::exists(log));
    const QString text = QString::fromLatin1(ReadBytes(log));
    // In the logged command line the value of this option stands in quotes, as in
    // --StartupLog="/tmp/x/Log Folder/Run.LOG", while the two plain file names do not.
    const QString calledAs = QStringList{Program, QStringLiteral("--StartupLog=\"") + log + u'"',
                                         arguments.at(1), arguments.at(2)}
                                 .join(u' ');
    // Two lines in the form 12:34:56:789, tab, number, tab, text, with a colon also before the
    // milliseconds. The command line is escaped, since the dots in its paths would otherwise match
    // any character.
    const QRegularExpression format(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t2\tCmdline: ") +
        QRegularExpression::escape(calledAs) +
        QStringLiteral("\r\n\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d\t3\tProgram finished.\r\n$"));
    EXPECT_TRUE(format.match(text).hasMatch()) << text.toStdString();
}

TEST_F(Program_, AGermanEnvironmentGivesGermanDescriptions) {
    const TRun run = Run({QStringLiteral("--help")}, QStringLiteral("de_DE.UTF-8"));
    EXPECT_EQ(run.ExitCode, 1);
    for (const char* text :
         {"--SortItems=Wert  : Einträge sortieren, mögliche Werte: no, alpha template (Vorgabe: "
          "alpha)",
          "--SortSections=Wert : Sektionen sortieren, mögliche Werte: no, alpha, template "
          "(Vorgabe: "
          "alpha)",
          "--template=Wert   : Vorlagen-Datei für das Sortieren nach Vorlage",
          "jxDovUvavOdovaveva [Optionen] [SrcFile] [DestFile]",
          "SrcFile           : Quell-INI-Datei, die gelesen und formtatiert wird",
          "DestFile          : Ausgabe-INI-Datei, wenn angegeben beendet sich das Programm "
          "automatisch"})
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(text))) << text << "\n"
                                                               << run.Out.toStdString();
}

TEST_F(Program_, FileNamesWithBlanksWork) {
    const QString source = FDir.File(QStringLiteral("my source.ini"));
    const QString templ = FDir.File(QStringLiteral("my template.ini"));
    QFile::copy(Fixture(QStringLiteral("source.ini")), source);
    QFile::copy(Fixture(QStringLiteral("template.ini")), templ);
    const QString dest = FDir.File(QStringLiteral("my result.ini"));
    const TRun run = Run({QStringLiteral("--template=") + templ,
                          QStringLiteral("--SortSections=template"), source, dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dest), ReadBytes(Fixture(QStringLiteral("expected-template-alpha.ini"))));
}

TEST_F(Program_, SourceAndDestinationMayBeTheSameFile) {
    const QString file = FDir.File(QStringLiteral("in place.ini"));
    QFile::copy(Fixture(QStringLiteral("source.ini")), file);
    // The program must have read the whole source before it opens the destination for writing,
    // which would empty the very file it reads. Sections take the default alpha, so
    // expected-alpha-no.ini applies.
    const TRun run = Run({QStringLiteral("--SortItems=no"), file, file});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(file), ReadBytes(Fixture(QStringLiteral("expected-alpha-no.ini"))));
}

// Its lines are one comment block, written whole, also over the source itself.
TEST_F(Program_, ASourceWithoutSectionsKeepsItsLines) {
    const QByteArray expected = "; only a comment\r\nkey=value\r\n";
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun run = Run({Fixture(QStringLiteral("no-sections.ini")), dest});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(ReadBytes(dest), expected);

    const QString inPlace = FDir.File(QStringLiteral("in place.ini"));
    QFile::copy(Fixture(QStringLiteral("no-sections.ini")), inPlace);
    // Items stay in source order this time: with no section there is nothing to sort, so the bytes
    // must be the same in both modes.
    const TRun again = Run({QStringLiteral("--SortItems=no"), inPlace, inPlace});
    EXPECT_EQ(again.ExitCode, 0) << again.Err.toStdString();
    EXPECT_EQ(ReadBytes(inPlace), expected);
}

// A source large enough that a batch run sorts its item lists on several
// threads: sections and items in reverse order, comments on some items, a
// name that several sections share; alphabetically and by a template that
// names half the items of every section.
TEST_F(Program_, ALargeSourceSortsAsTheRulesSay) {
    // 400 sections of 500 items make 200,000 items. Both counts must stay within 10,000, because
    // the names are padded to four digits and sort like their numbers only while the width is the
    // same.
    constexpr int Sections = 400;
    constexpr int Items = 500;
    const auto name = [](char kind, int n) {
        return QByteArray(1, kind) + QByteArray::number(n).rightJustified(4, '0');
    };
    const auto sectionName = [&](int s) {
        return s % 100 == 0 ? QByteArray("Shared") : name('s', s);
    };
    // Every seventh item, from 0 on, brings a comment line along: item(7) is "; about k0007" and
    // then "k0007=7". The comment stands above its item and has to move with it.
    const auto item = [&](int i) {
        return (i % 7 == 0 ? "; about " + name('k', i) + "\n" : QByteArray()) + name('k', i) + "=" +
               QByteArray::number(i) + "\n";
    };
    QByteArray source;
    QByteArray templ;
    for (int s = Sections - 1; s >= 0; --s) {
        source += "[" + sectionName(s) + "]\n";
        templ += "[" + sectionName(s) + "]\n";
        for (int i = Items - 1; i >= 0; --i) {
            source += item(i);
            // The template names k0499 down to k0250, so its order runs against the alphabetical
            // one and the two rules cannot be mistaken for each other.
            if (i >= Items / 2)
                templ += name('k', i) + "=\n";
        }
    }
    const QString sourceFile = FDir.File(QStringLiteral("large.ini"));
    const QString templateFile = FDir.File(QStringLiteral("template.ini"));
    WriteBytes(sourceFile, source);
    WriteBytes(templateFile, templ);

    // The sections by name ("s0001" before "shared"); those named "Shared"
    // are alike, so their order among themselves does not show.
    std::vector<int> order;
    // First the 396 unique numbers, then 0, 100, 200 and 300. Letter case is ignored: by byte
    // value the capital S of Shared would come first.
    for (int s = 0; s < Sections; ++s)
        if (s % 100 != 0)
            order.push_back(s);
    for (int s = 0; s < Sections; s += 100)
        order.push_back(s);
    // With a template the items run from 499 to 250 as the template has them, then the 250 unnamed
    // ones from 0 to 249 alphabetically; without one they run from 0 to 499.
    const auto expected = [&](bool byTemplate) {
        QByteArray out;
        for (const int s : order) {
            out += "[" + sectionName(s) + "]\n";
            if (byTemplate)
                for (int i = Items - 1; i >= Items / 2; --i)
                    out += item(i);
            for (int i = 0; i < (byTemplate ? Items / 2 : Items); ++i)
                out += item(i);
            out += "\n";
        }
        return out.replace("\n", "\r\n");
    };
    const QString dest = FDir.File(QStringLiteral("out.ini"));
    const TRun alpha = Run({sourceFile, dest});
    ASSERT_EQ(alpha.ExitCode, 0) << alpha.Err.toStdString();
    EXPECT_TRUE(ReadBytes(dest) == expected(false));
    // The sections keep the default alpha, so the same order list serves both runs. The
    // destination still holds the first result and must be replaced.
    const TRun byTemplate = Run({QStringLiteral("--SortItems=template"),
                                 QStringLiteral("--template=") + templateFile, sourceFile, dest});
    ASSERT_EQ(byTemplate.ExitCode, 0) << byTemplate.Err.toStdString();
    EXPECT_TRUE(ReadBytes(dest) == expected(true));
}

// Source is a name among the fixtures, Dest one inside FDir. The error text is split into start
// and end because the middle holds a path that depends on the machine.
struct TFailure {
    const char* Name;
    QString Source;
    QString Dest;
    QString ErrStart;
    QString ErrEnd;
};

class Failures : public Program_, public ::testing::WithParamInterface<TFailure> {};

TEST_P(Failures, PrintTheExceptionLineAndEndWithOne) {
    const QString dest = FDir.File(GetParam().Dest);
    const TRun run = Run({Fixture(GetParam().Source), dest});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith(GetParam().ErrStart)) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith(GetParam().ErrEnd)) << run.Err.toStdString();
    // Together with the line feed at the end of ErrEnd, a count of one means that the message is a
    // single line.
    EXPECT_EQ(run.Err.count(u'\n'), 1) << run.Err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest));
}

// The second case has two line numbers: 56 belongs to the fixed text of the message, 3 is the
// place in the file that was read.
INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(TFailure{"UnreadableSource", QStringLiteral("missing.ini"),
                               QStringLiteral("out.ini"),
                               QStringLiteral("Exception: Cannot open file \""),
                               QStringLiteral(" (EFOpenError)\n")},
                      TFailure{"HeaderWithTrailingBlank", QStringLiteral("bad-header.ini"),
                               QStringLiteral("out.ini"),
                               QStringLiteral("Exception: String \"[Main] \" does not end in \"]\" "
                                              "(u_jxIniSections, line 56), in file \""),
                               QStringLiteral("/bad-header.ini\" at line 3 (EAssertionFailed)\n")},
                      TFailure{"DestinationInAMissingFolder", QStringLiteral("source.ini"),
                               QStringLiteral("no such folder/out.ini"),
                               QStringLiteral("Exception: Cannot create file \""),
                               QStringLiteral(" (EFCreateError)\n")}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Program_, TheWindowWithoutADisplayIsAClearErrorNotAnInvisibleWindow) {
    // Without a destination the program would need its window. Only the start and end of the
    // message are compared here; TextAndLanguageTest.cpp checks the full German wording.
    const TRun run = Run({Fixture(QStringLiteral("source.ini"))});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith(QStringLiteral("Exception: No display to show the window on")))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.endsWith(QStringLiteral(" (ENoDisplay)\n"))) << run.Err.toStdString();
}

} // namespace
