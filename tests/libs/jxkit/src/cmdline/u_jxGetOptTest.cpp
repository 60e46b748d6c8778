/*
 * Checks TGetOpt by registering options and parameter slots, parsing a command line and then
 * asking which of them were found. Most tests start from the parser MakeGetOpt builds, or register
 * a few names of their own where slot counts or duplicates matter. ParseError turns a thrown
 * Exception into its message and class name, so that the table of ParseCase rows can treat success
 * and failure alike. The queries run after failed parses too, because what was found before the
 * error remains readable. The last tests feed a megabyte of generated characters to the parser and
 * to TCmdLineParser.
 */
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "tests/support/TestSupport.h"

#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <ostream>

namespace {

// Padding is given as a number so that the column sum can be checked: at width 20, "-H" plus 15
// blanks plus the three characters of " : " make 20.
QString Blanks(int n) {
    return QString(n, u' ');
}

// The options and parameters of the formatter and its frame.
std::unique_ptr<TGetOpt> MakeGetOpt() {
    auto getOpt = std::make_unique<TGetOpt>("prog");
    getOpt->RegisterHelpOptions();
    getOpt->RegisterOption("StartupLog", "Write a startup log to the given file.", true);
    getOpt->RegisterOption("SortSections", "Sort sections: none, alpha or template.", true);
    getOpt->RegisterOption("SortItems", "Sort items: none, alpha or template.", true);
    getOpt->RegisterOption("template", "Template file.", true);
    // Each slot takes at most one parameter and may stay empty, so "prog" alone parses and a third
    // parameter is one too many.
    getOpt->RegisterParam("SrcFile", "The file to format.", 0, 1);
    getOpt->RegisterParam("DestFile", "The file to write.", 0, 1);
    return getOpt;
}

// An empty result stands for success, and className is then left as it was. Catching by reference
// to the base class keeps the thrown object whole, so ClassName still gives the derived name, such
// as EOptionValue. Anything that is not an Exception passes through and fails the calling test.
QString ParseError(TGetOpt& getOpt, const QString& cmdLine, QString* className = nullptr) {
    try {
        getOpt.Parse(cmdLine);
    } catch (const Exception& e) {
        if (className != nullptr)
            *className = e.ClassName();
        return e.Message();
    }
    return {};
}

TEST(GetOpt, DescribesTheCommandLine) {
    const auto getOpt = MakeGetOpt();
    EXPECT_EQ(getOpt->ProgName(), "prog");
    EXPECT_EQ(getOpt->GetCmdLineDesc(), "[options] [SrcFile] [DestFile]");
    // The options come out sorted by name without regard to case, not in the order of
    // registration, and the aliases of one option stand on lines of their own with the description
    // after the last. The 20 columns include " : ", which leaves 17 for the name:
    // "--SortItems=value" fills them exactly, while the 20 characters of "--SortSections=value"
    // are neither cut nor padded and push the description to the right.
    EXPECT_EQ(getOpt->GetOptionHelp(20),
              "--help\r\n-?\r\n-h\r\n-H" + Blanks(15) + " : display parameter help\r\n" +
                  "--SortItems=value" + Blanks(0) + " : Sort items: none, alpha or template.\r\n" +
                  "--SortSections=value : Sort sections: none, alpha or template.\r\n" +
                  "--StartupLog=value : Write a startup log to the given file.\r\n" +
                  "--template=value" + Blanks(1) + " : Template file.");
    // Parameters keep their order of registration, since that order decides which slot is filled
    // first.
    EXPECT_EQ(getOpt->GetParamHelp(20), "SrcFile" + Blanks(10) + " : The file to format.\r\n" +
                                            "DestFile" + Blanks(9) + " : The file to write.");
}

TEST(GetOpt, SynopsisWithoutVisibleOptions) {
    TGetOpt getOpt("prog");
    EXPECT_EQ(getOpt.GetCmdLineDesc(), "");
    // A hidden option is missing from both the synopsis and the help text, yet it is parsed and
    // found like the others.
    getOpt.RegisterHiddenOption("secret", false);
    // A minimum of 1 prints the bare name, a minimum of 0 puts it in brackets. The -1 sets no
    // upper limit.
    getOpt.RegisterParam("Files", "D", 1, -1);
    getOpt.RegisterParam("More", "D", 0, 3);
    EXPECT_EQ(getOpt.GetCmdLineDesc(), "Files [More...]");
    EXPECT_EQ(getOpt.GetOptionHelp(20), "");
    EXPECT_NO_THROW(getOpt.Parse("prog --secret a"));
    EXPECT_TRUE(getOpt.OptionPassed("secret"));
}

TEST(GetOpt, EmptyProgramNameIsTheExecutablesName) {
    // The expected name is that of this test's own executable, so renaming the test program means
    // changing it here too.
    EXPECT_EQ(TGetOpt().ProgName(), "test_jxkit_getopt");
}

// A command line and what the queries say afterwards; an empty error means
// that parsing succeeds.
struct ParseCase {
    QString cmdLine;
    QString error;
    QString errorClass;
    // Runs after the parse whether it succeeded or failed; rows that have nothing to ask leave it
    // empty.
    std::function<void(TGetOpt&)> check;
};

const std::vector<ParseCase>& ParseCases() {
    static const std::vector<ParseCase> cases = {
        {"prog -h",
         {},
         {},
         [](TGetOpt& g) {
             EXPECT_TRUE(g.HelpOptionFound());
             // One -h answers for each alias of the option, since the names share one description.
             EXPECT_TRUE(g.OptionPassed("help"));
             EXPECT_TRUE(g.OptionPassed("?"));
             EXPECT_TRUE(g.OptionPassed("H"));
             EXPECT_FALSE(g.OptionPassed("template"));
         }},
        {"prog -h --help",
         {},
         {},
         [](TGetOpt& g) {
             EXPECT_TRUE(g.HelpOptionFound());
             // The query that returns a bool is true for exactly one occurrence. Here -h and
             // --help count as two of the same option, so it says false while the counting query
             // says 2, with one empty value for each.
             EXPECT_FALSE(g.OptionPassed("help"));
             QStringList values;
             EXPECT_EQ(g.OptionPassed("help", &values), 2);
             EXPECT_EQ(values, (QStringList{"", ""}));
         }},
        {"prog --HELP", {}, {}, [](TGetOpt& g) { EXPECT_TRUE(g.HelpOptionFound()); }},
        {"prog",
         {},
         {},
         [](TGetOpt& g) {
             EXPECT_FALSE(g.HelpOptionFound());
             EXPECT_EQ(g.OptionPassed("help", nullptr), 0);
             EXPECT_EQ(g.ParamPassed("SrcFile", nullptr), 0);
         }},
        {"prog --SORTSECTIONS=alpha",
         {},
         {},
         [](TGetOpt& g) {
             // A value set beforehand shows whether the query wrote to it: it is replaced when the
             // option is found once and stays "stale" otherwise.
             QString value = "stale";
             EXPECT_TRUE(g.OptionPassed("SortSections", value));
             EXPECT_EQ(value, "alpha");
             ASSERT_EQ(g.OptionsFoundList().Count(), 1);
             // The record carries the registered spelling, not the capitals typed on the command
             // line.
             EXPECT_EQ(g.OptionsFoundList().Items(0)->Name(), "SortSections");
         }},
        {"prog --SortSections", "Option SortSections requires a value.", "EOptionValue", {}},
        {"prog --sortsections", "Option SortSections requires a value.", "EOptionValue", {}},
        {"prog --help=1", "Option help does not accept a value.", "EOptionValue", {}},
        {"prog -h+", "Option h does not accept a value.", "EOptionValue", {}},
        {"prog -x", "Option x is unknown", "EUnknownOption", {}},
        {"prog --Foo=1", "Option Foo is unknown", "EUnknownOption", {}},
        {"prog a.ini b.ini c.ini", "There are too many parameters.", "ETooManyParams", {}},
        {"prog a.ini --template=t.ini",
         {},
         {},
         [](TGetOpt& g) {
             // The first parameter ends the options. After a.ini the text --template=t.ini is a
             // plain parameter and lands in the second slot, DestFile.
             QString value;
             EXPECT_TRUE(g.ParamPassed("DestFile", value));
             EXPECT_EQ(value, "--template=t.ini");
             EXPECT_EQ(g.OptionsFoundList().Count(), 0);
             EXPECT_FALSE(g.OptionPassed("template"));
         }},
        {"prog --template=a.ini --template=b.ini",
         {},
         {},
         [](TGetOpt& g) {
             QStringList values;
             EXPECT_EQ(g.OptionPassed("template", &values), 2);
             EXPECT_EQ(values, (QStringList{"a.ini", "b.ini"}));
             QString value = "stale";
             EXPECT_FALSE(g.OptionPassed("template", value));
             EXPECT_EQ(value, "stale");
         }},
        {"prog --template=t.ini a.ini b.ini",
         {},
         {},
         [](TGetOpt& g) {
             QString value;
             EXPECT_TRUE(g.ParamPassed("srcfile", value));
             EXPECT_EQ(value, "a.ini");
             EXPECT_TRUE(g.ParamPassed("DestFile", value));
             EXPECT_EQ(value, "b.ini");
             QStringList values;
             // An unregistered parameter name simply counts as not passed, whereas an unregistered
             // option name throws.
             EXPECT_EQ(g.ParamPassed("Other", &values), 0);
             EXPECT_TRUE(values.isEmpty());
             value = "stale";
             EXPECT_FALSE(g.ParamPassed("Other", value));
             EXPECT_EQ(value, "stale");
         }},
        {"prog --StartupLog=\"C:\\My Logs\\run.txt\" --sortitems=alpha -? --template=t.ini x.ini",
         {},
         {},
         [](TGetOpt& g) {
             QString value;
             EXPECT_TRUE(g.OptionPassed("startuplog", value));
             // The quotes protect the blank during parsing but stay part of the value, so a caller
             // that needs the bare path has to remove them.
             EXPECT_EQ(value, "\"C:\\My Logs\\run.txt\"");
             EXPECT_TRUE(g.OptionPassed("SortItems", value));
             EXPECT_EQ(value, "alpha");
             EXPECT_TRUE(g.HelpOptionFound());
             EXPECT_TRUE(g.ParamPassed("SrcFile", value));
             EXPECT_EQ(value, "x.ini");
         }},
        // Records checked before a failure stay found.
        {"prog --template=t.ini -h --nope a.ini", "Option nope is unknown", "EUnknownOption",
         [](TGetOpt& g) {
             EXPECT_TRUE(g.HelpOptionFound());
             EXPECT_TRUE(g.OptionPassed("template"));
             // a.ini stands behind the unknown --nope and is counted all the same, so the
             // parameters have been given to their slots by the time the unknown option is
             // reported.
             EXPECT_TRUE(g.ParamPassed("SrcFile", nullptr) == 1);
         }},
        {"prog --", "Invalid character \"" + QString(QChar(0)) + "\".", "EStateEngineError",
         [](TGetOpt& g) { EXPECT_EQ(g.CmdLine(), "prog --"); }},
        {"", {}, {}, [](TGetOpt& g) { EXPECT_EQ(g.ParamsFoundList().Count(), 0); }},
    };
    return cases;
}

TEST(GetOpt, ParsesCommandLines) {
    for (const ParseCase& c : ParseCases()) {
        SCOPED_TRACE(c.cmdLine.toStdString());
        // A new parser for each row keeps the records of one command line out of the queries of
        // the next.
        const auto getOpt = MakeGetOpt();
        QString className;
        EXPECT_EQ(ParseError(*getOpt, c.cmdLine, &className), c.error);
        EXPECT_EQ(className, c.errorClass);
        // The text is kept even when parsing fails early, as for "prog --", where the error names
        // character 0 because the line ends after the dashes.
        EXPECT_EQ(getOpt->CmdLine(), c.cmdLine);
        // Calling an empty std::function would throw std::bad_function_call.
        if (c.check)
            c.check(*getOpt);
    }
}

TEST(GetOpt, ParsesTheProcessCommandLine) {
    const auto getOpt = MakeGetOpt();
    // BuildCommandLine quotes just the value that holds a blank and not the whole argument, which
    // gives --template="My File.ini". Parse without an argument then reads this process-wide text.
    SetProcessCommandLine(BuildCommandLine({"/usr/bin/prog", "--template=My File.ini", "a.ini"}));
    getOpt->Parse();
    EXPECT_EQ(getOpt->CmdLine(), "/usr/bin/prog --template=\"My File.ini\" a.ini");
    QString value;
    EXPECT_TRUE(getOpt->OptionPassed("template", value));
    EXPECT_EQ(value, "\"My File.ini\"");
    EXPECT_TRUE(getOpt->ParamPassed("SrcFile", value));
    EXPECT_EQ(value, "a.ini");
}

TEST(GetOpt, QueriesOfUnregisteredNamesFail) {
    const auto getOpt = MakeGetOpt();
    getOpt->Parse("prog");
    try {
        getOpt->OptionPassed("Nope");
        // FAIL returns from the test, so reaching this line means that the query did not throw.
        FAIL();
    } catch (const EUnknownOption& e) {
        EXPECT_EQ(e.Message(), "Nope is not a registered option.");
    }
    QString value;
    EXPECT_THROW(getOpt->OptionPassed("nope", value), EUnknownOption);
    EXPECT_THROW(getOpt->OptionPassed("x", nullptr), EUnknownOption);
}

// taken is the number of parameters the slot holds afterwards, including after an error. With
// limits 2 and 3, "prog a b c d" fails at d but keeps the 3 before it, and "prog a" fails for want
// of a second but keeps 1.
struct SlotCase {
    int minCount;
    int maxCount;
    QString cmdLine;
    QString error;
    int taken;
};

TEST(GetOpt, FillsSlotsWithinTheirCounts) {
    const QString tooFew = "There are not enough X parameters (min: %1)";
    const std::vector<SlotCase> cases = {
        {1, 1, "prog", tooFew.arg(1), 0},
        {1, 1, "prog a", {}, 1},
        {2, 3, "prog a", tooFew.arg(2), 1},
        {2, 3, "prog a b c", {}, 3},
        {2, 3, "prog a b c d", "There are too many parameters.", 3},
        {0, -1, "prog a b c d e", {}, 5},
        {0, 0, "prog a", "There are too many parameters.", 0},
        {0, 0, "prog", {}, 0},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.cmdLine.toStdString());
        TGetOpt getOpt("prog");
        getOpt.RegisterParam("X", "D", c.minCount, c.maxCount);
        EXPECT_EQ(ParseError(getOpt, c.cmdLine), c.error);
        EXPECT_EQ(getOpt.ParamPassed("x", nullptr), c.taken);
    }
}

TEST(GetOpt, LaterEmptySlotBelowItsMinimumFails) {
    TGetOpt getOpt("prog");
    getOpt.RegisterParam("A", "D", 0, 1);
    getOpt.RegisterParam("B", "D", 0, 1);
    getOpt.RegisterParam("C", "D", 2, 2);
    QString className;
    // A takes "a". As options ended there, "--x" is no unknown option but the parameter for B, and
    // C is left with 0 of the 2 it needs.
    EXPECT_EQ(ParseError(getOpt, "prog a --x", &className),
              "There are not enough C parameters (min: 2)");
    EXPECT_EQ(className, "ETooFewParams");
    EXPECT_EQ(getOpt.ParamPassed("B", nullptr), 1);
}

TEST(GetOpt, DuplicateRegistrations) {
    const auto getOpt = MakeGetOpt();
    try {
        // Names are compared without regard to case, so "Help" collides with "help". A clash of
        // the primary name is reported by the description list, a clash of an alias by the name
        // list.
        getOpt->RegisterOption("Help", "D", false);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "[TOptionDescList] List does not allow duplicates.");
    }
    try {
        getOpt->RegisterOption(QStringList{"Verbose", "h"}, "Be verbose.", false);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "[TOptionNameList] List does not allow duplicates.");
    }
    // An invalid name registers nothing at all.
    EXPECT_THROW(getOpt->RegisterOption(QStringList{"Quiet", "q!"}, "D", false), EOptionName);
    // "x" is still free: "h" failed before it.
    EXPECT_THROW(getOpt->RegisterOption(QStringList{"Other", "h", "x"}, "D", false), EListError);

    // The registration that failed at its alias "h" has still added "Verbose", and -h goes on
    // meaning help. A clash of aliases therefore leaves an option half registered, while a
    // malformed name leaves nothing.
    getOpt->Parse("prog --verbose -h");
    EXPECT_TRUE(getOpt->OptionPassed("Verbose"));
    EXPECT_TRUE(getOpt->OptionPassed("help"));
    EXPECT_THROW(getOpt->OptionPassed("Quiet"), EUnknownOption);
    EXPECT_THROW(getOpt->OptionPassed("x"), EUnknownOption);
    // QString::count respects case by default, which shows that the help text prints the name as
    // registered.
    EXPECT_EQ(getOpt->GetOptionHelp(20).count("--verbose"), 0);
    EXPECT_EQ(getOpt->GetOptionHelp(20).count("--Verbose"), 1);
    EXPECT_EQ(getOpt->GetOptionHelp(20).count("--Other"), 1);
}

TEST(GetOpt, AddOptionTakesPrimaryNamesOnly) {
    const auto getOpt = MakeGetOpt();
    // Adds a found record directly, without a parse. The empty value is accepted although the
    // option requires one, and the record keeps the caller's spelling. An alias such as "?" is
    // refused.
    getOpt->AddOption("TEMPLATE", "");
    QStringList values;
    EXPECT_EQ(getOpt->OptionPassed("template", &values), 1);
    EXPECT_EQ(getOpt->OptionsFoundList().Items(0)->Name(), "TEMPLATE");
    try {
        getOpt->AddOption("?", "x");
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown option ?");
        EXPECT_EQ(e.ClassName(), "Exception");
    }
}

TEST(GetOpt, Examples) {
    TGetOpt getOpt("prog");
    EXPECT_EQ(getOpt.ExampleCount(), 0);
    getOpt.AddExample("prog a.ini");
    getOpt.AddExample("prog --help");
    EXPECT_EQ(getOpt.ExampleCount(), 2);
    EXPECT_EQ(getOpt.GetExample(1), "prog --help");
}

TEST(GetOpt, ManyOccurrencesOfOptions) {
    TGetOpt getOpt("prog");
    getOpt.RegisterOption("a", "D", false);
    getOpt.RegisterOption("b", "D", true);
    QStringList parts{"prog"};
    // Makes 100000 options. The values must come back in command line order, so the one at index
    // 1234 is "1234".
    for (int i = 0; i < 50000; ++i)
        parts << "-a"
              << "--b=" + QString::number(i);
    getOpt.Parse(parts.join(' '));
    EXPECT_EQ(getOpt.OptionPassed("a", nullptr), 50000);
    QStringList values;
    EXPECT_EQ(getOpt.OptionPassed("b", &values), 50000);
    EXPECT_EQ(values.first(), "0");
    EXPECT_EQ(values.last(), "49999");
    EXPECT_EQ(values.at(1234), "1234");
}

// Anything at all on the command line ends in a result or an Exception.
void ParseRandom(const std::function<char(quint32)>& charOf) {
    quint32 state = 20240229u;
    QString cmdLine;
    cmdLine.reserve(1 << 20);
    for (int i = 0; i < (1 << 20); ++i) {
        // The product wraps modulo 2^32, and the fixed start value gives the same text in each
        // run. The top eight bits are used because the low bits of such a generator repeat after
        // short periods.
        state = state * 1664525u + 1013904223u;
        // Without the step through uchar, a negative char would be sign-extended: 0xE9 would
        // become U+FFE9 and not U+00E9.
        cmdLine.append(QChar(char16_t(uchar(charOf(state >> 24)))));
    }
    const auto getOpt = MakeGetOpt();
    // An unlimited last slot keeps the parse from ending with too many parameters.
    getOpt->RegisterParam("Rest", "D", 0, -1);
    try {
        getOpt->Parse(cmdLine);
    } catch (const Exception&) {
    }
    QStringList options;
    QStringList params;
    try {
        TCmdLineParser::Execute(cmdLine, options, params);
    } catch (const Exception&) {
    }
    QString progname;
    QString parameters;
    // Stands outside a try block, so splitting must cope with any text without throwing. The two
    // parts together cannot be longer than the input.
    TCmdLineParser::SplitCommandline(cmdLine, progname, parameters);
    EXPECT_LE(progname.size() + parameters.size(), cmdLine.size());
}

TEST(GetOpt, RandomBytes) {
    ParseRandom([](quint32 r) { return char(r); });
}

TEST(GetOpt, RandomBytesWithoutCharacterZero) {
    ParseRandom([](quint32 r) { return char(r == 0 ? 1 : r); });
}

TEST(GetOpt, RandomCommandLineCharacters) {
    // Blanks and dashes appear twice to make separators and option starts more frequent. The
    // division below leaves out the terminating zero that sizeof counts.
    static const char alphabet[] = "  --\"'=+?hHaxbT1.";
    ParseRandom([](quint32 r) { return alphabet[r % (sizeof(alphabet) - 1)]; });
}

} // namespace
