// Every argument reaches the program exactly as given, or the run is refused
// before anything is written: a file whose name is close to an argument's is
// never the one written.
#include "tests/e2e/ProgramRun.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace {

// Starts the batch program with arguments that are easily altered on their way (double quotes,
// bytes that are not UTF-8, empty strings, option look-alikes) and checks the exit code, both
// output streams and the files left in the folder. For a table row, a snapshot of the prepared
// folder plus the file the row expects to be written must equal a second snapshot taken after the
// run. Victim files carry these bytes, which differ from the source's, so a write to the wrong
// file shows. The second fixture runs a copy of the program with a message catalog beside it,
// which has to be written before the run.
const QByteArray VictimBytes = "[Victim]\r\nkept=1\r\n";

// The run's folder, every file with its bytes.
QMap<QString, QByteArray> Snapshot(const QString& dir) {
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so a leftover whose name starts with a dot also counts as a
    // difference. Subfolders are not entered, so the bare file name is enough as the key.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QFileInfo(path).fileName(), ReadBytes(path));
    }
    return files;
}

QString Names(const QMap<QString, QByteArray>& files) {
    return files.keys().join(QStringLiteral(", "));
}

QByteArray Expected() {
    return ReadBytes(FixturePath(QStringLiteral("e2e/expected-alpha-alpha.ini")));
}

// A row runs in a folder of its own that holds source.ini, the files the row
// names as present (each with VictimBytes, or with the source's bytes when
// it is a source) and nothing else.
struct TArgumentCase {
    const char* Name;
    QList<QByteArray> Arguments;
    QList<QByteArray> Victims; // present with VictimBytes, must stay so
    QList<QByteArray> Sources; // present with the source's bytes
    int ExitCode;
    QString Err;             // {dir}: the run's folder
    QByteArray Written = {}; // the file written with the expected bytes, if any
    // For a command-line error: the arguments as "Called as:" shows them;
    // Err is then the error's message, followed by the usage.
    QString CalledAs = {};
};

// GoogleTest finds this overload by argument-dependent lookup and shows the row's name in its
// messages instead of the struct's raw bytes.
void PrintTo(const TArgumentCase& row, std::ostream* os) {
    *os << row.Name;
}

class Arguments : public ::testing::TestWithParam<TArgumentCase> {};

TEST_P(Arguments, ArriveExactlyOrAreRefusedAndTheOtherFileIsUntouched) {
    const TArgumentCase& row = GetParam();
    TempDir folder;
    TempDir runtime;
    const QString dir = folder.Path();
    const QByteArray source = ReadBytes(FixturePath(QStringLiteral("e2e/source.ini")));
    WriteBytes(folder.File(QStringLiteral("source.ini")), source);
    // Names are kept as bytes in the rows because some are chosen byte by byte; decodeName turns
    // them into the QString that Qt's file functions take.
    for (const QByteArray& name : row.Sources)
        WriteBytes(dir + u'/' + QFile::decodeName(name), source);
    for (const QByteArray& name : row.Victims)
        WriteBytes(dir + u'/' + QFile::decodeName(name), VictimBytes);
    // The expectation starts from what is there before the run, so this must follow the
    // preparation. A row with an empty Written expects no change at all; otherwise one entry is
    // added, or replaced if the name was already there.
    QMap<QString, QByteArray> expected = Snapshot(dir);
    if (!row.Written.isEmpty())
        expected.insert(QFile::decodeName(row.Written), Expected());
    TRunSetup setup;
    setup.WorkingDir = dir;
    // The runtime folder is a separate one, so whatever is put there stays out of the snapshots of
    // the working folder.
    setup.RuntimeDir = runtime.Path();

    const TRun run = RunProgram(row.Arguments, setup);

    EXPECT_EQ(run.ExitCode, row.ExitCode);
    EXPECT_EQ(run.Out, QString());
    QString err = row.Err;
    err.replace(QStringLiteral("{dir}"), dir);
    // A command-line error is rebuilt in full. For EmptyBetweenSourceAndDestination that is the
    // message, "Called as:", the program's path followed by source.ini "" victim.ini, an empty
    // line and the usage.
    if (!row.CalledAs.isEmpty())
        err += QStringLiteral("\nCalled as:\n") + Program + u' ' + row.CalledAs +
               QStringLiteral("\n\n") + UsageText;
    EXPECT_EQ(run.Err, err);
    EXPECT_FALSE(run.Out.contains(QChar(0)) || run.Err.contains(QChar(0)));
    const QMap<QString, QByteArray> after = Snapshot(dir);
    // Compared with == inside EXPECT_TRUE so that a failure lists file names and not whole
    // contents. If both lists are the same, the bytes of a file differ.
    EXPECT_TRUE(after == expected) << "expected: " << Names(expected).toStdString()
                                   << "\nafter: " << Names(after).toStdString();
}

// The index counts from 1 and includes options: the quoted --template in second place is argument
// 2. The index is filled in first, so the argument's text is not searched for the %1 marker.
QString QuoteRefused(int index, const char* argument) {
    return QStringLiteral("Cannot use argument %1 (%2): it contains a double quote, which the "
                          "command line cannot carry.\n")
        .arg(index)
        .arg(QString::fromUtf8(argument));
}

// The argument is expected in escaped form: the single byte E9 in the destination is shown as the
// four characters \xE9, which is why the caller passes plain Latin-1 text and not the original
// bytes.
QString NotUtf8Refused(int index, const char* printable) {
    return QStringLiteral("Cannot use argument %1 (%2): it is not valid UTF-8 text.\n")
        .arg(index)
        .arg(QLatin1String(printable));
}

// Victims and sources are the files that a lossy reading of the argument would hit. Dropping the
// quotes from vic"t"im.ini gives victim.ini, and replacing the byte E9 by U+FFFD (EF BF BD) gives
// the other name. In NotUtf8InTheSource that other file holds valid source bytes, so a program
// that opened it would succeed and leave an out.ini that the snapshot does not expect. Row names
// become test names, so they must be unique and consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arguments,
    ::testing::Values(
        TArgumentCase{"QuoteInTheSource",
                      {"vic\"t\"im.ini", "out.ini"},
                      {"victim.ini"},
                      {},
                      1,
                      QuoteRefused(1, "vic\"t\"im.ini")},
        TArgumentCase{"QuoteInTheDestination",
                      {"source.ini", "vic\"t\"im.ini"},
                      {"victim.ini"},
                      {},
                      1,
                      QuoteRefused(2, "vic\"t\"im.ini")},
        TArgumentCase{
            "QuoteInTheTemplate",
            {"--SortSections=template", "--template=\"victim.ini\"", "source.ini", "out.ini"},
            {"victim.ini"},
            {},
            1,
            QuoteRefused(2, "--template=\"victim.ini\"")},
        TArgumentCase{"NotUtf8InTheDestination",
                      {"source.ini", "victim\xe9.ini"},
                      {"victim\xef\xbf\xbd.ini"},
                      {},
                      1,
                      NotUtf8Refused(2, "victim\\xE9.ini")},
        TArgumentCase{"NotUtf8InTheSource",
                      {"caf\xe9.ini", "out.ini"},
                      {},
                      {"caf\xef\xbf\xbd.ini"},
                      1,
                      NotUtf8Refused(1, "caf\\xE9.ini")},
        TArgumentCase{"EmptySource",
                      {"", "victim.ini"},
                      {"victim.ini"},
                      {},
                      1,
                      QStringLiteral("Exception: Cannot open file \"\". No such file or directory "
                                     "(EFOpenError)\n")},
        TArgumentCase{"EmptyDestination",
                      {"source.ini", ""},
                      {},
                      {},
                      1,
                      QStringLiteral("Exception: Cannot create file \"\". No such file or "
                                     "directory (EFCreateError)\n")},
        TArgumentCase{"EmptyBetweenSourceAndDestination",
                      {"source.ini", "", "victim.ini"},
                      {"victim.ini"},
                      {},
                      1,
                      QStringLiteral("There are too many parameters."),
                      {},
                      QStringLiteral("source.ini \"\" victim.ini")},
        TArgumentCase{"EndOfOptionsBeforeAFileNamedLikeAnOption",
                      {"--", "-x.ini", "out.ini"},
                      {},
                      {"-x.ini"},
                      0,
                      {},
                      "out.ini"},
        TArgumentCase{"AfterTheEndOfOptionsOptionsAreFileNames",
                      {"--", "--help", "--startuplog=victim.ini"},
                      {"victim.ini"},
                      {"--help"},
                      0,
                      {},
                      "--startuplog=victim.ini"},
        TArgumentCase{"StartupLogSwitchInsideAFileName",
                      {"notes--startuplog=victim.ini", "out.ini"},
                      {"victim.ini"},
                      {"notes--startuplog=victim.ini"},
                      0,
                      {},
                      "out.ini"},
        TArgumentCase{"StartupLogToAFullDevice",
                      {"--StartupLog=/dev/full", "source.ini", "out.ini"},
                      {},
                      {},
                      0,
                      QStringLiteral("Cannot write to the log file \"/dev/full\": No space left on "
                                     "device. The log ends here; the program goes on.\n"),
                      "out.ini"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A copy of the program with a catalog beside it, for a language that no
// carried catalog answers.
class CatalogBesideACopy : public ::testing::Test {
protected:
    void SetUp() override {
        // The program finds its folder by its real path.
        FFolder = QFileInfo(FDir.Path()).canonicalFilePath();
        // QFile::copy takes the permissions along, so the copy can be executed. It refuses to
        // overwrite, which is no obstacle here because each test has a new folder.
        FSetup.Executable = FFolder + QStringLiteral("/jxDovUvavOdovaveva");
        ASSERT_TRUE(QFile::copy(Program, FSetup.Executable));
        FSetup.WorkingDir = FDir.Path();
        FSetup.RuntimeDir = FDir.Path();
        // The locale names language and country, while WriteCatalog stores under the language
        // alone (nl), so the tests also depend on that folder being found for nl_NL.
        FSetup.Lang = QStringLiteral("nl_NL.UTF-8");
        FSource = FixturePath(QStringLiteral("e2e/source.ini"));
        FDest = FDir.File(QStringLiteral("out.ini"));
    }
    // The callers pass entries as a msgid followed by its translation. Calling this again within a
    // test replaces the catalog, as mkpath also succeeds when the folders exist. FCatalog is built
    // from the canonical folder because the program's message quotes that path.
    void WriteCatalog(const QStringList& entries, const QString& charset) {
        FCatalog = FFolder + QStringLiteral("/locale/nl/LC_MESSAGES/jxkit.mo");
        QDir().mkpath(QFileInfo(FCatalog).absolutePath());
        WriteBytes(FCatalog, CompilePo(PoText(entries, charset)));
    }

    TempDir FDir;
    QString FFolder;
    TRunSetup FSetup;
    QString FSource;
    QString FDest;
    QString FCatalog;
};

TEST_F(CatalogBesideACopy, WhoseOneLetterAnswerHasTwoLettersEndsTheStartWithOne) {
    // Each pass has a catalog with just one of the two answers, so the message must name that one.
    // With "Y(es)" translated as "Ja" it reads "Y" ("Ja"): the English letter, not the msgid.
    for (const auto& [msgid, letter, english] :
         {std::tuple{"Y(es)", "Ja", "Y"}, std::tuple{"N(o)", "Nee", "N"}}) {
        SCOPED_TRACE(msgid);
        WriteCatalog({QLatin1String(msgid), QLatin1String(letter)}, QStringLiteral("UTF-8"));
        const TRun run = RunProgram({FSource, FDest}, FSetup);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QString());
        EXPECT_EQ(run.Err, QStringLiteral("Exception: Translator error: One letter translation for "
                                          "\"%1\" (\"%2\") is not a single letter. "
                                          "(u_jxConvertUtils, line 47) (EAssertionFailed)\n")
                               .arg(QLatin1String(english), QLatin1String(letter)));
        // The start ends before anything is written, which also leaves the destination absent for
        // the second pass.
        EXPECT_FALSE(QFileInfo::exists(FDest));
    }
}

TEST_F(CatalogBesideACopy, NotInUtf8IsReportedAndTheRunGoesOnUntranslated) {
    // The letter itself is valid here; only the declared charset is wrong. Unlike a bad letter,
    // this costs the translations but not the run: exit code 0, a message, and the usual output.
    WriteCatalog({QStringLiteral("Y(es)"), QStringLiteral("J")}, QStringLiteral("ISO-8859-1"));
    const TRun run = RunProgram({FSource, FDest}, FSetup);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Err, QStringLiteral("Localization problem: The translation for the language code "
                                      "nl_NL (in ") +
                           FCatalog +
                           QStringLiteral(") does not have charset=utf-8 in its Content-Type. "
                                          "Translations are turned off.\n"));
    EXPECT_EQ(ReadBytes(FDest), Expected());
}

} // namespace
