// The drop target of the record plan's cards: takes a dragged tree item
// in the "recordChannel_id" format ("<device id>_<channel>").
#pragma once

#include <QScrollArea>

class CScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit CScrollArea(QWidget* parent);

    static constexpr const char* kMimeType = "recordChannel_id";
    // Device id and channel of a drop text; false for any other text.
    static bool parseDropText(const QByteArray& text, long* deviceId, int* channel);

signals:
    void addDevicePlanByDrag(long, int);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
