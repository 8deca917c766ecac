/*
 * Draws one cell as a bar with centred text, both derived from a per-mille value. paint takes the
 * bar's area from barRect and the wording from barText, two static helpers without state, then
 * draws the text twice through complementary clips, so its colour changes exactly at the bar's
 * edge.
 */
#include "CItemProcessbarDelegate.h"

#include "Skin.h"

#include <QPainter>
#include <QRegion>

CItemProcessbarDelegate::CItemProcessbarDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QString CItemProcessbarDelegate::barText(const QString& text, int value)
{
    const double f = value / 1000.0;
    // The share appears only above 10: a value of 10 gives the bare text, 11 gives "(1%)", 456
    // gives "(45%)" by integer division, and a value past 1000 stays at "(100%)". A failure shows
    // no share.
    if (value != kFailed && f > 0.01)
        return text + QStringLiteral("(%1%)").arg(qMin(value, 1000) / 10);
    return text;
}

QRect CItemProcessbarDelegate::barRect(const QRect& cell, int value)
{
    const double f = value == kFailed ? 1.0 : value / 1000.0;
    // A cell 125 wide leaves 120 for the bar, so 500 gives 60 and a failure the full 120. Other
    // negative values end at width 0 through qMax.
    const int width = int((cell.width() - 5) * f);
    return QRect(cell.left() + 2, cell.top() + 2, qMax(0, width), cell.height() - 5);
}

void CItemProcessbarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    painter->save();
    if (option.state & QStyle::State_Selected) {
        const QPalette::ColorGroup group = option.state & QStyle::State_Enabled
                                               ? (option.state & QStyle::State_Active ? QPalette::Active
                                                                                      : QPalette::Inactive)
                                               : QPalette::Disabled;
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    }
    const int value = index.data(Qt::UserRole).toInt();
    // A value above 1000 makes the bar wider than its cell; the intersection keeps it off the
    // neighbouring cells.
    const QRect bar = barRect(option.rect, value) & option.rect;
    painter->setPen(Qt::NoPen);
    painter->setBrush(value == kFailed ? QBrush(Qt::red) : QBrush(Qt::green));
    painter->drawRect(bar);
    painter->setFont(option.font);
    const QString text = barText(index.data(Qt::EditRole).toString(), value);
    // Beside the bar the text stands on the cell, in the skin's text colour
    // (light in the dark skin); over the bright bar it stays black.
    const QColor cellText = option.state & QStyle::State_Selected
                                ? option.palette.color(QPalette::HighlightedText)
                                : skinColor(StaticText);
    const auto drawTextIn = [&](const QRegion& part, const QColor& colour) {
        painter->save();
        // IntersectClip narrows a clip already set on the painter instead of replacing it, so the
        // text stays inside the area being repainted.
        painter->setClipRegion(part, Qt::IntersectClip);
        painter->setPen(colour);
        painter->drawText(option.rect, Qt::AlignCenter, text);
        painter->restore();
    };
    drawTextIn(QRegion(option.rect).subtracted(bar), cellText);
    if (!bar.isEmpty())
        drawTextIn(bar, Qt::black);
    painter->restore();
}

QSize CItemProcessbarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.size();
}
