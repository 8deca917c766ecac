// The overlay page's sums apart from its widgets: positions in 1/8192 of
// the picture to preview pixels and back, mask rectangles, the device
// clock sample of the time label and the one-bit title bitmap.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>

class QImage;
class RecordField;

namespace OverlayGeometry {

constexpr int kUnits = 8192;
constexpr int kLabelHeight = 24;

// Where a label of estimated width E goes for the stored position (X, Y).
QPoint placeLabel(const QRect& preview, int x, int y, int estimatedWidth);
// The stored position of a label whose top-left is at.
QPoint storePosition(const QRect& preview, const QPoint& at);
// A stored mask (left, top, right, bottom) as a rectangle with inclusive edges, and back.
QRect maskRect(const QRect& preview, int left, int top, int right, int bottom);
void storeMask(const QRect& preview, const QRect& rect, int out[4]);
// "<date> <time>" from the general settings appended to the display record.
QString clockSample(const RecordField& record);
QString clockSample(int year, int month, int day, int hour, int minute, int second, int order, int separator,
                    int format);
// One bit a pixel, rows one after the other, most significant bit first;
// a pixel with red, green and blue all below 200 is a 1.
QByteArray packBitmap(const QImage& image);

}   // namespace OverlayGeometry
