#pragma once

#include <QPoint>
#include <QString>

class QWidget;

// Centres a form on a screen point, then moves it as little as needed to be
// fully visible on the screen nearest to the point.
void TForm_CenterOn(QWidget* form, QPoint point);
// Centres a form on a control; without control, on the primary screen
// (wherever it stands on the desktop).
void TForm_CenterOn(QWidget* form, const QWidget* control);

// The form's current client size becomes its minimum outer size: once shown,
// it can shrink by the size of its frame.
void TForm_SetMinConstraints(QWidget* form);

// Sets the caption to "<caption> - [<file version> <product version>]" from the
// running executable's version information; an empty caption means the form's
// current one. Without version information it raises and the caption stays.
void TForm_AppendVersion(QWidget* form, const QString& caption);
