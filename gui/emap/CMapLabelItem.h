// The items of a map: a camera (or alarm device) icon with its label, and
// the link icon of a sub-map. Each holds its element of the map file and
// rewrites its position there; the page saves.
#pragma once

#include <QFontMetrics>
#include <QGraphicsWidget>

namespace tinyxml2 {
class XMLElement;
}

class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT

public:
    CMapLabelItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent = nullptr);
    ~CMapLabelItem() override;

    // Shows or hides the close box and allows or forbids dragging; clicks are reported in both
    // modes.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void connectToScene();
    // Deletes the element from the document but leaves the item in its scene; taking it out is the
    // scene's part.
    void removeElement();
    // The element is going with its map: the item no longer touches it.
    void forgetElement() { m_element = nullptr; }
    using QGraphicsWidget::setPos;
    void setPos(qreal x, qreal y) { QGraphicsWidget::setPos(x, y); }

    QString id() const { return m_id; }
    void setId(const QString& id) { m_id = id; }
    int kind() const { return m_kind; }
    QString label() const { return m_label; }
    Qt::GlobalColor textColor() const { return m_textColor; }
    // The timer id doubles as the blink flag, as 0 means no timer.
    bool isBlinking() const { return m_timer != 0; }

    virtual tinyxml2::XMLElement* element() const { return m_element; }
    // When called from the constructor this runs the base version even for a derived item, because
    // the derived part does not exist yet.
    virtual void updateLabel();
    virtual QPoint iconOffset() const;
    virtual QRect labelRect() const;
    virtual QRect closeRect() const;
    virtual void drawIcon(QPainter* painter);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    // The argument is ignored; it lets a signal carrying an int be connected.
    void start(int) { start(); }
    void start();
    void stop(int) { stop(); }
    void stop();

signals:
    void Clicked();
    void Clicked(QString);
    void Clicked(void*);
    void RClicked();
    void RClicked(QString);
    void RClicked(void*);
    void DoubleClicked();
    void DoubleClicked(QString);
    void DoubleClicked(void*);
    // Sent from inside the item's own mouse handler, so a receiver must not delete the item at
    // once.
    void itemRmoved(QString);
    void itemMoved();

protected:
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    int labelWidth() const;

    QString m_id;
    // Picks the icon: 1 for the camera picture, anything else for the alarm one. CMapImageItem
    // draws its own and ignores it.
    int m_kind = 1;
    // Borrowed from the document; null once removed or forgotten, and code using it has to check.
    tinyxml2::XMLElement* m_element = nullptr;
    // Owned, and deleted in the destructor.
    QFontMetrics* m_metrics = nullptr;
    QString m_label;
    bool m_pressed = false;
    bool m_editable = false;
    // Item and cursor position at the press, valid as a pair while m_pressed is set.
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    Qt::GlobalColor m_textColor = Qt::white;
    int m_timer = 0;
    bool m_connected = false;
};

// Its label is set once in the constructor; a later updateLabel() leaves it, since Map matches
// none of the names tested there.
class CMapImageItem : public CMapLabelItem
{
    Q_OBJECT

public:
    CMapImageItem(tinyxml2::XMLElement* element, bool editable, QGraphicsItem* parent = nullptr);
    void drawIcon(QPainter* painter) override;
};
