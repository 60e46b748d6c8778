/*
 * Checks how a list of INI entries keeps, orders and frees them, and how single entries hold their
 * line and comment. The fixture shares one set with its entries, and their destructors write their
 * line into it, so a test can read from the set what was destroyed and when. Names are single
 * letters, so an order of entries is compared as one string such as "yaxbz". Later tests mix
 * entries placed in a pool with entries on the heap, and view comments at chosen distances from
 * the line.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"
#include "platform/rtl/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// An entry that tells a shared set when it is destroyed.
class TTracked final : public TIniEntryAbstract {
public:
    // The entry's text is the name with "=1" added, so a destroyed entry named a shows up in the
    // set as "a=1".
    TTracked(const QString& name, std::set<QString>& destroyed)
        : TIniEntryAbstract(name + QStringLiteral("=1"))
        , FDestroyed(destroyed) {}
    // The derived destructor runs before the base part is gone, so Line() can still be read here.
    // The set merges equal lines: two entries named a would leave one element.
    ~TTracked() override { FDestroyed.insert(Line()); }
    // Cuts before the first '=', which the constructor has put there: "a=1" gives "a".
    QString NameOnly() const override { return Line().left(Line().indexOf(QLatin1Char('='))); }

private:
    // Held by reference, so the set must outlive each entry that reports to it.
    std::set<QString>& FDestroyed;
};

// Lists and entries local to a test body end before the fixture does, so Destroyed is still there
// when their destructors write to it.
class IniEntryList : public ::testing::Test {
protected:
    // Fills list with entries named a, b, c ...; the list owns them.
    void Fill(TIniEntryList& list, int count) {
        // A count of 3 adds a=1, b=1 and c=1, and 0 adds nothing. Each call starts at a again, so
        // filling one list twice would repeat names.
        for (int i = 0; i < count; ++i)
            list.Add(std::make_unique<TTracked>(QString(QChar('a' + i)), Destroyed));
    }
    static QString Names(const TIniEntryList& list) {
        // Goes through the list's own enumeration and not through Items(), so order and
        // enumeration are checked together. An empty list gives an empty string.
        QString names;
        for (TIniEntryAbstract* entry : list)
            names += entry->NameOnly();
        return names;
    }

    std::set<QString> Destroyed;
};

TEST_F(IniEntryList, AddAndInsertAppend) {
    TIniEntryList list;
    // The returned value is the index the entry landed on. Insert without a position appends just
    // like Add, and a raw pointer passes to the owning list as a unique_ptr does.
    EXPECT_EQ(list.Add(std::make_unique<TTracked>("a", Destroyed)), 0);
    EXPECT_EQ(list.Insert(new TTracked("b", Destroyed)), 1);
    EXPECT_EQ(list.Add(new TTracked("c", Destroyed)), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(Names(list), "abc");
    EXPECT_EQ(list.GetFirstItem()->NameOnly(), "a");
    EXPECT_EQ(list.GetLastItem()->NameOnly(), "c");
}

TEST_F(IniEntryList, AtInsertPlacesBeforeThePosition) {
    TIniEntryList list;
    Fill(list, 2);
    // From "ab" the three calls give "axb", then "yaxb", then "yaxbz". The last uses Count() as
    // position, which is still allowed and appends.
    list.AtInsert(1, std::make_unique<TTracked>("x", Destroyed));
    list.AtInsert(0, std::make_unique<TTracked>("y", Destroyed));
    list.AtInsert(list.Count(), std::make_unique<TTracked>("z", Destroyed));
    EXPECT_EQ(Names(list), "yaxbz");
}

TEST_F(IniEntryList, IndexOfIsByIdentity) {
    TIniEntryList list;
    Fill(list, 3);
    // Has the same line as the entry at index 1 but is another object: a search by text would
    // return 1 instead of -1.
    TTracked twin("b", Destroyed);
    EXPECT_EQ(list.IndexOf(list.Items(2)), 2);
    EXPECT_EQ(list.IndexOf(&twin), -1);
}

TEST_F(IniEntryList, ExchangeSwapsAndEnumerationFollows) {
    TIniEntryList list;
    Fill(list, 4);
    // Turns "abcd" into "dbca". The exchange of index 1 with itself must leave the entry in place.
    list.Exchange(0, 3);
    list.Exchange(1, 1);
    EXPECT_EQ(Names(list), "dbca");
}

TEST_F(IniEntryList, RearrangeTakesEveryElementFromWhereTheOrderSays) {
    TIniEntryList list;
    Fill(list, 4);
    // Each number is the old position of the entry that goes to that place: 2, 0, 3, 1 picks c, a,
    // d, b. Read the other way round, as the place each entry goes to, the same order would give
    // "bdac".
    list.Rearrange(std::vector<int>{2, 0, 3, 1});
    EXPECT_EQ(Names(list), "cadb");
    // An order that does not name every position once changes nothing.
    struct TCase {
        const char* name;
        std::vector<int> from;
        // The number the error message carries: the offending position, or the length of the order
        // where that is wrong, so 3 for {0, 1, 2} and 5 for five numbers.
        int index;
    };
    const std::vector<TCase> cases = {
        {"position twice", {0, 1, 1, 3}, 1},      {"position past the end", {0, 1, 2, 4}, 4},
        {"negative position", {-1, 1, 2, 3}, -1}, {"too few", {0, 1, 2}, 3},
        {"too many", {0, 1, 2, 3, 0}, 5},
    };
    for (const TCase& c : cases) {
        try {
            list.Rearrange(c.from);
            ADD_FAILURE() << c.name << " raised nothing";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(c.index))
                << c.name;
        }
        // Compared after each refused order, as a rearrangement stopped halfway would show here.
        EXPECT_EQ(Names(list), "cadb") << c.name;
    }
    // Neither the accepted order nor the refused ones may free an entry, and the list is still
    // alive at this point.
    EXPECT_TRUE(Destroyed.empty());
}

TEST_F(IniEntryList, EnumeratorWalksFirstToLastAndReadsCountAnew) {
    TIniEntryList list;
    // An enumerator starts before the first entry, so MoveNext() comes before the first Current().
    // On an empty list it returns false at once.
    auto empty = list.GetEnumerator();
    EXPECT_FALSE(empty.MoveNext());
    EXPECT_EQ(Names(list), "");

    Fill(list, 2);
    auto e = list.GetEnumerator();
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current()->NameOnly(), "a");
    // Added after the enumerator was taken from a list of two. That the third step finds c shows
    // that the count is not remembered from the start.
    list.Add(std::make_unique<TTracked>("c", Destroyed));
    ASSERT_TRUE(e.MoveNext());
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current()->NameOnly(), "c");
    EXPECT_FALSE(e.MoveNext());
}

TEST_F(IniEntryList, ClearAndFreeAllDestroyOwnedEntries) {
    for (const bool viaFreeAll : {false, true}) {
        // Needed for the second round: the lines left from the first would otherwise satisfy the
        // comparison even if FreeAll destroyed nothing.
        Destroyed.clear();
        TIniEntryList list;
        Fill(list, 3);
        viaFreeAll ? list.FreeAll() : list.Clear();
        EXPECT_EQ(list.Count(), 0);
        // Compared while the list still exists, so its destructor cannot be what destroyed the
        // entries.
        EXPECT_EQ(Destroyed, (std::set<QString>{"a=1", "b=1", "c=1"}));
    }
}

TEST_F(IniEntryList, DestructionDestroysOwnedEntries) {
    {
        // The inner block ends the list before the set is looked at.
        TIniEntryList list;
        Fill(list, 2);
    }
    EXPECT_EQ(Destroyed.size(), 2u);
}

TEST_F(IniEntryList, DeleteAllLeavesEntriesAlive) {
    // These entries live on the stack, so the list must let go of them with DeleteAll before its
    // own destructor runs, or it would delete objects that did not come from new.
    TTracked a("a", Destroyed);
    TTracked b("b", Destroyed);
    {
        TIniEntryList list;
        list.Add(&a);
        list.Add(&b);
        list.DeleteAll();
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_TRUE(Destroyed.empty());
}

TEST_F(IniEntryList, ListThatDoesNotOwnFreesNothing) {
    TTracked a("a", Destroyed);
    {
        // Built with false, the list does not own its entries. The entry is added again after
        // Clear so that the destructor, too, meets a list that is not empty.
        TjxObjectList<TIniEntryAbstract> list(false);
        EXPECT_FALSE(list.OwnsObjects());
        list.Add(&a);
        list.Clear();
        list.Add(&a);
    }
    {
        // The plain list is put through the same two steps, clearing and destruction with an entry
        // inside.
        TjxList<TIniEntryAbstract> plain;
        plain.Add(&a);
        plain.Clear();
        plain.Add(&a);
    }
    EXPECT_TRUE(Destroyed.empty());
}

TEST_F(IniEntryList, ExtractHandsOwnershipToTheCaller) {
    // Declared outside the block so that the entry taken out outlives the list.
    std::unique_ptr<TIniEntryAbstract> extracted;
    {
        TIniEntryList list;
        EXPECT_TRUE(list.OwnsObjects());
        Fill(list, 3);
        extracted = list.Extract(1);
        EXPECT_EQ(Names(list), "ac");
    }
    // The end of the list destroyed a and c. The missing "b=1" shows that the extracted entry was
    // no longer the list's to free.
    EXPECT_EQ(Destroyed, (std::set<QString>{"a=1", "c=1"}));
    EXPECT_EQ(extracted->NameOnly(), "b");
    extracted.reset();
    EXPECT_EQ(Destroyed.count("b=1"), 1u);
}

TEST_F(IniEntryList, IndexOutsideTheListIsAListError) {
    TIniEntryList list;
    Fill(list, 2);
    // Needed for the first and last item: in an empty list GetFirstItem reports index 0 and
    // GetLastItem reports Count - 1, which is -1.
    TIniEntryList empty;
    struct TCase {
        const char* name;
        std::function<void()> call;
        int index;
    };
    // In the list of two, 2 is the first bad index for reading and 3 the first for inserting, as
    // inserting at Count is allowed. The null entries are never stored, because the position is
    // refused.
    const std::vector<TCase> cases = {
        {"Items(-1)", [&] { list.Items(-1); }, -1},
        {"Items(Count)", [&] { list.Items(2); }, 2},
        {"GetFirstItem on empty", [&] { empty.GetFirstItem(); }, 0},
        {"GetLastItem on empty", [&] { empty.GetLastItem(); }, -1},
        {"Exchange first index", [&] { list.Exchange(5, 0); }, 5},
        {"Exchange second index", [&] { list.Exchange(0, -3); }, -3},
        {"Extract", [&] { list.Extract(2); }, 2},
        {"AtInsert past Count", [&] { list.AtInsert(3, nullptr); }, 3},
        {"AtInsert(-1)", [&] { list.AtInsert(-1, nullptr); }, -1},
    };
    for (const TCase& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " raised nothing";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(c.index))
                << c.name;
            EXPECT_EQ(e.ClassName(), "EListError");
        }
    }
    // No refused call may have moved or removed an entry, such as an exchange that stopped after
    // its first index.
    EXPECT_EQ(Names(list), "ab");
    EXPECT_TRUE(Destroyed.empty());
}

TEST_F(IniEntryList, SortHandsTheWholeRangeToTheHandler) {
    class TCounting final : public IQSDataHandler {
    public:
        int Calls = 0;
        int MaxIndex = -1;
        int CompareItems(int a, int b) override {
            ++Calls;
            // Keeps the highest index asked about, which shows how far the sort reaches.
            MaxIndex = std::max({MaxIndex, a, b});
            // Calls every pair equal: the test is about the range handed over, not the resulting
            // order.
            return 0;
        }
        void ExchangeItems(int, int) override { ++Calls; }
    };
    for (const int count : {0, 1, 5}) {
        TIniEntryList list;
        Fill(list, count);
        auto handler = std::make_shared<TCounting>();
        list.Sort(handler);
        // With 0 or 1 entries there is nothing to compare and the handler must stay unused. With 5
        // it must be called, and the highest index seen must be 4.
        EXPECT_EQ(handler->Calls == 0, count < 2) << count;
        EXPECT_EQ(handler->MaxIndex, count < 2 ? -1 : count - 1) << count;
    }
}

TEST_F(IniEntryList, EntriesPlacedInAPoolEndLikeAnyOther) {
    // Declared before the list and the other entries, so it is destroyed after them and their
    // memory lasts as long as they do.
    TIniEntryPool pool;
    {
        TIniEntryList list;
        list.Add(pool.Make<TTracked>("a", Destroyed));
        list.Add(std::make_unique<TTracked>("b", Destroyed));
        list.Add(pool.Make<TTracked>("c", Destroyed));
        // A pooled entry comes out as an ordinary unique_ptr, and the reset below must run its
        // destructor at once, without waiting for the pool to end.
        std::unique_ptr<TIniEntryAbstract> extracted = list.Extract(2);
        EXPECT_EQ(Names(list), "ab");
        extracted.reset();
        EXPECT_EQ(Destroyed, (std::set<QString>{"c=1"}));
        list.Clear();
        EXPECT_EQ(Destroyed, (std::set<QString>{"a=1", "b=1", "c=1"}));
        // Enough entries for blocks of every size.
        for (int i = 0; i < 100000; ++i)
            list.Add(pool.Make<TIniItem>(QStringLiteral("k%1=v").arg(i)));
        EXPECT_EQ(list.GetLastItem()->Line(), "k99999=v");
        EXPECT_EQ(list.Items(4711)->NameOnly(), "k4711");
    }
    // An entry that never enters a list. Declared after the pool, it ends before it.
    const auto unused = pool.Make<TTracked>("d", Destroyed);
    EXPECT_EQ(unused->NameOnly(), "d");
}

// Comments placed by a pool or set on entries in a pool and on the heap, mixed with
// entries of other sizes: each keeps its own comment and line, lies where its
// alignment lets it, and ends the way it was made (a pooled entry is never
// freed, whatever its comment was).
TEST_F(IniEntryList, CommentsOfEntriesInAPoolAndOnTheHeapStayApart) {
    const QString text = QStringLiteral("; view\nk=v");
    // Covers the six characters of "; view" inside text without copying them. No terminating zero
    // follows, only a line break, so code that ignored the length would read into "k=v".
    const QString view = QString::fromRawData(text.constData(), 6);
    struct TCase {
        bool Pooled;
        QString First;  // set through the pool where pooled
        QString Second; // then through the entry, "-" for not at all
        QString Expected;
    };
    const std::vector<TCase> cases = {
        {true, view, "-", "; view"},
        {true, "; owned\r\n; two", "-", "; owned\r\n; two"},
        {true, view, "; again", "; again"},
        {true, "; owned", "", ""},
        {true, "", "; later", "; later"},
        {false, view, "-", "; view"},
        {false, "; heap", "; heap again", "; heap again"},
        {false, "; heap", "", ""},
    };
    TIniEntryPool pool;
    {
        TIniEntryList list;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const TCase& c = cases[i];
            const QString line = QStringLiteral("k%1=v").arg(i);
            std::unique_ptr<TIniEntryAbstract> entry;
            // Pooled cases alternate between the two entry types by index. Cases 1 and 3 are
            // pooled TTracked entries and 5, 6 and 7 are on the heap, which makes the five
            // destroyed lines expected at the end.
            if (c.Pooled && i % 2 == 0) {
                entry = pool.MakeCommented<TIniItem>(c.First, line);
            } else if (c.Pooled) {
                entry =
                    pool.MakeCommented<TTracked>(c.First, QStringLiteral("k%1").arg(i), Destroyed);
            } else {
                entry = std::make_unique<TTracked>(QStringLiteral("k%1").arg(i), Destroyed);
                entry->SetComment(c.First);
            }
            // A marker is needed because an empty string is itself a case: it removes the comment
            // set before.
            if (c.Second != QLatin1String("-"))
                entry->SetComment(c.Second);
            list.Add(std::move(entry));
        }
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const TIniEntryAbstract* entry = list.Items(int(i));
            EXPECT_EQ(entry->Comment(), cases[i].Expected) << i;
            EXPECT_EQ(Utf8ToString(entry->CommentView()), cases[i].Expected) << i;
            // A TIniItem was made from the full line and ends in v, while a TTracked adds "=1" to
            // its name.
            EXPECT_EQ(entry->Line(),
                      QStringLiteral("k%1=").arg(i) + (i % 2 == 0 && cases[i].Pooled ? "v" : "1"))
                << i;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(entry) % alignof(TIniEntryAbstract), 0u)
                << i;
        }
    }
    // Every tracked entry ended once, pooled or not.
    EXPECT_EQ(Destroyed.size(), 5u);
}

// A comment viewed anywhere in a text, or in another one, near the line or
// far from it, short or long: the entry views it where it lies, and the line
// too, whichever way the entry holds them.
TEST(IniEntry, ViewsItsCommentWhereverItLies) {
    const qsizetype mostGap = 511; // the compact form's limits, and one past
    const qsizetype mostComment = (1 << 22) - 1;
    struct TCase {
        const char* What;
        qsizetype CommentSize;
        qsizetype Gap; // from the comment's end to the line; -1: after the line
    };
    const std::vector<TCase> cases = {
        {"right before the line", 3, 0},
        {"a line break before it", 3, 1},
        {"the widest gap held compact", 3, mostGap},
        {"one byte further", 3, mostGap + 1},
        {"the longest comment held compact", mostComment, 2},
        {"one byte longer", mostComment + 1, 2},
        {"after the line", 3, -1},
    };
    const QByteArray line = "k=v";
    for (const TCase& c : cases) {
        // Builds a text holding both parts. Size 3 and gap 1 give ";;;", a line break and "k=v",
        // so the line starts at 4. With gap -1 the line comes first and the comment starts at 4.
        const QByteArray comment(c.CommentSize, ';');
        const QByteArray gap(std::max<qsizetype>(c.Gap, 0), '\n');
        const QByteArray text = c.Gap < 0 ? line + "\n" + comment : comment + gap + line;
        const qsizetype lineAt = c.Gap < 0 ? 0 : comment.size() + gap.size();
        const QUtf8StringView commentView(text.constData() + (c.Gap < 0 ? line.size() + 1 : 0),
                                          comment.size());
        TIniItem item(QUtf8StringView(text.constData() + lineAt, line.size()));
        item.SetCommentView(commentView);
        // Compares addresses, not only characters: an equal copy elsewhere would fail.
        EXPECT_EQ(item.CommentView().data(), commentView.data()) << c.What;
        EXPECT_EQ(item.CommentView().size(), commentView.size()) << c.What;
        EXPECT_EQ(item.LineView().data(), text.constData() + lineAt) << c.What;
        EXPECT_EQ(item.Line(), "k=v") << c.What;
        // Set anew, a copy and then a view again.
        item.SetComment("; copied");
        EXPECT_EQ(item.Comment(), "; copied") << c.What;
        // The item now holds a copied comment and must go back to viewing the text.
        item.SetCommentView(commentView);
        EXPECT_EQ(item.CommentView().data(), commentView.data()) << c.What;
        item.SetCommentView(QUtf8StringView());
        EXPECT_TRUE(item.CommentView().isEmpty()) << c.What;
        EXPECT_EQ(item.LineView().data(), text.constData() + lineAt) << c.What;
    }
    // A comment in a text of its own, on a copied line and on a viewed one.
    const QByteArray other = "; elsewhere";
    // One item holds its own copy of the line and the other views the bytes of line, so a comment
    // from a separate text is tried on both.
    TIniItem copied(QStringLiteral("k=v"));
    TIniItem viewed{QUtf8StringView(line)};
    for (TIniItem* item : {&copied, &viewed}) {
        item->SetCommentView(QUtf8StringView(other));
        EXPECT_EQ(item->CommentView().data(), other.constData());
        EXPECT_EQ(item->Comment(), "; elsewhere");
        EXPECT_EQ(item->Line(), "k=v");
    }
    EXPECT_EQ(viewed.LineView().data(), line.constData());
}

} // namespace
