/*
 * Checks how a command line string is cut into option and positional tokens, and how it is split
 * into a program name and the text behind it. Table rows hold an input with its expected outcome,
 * and a loop feeds each row to TCmdLineParser and compares. Some tests pass the string directly;
 * others first store it with SetProcessCommandLine, where the overloads without a command line
 * argument pick it up. The last test starts from separate arguments instead, lets BuildCommandLine
 * join them, and expects their texts to survive tokenizing.
 */
#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "tests/support/TestSupport.h"

#include "platform/os/CommandLine.h"

#include <gtest/gtest.h>

#include <vector>

#include <ostream>

namespace {

// One command line and what the tokenizer makes of it: either the options and
// positional tokens, or the message of its error.
struct TokenCase {
    QString cmdLine;
    // Written as name=value with quotes kept; an option without a value still ends in the equals
    // sign, so -h is expected as h=.
    QStringList options;
    QStringList params;
    QString error;
};

QString InvalidChar(const QString& c) {
    return "Invalid character \"" + c + "\".";
}
// A string of length one holding character 0, not an empty string. The tokenizer reports the end
// of input as this character, so an unclosed quote is expected to yield a message with character 0
// between its quotation marks.
const QString kEnd = QString(QChar(0));

// The table is built on the first call, which comes from a running test, so kEnd is already
// initialized when the rows copy it into their messages.
const std::vector<TokenCase>& TokenCases() {
    // Once a positional token follows the program name, later tokens stay positional even with
    // leading dashes: "prog a -x" gives prog, a and -x but no option. A short option takes the
    // text after exactly one blank as its value, so "-? x" gives ?=x, while two blanks leave x
    // positional. A dash after that single blank starts the next option, as in "-h -x". Long
    // options take a value only behind an equals sign.
    static const std::vector<TokenCase> cases = {
        // Program name
        {"", {}, {}, {}},
        {"   ", {}, {}, {}},
        {"prog", {}, {"prog"}, {}},
        {"  prog   a  ", {}, {"prog", "a"}, {}},
        {"\"my tool.exe\" -h", {"h="}, {"\"my tool.exe\""}, {}},
        {"C:\\\"Program Files\"\\x.exe a", {}, {"C:\\\"Program Files\"\\x.exe", "a"}, {}},
        {"\"prog", {}, {}, InvalidChar(kEnd)},
        {"-h", {}, {"-h"}, {}},
        {"prog\t-h", {}, {"prog\t-h"}, {}},
        // Short options
        {"prog -h", {"h="}, {"prog"}, {}},
        {"prog -? x", {"?=x"}, {"prog"}, {}},
        {"prog -h  x", {"h="}, {"prog", "x"}, {}},
        {"prog -x+ -y-", {"x=+", "y=-"}, {"prog"}, {}},
        {"prog -x+ a", {"x=+"}, {"prog", "a"}, {}},
        {"prog -h -x", {"h=", "x="}, {"prog"}, {}},
        {"prog -x a -y", {"x=a"}, {"prog", "-y"}, {}},
        {"prog -x  -y", {"x="}, {"prog", "-y"}, {}},
        {"prog -x a --help", {"x=a"}, {"prog", "--help"}, {}},
        {"prog -x a-b", {"x=a", "b="}, {"prog"}, {}},
        {"prog -x a=b", {"x=a=b"}, {"prog"}, {}},
        {"prog -x \"a b\"", {"x=\"a b\""}, {"prog"}, {}},
        {"prog -x \"a-b\" c", {"x=\"a-b\""}, {"prog", "c"}, {}},
        {"prog -x my-file.ini", {}, {}, InvalidChar("i")},
        {"prog -xy", {}, {}, InvalidChar("y")},
        {"prog -xvalue", {}, {}, InvalidChar("v")},
        {"prog -x=value", {}, {}, InvalidChar("=")},
        {"prog -x+y", {}, {}, InvalidChar("y")},
        {"prog -x\"", {}, {}, InvalidChar("\"")},
        {"prog -x \"a b", {}, {}, InvalidChar(kEnd)},
        {"prog -", {}, {}, InvalidChar(kEnd)},
        {"prog - x", {}, {}, InvalidChar(" ")},
        {"prog -\"", {}, {}, InvalidChar("\"")},
        {"prog -_", {}, {}, InvalidChar("_")},
        {QString::fromUtf8("prog -ä"), {}, {}, QString::fromUtf8("Invalid character \"ä\".")},
        // Long options
        {"prog --SortSections=template src.ini dst.ini",
         {"SortSections=template"},
         {"prog", "src.ini", "dst.ini"},
         {}},
        {"prog --template=\"My File.ini\"", {"template=\"My File.ini\""}, {"prog"}, {}},
        {"prog --help value", {"help="}, {"prog", "value"}, {}},
        {"prog --a-b=c --d", {"a-b=c", "d="}, {"prog"}, {}},
        {"prog --a=b=c", {"a=b=c"}, {"prog"}, {}},
        {"prog --a= b", {"a="}, {"prog", "b"}, {}},
        {"prog --a=x\"b c\"d -h", {"a=x\"b c\"d", "h="}, {"prog"}, {}},
        {"prog --a.b", {"a.b="}, {"prog"}, {}},
        {"prog --", {}, {}, InvalidChar(kEnd)},
        {"prog -- x", {}, {}, InvalidChar(" ")},
        {"prog ---x", {}, {}, InvalidChar("-")},
        {"prog --=x", {}, {}, InvalidChar("=")},
        {"prog --_x", {}, {}, InvalidChar("_")},
        {"prog --a'b", {}, {}, InvalidChar("'")},
        {"prog --a\"b", {}, {}, InvalidChar("\"")},
        {"prog --t=\"a b", {}, {}, InvalidChar(kEnd)},
        // Positional parameters
        {"prog src.ini --help", {}, {"prog", "src.ini", "--help"}, {}},
        {"prog a -x", {}, {"prog", "a", "-x"}, {}},
        {"prog a\"b c\"d", {}, {"prog", "a\"b c\"d"}, {}},
        {"prog \"\"", {}, {"prog", "\"\""}, {}},
        {"prog \"a b\" -x", {}, {"prog", "\"a b\"", "-x"}, {}},
        {"prog a\tb", {}, {"prog", "a\tb"}, {}},
        {"prog \"unclosed", {}, {}, InvalidChar(kEnd)},
        {"prog a \"unclosed", {}, {}, InvalidChar(kEnd)},
        // The command line ends at a character with code 0.
        {QString("prog a") + QChar(0) + "b c", {}, {"prog", "a"}, {}},
        {QString("prog") + QChar(0) + " -h", {}, {"prog"}, {}},
    };
    return cases;
}

TEST(CmdLineParser, Tokenizes) {
    for (const TokenCase& c : TokenCases()) {
        SCOPED_TRACE(c.cmdLine.toStdString());
        // The old entries tell replacing from appending: a successful run must drop them, and a
        // failed run must still show them.
        QStringList options{"stale option"};
        QStringList params{"stale param"};
        if (c.error.isEmpty()) {
            // A fatal check: an unexpected exception ends the whole test here, because comparing
            // lists that were not filled would only add noise.
            ASSERT_NO_THROW(TCmdLineParser::Execute(c.cmdLine, options, params));
            EXPECT_EQ(options, c.options);
            EXPECT_EQ(params, c.params);
            continue;
        }
        try {
            TCmdLineParser::Execute(c.cmdLine, options, params);
            ADD_FAILURE() << "no error";
        } catch (const EStateEngineError& e) {
            EXPECT_EQ(e.Message(), c.error);
            // The handler also accepts classes derived from EStateEngineError, so the class name
            // is compared to pin down the exact type.
            EXPECT_EQ(e.ClassName(), "EStateEngineError");
        }
        // A failed run leaves the lists alone.
        EXPECT_EQ(options, QStringList{"stale option"});
        EXPECT_EQ(params, QStringList{"stale param"});
    }
}

TEST(CmdLineParser, ExecutesTheProcessCommandLine) {
    SetProcessCommandLine(QStringLiteral("prog --template=\"a b.ini\" src.ini"));
    QStringList options;
    QStringList params;
    TCmdLineParser::Execute(options, params);
    EXPECT_EQ(options, QStringList{"template=\"a b.ini\""});
    // The extra parentheses keep the preprocessor from reading the comma inside the braces as a
    // separator between macro arguments.
    EXPECT_EQ(params, (QStringList{"prog", "src.ini"}));
}

struct SplitCase {
    QString commandLine;
    QString progname;
    QString parameters;
};

TEST(CmdLineParser, SplitsCommandLines) {
    // Outer whitespace is dropped but inner runs stay, so the first row keeps both blanks in "-h
    // x". Only a blank outside quotes ends the program name: "prog\ta b" splits into "prog\ta" and
    // "b", although a leading tab is trimmed. An unclosed quote is no error here; the name then
    // runs to the end.
    const std::vector<SplitCase> cases = {
        {"  \"my tool.exe\"  -h  x ", "\"my tool.exe\"", "-h  x"},
        {"", "", ""},
        {" \t ", "", ""},
        {"prog", "prog", ""},
        {"\tprog a b \r\n", "prog", "a b"},
        {"prog\ta b", "prog\ta", "b"},
        {"\"a b\"", "\"a b\"", ""},
        {"\"a b c", "\"a b c", ""},
        {"x\"y z\"w --help", "x\"y z\"w", "--help"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.commandLine.toStdString());
        QString progname = "stale";
        QString parameters = "stale";
        TCmdLineParser::SplitCommandline(c.commandLine, progname, parameters);
        EXPECT_EQ(progname, c.progname);
        EXPECT_EQ(parameters, c.parameters);
    }
}

TEST(CmdLineParser, SplitsTheProcessCommandLine) {
    // A plain join adds no quotes, so the name ends at the blank inside "my tool" and the rest
    // slides into the parameters.
    SetProcessCommandLine(QStringList{"/opt/my tool/prog", "-h", "a b"}.join(' '));
    QString progname;
    QString parameters;
    TCmdLineParser::SplitCommandline(progname, parameters);
    EXPECT_EQ(progname, "/opt/my");
    EXPECT_EQ(parameters, "tool/prog -h a b");

    SetProcessCommandLine(BuildCommandLine({"/opt/my tool/prog", "-h", "a b"}));
    TCmdLineParser::SplitCommandline(progname, parameters);
    EXPECT_EQ(progname, "\"/opt/my tool/prog\"");
    EXPECT_EQ(parameters, "-h \"a b\"");
}

// The arguments of a process and what the tokenizer gets from the command
// line built of them, once the quotes that carried them are dropped: each
// option as name=value and each positional token with its exact text.
struct ArgumentsCase {
    QStringList arguments;
    QStringList options;
    QStringList params;
};

// Works on its own copy of the list and drops each quote character, so an argument that itself
// contains a quote could not be compared this way.
QStringList WithoutQuotes(QStringList texts) {
    for (QString& text : texts)
        text.remove(u'"');
    return texts;
}

TEST(CmdLineParser, EveryArgumentArrivesAsOneTokenWithItsExactText) {
    // The first "--" ahead of the positional arguments vanishes and makes what follows positional;
    // a later one is ordinary text, so "--", "--", "a b" arrives as "--" and "a b". The value
    // my-file.ini has to arrive whole although the tokenizer rejects "-x my-file.ini" as plain
    // text, so joining with blanks alone would not do. Empty arguments must keep their place.
    const std::vector<ArgumentsCase> cases = {
        {{"prog", "src.ini", "dst.ini"}, {}, {"prog", "src.ini", "dst.ini"}},
        {{"/opt/my tool/prog", "a b.ini"}, {}, {"/opt/my tool/prog", "a b.ini"}},
        {{"prog", "", "out.ini"}, {}, {"prog", "", "out.ini"}},
        {{"prog", "a.ini", ""}, {}, {"prog", "a.ini", ""}},
        {{"prog", "", "", ""}, {}, {"prog", "", "", ""}},
        {{"prog", "--template=My File.ini", "a.ini"}, {"template=My File.ini"}, {"prog", "a.ini"}},
        {{"prog", "--template=", "a.ini"}, {"template="}, {"prog", "a.ini"}},
        {{"prog", "--", "-x.ini"}, {}, {"prog", "-x.ini"}},
        {{"prog", "--", "--help", "-"}, {}, {"prog", "--help", "-"}},
        {{"prog", "--SortItems=no", "--", "--", "a b"}, {"SortItems=no"}, {"prog", "--", "a b"}},
        {{"prog", "-", "-"}, {}, {"prog", "-", "-"}},
        {{"prog", "--help", "-"}, {"help="}, {"prog", "-"}},
        {{"prog", "a.ini", "--"}, {}, {"prog", "a.ini", "--"}},
        {{"prog", "a.ini", "-x b.ini"}, {}, {"prog", "a.ini", "-x b.ini"}},
        {{"prog", "-x", "my-file.ini"}, {"x=my-file.ini"}, {"prog"}},
        {{"prog", "-x", "a b", "c"}, {"x=a b"}, {"prog", "c"}},
        {{"prog", "-x", ""}, {"x="}, {"prog"}},
        {{"prog", "-h", "-x"}, {"h=", "x="}, {"prog"}},
        {{"prog", "-h", "--", "-x.ini"}, {"h="}, {"prog", "-x.ini"}},
        {{"prog", "-h", "-"}, {"h="}, {"prog", "-"}},
        {{"prog", "-x+", "a.ini"}, {"x=+"}, {"prog", "a.ini"}},
        {{"prog", "--bad name=x"}, {}, {"prog", "--bad name=x"}},
        {{"prog", "notes--startuplog=victim.ini", "out.ini"},
         {},
         {"prog", "notes--startuplog=victim.ini", "out.ini"}},
        {{"prog", "tab\there", "Gr\u00fc\u00dfe.ini"},
         {},
         {"prog", "tab\there", "Gr\u00fc\u00dfe.ini"}},
    };
    for (const ArgumentsCase& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        const QString commandLine = BuildCommandLine(c.arguments);
        QStringList options;
        QStringList params;
        // The built line is added to the failure output because the argument list in the trace
        // does not show how it was quoted.
        ASSERT_NO_THROW(TCmdLineParser::Execute(commandLine, options, params))
            << commandLine.toStdString();
        EXPECT_EQ(WithoutQuotes(options), c.options) << commandLine.toStdString();
        EXPECT_EQ(WithoutQuotes(params), c.params) << commandLine.toStdString();
    }
}

} // namespace
