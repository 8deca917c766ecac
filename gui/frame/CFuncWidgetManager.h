// The process-wide owner of the function pages: makes a page on the first
// request for its function id and hands out the same object afterwards;
// decides which right gates a function; keeps the in-use marks of the four
// live pages, the torn-off windows, the LAN search thread, the capture
// result dialog and the tray icon with its menu. GUI thread only.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class CCaptureDialog;
class CSearchDeviceThread;
class QAction;
class QMenu;
class QWidget;

class CFuncWidgetManager : public QObject
{
    Q_OBJECT

public:
    static CFuncWidgetManager* Instance();
    static void UnInstance();
    // The manager when it exists, else null (never creates it).
    static CFuncWidgetManager* existing();

    static constexpr int kLivePages = 4;

    // The page of a function id, made on first request; null for an id
    // without a page. Asking for a live page (2 to 5) marks it in use.
    QWidget* getWidget(int id);
    // The page when it exists already; never makes one.
    QWidget* existingWidget(int id) const;
    bool hasRight(int id);

    bool isLivePageCreated(int index) const;
    void setLivePageInUse(int index, bool inUse);
    void releaseLivePage(int id);
    int takeFreeLivePage(int id);

    bool addDetachedWindow(QWidget* window);
    bool closeDetachedWindows();
    int detachedWindowCount() const { return int(m_windows.size()); }

    CSearchDeviceThread* searchDeviceThread();
    bool startDeviceSearch(int timeoutMs, bool ipv6);

    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* trayMenu() const { return m_menu; }
    QAction* alarmTipAction() const { return m_tipAction; }
    CCaptureDialog* captureDialog() const { return m_capture; }
    // The folder whose pictures a capture may delete (the core's capture
    // folder, canonical).
    QString captureFolder() const;

signals:
    void setAlarmTipWidget();
    void closeAllWidget();
    void activated(QSystemTrayIcon::ActivationReason reason);

public slots:
    void onPictureCaptured(long deviceId, int channel, int result, const QString& path);
    void onShowVideoPicture(int window, QByteArray picture, int width, int height, int format);
    void onSetActionText(const QString& text);

private:
    CFuncWidgetManager();
    ~CFuncWidgetManager() override;

    QWidget* makePage(int id);

    // Watched: a page deleted with its window reads as null and is made anew.
    QMap<int, QPointer<QWidget>> m_pages;
    bool m_liveInUse[kLivePages] = {false, false, false, false};
    QList<QPointer<QWidget>> m_windows;
    CSearchDeviceThread* m_search = nullptr;  // child of the manager
    CCaptureDialog* m_capture = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_tipAction = nullptr;

    static CFuncWidgetManager* s_instance;
};
