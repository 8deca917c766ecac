// One map: its picture as background and an item per child element of its
// Map element. Changes the elements in place; the page saves the file.
#pragma once

#include <QGraphicsScene>
#include <QMap>
#include <QPixmap>
#include <QSet>
#include <QStringList>

class QGraphicsPixmapItem;
class QGraphicsWidget;
class CEMapView;

namespace tinyxml2 {
class XMLElement;
}

class CMapScene : public QGraphicsScene
{
    Q_OBJECT

public:
    CMapScene(QObject* view, bool editMode, bool subMap);
    ~CMapScene() override;

    QPixmap* setBackground(const QString& path);
    // As above with the picture already read from that path (null: it did
    // not load).
    QPixmap* setBackground(const QString& path, const QPixmap& loaded);
    void loadItems(tinyxml2::XMLElement* mapElement);
    bool addElementItem(tinyxml2::XMLElement* element, int x, int y);
    QMap<QString, QGraphicsWidget*> items() const { return m_items; }
    QGraphicsWidget* itemById(const QString& id) const { return m_items.value(id, nullptr); }
    QStringList subMapIds() const;
    void removeMapElement();
    void setEditMode(bool on);
    bool editMode() const { return m_editMode; }
    QPixmap* picture() { return m_picture.isNull() ? nullptr : &m_picture; }
    bool isSubMap() const { return m_subMap; }
    QString mapId() const { return m_mapId; }
    void setMapId(const QString& id) { m_mapId = id; }
    tinyxml2::XMLElement* mapElement() const { return m_mapElement; }

    // The items of this map blinking for an alarm; their number is the
    // map's active-alarm count.
    int activeAlarmCount() const { return int(m_alarming.size()); }
    void startAlarm(const QString& id);
    // Stops the item's blinking; false when it is not on this map.
    bool stopAlarm(const QString& id);

public slots:
    void removeItem(const QString& id);
    void removeItem(QGraphicsItem* item);
    void updateItem(const QString& id, const QString& text);

signals:
    void itemClicked();
    void itemClicked(QString);
    void itemClicked(void*);
    void itemRClicked();
    void itemRClicked(QString);
    void itemRClicked(void*);
    void itemDoubleClicked();
    void itemDoubleClicked(QString);
    void itemDoubleClicked(void*);
    void itemChanged();
    void updateItems(QMap<QString, QGraphicsWidget*>&);
    void itemRemove(QString);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void discard(QGraphicsWidget* item);

    CEMapView* m_view = nullptr;
    bool m_editMode = false;
    bool m_subMap = false;
    QString m_mapId;
    QPixmap m_picture;
    QGraphicsPixmapItem* m_background = nullptr;
    tinyxml2::XMLElement* m_mapElement = nullptr;
    QMap<QString, QGraphicsWidget*> m_items;
    QSet<QString> m_alarming;
};
