// The main window on the offscreen platform, as a user meets it on a large
// file: the time from the start until the views show their lines, and the
// time of a change of sort mode until the new preview is painted.
//
//   bench_window [--until-filled] [--changes N] SOURCE
//
// Opens SOURCE as the program does for `--SortSections=no SOURCE` (no
// destination: the window), shows the window and waits until the original and
// the preview have painted their lines; prints "filled_ms <ms since main>". With
// --until-filled it ends there at once (bench/run.sh takes the wall time of
// the whole process); otherwise it changes the section mode N times (default
// 4, between unsorted and alphabetical) and prints "change_ms <ms>" for each:
// the run, the new preview in its view, and its painting. The process ends
// without tearing the window down, which a user does not wait for either.

#include "platform/toolkit/LineView.h"
#include "src/w_DovUvavOdovaveva.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRadioButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Counts the paint events of a view's viewport.
class TPaintCounter final : public QObject {
public:
    explicit TPaintCounter(TLineView* view)
        : QObject(view)
        , FView(view) {
        view->viewport()->installEventFilter(this);
    }
    int Paints() const { return FPaints; }
    const TLineView* View() const { return FView; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++FPaints;
        return false;
    }

private:
    TLineView* FView;
    int FPaints = 0;
};

// Turns the event loop until the view has painted more than paints times. A
// change of mode that leaves the preview's lines as they were paints nothing:
// after a minute the benchmark says so and ends instead of waiting forever.
void WaitForPaint(const TPaintCounter& counter, int paints) {
    QElapsedTimer waited;
    waited.start();
    while (counter.Paints() <= paints) {
        if (waited.hasExpired(60000)) {
            std::fprintf(stderr, "bench_window: the preview was not painted again; does a change "
                                 "of the section mode change this source's output?\n");
            _exit(1);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

double MillisecondsOf(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr, "usage: bench_window [--until-filled] [--changes N] SOURCE\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    bool untilFilled = false;
    int changes = 4;
    const char* source = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--until-filled") == 0)
            untilFilled = true;
        else if (std::strcmp(argv[i], "--changes") == 0 && i + 1 < argc)
            changes = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && !source)
            source = argv[i];
        else
            Usage();
    }
    if (!source)
        Usage();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // As the program starts a window without destination: one run, then show.
    auto* window = new Tf_DovUvavOdovaveva();
    window->SetSrcFile(QString::fromLocal8Bit(source));
    TFormatSettings settings;
    settings.SectionMode = ismUnsorted;
    window->SetSettings(settings);
    window->ComputePreview();
    auto* original = new TPaintCounter(window->findChild<TLineView*>(QStringLiteral("m_Original")));
    auto* preview = new TPaintCounter(window->findChild<TLineView*>(QStringLiteral("m_Preview")));
    window->show();
    while (original->Paints() == 0 || preview->Paints() == 0 || preview->View()->LineCount() == 0)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("filled_ms %.1f\n", MillisecondsOf(sinceStart));
    std::fflush(stdout);
    if (untilFilled)
        _exit(0);

    QRadioButton* modes[2] = {
        window->findChild<QRadioButton*>(QStringLiteral("rb_SectionsAlpha")),
        window->findChild<QRadioButton*>(QStringLiteral("rb_SectionsUnsorted")),
    };
    for (int change = 0; change < changes; ++change) {
        QApplication::processEvents();
        const int paints = preview->Paints();
        QElapsedTimer timer;
        timer.start();
        modes[change % 2]->click();
        WaitForPaint(*preview, paints);
        std::printf("change_ms %.1f\n", MillisecondsOf(timer));
        std::fflush(stdout);
    }
    _exit(0);
}
