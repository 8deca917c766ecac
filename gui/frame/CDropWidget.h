// Base of the pages a dragged main-window tab may be dropped on: such a tab
// is taken (Move); drags from item views, drags that carry an "id" and
// drags that start on this very widget are refused.
#pragma once

#include <QWidget>

class QDropEvent;

class CDropWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDropWidget(QWidget* parent = nullptr);

    static bool acceptsDrag(const QWidget* self, const QObject* source, const class QMimeData* data);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
