// The "Disk Manager" page (type 36): the partitions of the device's disks
// with role, state, sizes and recorded span, and the actions on one of them
// (role, format, recover, a new division). Each action saves the record with
// its control block; the outcome comes to this page alone.
#pragma once

#include "CConfigPageBase.h"

class QModelIndex;
class QStandardItemModel;
struct STORAGEDEVICEINFO_CONFIG;

namespace Ui {
class CDiskConfig;
}

class CDiskConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDiskConfig(QWidget* parent = nullptr);
    ~CDiskConfig() override;
    Ui::CDiskConfig* form() const { return ui; }
    QStandardItemModel* model() const { return m_diskModel; }
    bool actionPending() const { return m_pending; }

    static QString sizeText(qint64 mb);

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onClickedTableViewDisk(const QModelIndex& index);
    void onClickedBtnReadWriteDisk();
    void onClickedBtnSnapshotDisk();
    void onClickedBtnReadOnlyDisk();
    void onClickedBtnRedundantDisk();
    void onClickedBtnFormatDisk();
    void onClickedBtnRecoverDisk();
    void onClickedBtnPartitionDisk();
    void onUpdateSaveOpertionStorageInfoResult(long deviceId, int channel, int type, int result);

signals:
    void returnToMainPanel();
    void getConfigByRefush(int type, char* buffer, int length);

private:
    bool hasSelection();
    void act(const QString& question, int action, int partitionType);
    void send();
    // Enables the action buttons the record allows, unless a request is out.
    void updateActions();

    Ui::CDiskConfig* ui;
    STORAGEDEVICEINFO_CONFIG* m_storageInfo = nullptr;
    QStandardItemModel* m_diskModel = nullptr;
    int m_selDiskNo = -1;
    int m_selPartition = -1;
    int m_selDiskIndex = -1;
    bool m_valid = false;
    bool m_pending = false;   // a save or a refresh not answered yet
    int m_lastAction = -1;
};
