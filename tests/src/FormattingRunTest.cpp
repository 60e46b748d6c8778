#include "src/u_FormattingRun.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

namespace {

class FormattingRun : public ::testing::Test {
protected:
    // Writes lines as an INI file with CR LF breaks and returns its path.
    QString Ini(const QString& name, const QStringList& lines) const {
        // Latin-1 and explicit CR LF make the bytes independent of the platform. Characters beyond
        // Latin-1 would be lost, so the test of encodings writes its bytes directly.
        QByteArray bytes;
        for (const QString& line : lines)
            bytes += line.toLatin1() + "\r\n";
        return Dir.Write(name, bytes);
    }

    TempDir Dir;
    TFormattingRun Run;
};

// The run written down step by step, every section name sorted on its own.
QStringList StepByStepPreview(const QStringList& source, const QString& templateFile,
                              TIniSortMode sections, TIniSortMode items) {
    std::unique_ptr<TDovUvavOdovaveva> templ;
    // Loaded for exactly the modes whose branches below use templ, so the pointer is not null
    // where it is followed.
    if (sections == ismTemplate || items == ismTemplate) {
        templ = std::make_unique<TDovUvavOdovaveva>();
        templ->LoadFrom(templateFile);
    }
    TDovUvavOdovaveva formatter;
    formatter.Assign(source);
    QStringList names;
    if (sections == ismAlpha)
        formatter.SortSections();
    if (sections == ismTemplate) {
        templ->AssignSectionsTo(names);
        formatter.SortSections(names);
    }
    // From here on the names come from the source itself, because the template may lack some of
    // its sections and name others the source does not have.
    formatter.AssignSectionsTo(names);
    for (const QString& name : names) {
        QStringList itemNames;
        if (items == ismTemplate)
            templ->AssignItemsTo(name, itemNames);
        // For ismAlpha the list is still empty, and SortItems then goes by the alphabet alone. For
        // ismTemplate it holds the template's items of this section, which come first.
        if (items != ismUnsorted)
            formatter.SortItems(name, itemNames);
    }
    QStringList output;
    formatter.AssignTo(output);
    // One entry may hold several lines, such as a comment of two, so joining and splitting gives
    // one string per line. An empty list is returned as it is, because splitting an empty string
    // would give one empty line.
    return output.isEmpty() ? output : output.join("\r\n").split("\r\n");
}

TEST_F(FormattingRun, StartsEmptyWithAlphabeticalModes) {
    EXPECT_TRUE(Run.SrcFileName().isEmpty());
    EXPECT_TRUE(Run.SourceLines().isEmpty());
    EXPECT_TRUE(Run.TemplateFileName().isEmpty());
    EXPECT_TRUE(Run.TemplateLines().isEmpty());
    EXPECT_TRUE(Run.PreviewLines().isEmpty());
    EXPECT_EQ(Run.SectionMode(), ismAlpha);
    EXPECT_EQ(Run.ItemMode(), ismAlpha);
}

TEST_F(FormattingRun, SetSrcFileAloneLoadsButDoesNotFormat) {
    const QString source = Ini("src.ini", {"[b]", "x=1", "", "[a]"});
    Run.SetSrcFile(source);
    EXPECT_EQ(Run.SrcFileName(), source);
    EXPECT_EQ(Run.SourceLines(), (QStringList{"[b]", "x=1", "", "[a]"}));
    // Loading reads the lines and no more; the preview waits for ComputePreview or a change of
    // mode.
    EXPECT_TRUE(Run.PreviewLines().isEmpty());
}

TEST_F(FormattingRun, UnsortedModesKeepTheFileOrder) {
    Run.SetSrcFile(Ini("src.ini", {"[b]", "y=2", "", "x=1", "[a]", "; c", "z=3", ""}));
    Run.SetSortSections(0);
    Run.SetSortItems(0);
    // Unsorted is not the same as unchanged: the blank line between y=2 and x=1 is dropped, and
    // one blank line follows each section.
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[b]", "y=2", "x=1", "", "[a]", "; c", "z=3", ""}));
    Run.SetSortSections(1);
    Run.SetSortItems(1);
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[a]", "; c", "z=3", "", "[b]", "x=1", "y=2", ""}));
}

TEST_F(FormattingRun, ModeCodes) {
    struct TCase {
        int code;
        TIniSortMode mode;
    };
    // Every code tried here other than 0 and 2 counts as alphabetical. The run starts in that
    // mode, so 1 comes after 2 to make it a real change.
    const std::vector<TCase> cases = {{0, ismUnsorted}, {2, ismTemplate}, {1, ismAlpha},
                                      {7, ismAlpha},    {-1, ismAlpha},   {3, ismAlpha}};
    Run.SetTemplate(Ini("tpl.ini", {}));
    for (const TCase& c : cases) {
        Run.SetSortSections(c.code);
        Run.SetSortItems(c.code);
        EXPECT_EQ(Run.SectionMode(), c.mode) << c.code;
        EXPECT_EQ(Run.ItemMode(), c.mode) << c.code;
    }
}

TEST_F(FormattingRun, SelectingTheCurrentModeRunsNothing) {
    // A run would fail on the missing template file.
    Run.SetTemplate(Dir.File("missing.ini"));
    // The modes start as alphabetical, and code 7 means the same, so none of these three calls is
    // a change.
    EXPECT_NO_THROW(Run.SetSortSections(1));
    EXPECT_NO_THROW(Run.SetSortSections(7));
    EXPECT_NO_THROW(Run.SetSortItems(1));
    EXPECT_THROW(Run.SetSortSections(0), EFOpenError);
    // The mode is taken before the run starts and stays although the run failed. The same code
    // given once more is therefore no change and raises nothing.
    EXPECT_EQ(Run.SectionMode(), ismUnsorted);
    EXPECT_NO_THROW(Run.SetSortSections(0));
}

TEST_F(FormattingRun, ByTemplateWithoutTemplateNameGivesNoPreview) {
    Run.SetSrcFile(Ini("src.ini", {"[s]", "b=1", "a=1"}));
    ASSERT_TRUE(Run.ComputePreview());
    ASSERT_FALSE(Run.PreviewLines().isEmpty());
    // The first pair needs the template for the items and the second for the sections; either need
    // alone is enough to prevent a preview.
    for (const auto& [sections, items] : {std::pair{0, 2}, std::pair{2, 1}}) {
        Run.SetSortSections(sections);
        Run.SetSortItems(items);
        EXPECT_FALSE(Run.ComputePreview());
        EXPECT_TRUE(Run.PreviewLines().isEmpty());
        const QString dest = Dir.File("dest.ini");
        // The lacking template name is told by the return value and not by an exception, and the
        // destination must not be created, not even empty.
        EXPECT_FALSE(Run.Execute(dest));
        EXPECT_FALSE(QFile::exists(dest));
    }
}

TEST_F(FormattingRun, TemplateIsReadEvenWhenNoModeUsesIt) {
    Run.SetSrcFile(Ini("src.ini", {"[b]", "[a]"}));
    Run.SetTemplate(Ini("tpl.ini", {"[b]", "", "x=1"}));
    EXPECT_TRUE(Run.ComputePreview());
    EXPECT_EQ(Run.TemplateLines(), (QStringList{"[b]", "", "x=1"}));
    // Sorted by the template, [b] would come first. The order [a], [b] shows that the template was
    // read but did not take part.
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[a]", "", "[b]", ""}));

    Run.SetTemplate(Dir.File("missing.ini"));
    EXPECT_THROW(Run.ComputePreview(), EFOpenError);
    // The lines of the last template that could be read stay, while the preview is emptied.
    EXPECT_EQ(Run.TemplateLines(), (QStringList{"[b]", "", "x=1"}));
    EXPECT_EQ(Run.PreviewLines(), QStringList());

    // With no template named the run succeeds again, and it is this run that clears the old
    // template lines.
    Run.SetTemplate(QString());
    EXPECT_TRUE(Run.ComputePreview());
    EXPECT_TRUE(Run.TemplateLines().isEmpty());
}

TEST_F(FormattingRun, SortsSectionsAndItemsByTemplate) {
    Run.SetSrcFile(Ini("src.ini", {"[gamma]", "c=1", "a=1", "b=1", "[alpha]", "x=1", "[Zeta]",
                                   "q=1", "b=1", "a=1", "[zeta]", "z=1", "a=1", "[beta]", "k=1"}));
    Run.SetTemplate(FixturePath("core/template.ini"));
    // The template names Zeta twice, with b= in the first section and a= in the second. Both
    // source sections of that name, whatever the case of their letters, are sorted by b, then a,
    // so q=1, b=1, a=1 becomes b=1, a=1, q=1.
    Run.SetSortSections(2);
    Run.SetSortItems(2);
    // Both Zeta sections take the item names of both template sections, in
    // template order; sections the template lacks follow alphabetically, and
    // items without template names sort alphabetically.
    EXPECT_EQ(Run.PreviewLines(),
              (QStringList{"[Zeta]", "b=1",     "a=1",     "q=1", "",    "[zeta]", "a=1",
                           "z=1",    "",        "[alpha]", "x=1", "",    "[beta]", "k=1",
                           "",       "[gamma]", "a=1",     "b=1", "c=1", ""}));
    EXPECT_EQ(Run.TemplateLines(), (QStringList{"[Zeta]", "b=", "[alpha]", "[Zeta]", "a="}));
}

// A preview always belongs to the lines and modes held: a run that fails
// leaves none, so nothing made of another file can be saved under its name.
TEST_F(FormattingRun, AFailingRunEmptiesThePreview) {
    const QString source = Ini("src.ini", {"[s]", "b=1", "a=1"});
    Run.SetSrcFile(source);
    ASSERT_TRUE(Run.ComputePreview());
    ASSERT_TRUE(Run.HasPreviewLines());

    try {
        Run.LoadSourceAndPreview(FixturePath("core/header-with-comment.ini"));
        FAIL() << "nothing raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(),
                  "String \"[Main] ; x\" does not end in \"]\" (u_jxIniSections, line 56)");
    }
    EXPECT_EQ(Run.PreviewLines(), QStringList());
    EXPECT_FALSE(Run.HasPreviewLines());
    // The file itself could be read, so its four lines are held; what failed was making a preview
    // of them.
    EXPECT_EQ(Run.SourceLines().size(), 4);
    // The same lines fail the next run, too; good lines make a preview again.
    EXPECT_THROW(Run.SetSortItems(0), EAssertionFailed);
    EXPECT_FALSE(Run.HasPreviewLines());
    Run.SetSrcFile(source);
    EXPECT_TRUE(Run.ComputePreview());
    // SetSortItems(0) above raised an error but still changed the mode, so the items keep the
    // order of the file, b before a.
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[s]", "b=1", "a=1", ""}));

    // A template that fails empties it as well, also when no mode needs it.
    Run.SetTemplate(Ini("tpl.ini", {"[t] ;"}));
    EXPECT_THROW(Run.SetSortSections(2), EAssertionFailed);
    EXPECT_EQ(Run.PreviewLines(), QStringList());
    EXPECT_EQ(Run.TemplateLines(), (QStringList{"[t] ;"}));
    Run.SetTemplate(QString());
    Run.SetSortSections(1);
    ASSERT_TRUE(Run.HasPreviewLines());
    Run.SetTemplate(Dir.File("missing.ini"));
    // Neither mode uses the template at this point, yet the run opens the file named and fails on
    // it.
    EXPECT_THROW(Run.SetSortItems(1), EFOpenError);
    EXPECT_FALSE(Run.HasPreviewLines());
}

// The preview's lines as a view reads them are those of the preview, in
// every mode; comments of several lines are several lines.
TEST_F(FormattingRun, ThePreviewLineSourceGivesThePreviewLines) {
    Run.SetSrcFile(
        Ini("src.ini", {"; head", "[b]", "; one", "   two", "y=2", "", "x=1", "[a]", "; tail"}));
    Run.SetTemplate(Ini("tpl.ini", {"[a]", "[b]", "y="}));
    // The first pair, 1 and 1, is what the run starts with. The setters then run nothing, and
    // ComputePreview has to make the preview.
    for (const int sections : {1, 0, 2}) {
        for (const int items : {1, 0, 2}) {
            Run.SetSortSections(sections);
            Run.SetSortItems(items);
            ASSERT_TRUE(Run.ComputePreview());
            const std::shared_ptr<const TLineSource> lines = Run.PreviewLineSource();
            QStringList read;
            for (qsizetype i = 0; i < lines->LineCount(); ++i)
                read.append(lines->Line(i));
            EXPECT_EQ(read, Run.PreviewLines()) << sections << items;
            EXPECT_FALSE(read.isEmpty());
        }
    }
}

// A view may hold the lines it shows while the run goes on: they stay what
// they were after the source, the template and the preview changed.
TEST_F(FormattingRun, LineSourcesOutliveTheLinesTheyWereMadeOf) {
    Run.SetSrcFile(Ini("src.ini", {"[b]", "; c", "y=2", "[a]"}));
    Run.SetTemplate(Ini("tpl.ini", {"[a]"}));
    // This change of mode makes the run, and with it the preview and the template's lines;
    // SetTemplate alone only notes the name.
    Run.SetSortItems(0);
    const auto source = Run.SourceLineSource();
    const auto templ = Run.TemplateLineSource();
    const auto preview = Run.PreviewLineSource();
    // While the lines are unchanged the same object is handed out again, so a holder can tell by
    // the pointer whether anything is new.
    EXPECT_EQ(Run.SourceLineSource(), source);
    Run.SetSrcFile(Ini("other.ini", {"[z]"}));
    Run.SetTemplate(QString());
    Run.SetSortSections(0);
    Run.SetSortItems(1);
    EXPECT_NE(Run.SourceLineSource(), source);
    ASSERT_EQ(source->LineCount(), 4);
    EXPECT_EQ(source->Line(1), "; c");
    ASSERT_EQ(templ->LineCount(), 1);
    EXPECT_EQ(templ->Line(0), "[a]");
    // The six lines are [a], a blank, [b], the comment, y=2 and a blank, which puts the comment at
    // index 3.
    ASSERT_EQ(preview->LineCount(), 6);
    EXPECT_EQ(preview->Line(3), "; c");
    EXPECT_EQ(Run.PreviewLineSource()->LineCount(), 2);
}

TEST_F(FormattingRun, ExecuteWritesThePreview) {
    Run.SetSrcFile(Ini("src.ini", {"[b]", "; one", "   two", "y=2", "[a]"}));
    const QString dest = Dir.File("dest.ini");
    EXPECT_TRUE(Run.Execute(dest));
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[a]", "", "[b]", "; one", "   two", "y=2", ""}));
    // The closing blank line gets its CR LF like the others, so the file ends in two breaks.
    EXPECT_EQ(ReadBytes(dest), "[a]\r\n\r\n[b]\r\n; one\r\n   two\r\ny=2\r\n\r\n");
}

// The lines after the last entry, and a source without headers, reach the
// preview and the file in every mode, the unsorted one read from the lines.
TEST_F(FormattingRun, ExecuteKeepsTheLinesAfterTheLastEntryInEveryMode) {
    struct TCase {
        const char* name;
        QStringList source;
        int sections;
        int items;
        QStringList preview;
    };
    const QStringList withoutHeaders = {"", " a=1", "; x", ""};
    const QStringList closing = {"[b]", "y=2", "x=1", "[a]", "; end", " of a "};
    const std::vector<TCase> cases = {
        {"without headers, unsorted", withoutHeaders, 0, 0, {"a=1", "; x"}},
        {"without headers, sorted", withoutHeaders, 1, 1, {"a=1", "; x"}},
        {"only blanks without headers", {" ", "\t"}, 0, 0, {}},
        {"only blanks without headers, sorted", {" ", "\t"}, 1, 1, {}},
        {"closing block, unsorted",
         closing,
         0,
         0,
         {"[b]", "y=2", "x=1", "", "[a]", "; end", " of a", ""}},
        {"closing block, sections sorted: it stays at the end",
         closing,
         1,
         0,
         {"[a]", "", "[b]", "y=2", "x=1", "; end", " of a", ""}},
        {"closing block, items sorted",
         closing,
         0,
         1,
         {"[b]", "x=1", "y=2", "", "[a]", "; end", " of a", ""}},
    };
    for (const TCase& c : cases) {
        TFormattingRun run;
        run.SetSrcFile(Ini("src.ini", c.source));
        run.SetSortSections(c.sections);
        run.SetSortItems(c.items);
        const QString dest = Dir.File("dest.ini");
        ASSERT_TRUE(run.Execute(dest)) << c.name;
        EXPECT_EQ(run.PreviewLines(), c.preview) << c.name;
        EXPECT_EQ(run.PreviewText(), c.preview.join('\n')) << c.name;
        EXPECT_EQ(ReadBytes(dest), EncodeLinesForFile(c.preview)) << c.name;
    }
}

// A preview of the lines of a source without headers is no empty preview.
TEST_F(FormattingRun, APreviewWithoutSectionsIsNotTakenForAnEmptyOne) {
    std::vector<TRunField> changed;
    Run.SetOnChange([&changed](TRunField field) { changed.push_back(field); });
    Run.SetSrcFile(Ini("src.ini", {"; only", "; comments"}));
    Run.SetSortSections(0);
    Run.SetSortItems(0);
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"; only", "; comments"}));
    changed.clear();
    Run.SetSortItems(2);
    // Neither the old preview nor the new one has a section, so the change shows only if the two
    // lines without a header are compared as well.
    EXPECT_EQ(changed, (std::vector<TRunField>{rfItemMode, rfPreviewLines}));
    EXPECT_EQ(Run.PreviewLines(), QStringList());
    Run.SetSortItems(1);
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"; only", "; comments"}));
}

// UTF-8 comes out as UTF-8 without a mark, Windows-1252 as Windows-1252, in
// every mode; the source read again in another encoding takes it along.
TEST_F(FormattingRun, WritesThePreviewAsTheSourceWasRead) {
    // Both sources hold the same sections and items in two encodings. Their breaks are LF alone,
    // while the expected files have CR LF.
    const QByteArray utf8 = "\xEF\xBB\xBF[b]\nk=\xC3\xA4\n[a]\nz=\xE2\x82\xAC\n";
    const QByteArray ansi = "[b]\nk=\xE4\n[a]\nz=\x80\n";
    const QString templ = Dir.Write("tpl.ini", "[b]\n[a]\n");
    struct TCase {
        int mode;
        QByteArray fromUtf8;
        QByteArray fromAnsi;
    };
    const TCase cases[] = {
        {0, "[b]\r\nk=\xC3\xA4\r\n\r\n[a]\r\nz=\xE2\x82\xAC\r\n\r\n",
         "[b]\r\nk=\xE4\r\n\r\n[a]\r\nz=\x80\r\n\r\n"},
        {1, "[a]\r\nz=\xE2\x82\xAC\r\n\r\n[b]\r\nk=\xC3\xA4\r\n\r\n",
         "[a]\r\nz=\x80\r\n\r\n[b]\r\nk=\xE4\r\n\r\n"},
        {2, "[b]\r\nk=\xC3\xA4\r\n\r\n[a]\r\nz=\xE2\x82\xAC\r\n\r\n",
         "[b]\r\nk=\xE4\r\n\r\n[a]\r\nz=\x80\r\n\r\n"},
    };
    const QString source = Dir.File("src.ini");
    const QString out = Dir.File("out.ini");
    Run.SetTemplate(templ);
    for (const TCase& c : cases) {
        for (const auto& [bytes, expected] :
             {std::pair(utf8, c.fromUtf8), std::pair(ansi, c.fromAnsi)}) {
            WriteBytes(source, bytes);
            Run.SetSrcFile(source);
            Run.SetSortSections(c.mode);
            Run.SetSortItems(c.mode);
            // For the second source of a row both modes are already set, so the setters run
            // nothing, and Execute has to make the preview of the new lines.
            ASSERT_TRUE(Run.Execute(out));
            EXPECT_EQ(ReadBytes(out), expected) << c.mode;
        }
    }
    // The same lines read again as UTF-8: saved as UTF-8 from now on.
    WriteBytes(source, ansi);
    Run.SetSrcFile(source);
    Run.SetSortSections(1);
    ASSERT_TRUE(Run.ComputePreview());
    WriteBytes(source, "[b]\nk=\xC3\xA4\n[a]\nz=\xE2\x82\xAC\n");
    Run.SetSrcFile(source);
    // ComputePreview is not called again after the second reading. The preview's text is the same
    // either way, but the bytes written follow the encoding in which the source was read last.
    Run.SavePreviewTo(out);
    EXPECT_EQ(ReadBytes(out), cases[1].fromUtf8);
}

TEST_F(FormattingRun, ExecuteToAnUncreatableFileFailsAfterThePreview) {
    Run.SetSrcFile(Ini("src.ini", {"[s]"}));
    EXPECT_THROW(Run.Execute(Dir.File("no/such/dir/dest.ini")), EFCreateError);
    // The preview is made before the file is opened for writing, so it survives the failure and
    // could be saved elsewhere.
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[s]", ""}));
}

// A source that cannot be read leaves neither its predecessor's lines nor
// their preview under its name.
TEST_F(FormattingRun, ASourceThatCannotBeReadEmptiesTheLinesAndThePreview) {
    Run.SetSrcFile(Ini("src.ini", {"[s]"}));
    ASSERT_TRUE(Run.ComputePreview());
    EXPECT_THROW(Run.SetSrcFile(Dir.File("missing.ini")), EFOpenError);
    // The name is taken before the file is opened, so it stays after the failure although the
    // lines are gone.
    EXPECT_EQ(Run.SrcFileName(), Dir.File("missing.ini"));
    EXPECT_EQ(Run.SourceLines(), QStringList());
    EXPECT_FALSE(Run.HasPreviewLines());

    Run.SetSrcFile(Ini("src.ini", {"[s]"}));
    ASSERT_TRUE(Run.ComputePreview());
    EXPECT_THROW(Run.LoadSourceAndPreview(Dir.File("missing.ini")), EFOpenError);
    EXPECT_EQ(Run.SourceLines(), QStringList());
    EXPECT_EQ(Run.PreviewLines(), QStringList());
    // A run over no lines has nothing to save.
    Run.SetSortSections(0);
    EXPECT_FALSE(Run.HasPreviewLines());
}

TEST_F(FormattingRun, ReportsWhatChanged) {
    std::vector<TRunField> changed;
    Run.SetOnChange([&changed](TRunField field) { changed.push_back(field); });
    const auto take = [&changed] {
        std::vector<TRunField> result;
        // Swapping leaves the shared list empty, so each call returns just the reports made since
        // the last one.
        result.swap(changed);
        return result;
    };
    Run.SetSrcFile(Ini("src.ini", {"[b]", "[a]"}));
    EXPECT_EQ(take(), (std::vector<TRunField>{rfSrcFileName, rfSourceLines}));
    Run.ComputePreview();
    EXPECT_EQ(take(), (std::vector<TRunField>{rfPreviewLines}));
    // The second run gives the same lines, and equal lines are not reported.
    Run.ComputePreview();
    EXPECT_EQ(take(), (std::vector<TRunField>{}));
    Run.SetTemplate(Ini("tpl.ini", {"[b]"}));
    EXPECT_EQ(take(), (std::vector<TRunField>{rfTemplateFileName}));
    // Naming the template read nothing yet; this run does, hence the report of its lines. The
    // order turns from [a], [b] to [b], [a], so the preview is reported last.
    Run.SetSortSections(2);
    EXPECT_EQ(take(), (std::vector<TRunField>{rfSectionMode, rfTemplateLines, rfPreviewLines}));
    // The sections hold no items, so another item mode runs without changing a line, and the mode
    // alone is reported.
    Run.SetSortItems(0);
    EXPECT_EQ(take(), (std::vector<TRunField>{rfItemMode}));
    Run.SetSrcFileName("other.ini");
    EXPECT_EQ(take(), (std::vector<TRunField>{rfSrcFileName}));
}

// Random sources and templates with repeated section names and duplicate item
// names: the run gives what the steps one by one give, for every pair of modes.
TEST_F(FormattingRun, MatchesTheStepByStepRun) {
    // The fixed seed repeats the same rounds with the same standard library, so a failing round
    // can be found again by its number.
    std::mt19937 random(99);
    const auto pick = [&random](int to) {
        return std::uniform_int_distribution<int>(0, to)(random);
    };
    // Short lists with names that differ only in case, and one with a trailing blank, make
    // repeated and clashing names frequent.
    const QStringList sectionNames = {"s", "S", "t", "u"};
    const QStringList itemNames = {"x", "X", "y", "k ", "z"};
    const auto makeIni = [&] {
        QStringList lines;
        for (int s = pick(5); s > 0; --s) {
            lines.append("[" + sectionNames[pick(3)] + "]");
            for (int i = pick(6); i > 0; --i) {
                if (pick(4) == 0)
                    lines.append("; note " + QString::number(i));
                lines.append(itemNames[pick(4)] + "=" + QString::number(pick(99)));
            }
        }
        if (pick(2) == 0)
            lines << "; closing"
                  << "lines";
        return lines;
    };
    for (int round = 0; round < 60; ++round) {
        const QStringList source = makeIni();
        const QString sourceFile = Ini("src.ini", source);
        const QString templateFile = Ini("tpl.ini", makeIni());
        for (int sections = 0; sections < 3; ++sections) {
            for (int items = 0; items < 3; ++items) {
                TFormattingRun run;
                run.SetSrcFile(sourceFile);
                run.SetTemplate(templateFile);
                run.SetSortSections(sections);
                run.SetSortItems(items);
                ASSERT_TRUE(run.ComputePreview());
                // The loop numbers serve the run as mode codes and, cast, the plain version as
                // TIniSortMode, so codes and enum values must agree.
                ASSERT_EQ(run.PreviewLines(),
                          StepByStepPreview(source, templateFile, TIniSortMode(sections),
                                            TIniSortMode(items)))
                    << "round " << round << ", modes " << sections << items;
            }
        }
    }
}

// How the time of such a run grows is measured by bench_core (BM_SortAllItems,
// one name).
TEST_F(FormattingRun, EachOfManySectionsOfOneNameIsSortedByTheTemplateOfAllOfThem) {
    QStringList source;
    QStringList templ;
    for (int s = 0; s < 20000; ++s) {
        source << (s % 2 ? "[S]" : "[s]") << "x=" + QString::number(s) << "y=1"
               << "x=2";
        templ << "[s]"
              << "y="
              << "x=";
    }
    Run.SetSrcFile(Ini("src.ini", source));
    Run.SetTemplate(Ini("tpl.ini", templ));
    Run.SetSortItems(2);
    ASSERT_EQ(Run.PreviewLines().size(), 5 * 20000);
    EXPECT_EQ(Run.PreviewLines()[1], "y=1");
    Run.SetSortItems(1);
    EXPECT_EQ(Run.PreviewLines()[3], "y=1");
}

// Settings taken at once run nothing: the template exists only by the time
// Execute runs.
TEST_F(FormattingRun, SettingsTakenAtOnceRunNothingUntilAsked) {
    Run.SetSrcFile(Ini("src.ini", {"[b]", "y=2", "x=1", "[a]", "x=1", "y=2"}));
    std::vector<TRunField> changed;
    Run.SetOnChange([&changed](TRunField field) { changed.push_back(field); });
    TFormatSettings settings;
    settings.TemplateFile = Dir.File("tpl.ini");
    settings.SectionMode = ismTemplate;
    settings.ItemMode = ismTemplate;
    settings.LineBreaks = lbmLf;
    EXPECT_NO_THROW(Run.SetSettings(settings));
    EXPECT_EQ(changed, (std::vector<TRunField>{rfTemplateFileName, rfSectionMode, rfItemMode}));
    EXPECT_EQ(Run.TemplateFileName(), settings.TemplateFile);
    EXPECT_EQ(Run.SectionMode(), ismTemplate);
    EXPECT_EQ(Run.ItemMode(), ismTemplate);
    EXPECT_EQ(Run.LineBreaks(), lbmLf);
    EXPECT_TRUE(Run.PreviewLines().isEmpty());
    EXPECT_THROW(Run.ComputePreview(), EFOpenError);

    Ini("tpl.ini", {"[a]", "y=", "[b]"});
    const QString dest = Dir.File("dest.ini");
    ASSERT_TRUE(Run.Execute(dest));
    EXPECT_EQ(ReadBytes(dest), "[a]\ny=2\nx=1\n\n[b]\nx=1\ny=2\n\n");
    EXPECT_EQ(Run.TemplateLines(), (QStringList{"[a]", "y=", "[b]"}));
    changed.clear();
    // The same settings again change nothing.
    Run.SetSettings(settings);
    EXPECT_TRUE(changed.empty());
}

// Unsorted in both, the run reads the output from the source lines when it
// is written; a malformed header fails the run all the same, at the same line.
TEST_F(FormattingRun, AMalformedHeaderFailsEveryModeAlike) {
    const QString source = Ini("src.ini", {"; c", "[a]", "k=1", "", "[b] ;", "x=1"});
    const QString templ = Ini("tpl.ini", {"[b]", "x="});
    for (int sections = 0; sections < 3; ++sections) {
        for (int items = 0; items < 3; ++items) {
            TFormattingRun run;
            run.SetSrcFile(source);
            TFormatSettings settings;
            settings.TemplateFile = templ;
            settings.SectionMode = TIniSortMode(sections);
            settings.ItemMode = TIniSortMode(items);
            run.SetSettings(settings);
            try {
                run.Execute(Dir.File("dest.ini"));
                ADD_FAILURE() << sections << items;
            } catch (const EAssertionInFile& e) {
                EXPECT_EQ(e.Message(),
                          "String \"[b] ;\" does not end in \"]\" (u_jxIniSections, line 56)");
                EXPECT_EQ(e.Line(), 5);
            }
            EXPECT_FALSE(QFile::exists(Dir.File("dest.ini")));
        }
    }
}

TEST_F(FormattingRun, UnsortedPreviewsCompareByTheirLines) {
    std::vector<TRunField> changed;
    Run.SetOnChange([&changed](TRunField field) { changed.push_back(field); });
    // Sections and items already stand in alphabetical order, so switching the item mode below
    // gives the same lines each time.
    Run.SetSrcFile(Ini("src.ini", {"[a]", "; c", "x=1", "y=2", "[b]"}));
    Run.SetSortSections(0);
    Run.SetSortItems(0);
    EXPECT_EQ(Run.PreviewLines(), (QStringList{"[a]", "; c", "x=1", "y=2", "", "[b]", ""}));
    changed.clear();
    // Alphabetical items, the same lines: nothing to show anew.
    Run.SetSortItems(1);
    EXPECT_EQ(changed, (std::vector<TRunField>{rfItemMode}));
    Run.SetSortItems(0);
    // Two entries, one for each change since the list was cleared, and no report of the preview
    // among them.
    EXPECT_EQ(changed, (std::vector<TRunField>{rfItemMode, rfItemMode}));
    const QString dest = Dir.File("dest.ini");
    // Saves in the unsorted modes after a sorted run came between; the comment must still stand
    // before x=1 and a blank line after each section.
    ASSERT_TRUE(Run.Execute(dest));
    EXPECT_EQ(ReadBytes(dest), "[a]\r\n; c\r\nx=1\r\ny=2\r\n\r\n[b]\r\n\r\n");
}

// Once a view holds the preview's lines, a change of mode tells from them
// whether the new preview differs (the old one is gone by then); the lines
// held stay what they were, a comment of several lines among them.
TEST_F(FormattingRun, ThePreviewLinesShownTellWhetherAChangeShowsAnew) {
    std::vector<TRunField> changed;
    Run.SetOnChange([&changed](TRunField field) { changed.push_back(field); });
    Run.SetSrcFile(Ini("src.ini", {"[a]", "; one", "", "; two", "y=2", "x=1", "[b]", "k=1"}));
    ASSERT_TRUE(Run.ComputePreview());
    const QStringList sorted{"[a]", "x=1", "; one", "; two", "y=2", "", "[b]", "k=1", ""};
    const QStringList inFileOrder{"[a]", "; one", "; two", "y=2", "x=1", "", "[b]", "k=1", ""};
    const struct {
        int Sections;
        int Items;
        bool ShowsAnew;
        QStringList Lines;
    } steps[] = {
        {0, 1, false, sorted}, {0, 0, true, inFileOrder}, {1, 0, false, inFileOrder},
        {1, 1, true, sorted},  {2, 1, true, {}},          {1, 1, true, sorted},
    };
    for (const auto& step : steps) {
        const std::shared_ptr<const TLineSource> held = Run.PreviewLineSource();
        const QStringList before = Run.PreviewLines();
        changed.clear();
        Run.SetSortSections(step.Sections);
        Run.SetSortItems(step.Items);
        const bool showsAnew =
            std::find(changed.begin(), changed.end(), rfPreviewLines) != changed.end();
        EXPECT_EQ(showsAnew, step.ShowsAnew) << step.Sections << step.Items;
        EXPECT_EQ(Run.PreviewLines(), step.Lines) << step.Sections << step.Items;
        QStringList read;
        for (qsizetype i = 0; i < held->LineCount(); ++i)
            read.append(held->Line(i));
        EXPECT_EQ(read, before) << step.Sections << step.Items;
        // The preview kept is the new one; none holds nothing to check.
        if (!step.Lines.isEmpty()) {
            EXPECT_EQ(Run.PreviewBytes(), step.Lines.join("\r\n").toLatin1() + "\r\n")
                << step.Sections << step.Items;
        }
    }
}

// A preview that does not hold what the source held when it is written (here
// none: new source lines let the old preview go) is refused with a message
// that names the file; nothing is written. --fast writes it unchecked.
TEST_F(FormattingRun, ThePreviewIsCheckedBeforeItIsWritten) {
    const QString source = Dir.File("src.ini");
    Run.SetSource(source, TTextLines("[s]\nb=1\na=2\n"));
    ASSERT_TRUE(Run.ComputePreview());
    Run.SetSource(source, TTextLines("[s]\nb=1\na=3\n"));
    const QString dest = Dir.File("dest.ini");
    try {
        Run.SavePreviewTo(dest);
        FAIL() << "nothing raised";
    } catch (const EOutputCheckFailed& e) {
        EXPECT_EQ(e.Message(), "The formatted output of \"" + QFileInfo(source).absoluteFilePath() +
                                   "\" does not hold what the file holds (an entry was lost, "
                                   "moved or changed): nothing was written. This is a fault of "
                                   "the program; please report it.");
    }
    EXPECT_FALSE(QFile::exists(dest));
    EXPECT_THROW(Run.PreviewBytes(), EOutputCheckFailed);
    Run.SetCheckOutput(false);
    Run.SavePreviewTo(dest);
    EXPECT_EQ(ReadBytes(dest), "");
    Run.SetCheckOutput(true);
    ASSERT_TRUE(Run.ComputePreview());
    EXPECT_EQ(Run.PreviewBytes(), "[s]\r\na=3\r\nb=1\r\n\r\n");
}

// Bytes handed on as they are made, and whether the encoding began again.
class TTakenBytes final : public TByteSink {
public:
    void Take(QByteArrayView bytes) override { Bytes += bytes; }
    void Restart() override { Restarted = true; }
    QByteArray Bytes;
    bool Restarted = false;
};

// The checked preview reaches the sink only once the check passed: a check
// that fails hands on no byte at all, also of a source large enough for the
// output to go in several pieces. Otherwise the bytes are those of
// PreviewBytes, without a new beginning (Windows-1252 that does not do for
// the output is known before the first byte goes out).
TEST_F(FormattingRun, TheCheckedPreviewGoesOutOnlyOnceTheCheckPassed) {
    QByteArray large = "[s]\n";
    for (int i = 0; i < 100000; ++i)
        large += "key" + QByteArray::number(i) + "=a value long enough to need pieces\n";
    const QString source = Dir.File("src.ini");
    Run.SetSource(source, TTextLines::OfUtf8(large));
    ASSERT_TRUE(Run.ComputePreview());
    Run.SetSource(source, TTextLines::OfUtf8(large + "lost=1\n"));
    TTakenBytes failed;
    EXPECT_THROW(Run.EncodeCheckedPreviewInto(failed), EOutputCheckFailed);
    EXPECT_TRUE(failed.Bytes.isEmpty());
    EXPECT_FALSE(failed.Restarted);

    const QByteArray sources[] = {large, "[b]\r\nk=\xe4\r\n[a]\r\n",
                                  "[z]\r\nk=\xe4\r\n\xef\xbb\xbf;c\r\n[a]\r\n"};
    for (const QByteArray& bytes : sources) {
        Run.SetSource(source, TextLinesFromBytes(bytes, source));
        ASSERT_TRUE(Run.ComputePreview());
        TTakenBytes passed;
        Run.EncodeCheckedPreviewInto(passed);
        EXPECT_TRUE(passed.Bytes == Run.PreviewBytes()) << bytes.left(40).toStdString();
        EXPECT_FALSE(passed.Restarted);
    }
}

} // namespace
