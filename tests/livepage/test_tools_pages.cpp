// The live tools in the main window, driven with mouse and keyboard on a
// 1920x1080 Xvfb of the test's own, over the real core and the simulator:
// the PTZ panel against the simulated camera, colour, snapshots, local
// recording, the tree's talk, reboot and clock commands, the fisheye panel
// and the tours. Screenshots go to test-output/livetools/.
#include "LivePageFixture.h"
#include "LivePaneMarks.h"
#include "MainWindowPageTest.h"
#include "MainWindowSupport.h"
#include "XvfbServer.h"

#include "CCaptureDialog.h"
#include "CColorControlWidget.h"
#include "CCommandButton.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CDisplayWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CMonitorWidget.h"
#include "CNorlaMainWidget.h"
#include "CPTZButtons.h"
#include "CPointTourDialog.h"
#include "CPtzCtrlPanel.h"
#include "CRealPlayWidget.h"
#include "CSystemState.h"
#include "CTourConfigWidget.h"
#include "CMainTabBar.h"
#include "CTourProjectConfig.h"
#include "CTourViewWidget.h"
#include "CVRToolWidget.h"
#include "CVToolBtnPanel.h"
#include "CVideoWindow.h"
#include "CVideoWnd.h"
#include "DeviceTreeDefs.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "KessaCppRecords.h"
#include "Orbisk.h"
#include "QSubWidget.h"
#include "Skin.h"

#include "DevSim.h"

#include <QAbstractButton>
#include <QIcon>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <functional>
#include <cstring>
#include <dlfcn.h>

using namespace mainwindow_test;

namespace {

using live_marks::grabScreen;
using live_marks::Mark;
using live_marks::readMark;
using live_marks::settle;
using live_marks::waitFor;

// The mean colour of the middle of a pane's frame on the screen.
QColor paneColour(CVideoWidget* pane)
{
    // The mean over the whole frame: the moving loop changes parts of it,
    // hardly its mean.
    QWidget* frame = pane->subWidget()->videoFrame();
    const QImage screen = grabScreen();
    const QPoint o = frame->mapToGlobal(QPoint(0, 0));
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = 2; y < frame->height() - 2; y += 4)
        for (int x = 2; x < frame->width() - 2; x += 4) {
            const QRgb p = screen.pixel(o.x() + x, o.y() + y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
            ++n;
        }
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

using live_steps::clearToast;
using live_steps::click;
using live_steps::toast;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

int journalCount(const std::string& function)
{
    int n = 0;
    for (const devsim::JournalEntry& e : sim().journal())
        n += e.function == function;
    return n;
}

std::vector<devsim::JournalEntry> journalOf(const std::string& function)
{
    std::vector<devsim::JournalEntry> out;
    for (const devsim::JournalEntry& e : sim().journal())
        if (e.function == function)
            out.push_back(e);
    return out;
}

std::string orbiskJournal()
{
    const int n = Orbisk_TestJournal(nullptr, 0);
    std::string s(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        Orbisk_TestJournal(&s[0], n + 1);
    return s;
}

int occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Answers the next modal message box with the button of that text.
void answerBox(const QString& button, QString* text = nullptr)
{
    whenModal([button, text](QWidget* modal) {
        auto* box = qobject_cast<CMessageBox*>(modal);
        if (!box)
            return;
        if (text)
            *text = box->textLabel()->text();
        for (QPushButton* b : box->customButtons())
            if (b->text() == button) {
                b->click();
                return;
            }
    });
}

} // namespace

// How much of the circle inscribed in a frame the screen shows lit (brighter
// than near-black and not the renderer's clear colour): of its pixels, and of
// the columns and rows it spans.
struct FrameLight {
    double share = 0, columns = 0, rows = 0;
};

FrameLight frameLight(const QImage& screen, QWidget* frame)
{
    FrameLight out;
    const QPoint origin = frame->mapToGlobal(QPoint(0, 0));
    const int side = qMin(frame->width(), frame->height());
    const QRect square(origin.x() + (frame->width() - side) / 2, origin.y() + (frame->height() - side) / 2, side, side);
    if (side <= 0 || !screen.rect().contains(square))
        return out;
    const double r = side / 2.0;
    QVector<bool> column(side, false), row(side, false);
    qint64 inside = 0, lit = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r;
            if (dx * dx + dy * dy > r * r)
                continue;
            ++inside;
            const QRgb p = screen.pixel(square.x() + x, square.y() + y);
            const bool cleared = qAbs(qRed(p) - 153) < 8 && qAbs(qGreen(p) - 51) < 8 && qBlue(p) < 8;
            if (qMax(qRed(p), qMax(qGreen(p), qBlue(p))) > 40 && !cleared) {
                ++lit;
                column[x] = true;
                row[y] = true;
            }
        }
    out.share = inside ? double(lit) / double(inside) : 0;
    out.columns = double(column.count(true)) / side;
    out.rows = double(row.count(true)) / side;
    return out;
}

// Takes the surface's fisheye signals by name, as the core's renderer does.
class GestureReceiver : public QObject
{
    Q_OBJECT

public:
    QList<int> kinds;
    QList<QPair<int, int>> shapes;

public slots:
    void onGesture(int kind, int, int, int) { kinds.append(kind); }
    void onShape(int mount, int shape) { shapes.append({mount, shape}); }

signals:
    void fishType(int type, int mount, int shape);
};

class Live2PagesTest : public live_steps::LivePageFixture
{
    Q_OBJECT

private:
    int simGate = 0;
    long gate = 0;     // a four-channel recorder "Gate"
    int simDoor = 0;
    long door = 0;     // a single-channel camera "Door"
    int simFish = 0;
    long fish = 0;     // the simulator's fisheye camera
    QTemporaryDir disk;

    CMonitorWidget* pane(CRealPlayWidget* p, int i) { return qobject_cast<CMonitorWidget*>(panes(p)->paneAt(i)); }
    // A double click on the channel's row of the tree.
    void doubleClickChannel(CDeviceTreeWidget* tree, int model, long deviceId, int channel)
    {
        QStandardItem* item = CModelManager::Instance()->findChannelItem(model, deviceId, channel, NodeChannel);
        if (!item)
            item = CModelManager::Instance()->findDeviceItem(model, deviceId);
        QVERIFY2(item, "channel row");
        CDeviceTreeView* view = tree->tree()->view();
        // The view may show a proxy of the model.
        QModelIndex index = showRow(tree, item);
        QModelIndex shown = view->model() == item->model() ? index : QModelIndex();
        if (!shown.isValid()) {
            for (QModelIndex i = view->indexAt(QPoint(5, 5)); i.isValid(); i = view->indexBelow(i))
                if (i.data(RoleId) == index.data(RoleId) && i.data(RoleNodeKind) == index.data(RoleNodeKind)
                    && i.data(RoleChannel) == index.data(RoleChannel)) {
                    shown = i;
                    break;
                }
        }
        QVERIFY2(shown.isValid(), "row shown");
        const QPoint at = view->viewport()->mapTo(view->window(), view->visualRect(shown).center());
        QWindow* w = view->window()->windowHandle();
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTest::mouseDClick(w, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }
    // Picks a command from the tree's context menu of a row.
    void treeCommand(CRealPlayWidget* p, QStandardItem* item, const QString& text)
    {
        treeCommand(p->deviceTree(), item, text);
    }
    void treeCommand(CDeviceTreeWidget* tree, QStandardItem* item, const QString& text)
    {
        treeMenu(tree, item, text);
        settle(150);
    }
    // Opens the channel in the page's pane by the tree and waits for it.
    void openIn(CRealPlayWidget* p, int paneIndex, long deviceId, int channel, int stream = 0)
    {
        panes(p)->SetActiveWnd(paneIndex);
        p->onActiveWnd(paneIndex);
        p->onRealPlay(deviceId, channel, stream, 1);
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, paneIndex)->isPlaying(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, paneIndex)->subWidget()->bar()->isVisible(), 5000);
    }
    // Whether the button shows the skin's icon of that name.
    static bool showsIcon(QAbstractButton* button, const QString& name)
    {
        const QSize size = button->iconSize();
        const QImage shown = button->icon().pixmap(size).toImage();
        const QImage wanted = QIcon(skinPath() + QStringLiteral("/buttons/%1.png").arg(name)).pixmap(size).toImage();
        return !wanted.isNull() && shown == wanted;
    }
    QString lastMarks;
    // Waits until panes 0.. show the marks; what they showed goes to lastMarks.
    bool marksShown(CRealPlayWidget* p, const QList<Mark>& expected, int timeoutMs = 15000)
    {
        return waitFor(
            [&] {
                const QImage screen = grabScreen();
                lastMarks.clear();
                bool all = true;
                for (int i = 0; i < expected.size(); ++i) {
                    const Mark m = readMark(screen, pane(p, i));
                    lastMarks += QStringLiteral("pane %1: %2/%3/%4; ").arg(i).arg(m.device).arg(m.channel).arg(m.stream);
                    all = all && m == expected[i];
                }
                return all;
            },
            timeoutMs);
    }
    devsim::PtzState ptz(int simId)
    {
        devsim::PtzState s;
        sim().ptzState(simId, 0, &s);
        return s;
    }
    // Holds the button pressed until the camera moves with that command,
    // then releases it until the camera stops.
    void holdAndRelease(QWidget* button, QPoint at, int command, const char* what)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        QTRY_VERIFY2_WITH_TIMEOUT(ptz(simGate).moving == command, what, 5000);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        QTRY_VERIFY2_WITH_TIMEOUT(ptz(simGate).moving == -1, what, 5000);
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolder();
        {
            QSettings app(CMainIni::applicationConfigPath(), QSettings::IniFormat);
            app.setValue(QStringLiteral("Local/OneWndTourTime"), 1);
            app.sync();
            CMainIni::resetCache();
        }
        QCOMPARE(CMainIni::getOneWndTourTime(), 1);
        FancyMessageBox::Instance();
        CModelManager* models = CModelManager::Instance();
        f = CGlobalLogic::Instance(0);
        QCOMPARE(f->userLogin(QStringLiteral("admin"), QStringLiteral("qelto"), 0, QString()), 1);
        // The stores load after the login; the adds below wait for the load in the core.
        sim().setRebootMs(4000);
        devsim::DeviceProfile recorder;
        recorder.name = "Gate";
        recorder.address = "127.0.0.71";
        recorder.analog = 4;
        simGate = sim().addDevice(recorder);
        devsim::DeviceProfile camera;
        camera.name = "Door";
        camera.address = "127.0.0.72";
        camera.analog = 1;
        camera.deviceType = 2;
        simDoor = sim().addDevice(camera);
        simFish = sim().findDevice(devsim::Family::Maker, "127.0.0.18", 34567);
        QVERIFY(simGate > 0 && simDoor > 0 && simFish > 0);
        gate = f->addDevice(0, 0, QStringLiteral("127.0.0.71"), 34567, QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Gate"), 0);
        door = f->addDevice(0, 0, QStringLiteral("127.0.0.72"), 34567, QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Door"), 0);
        fish = f->addDevice(0, 0, QStringLiteral("127.0.0.18"), 34567, QString(), QStringLiteral("admin"),
                            QLatin1String(devsim::kFactoryPassword), QStringLiteral("Fisheye"), 0);
        QVERIFY(gate > 0 && door > 0 && fish > 0);
        f->loadDevices();
        models->startRefresh();
        window = window_pages::showMainWindow();
        QVERIFY(window);
        QVERIFY(waitFor([&] {
            for (long id : {gate, door, fish}) {
                QStandardItem* d = models->findDeviceItem(ModelDeviceTree, id);
                if (!d || d->data(RoleConnected).toInt() <= 0 || !CGlobalData::Instance()->findDeviceState(id))
                    return false;
            }
            return true;
        }, 30000));
    }

    void cleanupTestCase()
    {
        window.reset();
        window_pages::closeClient();
    }

    // With right 2 the pane's PTZ button opens the panel; each pad sector,
    // zoom, focus and iris moves the simulated camera while held.
    void ptzPadAndLensMoveTheCamera()
    {
        CRealPlayWidget* p = page(2);
        QVERIFY(p);
        closeAll(p);
        openIn(p, 0, gate, 0);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        QVERIFY(panel && panel->isHidden());
        // The pane's PTZ button is the one with that tooltip.
        QToolButton* ptzButton = nullptr;
        for (QToolButton* b : pane(p, 0)->subWidget()->bar()->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("PTZ"))
                ptzButton = b;
        QVERIFY(ptzButton);
        panel->hide();
        click(ptzButton);
        QTRY_VERIFY(panel->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        screenshot(panel, QStringLiteral("ptz-panel"));
        const struct { QPoint at; int code; } sectors[] = {{{46, 4}, 0},  {{46, 85}, 1}, {{5, 46}, 2},
                                                           {{88, 46}, 3}, {{20, 20}, 4}, {{20, 72}, 5},
                                                           {{72, 20}, 6}, {{72, 72}, 7}};
        for (const auto& s : sectors) {
            QWidget* b = panel->pad()->buttonAt(s.at);
            QVERIFY(b);
            holdAndRelease(b, s.at, s.code, qPrintable(QStringLiteral("sector %1").arg(s.code)));
        }
        // Each lens step moves its own figure.
        for (int code = 8; code <= 13; ++code) {
            const devsim::PtzState before = ptz(simGate);
            CCommandButton* b = panel->lensButton(code);
            holdAndRelease(b, b->rect().center(), code, qPrintable(QStringLiteral("lens %1").arg(code)));
            const devsim::PtzState after = ptz(simGate);
            const int moved = code <= 9 ? after.zoom - before.zoom : code <= 11 ? after.focus - before.focus
                                                                               : after.iris - before.iris;
            QVERIFY2(moved != 0, qPrintable(QStringLiteral("lens %1").arg(code)));
        }
    }

    // A speed change reaches only the commands after it.
    void ptzSpeedReachesLaterCommands()
    {
        CRealPlayWidget* p = page(2);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        sim().clearJournal();
        QWidget* up = panel->pad()->buttonAt(QPoint(46, 4));
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_PTZControl") >= 1, 5000);
        panel->speedSlider()->setFocus();
        while (panel->speedSlider()->value() < 8)
            QTest::keyClick(panel->speedSlider(), Qt::Key_Right);
        QCOMPARE(panel->speedLabel()->text(), QStringLiteral("8"));
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_PTZControl") >= 2, 5000);
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_VERIFY_WITH_TIMEOUT(journalCount("Ardeva_PTZControl") >= 4, 5000);
        const auto calls = journalOf("Ardeva_PTZControl");
        auto speedOf = [](const devsim::JournalEntry& e) {
            return QString::fromStdString(e.args).split(QStringLiteral(", ")).last().toInt();
        };
        // The release after the change already carries the new speed.
        QCOMPARE(speedOf(calls[0]), 5);
        QCOMPARE(speedOf(calls[1]), 8);
        QCOMPARE(speedOf(calls[2]), 8);
        QCOMPARE(speedOf(calls[3]), 8);
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).moving, -1, 5000);
    }

    // Preset 17 is stored, then gone to; cruise 3 is edited, run and stopped.
    void presetsAndCruises()
    {
        CRealPlayWidget* p = page(2);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        panel->presetBox()->setCurrentIndex(16);
        click(panel->addButton());
        QTRY_VERIFY_WITH_TIMEOUT(ptz(simGate).presetPositions.count(17) == 1, 5000);
        const devsim::PtzPosition stored = ptz(simGate).presetPositions.at(17);
        QCOMPARE(ptz(simGate).position(), stored);
        holdAndRelease(panel->pad()->buttonAt(QPoint(88, 46)), QPoint(88, 46), 3, "away");
        QVERIFY(!(ptz(simGate).position() == stored));
        click(panel->gotoButton());
        QTRY_VERIFY_WITH_TIMEOUT(ptz(simGate).position() == stored, 5000);

        panel->cruiseBox()->setCurrentIndex(2);
        auto cruise3 = [&] {
            const devsim::PtzState s = ptz(simGate);
            auto it = s.cruises.find(3);
            return it == s.cruises.end() ? std::vector<devsim::CruisePoint>{} : it->second;
        };
        // The dialog runs modally: its buttons are pressed while it is open.
        whenModal([&](QWidget* modal) {
            auto* d = qobject_cast<CPointTourDialog*>(modal);
            QVERIFY(d);
            QCOMPARE(d->m_leCruise->text(), QStringLiteral("3"));
            d->m_cmbPreset->setCurrentIndex(16);
            d->m_leStayTime->clear();
            QTest::keyClicks(d->m_leStayTime, QStringLiteral("5"));
            click(d->m_btnAdd);
            QVERIFY(waitFor([&] { return cruise3() == std::vector<devsim::CruisePoint>{{17, 5}}; }, 5000));
            click(d->m_btnRemove);
            QVERIFY(waitFor([&] { return cruise3().empty(); }, 5000));
            click(d->m_btnAdd);
            QVERIFY(waitFor([&] { return cruise3().size() == 1; }, 5000));
            click(d->m_btnClear);
            QVERIFY(waitFor([&] { return cruise3().empty(); }, 5000));
            click(d->m_btnAdd);
            QVERIFY(waitFor([&] { return cruise3().size() == 1; }, 5000));
            screenshot(d, QStringLiteral("cruise-dialog"));
            d->close();
        });
        click(panel->editButton());
        QTRY_COMPARE_WITH_TIMEOUT(int(cruise3().size()), 1, 5000);
        click(panel->startButton());
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).tourRunning, 3, 5000);
        click(panel->stopButton());
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).tourRunning, -1, 5000);
        panel->hide();
    }

    // An idle pane sends nothing.
    void idlePaneSendsNothing()
    {
        CRealPlayWidget* p = page(2);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        QTest::mouseClick(pane(p, 1)->subWidget(), Qt::LeftButton, {}, QPoint(20, 40));
        QTRY_COMPARE(p->activeWindow(), p->windowBase() + 1);
        sim().clearJournal();
        panel->show();
        QWidget* up = panel->pad()->buttonAt(QPoint(46, 4));
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(46, 4));
        click(panel->gotoButton());
        // The core answers at once; give any device call the time to show.
        settle(300);
        QCOMPARE(journalCount("Ardeva_PTZControl") + journalCount("Ardeva_PTZControlEx"), 0);
        panel->hide();
    }

    // A slider changes only the active pane's picture; another pane shows
    // its own values; Reset sends 64s once, then defaultColor().
    void colourFollowsTheActivePane()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        openIn(p, 0, gate, 1);
        openIn(p, 1, gate, 2);
        openIn(p, 0, gate, 1);
        CColorControlWidget* colour = panes(p)->colorPanel();
        QToolButton* colourButton = nullptr;
        for (QToolButton* b : pane(p, 0)->subWidget()->bar()->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("Video Color"))
                colourButton = b;
        QVERIFY(colourButton);
        click(colourButton);
        QTRY_VERIFY(colour->isVisible());
        settle(500);
        const QColor before0 = paneColour(pane(p, 0));
        const QColor before1 = paneColour(pane(p, 1));
        colour->form()->brightness->setFocus();
        QTest::keyClick(colour->form()->brightness, Qt::Key_End);
        QCOMPARE(colour->form()->brightness->value(), 128);
        int values[4] = {0, 0, 0, 0};
        QTRY_VERIFY((f->getColorInfo(p->windowBase(), values), values[0] == 128));
        QTRY_VERIFY_WITH_TIMEOUT(paneColour(pane(p, 0)).lightness() > before0.lightness() + 30, 5000);
        // The other pane keeps its own values and its picture.
        QVERIFY((f->getColorInfo(p->windowBase() + 1, values), values[0] == 64));
        QVERIFY(qAbs(paneColour(pane(p, 1)).lightness() - before1.lightness()) < 15);
        screenshot(window.get(), QStringLiteral("colour-bright-pane0"));
        // Pane 1 shows its own values.
        QTest::mouseClick(pane(p, 1)->subWidget(), Qt::LeftButton, {}, QPoint(20, 40));
        QTRY_COMPARE(colour->form()->brightness->value(), 64);
        QTest::mouseClick(pane(p, 0)->subWidget(), Qt::LeftButton, {}, QPoint(20, 40));
        QTRY_COMPARE(colour->form()->brightness->value(), 128);
        QSignalSpy changes(colour, &CColorControlWidget::colorChanged);
        QSignalSpy defaults(colour, &CColorControlWidget::defaultColor);
        click(colour->form()->reset);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0), (QList<QVariant>{64, 64, 64, 64}));
        QCOMPARE(defaults.count(), 1);
        QTRY_VERIFY((f->getColorInfo(p->windowBase(), values), values[0] == 64));
        colour->hide();
        closeAll(p);
    }

    // The snapshot dialog: device name, channel + 1, "BMP", size and folder;
    // Save keeps the file, Cancel and closing delete it.
    void snapshotDialog()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        openIn(p, 0, gate, 2);
        // The operator takes a snapshot of the picture they see.
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 2, 0}}), qPrintable(lastMarks));
        const QString folder = f->getCapturePath();
        for (const char* answer : {"save", "cancel", "close"}) {
            QString path;
            whenModal([&](QWidget* modal) {
                auto* d = qobject_cast<CCaptureDialog*>(modal);
                QVERIFY(d);
                QVERIFY(QTest::qWaitForWindowExposed(d));
                QCOMPARE(d->labelDeviceName->text(), QStringLiteral("Gate"));
                QCOMPARE(d->labelChannel->text(), QStringLiteral("3"));
                QCOMPARE(d->labelFormat->text(), QStringLiteral("BMP"));
                QVERIFY(d->labelSize->text().contains(QLatin1Char('*')));
                path = d->lineEditSavePath->text() + QLatin1Char('/') + d->groupBoxPic->title();
                QVERIFY(QFile::exists(path));
                QVERIFY(d->Picture->pixmap().width() > 0);
                if (qstrcmp(answer, "save") == 0) {
                    screenshot(d, QStringLiteral("snapshot-dialog"));
                    click(d->toolButtonSave);
                } else if (qstrcmp(answer, "cancel") == 0) {
                    click(d->toolButtonCancel);
                } else {
                    d->close();
                }
            });
            click(pane(p, 0)->captureButton());
            QTRY_VERIFY_WITH_TIMEOUT(!path.isEmpty(), 15000);
            QTRY_VERIFY(!QApplication::activeModalWidget());
            // It lands in the capture folder and shows the channel's own picture.
            QVERIFY(!folder.isEmpty());
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
            QCOMPARE(QFile::exists(path), qstrcmp(answer, "save") == 0);
            if (qstrcmp(answer, "save") == 0) {
                const QImage saved(path);
                QVERIFY2(!saved.isNull(), qPrintable(path));
                QCOMPARE(live_marks::readMarkIn(saved, saved.rect()), (Mark{simGate & 0x3F, 2, 0}));
            }
        }
        // An unloadable picture: the toast, and the file goes.
        const QString broken = folder + QStringLiteral("/broken.bmp");
        QDir().mkpath(folder);
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        clearToast();
        CFuncWidgetManager::Instance()->onPictureCaptured(gate, 0, 0, broken);
        QCOMPARE(toast(), QStringLiteral("load picture failed"));
        QVERIFY(!QFile::exists(broken));
        closeAll(p);
    }

    // Without a disk: the question, no recording, Yes asks for page 8. With
    // a disk the button follows the record events and the file grows.
    void recordButton()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        openIn(p, 0, gate, 3);
        Kessa_RecordSettings none;
        none.leaveSpace = 0;
        none.packageTime = 600;
        QVERIFY(Kessa_Client_SetRecordSettings(&none) > 0);
        QToolButton* record = pane(p, 0)->recordButton();
        QSignalSpy gotoPage(p, &CRealPlayWidget::emitGotoFunctionWidget);
        QString question;
        answerBox(QStringLiteral("No"), &question);
        click(record);
        QTRY_COMPARE(question, QStringLiteral("No disk has been set yet, go to set?"));
        QVERIFY(!record->isChecked());
        QCOMPARE(Kessa_Client_isRecording(p->windowBase()), 0);
        QCOMPARE(gotoPage.count(), 0);
        answerBox(QStringLiteral("Yes"));
        click(record);
        QTRY_COMPARE(gotoPage.count(), 1);
        QCOMPARE(gotoPage.at(0).at(0).toInt(), 8);
        QVERIFY(!record->isChecked());
        QCOMPARE(Kessa_Client_isRecording(p->windowBase()), 0);
        window->onSelectedFuction(2);

        Kessa_RecordSettings settings;
        settings.leaveSpace = 0;
        settings.packageTime = 600;
        settings.disks.push_back(disk.path().toStdString());
        QVERIFY(Kessa_Client_SetRecordSettings(&settings) > 0);
        QSignalSpy status(f, &CGlobalLogic::updateRecordStatus);
        // The button records through the window's schedule: the disk thread
        // takes the new disk at its next round (5 s apart while it had none)
        // and the schedule thread starts the recording at its next pass (5 s
        // apart), so a start may come some 10 s after the click, and later
        // on a loaded machine; a stop comes at the next schedule pass.
        const int recordRounds = 40000;
        click(record);
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_isRecording(p->windowBase()) > 0, recordRounds);
        QTRY_VERIFY_WITH_TIMEOUT(record->isChecked(), 10000);
        auto recorded = [&] {
            qint64 size = 0;
            for (QDirIterator it(disk.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
                size += QFileInfo(it.next()).size();
            return size;
        };
        qint64 first = 0;
        QTRY_VERIFY_WITH_TIMEOUT((first = recorded()) > 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(recorded() > first, 15000);
        screenshot(window.get(), QStringLiteral("recording"));
        click(record);
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_isRecording(p->windowBase()) == 0, recordRounds);
        QTRY_VERIFY_WITH_TIMEOUT(!record->isChecked(), 10000);
        QVERIFY(status.count() >= 2);
        closeAll(p);
    }

    // One channel in two panes records once: the record button of each pane
    // that shows it follows the recording, not only the button clicked; a
    // pane with another channel of the device stays off.
    void recordButtonsOfOneChannel()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        QVERIFY2(p->getWindowMode() >= 3, qPrintable(QString::number(p->getWindowMode())));
        openIn(p, 0, gate, 1);
        openIn(p, 2, gate, 0);
        // The tree moves a channel to the pane it is dropped on; a layout
        // brought back at start-up can show it twice.
        QVERIFY(f->startPreview(gate, 1, p->windowBase() + 1, 0) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, 1)->isPlaying(), 15000);
        QVERIFY(pane(p, 0)->isPlaying());
        Kessa_RecordSettings settings;
        settings.leaveSpace = 0;
        settings.packageTime = 600;
        settings.disks.push_back(disk.path().toStdString());
        QVERIFY(Kessa_Client_SetRecordSettings(&settings) > 0);
        auto checked = [&] {
            QString list;
            for (int i = 0; i < 3; ++i)
                list += pane(p, i)->recordButton()->isChecked() ? QLatin1Char('R') : QLatin1Char('-');
            return list;
        };
        // Started and stopped from the second pane; the record threads take
        // a pass or two (see recordButton).
        const int recordRounds = 40000;
        click(pane(p, 1)->recordButton());
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_isRecording(p->windowBase() + 1) > 0, recordRounds);
        QTRY_COMPARE_WITH_TIMEOUT(checked(), QStringLiteral("RR-"), 10000);
        screenshot(window.get(), QStringLiteral("recording-two-panes"));
        click(pane(p, 1)->recordButton());
        QTRY_VERIFY_WITH_TIMEOUT(Kessa_Client_isRecording(p->windowBase() + 1) == 0, recordRounds);
        QTRY_COMPARE_WITH_TIMEOUT(checked(), QStringLiteral("---"), 10000);
        closeAll(p);
    }

    // Talk by the tree's menu opens a talk session at the device, again
    // ends it; talk to B ends A's first, even after A was removed.
    void talkFromTheTree()
    {
        CRealPlayWidget* p = page(2);
        CModelManager* models = CModelManager::Instance();
        sim().clearJournal();
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Talk"));
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StartVoiceCom"), 1, 5000);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), gate);
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Talk"));
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StopVoiceCom"), 1, 5000);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), -1L);
        // A, then B: A's talk ends first.
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Talk"));
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StartVoiceCom"), 2, 5000);
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, door), QStringLiteral("Talk"));
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StartVoiceCom"), 3, 5000);
        QCOMPARE(journalCount("Ardeva_StopVoiceCom"), 2);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), door);
        // The talking device's state goes with it: the next talk still
        // ends that session first.
        const int stops = journalCount("Ardeva_StopVoiceCom");
        CGlobalData::Instance()->removeDeviceState(door);
        p->onTalk(gate);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), gate);
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StopVoiceCom"), stops + 1, 5000);
        p->onTalk(gate);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), -1L);
    }

    // Reboot asks with the device's name; No does nothing, Yes reboots and
    // the panes go idle and come back. Clock sync of a device and a group.
    void rebootAndClock()
    {
        CRealPlayWidget* p = page(2);
        CModelManager* models = CModelManager::Instance();
        closeAll(p);
        openIn(p, 0, gate, 0);
        sim().clearJournal();
        QString question;
        answerBox(QStringLiteral("No"), &question);
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Reboot Device"));
        QTRY_COMPARE(question, QStringLiteral("Are you sure to restart device:Gate ?"));
        settle(300);
        devsim::DeviceView view;
        QVERIFY(sim().device(simGate, &view) && view.online);
        QVERIFY(pane(p, 0)->isPlaying());
        answerBox(QStringLiteral("Yes"));
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Reboot Device"));
        // The simulated device goes down for its reboot: the pane goes idle,
        // and comes back when the device does.
        QTRY_VERIFY_WITH_TIMEOUT(sim().device(simGate, &view) && !view.online, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!pane(p, 0)->isPlaying(), 10000);
        screenshot(window.get(), QStringLiteral("reboot"));
        QTRY_VERIFY_WITH_TIMEOUT(sim().device(simGate, &view) && view.online, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, 0)->isPlaying(), 60000);
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 0, 0}}, 30000), qPrintable(lastMarks));

        // A failure toasts its text.
        sim().failNext("Ardeva_ControlDevice", -11700);
        clearToast();
        answerBox(QStringLiteral("Yes"));
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Reboot Device"));
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(QStringLiteral("Reboot error,")), 10000);
        QVERIFY(pane(p, 0)->isPlaying());

        for (int id : {simGate, simDoor})
            QVERIFY(sim().setClockOffset(id, 7200));
        auto off = [&](int id) {
            int64_t t = 0;
            sim().deviceTime(id, &t);
            return qAbs(t - QDateTime::currentDateTime().toSecsSinceEpoch() -
                        QDateTime::currentDateTime().offsetFromUtc());
        };
        QVERIFY(off(simGate) > 3600);
        treeCommand(p, models->findDeviceItem(ModelDeviceTree, gate), QStringLiteral("Sync The System Time"));
        QTRY_VERIFY_WITH_TIMEOUT(off(simGate) < 60, 10000);
        QVERIFY(off(simDoor) > 3600);
        QVERIFY(sim().setClockOffset(simGate, 7200));
        QStandardItem* group = models->findDeviceItem(ModelDeviceTree, door)->parent();
        QVERIFY(group);
        treeCommand(p, group, QStringLiteral("Sync all device System Time"));
        QTRY_VERIFY_WITH_TIMEOUT(off(simGate) < 60 && off(simDoor) < 60, 10000);
        closeAll(p);
    }

    // A fisheye stream gets the "VR Tools" button; the panel is hidden until
    // pressed; a shape click reaches the renderer once; drag and wheel give
    // the gestures 0, 2, 3, 1, 4.
    void fisheyePanel()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        Orbisk_TestClearJournal();
        openIn(p, 0, fish, 0);
        QSubWidget* surface = pane(p, 0)->subWidget();
        QTRY_VERIFY_WITH_TIMEOUT(surface->vrButton() != nullptr, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(surface->vrPanel() != nullptr, 5000);
        // Before any choice on the panel the pane shows the camera's picture,
        // the lens circle lit across, not black but for an edge.
        QWidget* frame = surface->videoFrame();
        FrameLight light;
        const bool shown = live_marks::waitFor([&] {
            light = frameLight(live_marks::grabScreen(), frame);
            return light.share > 0.5 && light.columns > 0.9 && light.rows > 0.9;
        }, 15000);
        screenshot(window.get(), QStringLiteral("fisheye-first-view"));
        QVERIFY2(shown, qPrintable(QStringLiteral("lit %1, columns %2, rows %3")
                                       .arg(light.share).arg(light.columns).arg(light.rows)));
        QCOMPARE(surface->vrButton()->size(), surface->videoFrame()->width() < 240 ? QSize(10, 10) : QSize(20, 20));
        QCOMPARE(surface->vrButton()->size(), QSize(20, 20));
        QVERIFY(surface->vrPanel()->isHidden());
        click(surface->vrButton());
        QTRY_VERIFY(surface->vrPanel()->isVisible());
        CVRToolWidget* panel = surface->vrPanel();
        QAbstractButton* shape = panel->group()->buttons().value(0);
        QVERIFY(shape);
        const int id = panel->group()->id(shape) == 0 ? 7 : panel->group()->id(shape);
        QAbstractButton* target = panel->group()->button(id);
        QVERIFY(target);
        Orbisk_TestClearJournal();
        click(target);
        const std::string shapeLine = "Orbisk_SetShape " + std::to_string(id % 11);
        QTRY_VERIFY_WITH_TIMEOUT(occurrences(orbiskJournal(), shapeLine) == 1, 5000);
        settle(300);
        QCOMPARE(occurrences(orbiskJournal(), shapeLine), 1);
        screenshot(window.get(), QStringLiteral("fisheye-dewarped"));

        // The gestures and the choice, received by name as the core does.
        GestureReceiver r;
        QVERIFY(connect(surface->videoFrame(), SIGNAL(sig_vrMouseEventType(int,int,int,int)), &r,
                        SLOT(onGesture(int,int,int,int))));
        QVERIFY(connect(surface->videoFrame(), SIGNAL(sig_setVRMountAndShapeType(int,int)), &r,
                        SLOT(onShape(int,int))));
        QVERIFY(connect(&r, SIGNAL(fishType(int,int,int)), surface->videoFrame(), SIGNAL(sig_setVRFishType(int,int,int))));
        QList<int>& kinds = r.kinds;
        click(panel->group()->button(id == 0 ? 1 : 0));
        QCOMPARE(r.shapes.size(), 1);
        const QPoint inside = surface->videoFrame()->geometry().center();
        QTest::mousePress(surface, Qt::LeftButton, {}, inside);
        QMouseEvent move(QEvent::MouseMove, QPointF(inside + QPoint(20, 10)), surface->mapToGlobal(QPointF(inside + QPoint(20, 10))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, inside + QPoint(20, 10));
        QWheelEvent wheel(QPointF(inside), surface->mapToGlobal(QPointF(inside)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(surface, &wheel);
        QCOMPARE(kinds, (QList<int>{0, 2, 3, 1, 4}));
        // A drag that leaves the frame (into the bar) sends no move and no
        // fling; a press outside sends nothing.
        kinds.clear();
        const QPoint outside(5, 5);
        QVERIFY(!surface->videoFrame()->geometry().contains(outside));
        QTest::mousePress(surface, Qt::LeftButton, {}, inside);
        QMouseEvent away(QEvent::MouseMove, QPointF(outside), surface->mapToGlobal(QPointF(outside)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &away);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, outside);
        QTest::mousePress(surface, Qt::LeftButton, {}, outside);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, outside);
        QCOMPARE(kinds, (QList<int>{0}));
        // A frame under 240 pixels gets the small button and a compact panel.
        clickSplit(p, 64);
        QTRY_VERIFY(surface->videoFrame()->width() < 240);
        QTRY_COMPARE(surface->vrButton()->size(), QSize(10, 10));
        QCOMPARE(surface->vrPanel()->height(), 20);
        clickSplit(p, 4);
        QTRY_COMPARE(surface->vrButton()->size(), QSize(20, 20));
        QCOMPARE(surface->vrPanel()->height(), 40);
        // Type 0 removes both.
        emit r.fishType(0, 0, 0);
        QVERIFY(!surface->vrButton() && !surface->vrPanel());
        closeAll(p);
    }

    // The tour projects page and its editor: a new project's proposal, binds
    // by double click and menu, the checks of the saves, the cards' grid.
    void tourEditor()
    {
        window->onSelectedFuction(10);
        auto* page10 = qobject_cast<CTourConfigWidget*>(CFuncWidgetManager::Instance()->getWidget(10));
        QVERIFY(page10);
        QTRY_VERIFY(page10->isVisible());
        QVERIFY(kessa_test::pageInPlace(window.get()));
        QVERIFY(page10->cards().isEmpty());
        int row = 0, column = 0, rs = 0, cs = 0;
        page10->grid()->getItemPosition(page10->grid()->indexOf(page10->addButton()), &row, &column, &rs, &cs);
        QCOMPARE(QPoint(column, row), QPoint(499, 1));
        click(page10->addButton());
        CTourProjectConfig* editor = page10->editor();
        QTRY_VERIFY(editor->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        {
            // The editor opens over the page, leaving the tab bar's labels
            // to be read, and on the screen.
            auto* bar = window->findChild<CMainTabBar*>();
            QVERIFY(bar);
            const QRect barOnScreen(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            const QRect editorOnScreen = editor->frameGeometry();
            screenshotArea(QGuiApplication::primaryScreen()->geometry(), QStringLiteral("tour-editor-over-window"));
            QVERIFY2(!editorOnScreen.intersects(barOnScreen),
                     qPrintable(QStringLiteral("editor at %1,%2 %3x%4, the tab bar at %5,%6 %7x%8")
                                    .arg(editorOnScreen.x()).arg(editorOnScreen.y()).arg(editorOnScreen.width())
                                    .arg(editorOnScreen.height()).arg(barOnScreen.x()).arg(barOnScreen.y())
                                    .arg(barOnScreen.width()).arg(barOnScreen.height())));
            QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(editorOnScreen));
        }
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Project 1"));
        QCOMPARE(editor->stayEdit()->text(), QStringLiteral("20"));
        QCOMPARE(editor->videoWnd()->shownCount(), 4);
        QCOMPARE(editor->videoWnd()->createdCount(), 64);
        QCOMPARE(editor->project().TourIndex, -1);
        auto message = [&](int i) { return editor->videoWnd()->paneAt(i)->subWidget()->messageText(); };
        for (int i = 0; i < 64; ++i)
            QCOMPARE(message(i), QStringLiteral("Unbinding Channel"));

        // Binds: a double click binds the active pane and moves on.
        QCOMPARE(editor->videoWnd()->getActiveWndIndex(), 0);
        doubleClickChannel(editor->deviceTree(), ModelDeviceTree, gate, 2);
        QTRY_COMPARE(message(0), QStringLiteral("Gate - 3 - Main Stream"));
        QCOMPARE(editor->videoWnd()->getActiveWndIndex(), 1);
        clearToast();
        doubleClickChannel(editor->deviceTree(), ModelDeviceTree, gate, 2);
        QTRY_COMPARE(toast(), QStringLiteral("Channel has been binded!"));
        QCOMPARE(message(1), QStringLiteral("Unbinding Channel"));
        treeCommand(editor->deviceTree(), CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door),
                    QStringLiteral("Extra Stream"));
        QTRY_COMPARE(message(1), QStringLiteral("Door - Sub Stream"));
        // The tour pane's Close unbinds.
        auto* pane1 = qobject_cast<CTourViewWidget*>(editor->videoWnd()->paneAt(1));
        QVERIFY(pane1);
        QVERIFY(!pane1->closeButton()->isVisible());
        QTest::mouseClick(pane1->subWidget(), Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(editor->videoWnd()->getActiveWndIndex(), 1);
        QTRY_VERIFY(pane1->closeButton()->isVisible());
        click(pane1->closeButton());
        QCOMPARE(message(1), QStringLiteral("Unbinding Channel"));
        QVERIFY(!editor->project().windows[1].isValid);
        treeCommand(editor->deviceTree(), CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door),
                    QStringLiteral("Extra Stream"));
        QTRY_COMPARE(message(1), QStringLiteral("Door - Sub Stream"));
        screenshot(editor, QStringLiteral("tour-editor"));

        // Split 9 sets the stay to 9 (one second a window); 8 is refused.
        click(editor->splitPanel()->splitGroup()->button(9));
        QCOMPARE(editor->videoWnd()->shownCount(), 9);
        QCOMPARE(editor->stayEdit()->text(), QStringLiteral("9"));
        editor->stayEdit()->selectAll();
        QTest::keyClicks(editor->stayEdit(), QStringLiteral("8"));
        clearToast();
        QSignalSpy edited(editor, &CTourProjectConfig::projectEdited);
        click(editor->saveButton());
        QCOMPARE(toast(), QStringLiteral("stay time max more than 9 seconds"));
        QVERIFY(editor->isVisible());
        QCOMPARE(edited.count(), 0);
        // Room for the slowest open of a loaded machine before the switch.
        editor->stayEdit()->selectAll();
        QTest::keyClicks(editor->stayEdit(), QStringLiteral("20"));
        // A quote is refused.
        editor->nameEdit()->selectAll();
        QTest::keyClicks(editor->nameEdit(), QStringLiteral("Gate's"));
        click(editor->saveButton());
        QCOMPARE(toast(), QStringLiteral("name can't contains American single quotes!"));
        QCOMPARE(edited.count(), 0);
        // 32 CJK characters: the field takes 32, the record 21 (63 bytes).
        QString cjk;
        for (int i = 0; i < 33; ++i)
            cjk += QChar(0x4E00 + i);
        editor->nameEdit()->selectAll();
        // Typed as an input method delivers them: key events with text only.
        for (const QChar ch : cjk) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(editor->nameEdit(), &press);
        }
        QCOMPARE(editor->nameEdit()->text(), cjk.left(32));
        click(editor->saveButton());
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(edited.count(), 1);
        QTRY_COMPARE(page10->cards().size(), 1);
        const int first = page10->cards().firstKey();
        Kessa_ProjectInfo stored;
        std::memset(&stored, 0, sizeof stored);
        QCOMPARE(f->getTourProject(first, &stored), 1);
        QCOMPARE(QString::fromUtf8(stored.Name), cjk.left(21));
        QCOMPARE(int(strlen(stored.Name)), 63);
        QCOMPARE(stored.WindowMode, 9);
        QCOMPARE(stored.StayTime, 20);
        QVERIFY(stored.windows[0].isValid && stored.windows[0].DeviceID == gate && stored.windows[0].Channel == 2);
        QVERIFY(stored.windows[1].isValid && stored.windows[1].DeviceID == door && stored.windows[1].Stream == 1);
        QCOMPARE(page10->cards().first()->title()->text(), cjk.left(21) + QStringLiteral("--Stay 20 S"));

        // Save And Continue: the second project, then a fresh third.
        click(page10->addButton());
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Project 2"));
        QTest::mouseClick(editor->videoWnd()->paneAt(0)->subWidget(), Qt::LeftButton, {}, QPoint(20, 40));
        QCOMPARE(editor->videoWnd()->getActiveWndIndex(), 0);
        doubleClickChannel(editor->deviceTree(), ModelDeviceTree, gate, 0);
        QTRY_COMPARE(message(0), QStringLiteral("Gate - 1 - Main Stream"));
        doubleClickChannel(editor->deviceTree(), ModelDeviceTree, gate, 1);
        QTRY_COMPARE(message(1), QStringLiteral("Gate - 2 - Main Stream"));
        editor->stayEdit()->selectAll();
        QTest::keyClicks(editor->stayEdit(), QStringLiteral("15"));
        click(editor->continueButton());
        QTRY_COMPARE(page10->cards().size(), 2);
        QCOMPARE(editor->nameEdit()->text(), QStringLiteral("Project 3"));
        QCOMPARE(message(0), QStringLiteral("Unbinding Channel"));
        QVERIFY(editor->isVisible());
        click(editor->cancelButton());
        QTRY_VERIFY(!editor->isVisible());
        screenshot(page10, QStringLiteral("tour-cards"));
        // Each card shows its body: the split preview, grey with its white
        // lines, as the X server shows it.
        {
            const QImage screen = grabScreen();
            for (CTourNodeWidget* card : page10->cards()) {
                QWidget* body = card->preview();
                QVERIFY(body->isVisible() && body->height() >= 80);
                const QRect area = QRect(body->mapToGlobal(QPoint(0, 0)), body->size()).adjusted(2, 2, -2, -2);
                int grey = 0, white = 0;
                for (int y = area.top(); y <= area.bottom(); ++y)
                    for (int x = area.left(); x <= area.right(); ++x) {
                        const QColor c = screen.pixelColor(x, y);
                        if (c == QColor(Qt::gray))
                            ++grey;
                        else if (c == QColor(Qt::white))
                            ++white;
                    }
                const int all = area.width() * area.height();
                QVERIFY2(grey >= all / 2 && white >= area.width(),
                         qPrintable(QStringLiteral("%1 grey and %2 white of %3 pixels").arg(grey).arg(white).arg(all)));
            }
        }

        // Cards stand six to a row of slots; the add button follows.
        auto position = [&](QWidget* w) {
            int r = 0, c = 0, a = 0, b = 0;
            page10->grid()->getItemPosition(page10->grid()->indexOf(w), &r, &c, &a, &b);
            return QPoint(c, r);
        };
        QCOMPARE(position(page10->cards().first()), QPoint(0, 0));
        QCOMPARE(position(page10->cards().last()), QPoint(1, 0));
        QCOMPARE(position(page10->addButton()), QPoint(2, 1));
        QCOMPARE(page10->cards().first()->preview()->windowMode(), 9);
        QCOMPARE(page10->cards().last()->preview()->windowMode(), 4);
    }

    // The Tour button runs the projects in page 2: the split and the codes
    // follow each project and the button shows the stop; a start on page 3
    // moves the split connection; removal while touring is refused.
    void tourRuns()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        clickSplit(p, 4);
        QAbstractButton* tour = p->toolPanel()->tourButton();
        QVERIFY(showsIcon(tour, QStringLiteral("StartTour")));
        click(tour);
        QTRY_VERIFY(Kessa_Client_IsTouring() > 0);
        QCOMPARE(f->tourPage.data(), static_cast<QObject*>(p));
        QVERIFY(showsIcon(tour, QStringLiteral("StopTour")));
        QTRY_COMPARE_WITH_TIMEOUT(p->getWindowMode(), 9, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, 0)->isPlaying() && pane(p, 1)->isPlaying(), 15000);
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 2, 0}, Mark{simDoor & 0x3F, 0, 1}}), qPrintable(lastMarks));
        screenshot(window.get(), QStringLiteral("tour-project1"));
        QTRY_COMPARE_WITH_TIMEOUT(p->getWindowMode(), 4, 40000);
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 0, 0}, Mark{simGate & 0x3F, 1, 0}}), qPrintable(lastMarks));
        screenshot(window.get(), QStringLiteral("tour-project2"));

        // Removal while touring.
        window->onSelectedFuction(10);
        auto* page10 = qobject_cast<CTourConfigWidget*>(CFuncWidgetManager::Instance()->getWidget(10));
        QTRY_VERIFY(page10->isVisible());
        clearToast();
        click(page10->cards().first()->closeButton());
        QCOMPARE(toast(), QStringLiteral("please stop tour first"));
        QCOMPARE(page10->cards().size(), 2);

        // A stop and a start on page 3 move the split connection there.
        p = page(2);
        click(p->toolPanel()->tourButton());
        QTRY_VERIFY(Kessa_Client_IsTouring() == 0);
        QVERIFY(f->tourPage.isNull());
        QVERIFY(showsIcon(tour, QStringLiteral("StartTour")));
        CRealPlayWidget* p3 = page(3);
        clickSplit(p3, 1);
        click(p3->toolPanel()->tourButton());
        QTRY_VERIFY(Kessa_Client_IsTouring() > 0);
        QCOMPARE(f->tourPage.data(), static_cast<QObject*>(p3));
        QTRY_VERIFY_WITH_TIMEOUT(p3->getWindowMode() == 9 || p3->getWindowMode() == 4, 40000);
        emit f->tourChangeWindowMode(16);
        QCOMPARE(p3->getWindowMode(), 16);
        QVERIFY(p->getWindowMode() != 16);
        click(p3->toolPanel()->tourButton());
        QTRY_VERIFY(Kessa_Client_IsTouring() == 0);
        closeAll(p3);

        // Removing the first card moves the second into its place; without
        // projects the Tour button only says so.
        window->onSelectedFuction(10);
        const int second = page10->cards().lastKey();
        click(page10->cards().first()->closeButton());
        QTRY_COMPARE(page10->cards().size(), 1);
        int r = 0, c = 0, a = 0, b = 0;
        page10->grid()->getItemPosition(page10->grid()->indexOf(page10->cards().value(second)), &r, &c, &a, &b);
        QCOMPARE(QPoint(c, r), QPoint(0, 0));
        click(page10->cards().first()->closeButton());
        QTRY_COMPARE(page10->cards().size(), 0);
        p = page(2);
        clearToast();
        click(p->toolPanel()->tourButton());
        QCOMPARE(toast(), QStringLiteral("No tour projects"));
        QCOMPARE(Kessa_Client_IsTouring(), 0);
        QVERIFY(showsIcon(p->toolPanel()->tourButton(), QStringLiteral("StartTour")));
        closeAll(p);
    }

    // A tour whose project binds an offline device and a device removed
    // since: the editor opens the project, the tour shows the rest, nothing
    // hangs, the tour goes on, and the round after the return shows the
    // device again.
    void tourMeetsOfflineAndRemovedDevices()
    {
        devsim::DeviceProfile spare;
        spare.name = "Spare";
        spare.address = "127.0.0.73";
        spare.analog = 1;
        spare.deviceType = 2;
        const int simSpare = sim().addDevice(spare);
        QVERIFY(simSpare > 0);
        const long spareId = f->addDevice(0, 0, QStringLiteral("127.0.0.73"), 34567, QString(), QStringLiteral("admin"),
                                          QStringLiteral("admin"), QStringLiteral("Spare"), 0);
        QVERIFY(spareId > 0);
        QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, spareId)
                                     && CModelManager::Instance()->findDeviceItem(ModelDeviceTree, spareId)->data(RoleConnected).toInt() > 0,
                                 30000);
        auto project = [](const char* name, int mode, std::initializer_list<std::array<long, 3>> bound) {
            Kessa_ProjectInfo r{};
            r.TourIndex = -1;
            qstrncpy(r.Name, name, sizeof r.Name);
            r.WindowMode = mode;
            r.StayTime = mode * CMainIni::getOneWndTourTime();
            int i = 0;
            for (const auto& b : bound) {
                r.windows[i] = Kessa_ProjectWindow{1, {}, int32_t(b[0]), int32_t(b[1]), int32_t(b[2])};
                ++i;
            }
            return r;
        };
        Kessa_ProjectInfo four = project("Four", 4, {{gate, 0, 1}, {door, 0, 1}, {spareId, 0, 1}});
        Kessa_ProjectInfo one = project("One", 1, {{gate, 3, 1}});
        window->onSelectedFuction(10);
        auto* page10 = qobject_cast<CTourConfigWidget*>(CFuncWidgetManager::Instance()->getWidget(10));
        QTRY_VERIFY(page10->isVisible());
        QVERIFY(f->appendTourProject(&four) > 0);
        QVERIFY(f->appendTourProject(&one) > 0);
        QTRY_COMPARE(page10->cards().size(), 2);
        // Whatever fails below, the next tests find no tour, no project and
        // the camera online.
        struct Cleanup {
            std::function<void()> run;
            ~Cleanup() { run(); }
        } cleanup{[&] {
            if (Kessa_Client_IsTouring() > 0)
                click(page(2)->toolPanel()->tourButton());
            sim().setOnline(simDoor, true);
            for (int index : page10->cards().keys())
                f->removeTourProject(index);
        }};
        CTourProjectConfig* editor = page10->editor();
        auto message = [&](int i) { return editor->videoWnd()->paneAt(i)->subWidget()->messageText(); };
        auto edit = [&](int card) {
            click(page10->cards().values().at(card)->preview());
            QTRY_VERIFY(editor->isVisible());
        };
        auto cancel = [&] {
            click(editor->cancelButton());
            QTRY_VERIFY(!editor->isVisible());
        };
        edit(0);
        QCOMPARE(message(2), QStringLiteral("Spare - Sub Stream"));
        cancel();
        edit(1);
        QCOMPARE(message(2), QStringLiteral("Unbinding Channel"));
        cancel();

        // The bound device is removed before the project is opened again:
        // its pane's text is left as it was, the others are bound.
        QVERIFY(f->removeDevice(spareId) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(!CModelManager::Instance()->findDeviceItem(ModelDeviceTree, spareId), 10000);
        edit(0);
        QCOMPARE(editor->videoWnd()->shownCount(), 4);
        QCOMPARE(message(0), QStringLiteral("Gate - 1 - Sub Stream"));
        QCOMPARE(message(1), QStringLiteral("Door - Sub Stream"));
        QCOMPARE(message(2), QStringLiteral("Unbinding Channel"));
        screenshot(editor, QStringLiteral("tour-editor-removed-device"));
        cancel();

        // The tour meets the offline camera and the removed device.
        QVERIFY(sim().setOnline(simDoor, false));
        QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door)->data(RoleConnected).toInt() <= 0,
                                 30000);
        CRealPlayWidget* p = page(2);
        closeAll(p);
        click(p->toolPanel()->tourButton());
        QTRY_VERIFY(Kessa_Client_IsTouring() > 0);
        // The first project comes when the stay of the last tour's project
        // is over (the switch time outlives a stop).
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 0, 1}, Mark{}, Mark{}}, 60000), qPrintable(lastMarks));
        QCOMPARE(p->getWindowMode(), 4);
        QVERIFY(!pane(p, 1)->isPlaying());
        QVERIFY(!pane(p, 2)->isPlaying());
        screenshot(window.get(), QStringLiteral("tour-offline-removed"));
        // It goes on to the next project and back.
        QTRY_COMPARE_WITH_TIMEOUT(p->getWindowMode(), 1, 15000);
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 3, 1}}), qPrintable(lastMarks));
        QVERIFY(sim().setOnline(simDoor, true));
        QTRY_VERIFY_WITH_TIMEOUT(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, door)->data(RoleConnected).toInt() > 0,
                                 60000);
        // A later round of the first project shows the camera again.
        QVERIFY2(marksShown(p, {Mark{simGate & 0x3F, 0, 1}, Mark{simDoor & 0x3F, 0, 1}, Mark{}}, 60000),
                 qPrintable(lastMarks));
        QCOMPARE(Kessa_Client_IsTouring(), 1);
        click(p->toolPanel()->tourButton());
        QTRY_VERIFY(Kessa_Client_IsTouring() == 0);
        QVERIFY(showsIcon(p->toolPanel()->tourButton(), QStringLiteral("StartTour")));
        closeAll(p);
        window->onSelectedFuction(10);
        while (!page10->cards().isEmpty()) {
            const int before = page10->cards().size();
            click(page10->cards().first()->closeButton());
            QTRY_COMPARE(page10->cards().size(), before - 1);
        }
    }

    // A double-clicked view of 9 windows binds 9 panes like the view and
    // keeps the stay; a view's channel of a removed device stays as it was.
    void tourEditorBindsAView()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        clickSplit(p, 9);
        openIn(p, 0, gate, 0);
        openIn(p, 4, gate, 3, 1);
        openIn(p, 8, door, 0);
        const int view = f->createViewProject("Nine", p->windowBase(), 9);
        QVERIFY(view > 0);
        closeAll(p);
        clickSplit(p, 4);
        window->onSelectedFuction(10);
        auto* page10 = qobject_cast<CTourConfigWidget*>(CFuncWidgetManager::Instance()->getWidget(10));
        click(page10->addButton());
        CTourProjectConfig* editor = page10->editor();
        QTRY_VERIFY(editor->isVisible());
        editor->stayEdit()->selectAll();
        QTest::keyClicks(editor->stayEdit(), QStringLiteral("33"));
        CMyListView* list = editor->deviceTree()->viewList();
        QStandardItemModel* views = CModelManager::Instance()->getModel(ModelViewProjects);
        QModelIndex row;
        for (int i = 0; i < views->rowCount(); ++i)
            if (views->index(i, 0).data().toString() == QStringLiteral("Nine"))
                row = views->index(i, 0);
        QVERIFY(row.isValid());
        if (list->isHidden())
            click(editor->deviceTree()->viewButton());
        QTRY_VERIFY(list->isVisible());
        list->scrollTo(row);
        const QPoint at = list->visualRect(row).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(editor->videoWnd()->shownCount(), 9);
        auto message = [&](int i) { return editor->videoWnd()->paneAt(i)->subWidget()->messageText(); };
        QCOMPARE(message(0), QStringLiteral("Gate - 1 - Main Stream"));
        QCOMPARE(message(4), QStringLiteral("Gate - 4 - Sub Stream"));
        QCOMPARE(message(8), QStringLiteral("Door - Main Stream"));
        QCOMPARE(message(1), QStringLiteral("Unbinding Channel"));
        QCOMPARE(editor->stayEdit()->text(), QStringLiteral("33"));
        screenshot(editor, QStringLiteral("tour-editor-view"));
        click(editor->cancelButton());
        QTRY_VERIFY(!editor->isVisible());
        QCOMPARE(page10->cards().size(), 0);
    }

    // Offline during a PTZ hold and a talk: the device's panes go idle,
    // nothing hangs; after the device returns PTZ and talk work again.
    void offlineDuringPtzAndTalk()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        openIn(p, 0, gate, 0);
        openIn(p, 1, door, 0);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        panes(p)->SetActiveWnd(0);
        p->onActiveWnd(0);
        panel->show();
        QWidget* up = panel->pad()->buttonAt(QPoint(46, 4));
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).moving, 0, 5000);
        p->onTalk(gate);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), gate);
        QVERIFY(sim().setOnline(simGate, false));
        QTRY_VERIFY_WITH_TIMEOUT(!pane(p, 0)->isPlaying(), 30000);
        QVERIFY(pane(p, 1)->isPlaying());
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(46, 4));
        p->onTalk(gate);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), -1L);
        screenshot(window.get(), QStringLiteral("offline-gate"));
        QVERIFY(sim().setOnline(simGate, true));
        QTRY_VERIFY_WITH_TIMEOUT(pane(p, 0)->isPlaying(), 60000);
        panes(p)->SetActiveWnd(0);
        p->onActiveWnd(0);
        // The camera kept the move the device never heard stopped: a new
        // press and release drives it again.
        QTest::mousePress(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).moving, 0, 10000);
        QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(46, 4));
        QTRY_COMPARE_WITH_TIMEOUT(ptz(simGate).moving, -1, 10000);
        const int talks = journalCount("Ardeva_StartVoiceCom");
        p->onTalk(gate);
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_StartVoiceCom"), talks + 1, 10000);
        p->onTalk(gate);
        QCOMPARE(CGlobalData::Instance()->getTalkDeviceId(), -1L);
        panel->hide();
        closeAll(p);
    }

    // Without rights 2, 3 and 9: "No Power!" and nothing reaches a device.
    void withoutRightsNoPower()
    {
        CRealPlayWidget* p = page(2);
        closeAll(p);
        openIn(p, 0, gate, 0);
        QToolButton* ptzButton = nullptr;
        for (QToolButton* b : pane(p, 0)->subWidget()->bar()->findChildren<QToolButton*>())
            if (b->toolTip() == QStringLiteral("PTZ"))
                ptzButton = b;
        QVERIFY(ptzButton);
        const QString name = QStringLiteral("viewer");
        if (f->checkUserExist(name) == 1)
            QVERIFY(f->editUser(name, name, QStringLiteral("pw"), 1) >= 0);
        else
            QVERIFY(f->addUser(name, QStringLiteral("pw"), 1) >= 0);
        QCOMPARE(f->userLogin(name, QStringLiteral("pw"), 0, QString()), 1);
        QCOMPARE(Kessa_Client_GetUserPower(2), 0);
        CPtzCtrlPanel* panel = panes(p)->ptzPanel();
        panel->hide();
        sim().clearJournal();
        clearToast();
        ptzButton->click();
        QCOMPARE(toast(), QStringLiteral("No Power!"));
        QVERIFY(panel->isHidden());
        clearToast();
        pane(p, 0)->recordButton()->click();
        QCOMPARE(toast(), QStringLiteral("No Power!"));
        QVERIFY(!pane(p, 0)->recordButton()->isChecked());
        QCOMPARE(Kessa_Client_isRecording(p->windowBase()), 0);
        for (auto command : {&CRealPlayWidget::onRebootDevice, &CRealPlayWidget::onSynDeviceTime,
                             &CRealPlayWidget::onSyncDeviceTimeByGroup}) {
            clearToast();
            (p->*command)(gate);
            QCOMPARE(toast(), QStringLiteral("No Power!"));
        }
        settle(300);
        QCOMPARE(journalCount("Ardeva_ControlDevice") + journalCount("Ardeva_SetSystemDateTime") + journalCount("Ardeva_PTZControl"), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

int main(int argc, char** argv)
{
    return window_pages::run<Live2PagesTest>(argc, argv);
}

#include "test_tools_pages.moc"
