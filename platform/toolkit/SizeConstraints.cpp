#include "platform/toolkit/SizeConstraints.h"

#include "platform/toolkit/Screens.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// none is Qt's own value for "no limit": 0 for a minimum, QWIDGETSIZE_MAX for a maximum. With a
// frame of 16, outer 300 gives 284 and outer 10 gives 0 instead of a negative size.
int ToClient(int outer, int frame, int none) {
    return outer > 0 ? qMax(0, outer - frame) : none;
}

// The reverse of ToClient: 284 with a frame of 16 gives 300, and both 0 and none give 0, the outer
// form of "no limit".
int ToOuter(int client, int frame, int none) {
    return client > 0 && client != none ? client + frame : 0;
}

// Qt's platforms without a window system (offscreen) warn that they cannot
// pass size limits on to one; a limit set on a shown window says so each time.
QtMessageHandler PreviousHandler = nullptr;

void DropSizeHintWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && text.contains(QLatin1String("propagateSizeHints")))
        return;
    if (PreviousHandler)
        PreviousHandler(type, context, text);
}

void SetMinimumSizeQuietly(QWidget* window, QSize size) {
    // The message handler is process-wide, so the filter is in place for this one call only and
    // the previous handler is put back straight after it.
    PreviousHandler = qInstallMessageHandler(DropSizeHintWarning);
    window->setMinimumSize(size);
    qInstallMessageHandler(PreviousHandler);
}

// Sets the client minimum of its window from an outer minimum again whenever
// the frame may have changed: when the window is shown, moved or resized.
class TMinimumOuterSize final : public QObject {
public:
    TMinimumOuterSize(QWidget* window, QSize outer)
        : QObject(window)
        , FWindow(window)
        , FOuter(outer) {
        setObjectName(QStringLiteral("TMinimumOuterSize"));
        window->installEventFilter(this);
    }
    void SetOuter(QSize outer) {
        FOuter = outer;
        Apply();
    }
    void Apply() {
        const QSize frame = FrameExtent(FWindow);
        const QSize outer = FOuter.boundedTo(ScreenRoom(FWindow));
        const QSize min(ToClient(outer.width(), frame.width(), 0),
                        ToClient(outer.height(), frame.height(), 0));
        if (FWindow->minimumSize() != min)
            SetMinimumSizeQuietly(FWindow, min.boundedTo(FWindow->maximumSize()));
    }
    // A window about to show that is larger than its screen's room is made to fit it.
    void Fit() {
        const QSize room = ScreenRoom(FWindow) - FrameExtent(FWindow);
        if (FWindow->width() <= room.width() && FWindow->height() <= room.height())
            return;
        FWindow->resize(FWindow->size().boundedTo(room));
        MakeFullyVisible(FWindow, FWindow->screen());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched != FWindow)
            return false;
        const bool placed = type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize;
        if (!placed && type != QEvent::ScreenChangeInternal)
            return false;
        Apply();
        // A window system may add the frame only after the window shows.
        const bool frameCame = placed && !FFitWithFrame && !FrameExtent(FWindow).isEmpty();
        if (type == QEvent::Show || frameCame) {
            FFitWithFrame = !FrameExtent(FWindow).isEmpty();
            Fit();
        }
        return false;
    }

private:
    QWidget* FWindow;
    QSize FOuter;
    bool FFitWithFrame = false;
};

} // namespace

QSize ScreenRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

void KeepMinimumOuterSize(QWidget* window, QSize outer) {
    // The object name identifies the keeper: the class has no Q_OBJECT, so findChild cannot tell
    // it from other QObject children by type. A second call thus changes the existing keeper's
    // size and adds no second filter.
    auto* keeper = window->findChild<TMinimumOuterSize*>(QStringLiteral("TMinimumOuterSize"),
                                                         Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new TMinimumOuterSize(window, outer);
    keeper->SetOuter(outer);
}

QSize FrameExtent(const QWidget* window) {
    return window->frameGeometry().size() - window->size();
}

QSize OuterSize(const QWidget* window) {
    return window->frameGeometry().size();
}

TSizeConstraints Constraints(const QWidget* window) {
    const QSize frame = FrameExtent(window);
    const QSize min = window->minimumSize();
    const QSize max = window->maximumSize();
    return {ToOuter(min.width(), frame.width(), 0), ToOuter(min.height(), frame.height(), 0),
            ToOuter(max.width(), frame.width(), QWIDGETSIZE_MAX),
            ToOuter(max.height(), frame.height(), QWIDGETSIZE_MAX)};
}

void SetConstraints(QWidget* window, const TSizeConstraints& constraints) {
    const QSize frame = FrameExtent(window);
    const QSize min(ToClient(constraints.MinWidth, frame.width(), 0),
                    ToClient(constraints.MinHeight, frame.height(), 0));
    // A maximum below the minimum would leave Qt with a contradiction.
    const QSize max(
        qMax(min.width(), ToClient(constraints.MaxWidth, frame.width(), QWIDGETSIZE_MAX)),
        qMax(min.height(), ToClient(constraints.MaxHeight, frame.height(), QWIDGETSIZE_MAX)));
    window->setMaximumSize(max);
    window->setMinimumSize(min);
}

void SetMaximizeBox(QWidget* window, bool on) {
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowMaximizeButtonHint, on);
    if (flags == window->windowFlags())
        return;
    if (QWindow* handle = window->windowHandle()) {
        // setWindowFlags would re-create the native window and hide it.
        window->overrideWindowFlags(flags);
        // overrideWindowFlags changes only what the widget records, so the native window has to be
        // given the flags as well.
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool HasMaximizeBox(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}
