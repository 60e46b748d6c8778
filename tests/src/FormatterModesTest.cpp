/*
 * Checks what is read from a command line before the option parser runs, and how a LineBreaks
 * value becomes a mode. Tables give each accepted input with its expected answer, and the tests
 * compare them through two functions for the command line and one for the value. Rejected values
 * are expected to raise EInvalidLineBreaks with the value quoted in its message.
 */
#include "src/u_FormatterModes.h"

#include <gtest/gtest.h>

namespace {

struct TCommandLineCase {
    const char* CommandLine;
    bool TakesFileList;
    bool ShowsNoWindow;
};

class CommandLines : public ::testing::TestWithParam<TCommandLineCase> {};

// The modes are found where the parser finds options, before it runs.
TEST_P(CommandLines, TellTheModesAmongTheirOptions) {
    const QString line = QLatin1String(GetParam().CommandLine);
    EXPECT_EQ(CommandLineTakesFileList(line), GetParam().TakesFileList);
    EXPECT_EQ(CommandLineShowsNoWindow(line), GetParam().ShowsNoWindow);
}

// Option names match in any case and with a value attached, but only whole, so --checks is none.
// Another option such as --SortItems=no does not stop the search, while the parameter a.ini does.
// The row with --version shows that the two answers can differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLines,
    ::testing::Values(TCommandLineCase{"prog a.ini b.ini", false, false},
                      TCommandLineCase{"prog --check a.ini b.ini c.ini", true, true},
                      TCommandLineCase{"prog --DIFF a.ini", true, true},
                      TCommandLineCase{"prog --SortItems=no --InPlace a.ini", true, true},
                      TCommandLineCase{"prog --check=1 a.ini", true, true},
                      TCommandLineCase{"prog --version", false, true},
                      // After a parameter every token is a parameter.
                      TCommandLineCase{"prog a.ini --check", false, false},
                      TCommandLineCase{"prog --template=--check a.ini", false, false},
                      TCommandLineCase{"prog --checks a.ini", false, false},
                      // The parser refuses it and says so itself.
                      TCommandLineCase{"prog --check \"a.ini", false, false}));

struct TLineBreaksCase {
    const char* Value;
    TLineBreakMode Mode;
};

class LineBreaksValues : public ::testing::TestWithParam<TLineBreaksCase> {};

TEST_P(LineBreaksValues, IgnoreTheCaseOfAsciiLetters) {
    EXPECT_EQ(LineBreaksValue(QLatin1String(GetParam().Value)), GetParam().Mode);
}

INSTANTIATE_TEST_SUITE_P(
    Values, LineBreaksValues,
    ::testing::Values(TLineBreaksCase{"crlf", lbmCrLf}, TLineBreaksCase{"CRLF", lbmCrLf},
                      TLineBreaksCase{"lf", lbmLf}, TLineBreaksCase{"Lf", lbmLf},
                      TLineBreaksCase{"source", lbmSource}, TLineBreaksCase{"SOURCE", lbmSource}));

TEST(LineBreaksValue, AnyOtherValueIsNamedInTheError) {
    // Values with a blank before or after are refused and not trimmed, and an empty value does not
    // stand for a default.
    for (const char* value : {"", "cr", "unix", " lf", "crlf "}) {
        try {
            LineBreaksValue(QLatin1String(value));
            // Reached when the call returned a mode instead of raising.
            ADD_FAILURE() << value;
        } catch (const EInvalidLineBreaks& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid value \"") + QLatin1String(value) +
                                       QStringLiteral("\" for option LineBreaks, must be one of "
                                                      "\"crlf\", \"lf\" or \"source\""));
        }
    }
}

} // namespace
