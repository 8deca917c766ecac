/*
 * Converts between stored positions in 1/8192 of the picture and pixels of the preview, and also
 * builds the clock text and the one-bit title bitmap. The functions keep no state. storePosition
 * and storeMask reverse placeLabel and maskRect up to rounding, and they divide by the preview's
 * size, so its width and height must not be 0.
 */
#include "OverlayGeometry.h"

#include <QImage>

#include <algorithm>

#include "KessaConfigRecords.h"
#include "RecordField.h"

namespace OverlayGeometry {

// Limits the position so that the label ends inside the preview. At width 704 and label width 200,
// x 4096 gives 352, but x 8000 gives 687 and is pulled back to 504.
QPoint placeLabel(const QRect& p, int x, int y, int estimatedWidth)
{
    const int px = std::max(0, int((long long)p.width() * x / kUnits));
    const int py = std::max(0, int((long long)p.height() * y / kUnits));
    return QPoint(p.left() + std::min(p.width() - estimatedWidth, px), p.top() + std::min(p.height() - kLabelHeight, py));
}

QPoint storePosition(const QRect& p, const QPoint& at)
{
    return QPoint(int((long long)(at.x() - p.left()) * kUnits / p.width()),
                  int((long long)(at.y() - p.top()) * kUnits / p.height()));
}

QRect maskRect(const QRect& p, int left, int top, int right, int bottom)
{
    const int l = p.left() + int((long long)left * p.width() / kUnits);
    const int t = p.top() + int((long long)top * p.height() / kUnits);
    // The stored right and bottom lie one past the mask, while QRect's corners are inclusive,
    // hence the -1. At width 704, 0 to 4096 covers pixels 0 to 351, and a mask starting at 4096
    // begins at 352 without overlap. storeMask adds the 1 again.
    const int r = p.left() + int((long long)right * p.width() / kUnits) - 1;
    const int b = p.top() + int((long long)bottom * p.height() / kUnits) - 1;
    return QRect(QPoint(l, t), QPoint(r, b));
}

void storeMask(const QRect& p, const QRect& rect, int out[4])
{
    out[0] = int((long long)(rect.left() - p.left()) * kUnits / p.width());
    out[1] = int((long long)(rect.top() - p.top()) * kUnits / p.height());
    out[2] = int((long long)(rect.right() + 1 - p.left()) * kUnits / p.width());
    out[3] = int((long long)(rect.bottom() + 1 - p.top()) * kUnits / p.height());
}

// Numbers are not padded with zeros: 5 March 2024, 0:07:09, with order 1, separator 2 and format 1
// reads "3/5/2024 12:7:9 AM". An unknown order puts the year first, an unknown separator leaves
// none.
QString clockSample(int year, int month, int day, int hour, int minute, int second, int order, int separator,
                    int format)
{
    const QString sep = separator == 0 ? QStringLiteral(".") : separator == 1 ? QStringLiteral("-")
                                                       : separator == 2 ? QStringLiteral("/") : QString();
    const QString y = QString::number(year), m = QString::number(month), d = QString::number(day);
    const QString date = order == 1 ? m + sep + d + sep + y : order == 2 ? d + sep + m + sep + y : y + sep + m + sep + d;
    QString time;
    if (format == 1) {
        // Noon is 12 PM and midnight 12 AM.
        const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        time = QStringLiteral("%1:%2:%3 %4").arg(shown).arg(minute).arg(second)
                   .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
    } else {
        time = QStringLiteral("%1:%2:%3").arg(hour).arg(minute).arg(second);
    }
    return date + QLatin1Char(' ') + time;
}

// Fields outside the record read as 0, so a record too short to hold them gives "0.0.0 0:0:0".
QString clockSample(const RecordField& r)
{
    return clockSample(r.i32(KESSA_OVERLAY_YEAR_AT), r.i32(KESSA_OVERLAY_YEAR_AT + 4), r.i32(KESSA_OVERLAY_YEAR_AT + 8),
                       r.i32(KESSA_OVERLAY_HOUR_AT), r.i32(KESSA_OVERLAY_HOUR_AT + 4), r.i32(KESSA_OVERLAY_HOUR_AT + 8),
                       r.i32(KESSA_OVERLAY_DATE_ORDER_AT), r.i32(KESSA_OVERLAY_DATE_SEP_AT),
                       r.i32(KESSA_OVERLAY_TIME_FORMAT_AT));
}

// Rows are not padded to whole bytes; n runs on across them. A 10 by 3 image takes 30 bits in 4
// bytes, and pixel (3, 1) is bit 13: byte 1, value 0x04. Alpha is not looked at.
QByteArray packBitmap(const QImage& image)
{
    const long long bits = (long long)image.width() * image.height();
    QByteArray out(int((bits + 7) / 8), '\0');
    long long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++n) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) < 200 && qGreen(c) < 200 && qBlue(c) < 200)
                out[int(n / 8)] = char(uchar(out[int(n / 8)]) | (0x80u >> (n % 8)));
        }
    return out;
}

}   // namespace OverlayGeometry
