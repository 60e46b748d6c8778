#include "platform/rtl/LineSource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(LineSourceOf, GivesTheLinesOfATextWhateverItsBreaksAndForm) {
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
    const char* const text = "abcdefghij\n\tk\n\t\t\nx";
    for (const TTextLines& lines :
         {TTextLines(QString::fromLatin1(text)), TTextLines::Compact(text)}) {
        EXPECT_EQ(LineSourceOf(lines)->WidestColumns(8), 16) << lines.IsCompact();
        EXPECT_EQ(LineSourceOf(lines)->WidestColumns(1), 10) << lines.IsCompact();
        EXPECT_EQ(TStrings(lines.ToStringList()).WidestColumns(8), 16);
    }
    EXPECT_EQ(LineSourceOf(TTextLines())->WidestColumns(8), 0);
}

// Copies, many and long ones, outlive what they were copied from.
TEST(LineViews, CopiesOutliveTheirOriginals) {
    TLineViews lines;
    QStringList expected;
    for (int i = 0; i < 3000; ++i) {
        const QString line =
            i % 1000 == 7 ? QString(70000, QChar(u'a' + i % 26)) : QStringLiteral("line %1").arg(i);
        if (i % 3 == 0)
            lines.AppendCopy(QString());
        else
            lines.AppendCopy(line);
        expected.append(i % 3 == 0 ? QString() : line);
    }
    lines.Finish();
    ASSERT_EQ(lines.LineCount(), expected.size());
    for (qsizetype i = 0; i < lines.LineCount(); ++i)
        ASSERT_EQ(lines.Line(i), expected.at(i)) << i;
}

} // namespace
