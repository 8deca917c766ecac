// The TV wall: a 2000 x 1000 scene on which each decoder of the current
// scheme is a coloured rectangle with its name. In edit mode decoders are
// dropped from the decoder tree and moved or resized through eight handles;
// every change goes straight into the scheme's window entries.
#pragma once

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPointer>

#include <functional>

struct DecoderPreProgram;
struct DecoderWnd;
class QMimeData;

// One resize handle of a decoder item: a black square, its type 0-7 tells
// its place and the edges it moves (top middle, then clockwise).
class EResizeFocus : public QGraphicsRectItem
{
public:
    enum { Type = UserType + 1 };

    EResizeFocus(int handleType, double size, QGraphicsItem* parent);
    int type() const override { return Type; }
    int handleType() const { return m_handleType; }
    // Places the handle on its parent of width w and height h.
    void placeOnParent(double w, double h);
    static Qt::CursorShape cursorOf(int handleType);
    // Which edges a handle moves.
    static bool movesTop(int t) { return t == 0 || t == 1 || t == 7; }
    static bool movesBottom(int t) { return t == 3 || t == 4 || t == 5; }
    static bool movesLeft(int t) { return t == 5 || t == 6 || t == 7; }
    static bool movesRight(int t) { return t == 1 || t == 2 || t == 3; }

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;

private:
    int m_handleType;
    double m_size;
};

class CDecoderItem : public QGraphicsWidget
{
    Q_OBJECT

public:
    enum { Type = UserType + 100 };
    static constexpr QRgb OnlineColor = 0xff3187c2;
    static constexpr QRgb OfflineColor = 0xff7f7f7f;
    static constexpr double WallWidth = 2000;
    static constexpr double WallHeight = 1000;
    static constexpr double MinInner = 20;

    explicit CDecoderItem(QGraphicsItem* parent = nullptr);
    CDecoderItem(const QString& name, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void setWindow(DecoderWnd* window);
    DecoderWnd* window() const { return m_window; }
    void setEditable(bool on) { m_edit = on; }
    bool isEditable() const { return m_edit; }
    void setColor(QRgb color);
    QRgb color() const { return m_color; }
    QString name() const { return m_name; }
    double itemWidth() const { return m_width; }
    double itemHeight() const { return m_height; }
    double handleSize() const { return m_handleSize; }
    const QList<EResizeFocus*>& handles() const { return m_handles; }
    QGraphicsRectItem* band() const { return m_band; }

    void createHandles();
    void setHandlesVisible(bool visible);
    // True when a corner of the band, rounded to integers, leaves the wall.
    static bool isOutsideWall(const QGraphicsRectItem* band);

signals:
    void doubleClicked(long);
    void rightClicked(long);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    void init();
    QRectF innerRect() const;

    double m_width = 100;
    double m_height = 80;
    double m_handleSize = 6;
    int m_resize = 0;
    QList<EResizeFocus*> m_handles;
    EResizeFocus* m_grabbed = nullptr;
    double m_pressX = 0;
    double m_pressY = 0;
    QGraphicsRectItem* m_band = nullptr;
    QString m_name;
    bool m_edit = false;
    DecoderWnd* m_window = nullptr;
    QRgb m_color = OnlineColor;
};

class QTVWallScene : public QGraphicsScene
{
    Q_OBJECT

public:
    explicit QTVWallScene(QObject* parent = nullptr);
    ~QTVWallScene() override;

    // Shows the windows of a scheme; null changes nothing.
    void loadScheme(DecoderPreProgram* scheme);
    // The page has no scheme any more: the wall is emptied and forgets it.
    void forgetScheme();
    DecoderPreProgram* currentScheme() const { return m_scheme; }
    void setEditable(bool on);
    bool isEditable() const { return m_edit; }
    // Removes the decoder's item and every window of it from the scheme.
    bool removeDecoder(long decoderId);
    CDecoderItem* item(long decoderId) const { return m_items.value(decoderId); }
    QList<long> decoderIds() const { return m_items.keys(); }
    // How the wall learns whether a decoder is logged in (the page asks the
    // core); without one every decoder shows online.
    void setOnlineQuery(std::function<bool(long)> query) { m_online = std::move(query); }

    // The items of the standard item-model drag data: each item's role map.
    static QList<QMap<int, QVariant>> decodeItems(const QMimeData* data);
    static const char* kItemMime;

public slots:
    void clear();
    void onDeviceDisconnect(long decoderId);
    void onDeviceConnect(long decoderId);

signals:
    void doubleClicked(long);
    void rightClicked(long);

protected:
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override;
    void dropEvent(QGraphicsSceneDragDropEvent* event) override;

private:
    CDecoderItem* addItemFor(DecoderWnd* window);
    QRgb stateColor(long decoderId) const;

    DecoderPreProgram* m_scheme = nullptr;
    bool m_dragAccepted = false;
    bool m_edit = false;
    QMap<long, CDecoderItem*> m_items;
    QList<QPointer<CDecoderItem>> m_leaving;  // removed, deletion deferred
    std::function<bool(long)> m_online;
};
