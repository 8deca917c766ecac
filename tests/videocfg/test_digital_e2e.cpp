// Tried as a new operator would, through the main window, the real core and
// the simulator: on the default set's 4 + 4 recorder the first digital
// channel gets a remote camera found by the recorder's search, moved to a
// free address first; the status page and the device tree then show it
// connected. A channel renamed on the overlay page shows so in the tree.
// A recorder that offers "MAC" finds the maker's devices by their MAC, moves
// one by it (a wrong login or a MAC gone from the network moves nothing),
// and its channel, named by that MAC, connects wherever the camera now is.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStandardItemModel>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <functional>
#include <memory>

#include "CButtonPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CHomeWidget.h"
#include "CLoadingTableView.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "COutputModeConfig.h"
#include "CRemoteChannelDlg.h"
#include "CRemoteNetSetDlg.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

constexpr const char* kRecorder = "127.0.0.23";   // "Recorder 4+4" of the default set
constexpr const char* kCameraA = "127.0.0.13";
constexpr const char* kMovedTo = "127.0.0.31";
constexpr const char* kCameraB = "127.0.0.14";
constexpr const char* kMovedToB = "127.0.0.32";
constexpr int kInfoCommand = 49;   // the recorder's remote-channel information

int rowOf(QStandardItemModel* m, int column, const QString& text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->item(r, column)->text() == text)
            return r;
    return -1;
}

void clickCell(QTableView* t, int row, int column, bool onCheck = false)
{
    t->scrollTo(t->model()->index(row, column));
    const QRect r = t->visualRect(t->model()->index(row, column));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, onCheck ? QPoint(r.left() + 10, r.center().y()) : r.center());
}

}   // namespace

class DigitalEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase()
    {
        m_main.reset();
        CFuncWidgetManager::UnInstance();
        stopClient();
    }
    void aCameraFoundMovedAndConnected();
    void aCameraFoundByMacMovedAndConnected();

private:
    // The digital channel page of the recorder's channel, opened from the menu, the channel switched on.
    CDigitalChannelConfig* openEnabled(int channel);
    // From the page, the recorder's status page: the channel "Connected" with
    // the resolution; the device tree marks it connected.
    void showsConnected(CDigitalChannelConfig* page, int channel, const QString& resolution, const QString& shotName);

    std::unique_ptr<CNorlaMainWidget> m_main;
    CDeviceConfigWidget* m_window = nullptr;
    long m_recorder = 0;
};

void DigitalEndToEnd::initTestCase()
{
    QVERIFY(startClient());
    m_recorder = addDevice(QStringLiteral("Recorder 4+4"), kRecorder);
    QVERIFY(m_recorder > 0);
    m_main = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
    m_main->resize(1400, 950);
    m_main->move(0, 0);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    CFunToolButton* config = nullptr;
    for (int g = 0; g < 3 && !config; ++g)
        config = m_main->homeWidget()->panel(g)->button(13);
    QVERIFY(config);
    QTest::mouseClick(config, Qt::LeftButton);
    m_window = qobject_cast<CDeviceConfigWidget*>(CFuncWidgetManager::Instance()->existingWidget(13));
    QVERIFY(m_window);
    QTRY_VERIFY(m_window->isVisible());
    QVERIFY(kessa_test::pageInPlace(m_main.get()));
}

CDigitalChannelConfig* DigitalEndToEnd::openEnabled(int channel)
{
    m_window->onReturnMainPanel();
    if (!bindByClick(*m_window, m_recorder, channel) || !clickFunction(*m_window, 36))
        return nullptr;
    auto* page = m_window->pageOf<CDigitalChannelConfig>(36);
    if (!page || m_window->currentPage() != page || !QTest::qWaitFor([&] { return page->isEnabled(); }, 15000) ||
        page->model()->rowCount() != 0)
        return nullptr;
    // The channel is switched on first: a disabled channel's list takes no configuration.
    QCheckBox* enable = child<QCheckBox>(page, "checkBoxEnable");
    if (button(page, QStringLiteral("Add"))->isEnabled())
        return nullptr;
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    if (!enable->isChecked() || !button(page, QStringLiteral("Add"))->isEnabled())
        return nullptr;
    return page;
}

void DigitalEndToEnd::showsConnected(CDigitalChannelConfig* page, int channel, const QString& resolution,
                                     const QString& shotName)
{
    QTest::mouseClick(button(page, QStringLiteral("Cancel")), Qt::LeftButton);
    QVERIFY(bindByClick(*m_window, m_recorder, -1));
    QVERIFY(clickFunction(*m_window, 38));
    auto* status = m_window->pageOf<CDigitalChannelStatusConfig>(38);
    QVERIFY(status && m_window->currentPage() == status);
    const int row = channel - 4;   // the recorder's first digital channel is device channel 4
    QTRY_VERIFY_WITH_TIMEOUT(status->model()->rowCount() == 4 &&
                                 status->model()->item(row, 3)->text() == QStringLiteral("Connected"),
                             15000);
    QCOMPARE(status->model()->item(row, 2)->text(), resolution);
    shot(status, shotName);
    CModelManager* models = CModelManager::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QStandardItem* c = models->findChannelItem(ModelDeviceTree, m_recorder, channel, NodeChannel);
            return c && c->data(RoleOnline).toInt() == 1;
        }(),
        15000);
}

void DigitalEndToEnd::aCameraFoundMovedAndConnected()
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    CDeviceConfigWidget* w = m_window;
    const long recorder = m_recorder;
    const int recorderSim = simulatorId(kRecorder);
    const int cameraSim = simulatorId(kCameraA);
    QVERIFY(recorderSim > 0 && cameraSim > 0);

    // The first digital channel (device channel 4), "Digital Channel".
    CDigitalChannelConfig* page = openEnabled(4);
    QVERIFY(page);
    CRemoteChannelDlg* dlg = page->dialog();

    // Add: search with "All", pick Camera A, move it with "NetConfig".
    QStringList listed, others;
    for (const devsim::DeviceView& v : sim.devices())
        if (v.online && v.id != recorderSim)
            others << QString::fromStdString(v.profile.address);
    bool moved = false, netShown = false;
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        const auto cancel = [&] { QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton); };
        if (!QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000))
            return cancel();
        chooseByKeys(child<QComboBox>(dlg, "comboBoxProtocol1"), 2);   // KORIX, ONVIF, All
        QTest::mouseClick(button(dlg, QStringLiteral("Search")), Qt::LeftButton);
        const bool ended = QTest::qWaitFor([&] { return dlg->table()->isEnabled() && dlg->model()->rowCount() > 0; }, 15000);
        if (!ended)
            return cancel();
        for (int r = 0; r < dlg->model()->rowCount(); ++r)
            listed << dlg->model()->item(r, 3)->text();
        const int row = rowOf(dlg->model(), 1, QStringLiteral("Camera A"));
        if (row < 0)
            return cancel();
        clickCell(dlg->table(), row, 3);
        whenModal("CRemoteNetSetDlg", [&](QWidget* net) {
            netShown = child<QLineEdit>(net, "lineEditIPAddress")->text() == QString::fromLatin1(kCameraA);
            typeInto(child<QLineEdit>(net, "lineEditIPAddress"), QString::fromLatin1(kMovedTo));
            typeInto(child<QLineEdit>(net, "lineEditUserName"), QStringLiteral("admin"));
            typeInto(child<QLineEdit>(net, "lineEditPassword"), QStringLiteral("admin"));
            shot(net, QStringLiteral("e2e_net_set"));
            QTest::mouseClick(button(net, QStringLiteral("OK")), Qt::LeftButton);
        });
        clearToast();
        QTest::mouseClick(button(dlg, QStringLiteral("NetConfig")), Qt::LeftButton);
        moved = QTest::qWaitFor([&] { return toast() == QStringLiteral("Modify Device IP Success!"); }, 15000) &&
                dlg->model()->item(row, 3)->text() == QString::fromLatin1(kMovedTo) &&
                child<QLineEdit>(dlg, "lineEditIPAddress")->text() == QString::fromLatin1(kMovedTo);
        typeInto(child<QLineEdit>(dlg, "lineEditPassword"), QStringLiteral("admin"));
        shot(dlg, QStringLiteral("e2e_remote_channel"));
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(button(page, QStringLiteral("Add")), Qt::LeftButton);
    QVERIFY(netShown);
    QVERIFY(moved);
    listed.sort();
    others.sort();
    QCOMPARE(listed, others);   // every other simulated device, once each
    devsim::DeviceView camera;
    QVERIFY(sim.device(cameraSim, &camera));
    QCOMPARE(QString::fromStdString(camera.profile.address), QString::fromLatin1(kMovedTo));

    // Its row checked, Apply.
    QCOMPARE(page->model()->rowCount(), 1);
    QCOMPARE(page->model()->item(0, 3)->text(), QString::fromLatin1(kMovedTo));
    clickCell(page->table(), 0, 0, true);
    QCOMPARE(page->model()->item(0, 0)->checkState(), Qt::Checked);
    shot(page, QStringLiteral("e2e_digital_channel"));
    clearToast();
    QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 15000);
    devsim::DigitalShown shown;
    QVERIFY(sim.decoderChannel(recorderSim, 0, &shown));
    QCOMPARE(shown.device, cameraSim);

    // The status page and the device tree.
    showsConnected(page, 4, QStringLiteral("1280x720"), QStringLiteral("e2e_channel_status"));
    if (QTest::currentTestFailed())
        return;
    auto* status = w->pageOf<CDigitalChannelStatusConfig>(38);
    QCOMPARE(status->model()->item(1, 3)->text(), QStringLiteral("None"));
    CModelManager* models = CModelManager::Instance();
    QStandardItem* second = models->findChannelItem(ModelDeviceTree, recorder, 5, NodeChannel);
    QVERIFY(second);
    QCOMPARE(second->data(RoleOnline).toInt(), 0);

    // A channel renamed on the overlay page: the tree names it anew.
    QTest::mouseClick(button(status, QStringLiteral("Cancel")), Qt::LeftButton);
    QVERIFY(bindByClick(*w, recorder, 1));
    QVERIFY(clickFunction(*w, 39));
    auto* overlay = w->pageOf<COutputModeConfig>(39);
    QVERIFY(overlay && w->currentPage() == overlay);
    QVERIFY(QTest::qWaitFor([&] { return overlay->isEnabled(); }, 15000));
    QLineEdit* name = child<QLineEdit>(overlay, "lineEditChannelName");
    QVERIFY(name && name->isVisible());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Gate"));
    clearToast();
    QTest::mouseClick(button(overlay, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QStandardItem* c = models->findChannelItem(ModelDeviceTree, recorder, 1, NodeChannel);
            return c && c->text().contains(QStringLiteral("Gate"));
        }(),
        15000);
    screenshot(m_main.get(), QStringLiteral("e2e_digital_tree"));
}

void DigitalEndToEnd::aCameraFoundByMacMovedAndConnected()
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    const int recorderSim = simulatorId(kRecorder);
    const int cameraSim = simulatorId(kCameraB);
    QVERIFY(recorderSim > 0 && cameraSim > 0);
    // The recorder offers the protocol "MAC" (its information's byte 65).
    std::vector<uint8_t> info;
    QVERIFY(sim.configRecord(recorderSim, kInfoCommand, -1, KESSA_DIGIT_INFO_SIZE, &info));
    QCOMPARE(info.size(), size_t(KESSA_DIGIT_INFO_SIZE));
    info[65] = 1;
    QVERIFY(sim.setConfigRecord(recorderSim, kInfoCommand, -1, info));
    // A camera of the maker that leaves the network once it is found.
    devsim::DeviceProfile leaving;
    leaving.name = "Leaving camera";
    leaving.address = "127.0.0.41";
    leaving.channels.resize(1);
    const int leavingSim = sim.addDevice(leaving);
    QVERIFY(leavingSim > 0);
    // Found by MAC: the maker's other online devices, each with its MAC.
    QMap<QString, QString> expected;   // address -> MAC
    for (const devsim::DeviceView& v : sim.devices())
        if (v.online && v.id != recorderSim && v.profile.family == devsim::Family::Maker)
            expected.insert(QString::fromStdString(v.profile.address), QString::fromStdString(v.profile.mac));
    devsim::DeviceView camera;
    QVERIFY(sim.device(cameraSim, &camera));
    const QString cameraMac = QString::fromStdString(camera.profile.mac);

    // The second digital channel (device channel 5).
    CDigitalChannelConfig* page = openEnabled(5);
    QVERIFY(page);
    CRemoteChannelDlg* dlg = page->dialog();
    QMap<QString, QString> listed;
    QStringList moves;   // the answer of each move, in order
    QString picked, pickedLabel, stored, stoppedAt;
    // "NetConfig" for the selected row: the address, the login, OK; the answer shown.
    const auto move = [&](const QString& to, const QString& password) {
        whenModal("CRemoteNetSetDlg", [&, to, password](QWidget* net) {
            typeInto(child<QLineEdit>(net, "lineEditIPAddress"), to);
            typeInto(child<QLineEdit>(net, "lineEditUserName"), QStringLiteral("admin"));
            typeInto(child<QLineEdit>(net, "lineEditPassword"), password);
            QTest::mouseClick(button(net, QStringLiteral("OK")), Qt::LeftButton);
        });
        clearToast();
        QTest::mouseClick(button(dlg, QStringLiteral("NetConfig")), Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return toast().startsWith(QStringLiteral("Modify Device IP")); }, 15000);
        moves << toast();
    };
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        const auto cancel = [&](const char* step) {
            stoppedAt = QString::fromLatin1(step);
            QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton);
        };
        if (!QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000))
            return cancel("the recorder's information");
        chooseByKeys(child<QComboBox>(dlg, "comboBoxProtocol1"), 2);   // KORIX, ONVIF, MAC, All
        if (child<QComboBox>(dlg, "comboBoxProtocol1")->currentText() != QStringLiteral("MAC"))
            return cancel("the search protocol MAC");
        QTest::mouseClick(button(dlg, QStringLiteral("Search")), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return dlg->table()->isEnabled() && dlg->model()->rowCount() > 0; }, 15000))
            return cancel("the search");
        for (int r = 0; r < dlg->model()->rowCount(); ++r)
            listed.insert(dlg->model()->item(r, 3)->text(), dlg->model()->item(r, 2)->text());
        shot(dlg, QStringLiteral("e2e_mac_search"));
        const int gone = rowOf(dlg->model(), 1, QStringLiteral("Leaving camera"));
        const int row = rowOf(dlg->model(), 1, QStringLiteral("Camera B"));
        if (gone < 0 || row < 0)
            return cancel("the cameras' rows");
        // The leaving camera is picked, then leaves: no device has its MAC any more.
        clickCell(dlg->table(), gone, 3);
        sim.removeDevice(leavingSim);
        move(QStringLiteral("127.0.0.42"), QStringLiteral("admin"));
        // Camera B: a wrong password, then the right one.
        clickCell(dlg->table(), row, 3);
        picked = child<QLineEdit>(dlg, "lineEditIPAddress")->text();
        pickedLabel = child<QLabel>(dlg, "labelIPAddress")->text();
        move(QString::fromLatin1(kMovedToB), QStringLiteral("wrong"));
        move(QString::fromLatin1(kMovedToB), QLatin1String(devsim::kFactoryPassword));
        if (dlg->model()->item(row, 3)->text() != QString::fromLatin1(kMovedToB))
            return cancel("the moved camera's row");
        // Picked again: the channel names the camera by its MAC.
        clickCell(dlg->table(), row, 3);
        stored = child<QLineEdit>(dlg, "lineEditIPAddress")->text();
        typeInto(child<QLineEdit>(dlg, "lineEditPassword"), QLatin1String(devsim::kFactoryPassword));
        shot(dlg, QStringLiteral("e2e_mac_remote_channel"));
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(button(page, QStringLiteral("Add")), Qt::LeftButton);
    QCOMPARE(stoppedAt, QString());
    QCOMPARE(listed, expected);
    QCOMPARE(picked, cameraMac);
    QCOMPARE(pickedLabel, QStringLiteral("MACAddress"));
    QCOMPARE(moves, (QStringList{"Modify Device IP failed!", "Modify Device IP failed!", "Modify Device IP Success!"}));
    QCOMPARE(stored, cameraMac);
    QVERIFY(sim.device(cameraSim, &camera));
    QCOMPARE(QString::fromStdString(camera.profile.address), QString::fromLatin1(kMovedToB));

    // Its row checked, Apply: the channel follows the camera by its MAC.
    QCOMPARE(page->model()->rowCount(), 1);
    QCOMPARE(page->model()->item(0, 3)->text(), cameraMac);
    clickCell(page->table(), 0, 0, true);
    QCOMPARE(page->model()->item(0, 0)->checkState(), Qt::Checked);
    clearToast();
    QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 15000);
    const std::vector<uint8_t> saved = readRecord(kRecorder, 48, -1, sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    const auto* r = reinterpret_cast<const DIGIT_CHANNEL_CONFIG_INFO*>(saved.data());
    QCOMPARE(r->channels[1].remotes[0].protocol, 2);
    devsim::DigitalShown shown;
    QVERIFY(sim.decoderChannel(recorderSim, 1, &shown));
    QCOMPARE(shown.device, cameraSim);
    showsConnected(page, 5, QStringLiteral("1280x720"), QStringLiteral("e2e_mac_channel_status"));
    QVERIFY(sim.setConfigRecord(recorderSim, kInfoCommand, -1, {}));
}

DEVICES_TEST_MAIN(DigitalEndToEnd)
#include "test_digital_e2e.moc"
