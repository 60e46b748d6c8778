/*
 * Checks that an output is accepted only when it holds the entries of its source, moved no further
 * than the sort modes allow. A writer is a function that pushes lines into a sink:
 * OutputHoldsSource runs one and gives a verdict, while CheckedWriter wraps one, passes its lines
 * on and calls a handler if the output is wrong. Small hand-written outputs cover the kinds of
 * difference one by one. The last tests repeat this with a source of more than a megabyte, which
 * is read back on another thread.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The sections [b] and [B] differ only in case and the item k appears twice, so the order among
// equal names can be checked. It also has lines before the first header, a continuation line and a
// closing comment.
const QString Source = "; about the file\n"
                       "key=1\n"
                       "[b]\n"
                       "; about y\n"
                       "y=2\n"
                       "x=1\n"
                       "k=first\n"
                       "k=second\n"
                       "    more of k\n"
                       "[B]\n"
                       "w=0\n"
                       "[a]\n"
                       "z=3\n"
                       "; end\n";

// A writer that hands the lines over as they are (a line may hold CR LF).
TLineWriter LinesWriter(const QStringList& lines) {
    // The list is captured by value, so the writer does not depend on the caller's copy. The UTF-8
    // bytes of a line last only until AppendLine returns, so a sink that keeps a line must copy
    // it.
    return [lines](TLineSink& sink) {
        for (const QString& line : lines)
            sink.AppendLine(QUtf8StringView(line.toUtf8()));
    };
}

// The order gives first whether sections may have moved, then whether items may have.
bool Holds(const QStringList& output, TOutputOrder order, const QString& source = Source) {
    return OutputHoldsSource(TTextLines(source), LinesWriter(output), order,
                             TContinuations::Indent);
}

// The source as the formatter writes it unsorted, and sorted alphabetically.
const QStringList Unsorted = {"; about the file\r\nkey=1",
                              "[b]",
                              "; about y",
                              "y=2",
                              "x=1",
                              "k=first",
                              "k=second\r\n    more of k",
                              "",
                              "[B]",
                              "w=0",
                              "",
                              "[a]",
                              "z=3",
                              "; end",
                              ""};
// Equal names keep the order of the source: [b] stays before [B] and k=first before k=second. The
// comment "; about y" moves together with y=2, and the continuation line stays below its item.
const QStringList Sorted = {"; about the file",
                            "key=1",
                            "[a]",
                            "z=3",
                            "",
                            "[b]",
                            "k=first",
                            "k=second",
                            "    more of k",
                            "x=1",
                            "; about y",
                            "y=2",
                            "",
                            "[B]",
                            "w=0",
                            "; end",
                            ""};

// A type of its own, so that the test can tell the handler's exception from any other failure of
// the save.
struct EOutputCheckFailedForTest : std::exception {};

TEST(OutputCheck, HoldsWhatTheFormatterWritesInEveryMode) {
    for (const TContinuations continuations : {TContinuations::Indent, TContinuations::None}) {
        // Mode 0 leaves the formatter's output unsorted and mode 1 sorts both sections and items.
        // The order given to the check must match what was done.
        for (int mode = 0; mode <= 1; ++mode) {
            TDovUvavOdovaveva formatter;
            formatter.SetContinuations(continuations);
            formatter.AssignText(TTextLines(Source));
            if (mode == 1) {
                formatter.SortSections();
                formatter.SortAllItems(nullptr);
            }
            const TOutputOrder order{mode == 1, mode == 1};
            EXPECT_TRUE(OutputHoldsSource(
                TTextLines(Source), [&formatter](TLineSink& sink) { formatter.WriteTo(sink); },
                order, continuations))
                << mode;
        }
    }
    EXPECT_TRUE(Holds(Unsorted, {false, false}));
    EXPECT_TRUE(Holds(Sorted, {true, true}));
}

// Outputs that lost, moved or changed an entry, or read back as something else.
TEST(OutputCheck, FailsForAnOutputThatLostMovedOrChangedAnEntry) {
    // Works on its own copy of the lines. The line looked for must be present, as indexOf would
    // otherwise give -1, which is no valid position; the same holds for the two helpers below.
    const auto replaced = [](QStringList lines, const QString& from, const QString& to) {
        lines.replace(lines.indexOf(from), to);
        return lines;
    };
    const auto without = [](QStringList lines, const QString& line) {
        lines.removeAt(lines.indexOf(line));
        return lines;
    };
    const auto swapped = [](QStringList lines, const QString& a, const QString& b) {
        lines.swapItemsAt(lines.indexOf(a), lines.indexOf(b));
        return lines;
    };
    struct TCase {
        const char* name;
        QStringList output;
    };
    // Except for the swapped sections, which are written out, each case edits Sorted, an output
    // the test above accepts, so the edit alone must cause the refusal.
    const std::vector<TCase> cases = {
        {"an item lost", without(Sorted, "x=1")},
        {"a section lost", without(without(Sorted, "[B]"), "w=0")},
        {"the head lost", without(without(Sorted, "; about the file"), "key=1")},
        {"the closing lines lost", without(Sorted, "; end")},
        {"a comment lost", without(Sorted, "; about y")},
        {"a value changed", replaced(Sorted, "x=1", "x=2")},
        {"a header changed", replaced(Sorted, "[B]", "[C]")},
        {"an entry added", Sorted + QStringList{"extra=1"}},
        {"equal names swapped", swapped(Sorted, "k=first", "k=second")},
        {"sections of equal names swapped",
         {"; about the file", "key=1", "[a]", "z=3", "", "[B]", "w=0", "", "[b]", "k=first",
          "k=second", "    more of k", "x=1", "; about y", "y=2", "; end", ""}},
        {"an item under another section", swapped(Sorted, "z=3", "w=0")},
        {"a comment above another item", swapped(Sorted, "; about y", "x=1")},
        {"a continuation line torn from its item", swapped(Sorted, "    more of k", "; about y")},
        {"the head below a header", swapped(Sorted, "key=1", "[a]")},
        {"the closing lines before the last items", swapped(Sorted, "; end", "w=0")},
        {"a comment that reads back as a header", replaced(Sorted, "; about y", "[about y]")},
    };
    // Both kinds of move are allowed here, so none of these differences can be put down to a
    // strict order.
    for (const TCase& c : cases)
        EXPECT_FALSE(Holds(c.output, {true, true})) << c.name;
}

// Where a mode keeps the order, an entry that moved is a difference.
TEST(OutputCheck, AllowsOnlyTheMovesTheModesAllow) {
    // Section [a] stands before [b], while the items inside [b] keep the order of the source.
    const QStringList sectionsMoved = {"; about the file\r\nkey=1",
                                       "[a]",
                                       "z=3",
                                       "",
                                       "[b]",
                                       "; about y",
                                       "y=2",
                                       "x=1",
                                       "k=first",
                                       "k=second\r\n    more of k",
                                       "",
                                       "[B]",
                                       "w=0",
                                       "; end",
                                       ""};
    // Puts k=first before x=1 but leaves it above k=second. The result is not alphabetical and is
    // still accepted when items may move: the flag permits moves and does not demand a sorted
    // order.
    QStringList itemsMoved = Unsorted;
    itemsMoved.swapItemsAt(itemsMoved.indexOf("x=1"), itemsMoved.indexOf("k=first"));
    EXPECT_TRUE(Holds(sectionsMoved, {true, false}));
    // Each output is also tried with the other flag alone, so that permission to move items does
    // not cover sections, nor the reverse.
    EXPECT_FALSE(Holds(sectionsMoved, {false, true}));
    EXPECT_TRUE(Holds(itemsMoved, {false, true}));
    EXPECT_FALSE(Holds(itemsMoved, {true, false}));
    EXPECT_FALSE(Holds(Sorted, {false, false}));
}

// The formatter's own output of a source holds it; a character changed
// beyond ASCII does not.
TEST(OutputCheck, ReadsTheFormattersOutputAgainstItsSource) {
    const TTextLines compact(Source);
    TDovUvavOdovaveva formatter;
    formatter.AssignText(compact);
    formatter.SortSections();
    formatter.SortAllItems(nullptr);
    // Refers to the formatter, which must stay alive and unchanged while the writer is in use.
    const TLineWriter write = [&formatter](TLineSink& sink) { formatter.WriteTo(sink); };
    EXPECT_TRUE(OutputHoldsSource(compact, write, {true, true}, TContinuations::Indent));
    EXPECT_TRUE(
        OutputHoldsSource(compact, LinesWriter(Sorted), {true, true}, TContinuations::Indent));
    QStringList foreign = Sorted;
    // Only the value differs, by one character that takes two bytes in UTF-8.
    foreign.replace(foreign.indexOf("x=1"), QString::fromUtf8("x=\u0101"));
    EXPECT_FALSE(
        OutputHoldsSource(compact, LinesWriter(foreign), {true, true}, TContinuations::Indent));
}

// The checked writer hands every line on, and after a wrong output the save
// fails before anything replaced the file.
TEST(OutputCheck, ACheckedSaveOfAWrongOutputLeavesTheFileAsItWas) {
    TempDir dir;
    const QString file = dir.Write("out.ini", "old\r\n");
    int failures = 0;
    // The handler throws, which carries the failure out through the writer and the save before the
    // file is replaced.
    const auto failed = [&failures] {
        ++failures;
        throw EOutputCheckFailedForTest();
    };
    const TTextLines source(Source);
    // Sorted fits an order that allows both moves, so this save goes through and replaces the old
    // content.
    SaveLinesToFileFrom(
        CheckedWriter(LinesWriter(Sorted), source, {true, true}, TContinuations::Indent, failed),
        file, teUtf8);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(ReadBytes(file), EncodeLinesForFile(Sorted.join("\r\n").split("\r\n")));
    // The same lines count as wrong here, because an order of false and false allows no move.
    EXPECT_THROW(SaveLinesToFileFrom(CheckedWriter(LinesWriter(Sorted), source, {false, false},
                                                   TContinuations::Indent, failed),
                                     file, teUtf8),
                 EOutputCheckFailedForTest);
    EXPECT_EQ(failures, 1);
    // The file must still hold the bytes of the first, accepted save.
    EXPECT_EQ(ReadBytes(file), EncodeLinesForFile(Sorted.join("\r\n").split("\r\n")));
    // The abandoned save may leave no second file behind in the directory.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{"out.ini"});
}

// A source large enough to be read back on threads of their own: sections
// and items of repeated names, comments, continuation lines.
QString LargeText() {
    QString text = "head=1\n";
    for (int s = 0; s < 3000; ++s) {
        // Names repeat after 1000 sections, so each of s0 to s999 heads three sections.
        text += QString("; section %1\n[s%2]\n").arg(s).arg(s % 1000);
        // Twenty items share the names k0 to k6, so each name occurs two or three times in a
        // section. The line added after the loop continues the last item, value 19 under k5.
        for (int i = 0; i < 20; ++i)
            text += QString("k%1 = value %2 of section %3\n").arg(i % 7).arg(i).arg(s);
        text += "  continued\n";
    }
    return text + "; end\n";
}

// Where the source is large the output is read back on another thread, fed
// by the writer: it finds what a small one finds, and a writer that fails
// ends the check with its own failure.
TEST(OutputCheck, ReadsALargeOutputBackAsItReadsASmallOne) {
    const TTextLines source(LargeText());
    // 1 << 20 is 1048576 bytes. The 60000 item lines of about 29 bytes each go well beyond it; a
    // shorter text might not reach the path this test is for.
    ASSERT_GT(source.Bytes().size(), 1 << 20);
    TDovUvavOdovaveva formatter;
    formatter.AssignText(source);
    formatter.SortSections();
    formatter.SortAllItems(nullptr);
    QStringList lines;
    formatter.AssignTo(lines);
    int failures = 0;
    // True only if the handler was never called and the bytes equal those of the unchecked writer.
    // The handler only counts and does not throw, so the output is written to its end even when it
    // is wrong. The counter is not reset here: the caller must set it to 0 after a refused output.
    const auto check = [&](const QStringList& output) {
        const QByteArray written = EncodeLinesForFileFrom(
            CheckedWriter(LinesWriter(output), source, {true, true}, TContinuations::Indent,
                          [&failures] { ++failures; }),
            teUtf8, TLineBreak::CrLf);
        return failures == 0 &&
               written == EncodeLinesForFileFrom(LinesWriter(output), teUtf8, TLineBreak::CrLf);
    };
    EXPECT_TRUE(check(lines));
    const auto at = [&lines](const QString& line) { return int(lines.indexOf(line)); };
    // Value 10 stands under k3, as 10 % 7 is 3. The assertion below stops the test if the line is
    // not found, since -1 must not be used as an index.
    const int item = at("k3 = value 10 of section 2500");
    ASSERT_GT(item, 0);
    QStringList changed = lines;
    changed[item] = "k3 = value 10 of section 2501";
    EXPECT_FALSE(check(changed));
    failures = 0;
    QStringList swapped = lines;
    // Value 3 is also named k3 and lies in the same section, so this swaps two items of equal
    // name, a move that sorting never makes.
    swapped.swapItemsAt(item, at("k3 = value 3 of section 2500"));
    EXPECT_FALSE(check(swapped));
    failures = 0;
    QStringList lost = lines;
    lost.removeAt(at("k0 = value 0 of section 1234"));
    EXPECT_FALSE(check(lost));

    struct EWriteFailed : std::exception {};
    const TLineWriter failing = [&lines](TLineSink& sink) {
        // Hands over half of the lines and then throws, so the check is cut off while the output
        // is incomplete.
        for (const QString& line : lines.first(lines.size() / 2))
            sink.AppendLine(QUtf8StringView(line.toUtf8()));
        throw EWriteFailed();
    };
    failures = 0;
    EXPECT_THROW(
        EncodeLinesForFileFrom(CheckedWriter(failing, source, {true, true}, TContinuations::Indent,
                                             [&failures] { ++failures; }),
                               teUtf8, TLineBreak::CrLf),
        EWriteFailed);
    // A write that broke off must come out as its own exception and not be reported as a wrong
    // output.
    EXPECT_EQ(failures, 0);
}

// Hands on the lines of an output, the one numbered Replaced given as
// Replacement instead (an empty view: left out).
class TEditedLines final : public TLineSink {
public:
    TEditedLines(TLineSink& sink, int replaced, QUtf8StringView replacement)
        : FSink(sink)
        , FReplaced(replaced)
        , FReplacement(replacement) {}
    void AppendLine(QUtf8StringView line) override {
        // The number goes up for each incoming line, also for one that is replaced or left out, so
        // it stays the position in the unedited output. Counting starts at 0, so -1 never matches
        // and the lines pass unchanged.
        if (FNumber++ != FReplaced)
            FSink.AppendLine(line);
        else if (!FReplacement.isEmpty())
            FSink.AppendLine(FReplacement);
    }

private:
    TLineSink& FSink;
    const int FReplaced;
    // Only a view: the bytes it points to must outlive this sink.
    const QUtf8StringView FReplacement;
    int FNumber = 0;
};

// An unsorted output of a large source hands the reading thread views of the
// source's lines, and copies of the lines made for it (joined continuation
// lines): both are read back as they are written, and a line of the source
// that stands in the wrong place, or none, is found.
TEST(OutputCheck, ReadsBackTheSourcesLinesItViewsAndTheLinesMadeForIt) {
    const TTextLines source(LargeText());
    ASSERT_GT(source.Bytes().size(), 1 << 20);
    // The address range of the source, used below to tell views of its lines from lines made anew.
    const QByteArrayView text(source.Bytes());
    // The numbers of the output's lines that view the source, and those views.
    std::vector<int> viewed;
    // Runs in step with viewed: element i of one is the text of the output line whose number is
    // element i of the other.
    std::vector<QUtf8StringView> views;
    int made = 0;
    class TCollect final : public TLineSink {
    public:
        explicit TCollect(std::function<void(QUtf8StringView)> take)
            : FTake(std::move(take)) {}
        void AppendLine(QUtf8StringView line) override { FTake(line); }

    private:
        std::function<void(QUtf8StringView)> FTake;
    } collect([&, number = 0](QUtf8StringView line) mutable {
        // The addresses are compared as integers because ordering pointers into different buffers
        // has no defined result in C++.
        const auto at = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
        // Both ends must lie within the source. A line that fails this was put together elsewhere
        // and counts as made.
        if (at(line.data()) >= at(text.data()) &&
            at(line.data() + line.size()) <= at(text.data() + text.size())) {
            viewed.push_back(number);
            views.push_back(line);
        } else {
            ++made;
        }
        ++number;
    });
    TDovUvavOdovaveva::WriteUnsorted(source, collect);
    ASSERT_GT(viewed.size(), 60000u);
    // Each of the 3000 sections ends in an item with a continuation line, and those are joined
    // into new lines. Both bounds make sure that the output really mixes the two kinds.
    ASSERT_GT(made, 2000);
    struct TCase {
        const char* Name;
        int Replaced; // -1: none
        QUtf8StringView Replacement;
        bool Holds;
    };
    // Three quarters of the way in, so the wrong line arrives after a long stretch of right ones.
    // With more than 60000 views, late + 5 is still inside the vector.
    const std::size_t late = viewed.size() * 3 / 4;
    // The misplaced line is itself a view of the source, so lying in the source's memory is not
    // enough for a line to pass; it must also stand in its place.
    const TCase cases[] = {
        {"as written", -1, {}, true},
        {"a line in another's place", viewed[late], views[late + 5], false},
        {"a line left out", viewed[late], {}, false},
    };
    // The output is unsorted in both rounds. Permission to move items must neither refuse the
    // right output nor hide the wrong line.
    for (const TOutputOrder order : {TOutputOrder{false, false}, TOutputOrder{false, true}}) {
        for (const TCase& c : cases) {
            const TLineWriter write = [&source, &c](TLineSink& sink) {
                // Made anew on each run, as the writer is run several times per case and the line
                // count has to start at 0.
                TEditedLines edited(sink, c.Replaced, c.Replacement);
                TDovUvavOdovaveva::WriteUnsorted(source, edited);
            };
            int failures = 0;
            const QByteArray written =
                EncodeLinesForFileFrom(CheckedWriter(write, source, order, TContinuations::Indent,
                                                     [&failures] { ++failures; }),
                                       teUtf8, TLineBreak::CrLf);
            EXPECT_EQ(failures == 0, c.Holds) << c.Name << " " << order.ItemsSorted;
            // The bytes handed on must equal the unchecked ones even where the check fails, as the
            // handler only counts.
            EXPECT_EQ(written, EncodeLinesForFileFrom(write, teUtf8, TLineBreak::CrLf)) << c.Name;
            // Asks for the same verdict directly, from a TSourcePrint made of the source and the
            // order, without encoding a file.
            EXPECT_EQ(OutputHoldsSource(write, TSourcePrint(source, order, TContinuations::Indent)),
                      c.Holds)
                << c.Name << " " << order.ItemsSorted;
        }
    }
}

} // namespace
