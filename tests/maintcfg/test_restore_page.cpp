// The restore-defaults page inside the real configuration window over the
// real core and the simulator: the boxes the device offers, "All Default",
// the question before anything is reset, the groups reset on the device,
// and the restart question of -100.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CResumeDefaultConfig.h"
#include "KessaConfigRecords.h"
#include "ui_CResumeDefaultConfig.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// These numbers pick a device's record in the simulator: the tests use the first three to plant or
// look up stored records and the last to arm a restart on the next save.
constexpr int kNetCommonCommand = 2, kGeneralCommand = 6, kDefaultSetCommand = 7, kResumeCommand = 8;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// Aims at the indicator near the left edge. A QCheckBox reacts only over its indicator and label,
// so a click at the widget's centre could miss when the layout stretches the box.
void click(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

}   // namespace

// The tests share one window and two simulated devices, and each opens the page afresh instead of
// relying on the ticks an earlier test left.
class RestorePageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    long m_recorder = 0, m_camera = 0;
    // Simulator handles, filled in by addDevice. Calls on sim() take these, while the window and
    // waitRebooted take the client's ids above.
    int m_recorderSim = 0, m_cameraSim = 0;

    // Null when the page does not open or page 33 is of another class.
    CResumeDefaultConfig* open(long device)
    {
        if (!openPage(*m_window, device, 33))
            return nullptr;
        return qobject_cast<CResumeDefaultConfig*>(m_window->page(33));
    }
    // The ten group boxes, hidden ones included and "All Default" left out, so that its own state
    // can be checked separately.
    QList<QCheckBox*> groups(Ui::CResumeDefaultConfig* ui)
    {
        return {ui->checkBoxGeneralConfig, ui->checkBoxEncodeConfig, ui->checkBoxRecordConfig,
                ui->checkBoxNetService,    ui->checkBoxNetCommonConfig, ui->checkBoxAlarmConfig,
                ui->checkBoxCommConfig,    ui->checkBoxUserManager,  ui->checkBoxDisplayConfig,
                ui->checkBoxCameraPara};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder R", "127.0.44.1", 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
        m_camera = addDevice("Camera R", "127.0.44.2", 1, 1, &m_cameraSim);
        QVERIFY(m_camera > 0);
    }
    // The window goes first, while the client it works over is still running.
    void cleanupTestCase()
    {
        stopAnswering();
        m_window.reset();
        stopClient();
    }
    // Qt Test runs this after each test function, even one that a failed check ended early, so
    // automatic answers don't carry over to the next test.
    void cleanup() { stopAnswering(); }

    void boxesFollowTheDevice();
    void allDefaultAndGroups();
    void noSendsNothingYesResets();
    void noGroupTickedSendsNothing();
    void rebootQuestion();
};

void RestorePageTest::boxesFollowTheDevice()
{
    CResumeDefaultConfig* page = open(m_recorder);
    QVERIFY(page);
    Ui::CResumeDefaultConfig* ui = page->form();
    QVERIFY(ui->checkBoxCommConfig->isVisible());
    QVERIFY(!ui->checkBoxCameraPara->isVisible());
    QVERIFY(ui->checkBoxEncodeConfig->isVisible());
    screenshot(page, QStringLiteral("restore_recorder"));
    // The form pointer taken for the recorder is used again from here on, which relies on the
    // window showing the same page object for both devices.
    page = open(m_camera);
    QVERIFY(!ui->checkBoxCommConfig->isVisible());
    QVERIFY(ui->checkBoxCameraPara->isVisible());
    QVERIFY(ui->checkBoxEncodeConfig->isVisible());
    // the table of bytes 0-2
    for (int mask = 0; mask < 8; ++mask) {
        RESUME_DEFAULT_INFO r;
        std::memset(&r, 0x5A, sizeof r);   // restore flags the page never shows
        // Bit n of mask becomes byte n: mask 5 gives 1, 0, 1, so the communication and encode
        // boxes show and the camera box is hidden.
        r.flags[0] = mask & 1;
        r.flags[1] = (mask >> 1) & 1;
        r.flags[2] = (mask >> 2) & 1;
        sim().setConfigRecord(m_cameraSim, kDefaultSetCommand, -1,
                              std::vector<uint8_t>(r.flags, r.flags + sizeof r.flags));
        page = open(m_camera);
        QVERIFY(page);
        QCOMPARE(ui->checkBoxCommConfig->isVisible(), (mask & 1) != 0);
        QCOMPARE(ui->checkBoxCameraPara->isVisible(), (mask & 2) != 0);
        QCOMPARE(ui->checkBoxEncodeConfig->isVisible(), (mask & 4) != 0);
        // Bytes from 3 on hold 0x5A here, so this also shows that a non-zero restore flag read
        // from the device ticks nothing.
        for (QCheckBox* b : groups(ui))
            QVERIFY(!b->isChecked());
        QVERIFY(!ui->checkBoxAllDefault->isChecked());
    }
    sim().setConfigRecord(m_cameraSim, kDefaultSetCommand, -1, {});
}

void RestorePageTest::allDefaultAndGroups()
{
    CResumeDefaultConfig* page = open(m_recorder);
    QVERIFY(page);
    Ui::CResumeDefaultConfig* ui = page->form();
    click(ui->checkBoxAllDefault);
    for (QCheckBox* b : groups(ui))
        QVERIFY(b->isChecked());   // the hidden "Camera Parameter" too
    // The link works both ways: unticking one group clears "All Default", and ticking the last
    // missing one sets it again.
    click(ui->checkBoxRecordConfig);
    QVERIFY(!ui->checkBoxAllDefault->isChecked());
    click(ui->checkBoxRecordConfig);
    QVERIFY(ui->checkBoxAllDefault->isChecked());
    click(ui->checkBoxAllDefault);
    for (QCheckBox* b : groups(ui))
        QVERIFY(!b->isChecked());
    // the nine shown boxes alone do not make "All Default"
    for (QCheckBox* b : groups(ui))
        if (b->isVisible())
            click(b);
    // The recorder hides the camera box, so clicking the visible ones leaves one of the ten
    // unticked.
    QVERIFY(!ui->checkBoxAllDefault->isChecked());
    // "Apply" with all ten: bytes 3-12 all 1, 0-2 and 13 as read
    const std::vector<char> read(page->configBuffer(), page->configBuffer() + 14);
    click(ui->checkBoxAllDefault);
    // The answer has to be set up before the click, because the question comes up while the click
    // is being handled.
    answerBoxes(QStringLiteral("Yes"));
    // The journal may already hold resets from earlier tests, so only growth beyond this count
    // matters.
    const int resets = journalCount("Tessaro_ResumeDefault");
    QTest::mouseClick(ui->toolButtonApply, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Tessaro_ResumeDefault") > resets, 10000);
    const char* sent = page->configBuffer();
    for (int i = 3; i <= 12; ++i)
        QCOMPARE(int(sent[i]), 1);
    for (int i : {0, 1, 2, 13})
        QCOMPARE(sent[i], read[size_t(i)]);
    // a new showing starts unchecked
    page = open(m_recorder);
    for (QCheckBox* b : groups(ui))
        QVERIFY(!b->isChecked());
}

// Two records are planted on the recorder, but only the network one belongs to a ticked group. The
// general record is the control: its marker 0x77 at byte 500 must survive the reset.
void RestorePageTest::noSendsNothingYesResets()
{
    // A changed common network record and general record on the device.
    std::vector<uint8_t> net(sizeof(NET_CONFIG_INFO), 0x11), general;
    QVERIFY(sim().setConfigRecord(m_recorderSim, kNetCommonCommand, -1, net));
    general.assign(sizeof(GENERAL_CONFIG_INFO), 0);
    general[0] = 1;
    general[500] = 0x77;
    QVERIFY(sim().setConfigRecord(m_recorderSim, kGeneralCommand, -1, general));

    CResumeDefaultConfig* page = open(m_recorder);
    QVERIFY(page);
    Ui::CResumeDefaultConfig* ui = page->form();
    // A copy, since the page writes its restore flags into the same buffer later.
    const std::vector<char> read(page->configBuffer(), page->configBuffer() + 14);
    click(ui->checkBoxNetCommonConfig);
    click(ui->checkBoxAlarmConfig);
    const int resets = journalCount("Tessaro_ResumeDefault");
    QStringList asked;
    answerBoxes(QStringLiteral("No"), &asked, QStringLiteral("restore_question"));
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    QCOMPARE(asked, QStringList{QStringLiteral("Restore the selected items to default?")});
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(page));   // stays
    QVERIFY(ui->checkBoxNetCommonConfig->isChecked() && ui->checkBoxAlarmConfig->isChecked());
    // Gives a reset sent by mistake time to reach the journal; comparing at once could pass too
    // early.
    settle(200);
    QCOMPARE(journalCount("Tessaro_ResumeDefault"), resets);

    answerBoxes(QStringLiteral("Yes"), &asked);
    QTest::mouseClick(ui->toolButtonOK, Qt::LeftButton);
    // OK returns to the menu at once, before the reset is seen in the journal, hence the wait that
    // follows.
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(journalCount("Tessaro_ResumeDefault") > resets, 10000);
    const char* sent = page->configBuffer();
    // Common network is byte 7 and alarm byte 8, so these two are 1 and the other eight are 0.
    for (int i = 3; i <= 12; ++i)
        QCOMPARE(int(sent[i]), i == 7 || i == 8 ? 1 : 0);
    for (int i : {0, 1, 2, 13})
        QCOMPARE(sent[i], read[size_t(i)]);
    std::vector<uint8_t> block;
    // A reset shows as the stored record being gone, so storedConfig turning false is the success
    // here. It is polled because the device may act after the journal entry appears.
    QTRY_VERIFY_WITH_TIMEOUT(!sim().storedConfig(m_recorderSim, kNetCommonCommand, -1, &block), 10000);
    QVERIFY(sim().storedConfig(m_recorderSim, kGeneralCommand, -1, &block));
    QCOMPARE(block.at(500), uint8_t(0x77));
}

// Neither button sends a record that resets nothing; the operator is told
// to pick the groups, and the page stays.
void RestorePageTest::noGroupTickedSendsNothing()
{
    CResumeDefaultConfig* page = open(m_recorder);
    QVERIFY(page);
    Ui::CResumeDefaultConfig* ui = page->form();
    for (QCheckBox* b : groups(ui))
        QVERIFY(!b->isChecked());
    const int resets = journalCount("Tessaro_ResumeDefault");
    QStringList asked;
    // A question that should not appear would be answered "Yes" and recorded, so it fails the
    // checks below instead of blocking the test.
    answerBoxes(QStringLiteral("Yes"), &asked);
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK}) {
        // Without this, the second button could pass on the message left by the first.
        clearToast();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Please select the items you want to restore default!"));
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(page));
    }
    screenshot(page, QStringLiteral("restore_no_group"));
    settle(300);
    QVERIFY(asked.isEmpty());
    QCOMPARE(journalCount("Tessaro_ResumeDefault"), resets);
}

void RestorePageTest::rebootQuestion()
{
    CResumeDefaultConfig* page = open(m_recorder);
    QVERIFY(page);
    click(page->form()->checkBoxDisplayConfig);
    // Armed before "Apply", so that this very reset is the save that calls for a restart.
    sim().rebootOnNextSave(kResumeCommand);
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    QTest::mouseClick(page->form()->toolButtonApply, Qt::LeftButton);
    // The second question depends on the device's reply, so it arrives some time after the click
    // has returned.
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, 10000);
    QCOMPARE(asked.at(0), QStringLiteral("Restore the selected items to default?"));
    // Only the ending is compared; whatever text comes before the question is left open.
    QVERIFY(asked.at(1).endsWith(QStringLiteral("Whether to restart immediately?")));
    QVERIFY(waitRebooted(m_recorder));
}

MAINT_TEST_MAIN(RestorePageTest)
#include "test_restore_page.moc"
