// Shared pieces of the SDK facade contract tests: a simulator with a known
// set of devices, and collectors for callbacks that arrive on SDK threads.
#ifndef SDK_TEST_KIT_H
#define SDK_TEST_KIT_H

#include "DevSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace sdktest {

// Lets stream threads run a little, to show that nothing more arrives.
inline void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }

// Generous bound for waits on SDK threads; tests never measure time.
constexpr int kWaitMs = 15000;

inline devsim::DeviceProfile device(devsim::Family family, const char* address, int port, int analog, int digital,
                                 int alarmIn, int alarmOut)
{
    devsim::DeviceProfile s;
    s.family = family;
    s.name = std::string("Test ") + address;
    s.address = address;
    s.port = port;
    s.analog = analog;
    s.digital = digital;
    s.alarmIn = alarmIn;
    s.alarmOut = alarmOut;
    s.recordDays = 2;
    s.lockAfterWrongPasswords = 3;
    devsim::ChannelProfile c;
    c.main = {320, 240, devsim::Codec::H264, 25};
    c.sub = {176, 144, devsim::Codec::H264, 25};
    s.channels.assign(size_t(analog + digital), c);
    return s;
}

// Simulator without the default set, short loops and reboots.
class SimTest : public ::testing::Test {
protected:
    devsim::Simulator& sim = devsim::Simulator::instance();

    void SetUp() override
    {
        sim.reset(false);
        sim.setConnectTimeoutMs(100);   // silent devices fail fast here
        sim.setLoopSeconds(1);
        sim.setRebootMs(300);
        sim.setDownloadSeconds(1);
    }
    void TearDown() override { sim.reset(false); }

    int add(const devsim::DeviceProfile& s)
    {
        const int id = sim.addDevice(s);
        EXPECT_GT(id, 0);
        return id;
    }
    // Waits until the device answers again after a reboot.
    bool waitOnline(int id)
    {
        for (int i = 0; i < kWaitMs / 10; ++i) {
            devsim::DeviceView v;
            if (sim.device(id, &v) && v.online)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool journalHas(const std::string& fn) const
    {
        for (const auto& e : sim.journal())
            if (e.function == fn)
                return true;
        return false;
    }
};

// Stream data collected from a data callback.
struct Frames {
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;
    int keys = 0;
    int lastHandle = 0;
    int dataType = -1;
    bool offCaller = true;              // every call came on a thread other than the test's
    std::thread::id caller = std::this_thread::get_id();
    std::vector<uint8_t> first;         // the first chunk
    std::vector<bool> keyFlags;

    void add(int handle, int type, const uint8_t* data, size_t n, bool key)
    {
        {
            std::lock_guard<std::mutex> l(mu);
            if (std::this_thread::get_id() == caller)
                offCaller = false;
            if (count == 0)
                first.assign(data, data + n);
            ++count;
            keys += key;
            keyFlags.push_back(key);
            lastHandle = handle;
            dataType = type;
        }
        cv.notify_all();
    }
    bool waitFor(int n)
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::milliseconds(kWaitMs), [&] { return count >= n; });
    }
    int seen()
    {
        std::lock_guard<std::mutex> l(mu);
        return count;
    }
    // Nothing more arrives (after a stop, which is synchronous).
    bool quiet()
    {
        const int n = seen();
        settle();
        return seen() == n;
    }
};

// A disconnect (or other one-shot) report with its arguments.
struct Report {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    int handle = 0;
    std::string address;
    int port = 0;
    void* user = nullptr;
    bool offCaller = true;
    std::thread::id caller = std::this_thread::get_id();

    void add(int h, const char* a, int p, void* u)
    {
        {
            std::lock_guard<std::mutex> l(mu);
            ++calls;
            handle = h;
            address = a ? a : "";
            port = p;
            user = u;
            if (std::this_thread::get_id() == caller)
                offCaller = false;
        }
        cv.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> l(mu);
        return cv.wait_for(l, std::chrono::milliseconds(kWaitMs), [&] { return calls > 0; });
    }
    // One report with these arguments, from an SDK thread.
    void expectOnce(int h, const char* a, int p)
    {
        std::lock_guard<std::mutex> l(mu);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(handle, h);
        EXPECT_EQ(address, a);
        EXPECT_EQ(port, p);
        EXPECT_EQ(user, this);
        EXPECT_TRUE(offCaller);
    }
};

// Annex-B stream data starting with a parameter set (a key frame's start).
inline bool startsWithParameterSet(const std::vector<uint8_t>& d)
{
    if (d.size() < 5 || d[0] != 0 || d[1] != 0)
        return false;
    const size_t at = d[2] == 1 ? 3 : (d[2] == 0 && d[3] == 1 ? 4 : 0);
    if (!at)
        return false;
    const int h264 = d[at] & 0x1F, h265 = (d[at] >> 1) & 0x3F;
    return h264 == 7 || h265 == 32;
}


} // namespace sdktest

#endif
