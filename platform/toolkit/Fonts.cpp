#include "platform/toolkit/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <cstdlib>

namespace {

// A font of the given height that is really fixed pitch: some stand-ins for a
// design's family (and some systems' fixed font) have a few wider glyphs.
QFont FixedPitchFont(QFont font, int pixelSize) {
    if (QFontInfo(font).fixedPitch())
        return font;
    QStringList candidates{QFontDatabase::systemFont(QFontDatabase::FixedFont).family()};
    candidates += QFontDatabase::families();
    for (const QString& family : candidates) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        QFont fixed(family);
        fixed.setPixelSize(pixelSize);
        fixed.setStyleHint(QFont::TypeWriter);
        if (QFontInfo(fixed).fixedPitch())
            return fixed;
    }
    return font;
}

} // namespace

QFont DesignFont(const QString& family, int height, TFontPitch pitch) {
    QFont font(family);
    font.setPixelSize(std::abs(height));
    if (pitch == fpFixed) {
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font = FixedPitchFont(font, std::abs(height));
    } else if (pitch == fpVariable) {
        font.setFixedPitch(false);
    }
    return font;
}
