// The tree of groups, devices and channels of one tree type: it turns the
// view's clicks, checks, double clicks and menu choices into the signals the
// embedding page connects to.
#pragma once

#include "DeviceTreeDefs.h"

#include <QFrame>
#include <QModelIndex>

class CDeviceTreeView;
class QAction;
class QMenu;
class QStandardItem;

class CDeviceTree : public QFrame
{
    Q_OBJECT

public:
    CDeviceTree(QWidget* parent, int treeType);
    ~CDeviceTree() override;

    CDeviceTreeView* view() const { return m_view; }
    int treeType() const { return m_treeType; }
    QModelIndex currentIndex() const { return m_current; }
    void selectDevice(long deviceId);
    void selectItem(QStandardItem* item);
    // The context menu last opened (for watchers); null before the first.
    QMenu* lastMenu() const { return m_lastMenu; }

signals:
    void realPlay(long, int, int, int);
    void stopRealPlay(long, int);
    void playDevice(long, int);
    void stopDevice(long);
    void rebootDevice(long);
    void synDeviceTime(long);
    void removeGroup(long);
    void talk(long);
    void config(long);
    void syncDeviceTimeByGroup(long);
    void addDeviceToCalendo(long, int, QString);
    void channelClicked(long, int);
    void GetRecordDevice(long, int);
    void GetRecordLocal(long, int);
    void clearSourcetable();
    void changedCheck(QModelIndex);
    void dragStart(long, int, int);
    // Emitted when a context menu is about to open (for watchers).
    void menuAboutToShow(QMenu*);

public slots:
    void onDeviceOperation(int operation, long deviceId, int channel, int source);
    void onDoubleClicked(const QModelIndex& index);
    void onLeftClicked(const QModelIndex& index);
    void onRightClicked(const QModelIndex& index);
    void onCheckChanged(const QModelIndex& index);
    void onCommand(QAction* action);
    void onRowsInsert(const QModelIndex& parent, int first, int last);

private:
    int m_treeType = 0;
    CDeviceTreeView* m_view = nullptr;
    QModelIndex m_current;
    QMenu* m_lastMenu = nullptr;
};
