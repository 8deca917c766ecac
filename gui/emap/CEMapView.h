// The picture area of the map page: one cached scene per map, one shown at
// a time, with pan buttons, zoom slider, thumbnail, edit mode, sub-map menu,
// channel drops and alarm blinking. It changes the map file's elements but
// never saves: it tells the page, which saves.
#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QPixmap>
#include <QMap>
#include <QPoint>

class CMapScene;
class CThumbnail;
class QAction;
class QSlider;
class QToolButton;

namespace tinyxml2 {
class XMLElement;
}

class CEMapView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit CEMapView(bool editMode, QWidget* parent = nullptr);
    ~CEMapView() override;

    void setMapScene(tinyxml2::XMLElement* element, bool show);
    bool switchMapScene(CMapScene* scene, const QPointF& point);
    bool switchMapScene(const QString& mapId, const QPointF& point);
    void loadMaps(tinyxml2::XMLElement* maps);
    void clearMaps();
    void showMap(const QString& mapId);
    void removeMap(const QString& mapId);
    void removeItemFromAllMaps(const QString& itemId);
    void updateItemLabel(const QString& itemId, const QString& text);
    bool addItemToCurrentMap(tinyxml2::XMLElement* element, int x, int y);

    QString shownMapId() const;
    CMapScene* shownScene() const { return m_shown; }
    CMapScene* cachedScene(const QString& mapId) const { return m_maps.value(mapId, nullptr); }
    QMap<QString, CMapScene*> maps() const { return m_maps; }
    QPoint storedCentre() const { return m_centre; }
    double zoomLevel() const { return m_level; }
    bool editMode() const { return m_editMode; }

    QSlider* slider() const { return m_slider; }
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* panButton(const QString& name) const;
    CThumbnail* thumbnail() const { return m_thumbnail; }
    QAction* addMapAction() const { return m_addMapAction; }
    QWidget* controlPanel() const { return m_panel; }

public slots:
    void on_moveCenterUp();
    void on_moveCenterDown();
    void on_moveCenterLeft();
    void on_moveCenterRight();
    void on_zoomLarger();
    void on_zoomSmaller();
    void on_zoomChanged(int level);
    void translateto(QPoint point);
    void onEdit(bool on);
    void onAddMap();
    void onMapAdded(QString path, QString name);
    void on_emapAlarm(QString id, int kind, int start);

signals:
    void mapChanged();
    void itemDoubleClicked(QString);
    void itemRemove(QString);
    void addMap(QString, QString, QString, QPoint);
    void addItem(QString, QString, QPoint);
    // Edit mode left: the document is to be saved.
    void saveMaps();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private slots:
    void onSceneItemRemove(QString id);

private:
    void centreOn(const QPoint& point);
    void showScene(CMapScene* scene, const QPoint& centre);
    void rescaleThumbnail();
    void forget(CMapScene* scene);
    // The map pictures read so far, by path, size and modification time, so
    // that reading the file again decodes no unchanged picture twice.
    static QString pictureKey(const QString& path);
    QPixmap picture(const QString& path);
    void preload(tinyxml2::XMLElement* maps);

    QHash<QString, QPixmap> m_pictures;

    QMap<QString, CMapScene*> m_maps;
    CMapScene* m_shown = nullptr;
    QPixmap* m_picture = nullptr;
    tinyxml2::XMLElement* m_mapsElement = nullptr;
    bool m_editMode = false;
    double m_level = 50;
    QPoint m_centre;
    QPoint m_pressPos;
    QPoint m_rightClickPos;
    QWidget* m_panel = nullptr;
    QSlider* m_slider = nullptr;
    QToolButton* m_editButton = nullptr;
    CThumbnail* m_thumbnail = nullptr;
    QAction* m_addMapAction = nullptr;
};
