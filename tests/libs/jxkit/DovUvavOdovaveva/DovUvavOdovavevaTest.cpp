/*
 * Runs an INI formatter from input to output and compares the result with literal lists, files on
 * disk or a second path that must agree. Lines, a text or a file go in through Assign, AssignText
 * or LoadFrom, are sorted by section and item name, and come back through AssignTo, WriteTo,
 * SaveTo or a line walker. Tables of small inputs pin the rules of parsing and sorting. Random
 * texts then check that the list path and the text path, one sort and many, one worker and four,
 * or a parse and a direct write end alike. Helpers for random texts and for listing the held
 * entries are shared by these tests.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>
#include <vector>

namespace {

// One element is an entry, not always a line: a comment block, or an item with its continuations,
// is a single string with "\r\n" inside. An empty element closes each section, so {"[s]", "k=1",
// ""} is a section with one item.
QStringList Output(const TDovUvavOdovaveva& formatter) {
    QStringList lines;
    formatter.AssignTo(lines);
    return lines;
}

// Parses input and, when asked, sorts sections and then the items of every
// section name, both alphabetically.
QStringList Reformat(const QStringList& input, bool sorted) {
    // The names are read after the sections are sorted and hold one element per section, so a name
    // that two sections share is sorted twice. That changes nothing as long as equal names keep
    // their order.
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

// One row of the table below. The output is written as AssignTo gives it, with a block of several
// lines as one element, and the name is printed when the row does not match.
struct TFormatCase {
    const char* name;
    QStringList input;
    bool sorted;
    QStringList output;
};

// How a block finds its place: comment lines are gathered until an entry follows and then belong
// to it, so in the first row "; header" moves down with "[b]" once "[a]" is sorted before it. A
// key before the first header turns everything above that header into the head, which sorting
// leaves at the top. Lines after the last entry form the closing block, which stays at the end
// whichever section comes last.
TEST(Formatter, FormatsLinesByTheIniRules) {
    // In the ordinal row "_" (0x5F) comes before "A" because names are compared lower-cased: it
    // lies below "a" (0x61) but above "A" (0x41). "É" and "é" are not folded there, so U+00C9
    // precedes U+00E9. In the last row "  c" is no deeper than "  b=1" and so starts a comment,
    // and "   g" is deeper than "  f=2" but follows a blank line, so it falls into the closing
    // block.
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
        {"a key before the first header makes the lines before it the head",
         {"key=value", "[s]", "a=1"},
         false,
         {"key=value", "[s]", "a=1", ""}},
        {"sorted, the head stays at the top and the first section keeps no comment",
         {"; about the file", "", "key=value", "; about b", "[b]", "[a]", "x=1"},
         true,
         {"; about the file\r\nkey=value\r\n; about b", "[a]", "x=1", "", "[b]", ""}},
        {"a comment line with \"=\" before the first header is no key",
         {"; a=1", "[b]", "[a]"},
         true,
         {"[a]", "", "; a=1", "[b]", ""}},
        {"so is one behind blanks, which a written block loses",
         {"  ; a=1", "\x1a;=", "[b]", "[a]"},
         true,
         {"[a]", "", "; a=1\r\n\x1a;=", "[b]", ""}},
        {"lines after the last entry close the last section",
         {"[s]", "a=1", "; trailing", "", "orphan", "  "},
         false,
         {"[s]", "a=1", "; trailing\r\norphan", ""}},
        {"sorted, the closing block stays at the end of the file",
         {"[b]", "z=3", "[a]", "y=2", "x=1", "; end", "\tof a  "},
         true,
         {"[a]", "x=1", "y=2", "", "[b]", "z=3", "; end\r\n\tof a", ""}},
        {"the last section closed without items",
         {"[b]", "[a]", "; only a comment"},
         true,
         {"[a]", "", "[b]", "; only a comment", ""}},
        {"blanks after the last entry close nothing",
         {"[s]", "a=1", " ", "\t"},
         false,
         {"[s]", "a=1", ""}},
        {"a leading blank hides every prefix; a block that begins with \"[\" keeps its blanks",
         {"[s]", "  [x]", "  a=b", "  ;c=d"},
         false,
         {"[s]", "  [x]", "  a=b", "  ;c=d", ""}},
        {"a block that begins with \"[\" keeps every leading character, blank lines too",
         {"[s]", " ", "\t[x", "; y ", "a=1", "; end", "", "  [z] "},
         true,
         {"[s]", " \r\n\t[x\r\n; y", "a=1", "; end\r\n  [z]", ""}},
        {"a block that begins with \"[\" only after its first character is trimmed",
         {"[s]", "  x[", "a=1"},
         false,
         {"[s]", "x[", "a=1", ""}},
        {"a comment block is trimmed as a whole",
         {"[s]", "   ", "; one", "   two", "\t", "a=1"},
         false,
         {"[s]", "; one\r\n   two", "a=1", ""}},
        {"a block of blanks only is no comment",
         {"[s]", " ", "\t ", "a=1"},
         false,
         {"[s]", "a=1", ""}},
        {"no header: the lines are one block, all of the output",
         {"", " a=1", "; x", "", "plain ", " "},
         true,
         {"a=1\r\n; x\r\nplain"}},
        {"no header: a block that begins with \"[\" keeps its blanks",
         {"  [x", "a=1"},
         true,
         {"  [x\r\na=1"}},
        {"no header and only blanks: no output", {" ", "", "\t"}, true, {}},
        {"empty section names", {"[]", "[e]"}, true, {"[]", "", "[e]", ""}},
        {"an item with an empty name is an item, also as the last entry",
         {"[s]", "b=1", "=v"},
         true,
         {"[s]", "=v", "b=1", ""}},
        {"item names keep their blanks",
         {"[s]", "ka=1", "k = v", "k=w"},
         true,
         {"[s]", "k=w", "k = v", "ka=1", ""}},
        {"ordinal order of lower-cased names",
         {"[s]", " x=", "b=", "_=", "1=", "A=", "É=", "z=", "é="},
         true,
         {"[s]", " x=", "1=", "_=", "A=", "b=", "z=", "É=", "é=", ""}},
        {"sections without a template",
         {"[b]", "[A]", "[c]"},
         true,
         {"[A]", "", "[b]", "", "[c]", ""}},
        {"equal names keep their order",
         {"[s]", "k=2", "K=1", "k=", "[A]", "x=1", "[a]", "x=2", "[S]"},
         true,
         {"[A]", "x=1", "", "[a]", "x=2", "", "[s]", "k=2", "K=1", "k=", "", "[S]", ""}},
        {"indented lines continue their item and move with it",
         {"[s]", "b =", "    one", "\t= two", "  ; not", "a=1", "  x=2", "    y", "  z", "k=v"},
         true,
         {"[s]", "; not", "a=1\r\n  x=2\r\n    y\r\n  z", "b =\r\n    one\r\n\t= two", "k=v", ""}},
        {"an empty line keeps an indented item from reading back as a continuation",
         {"[s]", "b=1", "", "  a=2", "\t", "    c=3", "; c", "     d=4"},
         false,
         {"[s]", "b=1", "", "  a=2", "", "    c=3", "; c", "     d=4", ""}},
        {"a continuation needs more blanks than its item and something that is no comment",
         {"[s]", "  b=1", "  c", "   [d]", "   // e", "  f=2", "   \t", "   g", "", "   h"},
         false,
         {"[s]", "  b=1", "c\r\n   [d]\r\n   // e", "  f=2", "g\r\n   h", ""}},
    };
    // A plain expectation lets the remaining rows run after one fails, so a changed rule shows
    // every row it touches.
    for (const TFormatCase& c : cases)
        EXPECT_EQ(Reformat(c.input, c.sorted), c.output) << c.name;
}

// Without a key before the first header the leading lines are no head but the comment of the first
// section. The empty line between them is dropped and the two parts are joined by "\r\n" into one
// string.
TEST(Formatter, CommentsBeforeTheFirstHeaderTravelWithTheFirstSection) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"; top", "", "; more", "[z]", "a=1", "[m]", "b=2"});
    // This has to stop the test, since the next line reaches into the first section.
    ASSERT_EQ(formatter.Sections().Count(), 2);
    EXPECT_EQ(formatter.Sections().Items(0)->Comment(), "; top\r\n; more");
    formatter.SortSections();
    EXPECT_EQ(Output(formatter),
              (QStringList{"[m]", "b=2", "", "; top\r\n; more", "[z]", "a=1", ""}));
}

// A line that begins with "[" must also end in "]". The parse raises at the first one that does
// not and reads nothing after it, so "b=2" never becomes an item.
TEST(Formatter, HeaderWithTrailingCommentStopsTheParse) {
    TDovUvavOdovaveva formatter;
    try {
        formatter.Assign({"[ok]", "a=1", "[Main] ; x", "b=2"});
        FAIL() << "nothing raised";
    } catch (const EAssertionFailed& e) {
        // The whole message is compared, the unit name and the number in it included, so a change
        // to either in the parser has to be made here too.
        EXPECT_EQ(e.Message(),
                  "String \"[Main] ; x\" does not end in \"]\" (u_jxIniSections, line 56)");
    }
    // What was read before the bad header is kept: "[ok]" is there, "[Main]" was not added.
    EXPECT_EQ(formatter.Sections().Count(), 1);
}

// A second Assign replaces the first content instead of adding to it, both in the output and in
// the lookup by name: section "a" must not be found any more.
TEST(Formatter, AssignStartsFromScratch) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[a]", "x=1"});
    formatter.Assign({"[b]", "y=1"});
    EXPECT_EQ(Output(formatter), (QStringList{"[b]", "y=1", ""}));
    QStringList items;
    formatter.AssignItemsTo("a", items);
    EXPECT_TRUE(items.isEmpty());
}

// "A" and "a" are one name, while "Ä" and "ä" are two, because folding stops at ASCII. Blanks
// count as part of a name, so "a " matches neither "a" nor " a".
TEST(Formatter, SectionNamesMatchWithOnlyAsciiLettersFolded) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[A]", "y=1", "x=1", "[b]", "q=1", "[a]", "w=1", "v=1", QStringLiteral("[Ä]"),
                      "u=1", QStringLiteral("[ä]"), "t=1", "[a ]", "s=1"});
    // The element put in beforehand shows that the list is replaced, not extended. Each section
    // gives one name in file order, so "A" and "a" are both listed although they match.
    QStringList names{"stale"};
    formatter.AssignSectionsTo(names);
    EXPECT_EQ(names, (QStringList{"A", "b", "a", QStringLiteral("Ä"), QStringLiteral("ä"), "a "}));

    struct TCase {
        QString section;
        QStringList items;
    };
    // The items of all matching sections are strung together in section order: "a" gives y, x from
    // "[A]" and then w, v from "[a]".
    const std::vector<TCase> cases = {
        {"a", {"y", "x", "w", "v"}},
        {"A", {"y", "x", "w", "v"}},
        {QStringLiteral("ä"), {"t"}},
        {"a ", {"s"}},
        {" a", {}},
        {"missing", {}},
    };
    // The stale element matters most for the names without a section, where the list has to come
    // back empty rather than untouched.
    for (const TCase& c : cases) {
        QStringList items{"stale"};
        formatter.AssignItemsTo(c.section, items);
        EXPECT_EQ(items, c.items) << c.section.toStdString();
    }

    // Sorting under one name reaches each matching section but keeps them apart: y, x becomes x, y
    // and w, v becomes v, w. The result is therefore x, y, v, w and not one merged run.
    formatter.SortItems("A");
    formatter.AssignItemsTo("a", names);
    EXPECT_EQ(names, (QStringList{"x", "y", "v", "w"}));
}

// Looks sections up by name before and after each change of their order. "[x]" stays before "[X]"
// through both sorts, so the joined items are b, a each time, even when "[a]" moves from between
// the two to the end and then to the front.
TEST(Formatter, MatchingFollowsTheSectionOrderAfterSorting) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[x]", "b=1", "[a]", "[X]", "a=1"});
    QStringList items;
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(items, (QStringList{"b", "a"}));
    // Both x sections share a template position and keep their order.
    formatter.SortSections({"X", "a"});
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(items, (QStringList{"b", "a"}));
    QStringList sections;
    formatter.AssignSectionsTo(sections);
    EXPECT_EQ(sections, (QStringList{"x", "X", "a"}));
    // With "a" as the only template name it goes first. The two x sections are left to the
    // alphabetical rest, where they compare equal and keep their order.
    formatter.SortSections({"a"});
    formatter.AssignSectionsTo(sections);
    formatter.AssignItemsTo("x", items);
    EXPECT_EQ(sections, (QStringList{"a", "x", "X"}));
    EXPECT_EQ(items, (QStringList{"b", "a"}));
}

// Two kinds of matching meet here. The lookup in the template ignores case for all letters, while
// the order among names that share a position folds ASCII letters only.
TEST(Formatter, SortsByTemplate) {
    struct TCase {
        const char* name;
        QStringList sections;
        QStringList templ;
        QStringList order;
    };
    // In the second row x takes position 0 and y position 1; the later "X" repeats x and moves
    // nothing, and w, which the template lacks, comes last. In the third row both names find "äB"
    // at position 0, and "Ä" (U+00C4) before "ä" (U+00E4) then decides between them.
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
    // Each name becomes a bare header, so only the order of sections is under test, and a new
    // formatter per row keeps the rows independent.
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

// Only the named section is sorted: "[t]" keeps c before b. In "[s]" the item a is not in the
// template and so follows b and c, though it would be first alphabetically.
TEST(Formatter, ItemsSortByTheirOwnTemplate) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[s]", "c=3", "b=2", "a=1", "[t]", "c=3", "b=2"});
    formatter.SortItems("s", {"b", "c"});
    EXPECT_EQ(Output(formatter),
              (QStringList{"[s]", "b=2", "c=3", "a=1", "", "[t]", "c=3", "b=2", ""}));
}

// The result of repeated sorts: taken one after the other, as many times as asked.
TEST(Formatter, RepeatedSortGivesWhatTheSortsOneByOneGive) {
    // The seed is fixed so that a failing round comes back on the next run with the same standard
    // library.
    std::mt19937 random(7);
    // Five spellings but only three names once case is folded, so a section with four or more
    // items is sure to hold equal names.
    const QStringList names = {"x", "X", "y", "z", "Y"};
    for (int round = 0; round < 200; ++round) {
        QStringList lines;
        const int sections = std::uniform_int_distribution<int>(1, 3)(random);
        for (int s = 0; s < sections; ++s) {
            // "[s]" and "[S]" take turns, so every section matches the one name asked for,
            // whichever case it is given in.
            lines.append(s % 2 ? "[S]" : "[s]");
            const int items = std::uniform_int_distribution<int>(0, 14)(random);
            // The running number after "=" tells items of one name apart, so two of them that
            // changed places show up in the output.
            for (int i = 0; i < items; ++i)
                lines.append(names[std::uniform_int_distribution<int>(0, 4)(random)] + "=" +
                             QString::number(i));
        }
        QStringList templ;
        // Even rounds sort alphabetically; in odd ones z and x come from the template and y is
        // left for the rest.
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
        // The round and the number of sorts are printed because the result must hold for each
        // count from 1 to 9, not just for a single pass.
        ASSERT_EQ(Output(repeated), Output(oneByOne)) << "round " << round << ", " << times;
    }
}

// However often they are sorted, in whatever mode, equal names stay in the
// order of the input: "ExecStart=" before "ExecStart=/usr/bin/foo".
TEST(Formatter, RepeatedSortOfEqualNamesKeepsTheirOrder) {
    // Besides the two "ExecStart" items the input has k, K, k and the sections s, S, s, so that
    // equal names which differ in case are covered for items as well as for sections.
    const QStringList lines = {
        "[Service]", "ExecStart=", "k=1", "K=2", "Type=simple", "ExecStart=/usr/bin/foo",
        "k=3",       "[s]",        "[S]", "[s]"};
    const QStringList sortedItems = {"ExecStart=", "ExecStart=/usr/bin/foo", "k=1", "K=2", "k=3",
                                     "Type=simple"};
    // Neither template names "s" or "service", so the sections come out alike in both passes:
    // alphabetically, with "s" first as the shorter beginning of "service".
    for (const QStringList& templ : {QStringList(), QStringList{"type", "K", "execstart"}}) {
        for (int times = 1; times <= 4; ++times) {
            TDovUvavOdovaveva formatter;
            formatter.Assign(lines);
            for (int t = 0; t < times; ++t)
                formatter.SortSections(templ);
            formatter.SortItemsRepeatedly("service", templ, times);
            QStringList sections;
            formatter.AssignSectionsTo(sections);
            QStringList items;
            formatter.AssignItemsTo("Service", items);
            QStringList expectedItems;
            // Takes the part before the first "=", which is the item name that AssignItemsTo hands
            // out.
            for (const QString& line : sortedItems)
                expectedItems.append(line.section(u'=', 0, 0));
            // The template reverses the three names: type is at 0, K at 1, execstart at 2. k, K
            // and k share position 1 and stay in input order.
            if (!templ.isEmpty())
                expectedItems = {"Type", "k", "K", "k", "ExecStart", "ExecStart"};
            EXPECT_EQ(items, expectedItems) << times;
            EXPECT_EQ(sections, (QStringList{"s", "S", "s", "Service"})) << times;
            const QStringList output = Output(formatter);
            // The search in the list compares whole elements, so "ExecStart=" does not find the
            // longer line that begins with it.
            EXPECT_LT(output.indexOf("ExecStart="), output.indexOf("ExecStart=/usr/bin/foo"));
        }
    }
}

// UTF-8 (with a mark or without) is saved as UTF-8 without a mark, a file
// read as Windows-1252 in Windows-1252 again.
TEST(Formatter, LoadsAndSavesByTheTextFileRules) {
    // Line breaks become "\r\n" although the files written below have "\n", and the empty line
    // that closes the section is saved too. "; mild" stays above "alter", which sorts before
    // "sorte". "sorte = Gouda" keeps the blanks around its "=".
    const QByteArray sortedUtf8 = "[K\xC3\xA4se]\r\n; mild\r\nalter=jung\r\nsorte = Gouda\r\n\r\n";
    const QByteArray sortedAnsi = "[K\xE4se]\r\n; mild\r\nalter=jung\r\nsorte = Gouda\r\n\r\n";
    TempDir dir;
    // The last two files differ in one letter only. 0xC3 0xA4 is "ä" in UTF-8, while a lone 0xE4
    // followed by "s" is not valid UTF-8, so that file is read as Windows-1252 and has to be saved
    // with the single byte again.
    const std::pair<QString, QByteArray> cases[] = {
        {FixturePath("core/utf8-bom-lf.ini"), sortedUtf8},
        {dir.Write("utf8.ini", "[K\xC3\xA4se]\nsorte = Gouda\n; mild\nalter=jung\n"), sortedUtf8},
        {dir.Write("ansi.ini", "[K\xE4se]\nsorte = Gouda\n; mild\nalter=jung\n"), sortedAnsi},
    };
    for (const auto& [source, expected] : cases) {
        TDovUvavOdovaveva formatter;
        formatter.LoadFrom(source);
        // Finds "[Käse]" because just the K differs in case; the "ä" has to be given as it stands
        // in the file, since it would not be folded.
        formatter.SortItems(QStringLiteral("käse"));
        formatter.SaveTo(dir.File("out.ini"));
        EXPECT_EQ(ReadBytes(dir.File("out.ini")), expected) << source.toStdString();
    }
}

// The whole way through files: load, sort the sections, sort the items of both, save. The comment
// ends up in the middle of the output because it moves with "[b]", and the last section gets its
// empty line as well.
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

// A load has to fail before the old content is dropped, so that a caller who catches the error
// still holds what was there.
TEST(Formatter, LoadFromAMissingFileChangesNothing) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[kept]", "a=1"});
    TempDir dir;
    const QString missing = dir.File("missing.ini");
    try {
        formatter.LoadFrom(missing);
        FAIL() << "nothing raised";
    } catch (const EFOpenError& e) {
        // The message is checked up to the absolute path and the full stop after it; the text that
        // follows is left open.
        EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" +
                                           QFileInfo(missing).absoluteFilePath() + "\". "))
            << e.what();
    }
    EXPECT_EQ(Output(formatter), (QStringList{"[kept]", "a=1", ""}));
}

// Folders on the way to the target are not created, so a path through missing ones raises instead
// of writing.
TEST(Formatter, SaveToAnUnwritablePlaceRaisesTheCreateError) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[s]"});
    TempDir dir;
    EXPECT_THROW(formatter.SaveTo(dir.File("no/such/folder/out.ini")), EFCreateError);
}

TEST(Formatter, SortsLargeInput) {
    // Many items in one section, each name four times, plus a template.
    QStringList lines{"[big]"};
    // The names run over n / 4 = 50000 different numbers. 7919 shares no factor with 50000, so
    // every block of 50000 lines uses each number once, in scrambled order, and each name occurs
    // exactly four times.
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
    // Four items per name fix the places: k5 fills 0 to 3, k3 fills 4 to 7, and the alphabetical
    // rest starts at 8 with k0.
    EXPECT_EQ(names.first(), "k5");
    EXPECT_EQ(names[4], "k3");
    EXPECT_EQ(names[8], "k0");
    // Starts at 9 because the template names before place 8 are not in alphabetical order. The
    // comparison is by characters, so "k10" rightly comes before "k2".
    for (qsizetype i = 9; i < names.size(); ++i)
        ASSERT_LE(names[i - 1], names[i]) << i;
}

// Random INI text with every kind of line, breaks of all three kinds.
QString RandomIniText(std::mt19937& random) {
    // The upper bound is included: pick(1) gives 0 or 1, and the last index of a list is its size
    // less one.
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    const QStringList lines = {"[s]",
                               "[S]",
                               "[t]",
                               "k=1",
                               "K=2",
                               "a = b",
                               "=v",
                               "; c",
                               "# d=1",
                               "// e",
                               "note",
                               "  ",
                               "\t",
                               "",
                               " [x]",
                               "  ; y ",
                               "z=" + QString::fromUtf8("ä"),
                               "[]",
                               "x=y=z",
                               "  more",
                               "\t= cont",
                               "   k=3",
                               " [x"};
    // A "\r" followed by an empty line that ends in "\n" fuses into one "\r\n", so a text can have
    // fewer lines than were picked.
    const QStringList breaks = {"\r\n", "\n", "\r"};
    QString text;
    // The count is drawn once, from 0 to 40, so an empty text can come up too.
    for (int i = pick(40); i > 0; --i)
        text += lines[pick(int(lines.size()) - 1)] + breaks[pick(2)];
    // In about half of the texts a last line is added that no break follows.
    if (pick(1))
        text += lines[pick(int(lines.size()) - 1)];
    return text;
}

// What the formatter holds, entry by entry: line and comment.
QStringList Held(const TDovUvavOdovaveva& formatter) {
    QStringList held;
    for (const TIniEntryAbstract* entry : formatter.Sections()) {
        // The list hands out entries by their base type; the cast relies on the formatter putting
        // nothing but sections into it.
        const auto* section = static_cast<const TIniSection*>(entry);
        held << section->Line() << section->Comment();
        // The indent keeps an item's strings from being taken for those of a section when two
        // lists are compared.
        for (const TIniEntryAbstract* item : section->Items())
            held << "  " + item->Line() << "  " + item->Comment();
    }
    // Head and closing block belong to no entry, so they are listed by themselves. The labels make
    // it visible when a block went into the wrong one of the two.
    held << "head " + formatter.Head() << "closing " + formatter.Closing();
    return held;
}

// The held entries are compared before any sort because the output alone could hide a difference:
// a block kept as head or as the comment of the first section prints the same until the sections
// move.
TEST(Formatter, ParsesATextAsItsLines) {
    std::mt19937 random(21);
    for (int round = 0; round < 500; ++round) {
        const QString text = RandomIniText(random);
        TDovUvavOdovaveva fromLines;
        TDovUvavOdovaveva fromText;
        fromLines.Assign(SplitLines(text));
        fromText.AssignText(TTextLines(text));
        ASSERT_EQ(Held(fromText), Held(fromLines)) << text.toStdString();
        fromLines.SortSections();
        fromText.SortSections();
        QStringList names;
        fromLines.AssignSectionsTo(names);
        // The names come from one formatter and steer both, so a difference in the output cannot
        // stem from a different list of names.
        for (const QString& name : names) {
            fromLines.SortItems(name);
            fromText.SortItems(name);
        }
        ASSERT_EQ(Output(fromText), Output(fromLines)) << text.toStdString();
    }
}

// Nothing is lost and nothing read anew as something else: formatting the
// output again gives it again, in every sort mode and both readings of
// continuation lines, and the check of an output finds it holds its source.
TEST(Formatter, FormattingTwiceChangesNothing) {
    // Mode 0 leaves the order alone, 1 sorts alphabetically, 2 by a template. The reading of
    // continuation lines is set before the text is parsed, since it decides which lines become
    // part of an item.
    const auto format = [](const QString& text, int mode, TContinuations continuations) {
        TDovUvavOdovaveva formatter;
        formatter.SetContinuations(continuations);
        formatter.AssignText(TTextLines(text));
        // Serves sections and items alike: "t" and "s" are section names, "K" and "a " item names.
        // The latter has its blank because "a = b" keeps the blank before "=" in the name.
        const QStringList templ = {"t", "K", "s", "a "};
        if (mode > 0)
            formatter.SortSections(mode == 2 ? templ : QStringList());
        if (mode > 0)
            formatter.SortAllItems([mode, &templ](const QString&) {
                return std::make_shared<const TSortTemplate>(mode == 2 ? templ : QStringList());
            });
        // Both flags follow the mode, which sorts sections and items together or neither of them.
        EXPECT_TRUE(OutputHoldsSource(
            TTextLines(text), [&formatter](TLineSink& sink) { formatter.WriteTo(sink); },
            {mode > 0, mode > 0}, continuations))
            << text.toStdString();
        // The empty last element turns into the final line break: {"[s]", "k=1", ""} joins to
        // "[s]\r\nk=1\r\n", a text that can be parsed again.
        return Output(formatter).join("\r\n");
    };
    std::mt19937 random(17);
    for (int round = 0; round < 500; ++round) {
        const QString text = RandomIniText(random);
        // A text that the parse refuses has no output to format a second time, so the round is
        // skipped.
        try {
            TDovUvavOdovaveva::CheckText(TTextLines(text));
        } catch (const EAssertionFailed&) {
            continue;
        }
        for (const TContinuations continuations : {TContinuations::Indent, TContinuations::None}) {
            for (int mode = 0; mode <= 2; ++mode) {
                const QString once = format(text, mode, continuations);
                // The first result is not held against the source, since formatting may drop empty
                // lines and trim comments. It is the second pass that must find nothing left to
                // change.
                ASSERT_EQ(format(once, mode, continuations), once)
                    << text.toStdString() << " mode " << mode;
            }
        }
    }
}

// The text path keeps the same partial state as the list path: the section before the bad header
// stays complete and can be written out.
TEST(Formatter, AHeaderThatDoesNotEndTheLineStopsTheParseOfATextToo) {
    TDovUvavOdovaveva formatter;
    EXPECT_THROW(formatter.AssignText(TTextLines("[ok]\na=1\n[Main] ; x\nb=2\n")),
                 EAssertionFailed);
    ASSERT_EQ(formatter.Sections().Count(), 1);
    EXPECT_EQ(Output(formatter), (QStringList{"[ok]", "a=1", ""}));
}

// Entries made from a text view it; what they hand out is their own.
TEST(Formatter, LinesAndCommentsOfATextOutliveTheFormatter) {
    // Declared outside the inner block so that they are read after the formatter, destroyed at the
    // end of that block, is gone.
    QStringList lines;
    QStringList output;
    QString name;
    {
        auto formatter = std::make_unique<TDovUvavOdovaveva>();
        // The text object is a temporary that ends with this statement, so the formatter must keep
        // the text alive itself for the calls that follow.
        formatter->AssignText(TTextLines("; about s\n[s]\n  ; one\nk=1\n"));
        const TIniEntryAbstract* section = formatter->Sections().Items(0);
        const TIniEntryAbstract* item = static_cast<const TIniSection*>(section)->Items().Items(0);
        lines << section->Line() << section->Comment() << item->Line() << item->Comment();
        name = item->NameOnly();
        formatter->AssignTo(output);
    }
    // Whatever the views pointed at is gone; fill the heap with other text.
    QStringList noise;
    for (int i = 0; i < 1000; ++i)
        noise.append(QString(40, QLatin1Char('#')));
    EXPECT_EQ(lines, (QStringList{"[s]", "; about s", "k=1", "; one"}));
    EXPECT_EQ(output, (QStringList{"; about s", "[s]", "; one", "k=1", ""}));
    EXPECT_EQ(name, "k");
}

// Neither side may reach into the other: sorting rearranges entries and leaves the caller's text
// alone, and changing the source string afterwards shows neither in the lines made from it nor in
// the output.
TEST(Formatter, TheTextGivenStaysAsItWas) {
    QString text = "[s]\nb=1\na=2\n";
    const TTextLines lines(text);
    TDovUvavOdovaveva formatter;
    formatter.AssignText(lines);
    formatter.SortItems("s");
    text.replace("b=1", "c=3");
    EXPECT_EQ(lines.Text(), "[s]\nb=1\na=2\n");
    EXPECT_EQ(Output(formatter), (QStringList{"[s]", "a=2", "b=1", ""}));
}

// Checks three ways out against AssignTo: the sink gets the same strings, the walker the same
// content one line at a time, and the saved file the same bytes that encoding the list gives.
TEST(Formatter, WritesTheLinesOfAssignTo) {
    // Turns each view into a string of its own as it arrives, so the list does not depend on the
    // bytes the formatter passed in.
    class TCollect final : public TLineSink {
    public:
        void AppendLine(QUtf8StringView line) override { Lines.append(Utf8ToString(line)); }
        QStringList Lines;
    };
    std::mt19937 random(5);
    for (int round = 0; round < 200; ++round) {
        TDovUvavOdovaveva formatter;
        formatter.AssignText(TTextLines(RandomIniText(random)));
        formatter.SortSections({"t", "s"});
        TCollect written;
        formatter.WriteTo(written);
        ASSERT_EQ(written.Lines, Output(formatter));

        // The output line by line, comments split into their lines.
        QStringList expected;
        // A comment block or an item with continuations is one element here but several steps of
        // the walker, so it is split before comparing. The empty element that closes a section is
        // taken over as it is.
        for (const QString& line : Output(formatter))
            expected += line.isEmpty() ? QStringList{line} : SplitLines(line);
        QStringList walked;
        TIniOutputLines outputLines(formatter);
        // The walker refills the view at each step and reports the end by its result, not by an
        // empty view: empty lines are regular output.
        for (QUtf8StringView line; outputLines.Next(line);)
            walked.append(Utf8ToString(line));
        ASSERT_EQ(walked, expected);

        TempDir dir;
        formatter.SaveTo(dir.File("out.ini"));
        ASSERT_EQ(ReadBytes(dir.File("out.ini")), EncodeLinesForFile(Output(formatter)));
    }
}

// "\n", "\r" and "\r\n" each count as one break, so "c\r\n\r\nd" gives c, one empty line and d.
// Taking "\r\n" for two breaks would add empty lines.
TEST(Formatter, OutputLinesSplitEveryKindOfBreakInAComment) {
    TDovUvavOdovaveva formatter;
    formatter.Assign({"[s]", "k=1"});
    formatter.Sections().Items(0)->SetComment("a\nb\rc\r\n\r\nd");
    QStringList walked;
    TIniOutputLines outputLines(formatter);
    for (QUtf8StringView line; outputLines.Next(line);)
        walked.append(Utf8ToString(line));
    EXPECT_EQ(walked, (QStringList{"a", "b", "c", "", "d", "[s]", "k=1", ""}));
    // A formatter that was given nothing has no line at all, not even an empty one.
    const TDovUvavOdovaveva none;
    TIniOutputLines empty(none);
    QUtf8StringView line;
    EXPECT_FALSE(empty.Next(line));
}

// The names taken out of a template are those its formatter hands out, also
// once the formatter is gone.
TEST(TemplateNames, AreWhatTheFormatterGives) {
    std::mt19937 random(8);
    for (int round = 0; round < 300; ++round) {
        const QString text = RandomIniText(random);
        auto formatter = std::make_unique<TDovUvavOdovaveva>();
        formatter->AssignText(TTextLines(text));
        QStringList sections;
        formatter->AssignSectionsTo(sections);
        std::vector<QStringList> items;
        // Adds a name in other case, one that no section has, and one with a trailing blank that
        // must not match "[t]". For names without a match the template has to be as empty as the
        // item list.
        const QStringList asked = sections + QStringList{"S", "missing", "t "};
        for (const QString& name : asked) {
            items.emplace_back();
            formatter->AssignItemsTo(name, items.back());
        }
        // Taken while the formatter lives and used after it was reset, so the names must not
        // depend on its storage.
        const TIniTemplateNames names(*formatter);
        formatter.reset();
        // The braces matter: with parentheses C++ would read this line as the declaration of a
        // function.
        const TIniTemplateNames namesOfText{TTextLines(text)};
        for (const TIniTemplateNames* taken : {&names, &namesOfText}) {
            // Both sides are compared as templates, so repeated names are treated by the same rule
            // before the lists are held against each other.
            ASSERT_EQ(taken->SectionsTemplate()->Names(), TSortTemplate(sections).Names())
                << text.toStdString();
            for (std::size_t i = 0; i < items.size(); ++i)
                ASSERT_EQ(taken->ItemsTemplate(asked[int(i)])->Names(),
                          TSortTemplate(items[i]).Names())
                    << text.toStdString() << " " << asked[int(i)].toStdString();
        }
    }
}

// Read straight from a text, a header that a parse refuses raises the same.
TEST(TemplateNames, OfATextRefuseWhatAParseRefuses) {
    const QString text = "[a]\nk=1\n[b] ; note\nx=2\n";
    TDovUvavOdovaveva formatter;
    // Stays empty if the parse raises nothing; the assertion after the block catches that, so two
    // missing errors cannot pass as equal ones.
    QString parseFailure;
    try {
        formatter.AssignText(TTextLines(text));
    } catch (const EAssertionFailed& e) {
        parseFailure = e.Message();
    }
    ASSERT_FALSE(parseFailure.isEmpty());
    try {
        const TIniTemplateNames names{TTextLines(text)};
        ADD_FAILURE() << "nothing raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), parseFailure);
    }
}

// Builds one template from UTF-8 views and one from strings, then looks up names that are present,
// present in other case and absent. Both must give the same position, whatever value stands for an
// absent name.
TEST(SortTemplate, FromViewsIsTheSameAsFromStrings) {
    const QStringList names = {"Zeta", "b", QStringLiteral("ÄRGER"),
                               "B",    "",  QStringLiteral("ärger")};
    // Owns the bytes the views point to, so it has to stay in place while they are used.
    std::vector<QByteArray> utf8;
    for (const QString& name : names)
        utf8.push_back(name.toUtf8());
    const std::vector<QUtf8StringView> views(utf8.cbegin(), utf8.cend());
    const TSortTemplate fromViews(views);
    const TSortTemplate fromStrings(names);
    EXPECT_EQ(fromViews.Names(), fromStrings.Names());
    for (const QString& name : names + QStringList{"zeta", "c", QStringLiteral("äRGER")}) {
        // The position is asked for with a name whose ASCII letters are already lower-cased:
        // "ÄRGER" goes in as "Ärger", and the lookup folds the rest.
        const QString lower = LowerCaseAscii(name);
        EXPECT_EQ(fromViews.PositionOf(lower), fromStrings.PositionOf(lower))
            << lower.toStdString();
    }
    // Zeta is 0, b is 1 and "ÄRGER" is 2. The "ärger" at the end of the list repeats it and gets
    // no later position.
    EXPECT_EQ(fromStrings.PositionOf(QStringLiteral("ärger")), 2);
}

// Comments of parsed entries are kept by the formatter; one set later is the
// entry's own.
TEST(Formatter, CommentsOfATextCanBeSetAnew) {
    TDovUvavOdovaveva formatter;
    // Gives three starting points: a section with a comment of one line, an item whose comment has
    // two lines, and an item without one.
    formatter.AssignText(TTextLines("; one\n[s]\n; two\n; lines\nk=1\nx=2\n"));
    TIniEntryAbstract* section = formatter.Sections().Items(0);
    TIniEntryAbstract* item = static_cast<TIniSection*>(section)->Items().Items(0);
    TIniEntryAbstract* plain = static_cast<TIniSection*>(section)->Items().Items(1);
    EXPECT_EQ(section->Comment(), "; one");
    EXPECT_EQ(item->Comment(), "; two\r\n; lines");
    EXPECT_TRUE(plain->Comment().isEmpty());
    section->SetComment("; new");
    // A null string removes the comment, and the output then has no line for it rather than an
    // empty one.
    item->SetComment(QString());
    plain->SetComment("; mine");
    // Setting a comment twice replaces the first; nothing is appended.
    plain->SetComment("; mine again");
    EXPECT_EQ(Output(formatter), (QStringList{"; new", "[s]", "k=1", "; mine again", "x=2", ""}));
}

// An item made by itself has no formatter behind it and still has to keep its comment. The text
// and the view must agree after setting, clearing and setting again.
TEST(IniEntry, CommentSetClearedAndSetAgain) {
    TIniItem item("k=1");
    EXPECT_TRUE(item.CommentView().isEmpty());
    item.SetComment("; a");
    EXPECT_EQ(item.Comment(), "; a");
    item.SetComment(QString());
    EXPECT_TRUE(item.Comment().isEmpty());
    EXPECT_TRUE(item.CommentView().isEmpty());
    item.SetComment("; b");
    EXPECT_EQ(Utf8ToString(item.CommentView()), u"; b");
}

// Sorting the items of all sections at once gives what SortItems for the
// name of every section, one after the other, gives.
TEST(Formatter, SortAllItemsIsSortItemsForEveryName) {
    std::mt19937 random(31);
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    // s and S as well as t and T match, so a random file often has several sections under one
    // name, which the loop over the names then sorts more than once.
    const QStringList sectionNames = {"s", "S", "t", "u", "T"};
    const QStringList itemNames = {"x", "X", "y", "k ", "z", "x"};
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        for (int s = pick(6); s > 0; --s) {
            lines.append("[" + sectionNames[pick(4)] + "]");
            for (int i = pick(5); i > 0; --i)
                lines.append(itemNames[pick(5)] + "=" + QString::number(pick(9)));
        }
        const QStringList templ = pick(1) ? QStringList{"z", "X"} : QStringList();
        // A null template stands for alphabetical order. It is returned for t in either case, so
        // rounds with a template mix both kinds of sort in one call.
        const auto templateOf = [&templ](const QString& name) {
            return name.compare("t", Qt::CaseInsensitive) == 0
                       ? nullptr
                       : std::make_shared<const TSortTemplate>(templ);
        };
        TDovUvavOdovaveva oneByOne;
        oneByOne.AssignText(TTextLines(lines.join('\n')));
        QStringList names;
        oneByOne.AssignSectionsTo(names);
        for (const QString& name : names) {
            const auto sortTemplate = templateOf(name);
            // SortItems takes names rather than a template object, so null is turned into the
            // empty list, which also sorts alphabetically.
            oneByOne.SortItems(name, sortTemplate ? sortTemplate->Names() : QStringList());
        }
        TDovUvavOdovaveva atOnce;
        atOnce.AssignText(TTextLines(lines.join('\n')));
        atOnce.SortAllItems(templateOf);
        ASSERT_EQ(Output(atOnce), Output(oneByOne)) << lines.join(' ').toStdString();
    }
}

// Sorted on several threads, the item lists of a large text end as on one:
// sections of one name (sorted once per section of it), names that only the
// collation makes equal to template names, lists of every size.
TEST(Formatter, SortAllItemsOnWorkersEndsAsOnOne) {
    std::mt19937 random(17);
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    // With a number from 0 to 60 behind each name, 7000 sections share at most 366 spellings, so
    // most names have many sections.
    const QStringList sectionNames = {"a", "A", "b", QStringLiteral("straße"), "STRASSE", "c"};
    const QStringList itemNames = {"k",
                                   "K",
                                   QStringLiteral("größe"),
                                   "GROESSE",
                                   "gross",
                                   QStringLiteral("e\u0301"),
                                   QStringLiteral("É"),
                                   "z",
                                   "key with blanks"};
    QStringList lines;
    for (int s = 0; s < 7000; ++s) {
        lines.append("[" + sectionNames[pick(5)] + QString::number(pick(60)) + "]");
        // From 0 to 60 items, about 30 on average and thus some 210000 in all. Empty and very
        // short lists occur beside long ones.
        for (int i = pick(60); i > 0; --i) {
            // About one item in five gets a comment, which must move with it on whichever worker
            // its list is sorted.
            if (pick(4) == 0)
                lines.append("; comment " + QString::number(i));
            lines.append(itemNames[pick(8)] + QString::number(pick(30)) + "=" + QString::number(i));
        }
    }
    const QString text = lines.join('\n');
    QStringList templ;
    for (int i = 0; i < 40; ++i)
        templ.append(itemNames[pick(8)] + QString::number(pick(30)));
    for (const bool byTemplate : {false, true}) {
        // A template of its own for every name, as a formatting run makes them.
        const auto templateOf = [&](const QString& name) {
            // The length picks the order: "a7" with two characters goes by the template, "a12"
            // with three alphabetically. Both kinds therefore meet in one run.
            return byTemplate && name.size() % 2 == 0 ? std::make_shared<const TSortTemplate>(templ)
                                                      : nullptr;
        };
        TDovUvavOdovaveva onOne;
        onOne.AssignText(TTextLines(text));
        // The run with one worker is the reference for the run with four; both parse the same text
        // anew, so neither starts from sorted lists.
        onOne.SortAllItems(templateOf, 1);
        TDovUvavOdovaveva onFour;
        onFour.AssignText(TTextLines(text));
        onFour.SortAllItems(templateOf, 4);
        ASSERT_EQ(Output(onFour), Output(onOne)) << "by template: " << byTemplate;
    }
}

// Seven sections make five groups: b with B, A with a, then "Ä", "ä" and "a " alone. Inside a
// group the file order holds, even where other sections lie between its members.
TEST(SectionGroups, GroupNamesThatMatchInTheOrderOfTheirFirstSection) {
    TDovUvavOdovaveva formatter;
    formatter.Assign(
        {"[b]", "[A]", "[a]", QStringLiteral("[Ä]"), "[B]", QStringLiteral("[ä]"), "[a ]"});
    const TSectionGroups groups(formatter.Sections());
    ASSERT_EQ(groups.Count(), 5);
    // Shows a group by its header lines, which keep their case, so the expected lists tell "[A]"
    // from "[a]".
    const auto lines = [&](std::span<TIniSection* const> sections) {
        QStringList result;
        for (const TIniSection* section : sections)
            result.append(section->Line());
        return result;
    };
    EXPECT_EQ(lines(groups.Group(0)), (QStringList{"[b]", "[B]"}));
    EXPECT_EQ(lines(groups.Group(1)), (QStringList{"[A]", "[a]"}));
    EXPECT_EQ(lines(groups.Named(u"a")), (QStringList{"[A]", "[a]"}));
    EXPECT_EQ(lines(groups.Named(QStringLiteral("ä"))), QStringList{QStringLiteral("[ä]")});
    // A name without a section gives an empty group instead of an error.
    EXPECT_TRUE(groups.Named(u" a").empty());
}

TEST(NameIndex, NumbersNamesThatMatchAlike) {
    TNameIndex index;
    // Numbers are given in the order of first adding. A name that matches an earlier one gets that
    // number back and uses up no new one, so "KEY" is 0 again.
    EXPECT_EQ(index.Add(u"Key"), 0);
    EXPECT_EQ(index.Add(u"other"), 1);
    EXPECT_EQ(index.Add(u"KEY"), 0);
    EXPECT_EQ(index.Find(u"kEy"), 0);
    // The beginning of a stored name is not a match.
    EXPECT_EQ(index.Find(u"ke"), -1);
    const QString longName(100000, QLatin1Char('L'));
    // These names take the numbers 2 to 2001, after "Key" and "other", so the long name added next
    // must get 2002.
    for (int i = 0; i < 2000; ++i)
        index.Add(QString::number(i) + "name");
    EXPECT_EQ(index.Add(longName), 2002);
    // The moved index has to find its names by itself, in other case too: "1999name" was added as
    // 2 + 1999 = 2001.
    TNameIndex moved = std::move(index);
    EXPECT_EQ(moved.Find(longName.toLower()), 2002);
    EXPECT_EQ(moved.Find(u"1999NAME"), 2001);
    EXPECT_EQ(moved.Count(), 2003);
}

// Read from the text in file order, the pieces said to last view the text
// and keep what they held once the whole output was taken; the others (blocks
// joined as they were read) are held elsewhere, each until the next piece.
TEST(IniOutput, PiecesInFileOrderThatLastViewTheText) {
    std::mt19937 random(41);
    for (int round = 0; round < 300; ++round) {
        const TTextLines text(RandomIniText(random));
        // Mark the bytes of the text, so that a piece can be told by its address to lie inside it
        // or to be held elsewhere.
        const char* const begin = text.View().data();
        const char* const end = begin + text.View().size();
        std::vector<std::pair<QUtf8StringView, QByteArray>> lasting;
        TIniOutput output(text, TContinuations::Indent);
        try {
            for (QUtf8StringView piece; output.Next(piece);) {
                // An empty piece has no bytes to lose and counts as lasting wherever it points.
                const bool inText = piece.isEmpty() ||
                                    (piece.data() >= begin && piece.data() + piece.size() <= end);
                ASSERT_EQ(output.PieceLasts(), inText) << piece.toString().toStdString();
                if (output.PieceLasts())
                    lasting.emplace_back(piece, QByteArray(piece.data(), piece.size()));
            }
        } catch (const EAssertionFailed&) {
            // a malformed header: the pieces before it were taken
        }
        // Runs after the last piece was taken, when a view into reused storage would have changed
        // its content. The text itself is still alive here.
        for (const auto& [view, copy] : lasting)
            ASSERT_TRUE(QByteArrayView(view.data(), view.size()) == copy);
    }
}

// Written straight from the text, the unsorted output is what a formatter
// that parsed it writes; a malformed header raises the same.
TEST(Formatter, WritesUnsortedTextAsItsParseWould) {
    class TCollect final : public TLineSink {
    public:
        void AppendLine(QUtf8StringView line) override { Lines.append(Utf8ToString(line)); }
        QStringList Lines;
    };
    // Turns a raised error into its message and a quiet call into an empty string, so that three
    // ways of reading can be compared by one value.
    const auto failure = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EAssertionFailed& e) {
            return e.Message();
        }
        return QString();
    };
    std::mt19937 random(13);
    for (int round = 0; round < 500; ++round) {
        QString text = RandomIniText(random);
        // Every fifth round ends in a bad header. The leading break puts it on a line of its own
        // even if the text stopped in the middle of one.
        if (round % 5 == 0)
            text += "\n[bad] x\nk=1\n";
        TDovUvavOdovaveva formatter;
        const QString parseFailure = failure([&] { formatter.AssignText(TTextLines(text)); });
        EXPECT_EQ(failure([&] { TDovUvavOdovaveva::CheckText(TTextLines(text)); }), parseFailure);
        TCollect unsorted;
        EXPECT_EQ(failure([&] { TDovUvavOdovaveva::WriteUnsorted(TTextLines(text), unsorted); }),
                  parseFailure);
        // After an error the sink may already hold the lines before the bad header, so output is
        // compared for accepted texts only.
        if (parseFailure.isEmpty()) {
            ASSERT_EQ(unsorted.Lines, Output(formatter)) << text.toStdString();
        }
    }
}

// An ASCII text of long names that share their first 16 characters, so that
// sorting compares them whole, and of the lines every rule of the input treats.
QString RandomLongNameText(std::mt19937& random) {
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    // The first two have 16 characters and are equal once case is folded; the third adds a letter,
    // so names differ only behind that common start.
    const QStringList names = {"abcdefghijklmnop", "ABCDEFGHIJKLMNOP", "abcdefghijklmnopq"};
    // "@", "[" and "`" are the ASCII neighbours of the letter ranges: 0x40 lies just before "A",
    // 0x5B just after "Z" and 0x60 just before "a". Folding that reaches one character too far
    // would change the order.
    const QStringList tails = {"", "Z", "y", "z", "@", "[", "`", "Zz", "a"};
    const QStringList other = {"[s]", "[S]",  "; c",    "# d=1", "// e",  "note", "  ",
                               "",    " [x]", "  ; y ", "=v",    "x=y=z", "[]"};
    const QStringList breaks = {"\r\n", "\n", "\r"};
    QString text;
    for (int i = pick(40); i > 0; --i) {
        const QString name = names[pick(2)] + tails[pick(int(tails.size()) - 1)];
        // Headers and other lines take one case in four each, items the remaining two. Every
        // header made here ends in "]", even with the tail "[".
        switch (pick(3)) {
        case 0:
            text += "[" + name + "]";
            break;
        case 1:
            text += other[pick(int(other.size()) - 1)];
            break;
        default:
            text += name + "=" + QString::number(i);
        }
        text += breaks[pick(2)];
    }
    return text;
}

// A text kept whole parses, sorts, walks, writes and saves as its list of
// lines does.
TEST(Formatter, ATextFormatsAsItsListOfLines) {
    class TCollect final : public TLineSink {
    public:
        void AppendLine(QUtf8StringView line) override { Lines.append(Utf8ToString(line)); }
        QStringList Lines;
    };
    const auto walk = [](const TDovUvavOdovaveva& formatter) {
        QStringList walked;
        TIniOutputLines lines(formatter);
        for (QUtf8StringView line; lines.Next(line);)
            walked.append(Utf8ToString(line));
        return walked;
    };
    // The names stay alive until the item sort is done, because the callback looks up the template
    // of each section name in them.
    const auto sorted = [](TDovUvavOdovaveva& formatter, const TTextLines& templ) {
        const TIniTemplateNames names(templ);
        formatter.SortSectionsBy(names.SectionsTemplate());
        formatter.SortAllItems([&names](const QString& name) { return names.ItemsTemplate(name); });
    };
    std::mt19937 random(29);
    for (int round = 0; round < 400; ++round) {
        QString text = round % 2 ? RandomLongNameText(random) : RandomIniText(random);
        const TTextLines wideText(text);
        const TTextLines compactText(text);
        TDovUvavOdovaveva wide;
        TDovUvavOdovaveva compact;
        try {
            wide.Assign(SplitLines(text));
        } catch (const EAssertionFailed&) {
            EXPECT_THROW(compact.AssignText(compactText), EAssertionFailed);
            EXPECT_THROW(TDovUvavOdovaveva::CheckText(compactText), EAssertionFailed);
            continue;
        }
        compact.AssignText(compactText);
        ASSERT_EQ(Held(compact), Held(wide)) << text.toStdString();
        TCollect unsorted;
        TDovUvavOdovaveva::WriteUnsorted(compactText, unsorted);
        ASSERT_EQ(unsorted.Lines, Output(wide)) << text.toStdString();

        // Sorted by a template that is the text itself, in either form.
        const TTextLines templ = round % 3 ? compactText : wideText;
        sorted(wide, wideText);
        sorted(compact, templ);
        ASSERT_EQ(Output(compact), Output(wide)) << text.toStdString();
        // An entry of a string of its own among those of the text.
        if (compact.Sections().Count() > 0) {
            for (TDovUvavOdovaveva* formatter : {&wide, &compact}) {
                auto& items = static_cast<TIniSection*>(formatter->Sections().Items(0))->Items();
                // The added name folds to "abcdefghijklmnopy", which the long names can contain as
                // well. The sort then has to compare a string the item owns with names from the
                // text, and put the added item behind equal ones.
                items.Add(std::make_unique<TIniItem>(QString("abcdefghijklmnopY=own")));
                formatter->SortItems(formatter->Sections().Items(0)->NameOnly());
            }
        }
        compact.SortSections();
        wide.SortSections();
        ASSERT_EQ(Output(compact), Output(wide)) << text.toStdString();
        TCollect written;
        compact.WriteTo(written);
        ASSERT_EQ(written.Lines, Output(wide));
        ASSERT_EQ(walk(compact), walk(wide));
        TempDir dir;
        // Two file names in one folder, so that neither save overwrites the other before both are
        // read.
        compact.SaveTo(dir.File("compact.ini"));
        wide.SaveTo(dir.File("wide.ini"));
        ASSERT_EQ(ReadBytes(dir.File("compact.ini")), ReadBytes(dir.File("wide.ini")));
    }
}

} // namespace
