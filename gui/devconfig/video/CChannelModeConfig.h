// The channel mode page (function 37, type 71, device level): the
// recorder's modes as rows, a column per resolution any mode uses; one
// row is chosen like a radio button and saved.
#pragma once

#include "CConfigPageBase.h"

#include <QModelIndex>

class QStandardItemModel;

namespace Ui {
class CChannelModeConfig;
}

class CChannelModeConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CChannelModeConfig(QWidget* parent = nullptr);
    ~CChannelModeConfig() override;

    QStandardItemModel* model() const { return m_model; }
    QStringList headers() const { return m_headers; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onClickedDevicesTable(const QModelIndex& index);
    void onOK();
    void onApply();

signals:
    void returnToMainPanel();

private:
    void showPlayback(int mode);

    Ui::CChannelModeConfig* ui;
    QStandardItemModel* m_model = nullptr;
    QStringList m_headers;
    char* m_record = nullptr;
    int m_modes = 0;
};
