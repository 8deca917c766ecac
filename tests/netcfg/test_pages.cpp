// The network pages of the first half, each reached as an operator does
// (the device in the window's tree, "Network", the tab) and edited with its
// own controls over the real core and the simulator: one round-trip table,
// then each page's own cases.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTabWidget>
#include <QToolButton>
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

// Commands of the records as the configuration library sends them.
enum : int {
    // Each value picks the simulator record that a table row seeds and reads back. One of them is
    // negative, so the values are kept in a signed type.
    kIpFilter = 1000, kDdnsKinds = 2001, kDdns = 1002, kEmail = 1003, kNtp = 1005, kPppoe = 1006, kArsp = 1008,
    kUpnp = 1011, kFtp = 1012, kIpv6 = 1045, kAlarmCenter = 1014, kDas = 1022, kCloud = 1025, kSpvmn = 1028,
    kPms = 1029, kMobile = 1010, kPhone = 1020, kMms = 1021,
    kLocalSdk = 1023, kOmnira = 1024, kDomainServer = 1032, k3g = 1009,
    kKeyboard = -4, kVpn = 1026
};

// One page's case, run by roundTrip in a fixed order: seed fills the record, edit works the opened
// page, Apply saves it, writes limits which bytes may differ, check reads the saved bytes and
// shownAgain looks at the reopened page.
struct RoundTrip {
    const char* name;
    // Tab text handed to openTab. Two rows may share a tab, as the VPN rows do with different
    // seeds.
    const char* tab;
    int command;
    // Bytes seeded and read back. The offsets used by seed, writes and check must stay below it,
    // since the lambdas index the vector directly.
    size_t length;
    // Bytes left alone keep the pattern, which is how a stray write to an unnamed part of the
    // record becomes visible.
    std::function<void(std::vector<uint8_t>&)> seed;   // the fields over the pattern
    std::function<void(QWidget*)> edit;               // by the page's own controls
    // Pairs of offset and length that a save may change. A range permits a change but does not
    // demand one, so the expected values belong in check. An empty list means that no byte may
    // differ.
    Ranges writes;
    std::function<void(const std::vector<uint8_t>&)> check;
    // Gets the page of a second opening, so it has to select again any list row whose fields it
    // wants to read.
    std::function<void(QWidget*)> shownAgain;
};

// Home first makes the result independent of the row selected before, then Down is sent once for
// each step; row 0 needs Home alone. The number is a position in the list, not the item's data,
// and the page sees the rows passed on the way.
void selectRow(QComboBox* box, int row)
{
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

// Ticks the check box of a row of the IP filter's table by keys.
void tickRow(QTableView* view, int row)
{
    // Space acts on the current cell, so the click has to come first to make this row current.
    // Space toggles, so a second call on the same row would take the tick away.
    const QModelIndex index = view->model()->index(row, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    QTest::keyClick(view, Qt::Key_Space);
}

// Column 0 carries the check box, so the addresses are read from column 1, in the order the model
// holds them.
QStringList rows(QTableView* view)
{
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 1).data().toString();
    return out;
}

// The table is built once on the first call and lives until the program ends, so roundTrip_data
// and roundTrip can share row indexes and references. A failed QCOMPARE in one of these lambdas
// returns from that lambda alone; roundTrip has to ask whether the test failed before it goes on.
const std::vector<RoundTrip>& roundTrips()
{
    static const std::vector<RoundTrip> table = {
        {"ipv6", "IPV6", kIpv6, 168,
         [](std::vector<uint8_t>& r) {
             // The address takes bytes 33 to 96, the gateway 97 to 160 and the prefix length 164
             // to 167. Bytes 161 to 163 are in no range and must keep the pattern.
             putText(&r[33], 64, "2001:db8::5");
             putText(&r[97], 64, "2001:db8::1");
             putInt(&r[164], 48);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditIpv6Address")->text(), QStringLiteral("2001:db8::5"));
             QCOMPARE(child<QLineEdit>(p, "lineEditPrefix")->text(), QStringLiteral("48"));
             typeOver(child<QLineEdit>(p, "lineEditIpv6Address"), QStringLiteral("2001:db8::10"));
             typeOver(child<QLineEdit>(p, "lineEditPrefix"), QStringLiteral("64"));
             // Typed again with its seeded text, so the field is edited while its value stays the
             // same.
             typeOver(child<QLineEdit>(p, "lineEditDefaultGateWay"), QStringLiteral("2001:db8::1"));
         },
         {{33, 64}, {97, 64}, {164, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 33, 64), QByteArray("2001:db8::10"));
             QCOMPARE(intAt(r, 164), 64);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditIpv6Address")->text(), QStringLiteral("2001:db8::10"));
         }},
        {"ip filter", "IPFiliter", kIpFilter, 516,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             // Two lists of 64 four-byte addresses follow, at 4 to 259 and 260 to 515. They are
             // cleared because pattern bytes would pass for addresses; a zero slot is empty. Slots
             // 0, 5 and 9 are then filled to leave gaps, which the page must skip to show three
             // rows.
             std::memset(&r[4], 0, 512);
             putAddr(&r[4 + 0 * 4], "10.0.0.1");
             putAddr(&r[4 + 5 * 4], "10.0.0.5");
             putAddr(&r[4 + 9 * 4], "10.0.0.9");
             putAddr(&r[260 + 3 * 4], "10.0.1.3");
         },
         [](QWidget* p) {
             auto* view = child<QTableView>(p, "tableViewIP");
             QCOMPARE(rows(view), (QStringList{"10.0.0.1", "10.0.0.5", "10.0.0.9"}));
             auto* ip = child<QLineEdit>(p, "lineEditIP");
             for (const char* a : {"10.0.2.1", "10.0.2.2"}) {
                 typeOver(ip, QLatin1String(a));
                 clickButton(p, QStringLiteral("Add"));
             }
             tickRow(view, 1);
             clickButton(p, QStringLiteral("Delete"));
             QCOMPARE(rows(view), (QStringList{"10.0.0.1", "10.0.0.9", "10.0.2.1", "10.0.2.2"}));
             // The second type shows the list stored from byte 260. The unsaved edits of the first
             // list must survive the switch, which check confirms after the one Apply.
             selectRow(child<QComboBox>(p, "comboBoxRestrictType"), 1);
             QCOMPARE(rows(view), QStringList{"10.0.1.3"});
             typeOver(ip, QStringLiteral("10.0.2.3"));
             clickButton(p, QStringLiteral("Add"));
         },
         {{0, 1}, {4, 512}},
         [](const std::vector<uint8_t>& r) {
             std::vector<uint8_t> banned(256, 0), trusted(256, 0);
             putAddr(&banned[0], "10.0.0.1");
             putAddr(&banned[4], "10.0.0.9");
             putAddr(&banned[8], "10.0.2.1");
             putAddr(&banned[12], "10.0.2.2");
             putAddr(&trusted[0], "10.0.1.3");
             putAddr(&trusted[4], "10.0.2.3");
             QVERIFY(std::equal(banned.begin(), banned.end(), r.begin() + 4));
             QVERIFY(std::equal(trusted.begin(), trusted.end(), r.begin() + 260));
         },
         [](QWidget* p) {
             // No type is selected here, so the reopened page is expected to start on the first
             // list.
             QCOMPARE(rows(child<QTableView>(p, "tableViewIP")),
                      (QStringList{"10.0.0.1", "10.0.0.9", "10.0.2.1", "10.0.2.2"}));
         }},
        {"pppoe", "PPPOE", kPppoe, 212,
         [](std::vector<uint8_t>& r) {
             // Seeded off so that edit can see the user name closed before the tick and open after
             // it. The address at 208 is seeded too, but its field stays closed even when the page
             // is enabled.
             r[0] = 0;
             putText(&r[76], 64, "olduser");
             putText(&r[140], 64, "oldpass");
             putAddr(&r[208], "100.64.0.7");
         },
         [](QWidget* p) {
             QVERIFY(!child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
             QVERIFY(child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             QVERIFY(!child<QLineEdit>(p, "lineEditIP")->isEnabled());
             QCOMPARE(child<QLineEdit>(p, "lineEditPassword")->echoMode(), QLineEdit::Password);
             typeOver(child<QLineEdit>(p, "lineEditUserName"), QStringLiteral("dialer"));
             typeOver(child<QLineEdit>(p, "lineEditPassword"), QStringLiteral("s3cret"));
         },
         {{0, 1}, {76, 128}, {208, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(textAt(r, 76, 64), QByteArray("dialer"));
             QCOMPARE(textAt(r, 140, 64), QByteArray("s3cret"));
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditUserName")->text(), QStringLiteral("dialer")); }},
        {"upnp", "UPNP", kUpnp, 16,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             r[1] = 1;
             putInt(&r[4], 8000);
             putInt(&r[8], 34599);
             putInt(&r[12], 8001);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditTcpPort")->text(), QStringLiteral("34599"));
             QVERIFY(!child<QLineEdit>(p, "lineEditTcpPort")->isEnabled());
             // Switches the page off. The save may change byte 0 alone, so the ports at bytes 4 to
             // 15 must stay in the record, although the reopened page then shows 0 for the TCP
             // port.
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
         },
         {{0, 1}},
         [](const std::vector<uint8_t>& r) { QCOMPARE(r[0], uint8_t(0)); },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditTcpPort")->text(), QStringLiteral("0")); }},
        {"ddns second kind", "DDNS", kDdns, 1680,
         [](std::vector<uint8_t>& r) {
             // Five entries of 336 bytes make up the 1680. The text fields are emptied so that the
             // page does not start with pattern bytes as text; the rest of each entry keeps the
             // pattern.
             for (int i = 0; i < 5; ++i) {
                 r[size_t(i) * 336] = 0;
                 putText(&r[size_t(i) * 336 + 66], 64, "");
                 putText(&r[size_t(i) * 336 + 204], 64, "");
                 putText(&r[size_t(i) * 336 + 268], 64, "");
             }
         },
         [](QWidget* p) {
             auto* kinds = child<QComboBox>(p, "comboBoxDDNSType");
             QCOMPARE(kinds->count(), 5);
             // Row 1 edits the entry at byte 336. The writes name that entry alone, so a save that
             // touched any of the other four would fail. Its range of 128 bytes at 204 covers the
             // user name and the password, 64 bytes each.
             selectRow(kinds, 1);
             QCOMPARE(kinds->currentText(), QStringLiteral("DynDNS"));
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
             typeOver(child<QLineEdit>(p, "lineEditDomain"), QStringLiteral("home.dyndns.example"));
             typeOver(child<QLineEdit>(p, "lineEditUserName"), QStringLiteral("dynuser"));
             typeOver(child<QLineEdit>(p, "lineEditPassword"), QStringLiteral("dynpass"));
         },
         {{336, 1}, {336 + 66, 64}, {336 + 204, 128}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[336], uint8_t(1));
             QCOMPARE(textAt(r, 336 + 66, 64), QByteArray("home.dyndns.example"));
             QCOMPARE(textAt(r, 336 + 204, 64), QByteArray("dynuser"));
         },
         [](QWidget* p) {
             // The fields show the selected kind, so the second one has to be chosen again before
             // its domain can be read.
             selectRow(child<QComboBox>(p, "comboBoxDDNSType"), 1);
             QCOMPARE(child<QLineEdit>(p, "lineEditDomain")->text(), QStringLiteral("home.dyndns.example"));
         }},
        {"arsp two entries", "ARSP", kArsp, 1720,
         [](std::vector<uint8_t>& r) {
             // Five entries of 344 bytes, three of them named None. The page leaves those out, so
             // a row in its list is not the same as an entry in the record.
             const char* kinds[5] = {"SimARSP", "None", "NanRui", "None", "None"};
             for (size_t i = 0; i < 5; ++i) {
                 uint8_t* e = &r[i * 344];
                 e[0] = 0;
                 putText(e + 1, 67, kinds[i]);
                 putInt(e + 68, 10);
                 putText(e + 136, 68, "");
                 putInt(e + 204, 9000);
                 putText(e + 208, 64, "");
                 putText(e + 272, 64, "");
             }
         },
         [](QWidget* p) {
             auto* kinds = child<QComboBox>(p, "comboBoxDDNSType");
             QCOMPARE(kinds->count(), 2);
             QCOMPARE(kinds->itemText(1), QStringLiteral("IPServer"));
             // The item data carries the entry's index: list row 1 is entry 2, which starts at 2 *
             // 344 = byte 688. That is why check and writes use 688 and not 344.
             QCOMPARE(kinds->itemData(1).toInt(), 2);
             clickBox(child<QCheckBox>(p, "checkBoxEnableDDNS"));
             // The host field is 68 bytes long, but the writes allow a change in its first 16
             // only, so the bytes from 152 to 203 must stay as they were.
             typeOver(child<QLineEdit>(p, "lineEditHostIP"), QStringLiteral("10.9.8.7"));
             typeOver(child<QLineEdit>(p, "lineEditHostPort"), QStringLiteral("7070"));
             typeOver(child<QLineEdit>(p, "lineEditUpdateInterval"), QStringLiteral("30"));
             typeOver(child<QLineEdit>(p, "lineEditFtpUser"), QStringLiteral("first"));
             selectRow(kinds, 1);
             // Entry 0 has just been given 7070. Seeing the seeded 9000 proves that the fields
             // were reloaded from entry 2 and that the edit did not leak into it.
             QCOMPARE(child<QLineEdit>(p, "lineEditHostPort")->text(), QStringLiteral("9000"));
             // Each entry has its own enable flag, so the box is clicked again for this one; byte
             // 688 must become 1 besides byte 0.
             clickBox(child<QCheckBox>(p, "checkBoxEnableDDNS"));
             typeOver(child<QLineEdit>(p, "lineEditHostIP"), QStringLiteral("10.9.8.9"));
             typeOver(child<QLineEdit>(p, "lineEditPassWord"), QStringLiteral("second"));
         },
         {{0, 1}, {68, 4}, {136, 16}, {204, 4}, {208, 128}, {688, 1}, {688 + 68, 4}, {688 + 136, 16},
          {688 + 204, 4}, {688 + 208, 128}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(textAt(r, 136, 68), QByteArray("10.9.8.7"));
             // Entry 0 was edited before the list was switched, so these values show that the page
             // kept them until Apply.
             QCOMPARE(intAt(r, 204), 7070);
             QCOMPARE(intAt(r, 68), 30);
             QCOMPARE(textAt(r, 208, 64), QByteArray("first"));
             QCOMPARE(r[688], uint8_t(1));
             QCOMPARE(textAt(r, 688 + 136, 68), QByteArray("10.9.8.9"));
             QCOMPARE(textAt(r, 688 + 272, 64), QByteArray("second"));
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditHostIP")->text(), QStringLiteral("10.9.8.7")); }},
        {"email", "Email", kEmail, 716,
         [](std::vector<uint8_t>& r) {
             // The user name and the password, at 76 and 140, lie side by side and share one range
             // of 128 bytes in the writes. The 288 bytes between the recipient's end at 305 and
             // the subject at 593 are in no range and must not change.
             r[0] = 1;
             putText(&r[4], 64, "smtp.example");
             putInt(&r[72], 25);
             putText(&r[76], 64, "");
             putText(&r[140], 64, "");
             r[208] = 0;
             putText(&r[209], 64, "");
             // The stored text none means that there is no recipient. The page has to show an
             // empty field for it, which is the first thing edit checks.
             putText(&r[273], 32, "none");
             putText(&r[593], 64, "");
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditRecipient")->text(), QString());
             typeOver(child<QLineEdit>(p, "lineEditSMTPServerAddr"), QStringLiteral("mail.example"));
             typeOver(child<QLineEdit>(p, "lineEditSMTPPort"), QStringLiteral("587"));
             // The seed has byte 208 at 0, so one click turns it to 1; with the box already ticked
             // the same click would clear it.
             clickBox(child<QCheckBox>(p, "checkBoxSafeConnection"));
             typeOver(child<QLineEdit>(p, "lineEditUserName"), QStringLiteral("mailer"));
             typeOver(child<QLineEdit>(p, "lineEditPassword"), QStringLiteral("pw"));
             typeOver(child<QLineEdit>(p, "lineEditSender"), QStringLiteral("cam@example"));
             typeOver(child<QLineEdit>(p, "lineEditRecipient"), QStringLiteral("ops@example"));
             typeOver(child<QLineEdit>(p, "lineEditSubject"), QStringLiteral("Alarm"));
         },
         {{0, 1}, {4, 64}, {72, 4}, {76, 128}, {208, 1}, {209, 64}, {273, 32}, {593, 64}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 4, 64), QByteArray("mail.example"));
             QCOMPARE(intAt(r, 72), 587);
             QCOMPARE(r[208], uint8_t(1));
             QCOMPARE(textAt(r, 273, 32), QByteArray("ops@example"));
             QCOMPARE(textAt(r, 593, 64), QByteArray("Alarm"));
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditSender")->text(), QStringLiteral("cam@example")); }},
        {"ftp anonymous", "FTP", kFtp, 472,
         [](std::vector<uint8_t>& r) {
             r[0] = 0;
             putText(&r[4], 64, "ftp.example");
             putInt(&r[72], 21);
             // Never typed by edit. These texts are seeded so that check can tell whether an
             // anonymous login keeps the stored account or wipes it.
             putText(&r[76], 64, "keepuser");
             putText(&r[140], 64, "keeppass");
             r[204] = 0;
             putText(&r[208], 260, "/");
             putInt(&r[468], 10);
         },
         [](QWidget* p) {
             QVERIFY(!child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             // The order shows both rules: enabling opens the user name, then Anonymous closes it
             // again together with the password. Ticking Anonymous first would leave no moment at
             // which the field is open.
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
             QVERIFY(child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxAnonymous"));
             QVERIFY(!child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             QVERIFY(!child<QLineEdit>(p, "lineEditPassword")->isEnabled());
             typeOver(child<QLineEdit>(p, "lineEditServerAddr"), QStringLiteral("files.example"));
             typeOver(child<QLineEdit>(p, "lineEditServerPort"), QStringLiteral("2121"));
             typeOver(child<QLineEdit>(p, "lineEditMaxFileLen"), QStringLiteral("512"));
             typeOver(child<QLineEdit>(p, "lineEditRemotePath"), QStringLiteral("/cam/a"));
         },
         {{0, 1}, {4, 64}, {72, 4}, {76, 128}, {204, 1}, {208, 260}, {468, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(r[204], uint8_t(1));
             QCOMPARE(intAt(r, 72), 2121);
             QCOMPARE(intAt(r, 468), 512);
             QCOMPARE(textAt(r, 208, 260), QByteArray("/cam/a"));
             // Kept under Anonymous.
             QCOMPARE(textAt(r, 76, 64), QByteArray("keepuser"));
         },
         [](QWidget* p) {
             // Both flags are now stored, so the reopened page must close the password by itself,
             // without a click.
             QVERIFY(child<QCheckBox>(p, "checkBoxAnonymous")->isChecked());
             QVERIFY(!child<QLineEdit>(p, "lineEditPassword")->isEnabled());
         }},
        {"ntp zone by keys", "NTP", kNtp, 216,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             putText(&r[4], 64, "127.0.0.1");
             putInt(&r[72], 123);
             putInt(&r[208], 60);
             // The record holds the zone as a list index: 13 shows as GMT+08:00. The last eight
             // bytes, the interval at 208 and this index, form one range in the writes.
             putInt(&r[212], 13);
         },
         [](QWidget* p) {
             auto* zone = child<QComboBox>(p, "comboBoxTimeZone");
             QCOMPARE(zone->currentText(), QStringLiteral("GMT+08:00"));
             zone->setFocus();
             // One step down from index 13 gives 14, shown as GMT+09:00 when the page is reopened.
             // The step is relative, so it depends on the seeded zone.
             QTest::keyClick(zone, Qt::Key_Down);
             typeOver(child<QLineEdit>(p, "lineEditHostIP"), QStringLiteral("10.0.0.123"));
             typeOver(child<QLineEdit>(p, "lineEditUpdateInterval"), QStringLiteral("90"));
         },
         {{0, 1}, {4, 64}, {72, 4}, {208, 8}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(intAt(r, 212), 14);
             QCOMPARE(textAt(r, 4, 64), QByteArray("10.0.0.123"));
             QCOMPARE(intAt(r, 208), 90);
         },
         [](QWidget* p) {
             QCOMPARE(child<QComboBox>(p, "comboBoxTimeZone")->currentText(), QStringLiteral("GMT+09:00"));
         }},
        {"cloud", "Cloud", kCloud, 84,
         [](std::vector<uint8_t>& r) {
             // Seeded off so that the MTU can be seen closed; it still has to show its stored
             // 1400.
             r[0] = 0;
             putInt(&r[4], 1400);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditMTU")->text(), QStringLiteral("1400"));
             QVERIFY(!child<QLineEdit>(p, "lineEditMTU")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxEnabe"));
             // The field takes four characters, so the fifth digit of 70000 is refused and 7000
             // remains. The value that is saved is the 1500 typed afterwards.
             typeOver(child<QLineEdit>(p, "lineEditMTU"), QStringLiteral("70000"));
             QCOMPARE(child<QLineEdit>(p, "lineEditMTU")->text(), QStringLiteral("7000"));
             typeOver(child<QLineEdit>(p, "lineEditMTU"), QStringLiteral("1500"));
         },
         {{0, 1}, {4, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(intAt(r, 4), 1500);
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditMTU")->text(), QStringLiteral("1500")); }},
        {"das", "DAS", kDas, 264,
         [](std::vector<uint8_t>& r) {
             // The server name fills bytes 1 to 64, which leaves 65 to 67 outside the writes
             // before the port at 68. The user name, password and serial number follow from 72 as
             // three fields of 64 bytes, allowed as one range of 192.
             r[0] = 1;
             putText(&r[1], 64, "das.example");
             putInt(&r[68], 7000);
             putText(&r[72], 64, "dasuser");
             putText(&r[136], 64, "daspass");
             putText(&r[200], 64, "SERIAL-LONG-0001");
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditSerialNO")->text(), QStringLiteral("SERIAL-LONG-0001"));
             typeOver(child<QLineEdit>(p, "lineEditSerialNO"), QStringLiteral("SN2"));
             typeOver(child<QLineEdit>(p, "lineEditServerPort"), QStringLiteral("7001"));
             // Text beyond ASCII goes in through commitText rather than typeOver. Check expects
             // the same six UTF-8 bytes in the record, so the page must not store it in another
             // encoding.
             commitText(child<QLineEdit>(p, "lineEditUserName"), QString::fromUtf8("\xe7\x94\xa8\xe6\x88\xb7"));
         },
         {{0, 1}, {1, 64}, {68, 4}, {72, 192}},
         [](const std::vector<uint8_t>& r) {
             // A shorter serial leaves nothing of the old one.
             std::vector<uint8_t> serial(64, 0);
             serial[0] = 'S';
             serial[1] = 'N';
             serial[2] = '2';
             // The whole 64-byte field is compared, because the seeded serial has 16 characters
             // and the new one 3; anything left from the 4th byte on would show.
             QCOMPARE(std::vector<uint8_t>(r.begin() + 200, r.begin() + 264), serial);
             QCOMPARE(intAt(r, 68), 7001);
             QCOMPARE(textAt(r, 72, 64), QByteArray("\xe7\x94\xa8\xe6\x88\xb7"));
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditUserName")->text(), QString::fromUtf8("\xe7\x94\xa8\xe6\x88\xb7"));
         }},
        {"alarm centre two entries", "Alarm Center", kAlarmCenter, 1380,
         [](std::vector<uint8_t>& r) {
             // Five entries of 276 bytes, with names in entries 1, 3 and 4. The entries called
             // NONE are not offered, so the list has three rows.
             const char* names[5] = {"NONE", "CENTER-A", "NONE", "CENTER-B", "CENTER-C"};
             for (size_t i = 0; i < 5; ++i) {
                 uint8_t* e = &r[i * 276];
                 e[0] = 0;
                 putText(e + 1, 67, names[i]);
                 putText(e + 68, 68, "");
                 putInt(e + 136, 6000);
                 e[272] = 0;
                 e[273] = 0;
             }
         },
         [](QWidget* p) {
             auto* type = child<QComboBox>(p, "comboBoxProtoType");
             QCOMPARE(type->count(), 3);
             // List row 1 stands for entry 3, at 3 * 276 = byte 828; row 0 stands for entry 1, at
             // byte 276. These are the two bases in the writes and in check.
             QCOMPARE(type->itemData(1).toInt(), 3);
             clickBox(child<QCheckBox>(p, "checkBoxEnableAlarmCenter"));
             typeOver(child<QLineEdit>(p, "lineEditServerName"), QStringLiteral("10.5.0.1"));
             // The two entries get different report flags: the alarm flag at 272 for the first and
             // the log flag at 273 for the second. A page that mixed up the flags or the entries
             // would fail in check.
             clickBox(child<QCheckBox>(p, "checkBoxEnableAlarmReport"));
             selectRow(type, 1);
             clickBox(child<QCheckBox>(p, "checkBoxEnableAlarmCenter"));
             typeOver(child<QLineEdit>(p, "lineEditServerName"), QStringLiteral("10.5.0.3"));
             typeOver(child<QLineEdit>(p, "lineEditFtpHostPort"), QStringLiteral("6003"));
             clickBox(child<QCheckBox>(p, "checkBoxEnableLogReport"));
             // Going back must show the first entry's address although nothing has been saved yet,
             // so the page has to hold edits for each entry.
             selectRow(type, 0);
             QCOMPARE(child<QLineEdit>(p, "lineEditServerName")->text(), QStringLiteral("10.5.0.1"));
         },
         {{276, 1}, {276 + 68, 16}, {276 + 136, 4}, {276 + 272, 2}, {828, 1}, {828 + 68, 16}, {828 + 136, 4},
          {828 + 272, 2}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 276 + 68, 68), QByteArray("10.5.0.1"));
             QCOMPARE(r[276 + 272], uint8_t(1));
             QCOMPARE(r[276 + 273], uint8_t(0));
             QCOMPARE(textAt(r, 828 + 68, 68), QByteArray("10.5.0.3"));
             QCOMPARE(intAt(r, 828 + 136), 6003);
             QCOMPARE(r[828 + 273], uint8_t(1));
         },
         [](QWidget* p) {
             // The reopened list may stand on another row, so the second entry is selected before
             // its address is read.
             selectRow(child<QComboBox>(p, "comboBoxProtoType"), 1);
             QCOMPARE(child<QLineEdit>(p, "lineEditServerName")->text(), QStringLiteral("10.5.0.3"));
         }},
        {"pms", "PMS", kPms, 232,
         [](std::vector<uint8_t>& r) { r[4] = 0; },
         [](QWidget* p) { clickBox(child<QCheckBox>(p, "checkBoxEnable")); },
         {{4, 1}},
         [](const std::vector<uint8_t>& r) { QCOMPARE(r[4], uint8_t(1)); },
         [](QWidget* p) { QVERIFY(child<QCheckBox>(p, "checkBoxEnable")->isChecked()); }},
        {"spvmn unchanged", "SPVMN", kSpvmn, 9064, [](std::vector<uint8_t>&) {},
         [](QWidget* p) {
             // The field is read-only, so the typed digits must leave it empty. Apply is still
             // expected to make one save, but with no range in the writes a change in any of the
             // 9064 bytes fails the row.
             auto* number = child<QLineEdit>(p, "lineEditDevNo");
             QVERIFY(number->isReadOnly());
             QTest::keyClicks(number, QStringLiteral("123"));
             QCOMPARE(number->text(), QString());
         },
         {},
         [](const std::vector<uint8_t>&) {},
         [](QWidget* p) { QVERIFY(p->isEnabled()); }},
        {"mobile", "Mobile", kMobile, 208,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             putInt(&r[72], 34599);
         },
         [](QWidget* p) {
             auto* port = child<QLineEdit>(p, "lineEditHostPort");
             QCOMPARE(port->text(), QStringLiteral("34599"));
             // The field takes four characters, so 70000 ends as 7000.
             typeOver(port, QStringLiteral("70000"));
             QCOMPARE(port->text(), QStringLiteral("7000"));
             // The letter is dropped and typing goes on after it, so 8x9 becomes 89.
             typeOver(port, QStringLiteral("8x9"));
             QCOMPARE(port->text(), QStringLiteral("89"));
             // The seed has the page on, so this click switches it off and closes the port. Check
             // still wants 89 in the record: a value in a closed field is saved as well.
             clickBox(child<QCheckBox>(p, "checkBoxEnableMobile"));
             QVERIFY(!port->isEnabled());
         },
         {{0, 1}, {72, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(0));
             QCOMPARE(intAt(r, 72), 89);
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditHostPort")->text(), QStringLiteral("89")); }},
        {"phone", "Phone", kPhone, 56,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             // Sixteen digits fill the 16-byte field completely and leave no room for a
             // terminating zero. The page must stop at the field's end and not run on into the
             // next number.
             putText(&r[1], 16, "1234567890123456");
             putText(&r[17], 16, "");
             putText(&r[33], 16, "");
             putInt(&r[52], 2);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditPhoneNum1")->text(), QStringLiteral("1234567890123456"));
             // Seventeen digits are typed and the last is refused, so a full field of sixteen
             // remains.
             typeOver(child<QLineEdit>(p, "lineEditPhoneNum2"), QStringLiteral("55501234567890123"));
             QCOMPARE(child<QLineEdit>(p, "lineEditPhoneNum2")->text(), QStringLiteral("5550123456789012"));
             typeOver(child<QLineEdit>(p, "lineEditSendTimes"), QStringLiteral("3a"));
             QCOMPARE(child<QLineEdit>(p, "lineEditSendTimes")->text(), QStringLiteral("3"));
         },
         {{0, 1}, {1, 48}, {52, 4}},
         [](const std::vector<uint8_t>& r) {
             // Compared by a fixed length of 16, because these numbers have no zero to mark their
             // end.
             QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r[1]), 16), QByteArray("1234567890123456"));
             QCOMPARE(QByteArray(reinterpret_cast<const char*>(&r[17]), 16), QByteArray("5550123456789012"));
             QCOMPARE(intAt(r, 52), 3);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditPhoneNum2")->text(), QStringLiteral("5550123456789012"));
         }},
        {"mms", "PhoneMultiMsg", kMms, 140,
         [](std::vector<uint8_t>& r) {
             r[0] = 0;
             putText(&r[1], 16, "");
             putText(&r[17], 16, "");
             putText(&r[33], 16, "");
             // The gateway name has 43 bytes, from 49 up to the integer at 92; the second domain
             // has 40 bytes, from 96 up to the integer at 136. With the three numbers in bytes 1
             // to 48, the fields lie one after another.
             putText(&r[49], 43, "gw.example");
             putInt(&r[92], 80);
             putText(&r[96], 40, "mmsc.example");
             putInt(&r[136], 8080);
         },
         [](QWidget* p) {
             QVERIFY(!child<QLineEdit>(p, "lineEditMmscDomain")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
             QVERIFY(child<QLineEdit>(p, "lineEditMmscDomain")->isEnabled());
             typeOver(child<QLineEdit>(p, "lineEditPhoneNum1"), QStringLiteral("5551"));
             // Forty characters are typed into a field of forty bytes and 39 stay, because this
             // text keeps its last byte for the zero, unlike the phone numbers.
             typeOver(child<QLineEdit>(p, "lineEditMmscDomain"), QString(40, QLatin1Char('m')));
             QCOMPARE(child<QLineEdit>(p, "lineEditMmscDomain")->text().size(), 39);
             // The letter is dropped, so the port is stored as 91.
             typeOver(child<QLineEdit>(p, "lineEditGateWayPort"), QStringLiteral("9z1"));
         },
         {{0, 1}, {1, 48}, {49, 43}, {92, 4}, {96, 40}, {136, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(textAt(r, 1, 16), QByteArray("5551"));
             QCOMPARE(textAt(r, 96, 40), QByteArray(39, 'm'));
             // Byte 135 is 96 + 39, the last byte of the domain. It must be zero, or the text
             // would run on into the port at 136.
             QCOMPARE(r[135], uint8_t(0));
             QCOMPARE(intAt(r, 92), 91);
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditGateWayPort")->text(), QStringLiteral("91")); }},
        {"omnira", "Omnira", kOmnira, 140,
         [](std::vector<uint8_t>& r) {
             r[0] = 0;
             // The main address takes 67 bytes, 1 to 67, and ends right before its port at 68; the
             // extra address takes 64 bytes, 72 to 135, before its port at 136.
             putText(&r[1], 67, "main.example");
             putInt(&r[68], 5000);
             putText(&r[72], 64, "extra.example");
             putInt(&r[136], 5001);
         },
         [](QWidget* p) {
             QVERIFY(!child<QLineEdit>(p, "lineEditMainAddress")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxEnable"));
             typeOver(child<QLineEdit>(p, "lineEditExtraAddress"), QStringLiteral("standby.example"));
             typeOver(child<QLineEdit>(p, "lineEditMainPort"), QStringLiteral("5100"));
         },
         {{0, 1}, {1, 67}, {68, 4}, {72, 64}, {136, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(textAt(r, 72, 64), QByteArray("standby.example"));
             QCOMPARE(intAt(r, 68), 5100);
             // This address was not typed. Its range is in the writes, so the comparison of
             // untouched bytes would not notice its loss and it is checked here by name.
             QCOMPARE(textAt(r, 1, 67), QByteArray("main.example"));
         },
         [](QWidget* p) { QVERIFY(child<QLineEdit>(p, "lineEditMainAddress")->isEnabled()); }},
        {"domain server", "Domain Server", kDomainServer, 228,
         [](std::vector<uint8_t>& r) {
             // Bytes 1 to 7 are in no range of the writes and have to keep the pattern.
             r[0] = 1;
             putText(&r[8], 64, "domain.example");
             putInt(&r[72], 7100);
             putText(&r[76], 64, "duser");
             putText(&r[140], 64, "dpass");
         },
         [](QWidget* p) {
             auto* box = child<QCheckBox>(p, "checkBoxEnable");
             // The page is switched off and on again, so byte 0 ends as it began. While it is off
             // the box itself must stay usable, or the page could not be switched on again.
             clickBox(box);
             QVERIFY(!child<QLineEdit>(p, "lineEditServerName")->isEnabled());
             QVERIFY(box->isEnabled());
             clickBox(box);
             // Seventy characters are typed and 63 stay, which leaves one byte of the 64 for the
             // zero.
             typeOver(child<QLineEdit>(p, "lineEditPassword"), QString(70, QLatin1Char('p')));
             QCOMPARE(child<QLineEdit>(p, "lineEditPassword")->text().size(), 63);
             typeOver(child<QLineEdit>(p, "lineEditHostPort"), QStringLiteral("7200"));
         },
         {{0, 1}, {8, 64}, {72, 4}, {76, 128}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 140, 64), QByteArray(63, 'p'));
             QCOMPARE(intAt(r, 72), 7200);
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditHostPort")->text(), QStringLiteral("7200")); }},
        {"local sdk platform", "LocalSDKPlatForm", kLocalSdk, 144,
         [](std::vector<uint8_t>& r) {
             r[0] = 1;
             // A provider number the page's list does not match: the box must show no selection,
             // which is index -1, and yet stay usable.
             putInt(&r[4], 7);
             putText(&r[8], 32, "svc");
             putText(&r[40], 32, "ID1");
             putText(&r[72], 32, "luser");
             putText(&r[104], 32, "lpass");
             putAddr(&r[136], "10.7.0.1");
             putInt(&r[140], 7300);
         },
         [](QWidget* p) {
             QCOMPARE(child<QComboBox>(p, "comboBoxNetISP")->currentIndex(), -1);
             QVERIFY(child<QComboBox>(p, "comboBoxNetISP")->isEnabled());
             // Three parts do not make an address, so Apply has to refuse it and say so. The page
             // is then put right, because roundTrip goes on to press Apply itself and expects it
             // to succeed.
             typeOver(child<QLineEdit>(p, "lineEditIPAddress"), QStringLiteral("10.7.0"));
             // Edit is given the page alone, while the Apply button belongs to the dialog around
             // it, so the dialog is looked up from the window.
             clickButton(window()->findChild<CNetworkConfig*>(), QStringLiteral("Apply"));
             QCOMPARE(toast(), QStringLiteral("IP address error"));
             // Removes the error message, so that the wait for the save message in roundTrip
             // starts from nothing.
             clearToast();
             typeOver(child<QLineEdit>(p, "lineEditIPAddress"), QStringLiteral("10.7.0.2"));
             typeOver(child<QLineEdit>(p, "lineEditID"), QStringLiteral("ID2"));
         },
         {{0, 1}, {4, 4}, {8, 128}, {136, 8}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(intAt(r, 4), 7);   // no provider chosen: the one received
             QCOMPARE(textAt(r, 40, 32), QByteArray("ID2"));
             QCOMPARE(std::vector<uint8_t>(r.begin() + 136, r.begin() + 140), (std::vector<uint8_t>{10, 7, 0, 2}));
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditIPAddress")->text(), QStringLiteral("10.7.0.2")); }},
        {"3g", "3G", k3g, 464,
         [](std::vector<uint8_t>& r) {
             r[0] = 0;
             // The stored 5 shows as EVDO. Edit moves to the first item, AUTO, which is stored as
             // 0.
             putInt(&r[4], 5);
             putText(&r[8], 64, "apn.example");
             putText(&r[72], 64, "*99#");
             putText(&r[136], 64, "");
             putText(&r[200], 64, "");
             putAddr(&r[264], "10.8.0.1");
         },
         [](QWidget* p) {
             QCOMPARE(child<QComboBox>(p, "comboBoxWirelessType")->currentText(), QStringLiteral("EVDO"));
             QVERIFY(!child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             clickBox(child<QCheckBox>(p, "checkBoxEnableWireless"));
             QVERIFY(child<QLineEdit>(p, "lineEditUserName")->isEnabled());
             // The limit is one of bytes, not characters: 22 characters of three UTF-8 bytes make
             // 66, more than the 64-byte field holds. Typing does not stop it, so Apply must
             // refuse it.
             commitText(child<QLineEdit>(p, "lineEditUserName"), QString::fromUtf8("\xe7\x94\xa8").repeated(22));
             clickButton(window()->findChild<CNetworkConfig*>(), QStringLiteral("Apply"));
             QCOMPARE(toast(), QStringLiteral("User Name is too long!"));
             clearToast();
             typeOver(child<QLineEdit>(p, "lineEditUserName"), QStringLiteral("dialer3g"));
             // The user name is valid again by now, and the address was valid in the Apply before,
             // so each refusal has a single cause and its message can be compared exactly.
             typeOver(child<QLineEdit>(p, "lineEditIPAddress"), QStringLiteral("10.8"));
             clickButton(window()->findChild<CNetworkConfig*>(), QStringLiteral("Apply"));
             QCOMPARE(toast(), QStringLiteral("IP address error"));
             clearToast();
             typeOver(child<QLineEdit>(p, "lineEditIPAddress"), QStringLiteral("10.8.0.2"));
             auto* type = child<QComboBox>(p, "comboBoxWirelessType");
             type->setFocus();
             // Home goes to the first item whatever was selected, so check can expect 0.
             QTest::keyClick(type, Qt::Key_Home);
         },
         {{0, 1}, {4, 4}, {8, 256}, {264, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(r[0], uint8_t(1));
             QCOMPARE(intAt(r, 4), 0);
             QCOMPARE(textAt(r, 136, 64), QByteArray("dialer3g"));
             QCOMPARE(std::vector<uint8_t>(r.begin() + 264, r.begin() + 268), (std::vector<uint8_t>{10, 8, 0, 2}));
         },
         [](QWidget* p) { QCOMPARE(child<QComboBox>(p, "comboBoxWirelessType")->currentText(), QStringLiteral("AUTO")); }},
        {"key board", "Key Board", kKeyboard, 2104,
         [](std::vector<uint8_t>& r) {
             // The layout fills the 2104 bytes exactly: the first list has its count at 48 and 32
             // names of 32 bytes from 52 to 1075, the second its count at 1076 and its names from
             // 1080 to 2103.
             r[0] = 1;
             putText(&r[1], 7, "TCP");
             putInt(&r[8], 4000);
             putText(&r[12], 32, "KBD-Z");   // not in the list: kept
             putInt(&r[44], 3);
             // The count claims more names than the 32 slots can hold. The page must stop at 32; a
             // 33rd name would be read from byte 1076, where the second count begins.
             putInt(&r[48], 40);             // 32 listed
             for (int i = 0; i < 32; ++i)
                 putText(&r[52 + size_t(i) * 32], 32, i == 0 ? "TCP" : i == 1 ? "UDP-LONGNAME" : "T");
             // Here the count is lower than the number of slots, and the list must end after the
             // three names.
             putInt(&r[1076], 3);
             for (int i = 0; i < 32; ++i)
                 putText(&r[1080 + size_t(i) * 32], 32, i < 3 ? (i == 0 ? "KBD-A" : i == 1 ? "KBD-B" : "KBD-C") : "");
         },
         [](QWidget* p) {
             auto* transfer = child<QComboBox>(p, "comboBoxTransferPro");
             auto* protocol = child<QComboBox>(p, "comboBoxProtocol");
             QCOMPARE(transfer->count(), 32);
             QCOMPARE(transfer->currentText(), QStringLiteral("TCP"));
             QCOMPARE(protocol->count(), 3);
             // The stored protocol is not among the three listed, so nothing is selected. No range
             // covers bytes 12 to 43, so saving with an empty selection must not overwrite the
             // name.
             QCOMPARE(protocol->currentIndex(), -1);
             // The letter is dropped, and 12 is stored as an integer at 44.
             typeOver(child<QLineEdit>(p, "lineEditAddress"), QStringLiteral("1x2"));
             QCOMPARE(child<QLineEdit>(p, "lineEditAddress")->text(), QStringLiteral("12"));
             // Picks the 12-character name on purpose: the record has 7 bytes for it, so 6
             // characters and a zero go in. Any more would spill into the integer at 8, which the
             // writes do not allow to change.
             selectRow(transfer, 1);
         },
         {{1, 7}, {44, 4}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 1, 7), QByteArray("UDP-LO"));   // cut to fit with its zero
             QCOMPARE(textAt(r, 12, 32), QByteArray("KBD-Z"));
             QCOMPARE(intAt(r, 44), 12);
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditAddress")->text(), QStringLiteral("12")); }},
        {"vpn address mode", "VPN", kVpn, 212,
         [](std::vector<uint8_t>& r) {
             // Byte 0 chooses between the server's address, when 0, and its name, when 1; byte 4
             // is the flag that the page may change. Byte 0 is in neither VPN row's writes, so a
             // save must leave the mode alone.
             r[0] = 0;
             r[4] = 1;
             putAddr(&r[8], "10.9.0.1");
             putText(&r[12], 64, "vpnuser");
             putText(&r[76], 64, "vpnpass");
             putAddr(&r[140], "10.9.0.99");
         },
         [](QWidget* p) {
             // The two server fields replace each other, so each mode checks that one is visible
             // and the other is not.
             QVERIFY(!child<QLineEdit>(p, "lineEditServerName")->isVisible());
             QVERIFY(child<QLineEdit>(p, "lineEditHostIP")->isVisible());
             QCOMPARE(child<QLineEdit>(p, "lineEditHostIP")->text(), QStringLiteral("10.9.0.1"));
             // The address at 140 is displayed, but no range covers it, so a save has to leave its
             // four bytes as received.
             QCOMPARE(child<QLineEdit>(p, "lineEditIPAddress")->text(), QStringLiteral("10.9.0.99"));
             // Only the server address is made incomplete, so the message can be put down to this
             // field; the full address typed next lets the final Apply pass.
             typeOver(child<QLineEdit>(p, "lineEditHostIP"), QStringLiteral("10.9"));
             clickButton(window()->findChild<CNetworkConfig*>(), QStringLiteral("Apply"));
             QCOMPARE(toast(), QStringLiteral("IP address error"));
             clearToast();
             typeOver(child<QLineEdit>(p, "lineEditHostIP"), QStringLiteral("10.9.0.2"));
             // Sixty-four characters are typed and 63 stay, one byte being needed for the zero.
             typeOver(child<QLineEdit>(p, "lineEditUserName"), QString(64, QLatin1Char('u')));
             QCOMPARE(child<QLineEdit>(p, "lineEditUserName")->text().size(), 63);
             screenshot(p, QStringLiteral("tab-vpn-address-mode"));
         },
         {{4, 1}, {8, 4}, {12, 128}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(std::vector<uint8_t>(r.begin() + 8, r.begin() + 12), (std::vector<uint8_t>{10, 9, 0, 2}));
             QCOMPARE(textAt(r, 12, 64), QByteArray(63, 'u'));
         },
         [](QWidget* p) { QCOMPARE(child<QLineEdit>(p, "lineEditHostIP")->text(), QStringLiteral("10.9.0.2")); }},
        {"vpn name mode", "VPN", kVpn, 212,
         [](std::vector<uint8_t>& r) {
             // In this mode the four bytes at 8 and the four at 140 are not seeded and hold the
             // pattern. They are in no range, so the addresses of the other mode must survive a
             // save untouched.
             r[0] = 1;
             r[4] = 1;
             putText(&r[12], 64, "vpnuser");
             putText(&r[76], 64, "vpnpass");
             putText(&r[144], 64, "vpn.example");
             putInt(&r[208], 1194);
         },
         [](QWidget* p) {
             QVERIFY(child<QLineEdit>(p, "lineEditServerName")->isVisible());
             QVERIFY(!child<QLineEdit>(p, "lineEditHostIP")->isVisible());
             QCOMPARE(child<QLineEdit>(p, "lineEditPort")->text(), QStringLiteral("1194"));
             // The port cannot be edited here, yet it lies in the writes: the range of 68 bytes at
             // 144 is the 64-byte name plus these four. Check therefore asks for 1194 again.
             QVERIFY(!child<QLineEdit>(p, "lineEditPort")->isEnabled());
             typeOver(child<QLineEdit>(p, "lineEditServerName"), QStringLiteral("gate.example"));
             screenshot(p, QStringLiteral("tab-vpn-name-mode"));
         },
         {{4, 1}, {12, 128}, {144, 68}},
         [](const std::vector<uint8_t>& r) {
             QCOMPARE(textAt(r, 144, 64), QByteArray("gate.example"));
             QCOMPARE(intAt(r, 208), 1194);
         },
         [](QWidget* p) {
             QCOMPARE(child<QLineEdit>(p, "lineEditServerName")->text(), QStringLiteral("gate.example"));
         }},
    };
    return table;
}

}   // namespace

// Runs the table as a data-driven test on one simulated camera that all rows share. A row seeds
// its record before it opens the page, so it does not depend on what an earlier row saved; this
// also holds for the two VPN rows, which use the same command.
class PagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void roundTrip_data();
    void roundTrip();

private:
    CConfigPageBase* open(const char* tab);
    // Filled once in initTestCase. Its id finds the camera in the tree and its sim reaches the
    // records behind the client's back.
    Device m_camera;
};

// The client has to run before the camera is added, and the camera must exist before its
// capabilities are set. A failure here makes Qt Test skip the rows instead of failing them one by
// one.
void PagesTest::initTestCase()
{
    QVERIFY(startClient());
    m_camera = addDevice("Pages camera", "127.0.4.1", true);
    QVERIFY(m_camera.id > 0);
    // The table opens its tabs by name, so the camera is given the network gates before the first
    // dialog is opened.
    setCapabilities(m_camera.sim, allNetworkGates());
    // Host addresses for the IP filter: fixed, so the table does not depend on the machine.
    CNetIPFiliter::hostAddresses() = [] { return QList<QHostAddress>{QHostAddress(QStringLiteral("10.200.0.1"))}; };
    // Asked for once here, so that a window that cannot be had stops the run in the setup.
    QVERIFY(window());
}

void PagesTest::cleanupTestCase()
{
    stopClient();
}

// Qt Test calls this before each row. A save message left by the row before could otherwise answer
// the wait of the next one.
void PagesTest::init()
{
    clearToast();
}

// Goes the operator's way from the tree each time, so the second call in roundTrip opens the page
// anew. Returns null as soon as the camera cannot be bound or the dialog does not open; the caller
// has to check it.
CConfigPageBase* PagesTest::open(const char* tab)
{
    if (!bindByClick(m_camera.id) || !openNetwork())
        return nullptr;
    return openTab(QLatin1String(tab));
}

void PagesTest::roundTrip_data()
{
    // Only the index goes through Qt's test data; the row with its functions stays in the static
    // table and is looked up again in roundTrip. The name serves as the label in the test's
    // output.
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < roundTrips().size(); ++i)
        QTest::newRow(roundTrips()[i].name) << int(i);
}

void PagesTest::roundTrip()
{
    QFETCH(int, row);
    const RoundTrip& t = roundTrips()[size_t(row)];
    // The pattern differs from row to row, starting with 11 for row 0. It is laid down first and
    // seed writes over it; the other way round the seeded fields would be lost.
    std::vector<uint8_t> seeded = pattern(t.length, row + 11);
    t.seed(seeded);
    setSimRecord(m_camera.sim, t.command, seeded);
    // Read back from the simulator instead of reusing seeded, so both sides of the later
    // comparison come by the same way. It must be taken before edit, which may press Apply itself.
    const std::vector<uint8_t> before = simRecord(m_camera.sim, t.command, t.length);

    CConfigPageBase* page = open(t.tab);
    QVERIFY(page);
    QVERIFY(page->isEnabled());
    t.edit(page);
    // A failed comparison in edit has ended the lambda but not this function. Without this stop a
    // half-edited page would be saved and further failures would hide the first.
    if (QTest::currentTestFailed())
        return;
    // The tab's text becomes part of the picture's name: IPV6 gives tab-ipv6. Slashes are taken
    // out because they would act as path separators.
    screenshot(page, QStringLiteral("tab-%1").arg(QString::fromLatin1(t.tab).toLower().remove(QLatin1Char('/'))));
    // Counted after edit, so the refused Applies that some rows make in it play no part.
    const int saves = savesInJournal();
    clickButton(window()->findChild<CNetworkConfig*>(), QStringLiteral("Apply"));
    // The save message is awaited before the journal and the record are read, since the save may
    // still be under way when the click returns. On failure the message actually shown is printed.
    QVERIFY2(waitToast(QStringLiteral("Save Config")), qPrintable(toast()));
    // Exactly one more: Apply must save the edited page once and must not send records for the
    // dialog's other tabs.
    QCOMPARE(savesInJournal(), saves + 1);
    const std::vector<uint8_t> after = simRecord(m_camera.sim, t.command, t.length);
    // A negative result means that nothing outside the permitted ranges differs; otherwise it is
    // the offset of a changed byte, printed in the failure message.
    const long outside = changedOutside(before, after, t.writes);
    QVERIFY2(outside < 0, qPrintable(QStringLiteral("byte %1 changed").arg(outside)));
    t.check(after);
    if (QTest::currentTestFailed())
        return;
    // The page is fetched again, since the old pointer belongs to the first opening and need not
    // outlive it.
    page = open(t.tab);
    QVERIFY(page);
    // The last step, so no look at the test's state is needed after it; Qt Test has already
    // recorded a failure inside the lambda.
    t.shownAgain(page);
}

NETCFG_TEST_MAIN(PagesTest)
#include "test_pages.moc"
