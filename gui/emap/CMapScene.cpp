/*
 * Shows one map element as a background picture with icons and keeps items and XML in step.
 * loadItems builds an item for each child that has an id and indexes them by id in m_items.
 * addElementItem and removeItem change the XML and the items together and then emit updateItems.
 * The items' own signals come back here: the close box leads to removeItem and a finished drag to
 * itemChanged. m_mapElement is borrowed from the document and null after removeMapElement, which
 * makes the methods that need it do nothing.
 */
#include "CMapScene.h"

#include "CEMapView.h"
#include "CMapLabelItem.h"
#include "EMapFile.h"

#include <QDebug>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneDragDropEvent>

#include <tinyxml2.h>

CMapScene::CMapScene(QObject* view, bool editMode, bool subMap)
    : QGraphicsScene(view)
    , m_view(qobject_cast<CEMapView*>(view))
    , m_editMode(editMode)
    , m_subMap(subMap)
{
    setObjectName(QStringLiteral("CMapScene"));
}

CMapScene::~CMapScene() = default;

QPixmap* CMapScene::setBackground(const QString& path)
{
    QPixmap loaded;
    loaded.load(path);
    return setBackground(path, loaded);
}

QPixmap* CMapScene::setBackground(const QString& path, const QPixmap& loaded)
{
    // A picture that failed to load keeps the one from before, so null comes back only when there
    // was none either. The returned pointer is to the scene's own member and must not be deleted.
    if (!loaded.isNull())
        m_picture = loaded;
    if (m_picture.isNull()) {
        qDebug().noquote() << tr("Load picture from %1 false!").arg(path);
        return nullptr;
    }
    if (m_background) {
        QGraphicsScene::removeItem(m_background);
        delete m_background;
    }
    // Leaves 500 units around the picture on every side: 800x600 gives a scene from (-500,-500)
    // that is 1800 wide and 1600 high.
    setSceneRect(-500, -500, m_picture.width() + 1000, m_picture.height() + 1000);
    // No z-value is set, so Qt stacks items in the order they were added: a background set before
    // the icons lies beneath them.
    m_background = addPixmap(m_picture);
    m_background->setPos(0, 0);
    return &m_picture;
}

void CMapScene::discard(QGraphicsWidget* item)
{
    if (!item)
        return;
    // Also hands ownership from the scene to us, so the deletion below is needed. Callers take the
    // item out of m_items themselves.
    QGraphicsScene::removeItem(item);
    // The item may be in its own mouse handler (its close box).
    item->deleteLater();
}

void CMapScene::loadItems(tinyxml2::XMLElement* mapElement)
{
    for (QGraphicsWidget* item : std::as_const(m_items))
        discard(item);
    m_items.clear();
    // Blinking does not survive a reload; alarms still active have to be started again.
    m_alarming.clear();
    for (tinyxml2::XMLElement* child = mapElement ? mapElement->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        const char* id = child->Attribute("id");
        if (!id)
            continue;
        CMapLabelItem* item = nullptr;
        const bool subMap = QLatin1String(child->Name()) == QLatin1String("Map");
        if (subMap)
            item = new CMapImageItem(child, m_editMode);
        else
            item = new CMapLabelItem(child, m_editMode);
        const QPoint at = EMapFile::readPos(child);
        item->setPos(at.x(), at.y());
        if (subMap && m_view)
            m_view->setMapScene(child, false);
        addItem(item);
        // Must follow addItem, as the item finds its scene through scene().
        item->connectToScene();
        const QString key = QString::fromLatin1(id);
        // If two children share an id the later one stays and the earlier item is dropped, though
        // both elements remain in the file.
        if (QGraphicsWidget* old = m_items.value(key, nullptr))
            discard(old);
        m_items.insert(key, item);
        item->setId(key);
    }
    m_mapElement = mapElement;
}

bool CMapScene::addElementItem(tinyxml2::XMLElement* element, int x, int y)
{
    const char* id = element ? element->Attribute("id") : nullptr;
    if (!id || !m_mapElement)
        return false;
    const QString key = QString::fromLatin1(id);
    // On false the element was not inserted and stays the caller's to deal with. Ids are unique
    // within a map, so a second drop of the same channel is refused.
    if (m_items.contains(key))
        return false;
    EMapFile::writePos(element, x, y);
    auto* item = new CMapLabelItem(element, m_editMode);
    item->setPos(x, y);
    addItem(item);
    item->connectToScene();
    // tinyxml2 links in only nodes created by the same document, so the element must come from the
    // one that holds this map.
    m_mapElement->InsertEndChild(element);
    m_items.insert(key, item);
    item->setId(key);
    emit updateItems(m_items);
    return true;
}

QStringList CMapScene::subMapIds() const
{
    QStringList ids;
    // Direct children only; maps nested deeper are not listed.
    for (tinyxml2::XMLElement* child = m_mapElement ? m_mapElement->FirstChildElement("Map") : nullptr; child;
         child = child->NextSiblingElement("Map"))
        if (const char* id = child->Attribute("id"))
            ids.append(QString::fromLatin1(id));
    return ids;
}

void CMapScene::removeMapElement()
{
    if (!m_mapElement)
        return;
    // The image name is read from the element, so this comes before its deletion.
    EMapFile::removePicture(EMapFile::text(m_mapElement->Attribute("image")));
    // Deleting the map element frees its children too, and the items would otherwise keep pointers
    // to them. The items themselves stay in the scene.
    for (QGraphicsWidget* item : std::as_const(m_items))
        if (auto* label = qobject_cast<CMapLabelItem*>(item))
            label->forgetElement();  // it goes with the map
    tinyxml2::XMLNode* parent = m_mapElement->Parent();
    if (parent && parent->ToElement())
        parent->DeleteChild(m_mapElement);
    else
        m_mapElement->GetDocument()->DeleteNode(m_mapElement);
    m_mapElement = nullptr;
}

void CMapScene::setEditMode(bool on)
{
    for (QGraphicsWidget* item : std::as_const(m_items)) {
        if (auto* label = qobject_cast<CMapLabelItem*>(item))
            label->setEditable(on);
        item->update();
    }
    // Items created later take their edit state from here.
    m_editMode = on;
}

void CMapScene::startAlarm(const QString& id)
{
    // An id that is not on this map is ignored and not recorded as alarming.
    if (auto* label = qobject_cast<CMapLabelItem*>(itemById(id))) {
        label->start();
        m_alarming.insert(id);
    }
}

bool CMapScene::stopAlarm(const QString& id)
{
    auto* label = qobject_cast<CMapLabelItem*>(itemById(id));
    // False tells the caller that this map has no such item, not that it wasn't blinking.
    if (!label)
        return false;
    label->stop();
    m_alarming.remove(id);
    return true;
}

void CMapScene::removeItem(const QString& id)
{
    QGraphicsWidget* item = m_items.value(id, nullptr);
    if (!item)
        return;
    // A sub-map's picture has to go first, while its element still exists to name the image.
    // Cameras have no such file and are passed over.
    if (m_mapElement) {
        for (tinyxml2::XMLElement* child = m_mapElement->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* childId = child->Attribute("id");
            if (QLatin1String(child->Name()).startsWith(QLatin1String("Map")) && childId &&
                QString::fromLatin1(childId) == id)
                EMapFile::removePicture(EMapFile::text(child->Attribute("image")));
        }
    }
    removeItem(static_cast<QGraphicsItem*>(item));
    // Comes last, after the other overload has sent itemChanged and updateItems, so receivers find
    // the element already gone.
    emit itemRemove(id);
}

void CMapScene::removeItem(QGraphicsItem* item)
{
    // dynamic_cast because a QGraphicsItem is not a QObject. Other items, such as the background,
    // are left in the scene.
    auto* label = dynamic_cast<CMapLabelItem*>(item);
    if (!label)
        return;
    label->removeElement();
    const QString id = label->id();
    // The id may by now belong to another item that replaced this one; its entry must then stay.
    if (m_items.value(id) == label) {
        m_items.remove(id);
        m_alarming.remove(id);
    }
    discard(label);
    // Sent once the element is out of the document, so a save started by it writes the map without
    // the item.
    emit itemChanged();
    emit updateItems(m_items);
}

void CMapScene::updateItem(const QString& id, const QString&)
{
    // The second argument is unused, because the label looks up the device name itself.
    if (auto* label = qobject_cast<CMapLabelItem*>(itemById(id)))
        label->updateLabel();
}

void CMapScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    // QGraphicsScene's own handler accepts a drag only over items that take drops; accepting here
    // lets one onto the bare map.
    event->accept();
}

void CMapScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    // Moves need accepting as well as the entry, or Qt would refuse the drop.
    event->accept();
}
