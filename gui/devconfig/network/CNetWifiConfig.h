// The "Wifi" tab: the device's wireless client (type 21) and the networks it
// sees (type 22), one of which can be taken over into the form.
#pragma once

#include "CConfigPageBase.h"
#include "KessaConfigRecords.h"

#include <QModelIndex>

#include <optional>

class QStandardItemModel;

namespace Ui {
class CNetWifiConfig;
}

class CNetWifiConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetWifiConfig(QWidget* parent = nullptr);
    ~CNetWifiConfig() override;

    // The text shown for a signal level.
    static QString levelText(int level);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChangedWifi(int state);
    void onstateChangedDHCP(int state);
    void onIndexChangedKeyType(int index);
    void onbtnSearch();
    void ongetSeviceWifiDevices(char* list);
    void onClickedRow(QModelIndex index);
    // A failed search (type 22) ends it, with nothing shown.
    void onNotifyUpdateResult(int type, int result) override;

signals:
    void emitSearchWifiDevices(char* buffer);

private:
    void applyEnableRules();
    void clearList();
    void setKeyTypeShown(bool shown);

    Ui::CNetWifiConfig* ui;
    QStandardItemModel* m_model = nullptr;
    char* m_record = nullptr;
    // The core writes a search result here (through the window), freed with the page.
    char* m_list = nullptr;
    std::optional<SDK_NetWifiDevice> m_selected;
    int m_lastKeyType = 1;
    bool m_valid = false;
    bool m_searching = false;
};
