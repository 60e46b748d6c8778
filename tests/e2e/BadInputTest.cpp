// The batch program given inputs it cannot format, and inputs at the edges it
// must format as usual. A failed run ends with 1 and one message that names the
// file, and leaves the destination exactly as it found it.
#include "tests/e2e/ProgramRun.h"
#include "tests/support/TestSupport.h"

#include <QByteArrayView>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Placeholders in the arguments and messages of the rows:
//   {dir}  the run's own folder, also its working folder (canonical path)
//   {out}  the destination inside it
//   {e2e}  tests/fixtures/e2e, {bad} tests/fixtures/e2e/bad
const QByteArray OldDestinationBytes = "[Old]\r\nkept=1\r\n";

// Where a row's destination lies and what is there before the run.
enum TDestination {
    dFile,          // {dir}/out.ini; run without it, then again with it holding bytes
    dFolder,        // {dir}/out.ini is a folder that holds a file
    dMissingFolder, // {dir}/missing/out.ini: the folder does not exist
    dInPlace,       // {dir}/out.ini is the source too and holds {bad}/header-source.ini
};

// How the failure is reported on standard error.
enum TReport {
    rException, // the one line of the message, as written in the row
    rUsage,     // the message, the command line and the usage
};

struct TBadInput {
    const char* Name;
    QStringList Arguments;
    QString Message;
    TReport Report = rException;
    TDestination Destination = dFile;
};

// The run's folder: every file and folder in it with its bytes, so that a
// touched destination or a temporary file left behind shows as a difference.
QMap<QString, QByteArray> Snapshot(const QString& dir) {
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(dir).relativeFilePath(info.filePath());
        entries.insert(name, info.isDir() ? QByteArray("<folder>") : ReadBytes(info.filePath()));
    }
    return entries;
}

void PrintTo(const TBadInput& row, std::ostream* os) {
    *os << row.Name;
}

std::string Names(const QMap<QString, QByteArray>& entries) {
    return entries.keys().join(QStringLiteral(", ")).toStdString();
}

class BadInputs : public ::testing::TestWithParam<TBadInput> {
protected:
    // Runs the row once in a folder of its own, the destination prepared as given.
    void RunRow(bool destinationExists) {
        const TDestination destination = GetParam().Destination;
        TempDir folder;
        TempDir runtime;
        const QString dir = QFileInfo(folder.Path()).canonicalFilePath();
        const QString out = destination == dMissingFolder ? dir + QStringLiteral("/missing/out.ini")
                                                          : dir + QStringLiteral("/out.ini");
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("{out}"), out)
                .replace(QStringLiteral("{dir}"), dir)
                .replace(QStringLiteral("{bad}"), FixturePath(QStringLiteral("e2e/bad")))
                .replace(QStringLiteral("{e2e}"), FixturePath(QStringLiteral("e2e")));
        };
        if (destination == dFolder) {
            ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("out.ini")));
            WriteBytes(out + QStringLiteral("/kept.ini"), OldDestinationBytes);
        } else if (destination == dInPlace) {
            WriteBytes(out, ReadBytes(expand(QStringLiteral("{bad}/header-source.ini"))));
        } else if (destinationExists) {
            WriteBytes(out, OldDestinationBytes);
        }
        QStringList arguments;
        for (const QString& argument : GetParam().Arguments)
            arguments.append(expand(argument));
        const QString message = expand(GetParam().Message);
        const QString expected = GetParam().Report == rUsage
                                     ? CommandLineErrorText(message, arguments)
                                     : message + u'\n';
        const QMap<QString, QByteArray> before = Snapshot(dir);

        const TRun run = RunProgram(arguments, dir, runtime.Path());

        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_EQ(run.Out, QString());
        EXPECT_EQ(run.Err, expected);
        const QMap<QString, QByteArray> after = Snapshot(dir);
        EXPECT_TRUE(after == before) << "before: " << Names(before) << "\nafter: " << Names(after);
    }
};

TEST_P(BadInputs, EndWithOneAndAMessageNamingTheFileAndLeaveTheDestinationAlone) {
    if (GetParam().Destination != dFile) {
        RunRow(false);
        return;
    }
    {
        SCOPED_TRACE("no destination before the run");
        RunRow(false);
    }
    SCOPED_TRACE("a destination with bytes before the run");
    RunRow(true);
}

const QString Source = QStringLiteral("{e2e}/source.ini");

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputs,
    ::testing::Values(
        // Headers that do not end in "]"
        TBadInput{"HeaderInTheSource",
                  {QStringLiteral("{bad}/header-source.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: String \"[Paths] ; where\" does not end in \"]\" "
                                 "(u_jxIniSections, line 56), in file "
                                 "\"{bad}/header-source.ini\" at line 4 (EAssertionFailed)")},
        TBadInput{"HeaderInTheTemplate",
                  {QStringLiteral("--SortSections=template"),
                   QStringLiteral("--template={bad}/header-template.ini"), Source,
                   QStringLiteral("{out}")},
                  QStringLiteral("Exception: String \"[Paths\" does not end in \"]\" "
                                 "(u_jxIniSections, line 56), in file "
                                 "\"{bad}/header-template.ini\" at line 4 (EAssertionFailed)")},
        TBadInput{"HeaderInASourceFormattedInPlace",
                  {QStringLiteral("{out}"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: String \"[Paths] ; where\" does not end in \"]\" "
                                 "(u_jxIniSections, line 56), in file \"{out}\" at line 4 "
                                 "(EAssertionFailed)"),
                  rException,
                  dInPlace},
        // Text that cannot be read as it claims to be
        TBadInput{"NulInTheSource",
                  {QStringLiteral("{bad}/nul.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/nul.ini\" contains NUL characters "
                                 "(line 3) and may be UTF-16 without a byte-order mark. "
                                 "(EEncodingError)")},
        TBadInput{"NulInTheTemplate",
                  {QStringLiteral("--template={bad}/nul.ini"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/nul.ini\" contains NUL characters "
                                 "(line 3) and may be UTF-16 without a byte-order mark. "
                                 "(EEncodingError)")},
        TBadInput{"Utf16WithoutMark",
                  {QStringLiteral("{bad}/utf16le-without-mark.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf16le-without-mark.ini\" contains "
                                 "NUL characters (line 1) and may be UTF-16 without a "
                                 "byte-order mark. (EEncodingError)")},
        TBadInput{"NulBehindAUtf8Mark",
                  {QStringLiteral("{bad}/utf8-mark-nul.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf8-mark-nul.ini\" contains a NUL "
                                 "character (line 2). (EEncodingError)")},
        TBadInput{"Utf8MarkOverAnInvalidByte",
                  {QStringLiteral("{bad}/utf8-invalid-byte.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf8-invalid-byte.ini\" is marked as "
                                 "UTF-8 but is not valid UTF-8 (line 3). (EEncodingError)")},
        TBadInput{"Utf8MarkOverASequenceCutOffAtTheEnd",
                  {QStringLiteral("{bad}/utf8-truncated.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf8-truncated.ini\" is marked as "
                                 "UTF-8 but is not valid UTF-8 (line 2). (EEncodingError)")},
        TBadInput{"Utf8MarkOverAnOverlongSequence",
                  {QStringLiteral("{bad}/utf8-overlong.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf8-overlong.ini\" is marked as "
                                 "UTF-8 but is not valid UTF-8 (line 4). (EEncodingError)")},
        TBadInput{"Utf16MarkOverAnOddNumberOfBytes",
                  {QStringLiteral("{bad}/utf16le-odd-length.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: File \"{bad}/utf16le-odd-length.ini\" is marked as "
                                 "UTF-16 but is not valid UTF-16 (line 2). (EEncodingError)")},
        TBadInput{
            "Utf16BigEndianMarkOverAnUnpairedHighSurrogate",
            {QStringLiteral("{bad}/utf16be-unpaired-high-surrogate.ini"), QStringLiteral("{out}")},
            QStringLiteral("Exception: File \"{bad}/utf16be-unpaired-high-surrogate.ini\" "
                           "is marked as UTF-16 but is not valid UTF-16 (line 2). "
                           "(EEncodingError)")},
        TBadInput{
            "Utf16LittleEndianMarkOverAnUnpairedLowSurrogate",
            {QStringLiteral("{bad}/utf16le-unpaired-low-surrogate.ini"), QStringLiteral("{out}")},
            QStringLiteral("Exception: File \"{bad}/utf16le-unpaired-low-surrogate.ini\" "
                           "is marked as UTF-16 but is not valid UTF-16 (line 3). "
                           "(EEncodingError)")},
        // Files and folders that are not there or not files
        TBadInput{"MissingSourceGivenRelatively",
                  {QStringLiteral("missing.ini"), QStringLiteral("{out}")},
                  QStringLiteral("Exception: Cannot open file \"{dir}/missing.ini\". No such "
                                 "file or directory (EFOpenError)")},
        TBadInput{"MissingTemplate",
                  {QStringLiteral("--template={dir}/missing.ini"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Cannot open file \"{dir}/missing.ini\". No such "
                                 "file or directory (EFOpenError)")},
        TBadInput{"DestinationInAMissingFolder",
                  {Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Cannot create file \"{dir}/missing/out.ini\". No "
                                 "such file or directory (EFCreateError)"),
                  rException,
                  dMissingFolder},
        TBadInput{"DestinationIsAFolder",
                  {Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Cannot create file \"{dir}/out.ini\". Is a "
                                 "directory (EFCreateError)"),
                  rException,
                  dFolder},
        TBadInput{
            "SourceIsAFolder",
            {QStringLiteral("{bad}"), QStringLiteral("{out}")},
            QStringLiteral("Exception: Cannot open file \"{bad}\". Is a directory (EFOpenError)")},
        TBadInput{
            "TemplateIsAFolder",
            {QStringLiteral("--template={bad}"), Source, QStringLiteral("{out}")},
            QStringLiteral("Exception: Cannot open file \"{bad}\". Is a directory (EFOpenError)")},
        // Command lines
        TBadInput{"UnknownOption",
                  {QStringLiteral("--verbose"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Option verbose is unknown"),
                  rUsage},
        TBadInput{"TemplateWithoutValue",
                  {QStringLiteral("--template"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Option template requires a value."),
                  rUsage},
        TBadInput{"TemplateWithAnEmptyValue",
                  {QStringLiteral("--template="), Source, QStringLiteral("{out}")},
                  QStringLiteral("Option template requires a value."),
                  rUsage},
        TBadInput{"InvalidSectionSortValue",
                  {QStringLiteral("--SortSections=none"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Invalid value \"none\" for option SortSections, must "
                                 "be one of \"no\", \"alpha\" or \"template\" "
                                 "(EInvalidSortValue)")},
        TBadInput{"InvalidItemSortValue",
                  {QStringLiteral("--SortItems=bogus"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Invalid value \"bogus\" for option SortItems, must "
                                 "be one of \"no\", \"alpha\" or \"template\" "
                                 "(EInvalidSortValue)")},
        TBadInput{"TooManyParameters",
                  {Source, QStringLiteral("{out}"), QStringLiteral("{dir}/third.ini")},
                  QStringLiteral("There are too many parameters."),
                  rUsage},
        TBadInput{"SectionsByTemplateWithoutTemplate",
                  {QStringLiteral("--SortSections=template"), Source, QStringLiteral("{out}")},
                  QStringLiteral("Exception: Nothing written to \"{out}\": sorting by template "
                                 "needs a template file (--template=<file>) (EMissingTemplate)")},
        TBadInput{"ItemsByTemplateWithoutTemplateToARelativeDestination",
                  {QStringLiteral("--SortItems=template"), Source, QStringLiteral("out.ini")},
                  QStringLiteral("Exception: Nothing written to \"{dir}/out.ini\": sorting by "
                                 "template needs a template file (--template=<file>) "
                                 "(EMissingTemplate)")}),
    [](const auto& info) { return std::string(info.param.Name); });

// Inputs at the edges that must be formatted as usual. The large ones are made
// at test time in the run's folder.

// Compares without printing megabytes when they differ.
void ExpectBytes(const QByteArray& written, const QByteArray& expected) {
    if (written == expected)
        return;
    qsizetype at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at])
        ++at;
    ADD_FAILURE() << "written " << written.size() << " bytes, expected " << expected.size()
                  << "; first difference at byte " << at;
}

QByteArray EmptySource() {
    return QByteArray();
}

void ExpectEmpty(const QByteArray& written) {
    ExpectBytes(written, QByteArray());
}

// Comment lines, lines without "=", blank lines, an indented bracket line and
// an entry line: without a header all of them are one comment block, which
// is written as it stands, empty lines dropped.
QByteArray OnlyComments() {
    return "; one\r\n# two = 2\r\n// three\r\nfour\r\n\r\n   \r\n  [five]\r\nsix=6\n; seven";
}

void ExpectOnlyComments(const QByteArray& written) {
    ExpectBytes(
        written,
        "; one\r\n# two = 2\r\n// three\r\nfour\r\n   \r\n  [five]\r\nsix=6\r\n; seven\r\n");
}

// One line of 50 MiB, every byte but CR, LF and NUL in turn, after a header;
// the last line has no line break.
constexpr qsizetype LongLineSize = 50 * 1024 * 1024;

QByteArray LongLine() {
    QByteArray period;
    for (int c = 0x20; c <= 0xFF; ++c)
        period.append(char(c));
    for (int c = 0x01; c < 0x20; ++c) {
        if (c != '\r' && c != '\n')
            period.append(char(c));
    }
    const QByteArray line =
        "k=" + period.repeated(LongLineSize / period.size() + 1).left(LongLineSize - 2);
    return line;
}

QByteArray LongLineSource() {
    return "[s]\n" + LongLine();
}

void ExpectLongLine(const QByteArray& written) {
    ExpectBytes(written, "[s]\r\n" + LongLine() + "\r\n\r\n");
}

// 1,000,000 sections "[s]"; every thousandth has the items "b=<n>" and "a=<n>",
// where n is its number. Sections of one name are sorted among themselves in
// an order the rules do not make plain, so the output is checked block by
// block: each section with its items sorted and one empty line after it, each
// section exactly once.
constexpr int SectionCount = 1000000;
constexpr int ItemsEvery = 1000;

QByteArray ManySections() {
    QByteArray source;
    source.reserve(SectionCount * 4 + (SectionCount / ItemsEvery) * 20);
    for (int n = 0; n < SectionCount; ++n) {
        source.append("[s]\n");
        if (n % ItemsEvery == 0) {
            const QByteArray number = QByteArray::number(n);
            source.append("b=" + number + "\na=" + number + '\n');
        }
    }
    return source;
}

void ExpectManySections(const QByteArray& written) {
    const QByteArrayView empty("[s]\r\n\r\n");
    std::vector<bool> seen(SectionCount / ItemsEvery, false);
    int sections = 0;
    int withItems = 0;
    qsizetype at = 0;
    while (at < written.size()) {
        const QByteArrayView rest = QByteArrayView(written).sliced(at);
        ++sections;
        if (rest.startsWith(empty)) {
            at += empty.size();
            continue;
        }
        // "[s]\r\na=<n>\r\nb=<n>\r\n\r\n"
        const qsizetype end = rest.indexOf("\r\n\r\n");
        const QByteArrayView block = rest.first(end < 0 ? rest.size() : end + 4);
        const qsizetype cut = block.indexOf("\r\nb=");
        const QByteArrayView number = cut < 8 ? QByteArrayView() : block.sliced(7, cut - 7);
        bool ok = false;
        const int n = number.toInt(&ok);
        const QByteArray expected =
            "[s]\r\na=" + number.toByteArray() + "\r\nb=" + number.toByteArray() + "\r\n\r\n";
        if (!ok || block != expected || n % ItemsEvery != 0 || n < 0 || n >= SectionCount ||
            seen[n / ItemsEvery]) {
            ADD_FAILURE()
                << "unexpected block at byte " << at << ": "
                << block.first(qMin<qsizetype>(block.size(), 60)).toByteArray().toStdString();
            return;
        }
        seen[n / ItemsEvery] = true;
        ++withItems;
        at += block.size();
    }
    EXPECT_EQ(sections, SectionCount);
    EXPECT_EQ(withItems, SectionCount / ItemsEvery);
}

struct TEdgeInput {
    const char* Name;
    QByteArray (*Source)();
    void (*Check)(const QByteArray& written);
};

void PrintTo(const TEdgeInput& row, std::ostream* os) {
    *os << row.Name;
}

class EdgeInputs : public ::testing::TestWithParam<TEdgeInput> {};

TEST_P(EdgeInputs, AreFormattedByTheRulesAndEndWithZero) {
    TempDir folder;
    TempDir runtime;
    const QString source = folder.Write(QStringLiteral("source.ini"), GetParam().Source());
    const QString dest = folder.File(QStringLiteral("out.ini"));

    const TRun run = RunProgram({source, dest}, folder.Path(), runtime.Path());

    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString());
    EXPECT_EQ(run.Err, QString());
    ASSERT_TRUE(QFileInfo(dest).isFile());
    GetParam().Check(ReadBytes(dest));
    // Nothing left beside the destination.
    EXPECT_EQ(Snapshot(folder.Path()).keys(),
              (QStringList{QStringLiteral("out.ini"), QStringLiteral("source.ini")}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EdgeInputs,
    ::testing::Values(TEdgeInput{"EmptySource", EmptySource, ExpectEmpty},
                      TEdgeInput{"OnlyComments", OnlyComments, ExpectOnlyComments},
                      TEdgeInput{"OneLineOf50MiB", LongLineSource, ExpectLongLine},
                      TEdgeInput{"MillionSectionsOfOneName", ManySections, ExpectManySections}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
