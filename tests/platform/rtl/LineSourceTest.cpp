/*
 * Reads lines by index from sources built in two ways, from a whole text by LineSourceOf and from
 * single copied lines by TLineViews. The tests check that the lines are right in both text forms
 * and stay valid after the strings they came from have changed or gone.
 */
#include "platform/rtl/LineSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LineSourceOf, GivesTheLinesOfATextWhateverItsBreaksAndForm) {
    // The text holds five breaks, and the one at its end adds no line, so there are five lines,
    // the fourth of them empty.
    const QStringList expected{"a", "b", "c", "", "d"};
    for (const TTextLines& text : {TTextLines(QStringLiteral("a\r\nb\rc\n\nd\r\n")),
                                   TTextLines::Compact("a\r\nb\rc\n\nd\r\n")}) {
        const auto lines = LineSourceOf(text);
        ASSERT_EQ(lines->LineCount(), 5);
        for (qsizetype i = 0; i < lines->LineCount(); ++i)
            EXPECT_EQ(lines->Line(i), expected.at(i)) << i << text.IsCompact();
    }
    EXPECT_EQ(LineSourceOf(TTextLines())->LineCount(), 0);
}

TEST(LineSourceOf, SharesTheTextAndKeepsItAlive) {
    std::shared_ptr<const TLineSource> lines;
    {
        QString text = QStringLiteral("[a]\nk=1");
        lines = LineSourceOf(TTextLines(text));
        // Writing to the string makes it detach from the shared data, so the source must still
        // show "[a]" and not "[z]".
        text[1] = u'z';
    }
    EXPECT_EQ(lines->Line(0), QStringLiteral("[a]"));
    EXPECT_EQ(lines->Line(1), QStringLiteral("k=1"));
}

// Copies, many and long ones, outlive what they were copied from.
TEST(LineViews, CopiesOutliveTheirOriginals) {
    TLineViews lines;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        // Picks 7, 1007 and 2007. The last is divisible by three and is added empty, so two lines
        // of 70000 characters go in among the short ones.
        const QString line =
            i % 1000 == 7 ? QString(70000, QChar(u'a' + i % 26)) : QStringLiteral("line %1").arg(i);
        if (i % 3 == 0)
            lines.AppendCopy(QString());
        else
            lines.AppendCopy(line);
        expected.append(i % 3 == 0 ? QString() : line);
    }
    // Called once, after the last line is added and before any line is read.
    lines.Finish();
    ASSERT_EQ(lines.LineCount(), expected.size());
    for (qsizetype i = 0; i < lines.LineCount(); ++i)
        ASSERT_EQ(lines.Line(i), expected.at(i)) << i;
}

} // namespace
