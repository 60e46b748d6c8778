#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Deterministic data for the kernel benchmarks, made in memory so that they
// need no files; shaped like the cases of gen_ini.py.

// splitmix64: small, fast and the same on every platform.
class TBenchRandom {
public:
    explicit TBenchRandom(std::uint64_t seed)
        : FState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, bound).
    int Below(int bound) { return static_cast<int>(Next() % std::uint64_t(bound)); }

private:
    std::uint64_t FState;
};

enum class TOrder { Random, Sorted, Reversed, AllEqual };

const char* OrderName(TOrder order);

// count names of letters, digits and "_" of low to high characters, mixed case.
QStringList RandomNames(TBenchRandom& rng, int count, int low, int high);
// A value text of letters, digits, blanks and punctuation.
QString RandomText(TBenchRandom& rng, int low, int high);

struct TIniShape {
    int Sections = 100;
    int Items = 100;
    // Comment lines per entry line: 0.25 makes one line in five a comment.
    double CommentsPerEntry = 0.25;
    bool OneName = false; // every section named "Shared"
};

// The lines of an INI file of that shape.
QStringList MakeIniLines(const TIniShape& shape, std::uint64_t seed);
// A template naming a share of the distinct sections of lines and a share of
// their items, shuffled.
QStringList MakeTemplateLines(const QStringList& lines, double sectionShare, double itemShare,
                              std::uint64_t seed);

// Keys in the given order: random, ascending, descending or all equal.
std::vector<int> MakeKeys(int count, TOrder order, std::uint64_t seed);
