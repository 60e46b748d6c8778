#pragma once

#include <QPoint>

class QScreen;
class QWidget;

// The screen that contains point, or else the one closest to it.
QScreen* NearestScreen(QPoint point);

// Moves a window as little as needed so that its whole frame lies inside the
// screen's available area; a window larger than the area keeps its top left
// corner visible.
void MakeFullyVisible(QWidget* window, const QScreen* screen);
