// A host program of the core that sees only KessaClient.h and
// libKessacore.so, run by the host tests as a child process:
// logs in, adds a simulated camera, waits for it online and opens and
// closes its live video in a window without a native window. Mode "uninit" ends with Kessa_Client_UnInit, mode
// "forget" returns from main without it. Mode "exit <ms> app|bare" logs in
// (under an application object of its own, or none) and returns from main
// that many milliseconds later, while the load and the stored devices'
// logins run. Writes nothing itself; exit 0 when every step was seen, 3 when
// one was not.
#include "KessaClient.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

std::mutex g_lock;
std::condition_variable g_wake;
std::vector<std::pair<int, int>> g_events;

void KESSA_CALL onEvent(int type, int kind, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_events.emplace_back(type, kind);
    g_wake.notify_all();
}

bool waitFor(int type, int kind)
{
    std::unique_lock<std::mutex> lock(g_lock);
    return g_wake.wait_for(lock, std::chrono::seconds(60), [&] {
        for (const auto& e : g_events)
            if (e.first == type && e.second == kind)
                return true;
        return false;
    });
}

} // namespace

int main(int argc, char** argv)
{
    // The core keeps its accounts and settings beside the program.
    if (argc < 2)
        return 2;
    if (std::strcmp(argv[1], "exit") == 0 && argc == 4) {
        std::unique_ptr<QCoreApplication> app;
        if (std::strcmp(argv[3], "app") == 0)
            app = std::make_unique<QCoreApplication>(argc, argv);
        if (Kessa_Client_Init(0, &onEvent, nullptr, 0) != 0)
            return 3;
        if (Kessa_Client_UserLogin("admin", "qelto", 0, nullptr) != 1)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    const bool forget = std::strncmp(argv[1], "forget", 6) == 0;
    const bool early = std::strcmp(argv[1], "forget-early") == 0;
    const bool live = std::strcmp(argv[1], "forget-live") == 0;
    if (Kessa_Client_Init(0, &onEvent, nullptr, 0) != 0)
        return 3;
    if (Kessa_Client_UserLogin("admin", "qelto", 0, nullptr) != 1)
        return 3;
    if (early)
        return 0;
    if (!waitFor(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_STORES_LOADED))
        return 3;
    const int device = Kessa_Client_AddDeviceByIP("127.0.0.13", 34567, "admin", "admin", 0, "Camera A", 0);
    if (device <= 0 || !waitFor(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE))
        return 3;
    Kessa_Client_CreatePlayWindow(0, 0, 0);
    Kessa_Client_StartPreview(device, 0, 0, 0, 0);
    if (!waitFor(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIDEO_SHOWN))
        return 3;
    if (live)
        return 0;
    Kessa_Client_StopPreviewByWnd(0);
    if (!waitFor(KESSA_CLIENT_EVENT_REALPLAY, KESSA_REALPLAY_CLOSED))
        return 3;
    if (!forget)
        Kessa_Client_UnInit();
    return 0;
}
