// The "TCP/IP" tab: the wired interface's addresses, the service ports, high
// speed download and the transmission policy (type 2, NET_CONFIG_INFO).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetTCPIPConfig;
}

class CNetTCPIPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetTCPIPConfig(QWidget* parent = nullptr);
    ~CNetTCPIPConfig() override;

    // The port check of the network record (also run by the RTSP page): the
    // message of the first clash, empty when the ports may be saved.
    static QString portConflict(int tcp, int http, int rtsp, int onvif, bool onvifOffered);
    static QString portConflict(const char* record);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onEnableDHCP(int state);
    void onTCPPortChanged(const QString& text);
    void onHttpPortChanged(const QString& text);
    void onOnvifPortChanged(const QString& text);

private:
    Ui::CNetTCPIPConfig* ui;
    char* m_record = nullptr;
};
