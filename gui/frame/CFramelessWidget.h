// A frameless child rectangle the user moves and resizes with the mouse
// inside fixed bounds of its parent (a selection over a picture); edges and
// corners resize, the inside moves, nothing gets smaller than 25 pixels.
#pragma once

#include <QRect>
#include <QWidget>

class QToolButton;

class CFramelessWidget : public QWidget
{
    Q_OBJECT

public:
    enum Edge { Move = 0, Left = 1, Right = 2, Top = 3, Bottom = 4, BottomLeft = 6, BottomRight = 7, TopRight = 8 };

    CFramelessWidget(const QRect& bounds, QWidget* parent, bool withCloseButton);
    ~CFramelessWidget() override;

    QRect bounds() const { return m_bounds; }
    int edge() const { return m_edge; }
    Qt::CursorShape hoverShape() const { return m_hoverShape; }
    QToolButton* closeButton() const { return m_close; }

public slots:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hover(const QPoint& pos);
    void drag(const QPoint& globalPos);

    QRect m_bounds;
    QToolButton* m_close = nullptr;
    bool m_pressed = false;
    Qt::CursorShape m_hoverShape = Qt::ArrowCursor;
    int m_edge = Move;
    QPoint m_pressGlobal;
    QPoint m_pressPos;
    QRect m_pressGeometry;
};

// An icon compiled into the program: ":/Resources/images/<name>", else
// ":/Resources/images/win/<name>", else an empty icon.
class QIcon;
QIcon loadResourceIcon(const QString& name);
