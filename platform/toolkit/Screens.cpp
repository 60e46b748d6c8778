/*
 * Picks a screen by its geometric distance to a point and fits a window's frame into a screen's
 * available area, each axis on its own.
 */
#include "platform/toolkit/Screens.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <limits>

namespace {

// Squared distance from point to the nearest point of rect (0 inside it).
qint64 DistanceSquared(const QRect& rect, QPoint point) {
    // At most one of the two differences is positive. QRect::right() is the last column inside, so
    // for columns 0 to 1919 a point at 1930 gives 11.
    const qint64 dx = qMax(qMax(rect.left() - point.x(), 0), point.x() - rect.right());
    const qint64 dy = qMax(qMax(rect.top() - point.y(), 0), point.y() - rect.bottom());
    return dx * dx + dy * dy;
}

int Clamp(int start, int length, int areaStart, int areaLength) {
    // The far edge is fitted first and the near edge last, so the near edge wins. In an area of 0
    // to 1920, start 1800 with length 300 becomes 1620; length 2000 gives -80, then 0.
    if (start + length > areaStart + areaLength)
        start = areaStart + areaLength - length;
    return qMax(start, areaStart);
}

} // namespace

QScreen* NearestScreen(QPoint point) {
    QScreen* nearest = QGuiApplication::primaryScreen();
    qint64 best = std::numeric_limits<qint64>::max();
    for (QScreen* screen : QGuiApplication::screens()) {
        const qint64 distance = DistanceSquared(screen->geometry(), point);
        if (distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

void MakeFullyVisible(QWidget* window, const QScreen* screen) {
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    window->move(Clamp(frame.x(), frame.width(), area.x(), area.width()),
                 Clamp(frame.y(), frame.height(), area.y(), area.height()));
}
