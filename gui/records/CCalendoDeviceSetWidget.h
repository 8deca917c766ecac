// The "Device Set" tab: the channels Calendo records (at most 36), one card
// each, added from the tab's own device tree by double-click or by drag and
// removed by a card's delete button. Every change goes into the core's
// record-plan store at once; the cards keep slots 1..n in card order.
#pragma once

#include "KessaClient.h"

#include <QList>
#include <QWidget>

class CCalendoDeviceSetItem;
class CDeviceTreeWidget;
class CScrollArea;
class QGridLayout;

class CCalendoDeviceSetWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxChannels = 36;

    explicit CCalendoDeviceSetWidget(QWidget* parent = nullptr);

    int buildPlanRecord(int slot, long deviceId, int channel, const QString& channelName,
                        Kessa_CalendoDeviceInfo* out);
    bool hasChannel(long deviceId, int channel) const;
    void syncItems(const Kessa_CalendoDeviceInfo* records, int count);
    void updateItemListLayout();

    CDeviceTreeWidget* deviceTree() const { return m_deviceTree; }
    CScrollArea* scrollArea() const { return m_scrollArea; }
    QWidget* cardPanel() const { return m_cardPanel; }
    const QList<CCalendoDeviceSetItem*>& items() const { return m_items; }
    int columns() const { return m_columns; }

public slots:
    void onAddDeviceToCalendo(long deviceId, int channel, QString text);
    void onRemoveDevice(long deviceId, int channel, long card);
    void onBtnSave();
    void onDragStart(long deviceId, int channel, int treeType);
    void onAddDevicePlanByDrag(long deviceId, int channel);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The lowest slot that no stored plan channel holds (0 when all are taken).
    int freeSlot() const;

    CDeviceTreeWidget* m_deviceTree = nullptr;
    CScrollArea* m_scrollArea = nullptr;
    QWidget* m_cardPanel = nullptr;
    QGridLayout* m_cardGrid = nullptr;
    QList<CCalendoDeviceSetItem*> m_items;
    QList<CCalendoDeviceSetItem*> m_fillers;
    int m_columns = 4;
};

// A device record prepared before it is read: empty texts but the default
// user name, port 34567, device type 2, one holder.
void initDeviceInfo(Kessa_DeviceInfo* device);
