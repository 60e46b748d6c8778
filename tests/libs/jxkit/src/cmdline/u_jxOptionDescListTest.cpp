/*
 * Checks the descriptions of options and parameters and the sorted lists that hold them.
 * Descriptions validate their names on construction and render their own help text or synopsis
 * mask. The lists order their items by name, and their duplicate setting decides whether an equal
 * key is refused, ignored or kept behind its equals. Items hold plain pointers to descriptions, so
 * the tests declare those before the list and thereby destroy them after it.
 */
#include "libs/jxkit/src/u_jxOptionDescList.h"
#include "libs/jxkit/src/u_jxOptionFoundList.h"
#include "libs/jxkit/src/u_jxOptionNameList.h"
#include "libs/jxkit/src/u_jxParamDescList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <ostream>

namespace {

QString Blanks(int n) {
    return QString(n, u' ');
}

// Runs f and returns the message of the exception of type E, or a fixed text that matches no
// expected message if nothing is thrown. Other exception types pass through and fail the test. E
// has to be named by the caller, while F is deduced from the argument.
template <typename E, typename F>
QString MessageOf(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return QStringLiteral("<no exception>");
}

struct NameCase {
    QString name;
    QString error; // empty: valid
};

TEST(OptionDesc, ValidatesNames) {
    const QString start = "Option name must start with an alphanumeric character.";
    // Positions count from 1, so "a.b" fails at position 2. Hyphens and underscores are fine after
    // the first character but not in its place, and "?" is accepted at the start but refused at
    // position 3 of "ab?".
    const std::vector<NameCase> cases = {
        {"x-y_z", {}},
        {"?", {}},
        {"h", {}},
        {"9lives", {}},
        {"a--", {}},
        {"", "Option name cannot be empty."},
        {"-x", start},
        {"_x", start},
        {" x", start},
        {QString::fromUtf8("äx"), start},
        {"a.b", "Option name contains invalid character \".\" at position 2."},
        {"ab?", "Option name contains invalid character \"?\" at position 3."},
        {"ab c", "Option name contains invalid character \" \" at position 3."},
        {"abc=", "Option name contains invalid character \"=\" at position 4."},
        // Characters count in the 8-bit code page: "ä" is one of its own there,
        // a character without a mapping reads as "?".
        {QString::fromUtf8("abä"),
         QString::fromUtf8("Option name contains invalid character \"ä\" at position 3.")},
        {QString::fromUtf8("ab€"),
         QString::fromUtf8("Option name contains invalid character \"€\" at position 3.")},
        {QString::fromUtf8("ab中"), "Option name contains invalid character \"?\" at position 3."},
        {QString::fromUtf8("中x"), {}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.error.isEmpty()) {
            EXPECT_NO_THROW(TOptionDesc::ValidateName(c.name));
            // The constructor must accept the same names as the static check.
            EXPECT_NO_THROW(TOptionDesc({c.name}, "D", false, false));
        } else {
            EXPECT_EQ(MessageOf<EOptionName>([&] { TOptionDesc::ValidateName(c.name); }), c.error);
        }
    }
}

TEST(OptionDesc, ConstructionStopsAtTheFirstInvalidName) {
    // Names are checked in the order given: "ok" passes, "a.b" raises the error, and the empty
    // name behind it is not reached.
    EXPECT_EQ(MessageOf<EOptionName>([] {
                  TOptionDesc({"ok", "a.b", ""}, "D", false, false);
              }),
              "Option name contains invalid character \".\" at position 2.");
    EXPECT_EQ(MessageOf<EOptionDesc>([] {
                  TOptionDesc({"", "ok"}, "D", false, false);
              }),
              "Option name cannot be empty.");
    // An empty name list is stopped by an assertion, not by name validation. The expected text
    // includes the source position that the assertion reports, so it has to agree with that
    // report.
    EXPECT_EQ(MessageOf<EAssertionFailed>([] { TOptionDesc({}, "D", false, false); }),
              "Assertion failure (u_jxOptionDescList, line 84)");
}

struct RenderCase {
    QStringList names;
    bool hasValue;
    // Column at which the description should start, counted from 0.
    int indent;
    QString expected;
};

TEST(OptionDesc, RendersItsHelpEntry) {
    // Only the last name is padded, to indent minus the three characters of " : ". For x and ex
    // with indent 20, "--ex=value" has 10 characters and gets 7 blanks. A one-character name is
    // separated from its value by a blank, a longer one by an equals sign. Names that are too wide
    // get no padding, and neither does an indent of 0 or the smallest int, where subtracting from
    // the indent must not wrap round to a huge width.
    const std::vector<RenderCase> cases = {
        {{"help", "?", "h", "H"}, false, 20, "--help\r\n-?\r\n-h\r\n-H" + Blanks(15) + " : D"},
        {{"SortSections"}, true, 20, "--SortSections=value : D"},
        {{"template"}, true, 20, "--template=value" + Blanks(1) + " : D"},
        {{"x"}, true, 20, "-x value" + Blanks(9) + " : D"},
        {{"x", "ex"}, true, 20, "-x value\r\n--ex=value" + Blanks(7) + " : D"},
        {{"averyveryverylongname"}, false, 20, "--averyveryverylongname : D"},
        {{"seventeen-chars-x"}, false, 20, "--seventeen-chars-x : D"},
        {{"abc"}, false, 0, "--abc : D"},
        {{"abc"}, false, -2147483647 - 1, "--abc : D"},
    };
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.names.join('|').toStdString());
        const TOptionDesc desc(c.names, "D", c.hasValue, false);
        EXPECT_EQ(desc.GetDescription(c.indent), c.expected);
        EXPECT_EQ(desc.PrimaryName(), c.names.first());
    }
    // The " : " of a short last name starts in column 17, the description in 20.
    const QString help = TOptionDesc({"h"}, "D", false, false).GetDescription(20);
    EXPECT_EQ(help.indexOf(" : "), 17);
    EXPECT_EQ(help.indexOf("D"), 20);
}

struct ParamCase {
    QString name;
    int minCount;
    int maxCount;
    QString mask;
};

TEST(ParamDesc, RendersMaskAndHelpEntry) {
    // A minimum of 0 adds the brackets and a maximum above 1 adds the dots. An unlimited maximum
    // of -1 gets no dots, so 0 and -1 render as "[Files]".
    const std::vector<ParamCase> cases = {
        {"SrcFile", 0, 1, "[SrcFile]"}, {"Files", 1, 3, "Files..."}, {"Files", 0, 5, "[Files...]"},
        {"Files", 0, -1, "[Files]"},    {"Files", 1, -1, "Files"},   {"One", 1, 1, "One"},
        {"Two", 2, 2, "Two..."},
    };
    for (const ParamCase& c : cases)
        EXPECT_EQ(TParamDesc(c.name, "D", c.minCount, c.maxCount).GetCmdMask(), c.mask);
    EXPECT_EQ(TParamDesc("SrcFile", "D", 0, 1).GetDescription(20), "SrcFile" + Blanks(10) + " : D");
    EXPECT_EQ(TParamDesc("AVeryLongParameterName", "D", 0, 1).GetDescription(20),
              "AVeryLongParameterName : D");
    // The smallest int is written as a subtraction because the literal 2147483648 does not fit
    // into an int.
    EXPECT_EQ(TParamDesc("P", "D", 0, 1).GetDescription(-2147483647 - 1), "P : D");
}

// Adds an option name, handing ownership to the list.
void AddName(TOptionNameList& list, const QString& name, const TOptionDesc* desc) {
    list.Add(std::make_unique<TOptionName>(name, desc));
}

// Collects the names in list order, which lets a test compare the whole sorting at once.
QStringList NamesOf(const TOptionNameList& list) {
    QStringList names;
    for (const TOptionName* name : list)
        names.append(name->Name());
    return names;
}

TEST(OptionNameList, OneCharacterNamesKeepTheirCase) {
    // Declared before the list, so it outlives the names that point to it.
    const TOptionDesc desc({"help"}, "D", false, false);
    TOptionNameList list;
    for (const QString name : {"help", "?", "h", "H", "Hx", "a"})
        AddName(list, name, &desc);
    // Case is ignored at first, which places "a" before "H" and "help" before "Hx". The
    // one-character names "H" and "h" remain two keys, with the capital letter first.
    EXPECT_EQ(NamesOf(list), (QStringList{"?", "a", "H", "h", "help", "Hx"}));

    EXPECT_EQ(MessageOf<EListError>([&] { AddName(list, "Help", &desc); }),
              "[TOptionNameList] List does not allow duplicates.");
    EXPECT_EQ(MessageOf<EListError>([&] { AddName(list, "h", &desc); }),
              "[TOptionNameList] List does not allow duplicates.");
    EXPECT_EQ(MessageOf<EListError>([&] { AddName(list, "hX", &desc); }),
              "[TOptionNameList] List does not allow duplicates.");
    // The three refused names have left the list unchanged.
    EXPECT_EQ(list.Count(), 6);

    EXPECT_TRUE(list.Find("HELP"));
    // "a" is in the list, but a one-character key has to match in case as well.
    EXPECT_FALSE(list.Find("A"));
    int idx = -1;
    EXPECT_TRUE(list.Find("h", idx));
    EXPECT_EQ(idx, 3);
    // Search gives the insertion position when the key is absent.
    EXPECT_FALSE(list.Search("b", idx));
    EXPECT_EQ(idx, 2); // would go before "H"
}

TEST(OptionNameList, FindOfAnAbsentKeyLeavesTheItemAlone) {
    const TOptionDesc desc({"help"}, "D", false, false);
    TOptionNameList list;
    AddName(list, "help", &desc);
    const TOptionName sentinel("sentinel", &desc);
    // The cast only satisfies the type of the output parameter; the test compares this pointer and
    // does not write through it.
    TOptionName* item = const_cast<TOptionName*>(&sentinel);
    // The output keeps its old value on a miss, so callers must go by the returned bool and not
    // test the pointer for null.
    EXPECT_FALSE(list.Find("nope", item));
    EXPECT_EQ(item, &sentinel);
    EXPECT_FALSE(list.Search("nope", item));
    EXPECT_EQ(item, &sentinel);
    EXPECT_TRUE(list.Find("HELP", item));
    EXPECT_EQ(item->Name(), "help");
}

TEST(OptionDescList, RefusesDuplicatePrimaryNamesAndCountsVisibleOnes) {
    TOptionDescList list;
    list.Add(std::make_unique<TOptionDesc>(QStringList{"template"}, "D", true, false));
    list.Add(std::make_unique<TOptionDesc>(QStringList{"help"}, "D", false, false));
    list.Add(std::make_unique<TOptionDesc>(QStringList{"secret"}, "", false, true));
    EXPECT_EQ(MessageOf<EListError>([&] {
                  list.Add(std::make_unique<TOptionDesc>(QStringList{"Help"}, "D", false, false));
              }),
              "[TOptionDescList] List does not allow duplicates.");
    EXPECT_EQ(list.Count(), 3);
    // The hidden option secret counts in Count but not here.
    EXPECT_EQ(list.NonHiddenCount(), 2);
    EXPECT_EQ(list.Items(0)->PrimaryName(), "help");
    EXPECT_EQ(list.Items(2)->PrimaryName(), "template");
}

TEST(SortedList, IgnoresDuplicatesWhenToldTo) {
    TOptionDescList list;
    list.SetDuplicates(dupIgnore);
    EXPECT_EQ(list.Add(std::make_unique<TOptionDesc>(QStringList{"b"}, "1", false, false)), 0);
    EXPECT_EQ(list.Add(std::make_unique<TOptionDesc>(QStringList{"a"}, "2", false, false)), 0);
    // "B" equals "b" regardless of case. The list reports -1 instead of a position and keeps the
    // first item.
    EXPECT_EQ(list.Add(std::make_unique<TOptionDesc>(QStringList{"B"}, "3", false, false)), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(1)->PrimaryName(), "b");
}

TEST(OptionFoundList, KeepsEqualKeysInTheOrderAdded) {
    const TOptionDesc alpha({"alpha"}, "D", true, false);
    const TOptionDesc beta({"Beta"}, "D", true, false);
    const TOptionDesc gamma({"gamma"}, "D", true, false);
    TOptionFoundList list;
    // Repeated keys are needed here because one option may be found several times.
    list.SetDuplicates(dupAccept);
    const auto add = [&](const TOptionDesc& desc, const QString& value) {
        return list.Add(std::make_unique<TOptionFound>(&desc, desc.PrimaryName(), value));
    };
    // Each call returns the position of the new item, and an equal key goes behind those already
    // there. When b3 arrives, the list is a1, b1, b2, g1, so it lands at 3 and moves g1 to 4; g2
    // then follows at 5.
    EXPECT_EQ(add(gamma, "g1"), 0);
    EXPECT_EQ(add(beta, "b1"), 0);
    EXPECT_EQ(add(beta, "b2"), 1);
    EXPECT_EQ(add(alpha, "a1"), 0);
    EXPECT_EQ(add(beta, "b3"), 3);
    EXPECT_EQ(add(gamma, "g2"), 5);
    QStringList values;
    for (const TOptionFound* found : list)
        values.append(found->Value());
    EXPECT_EQ(values, (QStringList{"a1", "b1", "b2", "b3", "g1", "g2"}));
    int idx = -1;
    EXPECT_TRUE(list.Find("BETA", idx));
    EXPECT_EQ(idx, 1); // the first of the equal ones
}

TEST(SortedObjectList, InsertKeepsKeyOrderAndExtractHandsOwnershipOver) {
    TOptionDescList list;
    // The list takes ownership of the raw pointer and places the item by its key, not at the end.
    list.Insert(new TOptionDesc({"c"}, "D", false, false));
    list.Insert(new TOptionDesc({"a"}, "D", false, false));
    EXPECT_EQ(list.Items(0)->PrimaryName(), "a");
    // After sorting, index 1 holds "c". Extract takes the item out without destroying it, and the
    // returned pointer becomes its owner.
    std::unique_ptr<TOptionDesc> extracted = list.Extract(1);
    EXPECT_EQ(extracted->PrimaryName(), "c");
    EXPECT_EQ(list.Count(), 1);
}

} // namespace
