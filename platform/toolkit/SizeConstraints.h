#pragma once

#include <QSize>

class QWidget;

// Size limits of a window in outer pixels (frame and caption included);
// 0 means no limit. Qt limits the client area, so the limits are converted
// with the frame the window has when they are set. Before a window is shown
// it has no frame yet, and outer and client size are the same.
struct TSizeConstraints {
    int MinWidth = 0;
    int MinHeight = 0;
    int MaxWidth = 0;
    int MaxHeight = 0;
};

TSizeConstraints Constraints(const QWidget* window);
void SetConstraints(QWidget* window, const TSizeConstraints& constraints);

// Keeps the window's minimum outer size at outer, or at the available area
// of the screen it is on where that is smaller (a small screen, a large scale
// factor): the client minimum follows the frame, which a window only has once
// it is shown (before, the client minimum is outer itself), and the screen.
// A window shown larger than that area is made to fit it. The maximum stays
// as it is.
void KeepMinimumOuterSize(QWidget* window, QSize outer);

// The available area of the screen the window is on, in its own pixels.
QSize ScreenRoom(const QWidget* window);

// How much the frame adds to the client size; empty before the window is shown.
QSize FrameExtent(const QWidget* window);
QSize OuterSize(const QWidget* window);

// Adds or removes the maximize button of a window's title bar without hiding
// the window (a shown window keeps running its modal loop).
void SetMaximizeBox(QWidget* window, bool on);
bool HasMaximizeBox(const QWidget* window);
