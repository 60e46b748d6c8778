/*
 * Compares FormatIni with the same sorting done step by step through TDovUvavOdovaveva, for the
 * nine pairs of section and item modes. Both results are brought to one line per element before
 * they are compared. A second test checks which of the two texts is named when a header lacks its
 * closing bracket.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniFormatting.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Holds an item before the first header, a comment above an item, a continuation line and the
// section [b] twice. The template names neither y nor z, so items without a place in it are
// covered too.
const QStringList Source = {"; head", "top=1", "[b]", "y=2", "x=1", "; of w", "w=0",
                            "  more", "[a]",   "z=3", "[c]", "k=1", "[b]",    "c=1"};
const QStringList Template = {"[c]", "k=", "[b]", "w=", "x=", "[a]"};

QStringList LinesOf(const TIniFormatted& formatted) {
    class TList final : public TLineSink {
    public:
        // The line is only a view, so its text is copied into the list.
        void AppendLine(QUtf8StringView line) override { Lines.append(Utf8ToString(line)); }
        QStringList Lines;
    } list;
    formatted.WriteTo(list);
    return list.Lines;
}

// The same formatting through the formatter's list calls, a section name at a time.
QStringList ModelOf(TIniSortMode sections, TIniSortMode items) {
    TDovUvavOdovaveva templ;
    templ.Assign(Template);
    TDovUvavOdovaveva source;
    source.Assign(Source);
    QStringList names;
    // SortSections and SortItems get an empty list of names for alphabetical order and a filled
    // one for the template's order.
    if (sections != ismUnsorted) {
        if (sections == ismTemplate)
            templ.AssignSectionsTo(names);
        source.SortSections(names);
    }
    if (items != ismUnsorted) {
        QStringList sectionNames;
        source.AssignSectionsTo(sectionNames);
        for (const QString& name : sectionNames) {
            QStringList itemNames;
            if (items == ismTemplate)
                templ.AssignItemsTo(name, itemNames);
            source.SortItems(name, itemNames);
        }
    }
    QStringList lines;
    source.AssignTo(lines);
    // An element may hold several lines joined by CR LF. Joining all and splitting again gives one
    // element per line.
    return lines.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
}

} // namespace

TEST(IniFormatting, GivesWhatTheFormatterGivesInEveryPairOfModes) {
    const TTextLines source(Source.join(u'\n'));
    const TTextLines templ(Template.join(u'\n'));
    for (const TIniSortMode sections : {ismUnsorted, ismAlpha, ismTemplate}) {
        for (const TIniSortMode items : {ismUnsorted, ismAlpha, ismTemplate}) {
            SCOPED_TRACE(
                QStringLiteral("sections %1 items %2").arg(sections).arg(items).toStdString());
            const TIniFormatted formatted = FormatIni(source, templ, {sections, items});
            const QStringList lines =
                LinesOf(formatted).join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
            EXPECT_EQ(lines, ModelOf(sections, items));
            // Writing must not use up or change the formatted result.
            EXPECT_EQ(LinesOf(formatted), LinesOf(formatted)) << "written twice alike";
            EXPECT_FALSE(formatted.IsEmpty());
        }
    }
}

TEST(IniFormatting, NamesTheTextAHeaderWithoutItsBracketStandsIn) {
    const TTextLines good(QStringLiteral("[a]\nk=1"));
    const TTextLines bad(QStringLiteral("[a]\n[b\nk=1"));
    struct TCase {
        const TTextLines& Source;
        const TTextLines& Templ;
        TIniSortMode Sections;
        bool Raises;
        TIniText Reading;
    };
    const TCase cases[] = {
        {good, bad, ismTemplate, true, TIniText::Template},
        {bad, bad, ismTemplate, true, TIniText::Template}, // the template is read first
        {bad, good, ismTemplate, true, TIniText::Source},
        {bad, good, ismUnsorted, true, TIniText::Source},
        {good, bad, ismAlpha, false, TIniText::Source}, // a template no mode needs is not read
    };
    for (const TCase& c : cases) {
        TIniText reading = TIniText::Source;
        bool raised = false;
        try {
            // The call ends in an exception where a header is bad, so the text being read is told
            // through the last argument, not through the result.
            FormatIni(c.Source, c.Templ, {c.Sections, ismUnsorted}, &reading);
        } catch (const EAssertionFailed&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises);
        // The text named has a meaning only after a failure, so it is not compared otherwise.
        if (raised) {
            EXPECT_EQ(reading, c.Reading);
        }
    }
}
