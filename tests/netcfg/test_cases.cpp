// The first half's pages case by case: IPv6 prefixes, the IP filter's
// refusals, the UPnP display, FTP's enable rule, ARSP's kinds, the e-mail
// recipient "none", NTP zones, the text limits with multi-byte characters
// at the edge, and bad input that never reaches the device.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

#include <functional>

#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "CNetIPFiliter.h"
#include "CNetworkConfig.h"
#include "KessaConfigRecords.h"
#include "PageHelpers.h"

using namespace netcfg_test;

namespace {

// Record numbers passed to simRecord() and setSimRecord(). The test tables wrap them in int(),
// because a QTest column takes just the type it was declared with and these are a type of their
// own.
enum : int { kIpFilter = 1000, kDdns = 1002, kEmail = 1003, kNtp = 1005, kPppoe = 1006, kArsp = 1008,
             kUpnp = 1011, kFtp = 1012, kIpv6 = 1045, kDas = 1022, kOmnira = 1024, kLocalSdk = 1023,
             kDomainServer = 1032, kMms = 1021, kAlarmCenter = 1014 };

// Looked up again at each call, so no pointer is kept from one opening of the window to the next;
// null when the window holds no such child.
CNetworkConfig* container()
{
    return window()->findChild<CNetworkConfig*>();
}

// A text of n bytes: ASCII, ending in the given multi-byte character.
QString bytesLong(int n, const QString& last = QString())
{
    // The tail is measured in UTF-8 bytes, not characters: bytesLong(64, "é") gives 62 letters and
    // one two-byte character, 64 bytes but 63 characters. n must be at least the size of last.
    const int tail = int(last.toUtf8().size());
    return QString(n - tail, QLatin1Char('a')) + last;
}

// 22 characters of three bytes each, so a limit of 63 or 64 counted in characters would let it
// pass, while one counted in bytes refuses it.
const QString kCjk22 = QString::fromUtf8("\xe7\x94\xa8").repeated(22);   // 66 bytes

}   // namespace

// Qt Test runs the slots in the order declared here and calls a slot once per row of its _data
// partner. The simulator's records outlive a slot, so a test that depends on certain values seeds
// its record first.
class CasesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void ipv6_data();
    void ipv6();
    void ipFilterRefusals();
    void upnpDisplay_data();
    void upnpDisplay();
    void ftpEnableRule_data();
    void ftpEnableRule();
    void arspKinds();
    void emailRecipientNone();
    void ntpZones_data();
    void ntpZones();
    void textLimits_data();
    void textLimits();
    void cjkComesBackByteForByte();
    void addressAndNumberInput();

private:
    // Null when the device cannot be bound or the window or tab does not open; the callers check
    // it before touching a field.
    CConfigPageBase* open(const char* tab);
    // Apply: the message and nothing sent, or (empty message) one save.
    void apply(const QString& message, int command, size_t len);
    // Filled once in initTestCase(): id selects the device in the window, sim names its records in
    // the simulator.
    Device m_camera;
};

void CasesTest::initTestCase()
{
    QVERIFY(startClient());
    m_camera = addDevice("Cases camera", "127.0.6.1", true);
    QVERIFY(m_camera.id > 0);
    setCapabilities(m_camera.sim, allNetworkGates());
    CNetIPFiliter::hostAddresses() = [] { return QList<QHostAddress>{QHostAddress(QStringLiteral("10.200.0.1"))}; };
    QVERIFY(window());
}

void CasesTest::cleanupTestCase()
{
    stopClient();
}

void CasesTest::init()
{
    // Runs before each data row too, so a message left by the previous row cannot be taken for
    // this row's.
    clearToast();
}

// Binds the camera anew each time, so the page shows the record as it stands in the simulator now.
// A record must therefore be seeded before this call.
CConfigPageBase* CasesTest::open(const char* tab)
{
    if (!bindByClick(m_camera.id) || !openNetwork())
        return nullptr;
    return openTab(QLatin1String(tab));
}

// A failed check in here leaves just this helper: the failure is recorded, but the calling test
// carries on with its next line.
void CasesTest::apply(const QString& message, int command, size_t len)
{
    // The record and the number of saves are taken before the click, as the state a refusal has to
    // leave alone.
    const std::vector<uint8_t> before = simRecord(m_camera.sim, command, len);
    const int saves = savesInJournal();
    clearToast();
    clickButton(container(), QStringLiteral("Apply"));
    // The answer to a save comes back through the event loop, so the message is waited for; then
    // the journal must have grown by exactly one, which also catches a double save.
    if (message.isEmpty()) {
        QVERIFY2(waitToast(QStringLiteral("Save Config")), qPrintable(toast()));
        QCOMPARE(savesInJournal(), saves + 1);
        return;
    }
    // No waiting here: a page has to refuse within the click itself.
    QCOMPARE(toast(), message);
    // Gives a save that was sent in spite of the message time to arrive, or the two checks below
    // would pass too early.
    settle(100);
    QCOMPARE(savesInJournal(), saves);
    QCOMPARE(simRecord(m_camera.sim, command, len), before);
}

// An empty message means that the page saves. The address and gateway must agree in as many
// leading bits as the prefix says.
void CasesTest::ipv6_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("message");
    QTest::newRow("64 saved") << "2001:db8::10" << "64" << "2001:db8::1" << "";
    // ::10 and ::1 end in the bits 1 0000 and 0 0001, so they share their first 123 bits and
    // differ in the next. That makes 123 the longest prefix that passes, and 124 in the next row
    // the first that fails.
    QTest::newRow("123 saved") << "2001:db8::10" << "123" << "2001:db8::1" << "";
    QTest::newRow("124 refused") << "2001:db8::10" << "124" << "2001:db8::1" << "Set prefix error";
    // 2001 and fe80 differ from the first bit on, so 64 fails; with prefix 0 in the next row no
    // bit is compared and the same gateway passes.
    QTest::newRow("fe80 gateway") << "2001:db8::10" << "64" << "fe80::1" << "Set prefix error";
    QTest::newRow("fe80 prefix 0") << "2001:db8::10" << "0" << "fe80::1" << "";
    // The gateway is bad as well, yet the address is what gets reported: it is checked first.
    QTest::newRow("dotted address") << "10.1.2.3" << "64" << "bad" << "IPv6 invalid";
    QTest::newRow("empty address") << "" << "64" << "2001:db8::1" << "IPv6 invalid";
    QTest::newRow("bad gateway") << "2001:db8::10" << "64" << "2001:db8::zz" << "Gateway invalid";
    // Address and gateway are equal, so even all 128 bits agree, although 124 was too long for the
    // pair above.
    QTest::newRow("::1 128") << "::1" << "128" << "::1" << "";
    // Both letters are dropped and the field stays empty, which counts as 0; that is why the fe80
    // gateway passes here.
    QTest::newRow("letters: 0") << "2001:db8::10" << "ab" << "fe80::1" << "";
    // 12 is accepted as typed, the 9 would make 129 and is dropped, so 12 is what gets saved.
    QTest::newRow("129: 12") << "2001:db8::10" << "129" << "2001:db8::1" << "";
}

void CasesTest::ipv6()
{
    QFETCH(QString, address);
    QFETCH(QString, prefix);
    QFETCH(QString, gateway);
    QFETCH(QString, message);
    CConfigPageBase* page = open("IPV6");
    QVERIFY(page);
    typeOver(child<QLineEdit>(page, "lineEditIpv6Address"), address);
    // Letters and 129 cannot be typed: what is left of them counts.
    typeOver(child<QLineEdit>(page, "lineEditPrefix"), QString());
    // Key by key, so that the field accepts or drops each character by itself, as it would for a
    // user.
    QTest::keyClicks(child<QLineEdit>(page, "lineEditPrefix"), prefix);
    typeOver(child<QLineEdit>(page, "lineEditDefaultGateWay"), gateway);
    apply(message, kIpv6, 168);
    if (message.isEmpty()) {
        const std::vector<uint8_t> r = simRecord(m_camera.sim, kIpv6, 168);
        // What the field keeps of the typed text, not the text itself: "ab" leaves 0 and "129"
        // leaves 12.
        const int expected = prefix == QLatin1String("ab") ? 0 : prefix == QLatin1String("129") ? 12 : prefix.toInt();
        // The prefix is the last four bytes of the 168; the gateway is text in the 64 bytes from
        // 97.
        QCOMPARE(intAt(r, 164), expected);
        QCOMPARE(textAt(r, 97, 64), gateway.toUtf8());
    }
}

void CasesTest::ipFilterRefusals()
{
    // Four leading bytes, then two lists of four-byte addresses: the banned ones from 4, the
    // trusted ones from 260. 4 + 64 * 4 = 260 and 260 + 64 * 4 = 516, so each has room for 64.
    std::vector<uint8_t> r(516, 0);
    r[0] = 1;
    for (int i = 0; i < 64; ++i)
        putAddr(&r[4 + size_t(i) * 4], qPrintable(QStringLiteral("10.1.0.%1").arg(i + 1)));
    putAddr(&r[260], "10.2.0.1");
    setSimRecord(m_camera.sim, kIpFilter, r);
    CConfigPageBase* page = open("IPFiliter");
    QVERIFY(page);
    auto* ip = child<QLineEdit>(page, "lineEditIP");
    auto* view = child<QTableView>(page, "tableViewIP");
    // The page opens on the banned list; the trusted one would show a single row.
    QCOMPARE(view->model()->rowCount(), 64);
    // list is the index in the type box, 0 for banned and 1 for trusted, and so the list being
    // added to. A null typed leaves the edit as it is.
    struct Case {
        int list;
        const char* typed;
        const char* message;
    };
    // The order of the checks shows here: the host's own address and one from the other list are
    // reported by name although the banned list is already full. The full list is reported for an
    // address that passes the rest.
    const Case cases[] = {
        {0, nullptr, "Please input IpAdress"},
        {0, "10.3.0", "Please input IpAdress"},
        {0, "0.0.0.0", "Please input IpAdress"},
        {0, "10.200.0.1", "IP is HostIP!"},
        {1, "10.1.0.7", "IP is existed in BannedList !"},
        {0, "10.2.0.1", "IP is existed in TrustList !"},
        {0, "10.3.0.1", "IP list is full!"},
    };
    for (const Case& c : cases) {
        auto* type = child<QComboBox>(page, "comboBoxRestrictType");
        // Moved by key as a user would: setCurrentIndex() does not emit activated(), so a page
        // listening for that would not notice the change.
        if (type->currentIndex() != c.list) {
            type->setFocus();
            QTest::keyClick(type, c.list ? Qt::Key_Down : Qt::Key_Up);
        }
        if (c.typed)
            typeOver(ip, QLatin1String(c.typed));
        clearToast();
        clickButton(page, QStringLiteral("Add"));
        QCOMPARE(toast(), QLatin1String(c.message));
    }
    // The last case was run on the banned list again, so these are its rows: the refused addresses
    // added none.
    QCOMPARE(view->model()->rowCount(), 64);
    clearToast();
    clickButton(page, QStringLiteral("Delete"));
    QCOMPARE(toast(), QStringLiteral("Please select one item!"));
    // The last octet goes to 254.
    typeOver(ip, QStringLiteral("10.3.0.255"));
    // The second 5 would make the octet 255, above 254, so it is dropped and 25 remains.
    QCOMPARE(ip->text(), QStringLiteral("10.3.0.25"));
    screenshot(page, QStringLiteral("ipfilter-full"));
    // Nothing above reached the record.
    apply(QString(), kIpFilter, 516);
    // Compared whole, so both lists must return in the same order and at the same places. The
    // address still standing in the edit was never added and must not be saved.
    QCOMPARE(simRecord(m_camera.sim, kIpFilter, 516), r);
}

// The port is shown when the mapping is both enabled and reported as done; with either one missing
// the edit shows "0", although the record holds 34599 in each row.
void CasesTest::upnpDisplay_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::newRow("on, not mapped") << 1 << 0 << "0";
    QTest::newRow("on, mapped") << 1 << 1 << "34599";
    QTest::newRow("off, mapped") << 0 << 1 << "0";
}

void CasesTest::upnpDisplay()
{
    QFETCH(int, enabled);
    QFETCH(int, status);
    QFETCH(QString, shown);
    // Other bytes keep a pattern instead of zeros, so a port read from the wrong offset would not
    // look like a plausible 0.
    std::vector<uint8_t> r = pattern(16, 5);
    r[0] = uint8_t(enabled);
    r[1] = uint8_t(status);
    putInt(&r[8], 34599);
    setSimRecord(m_camera.sim, kUpnp, r);
    CConfigPageBase* page = open("UPNP");
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditTcpPort")->text(), shown);
    // Disabled even when enabled and mapped: the port is for display and cannot be typed.
    QVERIFY(!child<QLineEdit>(page, "lineEditTcpPort")->isEnabled());
}

void CasesTest::ftpEnableRule_data()
{
    QTest::addColumn<int>("enabled");
    QTest::addColumn<int>("anonymous");
    QTest::newRow("off, named") << 0 << 0;
    QTest::newRow("off, anonymous") << 0 << 1;
    QTest::newRow("on, named") << 1 << 0;
    QTest::newRow("on, anonymous") << 1 << 1;
}

void CasesTest::ftpEnableRule()
{
    QFETCH(int, enabled);
    QFETCH(int, anonymous);
    // Byte 0 is the enable flag, byte 204 the anonymous flag, and the port is the number at 72.
    std::vector<uint8_t> r(472, 0);
    r[0] = uint8_t(enabled);
    r[204] = uint8_t(anonymous);
    putInt(&r[72], 21);
    setSimRecord(m_camera.sim, kFtp, r);
    // Twice: the same record fetched again shows the same.
    for (int round = 0; round < 2; ++round) {
        CConfigPageBase* page = open("FTP");
        QVERIFY(page);
        // QCOMPARE wants the same type on both sides, hence the comparison with 0 that turns the
        // int into a bool.
        QCOMPARE(child<QLineEdit>(page, "lineEditServerAddr")->isEnabled(), enabled != 0);
        QCOMPARE(child<QCheckBox>(page, "checkBoxAnonymous")->isEnabled(), enabled != 0);
        // Name and password need both conditions, so of the four rows just "on, named" has them
        // enabled. The server and the anonymous box follow the enable flag alone.
        QCOMPARE(child<QLineEdit>(page, "lineEditUserName")->isEnabled(), enabled && !anonymous);
        QCOMPARE(child<QLineEdit>(page, "lineEditPassword")->isEnabled(), enabled && !anonymous);
    }
}

void CasesTest::arspKinds()
{
    // Five blocks of 344 bytes, 5 * 344 = 1720. In a block the kind is text from 1, the interval a
    // number at 68, the address text from 136 and the port a number at 204.
    std::vector<uint8_t> r(1720, 0);
    for (int i = 0; i < 5; ++i)
        putText(&r[size_t(i) * 344 + 1], 67, "None");
    putInt(&r[204], 4321);
    setSimRecord(m_camera.sim, kArsp, r);
    CConfigPageBase* page = open("ARSP");
    QVERIFY(page);
    // With "None" in all five blocks there is no kind to offer, yet the fields below still show
    // the first block.
    QCOMPARE(child<QComboBox>(page, "comboBoxDDNSType")->count(), 0);
    QCOMPARE(child<QLineEdit>(page, "lineEditHostPort")->text(), QStringLiteral("4321"));
    // The fields follow this box, so it is switched on before anything is typed.
    clickBox(child<QCheckBox>(page, "checkBoxEnableDDNS"));
    // Letters in the interval cannot be typed; a partly filled address is refused.
    typeOver(child<QLineEdit>(page, "lineEditUpdateInterval"), QStringLiteral("4x2"));
    QCOMPARE(child<QLineEdit>(page, "lineEditUpdateInterval")->text(), QStringLiteral("42"));
    // The third octet is left empty. The edit takes this while typing; Apply is what refuses it.
    typeOver(child<QLineEdit>(page, "lineEditHostIP"), QStringLiteral("10.1..5"));
    apply(QStringLiteral("IP address error"), kArsp, 1720);
    typeOver(child<QLineEdit>(page, "lineEditHostIP"), QStringLiteral("10.1.0.5"));
    apply(QString(), kArsp, 1720);
    const std::vector<uint8_t> saved = simRecord(m_camera.sim, kArsp, 1720);
    QCOMPARE(intAt(saved, 68), 42);
    QCOMPARE(textAt(saved, 136, 68), QByteArray("10.1.0.5"));
    // The type box is empty, so no kind can be read from it; the one received has to go back
    // unchanged.
    QCOMPARE(textAt(saved, 1, 67), QByteArray("None"));
}

// The stored word "none" stands for no recipient: the edit shows nothing, and saving writes an
// empty text in place of the word.
void CasesTest::emailRecipientNone()
{
    std::vector<uint8_t> r(716, 0);
    putText(&r[273], 32, "none");
    putText(&r[4], 64, "smtp.example");
    setSimRecord(m_camera.sim, kEmail, r);
    CConfigPageBase* page = open("Email");
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditRecipient")->text(), QString());
    apply(QString(), kEmail, 716);
    QCOMPARE(textAt(simRecord(m_camera.sim, kEmail, 716), 273, 32), QByteArray());
}

// Zones are stored as numbers, 13 for GMT+08:00 and 20 for GMT-01:00. 40 has no entry in the box,
// so nothing is selected and the text is empty.
void CasesTest::ntpZones_data()
{
    QTest::addColumn<int>("zone");
    QTest::addColumn<QString>("shown");
    QTest::newRow("13") << 13 << "GMT+08:00";
    QTest::newRow("20") << 20 << "GMT-01:00";
    QTest::newRow("40") << 40 << "";
}

void CasesTest::ntpZones()
{
    QFETCH(int, zone);
    QFETCH(QString, shown);
    std::vector<uint8_t> r(216, 0);
    r[0] = 1;
    putText(&r[4], 64, "10.0.0.1");
    putInt(&r[72], 123);
    putInt(&r[208], 60);
    putInt(&r[212], zone);
    setSimRecord(m_camera.sim, kNtp, r);
    CConfigPageBase* page = open("NTP");
    QVERIFY(page);
    QCOMPARE(child<QComboBox>(page, "comboBoxTimeZone")->currentText(), shown);
    // Saved without an edit. For zone 40 the box has no current item, and an index of -1 must not
    // find its way into the record.
    apply(QString(), kNtp, 216);
    // No item: the zone received goes back.
    QCOMPARE(intAt(simRecord(m_camera.sim, kNtp, 216), 212), zone);
}

// Limits count UTF-8 bytes. Rows come in pairs around a limit where it can be hit exactly; an
// empty message means saved. No row seeds its record, so a text saved by one row is what the next
// row on that tab opens with.
void CasesTest::textLimits_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    const QString e = QString::fromUtf8("\xc3\xa9");   // two bytes
    // 63 is the most for PPPoE, which leaves one byte of its 64 for the closing zero. The refused
    // text of the next row is 64 bytes but 63 characters, so counting characters would let it
    // through.
    QTest::newRow("pppoe 63") << "PPPOE" << "lineEditUserName" << int(kPppoe) << 212 << bytesLong(63, e) << "";
    QTest::newRow("pppoe 64") << "PPPOE" << "lineEditUserName" << int(kPppoe) << 212 << bytesLong(64, e)
                              << "UserName is too long!";
    QTest::newRow("pppoe cjk") << "PPPOE" << "lineEditUserName" << int(kPppoe) << 212 << kCjk22
                               << "UserName is too long!";
    // Unlike PPPoE, all 64 bytes may be used here, with no zero kept at the end.
    QTest::newRow("ftp 64") << "FTP" << "lineEditServerAddr" << int(kFtp) << 472 << bytesLong(64, e) << "";
    QTest::newRow("ftp 65") << "FTP" << "lineEditServerAddr" << int(kFtp) << 472 << bytesLong(65, e)
                            << "Server Address is too long!";
    QTest::newRow("ftp path 260") << "FTP" << "lineEditRemotePath" << int(kFtp) << 472 << bytesLong(260, e) << "";
    QTest::newRow("ftp path 261") << "FTP" << "lineEditRemotePath" << int(kFtp) << 472 << bytesLong(261)
                                  << "Remote Path is too long!";
    // The recipient has 32 bytes from 273 on and may fill them completely.
    QTest::newRow("recipient 32") << "Email" << "lineEditRecipient" << int(kEmail) << 716 << bytesLong(32, e) << "";
    QTest::newRow("recipient 33") << "Email" << "lineEditRecipient" << int(kEmail) << 716 << bytesLong(33)
                                  << "Recipient is too long!";
    QTest::newRow("email user cjk") << "Email" << "lineEditUserName" << int(kEmail) << 716 << kCjk22
                                    << "UserName is too long!";
    QTest::newRow("ddns user cjk") << "DDNS" << "lineEditUserName" << int(kDdns) << 1680 << kCjk22
                                   << "UserName is too long!";
    QTest::newRow("arsp user cjk") << "ARSP" << "lineEditFtpUser" << int(kArsp) << 1720 << kCjk22
                                   << "UserName is too long!";
    // The second half's pages: the fields' own widths, with or without their zero.
    const QString cjk = QString::fromUtf8("\xe7\x94\xa8");   // three bytes
    QTest::newRow("das server 64") << "DAS" << "lineEditServerAddr" << int(kDas) << 264 << bytesLong(64, e) << "";
    QTest::newRow("das server 65") << "DAS" << "lineEditServerAddr" << int(kDas) << 264 << bytesLong(65, e)
                                   << "Server Address is too long!";
    QTest::newRow("das user cjk") << "DAS" << "lineEditUserName" << int(kDas) << 264 << kCjk22
                                  << "UserName is too long!";
    // 22 characters are 66 bytes and fit; one more makes 69 and does not.
    QTest::newRow("omnira main 66") << "Omnira" << "lineEditMainAddress" << int(kOmnira) << 140 << cjk.repeated(22)
                                    << "";
    QTest::newRow("omnira main cjk") << "Omnira" << "lineEditMainAddress" << int(kOmnira) << 140 << cjk.repeated(23)
                                     << "MainAddress is too long!";
    // Ten characters and one letter make 31 bytes, which fit; eleven characters make 33, which do
    // not.
    QTest::newRow("local sdk id 31") << "LocalSDKPlatForm" << "lineEditID" << int(kLocalSdk) << 144
                                     << cjk.repeated(10) + QLatin1Char('a') << "";
    QTest::newRow("local sdk id cjk") << "LocalSDKPlatForm" << "lineEditID" << int(kLocalSdk) << 144
                                      << cjk.repeated(11) << "ID is too long!";
    QTest::newRow("domain password cjk") << "Domain Server" << "lineEditPassword" << int(kDomainServer) << 228
                                         << kCjk22 << "Password is too long!";
    QTest::newRow("mms gateway 42") << "PhoneMultiMsg" << "lineEditGateWayDomain" << int(kMms) << 140
                                    << bytesLong(42, e) << "";
    QTest::newRow("mms gateway cjk") << "PhoneMultiMsg" << "lineEditGateWayDomain" << int(kMms) << 140
                                     << cjk.repeated(15) << "GateWayDomain is too long!";
    // 14 characters are 42 bytes, a length the gateway field above still accepts: the two domains
    // have different limits.
    QTest::newRow("mms centre cjk") << "PhoneMultiMsg" << "lineEditMmscDomain" << int(kMms) << 140
                                    << cjk.repeated(14) << "MmscDomain is too long!";
    // Not a length but a malformed address, an octet being empty; it is here because the page
    // needs the same steps.
    QTest::newRow("alarm centre address") << "Alarm Center" << "lineEditServerName" << int(kAlarmCenter) << 1380
                                          << "10.1..5" << "IP address error";
}

void CasesTest::textLimits()
{
    QFETCH(QString, tab);
    QFETCH(QString, edit);
    QFETCH(int, command);
    QFETCH(int, length);
    QFETCH(QString, text);
    QFETCH(QString, message);
    CConfigPageBase* page = open(tab.toLatin1().constData());
    QVERIFY(page);
    // Edits that follow an enable box: switched on first.
    for (const char* box : {"checkBoxEnable", "checkBoxEnableDDNS", "checkBoxEnableAlarmCenter"}) {
        auto* b = page->findChild<QCheckBox*>(QLatin1String(box));
        if (b && b->isVisible() && !b->isChecked())
            clickBox(b);
    }
    auto* field = child<QLineEdit>(page, edit.toLatin1().constData());
    QVERIFY(field->isEnabled());
    commitText(field, text);
    // The edit has to take the whole text, even one that is too long: the refusal must come from
    // Apply and its message, not from the edit cutting the text short.
    QCOMPARE(field->text(), text);
    apply(message, command, size_t(length));
}

void CasesTest::cjkComesBackByteForByte()
{
    const QByteArray cjk("\xe7\x94\xa8\xe6\x88\xb7\xe5\x90\x8d");
    // A pattern in the bytes the test does not set makes any of them show up in the final
    // comparison if the page changes it on the way.
    std::vector<uint8_t> r = pattern(212, 9);
    r[0] = 1;
    putText(&r[76], 64, cjk.constData());
    putText(&r[140], 64, "pw");
    putAddr(&r[208], "100.64.0.7");
    setSimRecord(m_camera.sim, kPppoe, r);
    CConfigPageBase* page = open("PPPOE");
    QVERIFY(page);
    QCOMPARE(child<QLineEdit>(page, "lineEditUserName")->text(), QString::fromUtf8(cjk));
    apply(QString(), kPppoe, 212);
    // Nothing was edited, so the saved record must equal the received one in all 212 bytes, the
    // nine of the user name included.
    QCOMPARE(simRecord(m_camera.sim, kPppoe, 212), r);
}

void CasesTest::addressAndNumberInput()
{
    CConfigPageBase* page = open("FTP");
    QVERIFY(page);
    // The record is whatever the tests before left, so the box is clicked just when it is off; a
    // blind click could switch it off.
    if (!child<QCheckBox>(page, "checkBoxEnable")->isChecked())
        clickBox(child<QCheckBox>(page, "checkBoxEnable"));
    auto* port = child<QLineEdit>(page, "lineEditServerPort");
    typeOver(port, QString());
    // An emptied port does not stay empty: it turns into "1" at once.
    QCOMPARE(port->text(), QStringLiteral("1"));
    typeOver(port, QStringLiteral("70000"));
    // 7000 is accepted, and a further 0 would make 70000, above 65535, so that key is dropped.
    QCOMPARE(port->text(), QStringLiteral("7000"));
    auto* length = child<QLineEdit>(page, "lineEditMaxFileLen");
    typeOver(length, QStringLiteral("123456"));
    QCOMPARE(length->text(), QStringLiteral("12345"));
    // Unlike the port, this edit may stay empty; it is saved as 0 in the last four bytes of the
    // record.
    typeOver(length, QString());
    apply(QString(), kFtp, 472);
    QCOMPARE(intAt(simRecord(m_camera.sim, kFtp, 472), 468), 0);

    page = open("NTP");
    QVERIFY(page);
    if (!child<QCheckBox>(page, "checkBoxEnableNtp")->isChecked())
        clickBox(child<QCheckBox>(page, "checkBoxEnableNtp"));
    // Two octets of four: such an address can be typed but not applied.
    typeOver(child<QLineEdit>(page, "lineEditHostIP"), QStringLiteral("10.2"));
    apply(QStringLiteral("IP address error"), kNtp, 216);
    typeOver(child<QLineEdit>(page, "lineEditUpdateInterval"), QStringLiteral("123456"));
    QCOMPARE(child<QLineEdit>(page, "lineEditUpdateInterval")->text(), QStringLiteral("12345"));

    page = open("ARSP");
    QVERIFY(page);
    if (!child<QCheckBox>(page, "checkBoxEnableDDNS")->isChecked())
        clickBox(child<QCheckBox>(page, "checkBoxEnableDDNS"));
    typeOver(child<QLineEdit>(page, "lineEditHostIP"), QStringLiteral("10.2.3"));
    apply(QStringLiteral("IP address error"), kArsp, 1720);
    // The same page after its refusal: completing the address is enough to make it save.
    typeOver(child<QLineEdit>(page, "lineEditHostIP"), QStringLiteral("10.2.3.4"));
    apply(QString(), kArsp, 1720);
}

// The class is declared in a .cpp, so the code moc writes for its Q_OBJECT has to be included
// below it, or the program does not link.
NETCFG_TEST_MAIN(CasesTest)
#include "test_cases.moc"
