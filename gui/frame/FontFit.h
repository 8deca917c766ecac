// Fitting a text into a box by a smaller font: the skin sizes fonts in
// points or in pixels, and a font shrinks in steps of half a point or one
// pixel. Shared by the titles and names that must stay inside their boxes.
#pragma once

#include <QFont>

#include <functional>

// The font's size in its own unit: points, or pixels for a font sized so.
qreal fontSize(const QFont& font);
// The smallest size a fitted text may take in the font's unit (6 points or 8 pixels).
qreal smallestFontSize(const QFont& font);
// The base font made smaller step by step while fits() says no and its size
// is above floor (in the font's unit); the last one tried.
QFont shrinkFontToFit(const QFont& base, qreal floor, const std::function<bool(const QFont&)>& fits);
