// The quicksort on its own, over a plain vector of ints.

#include "bench/bench_data.h"
#include "libs/jxkit/src/u_jxQuicksort.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Lets the sort work on a vector it knows only by index, counting its calls. The vector is held by
// reference: it must outlive the handler, and a new assignment to it is seen here at once.
class TIntHandler final : public IQSDataHandler {
public:
    explicit TIntHandler(std::vector<int>& values)
        : FValues(values) {}
    int CompareItems(int idx1, int idx2) override {
        ++Compares;
        const int a = FValues[std::size_t(idx1)];
        const int b = FValues[std::size_t(idx2)];
        // Gives -1, 0 or 1 without a subtraction of the values, which could overflow: 3 against 7
        // is 0 - 1.
        return (a > b) - (a < b);
    }
    void ExchangeItems(int idx1, int idx2) override {
        ++Exchanges;
        std::swap(FValues[std::size_t(idx1)], FValues[std::size_t(idx2)]);
    }
    std::int64_t Compares = 0;
    std::int64_t Exchanges = 0;

private:
    std::vector<int>& FValues;
};

// Arguments: count, order. Only the sort is timed, not restoring the input.
void BM_QuickSort_Ints(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto order = TOrder(state.range(1));
    const std::vector<int> input = MakeKeys(count, order, 7);
    std::vector<int> values;
    TIntHandler handler(values);
    for (auto _ : state) {
        // Without this copy each iteration after the first would sort sorted data, whatever the
        // order argument says.
        values = input;
        const auto start = std::chrono::steady_clock::now();
        // Both bounds are inclusive: 10 values are sorted as 0 to 9.
        QuickSort(0, count - 1, handler);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetLabel(OrderName(order));
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    // The handler counts over all iterations, hence both divisions: 120,000 compares in 10
    // iterations of 1,000 values give 12.
    state.counters["compares/n"] =
        double(handler.Compares) / double(state.iterations()) / double(std::max(count, 1));
    state.counters["exchanges/n"] =
        double(handler.Exchanges) / double(state.iterations()) / double(std::max(count, 1));
}
// The second list holds TOrder values as numbers, so it depends on the order of the enumerators.
BENCHMARK(BM_QuickSort_Ints)
    ->ArgsProduct({{10, 100, 1000, 10000, 100000, 1000000}, {0, 1, 2, 3}})
    ->ArgNames({"n", "order"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The same through a shared_ptr handler, as TIniEntryList::Sort calls it.
void BM_QuickSort_IntsShared(benchmark::State& state) {
    const int count = int(state.range(0));
    const std::vector<int> input = MakeKeys(count, TOrder::Random, 7);
    std::vector<int> values;
    // make_shared passes values on as a reference, so the handler sorts this very vector and not a
    // copy.
    auto handler = std::make_shared<TIntHandler>(values);
    for (auto _ : state) {
        values = input;
        const auto start = std::chrono::steady_clock::now();
        QuickSort(0, count - 1, handler);
        const auto stop = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
// Runs 10, 100, 10,000 and 1,000,000: the two ends and the powers of 100 between them.
BENCHMARK(BM_QuickSort_IntsShared)
    ->RangeMultiplier(100)
    ->Range(10, 1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
