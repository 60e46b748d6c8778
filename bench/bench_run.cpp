// The whole formatting run in memory: template file read and parsed, source
// parsed, sections and items sorted, output made. No process start, no Qt
// platform, no writing of the destination.

#include "bench/bench_data.h"
#include "platform/rtl/TextFile.h"
#include "src/u_FormattingRun.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Arguments: sections, items per section, one name (0/1), mode (0 no/no,
// 1 alpha/alpha, 2 template/template with a template naming half the sections
// and half their items).
void BM_ComputePreview(benchmark::State& state) {
    TIniShape shape;
    shape.Sections = int(state.range(0));
    shape.Items = int(state.range(1));
    shape.OneName = state.range(2) != 0;
    const int mode = int(state.range(3));
    const QStringList lines = MakeIniLines(shape, 3);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.ini"));
    const QString templ = dir.filePath(QStringLiteral("template.ini"));
    SaveLinesToFile(lines, source);
    SaveLinesToFile(MakeTemplateLines(lines, 0.5, 0.5, 9), templ);

    TFormattingRun run;
    run.SetSrcFile(source);
    if (mode == 2)
        run.SetTemplate(templ);
    run.SetSortSections(mode);
    run.SetSortItems(mode);
    for (auto _ : state)
        benchmark::DoNotOptimize(run.ComputePreview());
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
    static const char* const Modes[] = {"no/no", "alpha/alpha", "template/template"};
    state.SetLabel(std::string(Modes[mode]) + (shape.OneName ? "/one name" : ""));
}
BENCHMARK(BM_ComputePreview)
    ->ArgsProduct({{1000, 10000}, {100}, {0}, {0, 1, 2}})
    ->ArgsProduct({{50000, 100000}, {3}, {1}, {1}})
    ->ArgNames({"sections", "items", "one", "mode"})
    ->Unit(benchmark::kMillisecond);

} // namespace
