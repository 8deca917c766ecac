// Owner of every item model of groups, devices, channels, LAN results,
// alarms and upgrade rows. It fills them only from the facade's signals;
// trees and pages read them by kind. Its refresh thread asks the logged-in
// devices for channel names and decoder status twice a minute.
#pragma once

#include "CGlobalLogic.h"
#include "DeviceTreeDefs.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStandardItemModel>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class CMyThread;

class CModelManager : public QObject
{
    Q_OBJECT

public:
    static CModelManager* Instance();
    static void UnInstance();
    static CModelManager* existing();

    static constexpr int kNameBufferSize = 4096;       // 64 names of 64 bytes
    static constexpr int kDecoderBufferSize = 13696;   // 64 records of 214 bytes
    static constexpr int kDecoderRecordSize = 214;
    static constexpr int kDecoderTextOffset = 164;
    static constexpr int kRefreshPauseMs = 30000;

    QStandardItemModel* getModel(int kind) const;
    QStandardItem* findGroupItem(int kind, int groupId) const;
    QStandardItem* findDeviceItem(int kind, long deviceId) const;
    QStandardItem* findChannelItem(int kind, long deviceId, int channel, int nodeKind) const;
    QString channelDisplayName(long deviceId, int channel) const;
    int channelState(long deviceId, int channel) const;
    int requestDecoderStatus(long deviceId);
    int unprocessedAlarmCount() const { return m_unprocessed; }

    void startRefresh();
    void stopRefresh();
    bool isRefreshRunning() const;
    // One pass of the refresh loop's requests (the loop's body; also for checks).
    void refreshOnce();

    // The check logic of the check tree.
    static int childrenCheckState(QStandardItem* item);
    static void setSubtreeChecked(QStandardItem* item, Qt::CheckState state);

    // Texts of the tables, shared with the pages.
    static QString alarmKindText(int kind);
    static QString alarmStateText(int kind, int state);
    static QString deviceTypeText(int type);
    static QString statusText(int status);

signals:
    void getChannelName(long, char*);
    void getDecoderStatus(long, char*);
    void updateUnprocessedAlarmNum(int, int);
    void removeDevice(long);
    // Emitted by the refresh loop after each pass (for watchers of the loop).
    void refreshPassDone();

public slots:
    void onTreeItemChanged(QStandardItem* item);
    void onUpdateChannelName(long deviceId, char* buffer, int count);
    void onUpdateDecoderStatus(long deviceId, char* buffer, int count);
    void onUpdateFishEyeEnable(long deviceId, bool on, int value, int extra);
    void onOutputModeConfigChanged(long deviceId, int channel);
    void onGroupAdded(Kessa_DeviceGroupInfo group);
    void onGroupRemoved(long groupId);
    void onDeviceAdded(Kessa_DeviceInfo device);
    void onDeviceRemoved(Kessa_DeviceInfo device);
    void onUpdateDeviceInfo(Kessa_DeviceInfo device);
    void onDeviceConnected(long deviceId);
    void onDeviceDisconnected(long deviceId);
    void onRealPlayStarted(long deviceId, int channel, int stream);
    void onRealPlayStoped(long deviceId, int channel);
    void onViewProjectAdded(int id, QString name);
    void onStartSearchDevice();
    void onDeviceSearched(Kessa_LanDeviceInfo device, int ipv6);
    void onDeviceStatusChanged(long deviceId, int status);
    void onAlarmInfo(Kessa_LogInfo info);
    void onClearList();
    void onProcessSatusChanged(int row, bool processed);
    void onVideoChannelRecordStatusChannged(long deviceId, int channel, int state);

protected:
    void customEvent(QEvent* event) override;

private:
    CModelManager();
    ~CModelManager() override;

    static void refreshLoop(void* self);
    bool sleepUnlessStopped(int ms);
    bool stopped() const;

    void onTreeCheckChildChanged(QStandardItem* item);
    QStandardItem* makeGroupItem(int kind, const Kessa_DeviceGroupInfo& group) const;
    QStandardItem* makeDeviceItem(int kind, const Kessa_DeviceInfo& device) const;
    QStandardItem* makeChannelItem(int kind, const Kessa_DeviceInfo& device, int channel, bool atConnect) const;
    QList<QStandardItem*> makeChannelItems(int kind, const Kessa_DeviceInfo& device, int count, bool atConnect) const;
    // The connected state of a device item of a tree model: its roles and
    // icon, and the channel rows a connect gives it there.
    static int connectedChannelRows(int kind, const Kessa_DeviceInfo& device);
    void setConnectedRoles(QStandardItem* item, const Kessa_DeviceInfo& device, bool bare) const;
    void makeConnected(int kind, QStandardItem* item, const Kessa_DeviceInfo& device) const;
    // Whether a device item already carries the very channel rows a connect
    // would make it again (nothing ticked, played or marked since).
    bool hasChannelsAsConnectMakes(int kind, QStandardItem* item, const Kessa_DeviceInfo& device, int rows) const;
    // The decoder and source trees' rows of a connected device that has none
    // under its group yet, made connected; returns the rows made.
    QList<QStandardItem*> addConnectedTreeDevices(const Kessa_DeviceInfo& device);
    // Asks for a device's channel names and decoder status once the events
    // already queued have run: the load's request and a login report's for
    // the same device then go to the core as one (see customEvent).
    void requestChannelState(long deviceId);
    void sendChannelStateRequests();
    struct RoleValue {
        int role;
        QVariant value;
    };
    // Writes the roles whose values differ, the model quiet, then tells its
    // views of the item once; returns whether any role changed.
    static bool writeRoles(QStandardItemModel* model, QStandardItem* item, const QList<RoleValue>& roles);
    QList<QStandardItem*> addedDeviceRow(const Kessa_DeviceInfo& device, const QString& group) const;
    static QList<RoleValue> addedDeviceRoles(const Kessa_DeviceInfo& device);
    // The texts of columns 0-4 of an added-device row.
    QStringList addedDeviceTexts(const Kessa_DeviceInfo& device, const QString& group) const;
    QList<QStandardItem*> upgradeRow(const Kessa_DeviceInfo& device, const QString& group) const;
    // A group's name (the default group's word for id 0); false when its
    // record cannot be read.
    bool readGroupName(int groupId, QString* name) const;
    QString groupText(int groupId, bool defaultWhenUnread) const;
    QList<QStandardItem*> lanRow(const Kessa_LanDeviceInfo& device, int ipv6) const;
    QList<QStandardItem*> alarmRow(const Kessa_LogInfo& info, int number) const;
    int tableRowOf(int kind, long deviceId) const;
    void setDisconnectedIcon(QStandardItem* item) const;
    static QString channelText(int channel);
    QIcon icon(const char* name) const;

    // Keeps m_deviceRows of one model in step with its rows.
    void watchDeviceRows(int kind);
    void indexDeviceRows(int kind, const QModelIndex& parent, int first, int last, bool added);
    static bool isTreeKind(int kind) { return kind >= ModelDeviceTree && kind <= ModelAlarmTree; }
    static bool isDeviceTable(int kind) { return kind == ModelAddedDevices || kind == ModelUpgrade; }

    QStandardItemModel* m_models[ModelKindCount] = {};
    // The device items of every tree model (under their group) and of the
    // added-device and upgrade tables (column 0), by device id, kept by the
    // models' own insert, remove and reset signals: a look-up needs no walk
    // over a thousand devices. Plain item pointers, not persistent indexes:
    // a model walks all of its persistent indexes at every row removal, and
    // a connect replaces each device's channel rows.
    QMultiHash<long, QStandardItem*> m_deviceRows[ModelKindCount];
    // The group items of every tree model by group id, kept the same way.
    QMultiHash<int, QStandardItem*> m_groupRows[ModelKindCount];
    int m_unprocessed = 0;
    // Set while the manager tells the views of changes that move no check
    // state (the check tree's own itemChanged would walk each row's siblings).
    bool m_checkLogicQuiet = false;
    bool m_vendorColumn = false;

    // Items of a cleared alarm list, deleted a slice per event-loop pass
    // (see onClearList).
    // (blocks of 64: one large buffer would make the allocator sort out its
    // freed small blocks at once, which is what the slices avoid)
    std::deque<QStandardItem*> m_clearedAlarmItems;
    bool m_clearingScheduled = false;
    void deleteClearedAlarmItems();

    // Channel items kept to be copied, one per channel number, by the kind of
    // item (check box or not, made at add or at connect, vendor); made again
    // when the channel word's translation or the skin's icon changed.
    struct ChannelPrototypes {
        QString word;
        qint64 iconKey = 0;
        QList<QStandardItem*> items;
    };
    mutable QHash<quint64, ChannelPrototypes> m_channelPrototypes;

    // Devices whose channel state is to be asked for, in the order asked.
    QList<long> m_stateRequests;
    QSet<long> m_stateRequested;

    CMyThread* m_thread = nullptr;
    mutable std::mutex m_stopLock;
    std::condition_variable m_stopWake;
    bool m_stop = false;

    static CModelManager* s_instance;
};
