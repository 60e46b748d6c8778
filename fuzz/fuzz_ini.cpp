// INI parse, sort and output: bytes -> lines -> TDovUvavOdovaveva::Assign,
// held against the input rules line by line; sections and items sorted
// alphabetically or by a template drawn from the same input, held against a
// model of the comparer and the quicksort written out here (their calls one
// by one and the order they leave); AssignTo held against the output rules.
// With flag bit 4 also the other ways to it: one SortItems per name, the
// output formatted once more, which must give the same bytes, and the same
// through TFormattingRun over files, which must give the same lines.
#include "fuzz/FuzzSupport.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/src/u_jxQuicksort.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextCodec.h"
#include "platform/rtl/TextFile.h"
#include "src/u_FormattingRun.h"

#include <QHash>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace {

// ---- The input rules, written out ---------------------------------------------

struct Entry {
    QString line;
    QString comment;
};
struct Section {
    Entry header;
    std::vector<Entry> items;
};
struct Parsed {
    std::vector<Section> sections;
    QString head;                     // the lines before the first header, when they hold a key
    QString closing;                  // the lines after the last entry (all lines without headers)
    std::optional<QString> badHeader; // the first header not ending in "]"
};

// The lines joined by CR LF, without the characters up to U+0020 at either
// end; a block that would then begin with "[" keeps those at its start.
QString TrimBlock(const QStringList& pending) {
    const QString block = pending.join(QStringLiteral("\r\n"));
    qsizetype first = 0;
    qsizetype last = block.size();
    while (first < last && block[first].unicode() <= 0x20)
        ++first;
    while (last > first && block[last - 1].unicode() <= 0x20)
        --last;
    if (first < last && block[first] == u'[')
        first = 0;
    return block.mid(first, last - first);
}

bool IsCommentLine(const QString& line) {
    return line.startsWith(QStringLiteral("//")) || line.startsWith(u';') || line.startsWith(u'#');
}

// The input rules with every line read on its own (no continuation lines).
Parsed ModelParse(const QStringList& lines) {
    Parsed out;
    QStringList pending;
    bool pendingHasKey = false; // a line before the first header that is no comment holds "="
    for (const QString& line : lines) {
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']')) {
                out.badHeader = line;
                return out;
            }
            if (out.sections.empty() && pendingHasKey) {
                out.head = TrimBlock(pending);
                pending.clear();
            }
            out.sections.push_back({{line, TrimBlock(pending)}, {}});
            pending.clear();
        } else if (line.isEmpty()) {
        } else if (IsCommentLine(line) || out.sections.empty() || !line.contains(u'=')) {
            // Trimmed of its leading characters up to U+0020, as a block written loses them.
            qsizetype first = 0;
            while (first < line.size() && line[first].unicode() <= 0x20)
                ++first;
            pendingHasKey =
                pendingHasKey ||
                (first < line.size() && !IsCommentLine(line.mid(first)) && line.contains(u'='));
            pending.append(line);
        } else {
            out.sections.back().items.push_back({line, TrimBlock(pending)});
            pending.clear();
        }
    }
    out.closing = TrimBlock(pending);
    return out;
}

QString SectionName(const QString& line) {
    return line.mid(1, line.size() - 2);
}
QString ItemName(const QString& line) {
    return line.left(line.indexOf(u'='));
}

// ---- The sort rules, written out ----------------------------------------------

// Only "A" to "Z" become "a" to "z". Section names match when this makes
// them equal.
QString LowerAscii(QString text) {
    for (QChar& c : text) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + 0x20);
    }
    return text;
}

// Whether two names are equal ignoring case, as the collation of the locale
// tells (here "C": the root rules): both folded in full, then compared at the
// strength that tells accents apart but not case, with canonical equivalence.
// Equal sort keys of ICU's own collator, asked here directly, say so.
class CaselessCollator {
public:
    CaselessCollator() {
        UErrorCode status = U_ZERO_ERROR;
        FCollator = ucol_open("", &status);
        ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
        ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        FUZZ_CHECK(U_SUCCESS(status), QStringLiteral("no root collator"));
    }
    CaselessCollator(const CaselessCollator&) = delete;
    CaselessCollator& operator=(const CaselessCollator&) = delete;
    ~CaselessCollator() { ucol_close(FCollator); }

    QByteArray KeyOf(const QString& name) const {
        std::u16string folded(std::size_t(name.size()) * 3 + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        folded.resize(std::size_t(u_strFoldCase(folded.data(), int32_t(folded.size()),
                                                QStringView(name).utf16(), int32_t(name.size()),
                                                U_FOLD_CASE_DEFAULT, &status)));
        QByteArray key(64, '\0');
        for (;;) {
            const int32_t length =
                ucol_getSortKey(FCollator, folded.data(), int32_t(folded.size()),
                                reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
            if (length <= key.size()) {
                key.truncate(length);
                return key;
            }
            key.resize(length);
        }
    }

private:
    UCollator* FCollator = nullptr;
};

const CaselessCollator& TheCollator() {
    static const CaselessCollator collator;
    return collator;
}

// The template of a sort: its names, each with "A" to "Z" lower-cased, in
// order. A name's position is that of the first of them, searched from the
// top, equal to it ignoring case.
class ModelTemplate {
public:
    explicit ModelTemplate(const QStringList& names) {
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray key = TheCollator().KeyOf(LowerAscii(names[i]));
            if (!FFirst.contains(key))
                FFirst.insert(key, int(i));
        }
    }

    // -1 when no name of the template is equal to lowerName.
    int PositionOf(const QString& lowerName) const {
        if (FFirst.isEmpty())
            return -1;
        auto known = FKnown.constFind(lowerName);
        if (known == FKnown.constEnd())
            known = FKnown.insert(lowerName, FFirst.value(TheCollator().KeyOf(lowerName), -1));
        return *known;
    }

private:
    QHash<QByteArray, int> FFirst;
    mutable QHash<QString, int> FKnown; // positions of the names asked for so far
};

struct SortKey {
    QString lower;
    int position; // -1: not in the template
};

// Negative, zero or positive as the comparer's rules say.
int ModelCompare(const SortKey& a, const SortKey& b) {
    if (a.position == -1 && b.position != -1)
        return 1;
    if (a.position != -1 && b.position == -1)
        return -1;
    if (a.position != b.position)
        return a.position - b.position;
    const qsizetype n = std::min(a.lower.size(), b.lower.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a.lower[i] != b.lower[i])
            return int(a.lower[i].unicode()) - int(b.lower[i].unicode());
    }
    return int(a.lower.size() - b.lower.size());
}

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// The sign of the comparison of the entries first at places id1 and id2:
// entries whose names compare equal keep their order.
int ModelSign(const std::vector<SortKey>& keys, int id1, int id2) {
    const int sign = Sign(ModelCompare(keys[std::size_t(id1)], keys[std::size_t(id2)]));
    return sign != 0 ? sign : Sign(id1 - id2);
}

// The keys of a list of names for a template.
std::vector<SortKey> KeysOf(const QStringList& names, const ModelTemplate& templ) {
    std::vector<SortKey> keys;
    keys.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        const QString lower = LowerAscii(name);
        keys.push_back({lower, templ.PositionOf(lower)});
    }
    return keys;
}

// ---- The quicksort, written out -----------------------------------------------

// One call a sort made: compare (with the sign of its result) or exchange.
struct Call {
    bool exchange;
    int idx1;
    int idx2;
    int sign;
    bool operator==(const Call&) const = default;
};

QString Describe(const std::vector<Call>& calls, std::size_t at) {
    QString text;
    for (std::size_t i = at < 3 ? 0 : at - 3; i < calls.size() && i < at + 3; ++i)
        text += QStringLiteral("%1%2(%3,%4)%5 ")
                    .arg(i == at ? QStringLiteral(">") : QString())
                    .arg(QChar(calls[i].exchange ? u'X' : u'C'))
                    .arg(calls[i].idx1)
                    .arg(calls[i].idx2)
                    .arg(calls[i].exchange ? QString() : QString::number(calls[i].sign));
    return text;
}

// The entries of a list as the model sorts them: ids[position] is the entry
// that stands there, numbered in file order.
class ModelList {
public:
    // record: whether the calls are written down.
    ModelList(std::vector<SortKey> keys, bool record)
        : FKeys(std::move(keys))
        , FRecord(record) {
        for (int i = 0; i < int(FKeys.size()); ++i)
            FIds.push_back(i);
    }
    int Count() const { return int(FIds.size()); }
    const std::vector<int>& Ids() const { return FIds; }
    // Room for the calls of a sort that halves its parts (3 per entry and halving).
    void Reserve() {
        FCalls.reserve(std::size_t(3 * Count() * (std::bit_width(unsigned(Count())) + 1)));
    }
    int Compare(int idx1, int idx2) {
        const int sign = ModelSign(FKeys, FIds[std::size_t(idx1)], FIds[std::size_t(idx2)]);
        if (FRecord)
            FCalls.push_back({false, idx1, idx2, sign});
        return sign;
    }
    void Exchange(int idx1, int idx2) {
        std::swap(FIds[std::size_t(idx1)], FIds[std::size_t(idx2)]);
        if (FRecord)
            FCalls.push_back({true, idx1, idx2, 0});
    }
    // The calls written down; no more are.
    std::vector<Call> TakeCalls() {
        FRecord = false;
        return std::exchange(FCalls, {});
    }

private:
    std::vector<SortKey> FKeys;
    std::vector<int> FIds;
    bool FRecord;
    std::vector<Call> FCalls;
};

// The steps of the sort: the middle position as pivot, which follows its
// element when an exchange moves it; the left part first (here kept on a
// stack instead of the call stack), then the right part by the next pass.
void ModelQuickSort(int left, int right, ModelList& list) {
    std::vector<std::pair<int, int>> rightParts; // where each pass goes on after its left part
    for (;;) {
        while (left < right) {
            int i = left;
            int j = right;
            int p = (left + right) / 2;
            do {
                while (list.Compare(i, p) < 0)
                    ++i;
                while (list.Compare(j, p) > 0)
                    --j;
                if (i <= j) {
                    if (i < j)
                        list.Exchange(i, j);
                    if (p == i)
                        p = j;
                    else if (p == j)
                        p = i;
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (left < j) {
                rightParts.emplace_back(i, right);
                right = j;
            } else {
                left = i;
            }
        }
        if (rightParts.empty())
            return;
        std::tie(left, right) = rightParts.back();
        rightParts.pop_back();
    }
}

// The program's quicksort over the model's list: it must make the model's
// calls, one by one.
class ModelHandler final : public IQSDataHandler {
public:
    ModelHandler(ModelList& list, const std::vector<Call>& expected, const char* what)
        : FList(list)
        , FExpected(expected)
        , FWhat(what) {}
    int CompareItems(int idx1, int idx2) override {
        FUZZ_CHECK(idx1 >= 0 && idx1 < FList.Count() && idx2 >= 0 && idx2 < FList.Count(),
                   QStringLiteral("QuickSort compares %1 with %2").arg(idx1).arg(idx2));
        const int sign = FList.Compare(idx1, idx2);
        Made({false, idx1, idx2, sign});
        return sign;
    }
    void ExchangeItems(int idx1, int idx2) override {
        FUZZ_CHECK(idx1 >= 0 && idx1 < idx2 && idx2 < FList.Count(),
                   QStringLiteral("QuickSort exchanges %1 with %2").arg(idx1).arg(idx2));
        FList.Exchange(idx1, idx2);
        Made({true, idx1, idx2, 0});
    }
    void CheckEnd() const {
        FUZZ_CHECK(FNext == FExpected.size(), Where() + QStringLiteral("ends"));
    }

private:
    void Made(const Call& call) {
        FUZZ_CHECK(FNext < FExpected.size() && FExpected[FNext] == call,
                   Where() + Describe({call}, 0) + QStringLiteral("| model ") +
                       Describe(FExpected, FNext));
        ++FNext;
    }
    QString Where() const {
        return QString::fromLatin1(FWhat) +
               QStringLiteral(": QuickSort call %1 (model %2): ").arg(FNext).arg(FExpected.size());
    }

    ModelList& FList;
    const std::vector<Call>& FExpected;
    const char* FWhat;
    std::size_t FNext = 0;
};

// The model's sort of a list, once, held against the program's QuickSort
// call by call; the order the model sorted the list in.
std::vector<int> CheckQuickSortCalls(const std::vector<SortKey>& keys, const char* what) {
    ModelList model(keys, true);
    model.Reserve();
    ModelQuickSort(0, model.Count() - 1, model);
    const std::vector<Call> expected = model.TakeCalls();
    ModelList driven(keys, false);
    ModelHandler handler(driven, expected, what);
    QuickSort(0, driven.Count() - 1, handler);
    handler.CheckEnd();
    return model.Ids();
}

// TComparer on the unsorted list against the model's comparison, for pairs
// spread over the list.
void CheckComparer(TIniEntryList& list, std::shared_ptr<const TSortTemplate> templ,
                   const std::vector<SortKey>& keys, const char* what) {
    TComparer comparer(&list, std::move(templ));
    const int n = list.Count();
    const auto check = [&](int i, int j) {
        const int made = Sign(comparer.CompareItems(i, j));
        const int expected = ModelSign(keys, i, j);
        FUZZ_CHECK(made == expected, QString::fromLatin1(what) +
                                         QStringLiteral(": CompareItems(%1, %2) = %3, not %4: ")
                                             .arg(i)
                                             .arg(j)
                                             .arg(made)
                                             .arg(expected) +
                                         Fuzz::Escaped(list.Items(i)->Line()) +
                                         QStringLiteral(" vs ") +
                                         Fuzz::Escaped(list.Items(j)->Line()));
    };
    for (int i = 0; i < n; ++i) {
        if (n <= 48) {
            for (int j = 0; j < n; ++j)
                check(i, j);
        } else {
            check(i, (i * 7 + 3) % n);
            check(i, n - 1 - i);
        }
    }
}

// ---- What the formatter holds --------------------------------------------------

std::vector<Section> Held(const TDovUvavOdovaveva& f) {
    std::vector<Section> out;
    for (const TIniEntryAbstract* entry : f.Sections()) {
        const auto* section = static_cast<const TIniSection*>(entry);
        Section s{{section->Line(), section->Comment()}, {}};
        for (const TIniEntryAbstract* item : section->Items())
            s.items.push_back({item->Line(), item->Comment()});
        out.push_back(std::move(s));
    }
    return out;
}

bool operator==(const Entry& a, const Entry& b) {
    return a.line == b.line && a.comment == b.comment;
}

// Whether the UTF-8 bytes read as text; without a string of their own where
// both are the same ASCII, as most lines are.
bool IsText(QUtf8StringView utf8, const QString& text) {
    if (utf8.size() == text.size()) {
        qsizetype i = 0;
        while (i < text.size() && static_cast<unsigned char>(utf8.data()[i]) < 0x80 &&
               text[i].unicode() == static_cast<unsigned char>(utf8.data()[i]))
            ++i;
        if (i == text.size())
            return true;
    }
    return Utf8ToString(utf8) == text;
}

bool Holds(const TIniEntryAbstract& entry, const Entry& expected) {
    return IsText(entry.LineView(), expected.line) && IsText(entry.CommentView(), expected.comment);
}

// Whether the formatter holds exactly these sections, in this order.
bool Holds(const TDovUvavOdovaveva& f, const std::vector<Section>& sections) {
    if (f.Sections().Count() != int(sections.size()))
        return false;
    for (int i = 0; i < f.Sections().Count(); ++i) {
        const auto* section = static_cast<const TIniSection*>(f.Sections().Items(i));
        const Section& s = sections[std::size_t(i)];
        if (!Holds(*section, s.header) || section->Items().Count() != int(s.items.size()))
            return false;
        for (int j = 0; j < section->Items().Count(); ++j) {
            if (!Holds(*section->Items().Items(j), s.items[std::size_t(j)]))
                return false;
        }
    }
    return true;
}

QString Describe(const std::vector<Section>& sections) {
    QStringList lines;
    for (const Section& s : sections) {
        lines.append(s.header.comment + QStringLiteral(" | ") + s.header.line);
        for (const Entry& e : s.items)
            lines.append(QStringLiteral("  ") + e.comment + QStringLiteral(" | ") + e.line);
    }
    return Fuzz::Escaped(lines);
}

// Where two orders of a list part, with a few places around it.
QString Difference(const std::vector<int>& made, const std::vector<int>& expected) {
    std::size_t at = 0;
    while (at < made.size() && at < expected.size() && made[at] == expected[at])
        ++at;
    const auto window = [at](const std::vector<int>& ids) {
        QStringList out;
        for (std::size_t i = at < 4 ? 0 : at - 4; i < ids.size() && i < at + 4; ++i)
            out.append(QString::number(ids[i]));
        return out.join(u' ');
    };
    return QStringLiteral("%1 entries, first difference at %2: ").arg(made.size()).arg(at) +
           window(made) + QStringLiteral(", model ") + window(expected);
}

// Where the entries of a list stand, by the number of their place in the file.
std::vector<int> IdsOf(const TIniEntryList& list, const QHash<const TIniEntryAbstract*, int>& id) {
    std::vector<int> ids;
    for (const TIniEntryAbstract* entry : list)
        ids.push_back(id.value(entry, -1));
    return ids;
}

// ---- The output rules ----------------------------------------------------------

// The head (when any); per section its comment (when any), its line, per
// item its comment (when any) and line, after the last section's items the
// closing block (when any), then one empty string; without sections the
// block of the lines (when any).
QStringList ExpectedOutput(const std::vector<Section>& sections, const Parsed& parsed) {
    QStringList out;
    if (!parsed.head.isEmpty())
        out.append(parsed.head);
    for (const Section& s : sections) {
        if (!s.header.comment.isEmpty())
            out.append(s.header.comment);
        out.append(s.header.line);
        for (const Entry& e : s.items) {
            if (!e.comment.isEmpty())
                out.append(e.comment);
            out.append(e.line);
        }
        if (&s == &sections.back() && !parsed.closing.isEmpty())
            out.append(parsed.closing);
        out.append(QString());
    }
    if (sections.empty() && !parsed.closing.isEmpty())
        out.append(parsed.closing);
    return out;
}

// One string per line of text, as the formatting run shows it. Most strings
// hold no break and stay as they are.
QStringList TextLines(const QStringList& output) {
    QStringList out;
    out.reserve(output.size());
    for (const QString& s : output) {
        if (s.contains(u'\r') || s.contains(u'\n'))
            out.append(SplitLines(s));
        else
            out.append(s);
    }
    return out;
}

// ---- A template drawn from the input -------------------------------------------

// Numbers drawn from the input's bytes, so an input always makes the same template.
class Draw {
public:
    explicit Draw(const QByteArray& bytes) {
        for (const char b : bytes)
            FState = (FState ^ std::uint8_t(b)) * 0x100000001B3u;
    }
    // 0 to n - 1.
    int Below(int n) {
        FState ^= FState << 13;
        FState ^= FState >> 7;
        FState ^= FState << 17;
        return int((FState >> 16) % std::uint64_t(n));
    }

private:
    std::uint64_t FState = 0xCBF29CE484222325u;
};

// Names the input may or may not have.
const QStringList& AddedNames() {
    // Some equal to names of GeneratedLines only by the collation.
    static const QStringList names = {"a",     "A", "b",      "ab",      "k",      "K",
                                      "z",     "",  " ",      "x y",     "_",      "added",
                                      "ADDED", "1", "\u00c4", "STRASSE", "E\u0301"};
    return names;
}

// A name in another letter case now and then, beyond "A" to "Z" too: the
// template ignores case.
QString Variant(const QString& name, Draw& draw) {
    if (draw.Below(4) != 0)
        return name;
    QString out = name;
    for (QChar& c : out) {
        if (c.isLetter() && draw.Below(2))
            c = c.isUpper() ? c.toLower() : c.toUpper();
    }
    return out;
}

struct TemplateSection {
    QString name;
    QStringList items;
};

// The names of the input's sections and items, some left out, some in
// another case, some twice, and names added; in an order of its own.
std::vector<TemplateSection> DrawTemplate(const std::vector<Section>& sections, Draw& draw) {
    std::vector<TemplateSection> out;
    const auto addedName = [&draw] { return AddedNames()[draw.Below(int(AddedNames().size()))]; };
    for (const Section& s : sections) {
        const QString name = SectionName(s.header.line);
        if (draw.Below(6) == 0)
            continue;
        TemplateSection t{Variant(name, draw), {}};
        for (const Entry& e : s.items) {
            const QString item = ItemName(e.line);
            if (draw.Below(4) == 0)
                continue;
            t.items.append(Variant(item, draw));
            if (draw.Below(8) == 0)
                t.items.append(Variant(item, draw));
        }
        for (int i = draw.Below(3) == 0 ? 1 + draw.Below(2) : 0; i > 0; --i)
            t.items.insert(draw.Below(int(t.items.size()) + 1), addedName());
        out.push_back(std::move(t));
    }
    for (int i = draw.Below(3); i > 0; --i)
        out.push_back({addedName(), {addedName(), addedName()}});
    for (int i = int(out.size()) - 1; i > 0; --i)
        std::swap(out[std::size_t(i)], out[std::size_t(draw.Below(i + 1))]);
    return out;
}

QStringList TemplateLines(const std::vector<TemplateSection>& templ) {
    QStringList out;
    for (const TemplateSection& t : templ) {
        out.append(u'[' + t.name + u']');
        for (const QString& item : t.items)
            out.append(item + QStringLiteral("=t"));
    }
    return out;
}

QStringList TemplateSectionNames(const std::vector<TemplateSection>& templ) {
    QStringList out;
    for (const TemplateSection& t : templ)
        out.append(t.name);
    return out;
}

// For every section name (lower-cased), the item names of every template
// section of that name, one after the other.
QHash<QString, QStringList> TemplateItemNames(const std::vector<TemplateSection>& templ) {
    QHash<QString, QStringList> out;
    for (const TemplateSection& t : templ)
        out[LowerAscii(t.name)] += t.items;
    return out;
}

// ---- Lines made from bytes: one line per byte, of few names, so that names
// repeat and differ in letter case often --------------------------------------

// longNames: every name behind the same 16 characters, so that names are
// told apart only behind them.
QStringList GeneratedLines(const QByteArray& bytes, bool longNames) {
    // Some equal ignoring case only by the collation: "ss" and "\u00df", "e"
    // with a combining acute and "\u00c9"; "\u0130" folds to "i" with a dot
    // above, which "i" is not.
    static const QStringList names = {
        "a",   "A",  "b",  "B", "ab", "Ab",      "aB",     "AB",   "",       "ss",     "\u00df",
        "x y", " a", "a ", "_", "z",  "Z",       "[",      "]",    "\u00e4", "\u00c4", "\u0130",
        "i",   "I",  "k ", "k", "K",  "e\u0301", "\u00c9", "a\tb", "=",      ";"};
    QStringList lines;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = std::uint8_t(bytes[i]);
        const QString name =
            longNames ? QStringLiteral("Sixteen_Letters_") + names[b >> 3] : names[b >> 3];
        switch (b & 7) {
        case 0:
            lines.append(u'[' + name + u']');
            break;
        case 1:
            lines.append(name + QStringLiteral("=1"));
            break;
        case 2:
            lines.append(name + u'=' + QString::number(i));
            break;
        case 3:
            lines.append(u';' + name);
            break;
        case 4:
            lines.append(QString());
            break;
        case 5:
            lines.append(name);
            break;
        case 6:
            lines.append(QStringLiteral("  "));
            break;
        default:
            lines.append(u'#' + name + QStringLiteral("=x"));
            break;
        }
    }
    return lines;
}

// ---- The sorts held against the model ------------------------------------------

// A template as the model and as the program hold it.
struct Templates {
    std::shared_ptr<const ModelTemplate> model;
    std::shared_ptr<const TSortTemplate> program;
};

Templates MakeTemplates(const QStringList& names) {
    return {std::make_shared<const ModelTemplate>(names),
            std::make_shared<const TSortTemplate>(names)};
}

// Checks the program's sort of one list: QuickSort's calls and TComparer's
// results on the model's keys. The order the model sorted the list in, as
// entry numbers in file order. Ties fall to the file order, so the order is
// total: sorting a sorted list again exchanges nothing, and a list sorted
// once per section of its name ends as one sort leaves it.
std::vector<int> CheckSortOf(TIniEntryList& unsorted, const QStringList& names,
                             const Templates& templ, const char* what) {
    const std::vector<SortKey> keys = KeysOf(names, *templ.model);
    if (names.size() < 2)
        return ModelList(keys, false).Ids();
    CheckComparer(unsorted, templ.program, keys, what);
    return CheckQuickSortCalls(keys, what);
}

struct Sorted {
    TDovUvavOdovaveva formatter;
    QHash<const TIniEntryAbstract*, int> id; // every entry's place in the file (per list)
};

void Number(Sorted& s) {
    int section = 0;
    for (const TIniEntryAbstract* entry : s.formatter.Sections()) {
        s.id.insert(entry, section++);
        int item = 0;
        for (const TIniEntryAbstract* i : static_cast<const TIniSection*>(entry)->Items())
            s.id.insert(i, item++);
    }
}

// The sections in the order the formatter holds them, each entry found by its
// place in the file; none when an entry is not one of the file's, or stands
// twice, or one is missing.
std::optional<std::vector<Section>> Arranged(const Sorted& sorted,
                                             const std::vector<Section>& sections) {
    // The place of an entry in its list; -1 when it has none or was taken already.
    const auto take = [&sorted](const TIniEntryAbstract* entry, std::vector<bool>& taken) {
        const int id = sorted.id.value(entry, -1);
        if (id < 0 || std::size_t(id) >= taken.size() || taken[std::size_t(id)])
            return -1;
        taken[std::size_t(id)] = true;
        return id;
    };
    std::vector<Section> out;
    std::vector<bool> sectionTaken(sections.size());
    for (const TIniEntryAbstract* entry : sorted.formatter.Sections()) {
        const int id = take(entry, sectionTaken);
        if (id < 0)
            return std::nullopt;
        const Section& s = sections[std::size_t(id)];
        Section arranged{s.header, {}};
        std::vector<bool> itemTaken(s.items.size());
        for (const TIniEntryAbstract* item : static_cast<const TIniSection*>(entry)->Items()) {
            const int i = take(item, itemTaken);
            if (i < 0)
                return std::nullopt;
            arranged.items.push_back(s.items[std::size_t(i)]);
        }
        if (arranged.items.size() != s.items.size())
            return std::nullopt;
        out.push_back(std::move(arranged));
    }
    if (out.size() != sections.size())
        return std::nullopt;
    return out;
}

void CheckSorts(const QStringList& lines, const Parsed& model, int sectionMode, int itemMode,
                const std::vector<TemplateSection>& templ, const QStringList& templLines,
                bool otherWays, Sorted& sorted) {
    TDovUvavOdovaveva& f = sorted.formatter;
    const int n = int(model.sections.size());

    // The program's template, read from its lines, as the formatting run reads it.
    TDovUvavOdovaveva programTemplate;
    programTemplate.SetContinuations(TContinuations::None);
    programTemplate.Assign(templLines);
    QStringList sectionTemplate;
    if (sectionMode == 2)
        programTemplate.AssignSectionsTo(sectionTemplate);
    const QStringList modelSectionTemplate =
        sectionMode == 2 ? TemplateSectionNames(templ) : QStringList();
    FUZZ_CHECK(sectionTemplate == modelSectionTemplate,
               QStringLiteral("template sections ") + Fuzz::Escaped(sectionTemplate));

    if (sectionMode != 0) {
        QStringList sectionNames;
        for (const Section& s : model.sections)
            sectionNames.append(SectionName(s.header.line));
        const std::vector<int> expected =
            CheckSortOf(const_cast<TIniEntryList&>(f.Sections()), sectionNames,
                        MakeTemplates(sectionTemplate), "sections");
        f.SortSections(sectionTemplate);
        FUZZ_CHECK(IdsOf(f.Sections(), sorted.id) == expected,
                   QStringLiteral("sections: ") +
                       Difference(IdsOf(f.Sections(), sorted.id), expected));
    }
    if (itemMode == 0)
        return;

    const QHash<QString, QStringList> templateItems = TemplateItemNames(templ);
    const auto itemNamesOf = [](const Section& s) {
        QStringList names;
        for (const Entry& e : s.items)
            names.append(ItemName(e.line));
        return names;
    };
    const auto itemTemplateOf = [&](const QString& name) {
        return itemMode == 2 ? templateItems.value(LowerAscii(name)) : QStringList();
    };
    // The item templates by section name, made once per name.
    QHash<QString, Templates> itemTemplates;
    const auto itemTemplatesOf = [&](const QString& name) {
        const QString key = LowerAscii(name);
        auto it = itemTemplates.constFind(key);
        if (it != itemTemplates.constEnd())
            return *it;
        QStringList programItems;
        if (itemMode == 2)
            programTemplate.AssignItemsTo(name, programItems);
        FUZZ_CHECK(programItems == itemTemplateOf(name),
                   QStringLiteral("template items of ") + Fuzz::Escaped(name) +
                       QStringLiteral(": ") + Fuzz::Escaped(programItems));
        return *itemTemplates.insert(key, MakeTemplates(programItems));
    };
    // Before sorting: the calls and the comparer of every list, once; the
    // orders the model sorted them in, by the section's place in the file.
    std::vector<std::vector<int>> itemOrders(model.sections.size());
    for (const TIniEntryAbstract* entry : f.Sections()) {
        auto* section = const_cast<TIniSection*>(static_cast<const TIniSection*>(entry));
        const std::size_t id = std::size_t(sorted.id.value(entry));
        const Section& s = model.sections[id];
        itemOrders[id] = CheckSortOf(section->Items(), itemNamesOf(s),
                                     itemTemplatesOf(SectionName(s.header.line)), "items");
    }

    const TIniTemplateNames templateNames(programTemplate);
    f.SortAllItems([&](const QString& name) {
        return itemMode == 2 ? templateNames.ItemsTemplate(name)
                             : std::shared_ptr<const TSortTemplate>();
    });
    // The plain way, a SortItems per section name, where it stays quick.
    if (otherWays && n <= 64 && lines.size() <= 2048) {
        TDovUvavOdovaveva plain;
        plain.SetContinuations(TContinuations::None);
        plain.Assign(lines);
        if (sectionMode != 0)
            plain.SortSections(sectionTemplate);
        QStringList names;
        plain.AssignSectionsTo(names);
        for (const QString& name : names)
            plain.SortItems(name, itemTemplateOf(name));
        FUZZ_CHECK(Holds(plain, Held(f)),
                   QStringLiteral("SortItems per name ") + Describe(Held(plain)) +
                       QStringLiteral("\nSortAllItems ") + Describe(Held(f)));
    }

    // SortAllItems sorts the items of all sections of a name once per section
    // of that name; a total order leaves them as one sort does.
    for (const TIniEntryAbstract* entry : f.Sections()) {
        const std::size_t id = std::size_t(sorted.id.value(entry));
        const std::vector<int> made =
            IdsOf(static_cast<const TIniSection*>(entry)->Items(), sorted.id);
        FUZZ_CHECK(made == itemOrders[id],
                   QStringLiteral("items of ") + Fuzz::Escaped(model.sections[id].header.line) +
                       QStringLiteral(": ") + Difference(made, itemOrders[id]));
    }
}

// ---- The formatting run over files ---------------------------------------------

void CheckRun(const QByteArray& bytes, const QStringList& templLines, int sectionMode, int itemMode,
              TContinuations continuations, const std::optional<QStringList>& preview) {
    const QString src = Fuzz::WriteFile(QStringLiteral("src.ini"), bytes);
    const QString templ = Fuzz::TempDir() + QStringLiteral("template.ini");
    SaveLinesToFile(templLines, templ);
    TFormattingRun run;
    // The modes first: a change of mode formats at once, here still nothing.
    run.SetContinuations(continuations);
    run.SetSortSections(sectionMode);
    run.SetSortItems(itemMode);
    run.SetSrcFile(src);
    run.SetTemplate(templ);
    // Execute makes the preview, then writes it.
    const QString dest = Fuzz::TempDir() + QStringLiteral("dest.ini");
    try {
        FUZZ_CHECK(run.Execute(dest), QStringLiteral("no preview"));
    } catch (const EAssertionFailed& e) {
        FUZZ_CHECK(!preview, QStringLiteral("the run fails: ") + Fuzz::Escaped(e.Message()));
        return;
    }
    FUZZ_CHECK(preview, QStringLiteral("the run succeeds where the formatter fails"));
    FUZZ_CHECK(run.PreviewLines() == *preview,
               QStringLiteral("run ") + Fuzz::Escaped(run.PreviewLines()) +
                   QStringLiteral("\nformatter ") + Fuzz::Escaped(*preview));
    const QStringList written = LoadLinesFromFile(dest);
    FUZZ_CHECK(written == *preview, QStringLiteral("written ") + Fuzz::Escaped(written));
}

// ---- Formatting the output again ------------------------------------------------

// The lines of the output of lines formatted in the modes with the template,
// as the formatting run makes them.
QStringList Formatted(const QStringList& lines, int sectionMode, int itemMode,
                      const QStringList& templLines, TContinuations continuations) {
    TDovUvavOdovaveva templ;
    templ.SetContinuations(continuations);
    templ.Assign(templLines);
    QStringList sectionTemplate;
    if (sectionMode == 2)
        templ.AssignSectionsTo(sectionTemplate);
    TDovUvavOdovaveva f;
    f.SetContinuations(continuations);
    f.Assign(lines);
    if (sectionMode != 0)
        f.SortSections(sectionTemplate);
    if (itemMode != 0) {
        const TIniTemplateNames names(templ);
        f.SortAllItems([&](const QString& name) {
            return itemMode == 2 ? names.ItemsTemplate(name)
                                 : std::shared_ptr<const TSortTemplate>();
        });
    }
    QStringList output;
    f.AssignTo(output);
    return TextLines(output);
}

// Formatting the bytes of an output once more gives the same bytes.
void CheckFixedPoint(const QStringList& outputLines, int sectionMode, int itemMode,
                     const QStringList& templLines, TContinuations continuations) {
    const QByteArray bytes = EncodeLinesForFile(outputLines);
    const QStringList again =
        Formatted(SplitLines(DecodeFileText(bytes, QStringLiteral("dest.ini"))), sectionMode,
                  itemMode, templLines, continuations);
    FUZZ_CHECK(EncodeLinesForFile(again) == bytes,
               QStringLiteral("formatted again ") + Fuzz::Escaped(again) +
                   QStringLiteral("\nonce ") + Fuzz::Escaped(outputLines));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    return 0;
}

// Flags: bits 0-1 the section mode, bits 2-3 the item mode (0 unsorted,
// 2 by template, else alphabetical), bit 4 also the other ways to the same
// output (see CheckSorts, CheckFixedPoint, CheckRun), bit 5 the
// lines made by GeneratedLines instead of the bytes read as a file, bit 6
// their names behind a common start, bit 7 continuation lines read as such
// (then only the program's own output is formatted again and run).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Input input(data, size);
    const int sectionMode = input.flags & 3;
    const int itemMode = (input.flags >> 2) & 3;
    if (input.flags & 32)
        input.rest = EncodeLinesForFile(GeneratedLines(input.rest, input.flags & 64));
    std::optional<QString> text;
    try {
        text = DecodeFileText(input.rest, QStringLiteral("src.ini"));
    } catch (const EEncodingError&) {
    }
    const QStringList lines = SplitLines(text ? *text : QString::fromUtf8(input.rest));
    const Parsed model = ModelParse(lines);
    // The other ways to the same output (one SortItems per name, formatting
    // the output again, the formatting run over files) cost more than the
    // model's checks, most on long inputs: bit 4 asks for them, and of the
    // inputs of more than 2,048 lines those of a length divisible by 4 run them.
    const bool otherWays =
        (input.flags & 16) && (lines.size() <= 2048 || input.rest.size() % 4 == 0);

    if (input.flags & 128) {
        Draw draw(input.rest);
        const QStringList templLines = TemplateLines(DrawTemplate(model.sections, draw));
        QStringList output;
        try {
            output = Formatted(lines, sectionMode, itemMode, templLines, TContinuations::Indent);
        } catch (const EAssertionFailed&) {
            FUZZ_CHECK(model.badHeader, QStringLiteral("refused a file without a bad header"));
            return 0;
        }
        if (text)
            CheckFixedPoint(output, sectionMode, itemMode, templLines, TContinuations::Indent);
        if (text && otherWays)
            CheckRun(input.rest, templLines, sectionMode, itemMode, TContinuations::Indent, output);
        return 0;
    }

    Sorted sorted;
    TDovUvavOdovaveva& f = sorted.formatter;
    f.SetContinuations(TContinuations::None);
    try {
        f.Assign(lines);
    } catch (const EAssertionFailed& e) {
        FUZZ_CHECK(model.badHeader, QStringLiteral("refused: ") + Fuzz::Escaped(e.Message()));
        const QString expected = QStringLiteral("String \"") + *model.badHeader +
                                 QStringLiteral("\" does not end in \"]\" (u_jxIniSections, "
                                                "line 56)");
        FUZZ_CHECK(e.Message() == expected, Fuzz::Escaped(e.Message()));
        FUZZ_CHECK(Holds(f, model.sections), QStringLiteral("sections before the bad header"));
        if (text && otherWays)
            CheckRun(input.rest, {}, sectionMode, itemMode, TContinuations::None, std::nullopt);
        return 0;
    }
    FUZZ_CHECK(!model.badHeader, QStringLiteral("accepted ") + Fuzz::Escaped(*model.badHeader));
    FUZZ_CHECK(Holds(f, model.sections),
               Describe(Held(f)) + QStringLiteral("\nexpected ") + Describe(model.sections));
    Number(sorted);
    FUZZ_CHECK(f.Head() == model.head, QStringLiteral("head ") + Fuzz::Escaped(f.Head()));
    FUZZ_CHECK(f.Closing() == model.closing,
               QStringLiteral("closing block ") + Fuzz::Escaped(f.Closing()));

    Draw draw(input.rest);
    const std::vector<TemplateSection> templ = DrawTemplate(model.sections, draw);
    const QStringList templLines = TemplateLines(templ);
    CheckSorts(lines, model, sectionMode, itemMode, templ, templLines, otherWays, sorted);

    // Every entry is one of the file's, once, and unchanged.
    const std::optional<std::vector<Section>> arranged = Arranged(sorted, model.sections);
    FUZZ_CHECK(arranged && Holds(f, *arranged),
               QStringLiteral("entries lost or changed by sorting: ") + Describe(Held(f)));
    const std::vector<Section>& held = *arranged;
    if (sectionMode == 0) {
        for (std::size_t i = 0; i < held.size(); ++i)
            FUZZ_CHECK(held[i].header == model.sections[i].header, QStringLiteral("section moved"));
    }
    if (itemMode == 0) {
        for (std::size_t i = 0; i < held.size(); ++i) {
            const int s = sorted.id.value(f.Sections().Items(int(i)));
            FUZZ_CHECK(held[i].items == model.sections[std::size_t(s)].items,
                       QStringLiteral("items moved in ") + Fuzz::Escaped(held[i].header.line));
        }
    }

    QStringList output;
    f.AssignTo(output);
    FUZZ_CHECK(output == ExpectedOutput(held, model), Fuzz::Escaped(output));
    FUZZ_CHECK(output.count(QString()) == qsizetype(held.size()),
               QStringLiteral("empty lines other than after each section"));

    // Of a text the file rules read (the others are read from their bytes as
    // UTF-8 here, NUL characters and all).
    if (text && otherWays) {
        const QStringList outputLines = TextLines(output);
        CheckFixedPoint(outputLines, sectionMode, itemMode, templLines, TContinuations::None);
        CheckRun(input.rest, templLines, sectionMode, itemMode, TContinuations::None, outputLines);
    }
    return 0;
}
