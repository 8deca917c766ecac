// Runs one LAN search at a time off the GUI thread. The results travel as
// the facade's signals into the device model's LAN table; this class only
// reports when a run begins and ends.
#pragma once

#include <QMutex>
#include <QThread>

class CSearchDeviceThread : public QThread
{
    Q_OBJECT

public:
    explicit CSearchDeviceThread(QObject* parent = nullptr);
    ~CSearchDeviceThread() override;

    // Written by the GUI thread before a start; a run copies them when it
    // begins, so a value stored during a run serves the next one.
    void setTimeout(int ms);
    void setShowAdded(bool on);
    void setIpv6(int on);
    int timeout() const;
    bool showAdded() const;
    int ipv6() const;

signals:
    void searchStateChanged(bool running);
    void searchStarted();
    void searchEnded();

protected:
    void run() override;

private:
    mutable QMutex m_lock;
    int m_timeout = 5000;
    bool m_showAdded = false;
    int m_ipv6 = 0;
};
