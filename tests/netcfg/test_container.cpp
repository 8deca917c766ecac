// The "Network" container and the TCP/IP and RTSP pages, driven by mouse and
// keys in the configuration window over the real core and the simulator:
// the tab table by capability bytes, a tab across device switches, the
// buttons, the TCP/IP round trip, its bad input and the port check.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <arpa/inet.h>
#include <cstring>

#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CNetTCPIPConfig.h"
#include "CNetWifiConfig.h"
#include "CNetworkConfig.h"
#include "KessaConfigRecords.h"
#include "NetcfgSupport.h"

using namespace netcfg_test;

namespace {

// One record for two pages: TCP/IP and RTSP both read it and save into it.
constexpr int kNetCommon = 2;

// A missing child gives null and a warning with its name. The callers use the result straight
// away, so after renaming a widget look for this warning first.
template <typename T>
T* child(QWidget* page, const char* name)
{
    T* w = page->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no child %s", name);
    return w;
}

std::vector<uint8_t> pattern(size_t len, int seed)
{
    std::vector<uint8_t> b(len);
    // With seed 3 the bytes run 3, 10, 17 and so on, wrapping after 255 to 6. As 7 is odd, any 256
    // bytes in a row are all different, so a field moved by a few bytes is noticed.
    for (size_t i = 0; i < len; ++i)
        b[i] = uint8_t((i * 7 + size_t(seed)) & 0xff);
    return b;
}

void putAddr(uint8_t* four, const char* dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    std::memcpy(four, &a.s_addr, 4);
}

// A network record with a pattern in every byte the pages do not read.
NET_CONFIG_INFO seededNet(bool onvif)
{
    NET_CONFIG_INFO n;
    const std::vector<uint8_t> p = pattern(sizeof n, 3);
    std::memcpy(&n, p.data(), sizeof n);
    // The two offered flags decide what the TCP/IP page shows: the DHCP box and the ONVIF port.
    n.dhcpOffered = 1;
    n.onvifOffered = onvif ? 1 : 0;
    putAddr(n.address, "127.0.0.13");
    putAddr(n.mask, "255.0.0.0");
    putAddr(n.gateway, "127.0.0.1");
    putAddr(n.dns1, "8.8.8.8");
    putAddr(n.dns2, "8.8.4.4");
    // Four different ports, none of them 34568 to 34570, so that a conflict comes from what a test
    // types and not from the record.
    n.httpPort = 80;
    n.tcpPort = 34567;
    n.onvifPort = 8080;
    n.rtspPort = 554;
    n.rtspEnabled = 1;
    n.transferPolicy = 1;
    n.highSpeedDownload = 0;
    n.dhcpEnabled = 0;
    // Cleared first, because strcpy() writes just the 17 characters and a zero; the rest of the
    // field would keep the pattern.
    std::memset(n.mac, 0, sizeof n.mac);
    std::strcpy(n.mac, "00:12:34:56:78:9a");
    return n;
}

// The raw bytes of the struct, so that fields no page knows can be compared as well.
std::vector<uint8_t> bytesOf(const NET_CONFIG_INFO& n)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&n);
    return std::vector<uint8_t>(p, p + sizeof n);
}

// Offsets where two records differ.
std::vector<size_t> diff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    std::vector<size_t> out;
    // Stops at the end of the shorter record; a difference in length is not reported.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            out.push_back(i);
    return out;
}

// Ranges are given as offset and length: {68, 12} covers bytes 68 to 79.
bool inRanges(size_t at, std::initializer_list<std::pair<size_t, size_t>> ranges)
{
    for (const auto& r : ranges)
        if (at >= r.first && at < r.first + r.second)
            return true;
    return false;
}

// Looks for part of the message, so a prefix or suffix does not matter. The text is tested before
// the deadline, so one already shown returns at once.
bool waitToast(const QString& part, int timeoutMs = 15000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!toast().contains(part)) {
        if (deadline.hasExpired())
            return false;
        // Keeps the event loop running; without it the answer to a save could not arrive and the
        // loop would run into its deadline.
        QTest::qWait(10);
    }
    return true;
}

QStringList tabTitles(CNetworkConfig* c)
{
    QStringList out;
    for (int i = 0; i < c->tabs()->count(); ++i)
        out << c->tabs()->tabText(i);
    return out;
}

}   // namespace

// Works with two devices that differ in what they offer, and switches between them to see the tabs
// come and go.
class ContainerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void gateTable();
    void wifiAcrossSwitch();
    void buttons();
    void tcpipRoundTrip();
    void tcpipBadInput_data();
    void tcpipBadInput();
    void portCheckTable_data();
    void portCheckTable();
    void rtspPortThenHttpPort();

private:
    // Offers every network tab and the ONVIF port; init() sets this up again before each test.
    Device m_camera;
    // Starts each test with no optional tab and without ONVIF.
    Device m_recorder;
};

void ContainerTest::initTestCase()
{
    QVERIFY(startClient());
    m_camera = addDevice("Net camera", "127.0.3.1", true);
    m_recorder = addDevice("Net recorder", "127.0.3.2", false);
    QVERIFY(m_camera.id > 0 && m_recorder.id > 0);
    QVERIFY(window());
}

void ContainerTest::cleanupTestCase()
{
    stopClient();
}

// Runs before each data row as well and puts both records back. tcpipBadInput() needs this: it
// ends with a save of 8090, and the next row expects to find 80 again.
void ContainerTest::init()
{
    setCapabilities(m_camera.sim, allNetworkGates());
    setCapabilities(m_recorder.sim, {});
    setSimRecord(m_camera.sim, kNetCommon, bytesOf(seededNet(true)));
    setSimRecord(m_recorder.sim, kNetCommon, bytesOf(seededNet(false)));
    clearToast();
}

void ContainerTest::gateTable()
{
    QVERIFY(bindByClick(m_recorder.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    // Without a single capability the TCP/IP tab is still there, and it stands alone.
    QCOMPARE(tabTitles(c), QStringList{QStringLiteral("TCP/IP")});
    QCOMPARE(c->tabs()->currentIndex(), 0);
    screenshot(c, QStringLiteral("container-no-gates"));

    QVERIFY(bindByClick(m_camera.id));
    c = openNetwork();
    QVERIFY(c);
    const QStringList all = tabTitles(c);
    // The titles expected below are read from the container's own table, so a row lost there would
    // go unnoticed. The count and the two fixed positions further down are what guard the table
    // itself.
    QCOMPARE(all.size(), 26);
    QStringList expected;
    for (const CNetworkConfig::Row& r : CNetworkConfig::rows())
        expected << QString::fromLatin1(r.title);
    QCOMPARE(all, expected);
    QCOMPARE(all.at(13), QStringLiteral("ARSP"));
    QCOMPARE(all.at(18), QStringLiteral("Omnira"));
    QCOMPARE(c->tabs()->currentIndex(), 0);
    screenshot(c, QStringLiteral("container-all-gates"));
}

void ContainerTest::wifiAcrossSwitch()
{
    // Everything but Wifi, so that the recorder differs from the camera in exactly one tab: 25
    // instead of 26.
    std::vector<int> noWifi;
    for (int g : allNetworkGates())
        if (g != KESSA_CAP_NET_WIFI)
            noWifi.push_back(g);
    setCapabilities(m_recorder.sim, noWifi);

    QVERIFY(bindByClick(m_camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    const int at = tabTitles(c).indexOf(QStringLiteral("Wifi"));
    QCOMPARE(at, 16);
    // Kept to see later whether the very same widget comes back after a device without Wifi.
    QWidget* wifi = c->tabs()->widget(at);
    QVERIFY(openTab(QStringLiteral("Wifi")));

    QVERIFY(bindByClick(m_recorder.id));
    c = openNetwork();
    QVERIFY(!tabTitles(c).contains(QStringLiteral("Wifi")));
    QCOMPARE(tabTitles(c).size(), 25);

    QVERIFY(bindByClick(m_camera.id));
    c = openNetwork();
    QCOMPARE(tabTitles(c).indexOf(QStringLiteral("Wifi")), at);
    // Same place and same object: the page was taken out of the tabs in between, not destroyed and
    // made again.
    QCOMPARE(c->tabs()->widget(at), wifi);
    // The relay was made once: one page signal, one container signal.
    QSignalSpy relayed(c, &CNetworkConfig::emitSearchWifiDevices);
    // The window searches into the list buffer and fills it with the answer.
    static char list[sizeof(SDK_NetWifiDeviceAll)] = {};
    emit static_cast<CNetWifiConfig*>(wifi)->emitSearchWifiDevices(list);
    // If putting the page back connected its signal a second time, one emit here would count 2.
    QCOMPARE(relayed.count(), 1);
    // Waits for the answer, so that no request is still open when the next test starts.
    QTRY_COMPARE_WITH_TIMEOUT(window()->pendingGets(), 0, 15000);
}

void ContainerTest::buttons()
{
    QVERIFY(bindByClick(m_camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    // After a rebuild "TCP/IP" is current again.
    QVERIFY(openTab(QStringLiteral("NTP")));
    clickButton(c, QStringLiteral("Cancel"));
    QTRY_VERIFY(!c->isVisible());
    c = openNetwork();
    QCOMPARE(c->tabs()->currentIndex(), 0);

    auto* page = c->tabs()->widget(0);
    auto* http = child<QLineEdit>(page, "lineEditHttpPort");
    const int before = savesInJournal();
    // A refused save: Apply stays, OK still returns.
    typeOver(http, QStringLiteral("34567"));
    clickButton(c, QStringLiteral("Apply"));
    QCOMPARE(toast(), QStringLiteral("TCP Port and Http Port Conflict"));
    QVERIFY(c->isVisible());
    // OK has to bring up the message by itself; the one from Apply would otherwise still be there
    // to satisfy the check.
    clearToast();
    clickButton(c, QStringLiteral("OK"));
    QCOMPARE(toast(), QStringLiteral("TCP Port and Http Port Conflict"));
    QTRY_VERIFY(!c->isVisible());
    QCOMPARE(savesInJournal(), before);

    // Cancel after an edit: reopened, the device's values.
    c = openNetwork();
    // Page and edit are looked up again after reopening rather than reused.
    page = c->tabs()->widget(0);
    http = child<QLineEdit>(page, "lineEditHttpPort");
    // The refused 34567 is gone as well: closing with OK after a refusal keeps nothing of the
    // edit.
    QCOMPARE(http->text(), QStringLiteral("80"));
    // A port that would pass the checks, so it is Cancel alone that discards it.
    typeOver(http, QStringLiteral("8088"));
    clickButton(c, QStringLiteral("Cancel"));
    QTRY_VERIFY(!c->isVisible());
    c = openNetwork();
    QCOMPARE(child<QLineEdit>(c->tabs()->widget(0), "lineEditHttpPort")->text(), QStringLiteral("80"));
    QCOMPARE(savesInJournal(), before);
}

void ContainerTest::tcpipRoundTrip()
{
    QVERIFY(bindByClick(m_camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    QWidget* page = c->tabs()->widget(0);
    // The reference for the comparison below, which lets just the edited areas of the record
    // change.
    const std::vector<uint8_t> before = simRecord(m_camera.sim, kNetCommon, sizeof(NET_CONFIG_INFO));
    QCOMPARE(child<QLineEdit>(page, "lineEditIP")->text(), QStringLiteral("127.0.0.13"));
    QCOMPARE(child<QLineEdit>(page, "lineEditMac")->text(), QStringLiteral("00:12:34:56:78:9a"));
    QVERIFY(child<QLineEdit>(page, "lineEditOnvifPort")->isVisible());
    QVERIFY(child<QCheckBox>(page, "checkBoxEnableDHCP")->isVisible());
    auto* policy = child<QComboBox>(page, "comboBoxPolicy");
    QCOMPARE(policy->currentIndex(), 1);

    typeOver(child<QLineEdit>(page, "lineEditPrimaryDNS"), QStringLiteral("10.1.2.3"));
    typeOver(child<QLineEdit>(page, "lineEditHttpPort"), QStringLiteral("8081"));
    typeOver(child<QLineEdit>(page, "lineEditOnvifPort"), QStringLiteral("8899"));
    auto* dhcp = child<QCheckBox>(page, "checkBoxEnableDHCP");
    // Clicked near the left edge, on the box itself: a check box reacts on its mark and label, and
    // the middle of a wide one may lie beyond both.
    QTest::mouseClick(dhcp, Qt::LeftButton, {}, QPoint(6, dhcp->height() / 2));
    QVERIFY(dhcp->isChecked());
    // DHCP takes over the address, so that edit is locked, while the DNS servers can still be
    // typed.
    QVERIFY(!child<QLineEdit>(page, "lineEditIP")->isEnabled());
    QVERIFY(child<QLineEdit>(page, "lineEditPrimaryDNS")->isEnabled());
    QTest::mouseClick(child<QCheckBox>(page, "checkBoxHighSpeedDownload"), Qt::LeftButton, {}, QPoint(6, 8));
    policy->setFocus();
    // End selects the last entry, index 3 of four, which is the 3 expected in transferPolicy
    // below.
    QTest::keyClick(policy, Qt::Key_End);
    // A camera (device type 2) offers the fourth policy.
    QCOMPARE(policy->count(), 4);
    QCOMPARE(policy->currentText(), QStringLiteral("TransMission"));
    screenshot(page, QStringLiteral("tab-tcpip"));
    clickButton(c, QStringLiteral("Apply"));
    QVERIFY(waitToast(QStringLiteral("Save Config")));
    QVERIFY(toast().startsWith(QStringLiteral("TCP/IP Save Config")));

    const std::vector<uint8_t> after = simRecord(m_camera.sim, kNetCommon, sizeof(NET_CONFIG_INFO));
    // Points into the vector above, so after has to live as long as r is used.
    const auto* r = reinterpret_cast<const NET_CONFIG_INFO*>(after.data());
    QCOMPARE(r->httpPort, 8081);
    QCOMPARE(r->onvifPort, 8899);
    QCOMPARE(r->dhcpEnabled, uint8_t(1));
    QCOMPARE(r->highSpeedDownload, uint8_t(1));
    QCOMPARE(r->transferPolicy, 3);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    QCOMPARE(std::vector<uint8_t>(r->dns1, r->dns1 + 4), (std::vector<uint8_t>{10, 1, 2, 3}));
    // Offset and length of the areas an edit may touch. A byte of the pattern changed elsewhere
    // fails with its offset, which leads to the field that was overwritten.
    for (size_t at : diff(before, after))
        QVERIFY2(inRanges(at, {{68, 12}, {80, 8}, {108, 5}, {148, 1}, {280, 8}, {512, 4}}),
                 qPrintable(QStringLiteral("byte %1 changed").arg(at)));

    // Shown again: the edits.
    clickButton(c, QStringLiteral("Cancel"));
    c = openNetwork();
    page = c->tabs()->widget(0);
    QCOMPARE(child<QLineEdit>(page, "lineEditHttpPort")->text(), QStringLiteral("8081"));
    QCOMPARE(child<QLineEdit>(page, "lineEditPrimaryDNS")->text(), QStringLiteral("10.1.2.3"));
    QVERIFY(child<QCheckBox>(page, "checkBoxEnableDHCP")->isChecked());
}

// Each row spoils one edit of the seeded record and names the message it must give; the rest of
// the page stays valid.
void ContainerTest::tcpipBadInput_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("ip") << "lineEditIP" << "10.1.2" << "IP address error";
    QTest::newRow("mask") << "lineEditSubmask" << "255.255" << "Submask address error";
    QTest::newRow("gateway") << "lineEditGateway" << "10..1" << "Gateway address error";
    QTest::newRow("gateway elsewhere") << "lineEditGateway" << "10.0.0.1" << "SetGatewayFailed!";
    QTest::newRow("mask leaves the gateway out") << "lineEditSubmask" << "255.255.255.252" << "SetGatewayFailed!";
    QTest::newRow("address leaves the gateway") << "lineEditIP" << "192.168.1.13" << "SetGatewayFailed!";
    QTest::newRow("dns1") << "lineEditPrimaryDNS" << "8.8.8" << "DNS address error";
    QTest::newRow("dns2") << "lineEditSecondaryDNS" << "8" << "DNS address error";
    QTest::newRow("tcp 34568") << "lineEditTCPPort" << "34568" << "Port Conflict";
    QTest::newRow("http 34569") << "lineEditHttpPort" << "34569" << "Port Conflict";
    QTest::newRow("onvif 34570") << "lineEditOnvifPort" << "34570" << "Port Conflict";
    // 554 is the seeded RTSP port. It is not on this page's list of edits, but it is in the same
    // record and is checked along.
    QTest::newRow("http = rtsp") << "lineEditHttpPort" << "554" << "Http Port and RTSP Port Conflict";
    QTest::newRow("onvif = tcp") << "lineEditOnvifPort" << "34567" << "TCP Port and Onvif Port Conflict";
}

void ContainerTest::tcpipBadInput()
{
    QFETCH(QString, edit);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QVERIFY(bindByClick(m_camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    QWidget* page = c->tabs()->widget(0);
    const std::vector<uint8_t> before = simRecord(m_camera.sim, kNetCommon, sizeof(NET_CONFIG_INFO));
    const int saves = savesInJournal();
    auto* field = child<QLineEdit>(page, edit.toLatin1().constData());
    // Read before any typing, so it is the device's value and can be put back for the second half.
    const QString good = field->text();
    // An earlier field edited too: a refusal writes nothing of it either.
    typeOver(child<QLineEdit>(page, "lineEditHttpPort"), QStringLiteral("8090"));
    typeOver(field, text);
    clickButton(c, QStringLiteral("Apply"));
    QCOMPARE(toast(), message);
    QCOMPARE(savesInJournal(), saves);
    QCOMPARE(simRecord(m_camera.sim, kNetCommon, sizeof(NET_CONFIG_INFO)), before);
    // The page's own buffer must still hold the old port too, not just the device: a page that
    // stored field by field would already have 8090 here.
    const auto* buffer = reinterpret_cast<const NET_CONFIG_INFO*>(static_cast<CConfigPageBase*>(page)->configBuffer());
    QCOMPARE(buffer->httpPort, 80);
    // Corrected, it saves.
    clearToast();
    // In the HTTP rows the spoilt edit is the one that held 8090, so that is typed again; the
    // other rows get their old value back. Either way 8090 is saved, as the last check expects.
    typeOver(field, edit == QLatin1String("lineEditHttpPort") ? QStringLiteral("8090") : good);
    clickButton(c, QStringLiteral("Apply"));
    QVERIFY(waitToast(QStringLiteral("Save Config")));
    QCOMPARE(savesInJournal(), saves + 1);
    QCOMPARE(reinterpret_cast<const NET_CONFIG_INFO*>(simRecord(m_camera.sim, kNetCommon, 2980).data())->httpPort,
             8090);
}

// Tries the check as a plain function, without device or window. An empty message means no
// conflict, and offered says whether the ONVIF port counts at all.
void ContainerTest::portCheckTable_data()
{
    QTest::addColumn<int>("tcp");
    QTest::addColumn<int>("http");
    QTest::addColumn<int>("rtsp");
    QTest::addColumn<int>("onvif");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("message");
    // The seeded TCP port is allowed, although its three neighbours 34568 to 34570 are refused
    // below for whichever service asks for them.
    QTest::newRow("34567 passes") << 34567 << 80 << 554 << 8080 << true << "";
    // The other ports differ from each other, so the refused number is the sole reason for the
    // message. In the last row of the loop ONVIF is not offered and the same number does no harm.
    for (int bad : {34568, 34569, 34570}) {
        QTest::addRow("tcp %d", bad) << bad << 80 << 554 << 8080 << true << "Port Conflict";
        QTest::addRow("http %d", bad) << 1 << bad << 554 << 8080 << true << "Port Conflict";
        QTest::addRow("rtsp %d", bad) << 1 << 80 << bad << 8080 << true << "Port Conflict";
        QTest::addRow("onvif %d", bad) << 1 << 80 << 554 << bad << true << "Port Conflict";
        QTest::addRow("onvif %d not offered", bad) << 1 << 80 << 554 << bad << false << "";
    }
    // All four are equal, and TCP with HTTP is reported: this pair is compared first.
    QTest::newRow("tcp http") << 80 << 80 << 80 << 80 << true << "TCP Port and Http Port Conflict";
    // TCP also equals ONVIF here, but the RTSP pair comes before it.
    QTest::newRow("tcp rtsp") << 554 << 80 << 554 << 554 << true << "TCP Port and RTSP Port Conflict";
    QTest::newRow("tcp onvif") << 9 << 80 << 554 << 9 << true << "TCP Port and Onvif Port Conflict";
    // Three equal ports again: HTTP with RTSP is reported ahead of the two pairs with ONVIF.
    QTest::newRow("http rtsp") << 1 << 554 << 554 << 554 << true << "Http Port and RTSP Port Conflict";
    QTest::newRow("http onvif") << 1 << 80 << 554 << 80 << true << "Http Port and Onvif Port Conflict";
    QTest::newRow("rtsp onvif") << 1 << 80 << 554 << 554 << true << "RTSP Port and Onvif Port Conflict";
    QTest::newRow("onvif = tcp not offered") << 9 << 80 << 554 << 9 << false << "";
}

void ContainerTest::portCheckTable()
{
    QFETCH(int, tcp);
    QFETCH(int, http);
    QFETCH(int, rtsp);
    QFETCH(int, onvif);
    QFETCH(bool, offered);
    QFETCH(QString, message);
    QCOMPARE(CNetTCPIPConfig::portConflict(tcp, http, rtsp, onvif, offered), message);
}

void ContainerTest::rtspPortThenHttpPort()
{
    QVERIFY(bindByClick(m_camera.id));
    CNetworkConfig* c = openNetwork();
    QVERIFY(c);
    CConfigPageBase* rtsp = openTab(QStringLiteral("RTSP"));
    QVERIFY(rtsp);
    auto* port = child<QLineEdit>(rtsp, "lineEditPort");
    QCOMPARE(port->text(), QStringLiteral("554"));
    // Its own check first: the TCP port and 34569.
    typeOver(port, QStringLiteral("34567"));
    clickButton(c, QStringLiteral("Apply"));
    QCOMPARE(toast(), QStringLiteral("TCP Port and RTSP Port Conflict"));
    typeOver(port, QStringLiteral("34569"));
    clickButton(c, QStringLiteral("Apply"));
    QCOMPARE(toast(), QStringLiteral("Port Conflict"));
    // Emptied: "1" at once.
    typeOver(port, QString());
    QCOMPARE(port->text(), QStringLiteral("1"));
    typeOver(port, QStringLiteral("8554"));
    screenshot(rtsp, QStringLiteral("tab-rtsp"));
    clickButton(c, QStringLiteral("Apply"));
    QVERIFY(waitToast(QStringLiteral("RTSP Save Config")));
    const std::vector<uint8_t> saved = simRecord(m_camera.sim, kNetCommon, 2980);
    // The field is unsigned, and QCOMPARE needs the same type on both sides, hence the suffix.
    QCOMPARE(reinterpret_cast<const NET_CONFIG_INFO*>(saved.data())->rtspPort, 8554u);

    // Reopened so that the TCP/IP page works with the port just saved by the other one. If it
    // still held 554, the 8554 typed below would pass.
    c = openNetwork();
    QVERIFY(c);
    QWidget* tcpip = c->tabs()->widget(0);
    typeOver(child<QLineEdit>(tcpip, "lineEditHttpPort"), QStringLiteral("8554"));
    clickButton(c, QStringLiteral("Apply"));
    QCOMPARE(toast(), QStringLiteral("Http Port and RTSP Port Conflict"));
}

NETCFG_TEST_MAIN(ContainerTest)
#include "test_container.moc"
