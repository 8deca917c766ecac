// Page 6, "Device Manage": LAN search results on the left, stored devices
// on the right; search, add, edit, rename, remove devices, add groups and
// change a device's address. Every change goes through the facade; the two
// tables belong to the device model.
#pragma once

#include "CDropWidget.h"

#include <QAbstractItemDelegate>
#include <QList>
#include <QModelIndex>

namespace Ui {
class DeviceManagerWidget;
}

class CAddGroupDlg;
class CDeviceEditDlg;
class CItemCBGroupDelegate;
class CItemDeviceNameDelegate;
class CItemModifyIPDelegate;
class CModifyDeviceIP;
class FreezeTableWidget;
class CSearchDeviceThread;
class QButtonGroup;
class QCheckBox;
class QTimer;

class CDeviceManagerWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CDeviceManagerWidget(QWidget* parent = nullptr);
    ~CDeviceManagerWidget() override;

    Ui::DeviceManagerWidget* form() const { return ui; }
    CDeviceEditDlg* editDialog() const { return m_editDlg; }
    CModifyDeviceIP* modifyDialog() const { return m_modifyDlg; }
    QCheckBox* lanSelectAll() const { return m_lanAll; }
    QCheckBox* addedSelectAll() const { return m_addedAll; }
    QButtonGroup* editButtons() const { return m_editGroup; }
    QButtonGroup* modifyButtons() const { return m_modifyGroup; }
    // The add-group dialog while it runs (for watchers), else null.
    CAddGroupDlg* addGroupDialog() const { return m_addGroupDlg; }

    // The search thread of the page manager.
    static CSearchDeviceThread* searchThread();
    static void startSearch(int timeoutMs, bool ipv6);

signals:
    // Emitted when a modal dialog of the page is about to run (for watchers).
    void dialogOpening(QDialog*);

public slots:
    void onSearchDevice();
    void onIPV6Search();
    void onSearchDeviceEnded();
    void onEnableSearchShowAddedDevices(int state);
    void onAddSearchedDevice();
    void onRemoveDevice();
    void onAddManual();
    void onAddGroup();
    void onDeviceInfo(int id);
    void onModifyIP(int id);
    void onSelectAllSearchDevices(int state);
    void onSelectAllExistDevices(int state);
    void onDeviceRowAdded(const QModelIndex& parent, int first, int last);
    void onCloseEditDeviceName(QWidget* editor, QAbstractItemDelegate::EndEditHint hint);
    void onIPSaved(int row, QString address, int port, QString mask, QString gateway);
    void onEnableAutoModDeviceIP(int state);
    void onClickedExistingDevicesTable(const QModelIndex& index);
    void onClickedsearchedDevicesTable(const QModelIndex& index);
    void onRemoveDeviceGroupBtn(long deviceId);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRowButtons(int row, int size, int cloudSize);
    bool isCloudOperator() const;
    int lanGroupColumn() const;
    void restoreName(long deviceId, const QString& name);
    QString userSettingsPath() const;
    // Each column takes what its texts need (never less than its own width)
    // and the name column the width the table has beyond them (never less
    // than its own), so that a wide page shows whole names.
    static void widenNameColumn(FreezeTableWidget* table, int nameWidth, int lastWidth, const QList<int>& widths);
    void fitColumns();

    Ui::DeviceManagerWidget* ui;
    QButtonGroup* m_editGroup = nullptr;
    QButtonGroup* m_modifyGroup = nullptr;
    CDeviceEditDlg* m_editDlg = nullptr;
    CModifyDeviceIP* m_modifyDlg = nullptr;
    CAddGroupDlg* m_addGroupDlg = nullptr;
    CItemDeviceNameDelegate* m_nameDelegate = nullptr;
    CItemCBGroupDelegate* m_groupDelegate = nullptr;
    CItemModifyIPDelegate* m_ipDelegate = nullptr;
    QCheckBox* m_lanAll = nullptr;
    QCheckBox* m_addedAll = nullptr;
    QList<int> m_addedWidths;   // the columns' own widths
    QList<int> m_lanWidths;
    QTimer* m_fitTimer = nullptr;
};
