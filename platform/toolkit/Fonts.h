#pragma once

#include <QFont>
#include <QString>

enum TFontPitch { fpDefault, fpFixed, fpVariable };

// A font as a form's design gives it: a family and a height in pixels (a
// negative height counts the characters alone, as designs usually write it).
// A family missing on the system falls back to one of the same pitch.
QFont DesignFont(const QString& family, int height, TFontPitch pitch = fpDefault);
