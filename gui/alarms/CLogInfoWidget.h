// The log page (function 9): the client's own operation log and a device's
// log in two tabs. The page keeps the list of logged-in devices that the
// device tab offers, rebuilt on every show and every tab change.
#pragma once

#include "CDropWidget.h"

#include <QMap>
#include <QString>

class CLogInfoClient;
class CLogInfoDevice;
class QTabWidget;

class CLogInfoWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CLogInfoWidget(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CLogInfoClient* clientTab() const { return m_client; }
    CLogInfoDevice* deviceTab() const { return m_device; }

signals:
    // 0 just before the device list is refilled, 1 just after.
    void updateDevicesInfo(int phase);

public slots:
    void ontabShowChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshDevices();

    QTabWidget* m_tabs = nullptr;
    CLogInfoClient* m_client = nullptr;
    CLogInfoDevice* m_device = nullptr;
    QMap<int, QString> m_devices;  // logged-in devices at the last refresh, by id
};
