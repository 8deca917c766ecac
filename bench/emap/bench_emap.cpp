// The e-map page with 20 maps of 1920 x 1080 and 1,000 cameras (50 a map)
// over the real core, on an Xvfb of its own:
//   BM_PageOpenToFirstMapPainted  page built, map file read, every scene
//                                 made, the first map shown and painted;
//   BM_RemoveCamera               a camera's "Remove": file saved, read
//                                 again, the map shown again and painted;
//   BM_AlarmToBlink               the facade's alarmInfo for a camera on
//                                 another map: that map shown, its icon
//                                 blinking, painted.
// Run it from a folder of its own (the core keeps its files beside the
// program): copy the program and bin/images.rcc there, link bin/skin.
#include "EmapTestSupport.h"

#include "CDeviceTreeView.h"
#include "CEMapView.h"
#include "CEMapWidget.h"
#include "CGlobalLogic.h"
#include "CMapLabelItem.h"
#include "CMapScene.h"
#include "DeviceTreeDefs.h"
#include "LoginedUser.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTest>

#include <chrono>
#include <memory>

namespace {

// Maps get ids 1 to 20. The alarm benchmark leaves map 1 out of its rotation, so it needs at least
// two maps.
constexpr int kMaps = 20;
// Must stay above the 20 rounds of BM_RemoveCamera, which uses up one camera of map 2 each round.
constexpr int kCamerasPerMap = 50;

QString g_file;

// map.xml with the 20 maps and their cameras (keys 1000+m _ c).
void writeLayout()
{
    const QString folder = LoginedUser::folder();
    const QString maps = QFileInfo(folder + "/maps").absoluteFilePath();
    // The folder has to exist before the loop, because canonicalFilePath() returns an empty string
    // for a path that does not exist.
    QDir().mkpath(maps);
    QByteArray xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MapInfo><Maps>");
    for (int m = 1; m <= kMaps; ++m) {
        const QString picture = QStringLiteral("%1/Map %2.png").arg(QFileInfo(maps).canonicalFilePath()).arg(m);
        // Pictures are drawn once and reused by later calls; only map.xml is written anew each
        // time.
        if (!QFile::exists(picture))
            emap_test::drawPicture(picture, 1920, 1080, "png");
        xml += "<Map id=\"" + QByteArray::number(m) + "\" pos=\"0:0\" name=\"Map " + QByteArray::number(m) +
               "\" image=\"" + picture.toUtf8() + "\">";
        // Cameras run along a diagonal that stays inside the picture: camera 0 is at 40:60 and
        // camera 49 at 1804:1040.
        for (int c = 0; c < kCamerasPerMap; ++c)
            xml += "<Camera id=\"" + QByteArray::number(1000 + m) + "_" + QByteArray::number(c) +
                   "\" type=\"1\" direction=\"0\" pos=\"" + QByteArray::number(40 + 36 * c) + ":" +
                   QByteArray::number(60 + 20 * c) + "\"/>";
        xml += "</Map>";
    }
    // One past the highest id in use, 21 for 20 maps.
    xml += "</Maps><NextMap id=\"" + QByteArray::number(kMaps + 1) + "\"/></MapInfo>\n";
    g_file = folder + "/map.xml";
    QFile f(g_file);
    // Truncating restores the full set of cameras for each benchmark, since BM_RemoveCamera
    // changes the saved file.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(xml);
}

// Needs writeLayout() to have run first. The caller owns the page.
std::unique_ptr<CEMapWidget> openPage()
{
    auto page = std::make_unique<CEMapWidget>();
    page->resize(1600, 1000);
    page->show();
    QStandardItemModel* m = page->mapModel();
    page->mapTree()->setCurrentAndClick(m->item(0)->index());
    // repaint() paints before it returns, where update() would only post a request, so the
    // painting falls within the caller's timing.
    page->view()->viewport()->repaint();
    return page;
}

void BM_PageOpenToFirstMapPainted(benchmark::State& state)
{
    writeLayout();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CEMapWidget> page = openPage();
        const auto end = std::chrono::steady_clock::now();
        // Only this interval is reported; the checks and the teardown below stay out of it.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (page->view()->shownMapId() != QLatin1String("1") || page->view()->maps().size() != kMaps)
            state.SkipWithError("first map not shown");
        page.reset();
        // No event loop runs here, so objects left to deleteLater() are deleted by hand before the
        // next round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_RemoveCamera(benchmark::State& state)
{
    writeLayout();
    std::unique_ptr<CEMapWidget> page = openPage();
    QApplication::processEvents();
    // Cameras removed so far. The check expects 49 left after the first round and 30 after the
    // twentieth.
    int next = 0;
    for (auto _ : state) {
        // One camera of map 2 a round; map 2 shown as the operator clicks it.
        QStandardItemModel* m = page->mapModel();
        // Row 1 is map 2. The items are looked up afresh each round, as a removal has the map file
        // read again.
        QStandardItem* map = m->item(1);
        QStandardItem* camera = map->child(0);
        if (!camera) {
            state.SkipWithError("cameras used up");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        // In the first round this click also switches from map 1 to map 2; later rounds find map 2
        // already shown.
        page->mapTree()->setCurrentAndClick(camera->index());
        page->onRemove();
        page->view()->viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (page->view()->shownMapId() != QLatin1String("2") ||
            page->view()->cachedScene("2")->items().size() != kCamerasPerMap - 1 - next)
            state.SkipWithError("not removed or not shown again");
        ++next;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_AlarmToBlink(benchmark::State& state)
{
    writeLayout();
    std::unique_ptr<CEMapWidget> page = openPage();
    QApplication::processEvents();
    CGlobalLogic* logic = CGlobalLogic::Instance();
    int round = 0;
    for (auto _ : state) {
        // Gives maps 2 to 20, never map 1, which is on show when a round starts. Round 0 takes map
        // 2, round 18 map 20, round 19 map 2 again.
        const int map = 2 + round % (kMaps - 1);
        // The map repeats every 19 rounds and the channel every 50, so the 100 rounds all use
        // different cameras.
        const int channel = round % kCamerasPerMap;
        Kessa_LogInfo info{};
        info.LogType = 1;
        info.Type = 2;
        // Device and channel together must match a camera id from writeLayout(): map 2 with
        // channel 0 is "1002_0".
        info.DeviceID = 1000 + map;
        info.Channel = channel;
        info.Status = 0;
        const auto start = std::chrono::steady_clock::now();
        // No events are processed between this and the check, so the map switch and the blinking
        // must come from slots that run inside the emit.
        emit logic->alarmInfo(info);
        page->view()->viewport()->repaint();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        const QString key = QStringLiteral("%1_%2").arg(1000 + map).arg(channel);
        auto* item = qobject_cast<CMapLabelItem*>(page->view()->cachedScene(QString::number(map))->itemById(key));
        if (page->view()->shownMapId() != QString::number(map) || !item || !item->isBlinking())
            state.SkipWithError("alarm not shown");
        info.Status = 1;
        emit logic->alarmInfo(info);
        // Back to map 1, untimed, so that the next alarm again has to change the map.
        page->mapTree()->setCurrentAndClick(page->mapModel()->item(0)->index());
        ++round;
    }
}

BENCHMARK(BM_PageOpenToFirstMapPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
// Raising the rounds past 50 would run map 2 out of cameras.
BENCHMARK(BM_RemoveCamera)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AlarmToBlink)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so the X server outlives it when main returns.
    emap_test::XvfbServer xvfb("1920x1080x24");
    if (!xvfb.running())
        return 77;
    // Must be set before QApplication is built, as its constructor loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (!emap_test::startClient())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    emap_test::stopClient();
    return 0;
}
