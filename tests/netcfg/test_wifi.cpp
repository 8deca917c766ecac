// The "Wifi" tab over the real core and simulator: the networks the device
// sees (search, level texts, the 32-row limit), a listed network taken over
// and saved, the key type, refusals that send nothing, texts that come back
// byte for byte, and searches that fail or lose their device (its failed
// get is a row of the actions test's table).
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CModelManager.h"
#include "CNetWifiConfig.h"
#include "CNetworkConfig.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"
#include "PageHelpers.h"

using namespace netcfg_test;

namespace {

// Record numbers handed to setSimRecord and simRecord: the saved Wi-Fi configuration and the list
// of networks a search returns.
enum : int { kWifi = 1013, kWifiList = 3 };
constexpr size_t kLen = sizeof(KESSA_NET_WIFI_CONFIG);

// Looked up anew on each call, so no pointer outlives the widget. It is null while the window has
// no such child.
CNetworkConfig* container()
{
    return window()->findChild<CNetworkConfig*>();
}

// The condition is tested before the deadline, so one that already holds returns without waiting.
// qWait runs the event loop between tests; a plain sleep would keep answers and repaints from
// being handled. A timeout gives false, which callers turn into a failure.
bool waitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

// A device that is not in the tree counts as not connected, so the function can be polled while
// the tree changes.
bool connected(long id)
{
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, id);
    return item && item->data(RoleConnected).toInt() > 0;
}

// A view into the vector's own bytes, not a copy: writes change the record, and the pointer dies
// with the vector or its next reallocation. The vector must hold at least kLen bytes.
KESSA_NET_WIFI_CONFIG* wifi(std::vector<uint8_t>& r)
{
    return reinterpret_cast<KESSA_NET_WIFI_CONFIG*>(r.data());
}

// A Wi-Fi record over a pattern: on, static addresses in one subnet.
std::vector<uint8_t> seeded(int seed, const char* encryption = "AES")
{
    // The pattern fills the whole record first, so bytes that no field below sets still have a
    // value to compare after a save.
    std::vector<uint8_t> r = pattern(kLen, seed);
    KESSA_NET_WIFI_CONFIG* w = wifi(r);
    // Offered but off: the DHCP box is shown while the address edits stay open for typing.
    w->dhcpOffered = 1;
    w->dhcpEnabled = 0;
    w->enabled = 1;
    putText(reinterpret_cast<uint8_t*>(w->ssid), sizeof w->ssid, "Home");
    putText(reinterpret_cast<uint8_t*>(w->encryption), sizeof w->encryption, encryption);
    // 1 is ASCII and 0 is Hex, the same numbers as the rows of the key type box.
    w->keyType = 1;
    putText(reinterpret_cast<uint8_t*>(w->key), sizeof w->key, "secret-key");
    putAddr(w->address, "10.0.0.5");
    putAddr(w->mask, "255.255.255.0");
    putAddr(w->gateway, "10.0.0.1");
    return r;
}

// One row for listOf. The texts are borrowed pointers, so they must outlive the call; the tests
// pass string literals.
struct Network {
    const char* ssid;
    const char* encryption;
    const char* auth;
    int level;
};

// The count is written as given, apart from how many entries are filled, so a test can claim 40
// networks over 32 entries, or -3. Entries past KESSA_WIFI_LIST_MAX are dropped and unused ones
// stay zero.
std::vector<uint8_t> listOf(const std::vector<Network>& networks, int count)
{
    std::vector<uint8_t> b(sizeof(SDK_NetWifiDeviceAll), 0);
    auto* list = reinterpret_cast<SDK_NetWifiDeviceAll*>(b.data());
    list->count = count;
    for (size_t i = 0; i < networks.size() && i < KESSA_WIFI_LIST_MAX; ++i) {
        SDK_NetWifiDevice& e = list->entries[i];
        putText(reinterpret_cast<uint8_t*>(e.ssid), sizeof e.ssid, networks[i].ssid);
        putText(reinterpret_cast<uint8_t*>(e.encryption), sizeof e.encryption, networks[i].encryption);
        putText(reinterpret_cast<uint8_t*>(e.authMode), sizeof e.authMode, networks[i].auth);
        putText(reinterpret_cast<uint8_t*>(e.networkText), sizeof e.networkText, "cell-7");
        e.level = networks[i].level;
    }
    return b;
}

// Reads the texts through the model, so rows scrolled out of view are included.
QStringList column(QTableView* view, int c)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, c).data().toString();
    return out;
}

// The row is scrolled into view first, as a row outside the viewport has no point that a click
// could hit. The click goes to the viewport because that is the widget which receives an item
// view's mouse events.
void clickRow(QTableView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Chooses by keyboard, as a user would, so the box also emits the signals that setCurrentIndex
// leaves out. Home gives a known start: row 1 is Home and one Down, whatever was chosen before.
void selectItem(QComboBox* box, int row)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

}   // namespace

// Qt Test runs the slots in the order declared, with init and cleanup around each data row. The
// devices and the simulator are shared by all tests. init restores just the configuration record
// of the camera, so a test that replaces its network list puts the usual three networks back at
// its end.
class WifiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void list_data();
    void list();
    void takeOver_data();
    void takeOver();
    void keyTypeSwitchEmptiesKey();
    void refusals_data();
    void refusals();
    void dhcpNotOffered();
    void nonAsciiComesBack();
    void searchOnOfflineDevice();
    void searchAcrossSwitch();

private:
    // Null when a step on the way to the tab fails.
    CConfigPageBase* open(const Device& d);
    // Null on any failure, a wrong number of rows included.
    QTableView* search(CConfigPageBase* page, int rows);
    // Apply: the message and nothing sent, or (empty message) one save.
    void apply(const QString& message);
    Device m_camera;
    Device m_other;
};

void WifiTest::initTestCase()
{
    QVERIFY(startClient());
    m_camera = addDevice("Wifi camera", "127.0.9.1", true);
    m_other = addDevice("Wifi other", "127.0.9.2", true);
    QVERIFY(m_camera.id > 0 && m_other.id > 0);
    setCapabilities(m_camera.sim, allNetworkGates());
    setCapabilities(m_other.sim, allNetworkGates());
    // The helpers below dereference the window without a check, so the run must stop here if there
    // is none.
    QVERIFY(window());
}

void WifiTest::cleanupTestCase()
{
    stopClient();
}

// The seeded record is in the simulator before a test opens the page. The toast is cleared so that
// a text from the row before cannot pass for a new one.
void WifiTest::init()
{
    clearToast();
    setSimRecord(m_camera.sim, kWifi, seeded(3));
}

// Runs after a failed test too, so a delay or a planned failure does not reach the next one.
void WifiTest::cleanup()
{
    devsim::Simulator::instance().clearFaults();
}

// The steps build on each other: the device is bound, then the network page opened, then the tab.
// The first that fails ends the chain.
CConfigPageBase* WifiTest::open(const Device& d)
{
    if (!bindByClick(d.id) || !openNetwork())
        return nullptr;
    return openTab(QStringLiteral("Wifi"));
}

QTableView* WifiTest::search(CConfigPageBase* page, int rows)
{
    auto* view = child<QTableView>(page, "tableViewAPList");
    auto* button = child<QToolButton>(page, "NormalFunctionToolButton");
    if (!view || !button || !button->isEnabled())
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    // Disabled until the answer.
    if (button->isEnabled())
        return nullptr;
    // Both must hold: Search is enabled again and the window has no get outstanding, so the table
    // is read after the answer.
    if (!waitFor([&] { return button->isEnabled() && window()->pendingGets() == 0; }, 15000))
        return nullptr;
    // The row count is part of the result, so a caller that checks the pointer has checked the
    // count as well.
    return view->model()->rowCount() == rows ? view : nullptr;
}

// A failed check in here returns from this helper alone, and the calling test runs on unless it
// asks currentTestFailed.
void WifiTest::apply(const QString& message)
{
    // Record and save count are taken before the click, as both outcomes are judged by what
    // changed since.
    const std::vector<uint8_t> before = simRecord(m_camera.sim, kWifi, kLen);
    const int saves = savesInJournal();
    clearToast();
    clickButton(container(), QStringLiteral("Apply"));
    if (message.isEmpty()) {
        // The toast is awaited before the journal is read, since the save is answered later than
        // the click. Exactly one new save must then be there: two would fail as well.
        QVERIFY2(waitToast(QStringLiteral("Save Config")), qPrintable(toast()));
        QCOMPARE(savesInJournal(), saves + 1);
        return;
    }
    // Compared without waiting: a refusal must have shown its text by the time the click returns.
    QCOMPARE(toast(), message);
    // Gives a save sent in spite of the refusal time to reach the journal; without the pause it
    // could be missed.
    settle(100);
    QCOMPARE(savesInJournal(), saves);
    QCOMPARE(simRecord(m_camera.sim, kWifi, kLen), before);
}

// The three text columns of a row have equal length, because list() takes the expected number of
// rows from the SSIDs.
void WifiTest::list_data()
{
    QTest::addColumn<std::vector<uint8_t>>("list");   // empty: the simulator's own
    QTest::addColumn<QStringList>("ssids");
    QTest::addColumn<QStringList>("auth");
    QTest::addColumn<QStringList>("levels");
    QTest::newRow("device's own") << std::vector<uint8_t>()
                                  << QStringList{"SimWifi-WEP", "SimWifi-AES", "SimWifi-Open"}
                                  << QStringList{"SHARED", "WPA2-PSK", "OPEN"}
                                  << QStringList{"Good", "Excellent", "VeryLow"};
    std::vector<Network> levels;
    // 0 to 5 each have a text of their own; 7 and -1 lie outside on either side and must both read
    // as NoSignal.
    for (int l : {0, 1, 2, 3, 4, 5, 7, -1})
        levels.push_back({"L", "AES", "WPA-PSK", l});
    QTest::newRow("levels 0-5, 7, -1")
        << listOf(levels, 8) << QStringList(8, QStringLiteral("L")) << QStringList(8, QStringLiteral("WPA-PSK"))
        << QStringList{"NoSignal", "VeryLow", "Low", "Good", "VeryGood", "Excellent", "NoSignal", "NoSignal"};
    // The count says 40 but the list has room for 32, so the table must stop at 32 and not read
    // past the entries.
    std::vector<Network> many(32, Network{"N", "NONE", "OPEN", 2});
    QTest::newRow("40 give 32") << listOf(many, 40) << QStringList(32, QStringLiteral("N"))
                                << QStringList(32, QStringLiteral("OPEN")) << QStringList(32, QStringLiteral("Low"));
    QTest::newRow("none") << listOf({}, 0) << QStringList() << QStringList() << QStringList();
    // The entries are filled, so rows would appear if the sign of the count were ignored.
    QTest::newRow("negative count") << listOf(many, -3) << QStringList() << QStringList() << QStringList();
}

void WifiTest::list()
{
    QFETCH(std::vector<uint8_t>, list);
    QFETCH(QStringList, ssids);
    QFETCH(QStringList, auth);
    QFETCH(QStringList, levels);
    // With an empty vector the simulator's list stays as it is.
    if (!list.empty())
        setSimRecord(m_camera.sim, kWifiList, list);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    QTableView* view = search(page, int(ssids.size()));
    QVERIFY(view);
    QCOMPARE(column(view, 0), ssids);
    QCOMPARE(column(view, 1), auth);
    QCOMPARE(column(view, 2), levels);
    for (int r = 0; r < view->model()->rowCount(); ++r)
        QCOMPARE(view->rowHeight(r), 20);
    if (list.empty())
        screenshot(page, QStringLiteral("wifi-list"));
    // Shown anew, the page empties the table.
    page = open(m_camera);
    QCOMPARE(child<QTableView>(page, "tableViewAPList")->model()->rowCount(), 0);
    // Puts back the networks that the first row expects: levels 3, 5 and 1 are its Good, Excellent
    // and VeryLow.
    setSimRecord(m_camera.sim, kWifiList, listOf({{"SimWifi-WEP", "WEP", "SHARED", 3},
                                                  {"SimWifi-AES", "AES", "WPA2-PSK", 5},
                                                  {"SimWifi-Open", "NONE", "OPEN", 1}},
                                                 3));
}

void WifiTest::takeOver_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("encryption");
    QTest::addColumn<bool>("keyTypeShown");
    QTest::addColumn<int>("keyType");   // saved at 276
    // Row 0 is the WEP network, the one whose key type can be chosen, so it is run with both
    // types. The other two hide the box and must save 1, ASCII.
    QTest::newRow("WEP, Hex") << 0 << "WEP" << true << 0;
    QTest::newRow("WEP, ASCII") << 0 << "WEP" << true << 1;
    QTest::newRow("AES") << 1 << "AES" << false << 1;
    QTest::newRow("open") << 2 << "NONE" << false << 1;
}

void WifiTest::takeOver()
{
    QFETCH(int, row);
    QFETCH(QString, encryption);
    QFETCH(bool, keyTypeShown);
    QFETCH(int, keyType);
    const std::vector<uint8_t> before = simRecord(m_camera.sim, kWifi, kLen);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), QStringLiteral("Home"));
    // The SSID cannot be typed; the test changes it by picking a network from the list.
    QVERIFY(!child<QLineEdit>(page, "lineEditSSID")->isEnabled());
    // On this tab the edit of this name holds the Wi-Fi key.
    QCOMPARE(child<QLineEdit>(page, "lineEditPPPoEPassWord")->echoMode(), QLineEdit::Password);
    QTableView* view = search(page, 3);
    QVERIFY(view);
    const QString ssid = column(view, 0).at(row);
    clickRow(view, row);
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), ssid);
    QCOMPARE(child<QComboBox>(page, "comboBoxEncrypType")->currentText(), encryption);
    auto* keyTypes = child<QComboBox>(page, "comboBoxKeyType");
    QCOMPARE(keyTypes->isVisible(), keyTypeShown);
    QCOMPARE(child<QLabel>(page, "labelKeyType")->isVisible(), keyTypeShown);
    if (keyTypeShown) {
        // The record held ASCII, yet a WEP network just picked starts at Hex.
        QCOMPARE(keyTypes->currentText(), QStringLiteral("Hex"));
        selectItem(keyTypes, keyType);
    }
    // Typed after the key type is chosen, since a change of type empties the edit. Ten digits are
    // valid as Hex and as ASCII, so one key serves all rows.
    typeOver(child<QLineEdit>(page, "lineEditPPPoEPassWord"), QStringLiteral("0123456789"));
    typeOver(child<QLineEdit>(page, "lineEditDefaultGateWay"), QStringLiteral("10.0.0.254"));
    if (row == 0)
        screenshot(page, QStringLiteral("wifi-network-chosen"));
    apply(QString());
    const std::vector<uint8_t> after = simRecord(m_camera.sim, kWifi, kLen);
    // Pairs of offset and length that the save may change: 67 is the DHCP switch, 136 the enable
    // byte, 137 to 172 the SSID, 276 the key type, 280 to 407 the key, and the last 12 bytes the
    // addresses. Anything else, such as 173 to 175, must keep its pattern; a negative result means
    // it did.
    const long outside = changedOutside(before, after,
                                        {{67, 1}, {136, 37}, {176, 4}, {180, 32}, {212, 32}, {244, 32}, {276, 4},
                                         {280, 128}, {408, 12}});
    QVERIFY2(outside < 0, qPrintable(QStringLiteral("byte %1 changed").arg(outside)));
    const std::vector<uint8_t> list = simRecord(m_camera.sim, kWifiList, sizeof(SDK_NetWifiDeviceAll));
    const SDK_NetWifiDevice& n = reinterpret_cast<const SDK_NetWifiDeviceAll*>(list.data())->entries[row];
    const auto* w = reinterpret_cast<const KESSA_NET_WIFI_CONFIG*>(after.data());
    // Whole fields are compared, not just the text up to its zero, so the bytes behind the
    // terminator must be taken over too.
    QVERIFY(std::memcmp(w->ssid, n.ssid, sizeof w->ssid) == 0);
    QVERIFY(std::memcmp(w->encryption, n.encryption, 32) == 0);
    QVERIFY(std::memcmp(w->authMode, n.authMode, 32) == 0);
    QVERIFY(std::memcmp(w->networkText, n.networkText, 32) == 0);
    QCOMPARE(w->listed, 0);
    QCOMPARE(w->keyType, keyType);
    QCOMPARE(textAt(after, 280, 128), QByteArray("0123456789"));
    QCOMPARE(std::vector<uint8_t>(w->gateway, w->gateway + 4), (std::vector<uint8_t>{10, 0, 0, 254}));

    // Opened again to show that the values come back from the saved record. The key type box now
    // follows the saved encryption, with no network picked.
    page = open(m_camera);
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), ssid);
    QCOMPARE(child<QComboBox>(page, "comboBoxKeyType")->isVisible(), keyTypeShown);
    QCOMPARE(child<QLineEdit>(page, "lineEditDefaultGateWay")->text(), QStringLiteral("10.0.0.254"));
    QCOMPARE(child<QLineEdit>(page, "lineEditPPPoEPassWord")->text(), QStringLiteral("0123456789"));
}

void WifiTest::keyTypeSwitchEmptiesKey()
{
    // WEP makes the key type box visible. The record must be set before the page is opened, which
    // is when its values are fetched.
    std::vector<uint8_t> r = seeded(5, "WEP");
    wifi(r)->keyType = 0;
    setSimRecord(m_camera.sim, kWifi, r);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    auto* keyTypes = child<QComboBox>(page, "comboBoxKeyType");
    auto* key = child<QLineEdit>(page, "lineEditPPPoEPassWord");
    QVERIFY(keyTypes->isVisible());
    QCOMPARE(keyTypes->currentText(), QStringLiteral("Hex"));
    QCOMPARE(key->text(), QStringLiteral("secret-key"));
    selectItem(keyTypes, 1);
    QCOMPARE(key->text(), QString());
    // Without new text the edit would still be empty from the first switch, and the second would
    // prove nothing.
    typeOver(key, QStringLiteral("abc"));
    selectItem(keyTypes, 0);
    QCOMPARE(key->text(), QString());
    // "Enable" off: the key type goes back as ASCII, the edits locked.
    clickBox(child<QCheckBox>(page, "checkBoxEnableWifi"));
    for (const char* e : {"lineEditPPPoEPassWord", "lineEditIPAddress", "lineEditNetMask", "lineEditDefaultGateWay"})
        QVERIFY2(!child<QLineEdit>(page, e)->isEnabled(), e);
    QVERIFY(!keyTypes->isEnabled());
    apply(QString());
    const std::vector<uint8_t> after = simRecord(m_camera.sim, kWifi, kLen);
    QCOMPARE(after[136], uint8_t(0));
    // The record came with 0 and the box was last set to Hex, yet 1 is saved once Wi-Fi is off.
    QCOMPARE(intAt(after, 276), 1);
    QVERIFY(std::memcmp(after.data() + 137, r.data() + 137, 36) == 0);   // never typed
}

// An empty message marks input that is accepted. Each refused row has one thing wrong, so its
// message shows which check caught it.
void WifiTest::refusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    const QString ok = QStringLiteral("k");
    QTest::newRow("gateway outside") << "10.0.0.5" << "255.255.255.0" << "10.0.1.1" << ok << "SetGatewayFailed!";
    QTest::newRow("gateway last octet") << "10.0.0.5" << "255.255.255.0" << "10.0.0.1" << ok << "";
    // Left out altogether, the addresses are accepted and saved as zeros; an address typed in part
    // is refused.
    QTest::newRow("all empty") << "" << "" << "" << ok << "";
    QTest::newRow("address partly") << "10.0" << "255.255.255.0" << "10.0.0.1" << ok << "IP address error";
    QTest::newRow("mask partly") << "10.0.0.5" << "255.255" << "10.0.0.1" << ok << "Submask address error";
    QTest::newRow("gateway partly") << "10.0.0.5" << "255.255.255.0" << "10.0.0" << ok << "Gateway address error";
    // One character, three bytes in UTF-8.
    const QString cjk = QString::fromUtf8("\xe7\x94\xa8");
    // The limit counts bytes: 43 characters make 129, more than the 128 of the field. The next row
    // has 124 + 3 = 127, which leaves one for the closing zero.
    QTest::newRow("key 43 CJK") << "10.0.0.5" << "255.255.255.0" << "10.0.0.1" << cjk.repeated(43)
                                << "PPPoE Password is too long!";
    QTest::newRow("key 127 bytes") << "10.0.0.5" << "255.255.255.0" << "10.0.0.1"
                                   << QString(124, QLatin1Char('a')) + cjk << "";
}

void WifiTest::refusals()
{
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(QString, key);
    QFETCH(QString, message);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    typeOver(child<QLineEdit>(page, "lineEditIPAddress"), address);
    typeOver(child<QLineEdit>(page, "lineEditNetMask"), mask);
    typeOver(child<QLineEdit>(page, "lineEditDefaultGateWay"), gateway);
    commitText(child<QLineEdit>(page, "lineEditPPPoEPassWord"), key);
    apply(message);
    // A failure inside apply does not end this function, so it is asked for here.
    if (QTest::currentTestFailed())
        return;
    if (!message.isEmpty()) {
        // Corrected, it saves.
        typeOver(child<QLineEdit>(page, "lineEditIPAddress"), QStringLiteral("10.0.0.5"));
        typeOver(child<QLineEdit>(page, "lineEditNetMask"), QStringLiteral("255.255.255.0"));
        typeOver(child<QLineEdit>(page, "lineEditDefaultGateWay"), QStringLiteral("10.0.0.1"));
        commitText(child<QLineEdit>(page, "lineEditPPPoEPassWord"), QStringLiteral("k"));
        apply(QString());
        return;
    }
    const std::vector<uint8_t> after = simRecord(m_camera.sim, kWifi, kLen);
    QCOMPARE(textAt(after, 280, 128), key.toUtf8());
    const auto* w = reinterpret_cast<const KESSA_NET_WIFI_CONFIG*>(after.data());
    // The 12 bytes from the address run on through mask and gateway, so all three are checked as
    // zero at once.
    if (address.isEmpty())
        QCOMPARE(std::vector<uint8_t>(w->address, w->address + 12), std::vector<uint8_t>(12, 0));
}

void WifiTest::dhcpNotOffered()
{
    std::vector<uint8_t> r = seeded(7);
    wifi(r)->dhcpOffered = 0;
    // Neither 0 nor 1, so a save that wrote the hidden box's state into this byte would be
    // noticed.
    wifi(r)->dhcpEnabled = 0x5a;
    setSimRecord(m_camera.sim, kWifi, r);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    QVERIFY(!child<QCheckBox>(page, "checkBoxEnableNetDHCP")->isVisible());
    apply(QString());
    QCOMPARE(simRecord(m_camera.sim, kWifi, kLen)[67], uint8_t(0x5a));

    // Offered and checked: the addresses are the device's, locked.
    wifi(r)->dhcpOffered = 1;
    wifi(r)->dhcpEnabled = 1;
    setSimRecord(m_camera.sim, kWifi, r);
    page = open(m_camera);
    QVERIFY(page);
    auto* dhcp = child<QCheckBox>(page, "checkBoxEnableNetDHCP");
    QVERIFY(dhcp->isVisible() && dhcp->isChecked());
    QVERIFY(!child<QLineEdit>(page, "lineEditIPAddress")->isEnabled());
    // Unchecking must open the edits at once, before anything is saved.
    clickBox(dhcp);
    QVERIFY(child<QLineEdit>(page, "lineEditIPAddress")->isEnabled());
    apply(QString());
    QCOMPARE(simRecord(m_camera.sim, kWifi, kLen)[67], uint8_t(0));
}

void WifiTest::nonAsciiComesBack()
{
    // A CJK SSID and key, fetched and sent back untouched.
    std::vector<uint8_t> r = seeded(9);
    putText(reinterpret_cast<uint8_t*>(wifi(r)->ssid), 36, "\xe5\xae\xb6\xe7\x9a\x84\xe7\xbd\x91");
    putText(reinterpret_cast<uint8_t*>(wifi(r)->key), 128, "\xe5\xaf\x86\xe7\xa0\x81-1");
    setSimRecord(m_camera.sim, kWifi, r);
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditSSID")->text(), QString::fromUtf8("\xe5\xae\xb6\xe7\x9a\x84\xe7\xbd\x91"));
    apply(QString());
    // The whole record is compared, with no range left out: a save without edits changes nothing,
    // texts and pattern included.
    QCOMPARE(simRecord(m_camera.sim, kWifi, kLen), r);

    // A listed network with a CJK name is taken over byte for byte.
    setSimRecord(m_camera.sim, kWifiList, listOf({{"\xe5\x92\x96\xe5\x95\xa1-AP", "AES", "WPA2-PSK", 4}}, 1));
    page = open(m_camera);
    QTableView* view = search(page, 1);
    QVERIFY(view);
    QCOMPARE(column(view, 0), QStringList{QString::fromUtf8("\xe5\x92\x96\xe5\x95\xa1-AP")});
    clickRow(view, 0);
    apply(QString());
    // 137 is where the SSID starts, and 36 is its length in bytes.
    QCOMPARE(textAt(simRecord(m_camera.sim, kWifi, kLen), 137, 36), QByteArray("\xe5\x92\x96\xe5\x95\xa1-AP"));
    // Later searches expect three rows again.
    setSimRecord(m_camera.sim, kWifiList, listOf({{"SimWifi-WEP", "WEP", "SHARED", 3},
                                                  {"SimWifi-AES", "AES", "WPA2-PSK", 5},
                                                  {"SimWifi-Open", "NONE", "OPEN", 1}},
                                                 3));
}

void WifiTest::searchOnOfflineDevice()
{
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    // Fills the table first, so that the failed search below has rows it could wrongly clear.
    QVERIFY(search(page, 3));
    auto* view = child<QTableView>(page, "tableViewAPList");
    auto* button = child<QToolButton>(page, "NormalFunctionToolButton");
    // A search the device fails: Search comes back, nothing is shown, the table stays.
    devsim::Simulator::instance().failNext("Ardeva_GetDevConfig", -10005, m_camera.sim);
    clearToast();
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    QVERIFY(waitFor([&] { return button->isEnabled() && window()->pendingGets() == 0; }, 15000));
    QCOMPARE(view->model()->rowCount(), 3);
    // The failed search ends without a message.
    QCOMPARE(toast(), QString());

    // The device drops while a search is out: the window lets it go, and the
    // page, shown again once the device is back, searches as before.
    devsim::Simulator::instance().delay("Ardeva_GetDevConfig", 1000, m_camera.sim);
    // The delay keeps this search unanswered until the device has been taken offline.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    devsim::Simulator::instance().setOnline(m_camera.sim, false);
    QVERIFY(waitFor([&] { return !connected(m_camera.id) && window()->pendingGets() == 0; }, 30000));
    QVERIFY(!page->isVisible());
    // The delay is lifted before the device returns, or it would slow the gets that follow.
    devsim::Simulator::instance().clearFaults();
    devsim::Simulator::instance().setOnline(m_camera.sim, true);
    QVERIFY(waitFor([&] { return connected(m_camera.id); }, 60000));
    // The page must be the same object, which also keeps the button pointer from above valid.
    QVERIFY(open(m_camera) == page);
    QVERIFY(button->isEnabled());
    QVERIFY(search(page, 3));
}

void WifiTest::searchAcrossSwitch()
{
    CConfigPageBase* page = open(m_camera);
    QVERIFY(page);
    auto* view = child<QTableView>(page, "tableViewAPList");
    auto* button = child<QToolButton>(page, "NormalFunctionToolButton");
    // Long enough for the switch to the other device to come before the answer.
    devsim::Simulator::instance().delay("Ardeva_GetDevConfig", 1500, m_camera.sim);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!button->isEnabled());
    // The other device is clicked in the tree while the search is out.
    CDeviceTreeView* tree = window()->tree()->tree()->view();
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, m_other.id);
    QVERIFY(item);
    tree->scrollTo(item->index());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(item->index()).center());
    // Waits for the new device to be current and for the gets to be done, the late one among them.
    QVERIFY(waitFor([&] { return window()->currentDevice() == m_other.id && window()->pendingGets() == 0; }, 15000));
    settle(100);
    QCOMPARE(view->model()->rowCount(), 0);   // the answer of the device left behind fills nothing
    devsim::Simulator::instance().clearFaults();
    // Both devices share one page object, so a search left open on the first must not leave Search
    // disabled for the second.
    QVERIFY(open(m_other) == page);
    QVERIFY(button->isEnabled());
    QVERIFY(search(page, 3));
}

// The test class is declared in this source file, so its moc output has to be included below it.
NETCFG_TEST_MAIN(WifiTest)
#include "test_wifi.moc"
