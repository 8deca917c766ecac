// Tried as a new operator would: the main window, "Device Config", the
// camera in the tree, "Network"; a new HTTP port applied on "TCP/IP" and a
// new NTP server saved with OK; reopened, both come back from the device.
// Then "Wifi": a search, a listed network picked, its key typed, OK; reopened,
// the network and key come back.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <memory>

#include "CButtonPanel.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CHomeWidget.h"
#include "CNetworkConfig.h"
#include "CNorlaMainWidget.h"
#include "KessaConfigRecords.h"
#include "PageHelpers.h"

using namespace netcfg_test;

// Drives one main window through two slots that Qt Test runs in the order they are declared. The
// first builds m_main and leaves it open; the second goes on in the same window with a second
// camera, so it cannot run alone. Each slot edits a page by its controls, saves, reopens the
// dialog to compare what is shown, then reads the simulator's record to compare the stored bytes.
class NewUserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startClient()); }
    void cleanupTestCase()
    {
        // Takes down in the reverse of the setup: the window was built after startClient, so it is
        // destroyed before stopClient rather than with the test object.
        m_main.reset();
        CFuncWidgetManager::UnInstance();
        stopClient();
    }
    void portAndTimeServer();
    void wifiNetworkPicked();

private:
    // Kept as a member so that the window outlives the first slot. It stays null if that slot
    // fails before building it, which the second slot checks first.
    std::unique_ptr<CNorlaMainWidget> m_main;
};

void NewUserTest::portAndTimeServer()
{
    const Device camera = addDevice("Camera A", "127.0.7.1", true);
    QVERIFY(camera.id > 0);
    m_main = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
    CNorlaMainWidget& main = *m_main;
    main.resize(1400, 950);
    main.move(0, 0);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    CFunToolButton* config = nullptr;
    // Button 13 may be on any of three panels, so the search stops at the first panel that has it.
    // The same 13 then finds the opened widget in the manager.
    for (int g = 0; g < 3 && !config; ++g)
        config = main.homeWidget()->panel(g)->button(13);
    QVERIFY(config);
    QTest::mouseClick(config, Qt::LeftButton);
    auto* w = qobject_cast<CDeviceConfigWidget*>(CFuncWidgetManager::Instance()->existingWidget(13));
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    QVERIFY(kessa_test::pageInPlace(&main));
    // bindByClick and openNetwork take no window argument, so the window is handed over before
    // they are called.
    useWindow(w);

    QVERIFY(bindByClick(camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    typeOver(child<QLineEdit>(c->tabs()->widget(0), "lineEditHttpPort"), QStringLiteral("8181"));
    // Apply saves and leaves the dialog open, so the NTP tab is opened in the same c; OK further
    // down saves and closes it.
    clickButton(c, QStringLiteral("Apply"));
    QVERIFY(waitToast(QStringLiteral("TCP/IP Save Config")));
    CConfigPageBase* ntp = openTab(QStringLiteral("NTP"));
    QVERIFY(ntp);
    // A click toggles, so it is made only when the box is off; otherwise it would switch NTP off.
    if (!child<QCheckBox>(ntp, "checkBoxEnableNtp")->isChecked())
        clickBox(child<QCheckBox>(ntp, "checkBoxEnableNtp"));
    typeOver(child<QLineEdit>(ntp, "lineEditHostIP"), QStringLiteral("10.11.12.13"));
    // Drops the message left by Apply, so that the wait after OK is answered by a new one.
    clearToast();
    clickButton(c, QStringLiteral("OK"));
    QTRY_VERIFY(!c->isVisible());
    QVERIFY(waitToast(QStringLiteral("Save Config")));
    screenshot(w, QStringLiteral("newuser-menu-after-ok"));

    c = openNetwork();
    QVERIFY(c);
    QCOMPARE(child<QLineEdit>(c->tabs()->widget(0), "lineEditHttpPort")->text(), QStringLiteral("8181"));
    ntp = openTab(QStringLiteral("NTP"));
    QVERIFY(ntp);
    QCOMPARE(child<QLineEdit>(ntp, "lineEditHostIP")->text(), QStringLiteral("10.11.12.13"));
    screenshot(ntp, QStringLiteral("newuser-ntp-reopened"));
    // The length asked for is the size of the structure, so the cast below has a whole record to
    // read.
    const std::vector<uint8_t> net = simRecord(camera.sim, 2, sizeof(NET_CONFIG_INFO));
    QCOMPARE(reinterpret_cast<const NET_CONFIG_INFO*>(net.data())->httpPort, 8181);
}

void NewUserTest::wifiNetworkPicked()
{
    QVERIFY(m_main);
    const Device camera = addDevice("Camera W", "127.0.7.2", true);
    QVERIFY(camera.id > 0);
    // Set before the dialog is opened, because the tab count of 2 checked below goes with this one
    // capability.
    setCapabilities(camera.sim, {KESSA_CAP_NET_WIFI});
    QVERIFY(bindByClick(camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    QCOMPARE(c->tabs()->count(), 2);
    CConfigPageBase* page = openTab(QStringLiteral("Wifi"));
    QVERIFY(page);
    clickBox(child<QCheckBox>(page, "checkBoxEnableWifi"));
    auto* view = child<QTableView>(page, "tableViewAPList");
    clickButton(page, QStringLiteral("Search"));
    // The results arrive some time after the click, so the row count is polled for up to 15
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 3, 15000);
    QCOMPARE(view->model()->index(1, 0).data().toString(), QStringLiteral("SimWifi-AES"));
    QCOMPARE(view->model()->index(1, 2).data().toString(), QStringLiteral("Excellent"));
    const QModelIndex aes = view->model()->index(1, 0);
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(aes).center());
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), QStringLiteral("SimWifi-AES"));
    typeOver(child<QLineEdit>(page, "lineEditPPPoEPassWord"), QStringLiteral("wpa-pass-7"));
    // The device offers DHCP on its wireless side: switched on, the addresses are its own.
    clickBox(child<QCheckBox>(page, "checkBoxEnableNetDHCP"));
    screenshot(m_main.get(), QStringLiteral("newuser-wifi-picked"));
    clearToast();
    clickButton(c, QStringLiteral("OK"));
    QTRY_VERIFY(!c->isVisible());
    QVERIFY(waitToast(QStringLiteral("Save Config")));

    c = openNetwork();
    QVERIFY(c);
    page = openTab(QStringLiteral("Wifi"));
    QVERIFY(page);
    QVERIFY(child<QCheckBox>(page, "checkBoxEnableWifi")->isChecked());
    QVERIFY(child<QCheckBox>(page, "checkBoxEnableNetDHCP")->isChecked());
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), QStringLiteral("SimWifi-AES"));
    // The test never sets the encryption or the authentication mode. AES here and WPA2-PSK in the
    // record come from picking the row.
    QCOMPARE(child<QComboBox>(page, "comboBoxEncrypType")->currentText(), QStringLiteral("AES"));
    QCOMPARE(child<QLineEdit>(page, "lineEditPPPoEPassWord")->text(), QStringLiteral("wpa-pass-7"));
    screenshot(page, QStringLiteral("newuser-wifi-reopened"));
    const std::vector<uint8_t> r = simRecord(camera.sim, 1013, sizeof(KESSA_NET_WIFI_CONFIG));
    const auto* w = reinterpret_cast<const KESSA_NET_WIFI_CONFIG*>(r.data());
    // A QByteArray made from a char pointer ends at the first zero, so bytes after the terminator
    // are not compared.
    QCOMPARE(QByteArray(w->ssid), QByteArray("SimWifi-AES"));
    QCOMPARE(QByteArray(w->authMode), QByteArray("WPA2-PSK"));
    QCOMPARE(w->enabled, uint8_t(1));
    QCOMPARE(w->dhcpEnabled, uint8_t(1));
    QCOMPARE(w->keyType, 1);
}

NETCFG_TEST_MAIN(NewUserTest)
#include "test_newuser.moc"
