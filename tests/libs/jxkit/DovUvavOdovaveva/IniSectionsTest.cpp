/*
 * Checks how section headers and key lines of an INI file are taken apart: the name is cut out of
 * the line, the line itself is kept unchanged, and malformed lines raise EAssertionFailed. The
 * parsing tests walk through tables of input and expected result, while the refusal tests compare
 * the complete assertion text by way of AssertionText. The last test covers ownership with an item
 * type that counts its own destruction.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Turns a raised EAssertionFailed into its text, so that a test can compare it like a value. A
// call that raises nothing gives a marker that equals none of the expected messages.
QString AssertionText(const std::function<void()>& call) {
    try {
        call();
    } catch (const EAssertionFailed& e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

TEST(IniSection, NameIsTheLineWithoutBrackets) {
    struct TCase {
        QString line;
        QString name;
    };
    // Just the outermost pair of brackets is removed and nothing is trimmed: "[[x]]" gives "[x]"
    // and "[ Main ]" keeps both blanks.
    const std::vector<TCase> cases = {
        {"[General]", "General"}, {"[ Main ]", " Main "}, {"[]", ""},
        {"[[x]]", "[x]"},         {"[a=b]", "a=b"},
    };
    for (const TCase& c : cases) {
        const TIniSection section(c.line);
        EXPECT_EQ(section.NameOnly(), c.name) << c.line.toStdString();
        EXPECT_EQ(section.Line(), c.line);
        EXPECT_TRUE(section.Comment().isEmpty());
        EXPECT_EQ(section.Items().Count(), 0);
    }
}

TEST(IniSection, HeaderChecksNameTheWholeLine) {
    struct TCase {
        QString line;
        QString message;
    };
    // The start is tested before the end, so the empty line, which breaks both rules, reports the
    // missing "[". A trailing blank or comment already counts as a wrong end.
    const std::vector<TCase> cases = {
        {"[General] ; note",
         "String \"[General] ; note\" does not end in \"]\" (u_jxIniSections, line 56)"},
        {"[Main] ", "String \"[Main] \" does not end in \"]\" (u_jxIniSections, line 56)"},
        {"[", "String \"[\" does not end in \"]\" (u_jxIniSections, line 56)"},
        {"", "String \"\" does not start with \"[\" (u_jxIniSections, line 55)"},
        {" [x]", "String \" [x]\" does not start with \"[\" (u_jxIniSections, line 55)"},
        {"x", "String \"x\" does not start with \"[\" (u_jxIniSections, line 55)"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(AssertionText([&] { TIniSection section(c.line); }), c.message);
}

TEST(IniItem, NameIsThePartBeforeTheFirstEqualsSign) {
    struct TCase {
        QString line;
        QString name;
    };
    // The cut is at the first "=", so "a=b=c" is named "a". Blanks belong to the name, and an
    // empty name as in "=v" is accepted.
    const std::vector<TCase> cases = {
        {"a=b=c", "a"}, {"key = v", "key "}, {"=v", ""}, {"  a=b", "  a"}, {"k=", "k"},
    };
    for (const TCase& c : cases) {
        const TIniItem item(c.line);
        EXPECT_EQ(item.NameOnly(), c.name) << c.line.toStdString();
        EXPECT_EQ(item.Line(), c.line);
    }
}

TEST(IniItem, LineWithoutEqualsSignIsRefused) {
    EXPECT_EQ(AssertionText([] { TIniItem item("no value"); }),
              "String does not contain \"=\" (u_jxIniSections, line 37)");
}

TEST(IniSection, OwnsItsItems) {
    int destroyed = 0;
    class TCountedItem final : public TIniEntryAbstract {
    public:
        explicit TCountedItem(int& destroyed)
            : TIniEntryAbstract("x=1")
            , FDestroyed(destroyed) {}
        ~TCountedItem() override { ++FDestroyed; }
        QString NameOnly() const override { return "x"; }

    private:
        // Refers to the counter of the test, which has to outlive the section and its items.
        int& FDestroyed;
    };
    {
        // The inner block ends the life of the section before the counter is read; two added items
        // must give two destructions.
        TIniSection section("[s]");
        section.Items().Add(std::make_unique<TCountedItem>(destroyed));
        section.Items().Add(std::make_unique<TCountedItem>(destroyed));
        section.SetComment("; about s");
        EXPECT_EQ(section.Comment(), "; about s");
    }
    EXPECT_EQ(destroyed, 2);
}

} // namespace
