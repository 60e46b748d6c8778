#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

namespace {

QStringList Output(const TDovUvavOdovaveva& formatter) {
    QStringList lines;
    formatter.AssignTo(lines);
    return lines;
}

// Parses input and, when asked, sorts sections and then the items of every
// section name, both alphabetically.
QStringList Reformat(const QStringList& input, bool sorted) {
    TDovUvavOdovaveva formatter;
    formatter.Assign(input);
    if (sorted) {
        formatter.SortSections();
        QStringList names;
        formatter.AssignSectionsTo(names);
        for (const QString& name : names)
            formatter.SortItems(name);
    }
    return Output(formatter);
}

struct TFormatCase {
    const char* name;
    QStringList input;
    bool sorted;
    QStringList output;
};

TEST(Formatter, FormatsLinesByTheIniRules) {
    const std::vector<TFormatCase> cases = {
        {"sections and items sorted, comment moves with its section",
         {"; header", "[b]", "y=2", "x=1", "", "[a]", "z=3"},
         true,
         {"[a]", "z=3", "", "; header", "[b]", "x=1", "y=2", ""}},
        {"empty line dropped, comment stays above its item",
         {"[s]", "; about k", "", "k=1"},
         true,
         {"[s]", "; about k", "k=1", ""}},
        {"file order kept, one empty line after each section",
         {"", "[z]", "b=1", "", "", "a=2", "[y]", "", "[x]", "c=3", ""},
         false,
         {"[z]", "b=1", "a=2", "", "[y]", "", "[x]", "c=3", ""}},
        {"comment prefixes win over \"=\"; a line without \"=\" is a comment",
         {"[s]", "# a=1", "// b=2", "; c=3", "note", "k=v"},
         false,
         {"[s]", "# a=1\r\n// b=2\r\n; c=3\r\nnote", "k=v", ""}},
        {"an item before the first header is a comment of the first section",
         {"key=value", "[s]", "a=1"},
         false,
         {"key=value", "[s]", "a=1", ""}},
        {"comments after the last entry are not written",
         {"[s]", "a=1", "; trailing", "orphan"},
         false,
         {"[s]", "a=1", ""}},
        {"a leading blank hides every prefix",
         {"[s]", "  [x]", "  a=b", "  ;c=d"},
         false,
         {"[s]", "[x]", "  a=b", "  ;c=d", ""}},
        {"a comment block is trimmed as a whole",
         {"[s]", "   ", "; one", "   two", "\t", "a=1"},
         false,
         {"[s]", "; one\r\n   two", "a=1", ""}},
        {"a block of blanks only is no comment",
         {"[s]", " ", "\t ", "a=1"},
         false,
         {"[s]", "a=1", ""}},
        {"no header, no output", {"a=1", "; x", "plain"}, true, {}},
        {"empty section names", {"[]", "[e]"}, true, {"[]", "", "[e]", ""}},
        {"item names keep their blanks",
         {"[s]", "ka=1", "k = v", "k=w"},
         true,
         {"[s]", "k=w", "k = v", "ka=1", ""}},
        {"ordinal order of lower-cased names",
         {"[s]", "b=", "_=", "1=", " x=", "A=", "É=", "z=", "é="},
         true,
         {"[s]", " x=", "1=", "_=", "A=", "b=", "z=", "É=", "é=", ""}},
        {"sections without a template",
         {"[b]", "[A]", "[c]"},
         true,
         {"[A]", "", "[b]", "", "[c]", ""}},
    };
    for (const TFormatCase& c : cases)
        EXPECT_EQ(Reformat(c.input, c.sorted), c.output) << c.name;
}

TEST(Formatter, CommentsBeforeTheFirstHeaderTravelWithTheFirstSection) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"; top", "", "; more", "[z]", "a=1", "[m]", "b=2"});
    ASSERT_EQ(formatter.Sections().Count(), 2);
    EXPECT_EQ(formatter.Sections().Items(0)->Comment(), "; top\r\n; more");
    formatter.SortSections();
    EXPECT_EQ(Output(formatter),
              (QStringList{"[m]", "b=2", "", "; top\r\n; more", "[z]", "a=1", ""}));
}

TEST(Formatter, HeaderWithTrailingCommentStopsTheParse) {
    TDovUvavOdovaveva formatter;
    try {
        formatter.Assign({"[ok]", "a=1", "[Main] ; x", "b=2"});
        FAIL() << "nothing raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(),
                  "String \"[Main] ; x\" does not end in \"]\" (u_jxIniSections, line 56)");
    }
    EXPECT_EQ(formatter.Sections().Count(), 1);
}

TEST(Formatter, AssignStartsFromScratch) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[a]", "x=1"});
    formatter.Assign({"[b]", "y=1"});
    EXPECT_EQ(Output(formatter), (QStringList{"[b]", "y=1", ""}));
    QStringList items;
    formatter.AssignItemsTo("a", items);
    EXPECT_TRUE(items.isEmpty());
}

TEST(Formatter, SectionNamesMatchWithOnlyAsciiLettersFolded) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[A]", "y=1", "x=1", "[b]", "q=1", "[a]", "w=1", "v=1", QStringLiteral("[Ä]"),
                      "u=1", QStringLiteral("[ä]"), "t=1", "[a ]", "s=1"});
    QStringList names{"stale"};
    formatter.AssignSectionsTo(names);
    EXPECT_EQ(names, (QStringList{"A", "b", "a", QStringLiteral("Ä"), QStringLiteral("ä"), "a "}));

    struct TCase {
        QString section;
        QStringList items;
    };
    const std::vector<TCase> cases = {
        {"a", {"y", "x", "w", "v"}},
        {"A", {"y", "x", "w", "v"}},
        {QStringLiteral("ä"), {"t"}},
        {"a ", {"s"}},
        {" a", {}},
        {"missing", {}},
    };
    for (const TCase& c : cases) {
        QStringList items{"stale"};
        formatter.AssignItemsTo(c.section, items);
        EXPECT_EQ(items, c.items) << c.section.toStdString();
    }

    formatter.SortItems("A");
    formatter.AssignItemsTo("a", names);
    EXPECT_EQ(names, (QStringList{"x", "y", "v", "w"}));
}

TEST(Formatter, MatchingFollowsTheSectionOrderAfterSorting) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[x]", "b=1", "[a]", "[X]", "a=1"});
    QStringList items;
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(items, (QStringList{"b", "a"}));
    // Both x sections share a template position; the sort swaps them.
    formatter.SortSections({"a", "X"});
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(items, (QStringList{"a", "b"}));
    formatter.SortSections({"a"});
    QStringList sections;
    formatter.AssignSectionsTo(sections);
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(sections, (QStringList{"a", "x", "X"}));
    EXPECT_EQ(items, (QStringList{"b", "a"}));
}

TEST(Formatter, SortsByTemplate) {
    struct TCase {
        const char* name;
        QStringList sections;
        QStringList templ;
        QStringList order;
    };
    const std::vector<TCase> cases = {
        {"template names first, then the rest alphabetically",
         {"alpha", "beta", "ZETA"},
         {"Zeta", "alpha"},
         {"ZETA", "alpha", "beta"}},
        {"the first occurrence in the template decides",
         {"y", "x", "w"},
         {"x", "y", "X"},
         {"x", "y", "w"}},
        {"names equal apart from case share a position, ordinal order between them",
         {QStringLiteral("äb"), "c", QStringLiteral("ÄB")},
         {QStringLiteral("äB"), "c"},
         {QStringLiteral("ÄB"), QStringLiteral("äb"), "c"}},
        {"case ignored beyond ASCII when looking up the template",
         {"b", QStringLiteral("ärger")},
         {QStringLiteral("ÄRGER"), "B"},
         {QStringLiteral("ärger"), "b"}},
        {"empty template is alphabetical", {"b", "A", "c"}, {}, {"A", "b", "c"}},
    };
    for (const TCase& c : cases) {
        QStringList lines;
        for (const QString& s : c.sections)
            lines.append("[" + s + "]");
        TDovUvavOdovaveva formatter;
        formatter.Assign(lines);
        formatter.SortSections(c.templ);
        QStringList order;
        formatter.AssignSectionsTo(order);
        EXPECT_EQ(order, c.order) << c.name;
    }
}

TEST(Formatter, ItemsSortByTheirOwnTemplate) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[s]", "c=3", "b=2", "a=1", "[t]", "c=3", "b=2"});
    formatter.SortItems("s", {"b", "c"});
    EXPECT_EQ(Output(formatter),
              (QStringList{"[s]", "b=2", "c=3", "a=1", "", "[t]", "c=3", "b=2", ""}));
}

// The result of repeated sorts: taken one after the other, as many times as asked.
TEST(Formatter, RepeatedSortGivesWhatTheSortsOneByOneGive) {
    std::mt19937 random(7);
    const QStringList names = {"x", "X", "y", "z", "Y"};
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        const int sections = std::uniform_int_distribution<int>(1, 3)(random);
        for (int s = 0; s < sections; ++s) {
            lines.append(s % 2 ? "[S]" : "[s]");
            const int items = std::uniform_int_distribution<int>(0, 14)(random);
            for (int i = 0; i < items; ++i)
                lines.append(names[std::uniform_int_distribution<int>(0, 4)(random)] + "=" +
                             QString::number(i));
        }
        QStringList templ;
        if (round % 2)
            templ = {"z", "x"};
        const int times = std::uniform_int_distribution<int>(1, 9)(random);

        TDovUvavOdovaveva oneByOne;
        oneByOne.Assign(lines);
        for (int t = 0; t < times; ++t)
            oneByOne.SortItems("s", templ);
        TDovUvavOdovaveva repeated;
        repeated.Assign(lines);
        repeated.SortItemsRepeatedly("S", templ, times);
        ASSERT_EQ(Output(repeated), Output(oneByOne)) << "round " << round << ", " << times;
    }
}

TEST(Formatter, RepeatedSortOfEqualNamesKeepsMovingThem) {
    const QStringList lines = {"[s]", "k=1", "k=2", "k=3", "k=4", "k=5", "k=6", "k=7"};
    TDovUvavOdovaveva oneByOne;
    oneByOne.Assign(lines);
    QStringList previous = Output(oneByOne);
    bool changed = false;
    for (int times = 1; times <= 12; ++times) {
        oneByOne.SortItems("s");
        changed = changed || Output(oneByOne) != previous;
        previous = Output(oneByOne);
        TDovUvavOdovaveva repeated;
        repeated.Assign(lines);
        repeated.SortItemsRepeatedly("s", {}, times);
        EXPECT_EQ(Output(repeated), Output(oneByOne)) << times;
    }
    EXPECT_TRUE(changed);
}

TEST(Formatter, LoadsAndSavesByTheTextFileRules) {
    TDovUvavOdovaveva formatter;
    formatter.LoadFrom(FixturePath("core/utf8-bom-lf.ini"));
    formatter.SortItems(QStringLiteral("käse"));
    TempDir dir;
    formatter.SaveTo(dir.File("out.ini"));
    EXPECT_EQ(ReadBytes(dir.File("out.ini")),
              QByteArray("[K\xE4se]\r\n; mild\r\nalter=jung\r\nsorte = Gouda\r\n\r\n"));
}

TEST(Formatter, LoadsTheExampleFile) {
    TDovUvavOdovaveva formatter;
    formatter.LoadFrom(FixturePath("core/sections-and-items.ini"));
    formatter.SortSections();
    formatter.SortItems("a");
    formatter.SortItems("b");
    TempDir dir;
    formatter.SaveTo(dir.File("out.ini"));
    EXPECT_EQ(ReadBytes(dir.File("out.ini")),
              "[a]\r\nz=3\r\n\r\n; header\r\n[b]\r\nx=1\r\ny=2\r\n\r\n");
}

TEST(Formatter, LoadFromAMissingFileChangesNothing) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[kept]", "a=1"});
    TempDir dir;
    const QString missing = dir.File("missing.ini");
    try {
        formatter.LoadFrom(missing);
        FAIL() << "nothing raised";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" +
                                           QFileInfo(missing).absoluteFilePath() + "\". "))
            << e.what();
    }
    EXPECT_EQ(Output(formatter), (QStringList{"[kept]", "a=1", ""}));
}

TEST(Formatter, SaveToAnUnwritablePlaceRaisesTheCreateError) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[s]"});
    TempDir dir;
    EXPECT_THROW(formatter.SaveTo(dir.File("no/such/folder/out.ini")), EFCreateError);
}

TEST(Formatter, SortsLargeInput) {
    // Many items in one section, each name four times, plus a template.
    QStringList lines{"[big]"};
    const int n = 200000;
    lines.reserve(n + 1);
    for (int i = 0; i < n; ++i)
        lines.append(QStringLiteral("k%1=%2").arg((qint64(i) * 7919) % (n / 4)).arg(i));
    TDovUvavOdovaveva formatter;
    formatter.Assign(lines);
    formatter.SortItems("big", {"k5", "k3"});
    QStringList names;
    formatter.AssignItemsTo("big", names);
    ASSERT_EQ(names.size(), n);
    EXPECT_EQ(names.first(), "k5");
    EXPECT_EQ(names[4], "k3");
    EXPECT_EQ(names[8], "k0");
    for (qsizetype i = 9; i < names.size(); ++i)
        ASSERT_LE(names[i - 1], names[i]) << i;
}

} // namespace
