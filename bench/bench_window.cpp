// The main window on the offscreen platform: a change of sort mode, which runs
// the formatting and shows the new preview (the event loop included).

#include "bench/bench_data.h"
#include "platform/rtl/TextFile.h"
#include "src/w_DovUvavOdovaveva.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

// A shown window over a generated source of sections x 100 items.
struct TShownWindow {
    explicit TShownWindow(int sections) {
        TIniShape shape;
        shape.Sections = sections;
        Lines = MakeIniLines(shape, 3);
        const QString source = Dir.filePath(QStringLiteral("source.ini"));
        SaveLinesToFile(Lines, source);
        Window.SetSrcFile(source);
        Window.show();
        Modes[0] = Window.findChild<QRadioButton*>(QStringLiteral("rb_SectionsUnsorted"));
        Modes[1] = Window.findChild<QRadioButton*>(QStringLiteral("rb_SectionsAlpha"));
        Preview = Window.findChild<QPlainTextEdit*>(QStringLiteral("m_Preview"));
        Modes[0]->click();
        WaitUntilShown();
        PreviewBlocks = Preview->document()->blockCount();
    }
    // Alternates between two section modes.
    void ChangeMode() {
        Modes[Next]->click();
        Next = 1 - Next;
    }
    // Until the views hold all their lines.
    void WaitUntilShown() {
        do
            QApplication::processEvents();
        while (Preview->document()->blockCount() < PreviewBlocks ||
               Window.findChild<QPlainTextEdit*>(QStringLiteral("m_Original"))
                       ->document()
                       ->blockCount() < Lines.size());
    }

    QTemporaryDir Dir;
    QStringList Lines;
    Tf_DovUvavOdovaveva Window;
    QRadioButton* Modes[2] = {};
    QPlainTextEdit* Preview = nullptr;
    int PreviewBlocks = 0;
    int Next = 1;
};

// Argument: sections of 100 items (800 make about 100,000 lines). Until the
// new preview is shown: the run, its first lines in the view, one turn of
// the event loop.
void BM_WindowModeChange(benchmark::State& state) {
    TShownWindow shown(int(state.range(0)));
    for (auto _ : state) {
        shown.ChangeMode();
        QApplication::processEvents();
        state.PauseTiming();
        shown.WaitUntilShown();
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(shown.Lines.size()) + " lines");
}
BENCHMARK(BM_WindowModeChange)->Arg(80)->Arg(800)->Unit(benchmark::kMillisecond);

// The same until the view holds every line of the new preview.
void BM_WindowModeChangeAllLines(benchmark::State& state) {
    TShownWindow shown(int(state.range(0)));
    for (auto _ : state) {
        shown.ChangeMode();
        shown.WaitUntilShown();
    }
    state.SetLabel(std::to_string(shown.Lines.size()) + " lines");
}
BENCHMARK(BM_WindowModeChangeAllLines)->Arg(80)->Arg(800)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
