// The "DDNS" tab: one entry per DDNS kind the device offers (type 8), and
// the Tandro registration: "APPly" registers or removes the domain (type 10)
// and then reads the status (type 9).
#pragma once

#include "CConfigPageBase.h"

#include <deque>
#include <vector>

namespace Ui {
class CNETDDNSConfig;
}

class CNetDDNSConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetDDNSConfig(QWidget* parent = nullptr);
    ~CNetDDNSConfig() override;

    // The domain suffix of the Tandro service shown beside the domain.
    static QString tandroSuffix();
    // A domain the service takes: 3-16 bytes of a-z and 0-9.
    static bool validDomain(const QString& domain);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onSelectDDNS(int row);
    void onCheckEnabledChanged(int state);
    void onBtnApply();
    void onUpdateConfigByType(long deviceId, int channel, int type, char* data, int result);

private:
    int entryOfRow(int row) const;
    void setRegistrationVisible(bool on);

    Ui::CNETDDNSConfig* ui;
    char* m_record = nullptr;
    long m_deviceId = 0;
    int m_channel = 0;
    QString m_domain;
    // The status block the core writes; copied into the record on the answer.
    char* m_status = nullptr;
    bool m_statusPending = false;
    // Registration records the core reads until it answers.
    std::deque<std::vector<char>> m_registrations;
    long m_registeringDevice = 0;
};
