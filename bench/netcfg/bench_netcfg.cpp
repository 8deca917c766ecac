// Time from a click to a filled, enabled network page: the menu's "Network"
// to "TCP/IP", each tab from its click (the IP filter with 64 + 64
// addresses), and the Wi-Fi search from its click to 32 listed networks.
// Counters: median and slowest of the runs, in milliseconds.
// Run from a fresh folder: tests/devices/run_fresh.sh <this> <build>/bin
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTabBar>
#include <QDeadlineTimer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <vector>

#include "CButtonPanel.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CFunToolButton.h"
#include "CNetworkConfig.h"
#include "KessaConfigRecords.h"
#include "NetcfgSupport.h"

using namespace netcfg_test;

namespace {

// Its id is used to bind the camera in the window, its sim to set what the simulated camera
// answers.
Device g_camera;

void report(benchmark::State& state, std::vector<double>& ms)
{
    // Without samples there is no median, and back() must not be called on an empty vector.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // The upper middle for an even count: of 30 samples, the one at index 15.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

void BM_MenuToTcpip(benchmark::State& state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        CNetworkConfig* c = window()->findChild<CNetworkConfig*>();
        // From the second run on the page is still open; Cancel leaves it, so that each run starts
        // at the menu.
        if (c->isVisible()) {
            clickButton(c, QStringLiteral("Cancel"));
            QTest::qWait(50);
        }
        // Waits for a usable menu and for open requests to end, so that the answers to an earlier
        // run do not fall into this sample.
        while (!(window()->menu()->isEnabled() && window()->pendingGets() == 0))
            QTest::qWait(5);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(window()->menu()->box(3)->button(17), Qt::LeftButton);
        // Tab 0 is the TCP/IP page, and the sample ends when it is filled, not when it is merely
        // shown.
        if (!waitFilled(c->tabs()->widget(0))) {
            state.SkipWithError("TCP/IP not filled");
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void BM_TabClick(benchmark::State& state)
{
    const int tab = int(state.range(0));
    CNetworkConfig* c = openNetwork();
    // The null test comes first, since the tab count is read through c. A number past the last tab
    // ends as an error, not as a sample.
    if (!c || tab >= c->tabs()->count()) {
        state.SkipWithError("no tab");
        return;
    }
    // Puts the tab's title beside the result, which otherwise shows only its number.
    state.SetLabel(c->tabs()->tabText(tab).toStdString());
    std::vector<double> ms;
    QTabBar* bar = c->tabs()->tabBar();
    for (auto _ : state) {
        // From another tab, so that the click shows the page anew.
        c->tabs()->setCurrentIndex(tab == 0 ? 1 : 0);
        // Lets the other tab finish loading before the timer starts, so its requests are not
        // counted here.
        waitFilled(c->tabs()->currentWidget());
        QWidget* page = c->tabs()->widget(tab);
        QElapsedTimer t;
        t.start();
        // Clicks the middle of the tab in the bar, so the sample includes the handling of the
        // mouse event.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        if (!waitFilled(page)) {
            state.SkipWithError("page not filled");
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

void BM_WifiSearch(benchmark::State& state)
{
    CNetworkConfig* c = openNetwork();
    CConfigPageBase* page = c ? openTab(QStringLiteral("Wifi")) : nullptr;
    // Each lookup runs only if the one before it succeeded, so the single test below covers a
    // missing page, tab, button or table.
    auto* button = page ? page->findChild<QToolButton*>(QStringLiteral("NormalFunctionToolButton")) : nullptr;
    auto* view = page ? page->findChild<QTableView*>(QStringLiteral("tableViewAPList")) : nullptr;
    if (!button || !view) {
        state.SkipWithError("no Wifi tab");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        while (!(button->isEnabled() && window()->pendingGets() == 0))
            QTest::qWait(5);
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(button, Qt::LeftButton);
        QDeadlineTimer deadline(15000);
        // The table is emptied and refilled by the answer: done when Search is back.
        while (!(button->isEnabled() && view->model()->rowCount() == 32) && !deadline.hasExpired())
            QTest::qWait(1);
        // The wait ends either with a full list or with the deadline, and this tells them apart.
        if (deadline.hasExpired()) {
            state.SkipWithError("list not shown");
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}

}   // namespace

BENCHMARK(BM_MenuToTcpip)->Iterations(30)->Unit(benchmark::kMillisecond);
// Registers 26 runs, one for each tab number from 0 to 25, each with 20 clicks.
BENCHMARK(BM_TabClick)->DenseRange(0, 25)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WifiSearch)->Iterations(30)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    XvfbServer xvfb("1600x1200x24");
    if (!xvfb.running())
        return 77;
    QApplication app(argc, argv);
    if (!startClient())
        return 1;
    g_camera = addDevice("Bench camera", "127.0.8.1", true);
    if (g_camera.id <= 0)
        return 1;
    // Capabilities and records are set before the camera is bound, so the window's first requests
    // already find them.
    setCapabilities(g_camera.sim, allNetworkGates());
    // 516 bytes are 4 leading bytes and 128 addresses of 4 bytes each.
    std::vector<uint8_t> filter(516, 0);
    filter[0] = 1;
    for (int i = 0; i < 128; ++i) {
        in_addr a{};
        // The second number is 1 for the first 64 addresses and 2 for the rest, the last runs from
        // 1 to 64: i = 64 gives 2 and 1.
        inet_pton(AF_INET, qPrintable(QStringLiteral("10.%1.0.%2").arg(i / 64 + 1).arg(i % 64 + 1)), &a);
        // inet_pton leaves the bytes in network order, and they are copied unchanged. The last
        // address, i = 127, starts at byte 512 and ends the record exactly.
        std::memcpy(&filter[4 + size_t(i) * 4], &a.s_addr, 4);
    }
    setSimRecord(g_camera.sim, 1000, filter);
    std::vector<uint8_t> networks(sizeof(SDK_NetWifiDeviceAll), 0);
    // A view into the vector, so the writes below fill the record itself. The vector must not be
    // resized while it is in use.
    auto* list = reinterpret_cast<SDK_NetWifiDeviceAll*>(networks.data());
    // BM_WifiSearch waits for exactly 32 rows, so this count and that number must agree.
    list->count = KESSA_WIFI_LIST_MAX;
    for (int i = 0; i < KESSA_WIFI_LIST_MAX; ++i) {
        std::snprintf(list->entries[i].ssid, sizeof list->entries[i].ssid, "Bench-AP-%02d", i);
        // Every third entry, from 0 on, is WEP and the others are AES, so the list is mixed.
        std::snprintf(list->entries[i].encryption, 32, "%s", i % 3 ? "AES" : "WEP");
        std::snprintf(list->entries[i].authMode, 32, "%s", "WPA2-PSK");
        // Levels run from 0 to 5 and start again: entry 6 has level 0.
        list->entries[i].level = i % 6;
    }
    setSimRecord(g_camera.sim, 3, networks);
    window()->resize(1600, 900);
    // The benchmarks work on the bound camera, so nothing can be measured if this fails.
    if (!bindByClick(g_camera.id))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    stopClient();
    return 0;
}
