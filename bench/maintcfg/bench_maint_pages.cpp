// The maintenance, storage and account pages against the simulator, in the
// real configuration window over the real core: menu click to the filled,
// painted page (median and slowest of the runs), the user page with full
// account tables, its add-user dialog and its refresh, the QR encoder, and
// an export of 65,536 bytes from the folder's choice to the toast.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "COtherToolFunctionConfig.h"
#include "CUserManagerAddUser.h"
#include "CUserManagerConfig.h"
#include "CQrEncoder.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_COtherToolFunctionConfig.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace maint_test;

namespace {

// Shared by all page benchmarks: main sets it once the window is exposed and keeps ownership, so
// it must not be used after the benchmarks have run.
CDeviceConfigWidget* g_window = nullptr;
long g_device = 0;
long g_camera = 0;   // added by UUID: the version page draws its QR code
// Filled through the pointer given to addDevice. This number selects the simulated device when a
// record is set, while g_device is the number the pages are opened with.
int g_sim = 0;
long g_accounts = 0;   // a recorder with full account tables
int g_accountsSim = 0;

// 200 rights, 50 groups of every right, users users of the first group.
void putFullDatabase(int users)
{
    // One block with fixed tables for rights, groups and users, kept on the heap rather than the
    // stack.
    auto db = std::make_unique<_USER_MANAGE_INFO>();
    // User slots beyond the given count and the bytes after each name stay zero in the record.
    std::memset(db.get(), 0, sizeof *db);
    db->rightCount = KESSA_ACCOUNT_RIGHTS;
    // Numbers run on across both name forms: i = 31 gives Monitor_32 and i = 32 gives Right_033.
    for (int i = 0; i < KESSA_ACCOUNT_RIGHTS; ++i)
        std::snprintf(db->rightList[i], KESSA_ACCOUNT_TEXT, i < 32 ? "Monitor_%02d" : "Right_%03d", i + 1);
    db->groupCount = KESSA_ACCOUNT_GROUPS;
    for (int k = 0; k < KESSA_ACCOUNT_GROUPS; ++k) {
        _USER_GROUP_INFO& g = db->groupList[k];
        std::snprintf(g.name, KESSA_ACCOUNT_TEXT, "group%02d", k);
        g.rightCount = KESSA_ACCOUNT_RIGHTS;
        // Copies the whole rights table by the target's size, so both arrays must have the same
        // layout.
        std::memcpy(g.rights, db->rightList, sizeof g.rights);
    }
    // The loop below does not check this against the size of userList, so callers must pass at
    // most KESSA_ACCOUNT_USERS.
    db->userCount = users;
    for (int i = 0; i < users; ++i) {
        _USER_INFO& u = db->userList[i];
        std::snprintf(u.name, KESSA_ACCOUNT_TEXT, "user%02d", i);
        // This group exists because the loop above names its first entry so for k = 0.
        std::strcpy(u.groupName, "group00");
        u.rightCount = KESSA_ACCOUNT_RIGHTS;
        std::memcpy(u.rights, db->rightList, sizeof u.rights);
    }
    const auto* p = reinterpret_cast<const uint8_t*>(db.get());
    // The record is the raw bytes of the whole structure, unused slots included. They are copied
    // into the vector, so db may be freed on return.
    devsim::Simulator::instance().setConfigRecord(g_accountsSim, 47, -1, std::vector<uint8_t>(p, p + sizeof *db));
}

CUserManagerConfig* openUserPage()
{
    // Going back to the main panel first makes the call work from whatever page an earlier
    // benchmark left open.
    g_window->onReturnMainPanel();
    QCoreApplication::processEvents();
    if (!openPage(*g_window, g_accounts, 32))
        return nullptr;
    // Null also when page 32 is of another class, so callers need only one check for both
    // failures.
    return qobject_cast<CUserManagerConfig*>(g_window->page(32));
}

void report(benchmark::State& state, std::vector<double>& ms)
{
    // A benchmark that failed before its first sample reports no counters, and back() below needs
    // at least one element.
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    // For an even count this is the upper of the two middle values: of 40 samples, the one at
    // index 20, the 21st smallest.
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["slowest_ms"] = ms.back();
}

void BM_OpenPage(benchmark::State& state)
{
    const int function = int(state.range(0));
    // the record and snapshot pages are a channel's; the user page has full tables
    const int channel = function == 27 || function == 28 ? 0 : -1;
    const long device = function == 30 ? g_camera : function == 32 ? g_accounts : g_device;
    // Set before the loop, so that building the tables is not part of any sample.
    if (function == 32)
        putFullDatabase(KESSA_ACCOUNT_USERS);
    std::vector<double> ms;
    for (auto _ : state) {
        // Leaving the page happens before the timer starts. It counts in the library's own time
        // per iteration but not in median_ms.
        g_window->onReturnMainPanel();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        if (!openPage(*g_window, device, function, 20000, channel)) {
            state.SkipWithError("the page did not fill");
            break;
        }
        // repaint() paints before it returns, where update() would only queue the work and leave
        // it out of the sample.
        g_window->page(function)->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}
BENCHMARK(BM_OpenPage)->Arg(26)->Arg(27)->Arg(28)->Arg(29)->Arg(30)->Arg(32)->Arg(33)->Arg(34)->Iterations(40)->Unit(benchmark::kMillisecond);

// Add User pressed to the dialog shown and painted, over 58 users (59 are the
// page's limit), 50 groups and 200 rights.
void BM_OpenAddUserDialog(benchmark::State& state)
{
    putFullDatabase(58);
    // Opened once, outside the loop, so the samples hold the dialog alone.
    CUserManagerConfig* page = openUserPage();
    if (!page) {
        state.SkipWithError("the page did not fill");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        // The callback below uses t and ms by reference. Both outlive it because the click does
        // not return until the dialog is closed.
        QElapsedTimer t;
        // exec() shows the dialog before its loop runs this
        QTimer::singleShot(0, page, [&] {
            CUserManagerAddUser* d = page->addUserDialog();
            // A dialog that is not shown adds no sample, which the count after the loop then
            // detects.
            if (d->isVisible()) {
                d->repaint();
                ms.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            // Ends the dialog's loop, so that the click returns and the next run can begin.
            d->reject();
        });
        // Started after the callback is queued, so the queuing is not timed.
        t.start();
        QTest::mouseClick(page->toolButtonAddUser, Qt::LeftButton);
    }
    if (ms.size() != size_t(state.iterations()))
        state.SkipWithError("the dialog did not open");
    report(state, ms);
}
BENCHMARK(BM_OpenAddUserDialog)->Iterations(40)->Unit(benchmark::kMillisecond);

// Refresh pressed to the table rebuilt from the new database (60 users).
void BM_RefreshUserPage(benchmark::State& state)
{
    putFullDatabase(KESSA_ACCOUNT_USERS);
    CUserManagerConfig* page = openUserPage();
    if (!page) {
        state.SkipWithError("the page did not fill");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(page->toolButtonRefrush, Qt::LeftButton);
        QDeadlineTimer deadline(10000);
        // Serves events while waiting, so the answer can be handled on this thread. The click must
        // already have marked the request as pending, or the wait ends at once.
        while (page->requestPending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // Asks for the request's state rather than the deadline, so an answer handled in the last
        // round still counts.
        if (page->requestPending()) {
            state.SkipWithError("no answer");
            break;
        }
        page->repaint();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
}
BENCHMARK(BM_RefreshUserPage)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_EncodeUuid(benchmark::State& state)
{
    // Static, so one encoder serves every call the library makes while it looks for a suitable
    // iteration count.
    static CQrEncoder qr;
    const char* uuid = "5b0e3c1a-7d2f-4e9b-a1c3-6f8d2e4b7a90";
    for (auto _ : state)
        benchmark::DoNotOptimize(qr.encodeData(1, 0, true, -1, uuid, 0));
}
BENCHMARK(BM_EncodeUuid)->Unit(benchmark::kMicrosecond);

void BM_Encode2900AtL(benchmark::State& state)
{
    static CQrEncoder qr;
    std::vector<char> text(2900);
    // Lower-case letters, a to z and round again (i = 26 gives a), need the QR byte mode.
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char('a' + i % 26);
    for (auto _ : state) {
        benchmark::DoNotOptimize(qr.encodeData(0, 0, true, -1, text.data(), int(text.size())));
        // At level L version 39 ends at 2809 bytes and version 40 at 2953, so 2900 bytes must give
        // the largest symbol.
        if (qr.version != 40)
            state.SkipWithError("not version 40");
    }
}
BENCHMARK(BM_Encode2900AtL)->Unit(benchmark::kMillisecond);

void BM_Export65536(benchmark::State& state)
{
    QTemporaryDir dir;
    // Answers the page's question for a folder with the temporary one, so no dialog waits for a
    // user.
    maint::setPathHook([&dir](maint::FileDialog, const QString&) { return dir.path(); });
    DEVICEIMPORTANDEXPORT_CONFIG e;
    // Fills all of the record with a nonzero byte; only the name and the length are then
    // overwritten.
    std::memset(&e, 0x42, sizeof e);
    std::strcpy(e.name, "Bench");
    e.length = KESSA_CONFIG_FILE_DATA_SIZE;
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    devsim::Simulator::instance().setConfigRecord(g_sim, 63, -1, std::vector<uint8_t>(p, p + sizeof e));
    if (!openPage(*g_window, g_device, 34)) {
        state.SkipWithError("the page did not fill");
        return;
    }
    auto* page = qobject_cast<COtherToolFunctionConfig*>(g_window->page(34));
    std::vector<double> ms;
    for (auto _ : state) {
        // Removes the success toast of the run before, which would otherwise end the wait below at
        // once.
        clearToast();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(page->form()->toolButtonExportConfig, Qt::LeftButton);
        if (!waitToast(QStringLiteral("Export Config Success!"), 10000)) {
            state.SkipWithError("no export");
            break;
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    report(state, ms);
    maint::setPathHook(nullptr);
}
BENCHMARK(BM_Export65536)->Iterations(20)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    // Must run before QApplication is made, which connects to the display.
    kessa_test::XvfbServer xvfb("1600x1000x24");
    // 77 is the exit code that test runners such as Automake count as skipped rather than failed.
    if (!xvfb.running())
        return 77;
    QApplication app(argc, argv);
    if (!startClient())
        return 1;
    auto window = std::make_unique<CDeviceConfigWidget>();
    window->resize(1200, 760);
    window->show();
    // Painting is only measured properly once the window is really on the display.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    g_window = window.get();
    g_device = addDevice("Bench recorder", "127.0.45.1", 4, 0, &g_sim, nullptr);
    int cameraSim = 0;
    g_camera = addDevice("Bench camera", "127.0.45.2", 1, 1, &cameraSim, "9c1d2e3f-4a5b-6c7d-8e9f-0a1b2c3d4e5f");
    g_accounts = addDevice("Bench accounts", "127.0.45.3", 4, 0, &g_accountsSim, nullptr);
    // Checked once for all three, before any benchmark uses the numbers.
    if (g_device <= 0 || g_camera <= 0 || g_accounts <= 0)
        return 1;
    // Takes the library's own flags out of argv, after QApplication has taken Qt's.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window and its pages go first, while the client and the application they rely on still
    // exist.
    window.reset();
    stopClient();
    return 0;
}
