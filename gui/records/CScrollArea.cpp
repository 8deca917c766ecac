/*
 * Accepts drags that carry the channel format and turns a valid drop into the addDevicePlanByDrag
 * signal. Other drags go to the base class in all three handlers.
 */
#include "CScrollArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>

CScrollArea::CScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setAcceptDrops(true);
}

bool CScrollArea::parseDropText(const QByteArray& text, long* deviceId, int* channel)
{
    // The device id must be without a sign, the channel may be negative: "12_-100" gives 12 and
    // -100, "-1_3" is refused.
    static const QRegularExpression form(QStringLiteral("^(\\d+)_(-?\\d+)$"));
    const QRegularExpressionMatch m = form.match(QString::fromLocal8Bit(text));
    if (!m.hasMatch())
        return false;
    bool ok1 = false, ok2 = false;
    const long id = m.captured(1).toLong(&ok1);
    const int ch = m.captured(2).toInt(&ok2);
    // Digits can match and still overflow the number type. The outputs are written only after both
    // conversions succeed, so a false result leaves them unchanged.
    if (!ok1 || !ok2)
        return false;
    *deviceId = id;
    *channel = ch;
    return true;
}

void CScrollArea::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QScrollArea::dragEnterEvent(event);
}

void CScrollArea::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return;
    }
    QScrollArea::dragMoveEvent(event);
}

void CScrollArea::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(kMimeType))) {
        QScrollArea::dropEvent(event);
        return;
    }
    long deviceId = 0;
    int channel = 0;
    // A text without "_" and two numbers is no channel: ignored.
    if (parseDropText(event->mimeData()->data(QLatin1String(kMimeType)), &deviceId, &channel))
        emit addDevicePlanByDrag(deviceId, channel);
    // Reports that nothing was moved, so a source that removes moved items keeps its tree entry.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}
