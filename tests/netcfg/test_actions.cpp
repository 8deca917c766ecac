// What the network pages do beyond get and save: the DDNS registration and
// its status, the test mail, the restart question after a save answered
// -100, failed gets, and saving before a record was read.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNetDDNSConfig.h"
#include "CNetEmailConfig.h"
#include "CNetworkConfig.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"
#include "PageHelpers.h"

using namespace netcfg_test;

namespace {

// These numbers go to setSimRecord and rebootOnNextSave unchanged, so each must equal the command
// the client uses for that page; otherwise the prepared record or answer would never be met.
enum : int { kNetCommon = 2, kIpFilter = 1000, kDdnsKinds = 2001, kDdns = 1002, kEmail = 1003, kNtp = 1005,
             kPppoe = 1006, kArsp = 1008, kUpnp = 1011, kFtp = 1012, kRtsp = 1019, kIpv6 = 1045,
             kDas = 1022, kCloud = 1025, k3g = 1009, kAlarmCenter = 1014, kMobile = 1010, kWifi = 1013,
             kDomainServer = 1032, kOmnira = 1024, kKeyboard = -4, kLocalSdk = 1023, kPhone = 1020, kMms = 1021,
             kSpvmn = 1028, kVpn = 1026, kPms = 1029 };

const QString kNotRead = QStringLiteral("The configuration has not been read yet, nothing was saved");

// What answerHook does with a box as it opens. cleanup empties it, so a handler does not outlive
// its test.
std::function<void(CMessageBox*)> g_answer;
// Title and text of the boxes opened since init, joined by a bar. They stay here after the box has
// closed, which lets a test check a question that was answered long before.
QStringList g_questions;

// Runs for message boxes as they open. It notes the question first, then lets g_answer press a
// button, and finally sees to a box that is still open.
void answerHook(CMessageBox* box)
{
    g_questions << box->windowTitle() + QLatin1Char('|') + box->textLabel()->text();
    if (g_answer)
        g_answer(box);
    // A box nobody answered is closed with -99 from the event loop, so an unexpected question
    // cannot hold the test. With the box as the timer's context, the call is dropped if the box is
    // destroyed first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// Builds a handler for g_answer that clicks the button with this text. If no button matches,
// nothing is pressed and answerHook closes the box.
std::function<void(CMessageBox*)> press(const QString& text)
{
    return [text](CMessageBox* box) {
        // Checked after the press: a box left open would hold the test.
        const bool exposed = QTest::qWaitForWindowExposed(box->innerBox());
        for (QPushButton* b : box->customButtons())
            if (b->text() == text) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        // QVERIFY returns from this lambda only: the failure is recorded in the running test,
        // which goes on.
        QVERIFY(exposed);
    };
}

// The condition is tested before the deadline, so one that already holds succeeds even with 0 ms.
// qWait keeps the event loop running meanwhile, so timers and queued signals still arrive.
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

// A device without a tree item counts as not connected.
bool connected(long id)
{
    QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, id);
    return item && item->data(RoleConnected).toInt() > 0;
}

CNetworkConfig* container()
{
    return window()->findChild<CNetworkConfig*>();
}

}   // namespace

// Runs the network pages against two simulated cameras that live for the whole run. Each page test
// binds its camera anew through open or bindByClick, so the page reads its record again. Records
// written to the simulator stay there from test to test, while toasts, questions, faults and the
// answer handler are reset around each one.
class ActionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void domainRules_data();
    void domainRules();
    void ddnsRegistration();
    void testMail();
    void rebootQuestion_data();
    void rebootQuestion();
    void failedGet_data();
    void failedGet();

private:
    CConfigPageBase* open(const Device& d, const char* tab);
    Device m_camera;
    // Bound by testMail in place of m_camera, so that an answer can come for a device no longer
    // shown.
    Device m_other;
};

void ActionsTest::initTestCase()
{
    // Set before the client starts, so that a box opened during the start is answered too.
    CMessageBox::setOpenHook(answerHook);
    QVERIFY(startClient());
    m_camera = addDevice("Actions camera", "127.0.5.1", true);
    m_other = addDevice("Actions other", "127.0.5.2", true);
    QVERIFY(m_camera.id > 0 && m_other.id > 0);
    // With every gate set, no tab is missing for want of a capability byte.
    setCapabilities(m_camera.sim, allNetworkGates());
    setCapabilities(m_other.sim, allNetworkGates());
    // Keeps the simulated restart short, so that rebootQuestion sees the device go and return well
    // within its waits.
    devsim::Simulator::instance().setRebootMs(300);
    QVERIFY(window());
}

void ActionsTest::cleanupTestCase()
{
    CMessageBox::setOpenHook(nullptr);
    stopClient();
}

void ActionsTest::init()
{
    // Leftovers would satisfy the next test at once: rebootQuestion, for one, only waits for
    // g_questions to be non-empty.
    clearToast();
    g_questions.clear();
}

// Qt Test calls this after a failed test as well, so a standing fault such as the failAlways of
// failedGet does not reach the next row.
void ActionsTest::cleanup()
{
    g_answer = nullptr;
    devsim::Simulator::instance().clearFaults();
}

// Goes the whole way by mouse, from the device tree to the tab, and gives null as soon as a step
// fails. Records and faults meant for the page's first get must be set before the call.
CConfigPageBase* ActionsTest::open(const Device& d, const char* tab)
{
    if (!bindByClick(d.id) || !openNetwork())
        return nullptr;
    return openTab(QLatin1String(tab));
}

// The lengths sit on both sides of the limits: 2 and 17 are refused, 3 and 16 accepted. The
// remaining rows have an allowed length and fail on a single kind of character.
void ActionsTest::domainRules_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("valid");
    QTest::newRow("2 bytes") << "ab" << false;
    QTest::newRow("3 lower") << "abc" << true;
    QTest::newRow("16 lower and digits") << "abcdefgh12345678" << true;
    QTest::newRow("17 bytes") << "abcdefgh123456789" << false;
    QTest::newRow("upper case") << "abcD" << false;
    QTest::newRow("hyphen") << "ab-cd" << false;
    QTest::newRow("dot") << "ab.cd" << false;
    QTest::newRow("non-ascii") << QString::fromUtf8("ab\xc3\xa9") << false;
}

void ActionsTest::domainRules()
{
    QFETCH(QString, domain);
    QFETCH(bool, valid);
    QCOMPARE(CNetDDNSConfig::validDomain(domain), valid);
}

// Takes one open page through a series of registrations, checking toast, status, overlay and
// journal for each, and at the end that the stored DDNS record is still all zeros.
void ActionsTest::ddnsRegistration()
{
    // No kinds offered: the registration group shows and works on entry 0.
    std::vector<uint8_t> kinds(324, 0);
    setSimRecord(m_camera.sim, kDdnsKinds, kinds);
    setSimRecord(m_camera.sim, kDdns, std::vector<uint8_t>(1680, 0));
    auto* page = static_cast<CNetDDNSConfig*>(open(m_camera, "DDNS"));
    QVERIFY(page);
    auto* apply = page->findChild<QToolButton*>(QStringLiteral("NormalControlButton"));
    QVERIFY(apply && apply->isVisible() && apply->text() == QStringLiteral("APPly"));
    QCOMPARE(child<QLabel>(page, "labelDomainText")->text(), CNetDDNSConfig::tandroSuffix());
    auto* status = child<QLabel>(page, "labelDDNSStatusText");
    auto* domain = child<QLineEdit>(page, "lineEditDomain");
    auto* enableBox = child<QCheckBox>(page, "checkBoxEnable");
    // The zero record leaves the box unchecked, so one click turns it on.
    clickBox(enableBox);
    QVERIFY(enableBox->isChecked());

    // Refused before anything is sent.
    int saves = savesInJournal();
    typeOver(domain, QStringLiteral("Bad-Name"));
    QTest::mouseClick(apply, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Domain Name is Invalid (Domain Name should be between 3 to 16 characters. No "
                                     "special characters are allowed)"));
    QCOMPARE(savesInJournal(), saves);

    struct Step {
        const char* domain;
        bool enable;
        int scripted;   // a code the device answers instead, 0 none
        const char* message;
        const char* status;
    };
    // The order matters, as each row builds on the one before. The first mycam1 is created, so the
    // second is an update; the refused othername leaves mycam1 connected; the removal sets the
    // DisConnected that the last two rows still show. Of the scripted codes, -3 ends with the
    // toast at "Connecting..." and -5 with "Failed!".
    const Step steps[] = {
        {"mycam1", true, 0, "Domain name successfully created (910)", "Connected(mycam1)"},
        {"mycam1", true, 0, "Domain name successfully updated (908)", "Connected(mycam1)"},
        {"othername", true, -907,
         "The Domain name is already in use, please choose a different Domain name (907)", "Connected(mycam1)"},
        {"mycam1", false, 0, "Domain name successfully removed(601)", "DisConnected"},
        {"mycam2", true, -3, "Connecting...", "DisConnected"},
        {"mycam2", true, -5, "Failed!", "DisConnected"},
    };
    for (const Step& s : steps) {
        auto* enable = child<QCheckBox>(page, "checkBoxEnable");
        if (enable->isChecked() != s.enable)
            clickBox(enable);
        typeOver(domain, QLatin1String(s.domain));
        // failNext covers one call only; a row with 0 gets the simulator's own answer.
        if (s.scripted)
            devsim::Simulator::instance().failNext("Ardeva_SetDevConfig", s.scripted);
        // Overwritten so that the row's result has to write the status itself: the second row
        // expects the same "Connected(mycam1)" as the first and would otherwise pass on the old
        // text.
        status->setText(QStringLiteral("Status"));
        clearToast();
        saves = savesInJournal();
        QVERIFY2(apply->isVisible() && apply->isEnabled(),
                 qPrintable(QStringLiteral("%1 visible %2 enabled %3 checked %4")
                                .arg(QLatin1String(s.domain))
                                .arg(apply->isVisible())
                                .arg(apply->isEnabled())
                                .arg(enable->isChecked())));
        QTest::mouseClick(apply, Qt::LeftButton);
        // The click returns before the result is in, so toast and overlay still show the request
        // under way.
        QCOMPARE(toast(), QStringLiteral("Connecting..."));
        QVERIFY(page->overlay()->isVisible());
        if (QLatin1String(s.domain) == QLatin1String("mycam1") && s.enable && !s.scripted)
            screenshot(page, QStringLiteral("ddns-registering"));
        // The overlay stays until the result (the core waits after registering).
        QVERIFY(waitFor([&] { return !page->overlay()->isVisible(); }, 20000));
        QCOMPARE(toast(), QLatin1String(s.message));
        QVERIFY2(waitFor([&] { return status->text() == QLatin1String(s.status); }, 10000),
                 qPrintable(status->text()));
        // A registration travels by Ardeva_SetDevConfig too, so each row adds exactly one journal
        // entry, also when the device refuses it.
        QCOMPARE(savesInJournal(), saves + 1);
        if (s.scripted == -907)
            QCOMPARE(domain->text(), QStringLiteral("mycam1"));   // the remembered domain back
    }
    screenshot(page, QStringLiteral("ddns-registered"));
    // "APPly" registers only: the DDNS record itself was not saved.
    QCOMPARE(simRecord(m_camera.sim, kDdns, 1680), std::vector<uint8_t>(1680, 0));
}

// Covers three outcomes on the same page: success, a failure answered by the device, and an answer
// for a device that is no longer bound.
void ActionsTest::testMail()
{
    auto* page = static_cast<CNetEmailConfig*>(open(m_camera, "Email"));
    QVERIFY(page);
    auto* test = child<QPushButton>(page, "PushButtonNormal");
    auto* status = child<QLabel>(page, "labelStatus");
    // The test button can be used only with Enable checked, so the box is switched on where the
    // record left it off.
    if (!child<QCheckBox>(page, "checkBoxEnable")->isChecked())
        clickBox(child<QCheckBox>(page, "checkBoxEnable"));
    QVERIFY(test->isEnabled());
    // Holds the answer back long enough for the disabled button and "Checking..." to be seen.
    devsim::Simulator::instance().delay("Ardeva_SetDevConfig", 300);
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY(!test->isEnabled());
    QCOMPARE(status->text(), QStringLiteral("Checking..."));
    QVERIFY(waitFor([&] { return test->isEnabled(); }, 15000));
    QCOMPARE(status->text(), QStringLiteral("Test Success!"));
    devsim::Simulator::instance().clearFaults();
    // The test mail is not a save: no save toast.
    QVERIFY(!toast().contains(QStringLiteral("Save Config")));

    devsim::Simulator::instance().failNext("Ardeva_SetDevConfig", -1);
    QTest::mouseClick(test, Qt::LeftButton);
    QVERIFY(waitFor([&] { return test->isEnabled(); }, 15000));
    QCOMPARE(status->text(), QStringLiteral("Connect Server Failed!"));

    // Another device bound meanwhile: the page now holds that device's record
    // when the answer of the first comes (the window's signal, as the core's
    // late answer would raise it).
    devsim::Simulator::instance().clearFaults();
    auto* other = open(m_other, "Email");
    QVERIFY(other == page);
    // Binding the other camera has cleared the earlier failure text, so the status checked next
    // can only come from the signal.
    QCOMPARE(status->text(), QString());
    // Carries the first camera's id while the second is bound: the page still shows the result.
    emit window()->updateNetEmailTestResult(m_camera.id, 0, 1);
    QCOMPARE(status->text(), QStringLiteral("Checking Failed!"));
    // The other camera's record may have Enable off, and then the button stays disabled; either
    // state is accepted.
    QVERIFY(test->isEnabled() || !child<QCheckBox>(page, "checkBoxEnable")->isChecked());
    screenshot(page, QStringLiteral("email-test"));
}

// Each row pairs a tab with the command its Apply saves under. The two rows with yes go through a
// full restart and reconnect, the others decline and must leave the device connected.
void ActionsTest::rebootQuestion_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("yes");
    QTest::newRow("TCP/IP yes") << "TCP/IP" << int(kNetCommon) << true;
    QTest::newRow("RTSP") << "RTSP" << int(kRtsp) << false;
    QTest::newRow("IPV6") << "IPV6" << int(kIpv6) << false;
    QTest::newRow("IPFiliter") << "IPFiliter" << int(kIpFilter) << false;
    QTest::newRow("PPPOE") << "PPPOE" << int(kPppoe) << false;
    QTest::newRow("UPNP") << "UPNP" << int(kUpnp) << false;
    QTest::newRow("DDNS") << "DDNS" << int(kDdns) << false;
    QTest::newRow("ARSP") << "ARSP" << int(kArsp) << false;
    QTest::newRow("Email") << "Email" << int(kEmail) << false;
    QTest::newRow("FTP") << "FTP" << int(kFtp) << false;
    QTest::newRow("NTP") << "NTP" << int(kNtp) << false;
    QTest::newRow("DAS yes") << "DAS" << int(kDas) << true;
    QTest::newRow("Cloud") << "Cloud" << int(kCloud) << false;
    QTest::newRow("3G") << "3G" << int(k3g) << false;
    QTest::newRow("Alarm Center") << "Alarm Center" << int(kAlarmCenter) << false;
    QTest::newRow("Mobile") << "Mobile" << int(kMobile) << false;
    QTest::newRow("Wifi") << "Wifi" << int(kWifi) << false;
    QTest::newRow("Domain Server") << "Domain Server" << int(kDomainServer) << false;
    QTest::newRow("Omnira") << "Omnira" << int(kOmnira) << false;
    QTest::newRow("Key Board") << "Key Board" << int(kKeyboard) << false;
    QTest::newRow("LocalSDKPlatForm") << "LocalSDKPlatForm" << int(kLocalSdk) << false;
    QTest::newRow("Phone") << "Phone" << int(kPhone) << false;
    QTest::newRow("PhoneMultiMsg") << "PhoneMultiMsg" << int(kMms) << false;
    QTest::newRow("SPVMN") << "SPVMN" << int(kSpvmn) << false;
    QTest::newRow("VPN") << "VPN" << int(kVpn) << false;
    QTest::newRow("PMS") << "PMS" << int(kPms) << false;
}

// Lets the device answer the page's save with a demand for a restart, answers the resulting
// question through the hook, and then checks in the journal and the device tree whether a restart
// followed.
void ActionsTest::rebootQuestion()
{
    QFETCH(QString, tab);
    QFETCH(int, command);
    QFETCH(bool, yes);
    // A valid IPv6 record: the page saves it as it is.
    std::vector<uint8_t> v6(168, 0);
    // The two texts take 64 bytes each, offsets 33 to 96 and 97 to 160, and the number fills 164
    // to 167, the end of the 168 bytes.
    putText(&v6[33], 64, "2001:db8::10");
    putText(&v6[97], 64, "2001:db8::1");
    putInt(&v6[164], 64);
    setSimRecord(m_camera.sim, kIpv6, v6);
    CConfigPageBase* page = open(m_camera, tab.toLatin1().constData());
    QVERIFY(page);
    devsim::Simulator::instance().rebootOnNextSave(command);
    // Without this, the restart request of an earlier row would be taken for one of this row.
    devsim::Simulator::instance().clearJournal();
    // Must be in place before Apply: the box is answered while it opens, and without a handler it
    // would be closed with -99.
    g_answer = press(yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    clickButton(container(), QStringLiteral("Apply"));
    QVERIFY(waitFor([] { return !g_questions.isEmpty(); }, 15000));
    QVERIFY2(g_questions.first().startsWith(QStringLiteral("Prompt|")), qPrintable(g_questions.first()));
    QVERIFY(g_questions.first().endsWith(QStringLiteral(",Whether to restart immediately?")));
    // Any control call in the journal counts as a restart request, whichever device it went to.
    auto rebooted = [] {
        for (const devsim::JournalEntry& e : devsim::Simulator::instance().journal())
            if (e.function == "Ardeva_ControlDevice")
                return true;
        return false;
    };
    if (yes) {
        QVERIFY(waitFor(rebooted, 5000));
        // The drop has to be seen first: right after the request the device still counts as
        // connected, and the wait for its return alone would pass at once.
        QVERIFY(waitFor([&] { return !connected(m_camera.id); }, 15000));
        QVERIFY(waitFor([&] { return connected(m_camera.id); }, 60000));
    } else {
        // A request that must not come cannot be waited for, so 300 ms are left for it to show up.
        settle(300);
        QVERIFY(!rebooted());
        QVERIFY(connected(m_camera.id));
    }
    // The question takes the place of the save result, whichever answer was given.
    QVERIFY(!toast().contains(QStringLiteral("Save Config")));
}

void ActionsTest::failedGet_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("name");   // the toast's page name; most types have none
    for (const char* named : {"TCP/IP", "DDNS", "Email", "FTP", "DAS", "Cloud"})
        QTest::newRow(named) << named << named;
    // With an empty name the expected toast starts with the blank before "Get Config".
    for (const char* unnamed : {"3G", "Alarm Center", "Mobile", "Wifi", "Domain Server", "Omnira", "Key Board",
                                "LocalSDKPlatForm", "Phone", "PhoneMultiMsg", "SPVMN", "VPN", "PMS"})
        QTest::newRow(unnamed) << unnamed << "";
}

// Makes the page's get fail and checks that the page then shows its fields disabled and refuses to
// send anything, as saving would write values that were never read.
void ActionsTest::failedGet()
{
    QFETCH(QString, tab);
    QFETCH(QString, name);
    QVERIFY(bindByClick(m_camera.id));
    CConfigPageBase* page = nullptr;
    if (tab == QLatin1String("TCP/IP")) {
        // The first tab reads its record while the container opens, so its fault is set before
        // openNetwork. For the other tabs it is set afterwards, or the TCP/IP get would fail as
        // well and raise its own toast.
        devsim::Simulator::instance().failAlways("Ardeva_GetDevConfig", -10005, 0);
        CNetworkConfig* c = openNetwork();
        QVERIFY(c);
        page = static_cast<CConfigPageBase*>(c->tabs()->widget(0));
    } else {
        QVERIFY(openNetwork());
        devsim::Simulator::instance().failAlways("Ardeva_GetDevConfig", -10005, 0);
        page = openTab(tab);
    }
    QVERIFY(page);
    QVERIFY2(waitToast(name + QStringLiteral(" Get Config")), qPrintable(toast()));
    // waitToast accepts a match anywhere, and for an unnamed page " Get Config" is also part of
    // "TCP/IP Get Config"; the start of the text settles which page it came from.
    QVERIFY2(toast().startsWith(name + QStringLiteral(" Get Config ")), qPrintable(toast()));
    // The device answers normally again from here, so the refusals below come from the page's own
    // state.
    devsim::Simulator::instance().clearFaults();
    // Direct children are enough, since a disabled widget disables everything inside it. The
    // overlay and hidden widgets are left out.
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != page->overlay() && !w->isHidden())
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    screenshot(page, QStringLiteral("failed-get-") + tab.toLower().remove(QLatin1Char('/')));
    const int saves = savesInJournal();
    clearToast();
    clickButton(container(), QStringLiteral("Apply"));
    QCOMPARE(toast(), kNotRead);
    // The page's own senders keep to the same rule.
    if (auto* ddns = qobject_cast<CNetDDNSConfig*>(page)) {
        clearToast();
        // Called directly, because a click on a disabled button would do nothing.
        ddns->onBtnApply();
        QCOMPARE(toast(), kNotRead);
    }
    if (auto* email = qobject_cast<CNetEmailConfig*>(page)) {
        clearToast();
        email->onbtnTest();
        QCOMPARE(toast(), kNotRead);
    }
    // Gives a save sent by mistake time to reach the journal before the counts are compared.
    settle(200);
    QCOMPARE(savesInJournal(), saves);
}

// The 1600x1200 screen given by the macro holds the whole 1300 by 900 window placed at 0, 0, so
// its clicks and screenshots stay on the screen.
NETCFG_TEST_MAIN(ActionsTest)
#include "test_actions.moc"
