/*
 * Builds benchmark input from seeds: random names and texts become INI lines, such lines are cut
 * down to a template, and integer keys are laid out in a chosen order. Random values come from a
 * TBenchRandom whose state moves on with each draw, so adding, dropping or moving a draw changes
 * everything made after it. MakeTemplateLines reads back what MakeIniLines writes, so both must
 * agree on headers, comment prefixes and the equals sign.
 */
#include "bench/bench_data.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

const char NameFirst[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const char NameRest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
const char ValueChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_ .,:/-";
const char* const CommentPrefixes[] = {"; ", "# ", "// "};

// N counts the terminating zero of the literal, so N - 1 keeps it out: NameFirst has 53 elements
// and the index runs from 0 to 51.
template <std::size_t N>
QChar Pick(TBenchRandom& rng, const char (&chars)[N]) {
    return QLatin1Char(chars[rng.Below(int(N - 1))]);
}

template <typename T>
void Shuffle(std::vector<T>& values, TBenchRandom& rng) {
    for (std::size_t i = values.size(); i > 1; --i)
        std::swap(values[i - 1], values[std::size_t(rng.Below(int(i)))]);
}

// 0.25 gives one comment in about a quarter of the calls, 2.5 gives two or three. The top 53 bits
// scaled by 2^-53 lie in [0, 1), so a rest of 0 adds nothing, though the draw is still taken.
int CommentCount(TBenchRandom& rng, double perEntry) {
    const int whole = int(perEntry);
    const double rest = perEntry - whole;
    return whole + (double(rng.Next() >> 11) * 0x1.0p-53 < rest ? 1 : 0);
}

} // namespace

const char* OrderName(TOrder order) {
    switch (order) {
    case TOrder::Random:
        return "random";
    case TOrder::Sorted:
        return "sorted";
    case TOrder::Reversed:
        return "reversed";
    case TOrder::AllEqual:
        return "all_equal";
    }
    return "?";
}

// Draws until count distinct names are found, so the lengths must allow that many: with low and
// high both 1 there are only 26. low must be at least 1, as the first character is written
// unconditionally.
QStringList RandomNames(TBenchRandom& rng, int count, int low, int high) {
    QStringList names;
    names.reserve(count);
    QHash<QString, bool> seen;
    while (names.size() < count) {
        QString name(low + rng.Below(high - low + 1), Qt::Uninitialized);
        name[0] = Pick(rng, NameFirst);
        for (qsizetype i = 1; i < name.size(); ++i)
            name[i] = Pick(rng, NameRest);
        // Distinct ignoring case, so only the order of the input decides.
        const QString folded = name.toLower();
        if (seen.contains(folded))
            continue;
        seen.insert(folded, true);
        names.append(name);
    }
    return names;
}

QString RandomText(TBenchRandom& rng, int low, int high) {
    QString text(low + rng.Below(high - low + 1), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = Pick(rng, ValueChars);
    return text;
}

QStringList MakeIniLines(const TIniShape& shape, std::uint64_t seed) {
    TBenchRandom rng(seed);
    QStringList lines;
    lines.reserve(
        qsizetype(double(shape.Sections) * (shape.Items + 1) * (1.0 + shape.CommentsPerEntry)) +
        16);
    const auto comments = [&]() {
        for (int c = CommentCount(rng, shape.CommentsPerEntry); c > 0; --c)
            lines.append(QLatin1String(CommentPrefixes[rng.Below(3)]) + RandomText(rng, 8, 50));
    };
    // The shared name takes no draws.
    const QStringList sections = shape.OneName
                                     ? QStringList(shape.Sections, QStringLiteral("Shared"))
                                     : RandomNames(rng, shape.Sections, 6, 16);
    for (const QString& section : sections) {
        comments();
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        for (const QString& item : RandomNames(rng, shape.Items, 3, 14)) {
            comments();
            lines.append(item + QLatin1Char('=') + RandomText(rng, 0, 40));
        }
    }
    return lines;
}

QStringList MakeTemplateLines(const QStringList& lines, double sectionShare, double itemShare,
                              std::uint64_t seed) {
    TBenchRandom rng(seed);
    std::vector<QString> order;
    QHash<QString, std::vector<QString>> items;
    // Null until the first header, so entries ahead of it are dropped. It points into the hash,
    // where an insertion may move the values; the only insertion is the one that sets it anew.
    std::vector<QString>* current = nullptr;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char('['))) {
            const QString name = line.mid(1, line.size() - 2);
            // Must come before the operator[] below, which inserts the key. A repeated section
            // keeps its first spelling and gathers its items in one list: three "Shared" sections
            // of 3 items give one name with 9.
            if (!items.contains(name.toLower()))
                order.push_back(name);
            current = &items[name.toLower()];
        } else if (current && line.contains(QLatin1Char('=')) &&
                   !line.startsWith(QLatin1Char(';')) && !line.startsWith(QLatin1Char('#')) &&
                   !line.startsWith(QLatin1String("//"))) {
            current->push_back(line.left(line.indexOf(QLatin1Char('='))));
        }
    }
    Shuffle(order, rng);
    // Rounds to the nearest count: 5 sections at 0.5 leave 3, and 1 leaves 1. A share above 1
    // would append empty names.
    order.resize(std::size_t(double(order.size()) * sectionShare + 0.5));
    QStringList result;
    for (const QString& name : order) {
        result.append(QLatin1Char('[') + name + QLatin1Char(']'));
        std::vector<QString> names = items.value(name.toLower());
        Shuffle(names, rng);
        names.resize(std::size_t(double(names.size()) * itemShare + 0.5));
        for (const QString& item : names)
            result.append(item + QLatin1Char('='));
    }
    return result;
}

// Apart from AllEqual the keys are a permutation of 0 to count - 1, so callers may use them as
// indexes.
std::vector<int> MakeKeys(int count, TOrder order, std::uint64_t seed) {
    std::vector<int> keys(std::size_t(count), 7);
    if (order == TOrder::AllEqual)
        return keys;
    std::iota(keys.begin(), keys.end(), 0);
    if (order == TOrder::Reversed)
        std::reverse(keys.begin(), keys.end());
    if (order == TOrder::Random) {
        TBenchRandom rng(seed);
        Shuffle(keys, rng);
    }
    return keys;
}
