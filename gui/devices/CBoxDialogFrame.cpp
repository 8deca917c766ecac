/*
 * An event filter dresses a dialog without a subclass: install() hooks one object onto the dialog,
 * and eventFilter() answers its paints with paintTitle(), its resizes with applyShape() and a left
 * press on bare background with a system move. The filter returns false throughout, so the dialog
 * still handles these events itself. Sizes and colours are fetched anew on each call and none are
 * kept here.
 */
#include "CBoxDialogFrame.h"

#include "CMainIni.h"
#include "Skin.h"

#include <QBitmap>
#include <QDialog>
#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWindow>

CBoxDialogFrame::CBoxDialogFrame(QDialog* dialog)
    : QObject(dialog)
    , m_dialog(dialog)
{
}

CBoxDialogFrame* CBoxDialogFrame::install(QDialog* dialog, bool contextHelp)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    if (!contextHelp)
        flags &= ~Qt::WindowContextHelpButtonHint;
    // Qt hides a visible widget when its window flags change, so install() belongs before the
    // first show, as in a dialog's constructor.
    dialog->setWindowFlags(flags);
    auto* frame = new CBoxDialogFrame(dialog);
    dialog->installEventFilter(frame);
    return frame;
}

void CBoxDialogFrame::paintTitle(QWidget* w)
{
    const int h = CMainIni::getBoxDialogTitleHeight();
    QPainter p(w);
    QLinearGradient band(0, 0, 0, 65);
    band.setColorAt(0, skinColor(BoxDialogTitleBackBegin));
    band.setColorAt(1, skinColor(BoxDialogTitleBackEnd));
    // A QRect made from two points includes both, so on a dialog 300 pixels wide the band covers x
    // 1 to 298 and leaves one pixel free on each side.
    p.fillRect(QRect(QPoint(1, 1), QPoint(w->width() - 2, h)), band);
    p.setOpacity(0.6);
    p.fillRect(QRect(QPoint(1, h), QPoint(w->width() - 2, h + 2)), skinColor(BoxDialogTitlePartBack));
    p.setOpacity(1);
    QFont font = w->font();
    font.setPointSize(CMainIni::getBoxDialogTitleTextFontSize());
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(skinColor(BoxDialogTitleText));
    p.drawText(QRect(QPoint(1, 1), QPoint(w->width() - 2, h)), Qt::AlignCenter, w->windowTitle());
}

void CBoxDialogFrame::applyShape(QWidget* w)
{
    const int r = CMainIni::getBoxDialogTitleArcR();
    QBitmap mask(w->size());
    // Bits left at color0 are cut out of the window, so only the rounded rectangle painted below
    // stays visible.
    mask.fill(Qt::color0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    p.drawRoundedRect(QRect(QPoint(0, 0), w->size()), r, r);
    p.end();
    w->setMask(mask);
}

bool CBoxDialogFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_dialog)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        paintTitle(m_dialog);
        break;
    case QEvent::Resize:
        applyShape(m_dialog);
        break;
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // An empty spot is the caption: the window system moves the dialog.
        if (e->button() == Qt::LeftButton && !m_dialog->childAt(e->position().toPoint()) && m_dialog->windowHandle())
            m_dialog->windowHandle()->startSystemMove();
        break;
    }
    default:
        break;
    }
    return false;
}
