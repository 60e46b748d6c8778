#include "platform/toolkit/Fonts.h"

#include <cstdlib>

QFont DesignFont(const QString& family, int height, TFontPitch pitch) {
    QFont font(family);
    font.setPixelSize(std::abs(height));
    if (pitch == fpFixed) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
    } else if (pitch == fpVariable) {
        font.setFixedPitch(false);
    }
    return font;
}
