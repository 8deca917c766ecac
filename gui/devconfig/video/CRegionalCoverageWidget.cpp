/*
 * Paints an opaque white rectangle. Its corner points are inclusive, as QRect takes them: left 10
 * and right 19 give a width of 10.
 */
#include "CRegionalCoverageWidget.h"

#include <QPainter>
#include <QPalette>

CRegionalCoverageWidget::CRegionalCoverageWidget(int left, int top, int right, int bottom, QWidget* parent)
    : CFramelessWidget(QRect(QPoint(left, top), QPoint(right, bottom)), parent, true)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

void CRegionalCoverageWidget::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::white);
}
