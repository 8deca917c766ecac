// The map page (function 45): the operator's maps from "map.xml" in a tree
// and a view, channels dragged onto them from the device tree, icons that
// blink while their channel alarms. The page owns the one document of the
// file and saves it after every change.
#pragma once

#include "KessaClient.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

class CDeviceTreeView;
class CEMapView;
class QAction;
class QCheckBox;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;

namespace tinyxml2 {
// Declared only, so including this header does not pull in tinyxml2.h.
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

class CEMapWidget : public QWidget
{
    Q_OBJECT

public:
    // Roles of the map tree's entries beside the device tree's.
    enum { RoleX = 74, RoleY = 75 };

    explicit CEMapWidget(QWidget* parent = nullptr);
    // Must be defined in a source file that includes tinyxml2.h: destroying the unique_ptr m_doc
    // needs the complete XMLDocument type.
    ~CEMapWidget() override;

    CEMapView* view() const { return m_view; }
    CDeviceTreeView* mapTree() const { return m_mapTree; }
    CDeviceTreeView* channelTree() const { return m_channelTree; }
    QTabWidget* tabs() const { return m_tabs; }
    QAction* removeAction() const { return m_removeAction; }
    QAction* addMapAction() const { return m_addMapAction; }
    QString mapFilePath() const { return m_path; }
    // Borrowed: the page keeps ownership, and elements reached through it die with the document.
    // Null while m_doc is empty.
    tinyxml2::XMLDocument* document() const { return m_doc.get(); }
    QStandardItemModel* mapModel() const;
    bool isDragging() const { return m_dragging; }

    void openMapFile(const QString& path);
    bool saveMapFile();

public slots:
    void onViewItemLClicked(const QModelIndex& index);
    void onViewItemRClicked(const QModelIndex& index);
    void onTriggerTreeBackContex();
    void onChannelItemLClicked(const QModelIndex& index);
    void onChannelDraged(long deviceId, int channel, int treeType);
    void onViewItemDoubleClicked(QString id);
    void onItemRemove(QString id);
    // With two overloads, a pointer-to-member connect needs qOverload to pick one. The shorter
    // takes path and name in the order CEditMapSources::addMap sends them; this one puts the
    // parent's id first and adds a position.
    void onMapAdded(QString parentId, QString path, QString name, QPoint position);
    void onMapAdded(QString path, QString name);
    void onItemAdded(QString mapId, QString key, QPoint position);
    void onMapChanged();
    void onRemove();
    void onAddMap();
    // If a connection to one of these struct slots is queued, Qt needs the struct registered as a
    // metatype.
    void onEmapAlarm(Kessa_LogInfo info);
    void onUpdateDeviceInfo(Kessa_DeviceInfo info);
    void onDeviceRemoved(Kessa_DeviceInfo info);

private:
    void reloadMaps();
    void loadTreeChildren(tinyxml2::XMLElement* element, QStandardItem* entry);
    bool selectCurrentMapInTree();
    void removeTreeEntries(QStandardItem* parent, const QString& id);
    QStandardItem* makeEntry(tinyxml2::XMLElement* element) const;
    QStandardItem* makeMapEntry(const QString& id, const QString& name) const;
    QStandardItem* makeCameraEntry(const QString& key, const QPoint& at) const;
    static QString cameraText(const QString& key);
    QStandardItem* itemOf(const QModelIndex& index) const;

    QTabWidget* m_tabs = nullptr;
    CDeviceTreeView* m_mapTree = nullptr;
    CDeviceTreeView* m_channelTree = nullptr;
    QCheckBox* m_showPreview = nullptr;
    CEMapView* m_view = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_addMapAction = nullptr;
    // Members are destroyed before ~QWidget deletes the child widgets, so a child that still holds
    // element pointers must not follow them in its destructor.
    std::unique_ptr<tinyxml2::XMLDocument> m_doc;
    // Points into m_doc and is not owned; it has to be fetched again whenever the document is
    // replaced or reloaded.
    tinyxml2::XMLElement* m_maps = nullptr;
    QString m_path;
    // Persistent indexes follow their row when others are inserted or removed, and turn invalid
    // once the row itself goes, so check isValid() before use.
    QPersistentModelIndex m_currentMap;
    QPersistentModelIndex m_lastMapClicked;
    QPersistentModelIndex m_lastChannelClicked;
    bool m_dragging = false;
};
