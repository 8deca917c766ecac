// The facade's event road: events raised on the core's dispatcher thread
// (notifications posted through the router as the modules post them) go
// through the facade's callback, are copied and handed to the GUI thread,
// and reach slots there. A mix of a motion alarm, a device status and a
// capture with its path. Events a second, and the largest backlog: events
// raised but not yet delivered to the GUI thread's slots.
#include "CGlobalLogic.h"
#include "CMainIni.h"

#include "api/CAppThread.h"
#include "api/CMessageBroker.h"
#include "engine/CLogicMdl.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace kessa;

namespace {

std::atomic<long> g_raised{0};

// Raises the events as the core's handles do for these notifications, on
// the dispatcher thread.
class MixTarget : public IDispatchTarget
{
public:
    void monitorNotify(const LogicMsg& n) override
    {
        g_raised.fetch_add(1, std::memory_order_relaxed);
        if (n.type == LOT_Notify_DeviceStatus)
            CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_DEVICE, KESSA_DEVICE_ONLINE, n.deviceId, 0, 1,
                                                   0, 0, 0);
        else
            CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_CAPTURE_DONE, n.deviceId,
                                                   n.channel, 0, reinterpret_cast<intptr_t>(n.payload), 0, 0);
    }
    void alarmPush(const LogicMsg& n) override
    {
        g_raised.fetch_add(1, std::memory_order_relaxed);
        CMessageBroker::Instance()->raiseEvent(KESSA_CLIENT_EVENT_ALARM, 2, n.deviceId, n.channel, 1766138400, 0);
    }
};

QApplication* application()
{
    static int argc = 1;
    static char name[] = "kessa_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

void BM_FacadeEventsToGuiSlots(benchmark::State& state)
{
    QApplication* app = application();
    QTemporaryDir folder;
    CMainIni::setApplicationFolder(folder.path());
    CMainIni::setMotionDetect(true);
    CMainIni::setSoundMD(false);
    CGlobalLogic* f = CGlobalLogic::Instance(0);
    MixTarget target;
    CAppThread::setDispatchTarget(&target);

    long delivered = 0;
    long backlog = 0;
    auto seen = [&] {
        ++delivered;
        backlog = std::max(backlog, g_raised.load(std::memory_order_relaxed) - delivered);
    };
    QObject receiver;
    QObject::connect(f, &CGlobalLogic::alarmInfo, &receiver, [&](Kessa_LogInfo) { seen(); });
    QObject::connect(f, &CGlobalLogic::updateDeviceStatus, &receiver, [&](long, int) { seen(); });
    QObject::connect(f, &CGlobalLogic::capturePicture, &receiver, [&](long, int, int, QString) { seen(); });

    CLogicMdl* router = CMessageBroker::Instance()->getRouter();
    const long count = state.range(0);
    LogicMsgEnvelope n[3];
    n[0].msg.type = LOT_Notify_Alarm;
    n[1].msg.type = LOT_Notify_DeviceStatus;
    n[2].msg.type = LOT_Notify_VideoOpened;
    std::snprintf(n[2].msg.payload, sizeof n[2].msg.payload, "%s",
                  "/home/operator/pictures/Camera A_1/20261219101500123.bmp");
    for (LogicMsgEnvelope& e : n) {
        e.msg.kind = LOGIC_MSG_NOTIFICATION;
        e.msg.deviceId = 5000;  // no stored device: status reads find nothing
        e.msg.channel = 1;
        e.sourceModule = MODULE_LIVEVIEW;
        e.destModule = MODULE_APPLICATION;
    }
    double seconds = 0;
    for (auto _ : state) {
        delivered = 0;
        backlog = 0;
        g_raised = 0;
        QElapsedTimer timer;
        timer.start();
        for (long i = 0; i < count; ++i) {
            router->PostMessage(n[i % 3]);
            if ((i & 1023) == 0)
                app->processEvents();
        }
        while (delivered < count)
            app->processEvents(QEventLoop::WaitForMoreEvents, 50);
        seconds += timer.nsecsElapsed() / 1e9;
    }
    state.counters["events_per_s"] = double(count) * double(state.iterations()) / seconds;
    state.counters["largest_backlog"] = double(backlog);
    state.SetItemsProcessed(int64_t(state.iterations()) * count);
    CAppThread::setDispatchTarget(nullptr);
    CGlobalLogic::UnInstance();
}
BENCHMARK(BM_FacadeEventsToGuiSlots)->Arg(300000)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
