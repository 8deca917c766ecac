/*
 * Runs one acceptance test at the enter, move and drop stages of a drag, so the answer stays the
 * same throughout.
 */
#include "CDropWidget.h"

#include <QDragEnterEvent>
#include <QMimeData>

CDropWidget::CDropWidget(QWidget* parent) : QWidget(parent)
{
    setAcceptDrops(true);
}

bool CDropWidget::acceptsDrag(const QWidget* self, const QObject* source, const QMimeData* data)
{
    // The source is null for a drag from another program; testing it keeps a null source from
    // matching a null self.
    if (qobject_cast<const CDropWidget*>(source) == self && source)
        return false;
    if (!data)
        return false;
    // A missing "id" format yields empty data and so passes.
    return data->data(QStringLiteral("id")).isEmpty()
        && !data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"));
}

void CDropWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDrag(this, event->source(), event->mimeData()))
        event->accept();
}

void CDropWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptsDrag(this, event->source(), event->mimeData()))
        event->accept();
}

void CDropWidget::dropEvent(QDropEvent* event)
{
    if (acceptsDrag(this, event->source(), event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
}
