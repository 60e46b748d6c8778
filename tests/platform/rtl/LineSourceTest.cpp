#include "platform/rtl/LineSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LineSourceOf, GivesTheLinesOfATextWhateverItsBreaks) {
    const QStringList expected{"a", QChar(0xFEFF) + QString::fromUtf8("\xC3\xA4"), "c", "", "d"};
    const auto lines = LineSourceOf(TTextLines::OfUtf8("a\r\n\xEF\xBB\xBF\xC3\xA4\rc\n\nd\r\n"));
    ASSERT_EQ(lines->LineCount(), 5);
    for (qsizetype i = 0; i < lines->LineCount(); ++i)
        EXPECT_EQ(lines->Line(i), expected.at(i)) << i;
    EXPECT_EQ(lines->Line(1).front(), QChar(0xFEFF));
    EXPECT_EQ(LineSourceOf(TTextLines())->LineCount(), 0);
}

// Every line of a text of some dozens of them, found from any index in any
// order, with every kind of break and empty lines around the places it
// restarts from.
TEST(LineSourceOf, FindsEveryLineOfALongText) {
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\r\n"};
    for (const int count : {1, 15, 16, 17, 31, 32, 33, 70}) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral("line %1").arg(i) + QLatin1String(breaks[i % 5]);
        for (const bool closed : {true, false}) {
            if (!closed)
                text += QStringLiteral("last");
            const QStringList expected = SplitLines(text);
            const auto lines = LineSourceOf(TTextLines(text));
            ASSERT_EQ(lines->LineCount(), expected.size()) << count << closed;
            for (qsizetype i = expected.size() - 1; i >= 0; --i)
                ASSERT_EQ(lines->Line(i), expected.at(i)) << count << closed << i;
        }
    }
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

// A tab counts as many columns as asked; the views and a source of strings agree.
TEST(LineSource, WidestColumnsCountsTabsInFull) {
    class TStrings final : public TLineSource {
    public:
        explicit TStrings(QStringList lines)
            : FLines(std::move(lines)) {}
        qsizetype LineCount() const override { return FLines.size(); }
        QString Line(qsizetype index) const override { return FLines.at(index); }

    private:
        QStringList FLines;
    };
    // Columns are UTF-16 units, as the strings of the lines have them: "ä" is
    // one, the emoji two.
    const QString text = QStringLiteral("abcdefghij\n\tk\n\t\t\nx\n\u00e4\U0001F600\t\t");
    const TTextLines lines(text);
    EXPECT_EQ(LineSourceOf(lines)->WidestColumns(8), 19);
    EXPECT_EQ(LineSourceOf(lines)->WidestColumns(1), 10);
    EXPECT_EQ(TStrings(lines.ToStringList()).WidestColumns(8), 19);
    EXPECT_EQ(TStrings(lines.ToStringList()).WidestColumns(1), 10);
    EXPECT_EQ(LineSourceOf(TTextLines())->WidestColumns(8), 0);
}

// Copies, many and long ones, outlive what they were copied from.
TEST(LineViews, CopiesOutliveTheirOriginals) {
    TLineViews lines;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QString line =
            i % 1000 == 7 ? QString(70000, QChar(u'a' + i % 26)) : QStringLiteral("line %1").arg(i);
        const QByteArray utf8 = line.toUtf8();
        if (i % 3 == 0)
            lines.AppendCopy(QUtf8StringView());
        else
            lines.AppendCopy(QUtf8StringView(utf8));
        expected.append(i % 3 == 0 ? QString() : line);
    }
    ASSERT_EQ(lines.LineCount(), expected.size());
    for (qsizetype i = 0; i < lines.LineCount(); ++i)
        ASSERT_EQ(lines.Line(i), expected.at(i)) << i;
}

} // namespace
