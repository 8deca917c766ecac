// Tried as a new operator would: the main window, "Device Config", the
// camera in the tree, "Network"; a new HTTP port applied on "TCP/IP" and a
// new NTP server saved with OK; reopened, both come back from the device.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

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

class NewUserTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(startClient()); }
    void cleanupTestCase()
    {
        CFuncWidgetManager::UnInstance();
        stopClient();
    }
    void portAndTimeServer();
};

void NewUserTest::portAndTimeServer()
{
    const Device camera = addDevice("Camera A", "127.0.7.1", true);
    QVERIFY(camera.id > 0);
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
    useWindow(w);

    QVERIFY(bindByClick(camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    typeInto(child<QLineEdit>(c->tabs()->widget(0), "lineEditHttpPort"), QStringLiteral("8181"));
    clickButton(c, QStringLiteral("Apply"));
    QVERIFY(waitToast(QStringLiteral("TCP/IP Save Config")));
    CConfigPageBase* ntp = openTab(QStringLiteral("NTP"));
    QVERIFY(ntp);
    if (!child<QCheckBox>(ntp, "checkBoxEnableNtp")->isChecked())
        clickBox(child<QCheckBox>(ntp, "checkBoxEnableNtp"));
    typeInto(child<QLineEdit>(ntp, "lineEditHostIP"), QStringLiteral("10.11.12.13"));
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
    const std::vector<uint8_t> net = simRecord(camera.sim, 2, sizeof(NET_CONFIG_INFO));
    QCOMPARE(reinterpret_cast<const NET_CONFIG_INFO*>(net.data())->httpPort, 8181);
}

NETCFG_TEST_MAIN(NewUserTest)
#include "test_newuser.moc"
