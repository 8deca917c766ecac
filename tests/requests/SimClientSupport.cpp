/*
 * Brings the whole core up and down around a test and lets the test wait, by polling, for what the
 * core's threads do. SetUp fixes the folder, relogin timing and simulator state before the core
 * starts; TearDown stops the core before it resets the simulator and restores the default timing.
 * The sink is the core's callback target, so it must outlive the client.
 */
#include "SimClientSupport.h"

#include "KessaClient.h"
#include "engine/CLoginDeviceMdl.h"
#include "store/CCoreSettings.h"
#include "store/CDeviceInfoManager.h"
#include "store/CUserInfoManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace roadtest {

bool eventually(const std::function<bool()>& condition, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is tested before the clock, so one that already holds returns true at once,
    // whatever the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void useQuickRelogin()
{
    LoginTiming timing;
    timing.reloginPauseMs = 20;
    timing.reloginPingMs = 200;
    CLoginDeviceMdl::setTiming(timing);
}

void startClient(EventSink& sink)
{
    Kessa_Client_Init(0, &EventSink::callback, &sink, 0);
    ASSERT_EQ(Kessa_Client_UserLogin("admin", "qelto", 0, nullptr), 1);
    ASSERT_TRUE(sink.waitForEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED));
}

void stopClient()
{
    Kessa_Client_UnInit();
    CDeviceInfoManager::UnInstance();
    CUserInfoManager::UnInstance();
}

bool waitDeviceOnline(EventSink& sink, int id)
{
    return eventually([&] {
        // Searches everything the sink has gathered so far, so clear the sink before waiting for a
        // reconnect.
        for (const Event& e : sink.events())
            if (e.type == KESSA_CLIENT_EVENT_DEVICE && e.kind == KESSA_DEVICE_ONLINE && e.v[0] == id && e.v[2] == 1)
                return true;
        return false;
    });
}

void SimClientTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    CCoreSettings::setApplicationFolder(m_dir.path());
    useQuickRelogin();
    sim().reset(true);
    beforeStart();
    ASSERT_NO_FATAL_FAILURE(startCore());
}

void SimClientTest::startCore()
{
    ASSERT_NO_FATAL_FAILURE(startClient(sink));
}

void SimClientTest::TearDown()
{
    stopClient();
    sim().reset(true);
    afterStop();
    CLoginDeviceMdl::setTiming(LoginTiming{});
}

} // namespace roadtest
