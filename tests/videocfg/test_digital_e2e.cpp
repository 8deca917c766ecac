// Tried as a new operator would, through the main window, the real core and
// the simulator: on the default set's 4 + 4 recorder the first digital
// channel gets a remote camera found by the recorder's search, moved to a
// free address first; the status page and the device tree then show it
// connected. A channel renamed on the overlay page shows so in the tree.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <functional>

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
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

constexpr const char* kRecorder = "127.0.0.23";   // "Recorder 4+4" of the default set
constexpr const char* kCameraA = "127.0.0.13";
constexpr const char* kMovedTo = "127.0.0.31";

// Runs fn once a dialog of the class is the active modal widget.
void whenModal(const char* className, std::function<void(QWidget*)> fn)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, fn, className] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->inherits(className) || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        // Closed whatever the checks in fn found, so a failed check never leaves it waiting.
        struct Closer {
            QPointer<QWidget> w;
            ~Closer()
            {
                if (auto* d = qobject_cast<QDialog*>(w.data()); d && d->isVisible())
                    d->reject();
            }
        } closer{modal};
        fn(modal);
    });
    timer->start(20);
}

template <typename T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QLatin1String(name));
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
}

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
    void initTestCase() { QVERIFY(startClient()); }
    void cleanupTestCase()
    {
        CFuncWidgetManager::UnInstance();
        stopClient();
    }
    void aCameraFoundMovedAndConnected();
};

void DigitalEndToEnd::aCameraFoundMovedAndConnected()
{
    devsim::Simulator& sim = devsim::Simulator::instance();
    const long recorder = addDevice(QStringLiteral("Recorder 4+4"), kRecorder);
    QVERIFY(recorder > 0);
    const int recorderSim = simulatorId(kRecorder);
    const int cameraSim = simulatorId(kCameraA);
    QVERIFY(recorderSim > 0 && cameraSim > 0);
    CNorlaMainWidget main(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
    main.resize(1400, 950);
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    CFunToolButton* config = nullptr;
    for (int g = 0; g < 3 && !config; ++g)
        config = main.homeWidget()->panel(g)->button(13);
    QVERIFY(config);
    QTest::mouseClick(config, Qt::LeftButton);
    auto* w = qobject_cast<CDeviceConfigWidget*>(CFuncWidgetManager::Instance()->existingWidget(13));
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());

    // The first digital channel (device channel 4), "Digital Channel".
    QVERIFY(bindByClick(*w, recorder, 4));
    QVERIFY(clickFunction(*w, 36));
    auto* page = w->pageOf<CDigitalChannelConfig>(36);
    QVERIFY(page && w->currentPage() == page);
    QVERIFY(QTest::qWaitFor([&] { return page->isEnabled(); }, 15000));
    QCOMPARE(page->model()->rowCount(), 0);
    CRemoteChannelDlg* dlg = page->dialog();
    // The channel is switched on first: a disabled channel's list takes no configuration.
    QCheckBox* enable = child<QCheckBox>(page, "checkBoxEnable");
    QVERIFY(!button(page, QStringLiteral("Add"))->isEnabled());
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    QVERIFY(enable->isChecked());
    QVERIFY(button(page, QStringLiteral("Add"))->isEnabled());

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
    QTest::mouseClick(button(page, QStringLiteral("Cancel")), Qt::LeftButton);
    QVERIFY(bindByClick(*w, recorder, -1));
    QVERIFY(clickFunction(*w, 38));
    auto* status = w->pageOf<CDigitalChannelStatusConfig>(38);
    QVERIFY(status && w->currentPage() == status);
    QTRY_COMPARE_WITH_TIMEOUT(status->model()->rowCount(), 4, 15000);
    QCOMPARE(status->model()->item(0, 3)->text(), QStringLiteral("Connected"));
    QCOMPARE(status->model()->item(0, 2)->text(), QStringLiteral("1280x720"));
    QCOMPARE(status->model()->item(1, 3)->text(), QStringLiteral("None"));
    shot(status, QStringLiteral("e2e_channel_status"));
    CModelManager* models = CModelManager::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QStandardItem* c = models->findChannelItem(ModelDeviceTree, recorder, 4, NodeChannel);
            return c && c->data(RoleOnline).toInt() == 1;
        }(),
        15000);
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
    screenshot(&main, QStringLiteral("e2e_digital_tree"));
}

DEVICES_TEST_MAIN(DigitalEndToEnd)
#include "test_digital_e2e.moc"
