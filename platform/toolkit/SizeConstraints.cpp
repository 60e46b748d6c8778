#include "platform/toolkit/SizeConstraints.h"

#include <QWidget>
#include <QWindow>

namespace {

int ToClient(int outer, int frame, int none) {
    return outer > 0 ? qMax(0, outer - frame) : none;
}

int ToOuter(int client, int frame, int none) {
    return client > 0 && client != none ? client + frame : 0;
}

} // namespace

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
        handle->setFlags(flags);
    } else {
        window->setWindowFlags(flags);
    }
}

bool HasMaximizeBox(const QWidget* window) {
    return window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
}
