#include "platform/os/CommandLine.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

// Runs first: nothing has been set yet.
TEST(CommandLine, DefaultsToTheStartArguments) {
    const QString programName = BuildCommandLine({QCoreApplication::arguments().value(0)});
    EXPECT_FALSE(programName.isEmpty());
    EXPECT_TRUE(ProcessCommandLine().startsWith(programName)) << ProcessCommandLine().toStdString();
}

struct JoinCase {
    QStringList arguments;
    QString commandLine;
};

TEST(CommandLine, BuildQuotesArgumentsWithBlanks) {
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
    };
    for (const JoinCase& c : cases)
        EXPECT_EQ(BuildCommandLine(c.arguments), c.commandLine)
            << c.arguments.join('|').toStdString();
}

TEST(CommandLine, SetFromArgv) {
    const char* argv[] = {"prog", "--SortSections=template", "a b.ini", nullptr};
    SetProcessCommandLine(3, argv);
    EXPECT_EQ(ProcessCommandLine(), "prog --SortSections=template \"a b.ini\"");
    SetProcessCommandLine(QStringLiteral("x y"));
    EXPECT_EQ(ProcessCommandLine(), "x y");
}

TEST(CommandLine, SetFromArgvDecodesNonAscii) {
    const char* argv[] = {"prog", "Gr\xc3\xbc\xc3\x9f"
                                  "e.ini"};
    SetProcessCommandLine(2, argv);
    EXPECT_EQ(ProcessCommandLine(), QString::fromUtf8("prog Grüße.ini"));
}

} // namespace
