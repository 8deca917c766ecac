// A live view page (functions 2 to 5): the live device tree, the pane grid
// of its block of 64 windows (base 0, 64, 128 or 192) and the tool panel.
// It opens and closes live video in its windows by the stream rule, keeps
// the active window, saves and recalls views and runs the tree's device
// commands.
#pragma once

#include "CDropWidget.h"

class CDeviceTreeWidget;
class CDisplayWidget;
class CSystemState;
class CVToolBtnPanel;
class QToolButton;

class CRealPlayWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CRealPlayWidget(int windowBase, QWidget* parent = nullptr);
    ~CRealPlayWidget() override;

    static const int kSplits[9];

    int windowBase() const { return m_windowBase; }
    int activeWindow() const { return m_activeWindow; }
    // The number of panes the page's display shows.
    int getWindowMode() const;
    void setWindowMode(int panes);
    // The stream to open with: source 1 (menu, stream switch) keeps the
    // request; otherwise "Monitor/AutoStream" may choose by the split.
    int chooseStream(int requested, int source) const;
    // The device command and value of a PTZ panel code; false for the
    // speed code and codes outside the table.
    static bool ptzCommandFor(int code, int param, int* command, int* value);
    CDisplayWidget* display() const { return m_display; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    CVToolBtnPanel* toolPanel() const { return m_panel; }
    CSystemState* systemState() const { return m_state; }

public slots:
    void onRealPlay(long deviceId, int channel, int stream, int source);
    void onStopRealPlay(long deviceId, int channel);
    void onPlayDevice(long deviceId, int stream);
    void onStopDevice(long deviceId);
    void onRebootDevice(long deviceId);
    void onSynDeviceTime(long deviceId);
    void onSyncDeviceTimeByGroup(long groupId);
    void onTalk(long deviceId);
    void onRemoveGroup(long groupId);
    void onPlayView(int viewId);
    void onActiveWnd(int pane);
    void onStopVideo(int window);
    void onPTZControl(int code, int param);
    void onCruiseControl(int code, int cruise, int preset, int stay);
    // Function 0 full screen, 1 Save View, 2 starts the tour or stops it.
    void onTriggerFunction(int function);
    void onViewSaved(const QString& name);
    void onUpdateRecordStatus(long deviceId, int channel, int window, bool recording);
    void onToggleDeviceTree();

signals:
    void emitChangeWindowMode(int panes);
    void emitMaximizeWindow(bool on);
    void emitUpdateTourStatus(bool running);
    void emitSelectDeviceChannel(long deviceId, int channel);
    // Asks the window that holds the page to show another function's page.
    void emitGotoFunctionWidget(int function);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int pageIndex() const { return m_windowBase / 64; }
    void keepActiveInBlock();
    void noteSplit();
    bool mayConfigureDevices();

    int m_windowBase = 0;
    int m_activeWindow = 0;
    int m_ptzSpeed = 5;
    CDeviceTreeWidget* m_tree = nullptr;
    CDisplayWidget* m_display = nullptr;
    CVToolBtnPanel* m_panel = nullptr;
    QToolButton* m_toggle = nullptr;
    CSystemState* m_state = nullptr;
};
