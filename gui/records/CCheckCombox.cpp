#include "CCheckCombox.h"

#include "Skin.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QIcon>
#include <QMouseEvent>

namespace {

QIcon tickIcon(bool ticked)
{
    return QIcon(skinPath() + (ticked ? QStringLiteral("/icons/check.png") : QStringLiteral("/icons/uncheck.png")));
}

QString dataText(const QString& device, const QString& channel, bool ticked)
{
    return QStringLiteral("%1:%2:%3").arg(device, channel).arg(ticked ? 1 : 0);
}

} // namespace

CCheckCombox::CCheckCombox(QWidget* parent)
    : QComboBox(parent)
{
    connect(this, &CCheckCombox::checkedStateChange, this, &CCheckCombox::onCheckedStateChange);
}

void CCheckCombox::addCheckItem(const QString& text, bool ticked, int deviceId, int channel)
{
    addItem(tickIcon(ticked), text, dataText(QString::number(deviceId), QString::number(channel), ticked));
}

bool CCheckCombox::isTicked(int index) const
{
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
        setItemIcon(i, tickIcon(state));
        setItemData(i, dataText(parts[0], parts[1], state));
    }
}

void CCheckCombox::mousePressEvent(QMouseEvent* event)
{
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
    const int x = QCursor::pos().x() - mapToGlobal(QPoint(0, 0)).x();
    const int row = view() ? view()->currentIndex().row() : -1;
    QComboBox::hidePopup();
    if (x >= 0 && x <= iconSize().width())
        toggleItem(row);
}
