/*
 * Draws a small copy of a map picture and converts between picture coordinates and its own.
 * setPixmap fixes the two scale factors that markers, frame offset and click positions use, so it
 * has to run before setItems and translate, and setAspect before it. scaled sets the frame's size
 * and translate then places it around a centre point; clicks go the other way, out through
 * translateto.
 */
#include "CThumbnail.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

CThumbnail::CThumbnail(QWidget* parent)
    : QWidget(parent)
{
    reset();
}

// Runs again for a null picture, hence the check that creates the button only once. setChecked
// does not emit clicked, so showHide is not called and the folded size is set here directly.
void CThumbnail::reset()
{
    setFixedSize(15, 15);
    m_zoom = 1;
    m_xScale = 1;
    m_yScale = 1;
    m_width = 200;
    m_height = 150;
    m_frame = {QPoint(0, 0), QPoint(200, 0), QPoint(200, 150), QPoint(0, 150)};
    m_offset = QPoint(0, 0);
    m_markers.clear();
    if (!m_button) {
        m_button = new QToolButton(this);
        m_button->setCheckable(true);
        m_button->setFixedSize(15, 15);
        m_button->setStyleSheet(QStringLiteral("QToolButton{border:0px;background-image:url(:/images/topleft.png)}"
                                               "QToolButton:checked{background-image:url(:/images/bottomright.png)}"));
        connect(m_button, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
    m_button->setChecked(false);
}

void CThumbnail::setPixmap(const QPixmap& picture)
{
    if (picture.isNull()) {
        m_picture = QPixmap();
        reset();
        return;
    }
    m_picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_xScale = double(m_width) / picture.width();
    m_yScale = double(m_height) / picture.height();
}

void CThumbnail::setItems(const QMap<QString, QGraphicsWidget*>& items)
{
    m_markers.clear();
    for (QGraphicsWidget* item : items) {
        if (!item)
            continue;
        const QPoint at = item->pos().toPoint();
        m_markers.append(QPoint(int(at.x() * m_xScale), int(at.y() * m_yScale)));
    }
}

void CThumbnail::updateItems(QMap<QString, QGraphicsWidget*>& items)
{
    setItems(items);
    update();
}

void CThumbnail::setAspect(double ratio)
{
    m_height = int(m_width * ratio);
}

void CThumbnail::scaled(double zoom)
{
    if (m_picture.isNull())
        return;
    m_zoom = zoom;
    if (zoom < 1) {
        m_frame = {QPoint(0, 0), QPoint(m_width, 0), QPoint(m_width, m_height), QPoint(0, m_height)};
        return;
    }
    const int fw = int(m_width / zoom);
    const int fh = int(m_height / zoom);
    m_frame = {QPoint(0, 0), QPoint(fw, 0), QPoint(fw, fh), QPoint(0, fh)};
}

void CThumbnail::translate(int x, int y)
{
    if (m_zoom < 1 || m_picture.isNull()) {
        m_offset = QPoint(0, 0);
        return;
    }
    // x and y become the frame's centre. With scales of 0.1 and a 100 x 75 frame, (1000, 750)
    // gives the offset (50, 38), as 75 / 2 is cut to 37. The frame is that of the last scaled
    // call.
    const int fw = m_frame[2].x();
    const int fh = m_frame[2].y();
    m_offset = QPoint(int(x * m_xScale - fw / 2), int(y * m_yScale - fh / 2));
}

void CThumbnail::showHide(bool checked)
{
    if (checked) {
        // One more than the picture, so the frame's right and bottom lines, drawn at m_width and
        // m_height, are not clipped.
        setFixedSize(m_width + 1, m_height + 1);
    } else {
        setFixedSize(15, 15);
        hide();
        show();
    }
}

void CThumbnail::emitPoint(const QPoint& at)
{
    emit translateto(QPoint(int(at.x() / m_xScale), int(at.y() / m_yScale)));
}

void CThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emitPoint(event->position().toPoint());
}

void CThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        emitPoint(event->position().toPoint());
}

void CThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.save();
    if (!m_picture.isNull())
        p.drawPixmap(QRect(0, 0, m_width, m_height), m_picture);
    p.translate(m_offset);
    p.setPen(Qt::green);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygon(QList<QPoint>(m_frame)), Qt::OddEvenFill);
    // Back to unshifted coordinates: the offset is for the frame alone, the markers are already in
    // thumbnail coordinates.
    p.restore();
    p.setPen(QPen(Qt::red, 3));
    for (const QPoint& m : std::as_const(m_markers))
        p.drawEllipse(m, 3, 3);
}

// Folding and unfolding change the size, so the bottom-right corner is anchored again here. For a
// scroll area the viewport is measured, which leaves out the scroll bars.
void CThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QWidget* host = parentWidget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(host))
        host = area->viewport();
    if (host)
        move(host->width() - width(), host->height() - height());
}
