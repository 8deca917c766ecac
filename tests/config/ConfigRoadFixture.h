// The configuration road from the exports to the simulated devices: the
// core brought up with the real dispatcher, router and modules, an operator
// logged in, simulated devices stored and logged in by the login module.
#pragma once

#include "KessaClient.h"
#include "KessaConfigRecords.h"

#include "DevSim.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace configtest {

struct Event {
    int type = 0, kind = 0;
    intptr_t v[6] = {};
    std::vector<char> payload;   // a copy of a device-log record
};

class ConfigRoad : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated device stored in the data centre; logged in unless told otherwise.
    int addDevice(const char* address, int vendor = 0, bool online = true, int analog = 2, int digital = 0);
    // A stored device with no simulated device behind it, its login handle forced.
    int addForeignDevice(const char* name, int vendor, int loginHandle);
    int simId(int deviceId) const;

    // Waits for the first event after index `from` that matches; false after the bound.
    bool waitEvent(const std::function<bool(const Event&)>& match, Event* out = nullptr, size_t from = 0,
                   int ms = 20000);
    size_t eventCount();
    std::vector<Event> events();

    // A get or save through the exports, waiting for its one event; the event's result.
    int get(int deviceId, int channel, int type, void* buffer, int length, int flag = -1);
    int save(int deviceId, int channel, int type, void* buffer, int length);

    static devsim::Simulator& sim() { return devsim::Simulator::instance(); }
    int journalCount(const std::string& prefix);

    static void KESSA_CALL onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                   intptr_t v5, intptr_t v6, void* user);

    QTemporaryDir m_dir;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::vector<Event> m_events;
    std::vector<std::pair<int, int>> m_simIds;   // (device id, simulator id)
};

} // namespace configtest
