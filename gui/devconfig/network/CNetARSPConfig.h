// The "ARSP" tab: the device's registrations at ARSP servers, one entry per
// server kind; the list's items carry their entry's index (type 17).
#pragma once

#include "CConfigPageBase.h"

#include <memory>

class EntryKindList;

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
    // Checks the form, then stores it into the entry; false (with the
    // message shown) when the form is refused.
    bool storeForm(int entry);
    void showEntry(int entry);

    Ui::CNetARSPConfig* ui;
    char* m_record = nullptr;
    std::unique_ptr<EntryKindList> m_kinds;
};
