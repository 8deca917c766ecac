// The TV wall under load: a scheme of 64 decoders read from its file and
// painted on the wall, and a 64-channel decoder's display box from the
// double-click on its wall item to every pane labelled, against the
// simulator through the real core. Run beside the program (its stores).
#include "CDecCofingPanel.h"
#include "CDecoderDisplayBox.h"
#include "CDecoderSchemeFile.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CSqlLogManager.h"
#include "CTvWallScene.h"
#include "FancyMessageBox.h"
#include "LoginedUser.h"
#include "Skin.h"
#include "XvfbServer.h"

#include <DevSim.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <memory>

namespace {

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Device ids run on from firstId, so a caller that needs the file to match a real device passes
// that device's id with a count of 1.
QByteArray schemeFile(int decoders, long firstId)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PPRPROGRAM>\n<PROGRAM id=\"1\" name=\"Hall\" used=\"1\">\n";
    for (int i = 0; i < decoders; ++i) {
        // Sixteen decoders fill a row. For i = 17 this gives left 120 and top 100, hence right 229
        // and bottom 189; the last of 64 ends at 1909 by 389, inside the 2000 by 1000 scene set
        // below.
        const int left = (i % 16) * 120, top = (i / 16) * 100;
        text += QStringLiteral("<WND devID=\"%1\" name=\"Decoder %2\" left=\"%3\" top=\"%4\" right=\"%5\" bottom=\"%6\"/>\n")
                    .arg(firstId + i)
                    .arg(i + 1)
                    .arg(left)
                    .arg(top)
                    .arg(left + 109)
                    .arg(top + 89)
                    .toUtf8();
    }
    return text + "</PROGRAM>\n<GLOBAL index=\"2\"/>\n</PPRPROGRAM>\n";
}

void BM_SchemeOf64DecodersLoadedAndPainted(benchmark::State& state)
{
    loadSkin();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DecoderXml.xml"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(schemeFile(64, 1));
    f.close();
    QTVWallScene scene;
    scene.setSceneRect(0, 0, 2000, 1000);
    QGraphicsView view(&scene);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view is four pixels larger than the scene each way and has no scroll bars, so a frame of
    // up to two pixels a side still leaves the whole scene in the viewport and the repaint reaches
    // every item.
    view.resize(2004, 1004);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        state.SkipWithError("the wall was not shown");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // A new manager in each pass keeps the reading and parsing of the file inside the measured
        // time.
        CXmlDecoderPreProgramManager manager;
        manager.load(path.toUtf8());
        scene.loadScheme(manager.scheme(1));
        // repaint() paints before it returns; update() would only schedule the painting, and the
        // clock would stop too early.
        view.viewport()->repaint();
        // UseManualTime takes the time from here, in seconds: 5,000,000 ns become 0.005, reported
        // as 5 ms.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (scene.decoderIds().size() != 64)
            state.SkipWithError("not every decoder shown");
        // The wall is emptied after the time is taken, so each pass loads onto a cleared scene and
        // the clearing is not counted.
        scene.forgetScheme();
    }
}
BENCHMARK(BM_SchemeOf64DecodersLoadedAndPainted)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BoxOf64ChannelsFromDoubleClickToEveryLabel(benchmark::State& state)
{
    sim().reset(false);
    sim().setConnectTimeoutMs(100);
    loadSkin();
    FancyMessageBox::Instance();
    CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()) != 1) {
        state.SkipWithError("login refused");
        return;
    }
    // A group is added until a positive id comes back, up to 400 tries with 50 ms of sleep after
    // each failure, about 20 s at worst. The group serves only as a probe and is removed at once.
    int probe = 0;
    for (int attempt = 0; attempt < 400 && probe <= 0; ++attempt) {
        probe = f->addGroup(QStringLiteral("Bench probe %1").arg(attempt));
        if (probe <= 0)
            QThread::msleep(50);
    }
    f->removeGroup(probe);
    Kessa_Client_RemoveAllDevice();
    devsim::DeviceProfile s;
    s.name = "Bench decoder";
    s.address = "127.0.41.1";
    // 4 analog and 60 digital channels make the 64 panes that the timed loop checks for.
    s.analog = 4;
    s.digital = 60;
    s.deviceType = 3;
    sim().addDevice(s);
    const long decoder = f->addDevice(0, 0, QStringLiteral("127.0.41.1"), 34567, QString(), QStringLiteral("admin"),
                                      QStringLiteral("admin"), QStringLiteral("Bench decoder"), 0);
    QDeadlineTimer deadline(30000);
    Kessa_DeviceInfo d;
    // Zeroed so that LoginHandle reads 0, meaning not logged in, if the device information is
    // never filled in.
    std::memset(&d, 0, sizeof d);
    while (!deadline.hasExpired() && !(f->getDeviceInfo(decoder, &d) == 1 && d.LoginHandle > 0))
        QTest::qWait(20);
    if (d.LoginHandle <= 0) {
        state.SkipWithError("decoder not logged in");
        return;
    }
    QFile file(LoginedUser::folder() + QStringLiteral("/DecoderXml.xml"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // The one decoder carries the id that addDevice returned, and the file is written before the
    // page is built, so that the page can find an item for it.
    file.write(schemeFile(1, decoder));
    file.close();
    auto page = std::make_unique<CDecCofingPanel>();
    page->resize(1200, 800);
    page->show();
    if (!QTest::qWaitForWindowExposed(page.get())) {
        state.SkipWithError("the page was not shown");
        return;
    }
    CDecoderItem* item = page->wall()->item(decoder);
    if (!item) {
        state.SkipWithError("decoder not on the wall");
        return;
    }
    QGraphicsView* view = page->wallView();
    view->centerOn(item);
    QTest::qWait(50);
    const QPoint at = view->mapFromScene(item->sceneBoundingRect().center());
    for (auto _ : state) {
        // The box of the pass before is hidden, so a visible box below proves that this
        // double-click opened it.
        if (page->displayBox())
            page->displayBox()->hide();
        // Waiting past the double-click interval keeps the clicks of two passes from being joined
        // into one sequence.
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        CDecoderDisplayBox* box = page->displayBox();
        // Pane 63 is the last of 64. Nothing waits between the double-click and this test, so the
        // box must be shown and labelled by then.
        const bool labelled = box && box->isVisible() && box->paneCount() == 64 &&
                              box->paneLabel(63) == QLatin1String("Not Configured");
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (!labelled)
            state.SkipWithError("the box did not show every label");
    }
    page.reset();
}
BENCHMARK(BM_BoxOf64ChannelsFromDoubleClickToEveryLabel)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kessa_test::XvfbServer xvfb;
    if (!xvfb.running())
        return 77;
    // Qt picks its platform plugin while QApplication is constructed, so the variable and the X
    // server have to be there first.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The singletons go while the QApplication still exists, since app is destroyed only when main
    // returns.
    CSqlLogManager::UnInstance();
    CModelManager::UnInstance();
    CGlobalLogic::UnInstance();
    return 0;
}
