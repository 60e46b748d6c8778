/*
 * Checks how a list of arguments is joined into one command line and how it is divided into
 * options and parameters. BuildCommandLine and TProcessArguments are tested on plain lists, while
 * SetProcessCommandLine replaces process-wide state that ProcessCommandLine and ProcessArguments
 * read back. That state outlives a test, so the test of the defaults depends on running before
 * those that set it. The last tests cover arguments that are refused, which leave an empty command
 * line and a reason behind.
 */
#include "platform/os/CommandLine.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Runs first: nothing has been set yet.
TEST(CommandLine, DefaultsToTheStartArguments) {
    // Building the expected start with the same function gives it the same quoting, should the
    // path of the test program contain a blank.
    const QString programName = BuildCommandLine({QCoreApplication::arguments().value(0)});
    EXPECT_FALSE(programName.isEmpty());
    // Only the start is compared, since the test program may itself have been given further
    // arguments.
    EXPECT_TRUE(ProcessCommandLine().startsWith(programName)) << ProcessCommandLine().toStdString();
}

struct JoinCase {
    QStringList arguments;
    QString commandLine;
};

// In "--name=value" only the value is quoted, but the whole argument is when the name is empty or
// itself holds a blank. A tab does not call for quotes; an empty argument does, or it would
// vanish.
TEST(CommandLine, BuildQuotesArgumentsWithBlanks) {
    // A leading "--" is not written out; the parameters behind it are quoted instead, which keeps
    // "-x.ini" from looking like an option. After the first parameter "--" is an ordinary argument
    // and stays. The value of a short option is quoted if it contains a dash. Where "--" or "-"
    // follows a short option directly, two blanks separate the option from the quoted parameter.
    const std::vector<JoinCase> cases = {
        {{}, ""},
        {{"prog"}, "prog"},
        {{"prog", "src.ini", "dst.ini"}, "prog src.ini dst.ini"},
        {{"/opt/my tool/prog", "-h"}, "\"/opt/my tool/prog\" -h"},
        {{"prog", "My File.ini"}, "prog \"My File.ini\""},
        {{"prog", "--template=My File.ini"}, "prog --template=\"My File.ini\""},
        {{"prog", "--template=plain.ini"}, "prog --template=plain.ini"},
        {{"prog", "--bad name=x"}, "prog \"--bad name=x\""},
        {{"prog", "--=a b"}, "prog \"--=a b\""},
        {{"prog", "-x", "a b"}, "prog -x \"a b\""},
        {{"prog", "tab\there"}, "prog tab\there"},
        {{"prog", "", "out.ini"}, "prog \"\" out.ini"},
        {{""}, "\"\""},
        {{"prog", "--", "-x.ini", "b"}, "prog \"-x.ini\" \"b\""},
        {{"prog", "a", "--", "b"}, "prog a -- b"},
        {{"prog", "-"}, "prog \"-\""},
        {{"prog", "-x", "my-file.ini"}, "prog -x \"my-file.ini\""},
        {{"prog", "-x", "plain.ini"}, "prog -x plain.ini"},
        {{"prog", "-h", "--", "a"}, "prog -h  \"a\""},
        {{"prog", "-h", "-"}, "prog -h  \"-\""},
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(BuildCommandLine(c.arguments), c.commandLine)
            << c.arguments.join('|').toStdString();
}

TEST(CommandLine, SetFromArgv) {
    const char* argv[] = {"prog", "--SortSections=template", "a b.ini", nullptr};
    // The count leaves out the closing null pointer, as the one passed to main does.
    SetProcessCommandLine(3, argv);
    EXPECT_EQ(ProcessCommandLine(), "prog --SortSections=template \"a b.ini\"");
    // The overload for a finished text stores it as it is: "x y" gains no quotes.
    SetProcessCommandLine(QStringLiteral("x y"));
    EXPECT_EQ(ProcessCommandLine(), "x y");
}

TEST(CommandLine, SetFromArgvDecodesNonAscii) {
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape before it.
    const char* argv[] = {"prog", "Gr\xc3\xbc\xc3\x9f"
                                  "e.ini"};
    SetProcessCommandLine(2, argv);
    EXPECT_EQ(ProcessCommandLine(), QString::fromUtf8("prog Grüße.ini"));
}

struct RoleCase {
    QStringList arguments;
    QStringList options;
    QStringList parameters;
};

// Options are read up to "--", the first parameter or a short option's value.
TEST(CommandLine, TellsOptionsFromParameters) {
    // The argument after a short option is its value and shows up in neither list: "-h", "a.ini",
    // "b.ini" leaves only "b.ini" as a parameter. An argument such as "-y" is not taken as a value
    // but is an option itself, so in "-x", "-y", "a" the "a" belongs to "-y". A malformed option,
    // an empty argument or "-" counts as the first parameter and ends the options.
    const std::vector<RoleCase> cases = {
        {{"prog"}, {}, {}},
        {{"prog", "--SortItems=no", "-h", "a.ini", "b.ini"}, {"--SortItems=no", "-h"}, {"b.ini"}},
        {{"prog", "--SortItems=no", "a.ini", "--help"}, {"--SortItems=no"}, {"a.ini", "--help"}},
        {{"prog", "--StartupLog=my log.txt", "a"}, {"--StartupLog=my log.txt"}, {"a"}},
        {{"prog", "--", "--StartupLog=x", "-"}, {}, {"--StartupLog=x", "-"}},
        {{"prog", "-", "--help"}, {}, {"-", "--help"}},
        {{"prog", "-x", "value", "--help"}, {"-x"}, {"--help"}},
        {{"prog", "-x", "-y", "a"}, {"-x", "-y"}, {}},
        {{"prog", "--bad name=x", "--help"}, {}, {"--bad name=x", "--help"}},
        {{"prog", "", "--help"}, {}, {"", "--help"}},
    };
    for (const RoleCase& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        const TProcessArguments arguments(c.arguments);
        EXPECT_EQ(arguments.Options(), c.options);
        EXPECT_EQ(arguments.Parameters(), c.parameters);
        EXPECT_FALSE(arguments.Unfit());
    }
}

// The index counts from the program name at 0. The printable form shows undecodable bytes as \x
// and two hex digits.
struct UnfitCase {
    std::vector<const char*> argv;
    int index;
    TUnfitArgument::TReason reason;
    QString printable;
};

// GoogleTest finds this overload by argument lookup and uses it for the trace text below.
void PrintTo(const UnfitCase& c, std::ostream* os) {
    for (const char* argument : c.argv)
        *os << argument << '|';
}

// Such an argument would name another file than the one given: a quote the
// tokenizer drops, bytes that decode to U+FFFD.
TEST(CommandLine, RefusesArgumentsItCannotCarry) {
    // Besides stray bytes, the cases hold an overlong form (C0 AF) and an encoded surrogate (ED A0
    // 80), both invalid in UTF-8. Control characters are escaped too, while a valid "é" stays
    // readable. A quote is refused even in the program name.
    const std::vector<UnfitCase> cases = {
        {{"prog", "vic\"t\"im.ini", "out.ini"}, 1, TUnfitArgument::urDoubleQuote, "vic\"t\"im.ini"},
        {{"prog", "a.ini", "out\".ini"}, 2, TUnfitArgument::urDoubleQuote, "out\".ini"},
        {{"/opt/a\"b/prog"}, 0, TUnfitArgument::urDoubleQuote, "/opt/a\"b/prog"},
        {{"prog", "caf\xe9.ini"}, 1, TUnfitArgument::urNotUtf8, "caf\\xE9.ini"},
        {{"prog", "ok", "\xc0\xaf"}, 2, TUnfitArgument::urNotUtf8, "\\xC0\\xAF"},
        {{"prog", "\xed\xa0\x80.ini"}, 1, TUnfitArgument::urNotUtf8, "\\xED\\xA0\\x80.ini"},
        {{"prog", "--template=\xff\n\xc3\xa9"},
         1,
         TUnfitArgument::urNotUtf8,
         "--template=\\xFF\\x0A\u00e9"},
        {{"prog", "\x1b[31m\xe9"}, 1, TUnfitArgument::urNotUtf8, "\\x1B[31m\\xE9"},
    };
    for (const UnfitCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        SetProcessCommandLine(int(c.argv.size()), c.argv.data());
        const std::optional<TUnfitArgument>& unfit = ProcessArguments().Unfit();
        ASSERT_TRUE(unfit);
        EXPECT_EQ(unfit->Index, c.index);
        EXPECT_EQ(unfit->Reason, c.reason);
        EXPECT_EQ(unfit->Printable, c.printable);
        // A refusal replaces what the previous case or test had set; no part of the refused
        // arguments is kept.
        EXPECT_EQ(ProcessCommandLine(), QString());
        EXPECT_TRUE(ProcessArguments().Parameters().isEmpty());
    }
}

// The program name names no file: it is shown, never opened.
TEST(CommandLine, AcceptsAnyProgramNameAndFourByteCharacters) {
    // The stray byte E9 is accepted in argument 0 only. The four bytes of the second argument are
    // U+1F600, which takes two UTF-16 units in a QString.
    const char* argv[] = {"/opt/caf\xe9/prog", "\xf0\x9f\x98\x80.ini"};
    SetProcessCommandLine(2, argv);
    EXPECT_FALSE(ProcessArguments().Unfit());
    EXPECT_EQ(ProcessArguments().Parameters(), QStringList{QString::fromUtf8("\U0001F600.ini")});
}

} // namespace
