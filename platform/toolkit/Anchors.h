#pragma once

#include <QFlags>

class QWidget;

// Which edges of its parent a control follows. A control keeps its distance to
// every anchored edge when the parent is resized: anchored left and right it
// stretches, anchored right only it moves; anchored on neither side it keeps
// its place relative to the parent's centre. Left and top is the default.
enum class TAnchorKind { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
Q_DECLARE_FLAGS(TAnchors, TAnchorKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TAnchors)

inline constexpr TAnchors AnchorsAll = TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop |
                                       TAnchorKind::akRight | TAnchorKind::akBottom;
inline constexpr TAnchors AnchorsDefault = TAnchors(TAnchorKind::akLeft) | TAnchorKind::akTop;

// Anchors the control to edges of its parent. The distances are taken from the
// control's current geometry and the parent's current size, so call it after
// both are placed, and again after moving the control from code.
void SetAnchors(QWidget* control, TAnchors anchors);
TAnchors Anchors(const QWidget* control);
