/*
 * Shrinks a font until the caller's test accepts it, working in whichever unit the font was sized
 * in.
 */
#include "FontFit.h"

namespace {
// Qt answers -1 here for a font sized in pixels.
bool inPoints(const QFont& font) { return font.pointSizeF() > 0; }
} // namespace

qreal fontSize(const QFont& font) { return inPoints(font) ? font.pointSizeF() : qreal(font.pixelSize()); }

qreal smallestFontSize(const QFont& font) { return inPoints(font) ? 6 : 8; }

QFont shrinkFontToFit(const QFont& base, qreal floor, const std::function<bool(const QFont&)>& fits)
{
    QFont font = base;
    // The floor is compared before a step, so 6.2 points with floor 6 still goes to 5.7 and stops
    // there.
    while (!fits(font) && fontSize(font) > floor) {
        if (inPoints(font))
            font.setPointSizeF(font.pointSizeF() - 0.5);
        else
            font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}
