// Helpers of the tests that run the whole core against the device
// simulator: a bounded wait for a condition, the client's start and stop
// around each test, and a parent that records what a module sends it.
#pragma once

#include "RoadTestSupport.h"

#include "DevSim.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace roadtest {

// Polls a condition; the limit only guards against a hang.
bool eventually(const std::function<bool()>& condition, int seconds = 60);

// Short relogin pauses, so that a device brought back is seen again quickly.
void useQuickRelogin();

// Starts the core with `sink` as its callback, logs the operator in and
// waits until the stores are loaded. Call it under ASSERT_NO_FATAL_FAILURE.
void startClient(EventSink& sink);

// Stops the core and drops the stores, so the next test starts from disk.
void stopClient();

// Waits until the device `id` is reported online.
bool waitDeviceOnline(EventSink& sink, int id);

// A test of the whole core over the simulator's built-in devices: a fresh
// application folder, quick relogins, the administrator logged in and the
// stores loaded; everything stopped and the simulator reset afterwards.
class SimClientTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    static devsim::Simulator& sim() { return devsim::Simulator::instance(); }
    // A suite's own settings of the simulator, before the core starts.
    virtual void beforeStart() {}
    // The core's start: by default startClient().
    virtual void startCore();
    // What a suite puts back once the core is stopped and the simulator reset.
    virtual void afterStop() {}

    QTemporaryDir m_dir;
    EventSink sink;
};

// Receives what a module sends to its parent, on the test thread.
class ParentRecorder : public CProcessBase
{
public:
    ParentRecorder() : CProcessBase(nullptr, true) {}
    int HandleMessage(const LogicMsgEnvelope& e) override
    {
        got.push_back(e);
        return 0;
    }
    std::vector<LogicMsgEnvelope> drain()
    {
        got.clear();
        while (ProcessMessage() == 0) {
        }
        return got;
    }
    std::vector<LogicMsgEnvelope> got;
};

} // namespace roadtest
