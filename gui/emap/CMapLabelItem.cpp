/*
 * Draws a map icon with its label and turns mouse input on it into signals and position changes.
 * The constructor reads the label from the XML element; once the item is in a CMapScene,
 * connectToScene links its signals to that scene. In edit mode a left drag moves the item, and the
 * release writes the position to the element and emits itemMoved, while the close box emits
 * itemRmoved. Blinking runs on a timer of the item's own that switches the text colour. The
 * element belongs to the document, so the pointer is cleared when the element is deleted.
 */
#include "CMapLabelItem.h"

#include "CGlobalLogic.h"
#include "CMapScene.h"
#include "EMapFile.h"
#include "LocalText.h"
#include "Skin.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <tinyxml2.h>

#include <cstdio>

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , m_element(element)
    , m_label(QStringLiteral("new item"))
    , m_editable(editable)
{
    setAcceptHoverEvents(true);
    // Qt reuses the painted result until update() is called, so a change of label, colour or edit
    // state has to call it to become visible.
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // Zooming the view leaves icon and text at their size. The offsets in the rectangles below are
    // therefore device pixels around the item's position, not map units.
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    // Needed before anything asks for the geometry: boundingRect() measures the label through it.
    m_metrics = new QFontMetrics(font());
    updateLabel();
}

CMapLabelItem::~CMapLabelItem()
{
    if (m_timer)
        killTimer(m_timer);
    delete m_metrics;
}

void CMapLabelItem::setEditable(bool editable)
{
    prepareGeometryChange();
    m_editable = editable;
    // Ends a drag in progress; otherwise it would resume if editing came back on before the button
    // was released.
    if (!editable)
        m_pressed = false;
    update();
}

void CMapLabelItem::connectToScene()
{
    auto* s = qobject_cast<CMapScene*>(scene());
    // Works only after the item was added to a CMapScene; before that it returns without
    // connecting. The flag keeps a second call from doubling the connections, which would deliver
    // each click twice.
    if (!s || m_connected)
        return;
    m_connected = true;
    connect(this, qOverload<>(&CMapLabelItem::Clicked), s, qOverload<>(&CMapScene::itemClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::Clicked), s, qOverload<QString>(&CMapScene::itemClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::Clicked), s, qOverload<void*>(&CMapScene::itemClicked));
    connect(this, qOverload<>(&CMapLabelItem::DoubleClicked), s, qOverload<>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::DoubleClicked), s,
            qOverload<QString>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::DoubleClicked), s, qOverload<void*>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<>(&CMapLabelItem::RClicked), s, qOverload<>(&CMapScene::itemRClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::RClicked), s, qOverload<QString>(&CMapScene::itemRClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::RClicked), s, qOverload<void*>(&CMapScene::itemRClicked));
    connect(this, &CMapLabelItem::itemRmoved, s, qOverload<const QString&>(&CMapScene::removeItem));
    connect(this, &CMapLabelItem::itemMoved, s, &CMapScene::itemChanged);
}

void CMapLabelItem::removeElement()
{
    if (!m_element)
        return;
    tinyxml2::XMLNode* parent = m_element->Parent();
    // An element directly under the document has the XMLDocument as parent, for which ToElement()
    // gives null; it is then deleted through the document. Both ways free the element with its
    // children.
    if (parent && parent->ToElement())
        parent->DeleteChild(m_element);
    else
        m_element->GetDocument()->DeleteNode(m_element);
    m_element = nullptr;
}

void CMapLabelItem::updateLabel()
{
    if (!m_element)
        return;
    const QString name = QString::fromLatin1(m_element->Name());
    if (name == QLatin1String("Camera")) {
        m_kind = 1;
        int device = 0;
        int channel = 0;
        const char* id = m_element->Attribute("id");
        // The id reads as device_channel with the channel counted from 0: "12_3" gives device 12
        // and a label ending in 4. If the second number is missing the channel falls back to 0,
        // but a device number already read is still used for the name.
        if (!id || std::sscanf(id, "%d_%d", &device, &channel) != 2)
            channel = 0;
        QString deviceName;
        if (CGlobalLogic* logic = CGlobalLogic::existing()) {
            Kessa_DeviceInfo d;
            Kessa_InitDeviceInfo(&d);
            // An unknown device, or a missing CGlobalLogic, leaves the name empty, so the label
            // starts with the colon.
            if (device > 0 && logic->getDeviceInfo(device, &d) > 0)
                deviceName = LocalText::read(d.Name, sizeof d.Name);
        }
        // boundingRect() depends on the label's width, so the scene must be told before the text
        // changes.
        prepareGeometryChange();
        m_label = QStringLiteral("%1:%2%3").arg(deviceName, tr("Channel")).arg(channel + 1);
        update();
    } else if (name == QLatin1String("Device")) {
        m_kind = 1;
    } else if (name == QLatin1String("AlarmDev")) {
        m_kind = 0;
    }
}

int CMapLabelItem::labelWidth() const
{
    return m_metrics->horizontalAdvance(m_label);
}

QPoint CMapLabelItem::iconOffset() const
{
    return QPoint(-8, -18);
}

QRect CMapLabelItem::labelRect() const
{
    return QRect(12, -20, labelWidth(), 21);
}

QRect CMapLabelItem::closeRect() const
{
    // An empty rectangle contains no point, so outside edit mode a press can't hit the close box.
    if (!m_editable)
        return QRect();
    return QRect(labelWidth() + 10, -20, 16, 16);
}

QRectF CMapLabelItem::boundingRect() const
{
    // Room for the close box is kept in both modes, so the bounds don't depend on m_editable. With
    // a label 60 wide the item spans x -10 to 90 and the close box 70 to 86.
    return QRectF(-10, -21, labelWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    // Hover and clicks are tested against this ellipse, so the corners of the bounding box don't
    // react.
    path.addEllipse(boundingRect());
    return path;
}

void CMapLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF b = boundingRect();
    // The smaller right and bottom edges leave room for the pressed shift: with a label 60 wide
    // the box ends at x 86, or 88 when pushed by 2, within the bound of 90.
    const QRectF r(b.x() + 1, b.y() + 1, b.width() - 5, b.height() - 5);
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black));
    painter->setOpacity(0.6);
    if (option->state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (option->state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(r, 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(QColor(m_textColor));
    painter->drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    if (m_editable && (option->state & QStyle::State_MouseOver))
        painter->drawPixmap(closeRect().topLeft(), QPixmap(skinPath() + QStringLiteral("/buttons/tab_close.png")));
}

void CMapLabelItem::drawIcon(QPainter* painter)
{
    painter->drawPixmap(iconOffset(), QPixmap(m_kind == 1 ? QStringLiteral(":/images/map_camera.png")
                                                           : QStringLiteral(":/images/map_Alarm.png")));
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (closeRect().contains(event->pos().toPoint())) {
            // The scene removes this item during the signal (deferred deletion).
            event->accept();
            emit itemRmoved(m_id);
            return;
        }
        m_pressed = m_editable;
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked();
        emit Clicked(m_id);
        // The pointer is made from a CMapLabelItem*, so a receiver must cast it back to exactly
        // that type. QGraphicsWidget has several bases, and casting to another one could give a
        // wrong address.
        emit Clicked(static_cast<void*>(this));
    }
    if (event->button() == Qt::RightButton) {
        emit RClicked();
        emit RClicked(m_id);
        emit RClicked(static_cast<void*>(this));
    }
    event->accept();
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_editable && m_pressed)
        setPos(m_pressPos + (event->scenePos() - m_pressScenePos));
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    m_pressed = false;
    // An item whose element was removed or forgotten writes nothing. A plain click without a drag
    // does write its unchanged place and emits itemMoved.
    if (m_editable && event->button() == Qt::LeftButton && m_element) {
        EMapFile::writePos(m_element, qRound(pos().x()), qRound(pos().y()));
        emit itemMoved();
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The base handler is not called, since it would pass the second press to mousePressEvent and
    // count it as another click.
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
        emit DoubleClicked(m_id);
        emit DoubleClicked(static_cast<void*>(this));
    }
    update();
}

void CMapLabelItem::start()
{
    // A repeated alarm keeps the running timer instead of starting a second one that stop() could
    // not kill.
    if (m_timer == 0)
        m_timer = startTimer(400);
}

void CMapLabelItem::stop()
{
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // From white the first tick gives green, then red and green take turns every 400 ms.
    m_textColor = m_textColor == Qt::green ? Qt::red : Qt::green;
    update();
}

CMapImageItem::CMapImageItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent)
    : CMapLabelItem(element, editable, parent)
{
    // The base constructor has no branch for a Map element and leaves its placeholder label, which
    // is replaced here before the item enters a scene.
    const char* name = element ? element->Attribute("name") : nullptr;
    m_label = QStringLiteral("%1:%2").arg(QObject::tr("Map"), EMapFile::text(name));
}

void CMapImageItem::drawIcon(QPainter* painter)
{
    painter->drawPixmap(iconOffset(), QPixmap(QStringLiteral(":/images/map.png")));
}
