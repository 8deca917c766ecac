// The overview in the map view's bottom-right corner: the picture in
// miniature, a green frame for the part the view shows, a red dot per item.
// Clicks ask the view to centre there; a corner button folds it.
#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

class CThumbnail : public QWidget
{
    Q_OBJECT

public:
    explicit CThumbnail(QWidget* parent);

    void reset();
    void setPixmap(const QPixmap& picture);
    void setItems(const QMap<QString, QGraphicsWidget*>& items);
    void setAspect(double ratio);

    // For the view and its tests.
    int thumbWidth() const { return m_width; }
    int thumbHeight() const { return m_height; }
    double zoom() const { return m_zoom; }
    double xScale() const { return m_xScale; }
    double yScale() const { return m_yScale; }
    QPoint offset() const { return m_offset; }
    QList<QPoint> frame() const { return m_frame; }
    QList<QPoint> markers() const { return m_markers; }
    QToolButton* toggleButton() const { return m_button; }
    bool hasPicture() const { return !m_picture.isNull(); }

public slots:
    void updateItems(QMap<QString, QGraphicsWidget*>& items);
    void scaled(double zoom);
    void translate(int x, int y);
    void translate(QPoint point) { translate(point.x(), point.y()); }
    void showHide(bool checked);

signals:
    void translateto(QPoint);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void emitPoint(const QPoint& at);

    int m_width = 200;
    int m_height = 150;
    QPixmap m_picture;
    double m_zoom = 1;
    double m_xScale = 1;
    double m_yScale = 1;
    QPoint m_offset;
    QList<QPoint> m_frame;
    QList<QPoint> m_markers;
    QToolButton* m_button = nullptr;
};
