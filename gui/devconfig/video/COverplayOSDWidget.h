// A draggable label over the overlay page's preview: the channel title
// (kind 0) or the time stamp (kind 1), black on white, kept inside its area.
#pragma once

#include <QRect>
#include <QWidget>

class QLabel;

class COverplayOSDWidget : public QWidget
{
    Q_OBJECT

public:
    COverplayOSDWidget(QWidget* parent, int kind);

    void setArea(int x, int y, int width, int height, const QString& text);
    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    QPoint settled() const { return m_settled; }
    // Fits the width to the text as measured with the widget's own font.
    void fitToText();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_kind;
    QString m_text;
    QRect m_area;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressTopLeft;
    QPoint m_settled;
    int m_fontSize = 9;
    QLabel* m_hidden = nullptr;
};
