// Fixture of the playback tests against the device simulator: the whole
// core with a logged-in operator, an event log that copies the payloads
// the events point at, and a log of position callbacks.
#pragma once

#include "DevSim.h"
#include "KessaClient.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace playbacktest {

struct Event {
    int type = 0, kind = 0;
    intptr_t v[6] = {};
    Kessa_RecordInfo record{};  // (1,12) with a record
    std::string text4, text5;   // download events: values 4 and 5 as texts
};

struct Position {
    int window, position;
    int64_t played;
    std::chrono::steady_clock::time_point at;   // when the callback came
};

class PlaybackSim : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A simulated device added through the exports and logged in.
    int addDevice(const devsim::DeviceProfile& profile, int vendor = 0);
    int addDevice(const char* address, int port = 34567, int vendor = 0, const char* password = devsim::kFactoryPassword);
    std::vector<Event> events(int type, int kind);
    int count(int type, int kind, std::function<bool(const Event&)> also = {});
    // Waits for a condition over the event log, bounded.
    bool waitFor(std::function<bool()> condition, int seconds = 60);
    bool waitEvents(int type, int kind, int n, std::function<bool(const Event&)> also = {}, int seconds = 60);
    std::vector<Position> positions(int window);
    void clear();
    // The files of a channel on a day (offset from today), as (1,12) brings them.
    std::vector<Kessa_RecordInfo> search(int device, int channel, int dayOffset, int expected);
    static int64_t dayStart(int offset);
    // Downloads `seconds` of channel 0 from `begin` by time and converts the
    // stream file to AVI: the AVI's path once it is whole ("" when a step
    // failed), the stream file's path into *source. (With the AVI tests.)
    std::string downloadAsAvi(int device, int64_t begin, int seconds, const char* name, std::string* source);

    static void KESSA_CALL onEvent(int type, int kind, intptr_t v1, intptr_t v2, intptr_t v3, intptr_t v4,
                                   intptr_t v5, intptr_t v6, void* user);
    static void KESSA_CALL onPosition(int window, int position, int low, int high, void* user);

    // Runs on the event's own thread before the event joins the log (a slow
    // client); set under m_lock.
    std::function<void(const Event&)> m_beforeLog;

    QTemporaryDir m_dir;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
    std::vector<Position> m_positions;
    bool m_done = false;
};

// Frames of a downloaded stream file (private frame headers), decoded.
int decodedFrames(const std::string& path);

} // namespace playbacktest
