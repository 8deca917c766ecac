// The "ARSP" tab: the device's registrations at ARSP servers, one entry per
// server kind; the list's items carry their entry's index (type 17).
#pragma once

#include "CConfigPageBase.h"

namespace Ui {
class CNetARSPConfig;
}

class CNetARSPConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetARSPConfig(QWidget* parent = nullptr);
    ~CNetARSPConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onchangedDDNSType(int row);
    void onstateChanged(int state);

private:
    int entryOfRow(int row) const;
    // Checks the form, then stores it into the entry; false (with the
    // message shown) when the form is refused.
    bool storeForm(int entry);
    void showEntry(int entry);

    Ui::CNetARSPConfig* ui;
    char* m_record = nullptr;
    int m_shownRow = 0;
    bool m_filling = false;
    bool m_connected = false;
};
