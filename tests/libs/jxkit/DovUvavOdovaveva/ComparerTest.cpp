#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Collation.h"

#include "tests/platform/rtl/CaselessReference.h"

#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>

namespace {

std::unique_ptr<TIniEntryList> Items(const QStringList& names) {
    auto list = std::make_unique<TIniEntryList>();
    for (qsizetype i = 0; i < names.size(); ++i)
        list->Add(std::make_unique<TIniItem>(names[i] + "=" + QString::number(i)));
    return list;
}

QStringList Lines(const TIniEntryList& list) {
    QStringList lines;
    for (const TIniEntryAbstract* entry : list)
        lines.append(entry->Line());
    return lines;
}

// The comparison written down step by step: names worked out afresh at every
// call, the template searched from the top, each line compared with the name
// by the root rules ignoring case; equal names by the entries' positions
// when the comparer was made.
class TPlainComparer final : public IQSDataHandler {
public:
    TPlainComparer(TIniEntryList* list, const QStringList& templ)
        : FList(list) {
        for (const QString& line : templ)
            FTemplate.append(Lower(line));
        for (int i = 0; i < list->Count(); ++i)
            FOrigin.insert(list->Items(i), i);
    }
    int CompareItems(int idx1, int idx2) override {
        const QString n1 = Lower(FList->Items(idx1)->NameOnly());
        const int t1 = Position(n1);
        const QString n2 = Lower(FList->Items(idx2)->NameOnly());
        const int t2 = Position(n2);
        if (t1 == -1 && t2 != -1)
            return 1;
        if (t1 != -1 && t2 == -1)
            return -1;
        if (t1 != t2)
            return t1 - t2;
        for (qsizetype i = 0; i < n1.size() && i < n2.size(); ++i) {
            if (n1[i] != n2[i])
                return n1[i].unicode() - n2[i].unicode();
        }
        if (n1.size() != n2.size())
            return int(n1.size() - n2.size());
        return FOrigin.value(FList->Items(idx1)) - FOrigin.value(FList->Items(idx2));
    }
    void ExchangeItems(int idx1, int idx2) override { FList->Exchange(idx1, idx2); }

private:
    static QString Lower(QString s) {
        for (QChar& c : s) {
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                c = QChar(c.unicode() + 32);
        }
        return s;
    }
    int Position(const QString& name) const {
        for (qsizetype i = 0; i < FTemplate.size(); ++i) {
            if (FCaseless.Equal(FTemplate[i], name))
                return int(i);
        }
        return -1;
    }

    TIniEntryList* FList;
    QStringList FTemplate;
    TCaselessReference FCaseless;
    QHash<const TIniEntryAbstract*, int> FOrigin;
};

// Passes every call on and writes it down with its result.
class TRecorder final : public IQSDataHandler {
public:
    explicit TRecorder(std::shared_ptr<IQSDataHandler> inner)
        : FInner(std::move(inner)) {}
    int CompareItems(int idx1, int idx2) override {
        const int result = FInner->CompareItems(idx1, idx2);
        Calls.push_back("C" + std::to_string(idx1) + "," + std::to_string(idx2) + "=" +
                        std::to_string(result));
        return result;
    }
    void ExchangeItems(int idx1, int idx2) override {
        Calls.push_back("X" + std::to_string(idx1) + "," + std::to_string(idx2));
        FInner->ExchangeItems(idx1, idx2);
    }
    std::vector<std::string> Calls;

private:
    std::shared_ptr<IQSDataHandler> FInner;
};

// Sorts names through a TComparer and through the plain comparison, call for
// call, and with the sorter on keys as one to three plain sorts in a row do.
void ExpectSortsLikeThePlainComparison(const QStringList& names, const QStringList& templ,
                                       const std::string& what) {
    auto cached = Items(names);
    auto plain = Items(names);
    auto cachedRecorder =
        std::make_shared<TRecorder>(std::make_shared<TComparer>(cached.get(), templ));
    auto plainRecorder =
        std::make_shared<TRecorder>(std::make_shared<TPlainComparer>(plain.get(), templ));
    cached->Sort(cachedRecorder);
    plain->Sort(plainRecorder);
    ASSERT_EQ(cachedRecorder->Calls, plainRecorder->Calls) << what;
    ASSERT_EQ(Lines(*cached), Lines(*plain)) << what;
    const bool exchanged = std::any_of(plainRecorder->Calls.begin(), plainRecorder->Calls.end(),
                                       [](const std::string& call) { return call[0] == 'X'; });

    const TSortTemplate sortTemplate(templ);
    for (int times = 1; times <= 3; ++times) {
        auto sorted = Items(names);
        auto sortedPlainly = Items(names);
        for (int t = 0; t < times; ++t)
            sortedPlainly->Sort(std::make_shared<TPlainComparer>(sortedPlainly.get(), templ));
        EXPECT_EQ(TEntrySorter().Sort(*sorted, sortTemplate, times), exchanged) << what;
        ASSERT_EQ(Lines(*sorted), Lines(*sortedPlainly)) << what << ", " << times << " times";
    }
}

// The random choices of the tests of random lists: names of up to three
// pieces after a prefix, lists of up to 25 of them.
class TRandomNames {
public:
    TRandomNames(unsigned seed, QStringList pieces)
        : FRandom(seed)
        , FPieces(std::move(pieces)) {}

    int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(FRandom); }
    QString Name(QString prefix = QString()) {
        for (int k = Pick(0, 3); k > 0; --k)
            prefix += FPieces[Pick(0, int(FPieces.size()) - 1)];
        return prefix;
    }
    template <typename TName>
    QStringList Names(TName name) {
        QStringList names;
        for (int i = Pick(0, 25); i > 0; --i)
            names.append(name());
        return names;
    }
    // One of names, which must not be empty.
    const QString& OneOf(const QStringList& names) { return names[Pick(0, int(names.size()) - 1)]; }

private:
    std::mt19937 FRandom;
    QStringList FPieces;
};

TEST(Comparer, RefusesAMissingList) {
    try {
        TComparer comparer(nullptr);
        FAIL() << "nothing raised";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "Assertion failure (u_jxDovUvavOdovaveva, line 52)");
    }
}

TEST(Comparer, KeepsALowerCasedCopyOfTheTemplate) {
    auto list = Items({});
    QStringList templ = {"Zeta", "ALPHA", QStringLiteral("ÄRGER"), "Zeta"};
    TComparer comparer(list.get(), templ);
    templ.clear();
    EXPECT_EQ(comparer.Template(), (QStringList{"zeta", "alpha", QStringLiteral("Ärger"), "zeta"}));
}

TEST(Comparer, ResultsFollowTemplatePositionsThenCodeUnits) {
    // From 6 on, names that agree in their first four characters and differ
    // after them, where only the letters "A" to "Z" are folded.
    auto list = Items({"z", "x", "q", "Ab", "a", "ab", "abcdZ", "abcdy", "ABCDz", "abcd@", "abcdA",
                       "abcd[", "abcd_", "abcdAZ", "abcdaz"});
    TComparer comparer(list.get(), {"X", "y", "Z"});
    struct TCase {
        int idx1;
        int idx2;
        int result;
    };
    const std::vector<TCase> cases = {
        {0, 1, 2},           // both in the template: difference of positions
        {1, 0, -2},          //
        {2, 0, 1},           // missing after present
        {0, 2, -1},          //
        {2, 3, 'q' - 'a'},   // both missing: first differing code unit
        {3, 4, 1},           // "ab" after its prefix "a": difference of lengths
        {3, 5, 3 - 5},       // equal when lower-cased: their positions decide
        {1, 1, 0},           //
        {6, 7, 'z' - 'y'},   // "Z" folded beyond the first four characters
        {7, 6, 'y' - 'z'},   //
        {8, 6, 8 - 6},       // "ABCDz" and "abcdZ"
        {9, 10, '@' - 'a'},  // "@" and "[" stand just outside "A" to "Z"
        {11, 6, '[' - 'z'},  //
        {10, 12, 'a' - '_'}, //
        {13, 14, 13 - 14},   // "abcdAZ" and "abcdaz"
        {13, 7, 'a' - 'y'},  //
    };
    for (const TCase& c : cases)
        EXPECT_EQ(comparer.CompareItems(c.idx1, c.idx2), c.result) << c.idx1 << "," << c.idx2;
}

TEST(Comparer, PositionsOutsideTheListAreListErrors) {
    auto list = Items({"a", "b"});
    TComparer comparer(list.get());
    EXPECT_THROW(comparer.CompareItems(0, 2), EListError);
    EXPECT_THROW(comparer.CompareItems(-1, 0), EListError);
    EXPECT_THROW(comparer.ExchangeItems(0, 2), EListError);
    EXPECT_EQ(Lines(*list), (QStringList{"a=0", "b=1"}));
}

// Equal names keep the order they had when the comparer was made, however
// the entries move while it sorts; that order is the one a sort leaves.
TEST(Comparer, EqualNamesKeepTheirOrder) {
    auto list = Items({"k", "b", "K", "a", "k", "B"});
    auto comparer = std::make_shared<TComparer>(list.get());
    EXPECT_LT(comparer->CompareItems(0, 2), 0);
    EXPECT_GT(comparer->CompareItems(4, 2), 0);
    comparer->ExchangeItems(0, 4);
    EXPECT_GT(comparer->CompareItems(0, 2), 0);
    list->Sort(comparer);
    const QStringList once = {"a=3", "b=1", "B=5", "k=0", "K=2", "k=4"};
    EXPECT_EQ(Lines(*list), once);
    for (const QStringList& templ : {QStringList(), QStringList{"K", "b"}}) {
        auto again = std::make_shared<TComparer>(list.get(), templ);
        list->Sort(again);
        list->Sort(std::make_shared<TComparer>(list.get(), templ));
        EXPECT_EQ(again->ExchangeCount() == 0, templ.isEmpty());
    }
    EXPECT_EQ(Lines(*list), (QStringList{"k=0", "K=2", "k=4", "b=1", "B=5", "a=3"}));
}

TEST(Comparer, ExchangeMovesTheEntriesAndTheirNames) {
    auto list = Items({"b", "a", "c"});
    TComparer comparer(list.get());
    EXPECT_GT(comparer.CompareItems(0, 1), 0);
    comparer.ExchangeItems(0, 1);
    EXPECT_LT(comparer.CompareItems(0, 1), 0);
    EXPECT_EQ(Lines(*list), (QStringList{"a=1", "b=0", "c=2"}));
    EXPECT_EQ(comparer.ExchangeCount(), 1);
}

// The template lookup takes as equal exactly the names that the comparison
// of each pair takes as equal: every character against its other cases, its
// folding and its neighbour.
TEST(SortTemplate, LookupAgreesWithTheCaselessComparisonOfEachPair) {
    const TCaselessReference caseless;
    int checked = 0;
    for (char32_t c = 0; c < 0x30000; ++c) {
        if (QChar::isSurrogate(c))
            continue;
        const QString line = LowerCaseAscii(QString::fromUcs4(&c, 1));
        const TSortTemplate templ({line});
        char32_t variants[] = {QChar::toLower(c), QChar::toUpper(c), QChar::toTitleCase(c),
                               QChar::toCaseFolded(c), c + 1};
        std::sort(std::begin(variants), std::end(variants));
        const char32_t* const distinct = std::unique(std::begin(variants), std::end(variants));
        for (const char32_t* it = variants; it != distinct; ++it) {
            const char32_t v = *it;
            if (QChar::isSurrogate(v) || v > 0x10FFFF)
                continue;
            const QString name = LowerCaseAscii(QString::fromUcs4(&v, 1));
            const int expected = caseless.Equal(line, name) ? 0 : -1;
            ASSERT_EQ(templ.PositionOf(name), expected)
                << std::hex << unsigned(c) << " " << unsigned(v);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
    // Names are UTF-8, which holds no lone surrogate: each is a "?".
    const TSortTemplate lone({QString(QChar(0xD800)), QString(QChar(0xDC00))});
    EXPECT_EQ(lone.PositionOf(QString(QChar(0xDC00))), 0);
    EXPECT_EQ(lone.PositionOf(QStringLiteral("?")), 0);
    EXPECT_EQ(lone.PositionOf(QString(QChar(0xFFFD))), -1);
}

// Plain ASCII names take a fast path; a name beyond ASCII may still equal
// one of them, wherever in the template either stands.
TEST(SortTemplate, PlainAndOtherNamesFindEachOther) {
    const TSortTemplate templ(
        QStringList{"zeta", QStringLiteral("straße"), "strasse", QStringLiteral("été"), "Alpha"});
    EXPECT_EQ(templ.PositionOf(u"strasse"), 1);
    EXPECT_EQ(templ.PositionOf(QStringLiteral("straße")), 1);
    EXPECT_EQ(templ.PositionOf(QStringLiteral("straẞe")), 1); // capital sharp s
    EXPECT_EQ(templ.PositionOf(QStringLiteral("été")), 3);
    EXPECT_EQ(templ.PositionOf(QStringLiteral("Été")), 3);
    EXPECT_EQ(templ.PositionOf(u"ete"), -1);
    EXPECT_EQ(templ.PositionOf(u"alpha"), 4);
    EXPECT_EQ(templ.PositionOf(QStringLiteral("älpha")), -1);

    const TSortTemplate plainFirst(QStringList{"strasse", QStringLiteral("STRASSE"), "x"});
    EXPECT_EQ(plainFirst.PositionOf(QStringLiteral("straße")), 0);
    EXPECT_EQ(plainFirst.PositionOf(u"x"), 2);
}

// Where the locale's rules make different plain ASCII names equal, the fast
// path is not taken.
TEST(SortTemplate, FollowsTheRulesOfTheUsersLocale) {
    Collation::UseLocale(QStringLiteral("hu_HU"));
    const TSortTemplate hungarian(QStringList{"x", "cscs"});
    Collation::UseLocale(QStringLiteral("C"));
    const TSortTemplate root(QStringList{"x", "cscs"});
    EXPECT_EQ(root.PositionOf(u"ccs"), -1);
    Collation::UseLocale(QStringLiteral("hu_HU"));
    EXPECT_EQ(hungarian.PositionOf(u"ccs"), 1);
    EXPECT_EQ(hungarian.PositionOf(u"x"), 0);
    Collation::UseLocale(QStringLiteral("C"));
}

TEST(SortTemplate, FirstOccurrenceWins) {
    const TSortTemplate templ({"b", "A", "B", "a"});
    EXPECT_EQ(templ.PositionOf("b"), 0);
    EXPECT_EQ(templ.PositionOf("a"), 1);
    EXPECT_EQ(templ.PositionOf("c"), -1);
    EXPECT_EQ(TSortTemplate().PositionOf(""), -1);
    EXPECT_EQ(TSortTemplate({""}).PositionOf(""), 0);
}

// Random small lists: the comparer that works names out once and looks them up
// in a hash sorts exactly like the plain one, call for call.
TEST(Comparer, SortsCallForCallLikeThePlainComparison) {
    const QStringList pieces = {"a",
                                "A",
                                "b",
                                "B",
                                "_",
                                " ",
                                "1",
                                QStringLiteral("é"),
                                QStringLiteral("É"),
                                QStringLiteral("ß"),
                                QStringLiteral("σ"),
                                QStringLiteral("ς"),
                                QStringLiteral("Σ"),
                                QStringLiteral("𐐀"),
                                QStringLiteral("𐐨"),
                                QString(QChar(0)),
                                "ab_c"};
    TRandomNames random(1234, pieces);
    const auto name = [&random] { return random.Name(); };
    for (int round = 0; round < 400; ++round) {
        const QStringList names = random.Names(name);
        QStringList templ;
        for (int i = random.Pick(0, 8); i > 0; --i)
            templ.append(random.Pick(0, 1) && !names.isEmpty() ? random.OneOf(names) : name());
        ExpectSortsLikeThePlainComparison(names, templ, "round " + std::to_string(round));
    }
}

// An entry whose name is no part of its line: the comparer keeps the names
// it is handed.
TEST(Comparer, SortsEntriesThatNameThemselves) {
    class TNamed final : public TIniEntryAbstract {
    public:
        explicit TNamed(const QString& name)
            : TIniEntryAbstract("line of " + name)
            , FName(name) {}
        QString NameOnly() const override { return FName; }

    private:
        QString FName;
    };
    TIniEntryList list;
    for (const char* name : {"Delta", "alpha", "ALPHAbet", "b", "c", "Beta"})
        list.Add(std::make_unique<TNamed>(QString::fromLatin1(name)));
    auto comparer = std::make_shared<TComparer>(&list, QStringList{"c"});
    list.Sort(comparer);
    EXPECT_EQ(Lines(list), (QStringList{"line of c", "line of alpha", "line of ALPHAbet",
                                        "line of b", "line of Beta", "line of Delta"}));
}

// A long list, whose names the comparer copies together: still call for call.
TEST(Comparer, SortsALongListCallForCallLikeThePlainComparison) {
    std::mt19937 random(77);
    const QStringList pieces = {"ab", "AB", "aB", "x", "X", "_", QStringLiteral("é"), "1"};
    QStringList names;
    for (int i = 0; i < 6000; ++i) {
        QString name;
        for (int k = std::uniform_int_distribution<int>(1, 5)(random); k > 0; --k)
            name += pieces[std::uniform_int_distribution<int>(0, 7)(random)];
        names.append(name);
    }
    for (const QStringList& templ : {QStringList(), QStringList{"abx", "X", "AB"}}) {
        auto cached = Items(names);
        auto plain = Items(names);
        auto cachedRecorder =
            std::make_shared<TRecorder>(std::make_shared<TComparer>(cached.get(), templ));
        auto plainRecorder =
            std::make_shared<TRecorder>(std::make_shared<TPlainComparer>(plain.get(), templ));
        cached->Sort(cachedRecorder);
        plain->Sort(plainRecorder);
        ASSERT_EQ(cachedRecorder->Calls, plainRecorder->Calls);
        ASSERT_EQ(Lines(*cached), Lines(*plain));
    }
}

// Names that the first 16 code units do not tell apart, or tell apart only
// by letter case, by a unit from U+0080 up, by a NUL or by where they end.
TEST(Comparer, NamesAroundTheKeyPrefixSortLikeThePlainComparison) {
    const QString stem = "abcdefghijklmnop"; // 16 code units
    const QString s15 = stem.first(15);
    const QString upper = stem.toUpper();
    const QString nul(QChar(0));
    // The characters at the ends of "A" to "Z" and "a" to "z" and just
    // outside them, at the ends of both halves of the prefix.
    QStringList edges;
    for (const int at : {0, 7, 8, 15})
        for (const char c : {'@', 'A', 'Z', '[', '_', '`', 'a', 'z', '{'})
            edges << QString(16, QChar('m')).replace(at, 1, QChar(c));
    struct TCase {
        const char* what;
        QStringList names;
        QStringList templ;
    };
    const std::vector<TCase> cases = {
        {"A to Z folding inside the prefix", edges, {}},
        {"equal prefixes, differing after them",
         {stem + "b", stem + "a", stem + "B", stem + "ab", stem + "A", stem, stem + "a"},
         {}},
        // "Z" folds like every other letter past the prefix; "@" and "[" stand
        // just outside "A" to "Z" and do not.
        {"equal prefixes, A to Z folding after them",
         {stem + "Z", stem + "y", stem + "z", stem + "@", stem + "[", stem + "A", stem + "`"},
         {}},
        {"case inside and after the prefix",
         {"ABCdefghijklmnopq", stem + "Q", upper + "q", upper, stem + "q", "Abcdefghijklmnop",
          upper + "q"},
         {}},
        {"ending at 15, 16 and 17 units",
         {stem + "a", s15, stem, s15 + "P", stem + "a", s15 + "o", s15},
         {}},
        {"units from U+0080 up inside and after the prefix",
         {s15 + QStringLiteral("é"), s15 + "e", s15 + "z", stem + QStringLiteral("é"),
          stem + QStringLiteral("É"), stem + "e", QStringLiteral("abé"), QStringLiteral("abÉ"),
          "ab" + QString(QChar(0x100)), "ab" + QStringLiteral("𐐀"), "abz", "ab",
          QStringLiteral("é"), QStringLiteral("abé"), s15 + QStringLiteral("é")},
         {}},
        {"NULs and ends",
         {"a" + nul, "a", "a" + nul + nul + "b", "a" + nul + "b", stem + nul, stem, s15 + nul, s15,
          "a" + nul},
         {}},
        {"template positions before the names",
         {stem + "b", stem + "a", stem + "B", "x", s15 + QStringLiteral("é"), stem, "y", "X"},
         {upper + "B", "X", "missing", s15 + QStringLiteral("É")}},
    };
    for (const TCase& c : cases)
        ExpectSortsLikeThePlainComparison(c.names, c.templ, c.what);
}

// Random lists of long names that share most of their first 16 units.
TEST(Comparer, LongNamesSortLikeThePlainComparison) {
    const QStringList pieces = {"a",
                                "A",
                                "b",
                                "_",
                                QStringLiteral("é"),
                                QStringLiteral("É"),
                                QString(QChar(0)),
                                QStringLiteral("𐐀")};
    TRandomNames random(4711, pieces);
    const auto name = [&random] {
        QString prefix = QStringLiteral("Key_Name_Prefix_").first(random.Pick(12, 16));
        if (random.Pick(0, 1))
            prefix = prefix.toUpper();
        return random.Name(prefix);
    };
    for (int round = 0; round < 150; ++round) {
        const QStringList names = random.Names(name);
        QStringList templ;
        for (int i = random.Pick(0, 3) * random.Pick(0, 1); i > 0; --i)
            templ.append(names.isEmpty() ? name() : random.OneOf(names));
        ExpectSortsLikeThePlainComparison(names, templ, "round " + std::to_string(round));
    }
}

} // namespace

// Names are kept as UTF-8, whose byte order puts U+E000 to U+FFFF before
// U+10000 and up; UTF-16 code units put them after (a surrogate comes first).
// Both in the first bytes a sort key holds and behind them, the comparison
// and the sort follow UTF-16.
TEST(Comparer, NamesAcrossUFFFFOrderAsTheirUtf16CodeUnits) {
    const QStringList chars = {QStringLiteral("a"),
                               QString(QChar(0xD7FF)),
                               QString(QChar(0xE000)),
                               QString(QChar(0xFFFD)),
                               QString(QChar(0xFFFF)),
                               QString::fromUcs4(U"\U00010000"),
                               QString::fromUcs4(U"\U0001F600"),
                               QString::fromUcs4(U"\U0010FFFF"),
                               QString(QChar(0xE4)),
                               QString(QChar(0x20AC))};
    for (const QString& prefix : {QString(), QString(15, QLatin1Char('p')), QString(20, u'p')}) {
        QStringList names;
        for (const QString& c : chars)
            for (const QString& d : {QString(), QStringLiteral("x"), QString(QChar(0xFFFF))})
                names.append(prefix + c + d);
        auto list = Items(names);
        TComparer comparer(list.get());
        for (int i = 0; i < names.size(); ++i)
            for (int j = 0; j < names.size(); ++j) {
                const int expected = names[i].compare(names[j]);
                const int result = comparer.CompareItems(i, j);
                ASSERT_EQ(result < 0, expected < 0) << i << "," << j;
                ASSERT_EQ(result > 0, expected > 0) << i << "," << j;
            }
        QStringList sorted = names;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.compare(b) < 0; });
        TDovUvavOdovaveva formatter;
        QStringList lines{"[s]"};
        for (const QString& name : names)
            lines.append(name + "=1");
        formatter.Assign(lines);
        formatter.SortItems("s");
        QStringList itemNames;
        formatter.AssignItemsTo("s", itemNames);
        EXPECT_EQ(itemNames, sorted) << prefix.size();
    }
}
