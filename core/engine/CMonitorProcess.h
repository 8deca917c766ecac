// The tour thread: while a tour runs it shows the stored tour projects in
// the live windows one after another, each for its stay time, through the
// live-view request handle, which owns it. Time and sleep come from a
// clock that tests replace.
#pragma once

#include "KessaProjectRecords.h"
#include "engine/ThreadEnd.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace kessa {

// The tour's time (seconds since 1970) and its pauses.
class ITourClock
{
public:
    virtual ~ITourClock() = default;
    virtual int64_t nowSeconds() = 0;
    // Sleeps ms, or less once running is no longer 1.
    virtual void sleepMs(int ms, const std::atomic<uint8_t>& running) = 0;
    // Called after running changed: a sleep watching it ends early.
    virtual void wake() = 0;
};

class CMonitorProcess : public QThread
{
    Q_OBJECT
public:
    static constexpr int kStepSleepMs = 100;

    explicit CMonitorProcess(QObject* parent = nullptr);
    ~CMonitorProcess() override;

    void StartTour();
    // Returns once the thread has left its loop.
    bool StopTour();
    bool isRunningTour() const { return m_running.load() == 1; }

    void setWindowBase(int base) { m_windowBase.store(base); }
    int windowBase() const { return m_windowBase.load(); }

    // Tests: the clock of every tour thread (null: the system clock), and
    // the process-wide next switch time forgotten.
    static void setClock(ITourClock* clock);
    static void resetSwitchTime();

protected:
    void run() override;

private:
    void TourStep();
    void showProject(const Kessa_ProjectInfo& project);

    std::atomic<uint8_t> m_running{0};
    std::atomic<int> m_windowBase{0};
    ThreadEnd m_end;
};

} // namespace kessa
