/*
 * Shows one map picture at a time out of a cache of scenes keyed by map id, and keeps scroll
 * position, zoom and thumbnail in step with it. Map elements come in through loadMaps or
 * setMapScene, which build or refresh scenes; the switching methods then make one current. The
 * current scene and its picture are borrowed pointers, so both are cleared before that scene is
 * deleted. Edits go into the XML elements, which must outlive the scenes, and signals tell the
 * owner to save and to update its tree.
 */
#include "CEMapView.h"

#include "CEditMapSources.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "CThumbnail.h"
#include "EMapFile.h"
#include "FancyMessageBox.h"

#include <QAction>
#include <QDebug>
#include <QDateTime>
#include <QDropEvent>
#include <QFileInfo>
#include <QThread>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTime>
#include <QToolButton>
#include <QWheelEvent>

#include <tinyxml2.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

CEMapView::CEMapView(bool editMode, QWidget* parent)
    : QGraphicsView(parent)
    , m_editMode(editMode)
{
    setObjectName(QStringLiteral("CEMapView"));
    verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    setAcceptDrops(true);
    setMouseTracking(true);
    setDragMode(QGraphicsView::ScrollHandDrag);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("ContralPanel"));
    m_panel->setGeometry(10, 10, 56, 218);
    m_panel->setStyleSheet(QStringLiteral("QToolButton{border:1px solid rgb(102, 136, 204);border-radius:4px;}"
                                          "QToolButton:pressed{border-style:inset;}"));
    struct Button {
        const char* name;
        int x, y;
    };
    const Button buttons[] = {{"up", 20, 0},   {"left", 10, 20},   {"right", 30, 20},
                              {"down", 20, 40}, {"larger", 20, 59}, {"smaller", 20, 200}};
    for (const Button& b : buttons) {
        auto* button = new QToolButton(m_panel);
        button->setObjectName(QLatin1String(b.name));
        button->setGeometry(b.x, b.y, 16, 16);
        button->setIcon(QIcon(QStringLiteral(":/images/%1.png").arg(QLatin1String(b.name))));
        button->setIconSize(QSize(14, 14));
        button->setFocusPolicy(Qt::NoFocus);
    }
    m_slider = new QSlider(Qt::Vertical, m_panel);
    m_slider->setObjectName(QStringLiteral("slider"));
    m_slider->setGeometry(18, 72, 21, 131);
    m_slider->setFocusPolicy(Qt::NoFocus);
    m_slider->setStyleSheet(QStringLiteral("QSlider::groove:vertical{border-image:url(:/images/groove.png);width:8px;}"
                                           "QSlider::handle:vertical{image:url(:/images/block.png);height:13px;"
                                           "margin:0 -6px;}"));
    m_slider->setRange(1, 100);
    // Level 50 equals the initial m_level and stands for the unscaled view. It is set before
    // valueChanged is connected, so it triggers no zoom.
    m_slider->setValue(50);

    m_editButton = new QToolButton(this);
    m_editButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_editButton->setCheckable(true);
    m_editButton->setFixedSize(150, 25);
    m_editButton->setText(tr("Enter the edit mode"));
    m_editButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 0, 0, 30);
    layout->addWidget(m_editButton, 0, Qt::AlignLeft | Qt::AlignBottom);

    m_thumbnail = new CThumbnail(this);
    m_addMapAction = new QAction(tr("Add Map"), this);

    connect(panButton(QStringLiteral("up")), &QToolButton::clicked, this, &CEMapView::on_moveCenterUp);
    connect(panButton(QStringLiteral("down")), &QToolButton::clicked, this, &CEMapView::on_moveCenterDown);
    connect(panButton(QStringLiteral("left")), &QToolButton::clicked, this, &CEMapView::on_moveCenterLeft);
    connect(panButton(QStringLiteral("right")), &QToolButton::clicked, this, &CEMapView::on_moveCenterRight);
    connect(panButton(QStringLiteral("larger")), &QToolButton::clicked, this, &CEMapView::on_zoomLarger);
    connect(panButton(QStringLiteral("smaller")), &QToolButton::clicked, this, &CEMapView::on_zoomSmaller);
    connect(m_slider, &QSlider::valueChanged, this, &CEMapView::on_zoomChanged);
    connect(m_thumbnail, &CThumbnail::translateto, this, &CEMapView::translateto);
    connect(m_editButton, &QToolButton::clicked, this, &CEMapView::onEdit);
    connect(m_addMapAction, &QAction::triggered, this, &CEMapView::onAddMap);
}

CEMapView::~CEMapView()
{
    setScene(nullptr);
    qDeleteAll(m_maps);
}

QToolButton* CEMapView::panButton(const QString& name) const
{
    return m_panel->findChild<QToolButton*>(name);
}

QString CEMapView::shownMapId() const
{
    return m_shown ? m_shown->mapId() : QString();
}

void CEMapView::centreOn(const QPoint& point)
{
    centerOn(point);
    m_thumbnail->translate(point);
}

// Hands the thumbnail the ratio of the zoomed picture width to the view width. A picture 1600 wide
// in a view 800 wide gives 2 at level 50 and 2.25 at level 51. The guard also avoids a division by
// zero.
void CEMapView::rescaleThumbnail()
{
    if (!m_picture || width() <= 0)
        return;
    m_thumbnail->scaled(std::pow(1.125, m_level - 50) * m_picture->width() / width());
}

// The centre moves 50 scene units down, so the picture slides up on the screen. The other three
// buttons follow the same rule: they name the way the picture moves, not the centre.
void CEMapView::on_moveCenterUp()
{
    m_centre.ry() += 50;
    centreOn(m_centre);
}

void CEMapView::on_moveCenterDown()
{
    m_centre.ry() -= 50;
    centreOn(m_centre);
}

void CEMapView::on_moveCenterLeft()
{
    m_centre.rx() += 50;
    centreOn(m_centre);
}

void CEMapView::on_moveCenterRight()
{
    m_centre.rx() -= 50;
    centreOn(m_centre);
}

void CEMapView::translateto(QPoint point)
{
    m_centre = point;
    centreOn(m_centre);
}

// Goes through the slider, so on_zoomChanged does the scaling in one place and the slider's range
// stops the level at 100.
void CEMapView::on_zoomLarger()
{
    m_slider->setValue(int(m_level) + 1);
}

void CEMapView::on_zoomSmaller()
{
    m_slider->setValue(int(m_level) - 1);
}

// scale() multiplies the current transform, so the factor covers just the step from m_level to the
// new level: from 50 to 52 it is 1.125 squared, about 1.27. m_level therefore has to match the
// real transform, and an early return leaves both as they are.
void CEMapView::on_zoomChanged(int level)
{
    if (level == m_level || level < 1 || level > 100 || !m_picture)
        return;
    const double factor = std::pow(1.125, level - m_level);
    scale(factor, factor);
    m_level = level;
    rescaleThumbnail();
    m_thumbnail->translate(m_centre);
}

void CEMapView::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    QGraphicsView::mousePressEvent(event);
}

void CEMapView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    const QPoint release = event->position().toPoint();
    m_centre += m_pressPos - release;
    m_thumbnail->translate(m_centre);
    // A sub-map gets no menu, so no map can be added below it from here. The release point is kept
    // because the new map is placed there once the dialog has been answered.
    if (event->button() == Qt::RightButton && m_shown && !m_shown->isSubMap()) {
        m_rightClickPos = release;
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("EMapViewMenu"));
        menu.addAction(m_addMapAction);
        menu.exec(QCursor::pos());
    }
}

void CEMapView::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    // One wheel notch of 120 gives 120 * 0.125 / 15 = 1, so turning forward from level 50 sets 49
    // and zooms out. The event is not passed to the base class, which would scroll the picture as
    // well.
    m_slider->setValue(int(m_level - delta * 0.125 / 15));
    event->accept();
}

void CEMapView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (width() > 0)
        m_thumbnail->setAspect(double(height()) / width());
    m_thumbnail->move(viewport()->width() - m_thumbnail->width(), viewport()->height() - m_thumbnail->height());
    centreOn(m_centre);
    rescaleThumbnail();
}

// Creates the scene for a map element, or refreshes the cached one with the same id, so the
// signals below are connected once per scene. An element without an id is ignored. With show false
// the scene is just cached and the view stays on its present map.
void CEMapView::setMapScene(tinyxml2::XMLElement* element, bool show)
{
    const char* id = element ? element->Attribute("id") : nullptr;
    if (!id)
        return;
    const QString key = QString::fromLatin1(id);
    const tinyxml2::XMLElement* parent = element->Parent() ? element->Parent()->ToElement() : nullptr;
    // Top-level maps sit in "Maps", sub-maps in another "Map", so the element must already be
    // linked into the document when it gets here.
    const bool subMap = parent && QLatin1String(parent->Name()) == QLatin1String("Map");
    CMapScene* scene = m_maps.value(key, nullptr);
    if (!scene) {
        scene = new CMapScene(this, m_editMode, subMap);
        connect(scene, qOverload<QString>(&CMapScene::itemDoubleClicked), this, &CEMapView::itemDoubleClicked);
        connect(scene, &CMapScene::itemChanged, this, &CEMapView::mapChanged);
        connect(scene, &CMapScene::itemRemove, this, &CEMapView::onSceneItemRemove);
        connect(scene, &CMapScene::updateItems, m_thumbnail, &CThumbnail::updateItems);
    }
    scene->setMapId(key);
    const QString image = EMapFile::text(element->Attribute("image"));
    scene->setBackground(image, picture(image));
    scene->loadItems(element);
    m_maps.insert(key, scene);
    if (show) {
        m_shown = scene;
        setScene(scene);
        m_picture = scene->picture();
        if (m_picture) {
            m_centre = QPoint(m_picture->width() / 2, m_picture->height() / 2);
            centreOn(m_centre);
            m_thumbnail->setPixmap(*m_picture);
            m_thumbnail->setItems(scene->items());
            rescaleThumbnail();
        } else {
            m_thumbnail->setPixmap(QPixmap());
        }
    }
}

// The zoom belongs to the view and carries over from the previous map, so m_level stays valid. The
// thumbnail gets its position again at the end, once it has the new picture, items and ratio.
void CEMapView::showScene(CMapScene* scene, const QPoint& centre)
{
    m_shown = scene;
    setScene(scene);
    m_picture = scene->picture();
    m_centre = centre;
    centreOn(m_centre);
    m_thumbnail->setPixmap(m_picture ? *m_picture : QPixmap());
    m_thumbnail->setItems(scene->items());
    rescaleThumbnail();
    m_thumbnail->translate(m_centre);
}

void CEMapView::showMap(const QString& mapId)
{
    CMapScene* scene = m_maps.value(mapId, nullptr);
    if (!scene || scene == m_shown)
        return;
    // Runs while m_shown is still the old scene, because onEdit works on that one: it takes the
    // map being left out of edit mode and has the document saved.
    onEdit(false);
    const QPixmap* picture = scene->picture();
    showScene(scene, picture ? QPoint(picture->width() / 2, picture->height() / 2) : QPoint());
}

// Unlike showMap, this leaves the edit mode alone and also accepts the scene already shown. A
// point of (0, 0) counts as no point and gives the middle of the picture: 1600 by 900 is centred
// on (800, 450).
bool CEMapView::switchMapScene(CMapScene* scene, const QPointF& point)
{
    if (!scene)
        return false;
    const QPixmap* picture = scene->picture();
    const QPoint centre = point.isNull() ? (picture ? QPoint(picture->width() / 2, picture->height() / 2) : QPoint())
                                         : point.toPoint();
    showScene(scene, centre);
    return true;
}

bool CEMapView::switchMapScene(const QString& mapId, const QPointF& point)
{
    return switchMapScene(m_maps.value(mapId, nullptr), point);
}

// A file replaced under the same name gets a new key through its size or time, so its old pixmap
// is no longer found.
QString CEMapView::pictureKey(const QString& path)
{
    const QFileInfo info(path);
    return path + QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

QPixmap CEMapView::picture(const QString& path)
{
    if (path.isEmpty())
        return QPixmap();
    const QString key = pictureKey(path);
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd())
        return *it;
    QPixmap loaded;
    if (loaded.load(path))
        m_pictures.insert(key, loaded);
    return loaded;
}

// Fills m_pictures before the scenes are built, so that setMapScene finds its pictures decoded.
// Pictures the document still names are kept, the others are dropped.
void CEMapView::preload(tinyxml2::XMLElement* maps)
{
    // Every picture the document names, top-level maps and sub-maps.
    QStringList paths;
    for (tinyxml2::XMLElement* map = maps ? maps->FirstChildElement("Map") : nullptr; map;
         map = map->NextSiblingElement("Map")) {
        paths.append(EMapFile::text(map->Attribute("image")));
        for (tinyxml2::XMLElement* sub = map->FirstChildElement("Map"); sub; sub = sub->NextSiblingElement("Map"))
            paths.append(EMapFile::text(sub->Attribute("image")));
    }
    QHash<QString, QPixmap> kept;
    QStringList missing;
    QStringList missingKeys;
    for (const QString& path : std::as_const(paths)) {
        if (path.isEmpty())
            continue;
        const QString key = pictureKey(path);
        if (m_pictures.contains(key))
            kept.insert(key, m_pictures.value(key));
        else if (!missingKeys.contains(key)) {
            missing.append(path);
            missingKeys.append(key);
        }
    }
    m_pictures = kept;
    // Pictures decode on worker threads; the pixmaps are made here.
    std::vector<QImage> images(size_t(missing.size()));
    // The counter hands each index to exactly one thread, and a thread writes only to the slot of
    // its index, so no lock is needed.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int i = next++; i < missing.size(); i = next++)
            images[size_t(i)].load(std::as_const(missing).at(i));
    };
    // The calling thread counts as one worker, hence the loop from 1. With 8 cores and 10 missing
    // pictures there are 4 workers, 3 of them started here; with nothing missing none is started
    // and work() returns at once.
    const int threads = qMin(int(missing.size()), qMax(1, QThread::idealThreadCount() / 2));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    // A picture that failed to decode stays out of the cache, so picture() tries it again when it
    // is asked for.
    for (int i = 0; i < missing.size(); ++i)
        if (!images[size_t(i)].isNull())
            m_pictures.insert(missingKeys[i], QPixmap::fromImage(std::move(images[size_t(i)])));
}

// Replaces the scenes and leaves nothing shown: the caller picks a map afterwards. The old
// document must still exist here, since the scenes being cleared refer to its elements. Null just
// clears the view.
void CEMapView::loadMaps(tinyxml2::XMLElement* maps)
{
    preload(maps);
    clearMaps();
    m_mapsElement = maps;
    for (tinyxml2::XMLElement* map = maps ? maps->FirstChildElement("Map") : nullptr; map;
         map = map->NextSiblingElement())
        setMapScene(map, false);
}

void CEMapView::clearMaps()
{
    setScene(nullptr);
    m_shown = nullptr;
    m_picture = nullptr;
    const QMap<QString, CMapScene*> maps = m_maps;
    m_maps.clear();
    qDeleteAll(maps);
    m_thumbnail->setPixmap(QPixmap());
}

void CEMapView::forget(CMapScene* scene)
{
    if (scene == m_shown) {
        setScene(nullptr);
        m_shown = nullptr;
        m_picture = nullptr;
        m_thumbnail->setPixmap(QPixmap());
    }
    m_maps.remove(scene->mapId());
    // onSceneItemRemove can get here while another scene is still sending its signal, so the
    // deletion waits for the event loop.
    scene->deleteLater();
}

void CEMapView::removeMap(const QString& mapId)
{
    CMapScene* scene = m_maps.value(mapId, nullptr);
    if (!scene)
        return;
    // Sub-maps go first: their elements are children of this map's element and would go with it.
    // Each one is announced on its own, so the owner can drop its tree entry and save.
    for (const QString& sub : scene->subMapIds()) {
        CMapScene* subScene = m_maps.value(sub, nullptr);
        if (!subScene)
            continue;
        subScene->removeMapElement();
        forget(subScene);
        emit itemRemove(sub);
    }
    if (scene == m_shown) {
        setScene(nullptr);
        m_shown = nullptr;
        m_picture = nullptr;
        m_thumbnail->setPixmap(QPixmap());
    }
    scene->removeMapElement();
    forget(scene);
    emit itemRemove(mapId);
}

void CEMapView::onSceneItemRemove(QString id)
{
    // A sub-map's element went with its link icon: its scene must not outlive it.
    if (CMapScene* scene = m_maps.value(id, nullptr)) {
        auto* sender = qobject_cast<CMapScene*>(QObject::sender());
        if (scene != sender)
            forget(scene);
    }
    emit itemRemove(id);
}

void CEMapView::removeItemFromAllMaps(const QString& itemId)
{
    // Removing an item can make onSceneItemRemove forget further scenes while the loop runs. The
    // copy keeps the iteration valid, and the check against m_maps skips scenes forgotten on the
    // way.
    const QMap<QString, CMapScene*> maps = m_maps;
    for (CMapScene* scene : maps)
        if (m_maps.values().contains(scene))
            scene->removeItem(itemId);
}

void CEMapView::updateItemLabel(const QString& itemId, const QString& text)
{
    for (CMapScene* scene : std::as_const(m_maps))
        scene->updateItem(itemId, text);
}

// On false, also when no map is shown, the caller still has to delete the element, as dropEvent
// does.
bool CEMapView::addItemToCurrentMap(tinyxml2::XMLElement* element, int x, int y)
{
    return m_shown && m_shown->addElementItem(element, x, y);
}

void CEMapView::onEdit(bool on)
{
    // The click has already checked the button, so it is set back when there is no map to edit.
    if (!m_shown) {
        m_editButton->setChecked(false);
        m_editButton->setText(tr("Enter the edit mode"));
        return;
    }
    m_editMode = on;
    m_editButton->setChecked(on);
    m_editButton->setText(on ? tr("Cancel the editor") : tr("Enter the edit mode"));
    if (!on)
        emit saveMaps();
    m_shown->setEditMode(on);
}

void CEMapView::onAddMap()
{
    const QString path = CEditMapSources::browsePicture(nullptr);
    if (path.isEmpty())
        return;
    CEditMapSources dialog(nullptr);
    connect(&dialog, &CEditMapSources::addMap, this, &CEMapView::onMapAdded);
    dialog.setPicturePath(path);
    dialog.placeOver(this);
    dialog.exec();
}

void CEMapView::onMapAdded(QString path, QString name)
{
    if (!m_shown)
        return;
    // The click point is in view pixels; the position of a map is kept in scene coordinates.
    emit addMap(m_shown->mapId(), path, name, mapToScene(m_rightClickPos).toPoint());
}

void CEMapView::dragEnterEvent(QDragEnterEvent* event)
{
    QGraphicsView::dragEnterEvent(event);
    event->accept();
}

void CEMapView::dragMoveEvent(QDragMoveEvent* event)
{
    QGraphicsView::dragMoveEvent(event);
    event->accept();
}

void CEMapView::dropEvent(QDropEvent* event)
{
    if (!m_editMode) {
        FancyMessageBox::showMessage(tr("Not edit mode are not allowed to drag and drop the device"));
        return;
    }
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasFormat(QStringLiteral("id")))
        return;
    const QPoint at = mapToScene(event->position().toPoint()).toPoint();
    const QByteArray key = mime->data(QStringLiteral("id"));
    if (key.isEmpty())
        return;
    // A key may lie on one map only: an alarm start stops its search at the first scene that has
    // it.
    for (CMapScene* scene : std::as_const(m_maps))
        if (scene->itemById(QString::fromLatin1(key))) {
            FancyMessageBox::showMessage(tr("Channel has been placed!"));
            return;
        }
    if (!m_shown || !m_shown->mapElement())
        return;
    tinyxml2::XMLDocument* doc = m_shown->mapElement()->GetDocument();
    // A tinyxml2 node belongs to the document that made it, so the camera is created in the
    // document of the shown map and, if refused, freed through it.
    tinyxml2::XMLElement* camera = doc->NewElement("Camera");
    camera->SetAttribute("id", key.constData());
    camera->SetAttribute("type", "1");
    camera->SetAttribute("direction", "0");
    if (!addItemToCurrentMap(camera, at.x(), at.y())) {
        doc->DeleteNode(camera);
    } else {
        emit mapChanged();
        emit addItem(m_shown->mapId(), QString::fromLatin1(key), at);
    }
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void CEMapView::on_emapAlarm(QString id, int kind, int start)
{
    // An end always stops its icon, wherever it is and in any mode, so no
    // icon keeps blinking for an alarm that is over.
    if (!start) {
        for (CMapScene* scene : std::as_const(m_maps))
            if (scene->stopAlarm(id))
                qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("mm:ss")) + QStringLiteral("Alarm miss");
        return;
    }
    // Starts are ignored in edit mode, so the map does not switch while the user is working on it.
    if (m_editMode || kind == -1)
        return;
    CMapScene* target = nullptr;
    // The shown map is preferred. Another map is brought up only when no alarm is active on the
    // shown one; otherwise the start is dropped, not kept for later. If several maps have the id,
    // the first in map id order is taken.
    if (m_shown && m_shown->itemById(id)) {
        target = m_shown;
    } else {
        if (m_shown && m_shown->activeAlarmCount() > 0)
            return;
        for (CMapScene* scene : std::as_const(m_maps))
            if (scene->itemById(id)) {
                target = scene;
                break;
            }
        if (!target)
            return;
        switchMapScene(target, target->itemById(id)->pos());
    }
    target->startAlarm(id);
    qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("mm:ss")) + QStringLiteral("Alarm accept");
    centerOn(target->itemById(id)->pos());
}
