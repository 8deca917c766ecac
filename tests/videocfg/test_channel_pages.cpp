// The digital channel status and channel mode pages in the configuration
// window over the real core and the simulator: states and their texts, the
// mode table built from the codes in use, a row chosen and saved with the
// reboot question.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <cstring>
#include <functional>

#include "CChannelModeConfig.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDigitalChannelStatusConfig.h"
#include "KessaConfigRecords.h"
#include "DeviceConfigTarget.h"
#include "RecordField.h"
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

// Loopback address of the simulated recorder, used both to add it to the client and to reach its
// stored records directly.
constexpr const char* kRecorder = "127.0.7.10";
// Command of the channel mode record, which both mode tests write before they open the page and
// the last one reads back.
constexpr int kModeCommand = 66;

}   // namespace

// Qt Test runs the slots in declaration order, and they share one window and one recorder. The
// page tests write the record they need before opening the page, so they do not build on the
// record an earlier test left.
class ChannelPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void statusTexts_data();
    void statusTexts();
    void statusRowsOfARecorder();
    void modeTableOfTwoModes();
    void modeChosenByClickAndSaved();

private:
    // Brings the window from any page to the given one, bound to the recorder itself and not to a
    // channel; false at the first step that fails.
    bool open(int function, QWidget* page);

    CDeviceConfigWidget* m_window = nullptr;
    // Client id from addDevice, not the simulator's number; 0 until the recorder is online.
    long m_recorder = 0;
};

void ChannelPagesTest::initTestCase()
{
    QVERIFY(startClient());
    // The simulated device has to exist before addDevice, which waits for the client to connect to
    // it.
    QVERIFY(simulate("Recorder 4+4", kRecorder, 4, 4, 0) > 0);
    m_recorder = addDevice(QStringLiteral("Recorder 4+4"), kRecorder);
    QVERIFY(m_recorder > 0);
    m_window = new CDeviceConfigWidget;
    m_window->resize(1200, 760);
    m_window->show();
    // The tests click at screen positions and check isVisible, so the window must really be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void ChannelPagesTest::cleanupTestCase()
{
    // The window goes before the client it works over. If the setup failed early the pointer is
    // still null and delete does nothing.
    delete m_window;
    stopClient();
}

bool ChannelPagesTest::open(int function, QWidget* page)
{
    // An earlier test may have left its page open, and the function buttons are clicked in the
    // main menu.
    m_window->onReturnMainPanel();
    if (!bindByClick(*m_window, m_recorder, -1)) {
        qWarning("not bound: %ld %d", m_window->currentDevice(), m_window->currentChannel());
        return false;
    }
    if (!clickFunction(*m_window, function)) {
        // A failed open shows up in the test only as false, so the menu state is printed here to
        // tell a disabled menu from a missing entry.
        qWarning("function %d not offered: menu %d, 36 %d 37 %d 38 %d 18 %d, type %d digital %d", function,
                 m_window->menu()->isEnabled(), m_window->menu()->isFunctionShown(36),
                 m_window->menu()->isFunctionShown(37), m_window->menu()->isFunctionShown(38),
                 m_window->menu()->isFunctionShown(18), DeviceConfigTarget::deviceType,
                 DeviceConfigTarget::digitalChannels);
        return false;
    }
    // The page must be current right after the click, but it may take up to 15 seconds to become
    // enabled.
    return m_window->currentPage() == page && QTest::qWaitFor([&] { return page->isEnabled(); }, 15000);
}

void ChannelPagesTest::statusTexts_data()
{
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("maxShown");
    QTest::addColumn<QString>("currentShown");
    QTest::addColumn<QString>("stateShown");
    QTest::newRow("connected") << "1280x720" << "1280x720" << "Connected" << "1280x720" << "1280x720" << "Connected";
    QTest::newRow("unknown") << "Unknown" << "Unknown" << "NoConnect" << "UnKnown" << "UnKnown" << "NoConnect";
    // A resolution of 0x0 counts as unknown, and the shown word has a capital K, unlike the
    // incoming "Unknown" of the row above.
    QTest::newRow("0x0") << "0x0" << "0x0" << "LoginFailed" << "UnKnown" << "UnKnown" << "LoginFailed";
    // Separates the two rules: the maximum is replaced only when the whole text is 0x0, so "a0x0"
    // stays, while in the current resolution the part is replaced and "main 0x0" becomes "main
    // UnKnown".
    QTest::newRow("0x0 inside") << "a0x0" << "main 0x0" << "Sleeping" << "a0x0" << "main UnKnown" << "Sleeping";
}

void ChannelPagesTest::statusTexts()
{
    QFETCH(QString, max);
    QFETCH(QString, current);
    QFETCH(QString, state);
    // QTEST compares with the named column of the current data row. The text functions are static,
    // so no page is opened here.
    QTEST(CDigitalChannelStatusConfig::maxResolutionText(max), "maxShown");
    QTEST(CDigitalChannelStatusConfig::currentResolutionText(current), "currentShown");
    QTEST(CDigitalChannelStatusConfig::stateText(state), "stateShown");
}

void ChannelPagesTest::statusRowsOfARecorder()
{
    // The first digital channel keeps Camera A of the default set.
    std::vector<uint8_t> digital = readRecord(kRecorder, 48, -1, sizeof(DIGIT_CHANNEL_CONFIG_INFO));
    // Points into the vector's own bytes, so the edits below land in what is written back and the
    // other channels keep their stored values. The vector must not be resized while rec is in use.
    auto* rec = reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(digital.data());
    rec->channels[0].enable = 1;
    rec->channels[0].connectedConfig = 1;
    std::strcpy(rec->channels[0].remotes[0].address, "127.0.0.13");
    std::strcpy(rec->channels[0].remotes[0].userName, "admin");
    std::strcpy(rec->channels[0].remotes[0].password, "admin");
    rec->channels[0].remotes[0].port = 34567;
    QVERIFY(writeRecord(kRecorder, 48, -1, digital));
    auto* page = m_window->pageOf<CDigitalChannelStatusConfig>(38);
    QVERIFY(page);
    QVERIFY(open(38, page));
    // The rows may arrive after the page is enabled, so the count is waited for before single
    // cells are read.
    QTRY_COMPARE_WITH_TIMEOUT(page->model()->rowCount(), 4, 10000);
    QCOMPARE(page->model()->item(0, 3)->text(), QStringLiteral("Connected"));
    QCOMPARE(page->model()->item(1, 3)->text(), QStringLiteral("None"));
    // A real resolution such as 1280x720 has an "x", while "UnKnown" has none, so this shows that
    // a size was received.
    QVERIFY(page->model()->item(0, 1)->text().contains(QLatin1Char('x')));
    // The page only displays, so neither button may be visible; Cancel is the way back to the
    // menu.
    QVERIFY(!button(page, QStringLiteral("Apply")));
    QVERIFY(!button(page, QStringLiteral("OK")));
    shot(page, QStringLiteral("channel_status"));
    QTest::mouseClick(button(page, QStringLiteral("Cancel")), Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
}

void ChannelPagesTest::modeTableOfTwoModes()
{
    // The filler is not zero, so a page that read past the two modes would find counts there and
    // add columns to the headers checked below.
    std::vector<uint8_t> r(sizeof(CHANNEL_MODE_CONFIG), 0x33);
    RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
    f.setU8(0, 0);
    // Number of modes in use. Mode m starts at 136 + 64 * m and has two halves of 32 counts,
    // indexed by a resolution code.
    f.setI32(132, 2);
    for (int i = 136; i < 136 + 2 * 64; ++i)
        f.setU8(i, 0);
    // Code 3 in the second half is AHDH and in the first half 1080P. For the second mode that
    // gives byte 136 + 64 + 32 + 3 = 235 for AHDH and 136 + 64 + 3 = 203 for 1080P.
    f.setU8(136 + 32 + 3, 4);        // mode 1: four AHDH
    f.setU8(136 + 64 + 32 + 3, 2);   // mode 2: two AHDH, four 1080P
    f.setU8(136 + 64 + 3, 4);
    // Index of the chosen mode, counted from 0, so the second row is the one expected to be
    // checked.
    f.setI32(2184, 1);
    QVERIFY(writeRecord(kRecorder, kModeCommand, -1, r));
    auto* page = m_window->pageOf<CChannelModeConfig>(37);
    QVERIFY(page);
    QVERIFY(open(37, page));
    // Only codes with a count in some mode get a column. Column 0 holds the check box and column 2
    // is a blank separator, so the counts are in columns 1 and 3.
    QCOMPARE(page->headers(), (QStringList{" ", "AHDH", " ", "1080P"}));
    QStandardItemModel* m = page->model();
    QCOMPARE(m->rowCount(), 2);
    QCOMPARE(m->item(0, 1)->text(), QStringLiteral("4"));
    // A mode without channels of a resolution shows a dot, not 0.
    QCOMPARE(m->item(0, 3)->text(), QStringLiteral("."));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("2"));
    QCOMPARE(m->item(1, 3)->text(), QStringLiteral("4"));
    QCOMPARE(m->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(m->item(0, 0)->checkState(), Qt::Unchecked);
    // Byte 0 of the record is 0 here and the playback labels stay hidden; the next test sets it to
    // 1 and expects them.
    QVERIFY(!page->findChild<QLabel*>(QStringLiteral("labelPlayBackMaxSupport"))->isVisible());
}

void ChannelPagesTest::modeChosenByClickAndSaved()
{
    // The simulator's own three modes.
    std::vector<uint8_t> r(sizeof(CHANNEL_MODE_CONFIG), 0);
    RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
    f.setU8(0, 1);
    f.setI32(132, 3);
    // Each row holds the AHDH count, the 1080P count and two playback numbers. For the second mode
    // they go to bytes 235, 203, 206 and 238 as 2, 4, 8 and 2.
    const int modes[3][4] = {{4, 0, 4, 4}, {2, 4, 8, 2}, {0, 8, 16, 16}};
    for (int m = 0; m < 3; ++m) {
        f.setU8(136 + 64 * m + 32 + 3, uint8_t(modes[m][0]));
        f.setU8(136 + 64 * m + 3, uint8_t(modes[m][1]));
        f.setU8(136 + 64 * m + 6, uint8_t(modes[m][2]));
        f.setU8(136 + 64 * m + 38, uint8_t(modes[m][3]));
    }
    // The chosen index at 2184 is still 0 from the fill, so the page opens with the first mode
    // checked.
    QVERIFY(writeRecord(kRecorder, kModeCommand, -1, r));
    auto* page = m_window->pageOf<CChannelModeConfig>(37);
    QVERIFY(open(37, page));
    QTableView* table = page->findChild<QTableView*>(QStringLiteral("tableViewChannelMode"));
    QCOMPARE(page->model()->rowCount(), 3);
    // Mode 1: playback 4 and 4: the maximum alone.
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("labelPlayBackMaxSupport"))->isVisible());
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("labelPlayBackMaxSupportNum"))->text(), QStringLiteral("4"));
    QVERIFY(!page->findChild<QLabel*>(QStringLiteral("labelPlaybackDefault"))->isVisible());
    // The click hits a cell outside the check box column, and the row must be chosen all the same.
    // Its playback numbers 8 and 2 differ, so the default label appears as well.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(page->model()->index(1, 2)).center());
    QCOMPARE(page->model()->item(1, 0)->checkState(), Qt::Checked);
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("labelPlaybackDefault"))->isVisible());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(page->model()->index(2, 1)).center());
    // The choice is exclusive: checking the third row must clear the second, which was checked a
    // moment ago.
    for (int row = 0; row < 3; ++row)
        QCOMPARE(page->model()->item(row, 0)->checkState(), row == 2 ? Qt::Checked : Qt::Unchecked);
    shot(page, QStringLiteral("channel_mode"));

    // OK saves; the recorder answers that it must restart: "No" restarts nothing.
    devsim::Simulator::instance().clearJournal();
    // Captured by reference in the timer callback, which may run during the OK click or during the
    // wait further down.
    bool asked = false;
    // Set up before the click on OK, because a modal dialog can hold that call in its own event
    // loop until it is answered.
    whenModal([&] {
        QWidget* modal = QApplication::activeModalWidget();
        for (QLabel* l : modal->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("Whether to restart immediately?")))
                asked = true;
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("No"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    QTest::mouseClick(button(page, QStringLiteral("OK")), Qt::LeftButton);
    // The page returns to the menu without waiting for the restart question, which is why the flag
    // is polled afterwards.
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
    const std::vector<uint8_t> saved = readRecord(kRecorder, kModeCommand, -1, sizeof(CHANNEL_MODE_CONFIG));
    // The third row is index 2. RecordField takes a non-const pointer, hence the cast, but the
    // record is only read here.
    QCOMPARE(RecordField(const_cast<char*>(reinterpret_cast<const char*>(saved.data())), int(saved.size())).i32(2184),
             2);
    // The 2184 bytes before the index must come back unchanged: choosing a mode may not alter the
    // mode list.
    QCOMPARE(std::vector<uint8_t>(saved.begin(), saved.begin() + 2184), std::vector<uint8_t>(r.begin(), r.begin() + 2184));
    // Gives a late restart command time to reach the journal; without the pause a count of 0 would
    // prove little.
    settle(200);
    QCOMPARE(saveCount("Ardeva_ControlDevice"), 0);
}

DEVICES_TEST_MAIN(ChannelPagesTest)
#include "test_channel_pages.moc"
