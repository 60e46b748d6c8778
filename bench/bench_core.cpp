// The INI core: comparer, quicksort over entries, parse, sorts and output.

#include "bench/bench_data.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"
#include "libs/jxkit/src/u_jxQuicksort.h"

#include <QHash>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// Item names in ascending sort order (lower-cased ordinal), mixed case.
QStringList SortedNames(int count) {
    TBenchRandom rng(11);
    QStringList names = RandomNames(rng, count, 3, 14);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return names;
}

// Half of names, shuffled: what a template of the main case holds for a section.
QStringList HalfShuffled(const QStringList& names) {
    QStringList result = names;
    TBenchRandom rng(13);
    for (qsizetype i = result.size(); i > 1; --i)
        result.swapItemsAt(i - 1, rng.Below(int(i)));
    result.resize(result.size() / 2);
    return result;
}

// A list of items with names arranged in the given order, and a raw copy of
// its order for putting it back between runs.
struct TEntries {
    TIniEntryList List;
    std::vector<TIniEntryAbstract*> Order;
    QStringList Names;

    TEntries(int count, TOrder order) {
        const QStringList sorted = SortedNames(count);
        for (int key : MakeKeys(count, order, 17)) {
            const QString& name = order == TOrder::AllEqual ? sorted.first() : sorted[key];
            List.Add(std::make_unique<TIniItem>(name + QStringLiteral("=value")));
            Order.push_back(List.GetLastItem());
        }
        Names = sorted;
    }
    void Restore() {
        List.DeleteAll();
        for (TIniEntryAbstract* entry : Order)
            List.Add(entry);
    }
};

// ---- TComparer

// Arguments: list size, template (0 none, 1 naming half the names).
void BM_TComparer_CompareItems(benchmark::State& state) {
    const int count = int(state.range(0));
    TEntries entries(count, TOrder::Random);
    const QStringList templ = state.range(1) ? HalfShuffled(entries.Names) : QStringList();
    TComparer comparer(&entries.List, templ);
    TBenchRandom rng(5);
    std::vector<std::pair<int, int>> pairs(4096);
    for (auto& p : pairs)
        p = {rng.Below(count), rng.Below(count)};
    benchmark::DoNotOptimize(comparer.CompareItems(0, 0)); // names and positions worked out here
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& p = pairs[i++ & 4095];
        benchmark::DoNotOptimize(comparer.CompareItems(p.first, p.second));
    }
    state.SetLabel(state.range(1) ? "template" : "alpha");
}
BENCHMARK(BM_TComparer_CompareItems)->ArgsProduct({{1000, 100000}, {0, 1}})->ArgNames({"n", "tpl"});

// Making a comparer and its first comparison, which works out every key:
// the fixed cost of one sort. Template: 0 none, 1 half the names, 2 all of them.
void BM_TComparer_FirstCompare(benchmark::State& state) {
    const int count = int(state.range(0));
    TEntries entries(count, TOrder::Random);
    QStringList templ;
    if (state.range(1) == 1)
        templ = HalfShuffled(entries.Names);
    else if (state.range(1) == 2)
        templ = entries.Names;
    for (auto _ : state) {
        TComparer comparer(&entries.List, templ);
        benchmark::DoNotOptimize(comparer.CompareItems(0, count - 1));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_TComparer_FirstCompare)
    ->ArgsProduct({{100, 10000, 1000000}, {0, 1, 2}})
    ->ArgNames({"n", "tpl"})
    ->Unit(benchmark::kMicrosecond);

// ---- QuickSort over a TIniEntryList

// Arguments: count, order, template (0 none, 1 half the names). Only the sort
// (comparer included) is timed.
void BM_QuickSort_Entries(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto order = TOrder(state.range(1));
    TEntries entries(count, order);
    const QStringList templ = state.range(2) ? HalfShuffled(entries.Names) : QStringList();
    std::int64_t exchanges = 0;
    for (auto _ : state) {
        entries.Restore();
        const auto start = TClock::now();
        auto comparer = std::make_shared<TComparer>(&entries.List, templ);
        entries.List.Sort(comparer);
        state.SetIterationTime(Seconds(start));
        exchanges += comparer->ExchangeCount();
    }
    state.SetLabel(std::string(OrderName(order)) + (state.range(2) ? "/template" : "/alpha"));
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    state.counters["exchanges/n"] =
        double(exchanges) / double(state.iterations()) / double(std::max(count, 1));
}
BENCHMARK(BM_QuickSort_Entries)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000, 1000000}, {0, 1, 2, 3}, {0}})
    ->ArgsProduct({{1000, 1000000}, {0}, {1}})
    ->ArgNames({"n", "order", "tpl"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// ---- TDovUvavOdovaveva

TIniShape Shape(int sections, bool oneName = false, int items = 100) {
    TIniShape shape;
    shape.Sections = sections;
    shape.Items = oneName ? 3 : items;
    shape.OneName = oneName;
    return shape;
}

// Argument: sections of 100 items (1,000 is about 126,000 lines).
void Sections(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000)->ArgName("sections")->Unit(benchmark::kMillisecond);
}

void BM_Assign(benchmark::State& state) {
    const QStringList lines = MakeIniLines(Shape(int(state.range(0))), 3);
    for (auto _ : state) {
        auto formatter = std::make_unique<TDovUvavOdovaveva>();
        const auto start = TClock::now();
        formatter->Assign(lines);
        state.SetIterationTime(Seconds(start));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_Assign)->Apply(Sections)->UseManualTime();

// Destroying a parsed formatter with all its entries.
void BM_Destroy(benchmark::State& state) {
    const QStringList lines = MakeIniLines(Shape(int(state.range(0))), 3);
    for (auto _ : state) {
        auto formatter = std::make_unique<TDovUvavOdovaveva>();
        formatter->Assign(lines);
        const auto start = TClock::now();
        formatter.reset();
        state.SetIterationTime(Seconds(start));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_Destroy)->Apply(Sections)->UseManualTime();

void BM_AssignTo(benchmark::State& state) {
    const QStringList lines = MakeIniLines(Shape(int(state.range(0))), 3);
    TDovUvavOdovaveva formatter;
    formatter.Assign(lines);
    QStringList out;
    for (auto _ : state) {
        formatter.AssignTo(out);
        benchmark::DoNotOptimize(out.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_AssignTo)->Apply(Sections);

// Writing the output into a sink that only takes the sizes: what every
// writer, the check and the preview walk spend on the order of the output.
// Argument 1: 0 unsorted, read from the text as it is written; 1 the
// formatter sorted alphabetically (its entries visited far from the order
// they were made in).
void BM_WriteOutput(benchmark::State& state) {
    class TSizes final : public TLineSink {
    public:
        void AppendLine(QUtf8StringView line) override { Bytes += line.size(); }
        qsizetype Bytes = 0;
    };
    const TTextLines text(MakeIniLines(Shape(int(state.range(0))), 3).join(u'\n'));
    TDovUvavOdovaveva formatter;
    const bool sorted = state.range(1) == 1;
    if (sorted) {
        formatter.AssignText(text);
        formatter.SortSections();
        formatter.SortAllItems(nullptr);
    }
    for (auto _ : state) {
        TSizes sizes;
        if (sorted)
            formatter.WriteTo(sizes);
        else
            TDovUvavOdovaveva::WriteUnsorted(text, sizes);
        benchmark::DoNotOptimize(sizes.Bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Bytes().size());
}
BENCHMARK(BM_WriteOutput)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"sections", "sorted"})
    ->Unit(benchmark::kMillisecond);

// Sections of one item. Argument 1: 0 alphabetical, 1 by a template naming
// half the sections.
void BM_SortSections(benchmark::State& state) {
    const QStringList lines = MakeIniLines(Shape(int(state.range(0)), false, 1), 3);
    const QStringList templateLines = MakeTemplateLines(lines, 0.5, 0.5, 9);
    TDovUvavOdovaveva source;
    TDovUvavOdovaveva templ;
    templ.Assign(templateLines);
    QStringList names;
    if (state.range(1))
        templ.AssignSectionsTo(names);
    for (auto _ : state) {
        state.PauseTiming();
        source.Assign(lines);
        state.ResumeTiming();
        source.SortSections(names);
    }
    state.SetLabel(state.range(1) ? "template" : "alpha");
}
BENCHMARK(BM_SortSections)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"sections", "tpl"})
    ->Unit(benchmark::kMillisecond);

// The item step of a formatting run: every section name, in list order, sorts
// the items of all sections of that name once more; names that match are taken
// together and sorted as often as they occur, as the run does.
void SortAllItems(TDovUvavOdovaveva& source, const TDovUvavOdovaveva* templ) {
    QStringList names;
    source.AssignSectionsTo(names);
    std::vector<std::pair<QString, int>> counts;
    QHash<QString, std::size_t> indexByKey;
    for (const QString& name : names) {
        const QString key = LowerCaseAscii(name);
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, counts.size());
            counts.emplace_back(name, 1);
        } else {
            ++counts[*it].second;
        }
    }
    QStringList items;
    for (const auto& [name, count] : counts) {
        if (templ)
            templ->AssignItemsTo(name, items);
        source.SortItemsRepeatedly(name, items, count);
    }
}

// Arguments: sections, template (0/1), one name (0/1: every section named
// alike, 3 items each).
void BM_SortAllItems(benchmark::State& state) {
    const bool oneName = state.range(2) != 0;
    const QStringList lines = MakeIniLines(Shape(int(state.range(0)), oneName), 3);
    TDovUvavOdovaveva templ;
    templ.Assign(MakeTemplateLines(lines, 0.5, 0.5, 9));
    TDovUvavOdovaveva source;
    for (auto _ : state) {
        state.PauseTiming();
        source.Assign(lines);
        state.ResumeTiming();
        SortAllItems(source, state.range(1) ? &templ : nullptr);
    }
    state.SetLabel(std::string(state.range(1) ? "template" : "alpha") +
                   (oneName ? "/one name" : ""));
}
BENCHMARK(BM_SortAllItems)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}, {0}})
    ->ArgsProduct({{50000, 100000}, {0}, {1}})
    ->ArgNames({"sections", "tpl", "one"})
    ->Unit(benchmark::kMillisecond);

// The check's reading of a text: the print of the main case, in the order of
// its argument (0 unsorted, 1 sections and items sorted).
void BM_IniPrint(benchmark::State& state) {
    const TTextLines text(MakeIniLines(Shape(int(state.range(0))), 3).join(u'\n'));
    const bool sorted = state.range(1) == 1;
    for (auto _ : state) {
        const TIniPrint print = IniPrintOf(text, {sorted, sorted}, TContinuations::Indent);
        benchmark::DoNotOptimize(print.Closing);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Bytes().size());
}
BENCHMARK(BM_IniPrint)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"sections", "sorted"})
    ->Unit(benchmark::kMillisecond);

// The check of an unsorted output as a run makes it: the source's print on a
// thread of its own, the output read back beside its making (written nowhere).
void BM_CheckUnsortedOutput(benchmark::State& state) {
    const TTextLines text(MakeIniLines(Shape(int(state.range(0))), 3).join(u'\n'));
    const TLineWriter write = [&text](TLineSink& sink) {
        TDovUvavOdovaveva::WriteUnsorted(text, sink);
    };
    for (auto _ : state) {
        const TSourcePrint expected(text, {false, false}, TContinuations::Indent);
        benchmark::DoNotOptimize(OutputHoldsSource(write, expected));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Bytes().size());
}
BENCHMARK(BM_CheckUnsortedOutput)
    ->Arg(10000)
    ->ArgName("sections")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The output of the main case (sections and items sorted) read back beside
// its writing, against a source print made before (written nowhere).
void BM_CheckSortedOutput(benchmark::State& state) {
    const TTextLines text(MakeIniLines(Shape(int(state.range(0))), 3).join(u'\n'));
    TDovUvavOdovaveva formatter;
    formatter.AssignText(text);
    formatter.SortSections();
    formatter.SortAllItems(nullptr);
    const TLineWriter write = [&formatter](TLineSink& sink) { formatter.WriteTo(sink); };
    const TSourcePrint expected(text, {true, true}, TContinuations::Indent);
    if (!OutputHoldsSource(write, expected))
        state.SkipWithError("the output does not hold the source");
    for (auto _ : state)
        benchmark::DoNotOptimize(OutputHoldsSource(write, expected));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.Bytes().size());
}
BENCHMARK(BM_CheckSortedOutput)
    ->Arg(10000)
    ->ArgName("sections")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading a template's names: the template of the main case (half its
// sections, half their items).
void BM_TemplateNames(benchmark::State& state) {
    const QStringList lines = MakeIniLines(Shape(int(state.range(0))), 3);
    const TTextLines templ(MakeTemplateLines(lines, 0.5, 0.5, 9).join(u'\n'));
    for (auto _ : state) {
        const TIniTemplateNames names(templ);
        benchmark::DoNotOptimize(names.SectionsTemplate());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * templ.Bytes().size());
}
BENCHMARK(BM_TemplateNames)->Arg(10000)->ArgName("sections")->Unit(benchmark::kMillisecond);

} // namespace
