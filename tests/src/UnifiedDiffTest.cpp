/*
 * Checks the text UnifiedDiff makes in two independent ways. Every case of the table runs through
 * both parameterised tests: the output is compared with hunks written out by hand, and it is also
 * fed to the patch program, which has to turn a file with the old bytes into the new ones. A wrong
 * expectation in the table therefore cannot hide a diff that does not apply. Two plain tests cover
 * what the table leaves out: equal input, and the names in the header.
 */
#include "src/u_UnifiedDiff.h"

#include "tests/support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct TDiffCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char* Name;
    QByteArray Before;
    QByteArray After;
    QByteArray Hunks; // what follows the two header lines
};

class UnifiedDiffs : public ::testing::TestWithParam<TDiffCase> {
protected:
    QByteArray Diff() const { return UnifiedDiff(GetParam().Before, GetParam().After, "x", "x"); }
};

TEST_P(UnifiedDiffs, HaveTheHunksDiffWrites) {
    EXPECT_EQ(Diff(), QByteArray("--- x\n+++ x\n") + GetParam().Hunks);
}

TEST_P(UnifiedDiffs, TurnTheOldBytesIntoTheNewWithPatch) {
    const QString patch = QStandardPaths::findExecutable(QStringLiteral("patch"));
    // A machine without patch fails here instead of passing with half of the checks left out.
    ASSERT_FALSE(patch.isEmpty()) << "patch is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    const QString file = dir.Write(QStringLiteral("x"), GetParam().Before);
    QProcess process;
    process.setWorkingDirectory(dir.Path());
    // The file is named as an argument, so patch need not work out its target from the header
    // lines.
    process.start(patch, {QStringLiteral("--quiet"), QStringLiteral("--posix"), file});
    process.write(Diff());
    // Ends the input of patch; without it patch would go on waiting for more until the time limit
    // below.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAll().toStdString();
    EXPECT_EQ(ReadBytes(file), GetParam().After);
}

// Ten lines "1" to "10", each with LF.
QByteArray Numbers(std::initializer_list<int> skipped = {}, const QByteArray& replacement = {}) {
    // A listed number gives way to the replacement, once for each number: Numbers({1, 8}, "x\n")
    // has "x" as its first and eighth line. With the default replacement the listed lines would
    // vanish.
    QByteArray text;
    for (int i = 1; i <= 10; ++i) {
        if (std::find(skipped.begin(), skipped.end(), i) != skipped.end())
            text += replacement;
        else
            text += QByteArray::number(i) + '\n';
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnifiedDiffs,
    ::testing::Values(
        TDiffCase{"OneLineWithThreeOfContext", Numbers(), Numbers({5}, "five\n"),
                  "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
        TDiffCase{"SixLinesBetweenChangesMakeOneHunk", Numbers(), Numbers({1, 8}, "x\n"),
                  "@@ -1,10 +1,10 @@\n-1\n+x\n 2\n 3\n 4\n 5\n 6\n 7\n-8\n+x\n 9\n 10\n"},
        TDiffCase{"SevenLinesBetweenChangesMakeTwoHunks", Numbers(), Numbers({1, 9}, "x\n"),
                  "@@ -1,4 +1,4 @@\n-1\n+x\n 2\n 3\n 4\n@@ -6,5 +6,5 @@\n 6\n 7\n 8\n-9\n+x\n"
                  " 10\n"},
        TDiffCase{"RangesOfOneLineLeaveOutTheCount", "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
        TDiffCase{"EverythingRemoved", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
        TDiffCase{"EverythingAdded", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        TDiffCase{"LinesInsertedAfterTheContext", "1\n2\n3\n4\n", "1\n2\n3\n4\nnew\n",
                  "@@ -2,3 +2,4 @@\n 2\n 3\n 4\n+new\n"},
        TDiffCase{"DeletionsComeBeforeAdditions", "a\nb\nc\n", "x\ny\nc\n",
                  "@@ -1,3 +1,3 @@\n-a\n-b\n+x\n+y\n c\n"},
        TDiffCase{"ALastLineWithoutBreak", "a\nb", "a\nb\n",
                  "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        TDiffCase{"ANewLastLineWithoutBreak", "a\n", "a\nb",
                  "@@ -1 +1,2 @@\n a\n+b\n\\ No newline at end of file\n"},
        TDiffCase{"CarriageReturnsArePartOfTheLines", "a\nb\n", "a\r\nb\n",
                  "@@ -1,2 +1,2 @@\n-a\n+a\r\n b\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(UnifiedDiff, OfTheSameBytesIsEmpty) {
    // Equal bytes give no output at all, not even the two header lines, also where the last line
    // has no break.
    EXPECT_EQ(UnifiedDiff("a\r\nb", "a\r\nb", "x", "x"), QByteArray());
    EXPECT_EQ(UnifiedDiff("", "", "x", "x"), QByteArray());
}

TEST(UnifiedDiff, NamesBothFilesInTheHeader) {
    EXPECT_TRUE(
        UnifiedDiff("a\n", "b\n", "old name.ini", "-").startsWith("--- old name.ini\n+++ -\n"));
}

} // namespace
