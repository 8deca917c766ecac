// The save export takes its own copy of the record: the caller may change or
// free its buffer as soon as the call returns, while the save still waits in
// the configuration thread's queue.
#include "ConfigRoadFixture.h"

#include "engine/CConfigureMdl.h"

#include <cstring>
#include <memory>

namespace configtest {

using namespace kessa;

TEST_F(ConfigRoad, ASaveKeepsTheRecordAsItWasWhenTheExportReturned)
{
    const int dev = addDevice("127.0.25.1");
    UART_CONFIG_INFO sent{};
    std::strcpy(sent.function, "PTZ");
    sent.dataBits = 7;
    sent.stopBits = 2;
    sent.parity = 1;
    sent.baudRate = 14400;
    UART_CONFIG_INFO other{};
    std::strcpy(other.function, "None");
    other.baudRate = 9600;
    // A slow read ahead of the save keeps the save queued while the caller
    // reuses one buffer and frees another.
    sim().delay("Tessaro_GetUartConfigInfo", 300);
    UART_CONFIG_INFO first{};
    size_t from = eventCount();
    ASSERT_EQ(Kessa_Client_GetDeviceConfig(dev, -1, KESSA_CONFIG_UART, &first, int(sizeof first), -1), 1);
    {
        auto buffer = std::make_unique<UART_CONFIG_INFO>(sent);
        ASSERT_EQ(Kessa_Client_SetDeviceConfig(dev, -1, KESSA_CONFIG_UART, buffer.get(), int(sizeof sent)), 1);
        *buffer = other;   // then freed
    }
    UART_CONFIG_INFO reused = sent;
    ASSERT_EQ(Kessa_Client_SetDeviceConfig(dev, -1, KESSA_CONFIG_UART, &reused, int(sizeof reused)), 1);
    reused = other;
    for (int n = 0; n < 2; ++n) {
        Event saved;
        ASSERT_TRUE(waitEvent([&](const Event& e) {
            return e.type == KESSA_CLIENT_EVENT_CONFIG && e.kind == KESSA_CONFIG_EVENT_SAVED && e.v[0] == dev;
        }, &saved, from));
        EXPECT_EQ(saved.v[3], 1);
        // The next wait looks past this one.
        const std::vector<Event> all = events();
        size_t at = from;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].type == KESSA_CLIENT_EVENT_CONFIG && all[i].kind == KESSA_CONFIG_EVENT_SAVED) {
                at = i + 1;
                break;
            }
        from = at;
    }
    sim().clearFaults();
    UART_CONFIG_INFO back{};
    ASSERT_EQ(get(dev, -1, KESSA_CONFIG_UART, &back, int(sizeof back)), 1);
    EXPECT_EQ(std::memcmp(&back, &sent, sizeof back), 0);
    // Every copy is freed once its save is done.
    EXPECT_EQ(CConfigureMdl::saveCopiesHeld(), 0u);
}

} // namespace configtest
