// The request road: round trip of a reboot request from the device-control
// handle (what the export forwards to) through dispatcher, router and the
// device-control module back to the event callback, and the rate of
// notifications reaching the callback.
#include "KessaClient.h"
#include "api/CAppThread.h"
#include "api/CDevCtrlHandle.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"
#include "engine/CProcessBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace kessa;

namespace {

// Stands in for the device-control module: a reboot result notification
// followed by the answer, as the real module serves a reboot.
class RebootModule : public CProcessBase
{
public:
    explicit RebootModule(CProcessBase* router)
        : CProcessBase(router, false)
    {
    }
    int HandleRequest(const LogicMsgEnvelope& e) override
    {
        LogicMsgEnvelope n;
        n.msg.type = LOT_Notify_RebootResult;
        n.msg.kind = LOGIC_MSG_NOTIFICATION;
        n.msg.deviceId = e.msg.deviceId;
        n.msg.result = 1;
        n.sourceModule = MODULE_DEVICE_CONTROL;
        n.destModule = MODULE_APPLICATION;
        SendMessage(n);
        return 1;
    }
};

std::atomic<long> g_events{0};

void KESSA_CALL countEvent(int, int, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, void*)
{
    g_events.fetch_add(1, std::memory_order_release);
}

struct Road {
    Road()
    {
        CLogicMdl::setModuleFactory([](int number, CProcessBase* router) -> CProcessBase* {
            return number == MODULE_DEVICE_CONTROL ? new RebootModule(router) : nullptr;
        });
        Kessa_Client_Init(0, &countEvent, nullptr, 0);
    }
    ~Road()
    {
        Kessa_Client_UnInit();
        CLogicMdl::setModuleFactory(nullptr);
    }
};

void BM_RequestRoundTrip(benchmark::State& state)
{
    Road road;
    const int requests = static_cast<int>(state.range(0));
    std::vector<double> micros;
    micros.reserve(requests);
    for (auto _ : state) {
        micros.clear();
        for (int i = 0; i < requests; ++i) {
            const long target = g_events.load() + 1;
            const auto t0 = std::chrono::steady_clock::now();
            CDevCtrlHandle::Instance()->rebootDevice(i);
            while (g_events.load(std::memory_order_acquire) < target) {
            }
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.SetItemsProcessed(int64_t(state.iterations()) * requests);
}
BENCHMARK(BM_RequestRoundTrip)->Arg(20000)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Notifications sent by a module to the application (through the router's
// queue and callback, the broker's queue and the dispatcher) until each has
// reached the callback.
void BM_NotificationsToCallback(benchmark::State& state)
{
    Road road;
    CLogicMdl* router = CMessageBroker::Instance()->getRouter();
    const long count = state.range(0);
    LogicMsgEnvelope n;
    n.msg.type = LOT_Notify_PtzDone;
    n.msg.kind = LOGIC_MSG_NOTIFICATION;
    n.sourceModule = MODULE_CONFIG;
    n.destModule = MODULE_APPLICATION;
    for (auto _ : state) {
        const long target = g_events.load() + count;
        for (long i = 0; i < count; ++i)
            router->PostMessage(n);
        while (g_events.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(BM_NotificationsToCallback)->Arg(200000)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
