// The device panel most pages embed: a "Devices" header, the device tree, a
// "View" header and the list of view projects. It relays the tree's signals
// and collects checked channels from the check tree.
#pragma once

#include "DeviceTreeDefs.h"

#include <QFrame>
#include <QListView>
#include <QModelIndex>

class CDeviceTree;
class QAction;
class QMenu;
class QSignalMapper;
class QToolButton;

class CMyListView : public QListView
{
    Q_OBJECT

public:
    explicit CMyListView(QWidget* parent = nullptr);
    ~CMyListView() override;

signals:
    void rightClicked(QModelIndex);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class CDeviceTreeWidget : public QFrame
{
    Q_OBJECT

public:
    CDeviceTreeWidget(QWidget* parent, int treeType);
    ~CDeviceTreeWidget() override;

    QList<DeviceChannelPair> getCheckedChannels() const;
    void selectDevice(long deviceId);

    CDeviceTree* tree() const { return m_tree; }
    CMyListView* viewList() const { return m_list; }
    QToolButton* devicesButton() const { return m_devicesButton; }
    QToolButton* viewButton() const { return m_viewButton; }
    QAction* removeViewAction() const { return m_removeAction; }
    int treeType() const { return m_treeType; }

signals:
    void realPlay(long, int, int, int);
    void stopRealPlay(long, int);
    void playDevice(long, int);
    void stopDevice(long);
    void rebootDevice(long);
    void synDeviceTime(long);
    void removeGroup(long);
    void talk(long);
    void syncDeviceTimeByGroup(long);
    void addDeviceToCalendo(long, int, QString);
    void channelClicked(long, int);
    void clearSourcetable();
    void dragStart(long, int, int);
    void channelSelected(long, int);
    void changedChannelCheck(long, int);
    void noticeHasSelectedChannels(bool);
    void doubleClickedView(int);
    // Emitted when the view list's menu is about to open (for watchers).
    void viewMenuAboutToShow(QMenu*);

public slots:
    void onSelectDeviceChannel(long deviceId, int channel);
    void onGetSelectedChannels();
    void onChangedCheck(const QModelIndex& index);
    void onViewRowDoubleClicked(const QModelIndex& index);
    void onViewRowClicked(const QModelIndex& index);
    void onViewRightClicked(const QModelIndex& index);
    void onViewCommand(int command);
    void onChangeDeviceTreeStatue(int);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The check tree's checked channels; a checked group counts all its devices.
    QList<DeviceChannelPair> checkedChannels(bool groupCounts) const;
    void report(const QList<DeviceChannelPair>& pairs, bool asCheckChange);

    int m_treeType = 0;
    QToolButton* m_devicesButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    CDeviceTree* m_tree = nullptr;
    CMyListView* m_list = nullptr;
    QAction* m_removeAction = nullptr;
    QSignalMapper* m_mapper = nullptr;
    QPersistentModelIndex m_viewIndex;
};
