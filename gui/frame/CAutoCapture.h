// Automatic snapshots: while the setting is on, every live pane that shows a
// channel is captured at a fixed interval into
// "<capture folder>/<device name>_<channel + 1>/<yyyyMMddhhmmsszzz>.bmp".
// GUI thread only (the timer fires there; captures are requests that return
// at once).
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class CAutoCapture : public QObject
{
    Q_OBJECT

public:
    static CAutoCapture* Instance();
    static void UnInstance();

    // The device name as one folder name: no "/", "\", control characters
    // or leading dots, so the picture stays inside the capture folder.
    static QString safeDeviceName(const QString& name);
    static QString picturePath(const QString& captureFolder, const QString& deviceName, int channel,
                               const QDateTime& when);

    bool isRunning() const { return m_timerId != -1; }

public slots:
    // Stops a running timer; with enable, starts one of seconds x 1000 ms.
    void onAutoCapture(bool enable, int seconds);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    CAutoCapture() = default;
    ~CAutoCapture() override;

    void captureOpenWindows();

    int m_timerId = -1;

    static CAutoCapture* s_instance;
};
