// The record plan page (function 44): the front end of the tray program
// Calendo. A header with Calendo's run status and the run/stop button, and
// four tabs (plan channels, disks, weekly periods, version). A poller
// thread reads "Calendo/RunStatus" every 50 ms; while Calendo runs the tabs
// are locked, so nothing changes under a running recorder.
#pragma once

#include <QWidget>

#include <atomic>

class CCalendoDeviceSetWidget;
class CCalendoDiskSetWidget;
class CCalendoTimeSetWidget;
class CCalendoVersionWidget;
class CMyThread;
class QLabel;
class QTabWidget;
class QToolButton;

class CCalendoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CCalendoWidget(QWidget* parent = nullptr);
    ~CCalendoWidget() override;

    QTabWidget* tabs() const { return m_tabs; }
    CCalendoDeviceSetWidget* deviceSetTab() const { return m_deviceSetTab; }
    CCalendoDiskSetWidget* diskSetTab() const { return m_diskSetTab; }
    CCalendoTimeSetWidget* timeSetTab() const { return m_timeSetTab; }
    CCalendoVersionWidget* versionTab() const { return m_versionTab; }
    QToolButton* runButton() const { return m_runButton; }
    QLabel* runLabel() const { return m_runLabel; }
    QLabel* accountNote() const { return m_accountNote; }
    QLabel* diskNote() const { return m_diskNote; }
    bool running() const { return m_running; }

    // The program the button starts (tests point it elsewhere).
    static QString calendoProgram();
    static void setCalendoProgram(const QString& path);

signals:
    void setRunText(QString);
    void setRunStatusStyle(bool);
    void setRecordStatus(int, int);

public slots:
    void onSetRunStatus();
    void onSetRunStatusStyle(bool on);
    void onSetWidgetEnableAndVisible(bool locked);
    void onSetRecordStatus(int unused, int status);

private:
    static void pollRunStatus(void* object);
    void applyButtonStyle(bool on);
    void startCalendo();

    QTabWidget* m_tabs = nullptr;
    CCalendoDeviceSetWidget* m_deviceSetTab = nullptr;
    CCalendoDiskSetWidget* m_diskSetTab = nullptr;
    CCalendoTimeSetWidget* m_timeSetTab = nullptr;
    CCalendoVersionWidget* m_versionTab = nullptr;
    QToolButton* m_runButton = nullptr;
    QLabel* m_runLabel = nullptr;
    QLabel* m_accountNote = nullptr;
    QLabel* m_diskNote = nullptr;
    bool m_running = false;
    CMyThread* m_poller = nullptr;
    std::atomic<bool> m_stopRequested{false};
    QString m_configPath;
};
