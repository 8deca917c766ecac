/*
 * A combo box whose entries keep their tick state as text in the item data, with the icon as its
 * visible copy. A click reaches toggleItem in two ways: mousePressEvent serves the closed box,
 * hidePopup serves the open list. toggleItem rewrites icon and data together and, for the -100
 * entry, emits checkedStateChange, whose slot copies the new state to the other entries.
 * CheckItemDelegate places the picture both for drawing and for judging the click, so the two
 * agree.
 */
#include "CCheckCombox.h"

#include "Skin.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

QIcon tickIcon(bool ticked)
{
    return QIcon(skinPath() + (ticked ? QStringLiteral("/icons/check.png") : QStringLiteral("/icons/uncheck.png")));
}

QString dataText(const QString& device, const QString& channel, bool ticked)
{
    // The two-argument arg() fills %1 and %2 in one pass and the flag goes to %3: device 3,
    // channel 0, ticked gives "3:0:1".
    return QStringLiteral("%1:%2:%3").arg(device, channel).arg(ticked ? 1 : 0);
}

// The list draws each entry's picture itself, at a place it knows, so that
// a click can be matched against the box the operator sees.
class CheckItemDelegate : public QStyledItemDelegate
{
public:
    // The combo becomes the QObject parent and so deletes the delegate; a parent must be
    // non-const, hence the cast.
    CheckItemDelegate(const QComboBox* combo)
        : QStyledItemDelegate(const_cast<QComboBox*>(combo))
        , m_combo(combo)
    {
    }

    QRect pictureRect(const QRect& itemRect) const
    {
        const QSize size = m_combo->iconSize();
        // A 16 by 16 picture in a row 24 high starts 4 from the left and 4 from the top.
        return QRect(itemRect.left() + kMargin, itemRect.top() + (itemRect.height() - size.height()) / 2,
                     size.width(), size.height());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QIcon icon = o.icon;
        // With icon and decoration flag gone, the style neither draws a picture nor reserves room
        // for one.
        o.icon = QIcon();
        o.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The row's background whole, then the text beside the picture.
        QStyleOptionViewItem back = o;
        back.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &back, painter, widget);
        const QRect picture = pictureRect(option.rect);
        // QRect::right() is the last pixel inside, hence the 1: for a row at 0 and a picture 16
        // wide it is 19, and the text starts at 24.
        o.rect.setLeft(picture.right() + 1 + kMargin);
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);
        icon.paint(painter, picture);
    }

private:
    static constexpr int kMargin = 4;
    const QComboBox* m_combo;
};

} // namespace

CCheckCombox::CCheckCombox(QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new CheckItemDelegate(this));
    connect(this, &CCheckCombox::checkedStateChange, this, &CCheckCombox::onCheckedStateChange);
}

void CCheckCombox::addCheckItem(const QString& text, bool ticked, int deviceId, int channel)
{
    addItem(tickIcon(ticked), text, dataText(QString::number(deviceId), QString::number(channel), ticked));
}

bool CCheckCombox::isTicked(int index) const
{
    // An index out of range has no data, which splits into a single part and counts as not ticked.
    const QStringList parts = itemData(index).toString().split(QLatin1Char(':'));
    return parts.size() >= 3 && parts[2].toInt() != 0;
}

void CCheckCombox::toggleItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const QStringList parts = itemData(index).toString().split(QLatin1Char(':'));
    if (parts.size() < 3)
        return;
    const bool ticked = parts[2].toInt() != 0;
    setItemIcon(index, tickIcon(!ticked));
    setItemData(index, dataText(parts[0], parts[1], !ticked));
    if (parts[0] == QLatin1String("-100") && parts[1] == QLatin1String("-100"))
        emit checkedStateChange(index, !ticked);
}

void CCheckCombox::onCheckedStateChange(int, bool state)
{
    for (int i = 0; i < count(); ++i) {
        const QStringList parts = itemData(i).toString().split(QLatin1Char(':'));
        if (parts.size() < 3 || (parts[0] == QLatin1String("-100") && parts[1] == QLatin1String("-100")))
            continue;
        // Written directly instead of through toggleItem, so no further signal is emitted from
        // here.
        setItemIcon(i, tickIcon(state));
        setItemData(i, dataText(parts[0], parts[1], state));
    }
}

void CCheckCombox::mousePressEvent(QMouseEvent* event)
{
    // Cleared on each press, so that a toggle whose release never arrived cannot swallow a later
    // release.
    m_pressToggled = false;
    if (event->position().x() <= iconSize().width()) {
        m_pressToggled = true;
        toggleItem(currentIndex());
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void CCheckCombox::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressToggled) {
        m_pressToggled = false;
        event->accept();
        return;
    }
    QComboBox::mouseReleaseEvent(event);
}

void CCheckCombox::hidePopup()
{
    // A click on an entry's picture, or left of it, ticks the entry: the
    // picture as the list draws it, which lies past the list's frame and
    // the item's margin.
    int right = iconSize().width();
    const QModelIndex index = view() ? view()->currentIndex() : QModelIndex();
    const auto* delegate = dynamic_cast<const CheckItemDelegate*>(itemDelegate());
    if (index.isValid() && delegate) {
        const QRect picture = delegate->pictureRect(view()->visualRect(index));
        // The list is a window of its own, so its picture's right edge is brought into the combo's
        // coordinates by way of the screen.
        right = view()->viewport()->mapToGlobal(picture.topRight()).x() - mapToGlobal(QPoint(0, 0)).x();
    }
    const int x = QCursor::pos().x() - mapToGlobal(QPoint(0, 0)).x();
    // Row and positions are taken while the list is still open. An invalid index gives row -1,
    // which toggleItem rejects.
    const int row = index.row();
    QComboBox::hidePopup();
    if (x >= 0 && x <= right)
        toggleItem(row);
}
