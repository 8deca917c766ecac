// The "IPFiliter" tab: the address filter and its banned and trusted lists
// of 64 addresses each (type 13). Edits go to a working copy that a save
// commits.
#pragma once

#include "CConfigPageBase.h"

#include <QHostAddress>
#include <QList>

#include <functional>
#include <vector>

class QStandardItemModel;

namespace Ui {
class CNetIPFiliter;
}

class CNetIPFiliter : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetIPFiliter(QWidget* parent = nullptr);
    ~CNetIPFiliter() override;

    // The host's own addresses; tests replace it (a name lookup on the GUI
    // thread could hang, so the interfaces are asked).
    static std::function<QList<QHostAddress>()>& hostAddresses();
    QStandardItemModel* model() const { return m_model; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onstateChanged(int state);
    void onCurrentChangedIndexRestrictType(int index);
    void onAddIPAddress();
    void onDeleteIPAddress();

private:
    uint8_t (*list(int index))[4];
    void fillTable(int index);
    void appendRow(quint32 hostOrder);
    void rewriteList(int index);
    void setListControlsEnabled(bool on);

    Ui::CNetIPFiliter* ui;
    char* m_record = nullptr;
    std::vector<char> m_work;
    QStandardItemModel* m_model = nullptr;
    bool m_connected = false;
};
