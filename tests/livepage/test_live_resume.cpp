// The resumed preview layout across two runs of the program. The test
// program runs itself twice in one application folder, each run in a
// process of its own with its own Xvfb, simulator, core and main window,
// started and torn down in the order the Norla program uses. The first run
// lays out live pages with "Monitor/ResumePreview" on and quits; the second
// must show the same pages, splits and channels in the same panes, read
// from the pictures' codes.
#include "LivePaneMarks.h"
#include "MainWindowPageTest.h"
#include "MainWindowSupport.h"

#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "CRealPlayWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "LoginedUser.h"
#include "store/CIniStore.h"

#include "DevSim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardItem>
#include <QTest>

#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace mainwindow_test;
using live_marks::Mark;

namespace {

const char* kRunVariable = "KESSA_RESUME_RUN";

struct PaneChannel
{
    int pane;
    int device;  // 0 the recorder, 1 the camera
    int channel;
    int stream;
};

struct PageLayout
{
    int function;  // live pages are functions 2 to 5
    int split;
    std::vector<PaneChannel> panes;
};

// What the first run lays out and the second must show. Pages 3 and 5 stay
// unopened, so they must not come back either.
const std::vector<PageLayout>& layout()
{
    static const std::vector<PageLayout> pages{
        {2, 9, {{0, 0, 3, 0}, {4, 0, 7, 1}, {8, 1, 1, 1}}},
        {4, 4, {{1, 0, 5, 1}, {3, 1, 2, 0}}},
    };
    return pages;
}

QString describe(const Mark& m) { return QStringLiteral("%1/%2/%3").arg(m.device).arg(m.channel).arg(m.stream); }

} // namespace

class LiveResumeTest : public QObject
{
    Q_OBJECT

private:
    CGlobalLogic* f = nullptr;
    std::unique_ptr<CNorlaMainWidget> window;
    int simIds[2] = {0, 0};       // the simulator's recorder and camera
    long deviceIds[2] = {0, 0};   // the core's

    CRealPlayWidget* page(int function)
    {
        window->onSelectedFuction(function);
        auto* p = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->getWidget(function));
        if (p && (!live_marks::waitFor([p] { return p->isVisible(); }, 5000) ||
                  !kessa_test::pageInPlace(window.get())))
            return nullptr;
        return p;
    }
    static CVideoWnd* panes(CRealPlayWidget* p) { return p->display()->videoWnd(); }

    // The core's device of the simulated recorder, added in the first run
    // and read back from the store in the second.
    long findDevice(const QString& name)
    {
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        for (int r = Kessa_Client_GetFirstDevice(&info, 0); r > 0; r = Kessa_Client_GetNextDevice(&info, 0))
            if (QString::fromUtf8(info.Name) == name)
                return info.ID;
        return 0;
    }

    bool online(int which)
    {
        CModelManager* models = CModelManager::Instance();
        QStandardItem* d = models->findDeviceItem(ModelDeviceTree, deviceIds[which]);
        if (!d || d->data(RoleConnected).toInt() <= 0)
            return false;
        for (int ch = 0; ch < (which == 0 ? 16 : 4); ++ch) {
            QStandardItem* c = models->findChannelItem(ModelDeviceTree, deviceIds[which], ch, NodeChannel);
            if (!c || c->data(RoleOnline).toInt() == 0)
                return false;
        }
        return true;
    }

    // Steps 10 to 17 of the program's start: the facade, the page manager,
    // the main window, the stores and the shown window.
    void startLikeTheProgram()
    {
        CModelManager::Instance();
        f = CGlobalLogic::Instance(0);
        QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
        CFuncWidgetManager::Instance();
        window = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        f->loadDevices();
        f->loadViewProjects();
        window->resize(1900, 1040);
        window->move(0, 0);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        CModelManager::Instance()->startRefresh();
    }

    // The program's shutdown: the window goes, then the layout is written
    // when the operator asked for it, then the singletons go in order.
    void stopLikeTheProgram()
    {
        if (!window)
            return;
        const QString folder = LoginedUser::folder();
        const bool resume = kessa::CIniStore(LoginedUser::configPath())
                                .value(QStringLiteral("Monitor/ResumePreview"), false)
                                .toBool();
        // The operator confirms the question the close asks.
        auto asked = std::make_shared<bool>(false);
        whenModal([asked](QWidget* modal) {
            auto* box = qobject_cast<CMessageBox*>(modal);
            if (!box)
                return;
            for (QPushButton* b : box->customButtons())
                if (b->text() == QStringLiteral("Yes")) {
                    *asked = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        });
        window->close();
        QVERIFY2(*asked, "the close asks");
        window.reset();
        if (resume)
            CGlobalData::Instance()->savePreviewXml(folder);
        CGlobalLogic::UnInstance();
        CMainIni::saveData();
        CFuncWidgetManager::UnInstance();
        CModelManager::UnInstance();
        CGlobalData::UnInstance();
        f = nullptr;
    }

    // Waits until every pane of the page shows its channel's code.
    bool marksShown(CRealPlayWidget* p, const PageLayout& l, QString* why)
    {
        auto shown = [&](QString* list) {
            const QImage screen = live_marks::grabScreen();
            bool all = true;
            for (const PaneChannel& c : l.panes) {
                const Mark expected{simIds[c.device] & 0x3F, c.channel, c.stream};
                const Mark m = live_marks::readMark(screen, panes(p)->paneAt(c.pane));
                if (!(m == expected)) {
                    all = false;
                    if (list)
                        *list += QStringLiteral("page %1 pane %2 shows %3, not %4; ")
                                     .arg(l.function).arg(c.pane).arg(describe(m), describe(expected));
                }
            }
            return all;
        };
        if (live_marks::waitFor([&] { return shown(nullptr); }, 30000))
            return true;
        shown(why);
        return false;
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        FancyMessageBox::Instance();
        devsim::DeviceProfile recorder;
        recorder.name = "Recorder16";
        recorder.address = "127.0.0.61";
        recorder.port = 34567;
        recorder.analog = 16;
        simIds[0] = devsim::Simulator::instance().addDevice(recorder);
        devsim::DeviceProfile camera;
        camera.name = "Camera4";
        camera.address = "127.0.0.62";
        camera.port = 34567;
        camera.analog = 4;
        simIds[1] = devsim::Simulator::instance().addDevice(camera);
        QVERIFY(simIds[0] > 0 && simIds[1] > 0);
    }

    void cleanupTestCase()
    {
        stopLikeTheProgram();
        delete FancyMessageBox::Instance();
    }

    // First run: a fresh folder; the operator turns resume on, opens two
    // live pages, sets their splits and opens channels in chosen panes,
    // then quits.
    void firstRunLaysOutPages()
    {
        startLikeTheProgram();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(findDevice(QStringLiteral("Recorder16")) == 0);
        // The stores load after the login; the adds below wait for the load in the core.
        deviceIds[0] = f->addDevice(0, 0, QStringLiteral("127.0.0.61"), 34567, QString(), QStringLiteral("admin"),
                                    QStringLiteral("admin"), QStringLiteral("Recorder16"), 0);
        deviceIds[1] = f->addDevice(0, 0, QStringLiteral("127.0.0.62"), 34567, QString(), QStringLiteral("admin"),
                                    QStringLiteral("admin"), QStringLiteral("Camera4"), 0);
        QVERIFY(deviceIds[0] > 0 && deviceIds[1] > 0);
        f->loadDevices();
        QVERIFY(live_marks::waitFor([&] { return online(0) && online(1); }, 30000));
        kessa::CIniStore::write(LoginedUser::configPath(), {{QStringLiteral("Monitor/ResumePreview"), true}});
        for (const PageLayout& l : layout()) {
            CRealPlayWidget* p = page(l.function);
            QVERIFY(p);
            QAbstractButton* split = p->toolPanel()->splitGroup()->button(l.split);
            QVERIFY(split);
            QTest::mouseClick(split, Qt::LeftButton, {}, split->rect().center());
            QTRY_COMPARE(p->getWindowMode(), l.split);
            // The tree's menu path (source 1) opens in the active pane with
            // the stream asked for.
            for (const PaneChannel& c : l.panes) {
                QWidget* surface = panes(p)->paneAt(c.pane)->subWidget();
                QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());
                QTRY_COMPARE(p->activeWindow(), p->windowBase() + c.pane);
                p->onRealPlay(deviceIds[c.device], c.channel, c.stream, 1);
                QTRY_VERIFY_WITH_TIMEOUT(panes(p)->paneAt(c.pane)->isPlaying(), 15000);
            }
            QString why;
            QVERIFY2(marksShown(p, l, &why), qPrintable(why));
            screenshot(p, QStringLiteral("resume-first-page%1").arg(l.function));
        }
        const QString file = LoginedUser::folder() + QStringLiteral("/preview.xml");
        QFile::remove(file);
        stopLikeTheProgram();
        QVERIFY2(QFile::exists(file), "the layout is written at the end");
        // The file names both pages and every window of the layout.
        const QList<QPair<int, int>> written = CGlobalData::Instance()->loadPreviewXml(QFileInfo(file).path());
        const int windows = CGlobalData::Instance()->resumeCount();
        CGlobalData::UnInstance();
        QCOMPARE(written.size(), int(layout().size()));
        for (size_t i = 0; i < layout().size(); ++i)
            QCOMPARE(written.at(int(i)), qMakePair(layout()[i].function - 2, layout()[i].split));
        QCOMPARE(windows, 5);
    }

    // Second run in the same folder: the program's start with resume on
    // brings back the pages, splits and channels of the first. The
    // recorder is online before the layout is read (its login was quicker
    // than the start), the camera only after it.
    void secondRunResumesLayout()
    {
        QVERIFY(devsim::Simulator::instance().setOnline(simIds[1], false));
        startLikeTheProgram();
        if (QTest::currentTestFailed())
            return;
        deviceIds[0] = findDevice(QStringLiteral("Recorder16"));
        deviceIds[1] = findDevice(QStringLiteral("Camera4"));
        QVERIFY2(deviceIds[0] > 0 && deviceIds[1] > 0, "the first run's devices are in the store");
        QVERIFY(live_marks::waitFor([&] { return online(0); }, 30000));
        // Step 20 of the start.
        const QString folder = LoginedUser::folder();
        QVERIFY(kessa::CIniStore(LoginedUser::configPath()).value(QStringLiteral("Monitor/ResumePreview"), false).toBool());
        CGlobalData::Instance()->setResumePreview(true);
        CGlobalData::Instance()->loadPreviewXml(folder, window.get());
        QVERIFY(devsim::Simulator::instance().setOnline(simIds[1], true));
        CFuncWidgetManager* pages = CFuncWidgetManager::Instance();
        for (int function : {3, 5})
            QVERIFY2(!pages->existingWidget(function), qPrintable(QStringLiteral("page %1 stays closed").arg(function)));
        for (const PageLayout& l : layout()) {
            auto* existing = qobject_cast<CRealPlayWidget*>(pages->existingWidget(l.function));
            QVERIFY2(existing, qPrintable(QStringLiteral("page %1 is back").arg(l.function)));
            QVERIFY(window->tabBar()->hasTab(l.function));
            QCOMPARE(existing->getWindowMode(), l.split);
        }
        QVERIFY(live_marks::waitFor([&] { return online(1); }, 60000));
        for (const PageLayout& l : layout()) {
            CRealPlayWidget* p = page(l.function);
            QVERIFY(p);
            QCOMPARE(p->getWindowMode(), l.split);
            QString why;
            QVERIFY2(marksShown(p, l, &why), qPrintable(why));
            // Only the panes of the layout play.
            for (int i = 0; i < l.split; ++i) {
                bool listed = false;
                for (const PaneChannel& c : l.panes)
                    listed = listed || c.pane == i;
                QCOMPARE(panes(p)->paneAt(i)->isPlaying(), listed);
                if (listed)
                    QVERIFY(f->isWindowPlaying(p->windowBase() + i) > 0);
            }
            screenshot(p, QStringLiteral("resume-second-page%1").arg(l.function));
        }
        stopLikeTheProgram();
    }
};

namespace {

// Runs this program again in the same folder for one run; answers its status.
int runOnce(const char* self, const char* run, const char* function)
{
    const pid_t child = fork();
    if (child == 0) {
        setenv(kRunVariable, run, 1);
        execl(self, self, function, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "run %s ended by signal %d\n", run, WTERMSIG(status));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = runFromFreshFolder(argc, argv);
    if (status >= 0)
        return status;
    if (!std::getenv(kRunVariable)) {
        char self[4096] = {0};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0)
            return 1;
        const int first = runOnce(self, "1", "firstRunLaysOutPages");
        if (first != 0)
            return first;
        return runOnce(self, "2", "secondRunResumesLayout");
    }
    return window_pages::runOnScreen<LiveResumeTest>(argc, argv);
}

#include "test_live_resume.moc"
