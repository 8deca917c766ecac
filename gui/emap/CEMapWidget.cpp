/*
 * Owns the XML document of the map file and keeps the file on disk, the map tree and the scenes in
 * the view in line with it. openMapFile reads the document and reloadMaps rebuilds view and tree
 * from it; after that, changes made in the view arrive as signals, update the tree where needed
 * and are saved at once. Scenes point into the document, so the view must drop them before a
 * document is freed. Alarms and device changes reach the view by camera keys of the form
 * device_channel.
 */
#include "CEMapWidget.h"

#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEditMapSources.h"
#include "CGlobalLogic.h"
#include "CMapScene.h"
#include "CModelManager.h"
#include "DeviceTreeDefs.h"
#include "EMapFile.h"
#include "EMapPictures.h"
#include "FancyMessageBox.h"
#include "LocalText.h"
#include "Skin.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>

#include "MyMimeData.h"

#include <tinyxml2.h>

#include <cstdio>

namespace {

QStandardItemModel* model(int kind)
{
    CModelManager* m = CModelManager::Instance();
    return m ? m->getModel(kind) : nullptr;
}

QIcon skinIcon(const char* name)
{
    return QIcon(skinPath() + QLatin1String(name));
}

} // namespace

CEMapWidget::CEMapWidget(QWidget* parent)
    : QWidget(parent)
{
    EMapPictures::registerPictures();
    setObjectName(QStringLiteral("MainWidget_CEMapWidget"));
    resize(742, 513);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->setFixedWidth(240);
    m_mapTree = new CDeviceTreeView(m_tabs, TreeLiveView);
    m_mapTree->setObjectName(QStringLiteral("EMapMapTree"));
    m_mapTree->header()->hide();
    m_mapTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_mapTree->setModel(mapModel());
    m_channelTree = new CDeviceTreeView(m_tabs, TreeLiveView);
    m_channelTree->setObjectName(QStringLiteral("EMapChannelTree"));
    m_channelTree->header()->hide();
    m_channelTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_channelTree->setModel(model(ModelDeviceTree));
    m_channelTree->expandAll();
    m_tabs->addTab(m_mapTree, tr("Maps"));
    m_tabs->addTab(m_channelTree, tr("All Channels"));
    m_showPreview = new QCheckBox(tr("Show Priview When Alarm"), this);
    m_showPreview->setObjectName(QStringLiteral("checkBoxShowPriviewWhenAlarm"));
    grid->addWidget(m_tabs, 0, 0);
    grid->addWidget(m_showPreview, 1, 0);

    m_removeAction = new QAction(tr("Remove"), this);
    m_addMapAction = new QAction(tr("Add Map"), this);
    connect(m_removeAction, &QAction::triggered, this, &CEMapWidget::onRemove);
    connect(m_addMapAction, &QAction::triggered, this, &CEMapWidget::onAddMap);

    m_view = new CEMapView(false, this);
    grid->addWidget(m_view, 0, 1, 2, 1);
    // Connected before the file is opened, because the click made in code further down has to
    // reach onViewItemLClicked to show the first map.
    connect(m_mapTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onViewItemLClicked);
    connect(m_mapTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onViewItemRClicked);
    connect(m_mapTree, &CDeviceTreeView::triggerBackContext, this, &CEMapWidget::onTriggerTreeBackContex);
    connect(m_view, &CEMapView::itemDoubleClicked, this, &CEMapWidget::onViewItemDoubleClicked);
    connect(m_view, &CEMapView::itemRemove, this, &CEMapWidget::onItemRemove);
    connect(m_view, &CEMapView::addMap, this,
            qOverload<QString, QString, QString, QPoint>(&CEMapWidget::onMapAdded));
    connect(m_view, &CEMapView::addItem, this, &CEMapWidget::onItemAdded);
    connect(m_view, &CEMapView::mapChanged, this, &CEMapWidget::onMapChanged);
    connect(m_view, &CEMapView::saveMaps, this, &CEMapWidget::onMapChanged);
    // Both buttons record the channel, since the drag signal carries no index and onChannelDraged
    // relies on the entry clicked last.
    connect(m_channelTree, &CDeviceTreeView::leftClicked, this, &CEMapWidget::onChannelItemLClicked);
    connect(m_channelTree, &CDeviceTreeView::rightClicked, this, &CEMapWidget::onChannelItemLClicked);
    connect(m_channelTree, &CDeviceTreeView::dragStart, this, &CEMapWidget::onChannelDraged);

    const QString pictures = EMapFile::picturesFolder();
    EMapFile::setPicturesFolder(pictures);
    m_path = EMapFile::mapFilePath();
    openMapFile(m_path);
    m_mapTree->expandAll();
    // The page opens on the first map, as a click on its entry shows it.
    if (QStandardItemModel* m = mapModel(); m && m->rowCount() > 0 && m_view->shownMapId().isEmpty())
        m_mapTree->setCurrentAndClick(m->item(0)->index());

    if (CGlobalLogic* logic = CGlobalLogic::existing()) {
        connect(logic, &CGlobalLogic::alarmInfo, this, &CEMapWidget::onEmapAlarm);
        connect(logic, &CGlobalLogic::updateDeviceInfo, this, &CEMapWidget::onUpdateDeviceInfo);
        connect(logic, &CGlobalLogic::deviceRemoved, this, &CEMapWidget::onDeviceRemoved);
    }
    if (!pictures.isEmpty())
        QDir().mkpath(pictures);
    m_showPreview->setChecked(true);
    m_showPreview->hide();
}

// The view is a child widget and is destroyed after the members, m_doc included, so its scenes are
// cleared here by hand. The tree model comes from the model manager, so the page just takes its
// entries out.
CEMapWidget::~CEMapWidget()
{
    // Scenes hold elements of the document: they go first.
    m_view->clearMaps();
    if (QStandardItemModel* m = mapModel())
        m->clear();
}

QStandardItemModel* CEMapWidget::mapModel() const
{
    return model(ModelMaps);
}

// Null for an index of another model, for an invalid one, and for a stored index whose row was
// removed, as persistent indexes turn invalid then. Callers use this to check whether an entry
// still exists.
QStandardItem* CEMapWidget::itemOf(const QModelIndex& index) const
{
    QStandardItemModel* m = mapModel();
    return m && index.isValid() && index.model() == m ? m->itemFromIndex(index) : nullptr;
}

bool CEMapWidget::saveMapFile()
{
    if (!m_doc)
        return false;
    const bool ok = EMapFile::save(*m_doc, m_path);
    if (!ok)
        qDebug() << "E-map: map file not saved:" << m_path;
    return ok;
}

// Reads the file afresh and rebuilds the page from it. It also runs after removals, to bring tree
// and view back to what was saved; changes in memory that were not saved are lost.
void CEMapWidget::openMapFile(const QString& path)
{
    if (QStandardItemModel* m = mapModel())
        m->clear();
    m_currentMap = QPersistentModelIndex();
    m_lastMapClicked = QPersistentModelIndex();
    m_path = path;
    // A missing file is first written as a skeleton and then read like any other, so a write that
    // fails ends in the unreadable case below.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        tinyxml2::XMLDocument skeleton;
        EMapFile::makeSkeleton(skeleton);
        EMapFile::save(skeleton, path);
    }
    auto doc = std::make_unique<tinyxml2::XMLDocument>();
    QFile file(path);
    bool parsed = false;
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        parsed = doc->Parse(content.constData(), size_t(content.size())) == tinyxml2::XML_SUCCESS;
    }
    if (!parsed) {
        qDebug() << "E-map: map file not readable:" << path;
        // The scenes point into the old document: they go before it.
        m_view->loadMaps(nullptr);
        m_maps = nullptr;
        m_doc = std::move(doc);
        return;
    }
    // The new document first, then the view drops its scenes (they held the
    // old one's elements), then the old document goes.
    std::unique_ptr<tinyxml2::XMLDocument> old = std::move(m_doc);
    m_doc = std::move(doc);
    reloadMaps();
    old.reset();
}

// Rebuilds scenes and tree from m_doc. The shown id is read first, because loadMaps clears it; the
// same map then comes back at its old centre, or the view stays empty if the map is gone.
// m_currentMap stays invalid until a map entry is clicked or selected again.
void CEMapWidget::reloadMaps()
{
    tinyxml2::XMLElement* root = m_doc ? m_doc->RootElement() : nullptr;
    m_maps = root ? root->FirstChildElement("Maps") : nullptr;
    const QString shown = m_view->shownMapId();
    const QPoint centre = m_view->storedCentre();
    m_view->loadMaps(m_maps);
    QStandardItemModel* m = mapModel();
    if (m)
        m->clear();
    m_currentMap = QPersistentModelIndex();
    m_lastMapClicked = QPersistentModelIndex();
    if (!shown.isEmpty())
        m_view->switchMapScene(shown, QPointF(centre));
    if (!m || !m_maps)
        return;
    for (tinyxml2::XMLElement* map = m_maps->FirstChildElement("Map"); map; map = map->NextSiblingElement()) {
        const char* id = map->Attribute("id");
        if (!id)
            continue;
        QStandardItem* entry = makeMapEntry(QString::fromLatin1(id), EMapFile::text(map->Attribute("name")));
        m->appendRow(entry);
        loadTreeChildren(map, entry);
    }
}

// The item has no owner until it is appended; a caller that does not append it must delete it.
// RoleNodeKind holds the element name as text here, whereas the channel tree keeps a number in it.
QStandardItem* CEMapWidget::makeMapEntry(const QString& id, const QString& name) const
{
    auto* entry = new QStandardItem(skinIcon("/icons/map.png"), name);
    entry->setEditable(false);
    entry->setData(id, RoleIdentity);
    entry->setData(QStringLiteral("Map"), RoleNodeKind);
    return entry;
}

// Turns a key into a label: "12_3" becomes "Gate:4" when device 12 is called Gate, as channels
// count from 0 in the key and from 1 on the screen. A key without a channel number counts as
// channel 0, and a device that is not found leaves the name empty, giving ":4".
QString CEMapWidget::cameraText(const QString& key)
{
    int device = 0;
    int channel = 0;
    if (std::sscanf(key.toLatin1().constData(), "%d_%d", &device, &channel) != 2)
        channel = 0;
    QString name;
    if (CGlobalLogic* logic = CGlobalLogic::existing()) {
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        if (device > 0 && logic->getDeviceInfo(device, &d) > 0)
            name = LocalText::read(d.Name, sizeof d.Name);
    }
    return QStringLiteral("%1:%2").arg(name).arg(channel + 1);
}

QStandardItem* CEMapWidget::makeCameraEntry(const QString& key, const QPoint& at) const
{
    auto* entry = new QStandardItem(skinIcon("/icons/IPC_Connected.png"), cameraText(key));
    entry->setEditable(false);
    entry->setData(key, RoleIdentity);
    entry->setData(QStringLiteral("Camera"), RoleNodeKind);
    entry->setData(at.x(), RoleX);
    entry->setData(at.y(), RoleY);
    return entry;
}

// The element must have an id, which loadTreeChildren checks. An element of any other name still
// gets a plain entry with its id and position.
QStandardItem* CEMapWidget::makeEntry(tinyxml2::XMLElement* element) const
{
    const QString id = QString::fromLatin1(element->Attribute("id"));
    const QString name = QString::fromLatin1(element->Name());
    if (name == QLatin1String("Map"))
        return makeMapEntry(id, EMapFile::text(element->Attribute("name")));
    const QPoint at = EMapFile::readPos(element);
    if (name == QLatin1String("Camera"))
        return makeCameraEntry(id, at);
    auto* entry = name == QLatin1String("Device") ? new QStandardItem(skinIcon("/icons/DVR_Connected.png"), id)
                                                  : new QStandardItem(id);
    entry->setEditable(false);
    entry->setData(id, RoleIdentity);
    entry->setData(name, RoleNodeKind);
    entry->setData(at.x(), RoleX);
    entry->setData(at.y(), RoleY);
    return entry;
}

// Goes down into nested maps alone; children of other elements are not read.
void CEMapWidget::loadTreeChildren(tinyxml2::XMLElement* element, QStandardItem* entry)
{
    for (tinyxml2::XMLElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (!child->Attribute("id"))
            continue;
        QStandardItem* sub = makeEntry(child);
        if (QLatin1String(child->Name()) == QLatin1String("Map"))
            loadTreeChildren(child, sub);
        entry->appendRow(sub);
    }
}

// A click on a map shows it. A click on anything else shows the map it lies on and centres on the
// stored position. m_currentMap therefore changes for map entries alone, while m_lastMapClicked
// follows both kinds, as the target of onRemove.
void CEMapWidget::onViewItemLClicked(const QModelIndex& index)
{
    QStandardItem* item = itemOf(index);
    if (!item)
        return;
    m_lastMapClicked = index;
    if (item->data(RoleNodeKind).toString() == QLatin1String("Map")) {
        m_view->showMap(item->data(RoleIdentity).toString());
        m_currentMap = index;
    } else if (QStandardItem* parent = item->parent()) {
        m_view->showMap(parent->data(RoleIdentity).toString());
        m_view->centerOn(QPointF(item->data(RoleX).toInt(), item->data(RoleY).toInt()));
    }
}

// Acts as a left click first, so that Remove works on the entry under the pointer.
void CEMapWidget::onViewItemRClicked(const QModelIndex& index)
{
    onViewItemLClicked(index);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("EMapTreeMenu"));
    menu.addAction(m_removeAction);
    menu.exec(QCursor::pos());
}

void CEMapWidget::onTriggerTreeBackContex()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("EMapTreeMenu"));
    menu.addAction(m_addMapAction);
    menu.exec(QCursor::pos());
}

// The view has switched by the time the entry is clicked in code, so showMap then finds the map
// already shown and returns; the click just moves the selection and m_currentMap. The search
// covers top-level entries and their direct children.
void CEMapWidget::onViewItemDoubleClicked(QString id)
{
    m_view->showMap(id);
    QStandardItemModel* m = mapModel();
    if (!m)
        return;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* top = m->item(r);
        QStandardItem* found = top->data(RoleIdentity).toString() == id ? top : nullptr;
        for (int c = 0; !found && c < top->rowCount(); ++c)
            if (top->child(c)->data(RoleIdentity).toString() == id)
                found = top->child(c);
        if (found) {
            m_mapTree->setCurrentAndClick(found->index());
            return;
        }
    }
}

void CEMapWidget::onAddMap()
{
    const QString path = CEditMapSources::browsePicture(nullptr);
    if (path.isEmpty())
        return;
    CEditMapSources dialog(nullptr);
    connect(&dialog, &CEditMapSources::addMap, this, qOverload<QString, QString>(&CEMapWidget::onMapAdded));
    dialog.setPicturePath(path);
    dialog.placeOver(this);
    dialog.exec();
}

void CEMapWidget::onMapAdded(QString path, QString name)
{
    onMapAdded(QString(), path, name, QPoint(0, 0));
}

// Works in a fixed order: checks, copy of the picture, element, scenes, file, tree. The refusals
// come before the document is touched, so a refused map leaves no trace in it. An empty parent id
// asks for a top-level map. The name is compared with those of top-level maps.
void CEMapWidget::onMapAdded(QString parentId, QString path, QString name, QPoint position)
{
    const QString refused = tr("FileName Error or File is Exist!");
    tinyxml2::XMLElement* root = m_doc ? m_doc->RootElement() : nullptr;
    tinyxml2::XMLElement* maps = root && QLatin1String(root->Name()) == QLatin1String("MapInfo")
                                     ? root->FirstChildElement("Maps")
                                     : nullptr;
    tinyxml2::XMLElement* next = root ? root->FirstChildElement("NextMap") : nullptr;
    for (tinyxml2::XMLElement* map = maps ? maps->FirstChildElement("Map") : nullptr; map;
         map = map->NextSiblingElement("Map"))
        if (EMapFile::text(map->Attribute("name")) == name) {
            FancyMessageBox::showMessage(tr("Map name is exist!"));
            return;
        }
    // A hand-edited document without its frame, or a name that is no file
    // name, is refused before anything is copied.
    tinyxml2::XMLElement* parent = nullptr;
    if (maps && !parentId.isEmpty()) {
        for (tinyxml2::XMLElement* map = maps->FirstChildElement("Map"); map && !parent;
             map = map->NextSiblingElement("Map"))
            if (QString::fromLatin1(map->Attribute("id")) == parentId)
                parent = map;
    }
    // The dot is kept: "plan.v2.png" gives ".png", and a path without a dot gives an empty
    // extension.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : path.mid(dot);
    const QString target = EMapFile::copyTarget(EMapFile::currentPicturesFolder(), name, extension);
    // QFile::copy stands last, so it runs once the other tests have passed. Its failure is refused
    // in the same way.
    if (!maps || !next || !next->Attribute("id") || (!parentId.isEmpty() && !parent) || target.isEmpty() ||
        QFileInfo::exists(target) || !QFile::copy(path, target)) {
        FancyMessageBox::showMessage(refused);
        return;
    }
    // NextMap holds the id for the next map. With "7" in it the new map gets 7 and the counter
    // goes to 8 below, so the id of a removed map does not come back.
    const QString id = QString::fromLatin1(next->Attribute("id"));
    tinyxml2::XMLElement* map = m_doc->NewElement("Map");
    map->SetAttribute("id", id.toLatin1().constData());
    EMapFile::writePos(map, position.x(), position.y());
    map->SetAttribute("name", EMapFile::bytes(name).constData());
    map->SetAttribute("image", EMapFile::bytes(target).constData());
    // The element is inserted before setMapScene sees it, since the view tells a sub-map by its
    // parent element. For a sub-map the parent's scene is loaded again first, now with the new
    // child in its element.
    if (!parent) {
        maps->InsertEndChild(map);
        m_view->setMapScene(map, true);
    } else {
        parent->InsertEndChild(map);
        m_view->setMapScene(parent, false);
        m_view->setMapScene(map, true);
    }
    next->SetAttribute("id", QByteArray::number(id.toInt() + 1).constData());
    // Saved before the tree is updated, because the exits below would otherwise skip it.
    saveMapFile();

    QStandardItemModel* m = mapModel();
    if (!m)
        return;
    QStandardItem* entry = makeMapEntry(id, name);
    if (!parent) {
        m->appendRow(entry);
    } else if (QStandardItem* current = itemOf(m_currentMap)) {
        // A sub-map's entry goes below the current map entry. If that is no longer valid, nobody
        // would own the new item, so it is deleted.
        current->appendRow(entry);
    } else {
        delete entry;
        return;
    }
    m_mapTree->setCurrentAndClick(entry->index());
}

void CEMapWidget::onChannelItemLClicked(const QModelIndex& index)
{
    m_lastChannelClicked = index;
}

void CEMapWidget::onChannelDraged(long, int, int treeType)
{
    if (treeType != 0 && treeType != 9)
        return;
    if (m_dragging || !m_lastChannelClicked.isValid())
        return;
    const QModelIndex index = m_lastChannelClicked;
    // Builds the key under which a camera is stored: channel 3 of device 12 gives "12_3", and a
    // device with a single channel can be dragged itself as "12_0". Other nodes give no key and
    // start no drag.
    QString key;
    const int node = index.data(RoleNodeKind).toInt();
    if (node == NodeChannel)
        key = QStringLiteral("%1_%2").arg(index.data(RoleOwnerDevice).toLongLong()).arg(index.data(RoleChannel).toInt());
    else if (node == NodeDevice && index.data(RoleSingleChannel).toInt() == 1)
        key = QStringLiteral("%1_0").arg(index.data(RoleId).toLongLong());
    if (key.isEmpty())
        return;
    // exec runs its own event loop until the drop. The flag stops a second drag from starting
    // inside it and keeps out alarm starts, which could switch the map under the pointer.
    m_dragging = true;
    auto* mime = new MyMimeData;
    mime->setData(QStringLiteral("id"), key.toLocal8Bit());
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    m_dragging = false;
}

void CEMapWidget::onItemAdded(QString, QString key, QPoint position)
{
    selectCurrentMapInTree();
    QStandardItem* current = itemOf(m_currentMap);
    if (current)
        current->appendRow(makeCameraEntry(key, position));
}

// Searches top-level entries. For a shown sub-map it returns false and m_currentMap keeps its
// value, which onItemAdded then uses. A map found here is already shown, so the click made in code
// does not end edit mode and more cameras can be dropped.
bool CEMapWidget::selectCurrentMapInTree()
{
    const QString shown = m_view->shownMapId();
    QStandardItemModel* m = mapModel();
    if (shown.isEmpty() || !m)
        return false;
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r)->data(RoleIdentity).toString() == shown) {
            m_currentMap = m->item(r)->index();
            m_mapTree->setCurrentAndClick(m->item(r)->index());
            return true;
        }
    return false;
}

void CEMapWidget::onRemove()
{
    QStandardItem* item = itemOf(m_lastMapClicked);
    if (item) {
        // The id is copied, because onItemRemove can delete the tree item while the removal is
        // still running.
        const QString id = item->data(RoleIdentity).toString();
        // An entry with a parent is something placed on a map and is removed by id from the
        // scenes. A top-level entry is a whole map and takes its sub-maps along.
        if (QStandardItem* parent = item->parent()) {
            m_lastMapClicked = parent->index();
            m_view->removeItemFromAllMaps(id);
        } else {
            m_view->removeMap(id);
        }
    }
    openMapFile(m_path);
}

// Removes the first match below each parent, through the whole tree. Rows shift after removeRow,
// so the loop on that level ends at once; the levels above go on with their other children.
void CEMapWidget::removeTreeEntries(QStandardItem* parent, const QString& id)
{
    for (int r = 0; r < parent->rowCount(); ++r) {
        QStandardItem* child = parent->child(r);
        if (child->data(RoleIdentity).toString() == id) {
            parent->removeRow(r);
            return;
        }
        removeTreeEntries(child, id);
    }
}

void CEMapWidget::onItemRemove(QString id)
{
    if (QStandardItemModel* m = mapModel())
        removeTreeEntries(m->invisibleRootItem(), id);
    saveMapFile();
}

void CEMapWidget::onMapChanged()
{
    saveMapFile();
}

void CEMapWidget::onEmapAlarm(Kessa_LogInfo info)
{
    // Status 0 starts an alarm, any other value ends it. A start that comes during a drag is not
    // stored.
    const int start = info.Status == 0 ? 1 : 0;
    // A drag runs a nested loop: starts wait for it to end, ends never do.
    if (m_dragging && start)
        return;
    m_view->on_emapAlarm(QStringLiteral("%1_%2").arg(info.DeviceID).arg(info.Channel), info.Type, start);
}

// Rebuilds labels in the same form as cameraText: when device 12 is now called Gate, the camera
// "12_3" becomes "Gate:4" in the tree and in the scenes. Analog and digital channels are numbered
// in one run, so 4 and 2 of them give the keys ending in 0 to 5.
void CEMapWidget::onUpdateDeviceInfo(Kessa_DeviceInfo info)
{
    QStandardItemModel* m = mapModel();
    if (!m)
        return;
    const QString name = LocalText::read(info.Name, sizeof info.Name);
    const int channels = info.AnalogChan + info.DigitalChan;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* top = m->item(r);
        for (int c = 0; c < top->rowCount(); ++c) {
            QStandardItem* child = top->child(c);
            const QString id = child->data(RoleIdentity).toString();
            for (int j = 0; j < channels; ++j) {
                if (id == QStringLiteral("%1_%2").arg(info.ID).arg(j)) {
                    const QString text = QStringLiteral("%1:%2").arg(name).arg(j + 1);
                    child->setText(text);
                    m_view->updateItemLabel(id, text);
                }
            }
        }
    }
}

void CEMapWidget::onDeviceRemoved(Kessa_DeviceInfo info)
{
    m_lastMapClicked = QPersistentModelIndex();
    const int channels = info.AnalogChan + info.DigitalChan;
    // The channel count is taken as it is only while the device is logged in. Otherwise at least
    // 64 keys are tried: 4 channels give 4 tries when logged in and 64 when not, and 128 channels
    // give 128 either way.
    const int limit = info.LoginHandle > 0 ? channels : qMax(channels, 64);
    for (int j = 0; j < limit; ++j)
        m_view->removeItemFromAllMaps(QStringLiteral("%1_%2").arg(info.ID).arg(j));
    openMapFile(m_path);
}
