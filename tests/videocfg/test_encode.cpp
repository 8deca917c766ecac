// The encode entry in the configuration window, over the real core and the
// simulator: a round trip by keys and clicks, the rates the core suggests,
// the reboot question, a failed read, OK and Cancel.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <cstring>
#include <functional>
#include <set>

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CEncodeConfig.h"
#include "CEncodeMediaConfig.h"
#include "CGlobalLogic.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

constexpr const char* kCamera = "127.0.0.13";
constexpr int kEncodeCommand = 9;
// Length of the whole record. Every read, the seeded copy and the byte-by-byte comparison use it,
// so the three stay the same size.
constexpr size_t kSize = CEncodeMediaConfig::kRecordSize;

// Finds the button by its exact text in the modal on top. It returns right after the click,
// because the click may close the dialog and the loop must not touch its buttons again. A failed
// check in here leaves this helper but not its caller.
void clickModalButton(const QString& text)
{
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal);
    for (QPushButton* b : modal->findChildren<QPushButton*>())
        if (b->text() == text) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    QFAIL("no such button");
}

}   // namespace

class EncodeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void roundTripByKeysAndClicks();
    void rebootQuestion();
    void failedReadLeavesOnlyCancel();
    void okReturnsAtOnceCancelSavesNothing();
    void smartH264AndRatesOfAnotherDevice();

private:
    // Opens the entry for the camera's channel 0 and waits until it is filled.
    void open();
    QComboBox* combo(const char* name) { return child<QComboBox>(m_media, name); }
    // Waits until every rate request of the page has its answer.
    bool ratesAnswered()
    {
        // The spies are never cleared, so these are running totals over the whole test run. Three
        // plain requests and two frame-rate requests need at least five answers before this
        // returns true. It gives up with false after ten seconds.
        return QTest::qWaitFor([&] { return m_answers->count() >= m_requests->count() + m_frameRequests->count(); },
                               10000);
    }

    CDeviceConfigWidget* m_window = nullptr;
    // Found inside the window, as is the media page, so neither is deleted separately.
    CEncodeConfig* m_encode = nullptr;
    CEncodeMediaConfig* m_media = nullptr;
    long m_camera = 0;
    // The record exactly as init() wrote it, and the baseline for the expected values and for the
    // check of untouched bytes.
    std::vector<uint8_t> m_seeded;
    QSignalSpy* m_requests = nullptr;
    QSignalSpy* m_frameRequests = nullptr;
    QSignalSpy* m_answers = nullptr;
};

// Builds one window that all tests share. The spies are attached before the first open(), so
// requests and answers are counted from the same zero point, which ratesAnswered() depends on.
void EncodeTest::initTestCase()
{
    QVERIFY(startClient());
    m_camera = addDevice(QStringLiteral("Camera A"), kCamera);
    QVERIFY(m_camera > 0);
    m_window = new CDeviceConfigWidget;
    m_window->resize(1200, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_encode = m_window->findChild<CEncodeConfig*>();
    QVERIFY(m_encode);
    m_media = m_encode->mediaPage();
    m_requests = new QSignalSpy(m_media, &CEncodeMediaConfig::getCodeStearmValue);
    m_frameRequests = new QSignalSpy(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged);
    m_answers = new QSignalSpy(m_encode, &CEncodeConfig::updateEncodeBitRateValue);
}

// The spies go before the window whose page they watch, and the client stops after the window is
// gone.
void EncodeTest::cleanupTestCase()
{
    delete m_requests;
    delete m_frameRequests;
    delete m_answers;
    delete m_window;
    stopClient();
}

// Runs before each test. It starts from the record on the device and overwrites only the patterned
// ranges. In both streams of channel 0, bytes 0 to 27 and 40 to 43 keep what was read, so the page
// still loads usable settings.
void EncodeTest::init()
{
    devsim::Simulator::instance().clearFaults();
    clearToast();
    // Every byte the page does not edit carries a pattern.
    std::vector<uint8_t> r = readRecord(kCamera, kEncodeCommand, 0, kSize);
    // The value wraps at 256: byte 44 gets 308 - 256 = 52. Neighbouring bytes differ by 7, so a
    // shifted write shows up as well as a cleared one.
    for (size_t i = 44; i < 1000; ++i)
        r[i] = uint8_t(i * 7);
    const size_t channel0 = KESSA_ENCODE_ANALOG_AT;
    // A stream takes 132 bytes. This fills the main stream from byte 44 to its end, starting with
    // 0xA0 + 44 = 0xCC.
    for (size_t i = 44; i < 132; ++i)
        r[channel0 + i] = uint8_t(0xA0 + i);
    // 176 is 132 + 44, the same position in the extra stream. The range runs on to 396, three
    // times 132, and so also covers the 132 bytes behind the two streams.
    for (size_t i = 176; i < 396; ++i)
        r[channel0 + i] = uint8_t(0x30 + i);
    // Fills the gap between the two groups of edited bytes in each stream, from 0x11 at byte 28 to
    // 0xCC at byte 39.
    for (size_t s : {size_t(0), size_t(132)})
        for (size_t i = 28; i < 40; ++i)
            r[channel0 + s + i] = uint8_t(0x11 * (i - 27));
    for (size_t i = 0; i < 4000; ++i)
        r[KESSA_ENCODE_DIGITAL_AT + i] = uint8_t(i);
    QVERIFY(writeRecord(kCamera, kEncodeCommand, 0, r));
    m_seeded = r;
}

// Goes back to the main panel first, since an earlier test may have left the window on another
// page. Binding comes before the function click, so the entry opens for this camera and channel.
// The rates arrive separately from the record, hence the final wait for both an enabled page and a
// filled list.
void EncodeTest::open()
{
    m_window->onReturnMainPanel();
    QVERIFY(bindByClick(*m_window, m_camera, 0));
    QCOMPARE(m_window->currentChannel(), 0);
    QVERIFY(clickFunction(*m_window, 18));
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_encode));
    QCOMPARE(m_encode->tabs()->count(), 1);
    QCOMPARE(m_encode->tabs()->tabText(0), QStringLiteral("Media"));
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isEnabled() && combo("comboBoxBitRateMain")->count() > 0, 15000);
}

// Edits the page as a user would, applies, then checks the result twice: in the record read back
// from the device, and on the page when it is opened again.
void EncodeTest::roundTripByKeysAndClicks()
{
    open();
    // A failed QVERIFY inside open() only returns from open(). Without this check the test would
    // go on with a page that is not ready.
    if (QTest::currentTestFailed())
        return;
    const RecordField seeded(reinterpret_cast<char*>(m_seeded.data()), int(kSize));
    // The offsets used below count from the start of a stream: 0 compression, 4 resolution, 16
    // frame rate, 20 bit rate, 24 I-frame interval, 40 video and 41 audio.
    const long long mainAt = KESSA_ENCODE_ANALOG_AT, extraAt = mainAt + 132;
    QCOMPARE(combo("comboBoxResolutionMain")->currentData().toInt(), seeded.i32(mainAt + 4));
    QCOMPARE(combo("comboBoxFPSMain")->currentText(), QString::number(seeded.i32(mainAt + 16)));
    QVERIFY(child<QCheckBox>(m_media, "checkBoxSmartH264Enable")->isVisible());
    QVERIFY(combo("comboBoxStaticEncodeMain")->isVisible());
    QCOMPARE(combo("comboBoxStaticEncodeMain")->currentIndex(), 2);   // "high profile"
    shot(m_media, QStringLiteral("encode_media"));

    // A new resolution brings a new list of rates.
    const QString firstRate = combo("comboBoxBitRateMain")->itemText(0);
    QComboBox* resolution = combo("comboBoxResolutionMain");
    const int d1 = resolution->findData(0);
    // The target must differ from the current resolution, or no change would happen and the wait
    // for a new rate list would time out.
    QVERIFY(d1 >= 0 && d1 != resolution->currentIndex());
    chooseByKeys(resolution, d1);
    QTRY_VERIFY_WITH_TIMEOUT(combo("comboBoxBitRateMain")->itemText(0) != firstRate, 10000);
    // The list starts at 1, so index 19 is 20 frames, the value expected in the record below.
    chooseByKeys(combo("comboBoxFPSMain"), 19);
    chooseByKeys(combo("comboBoxCompressionMain"), combo("comboBoxCompressionMain")->findData(8));
    QCheckBox* extraVideo = child<QCheckBox>(m_media, "checkBoxVideoExtra");
    QVERIFY(extraVideo->isChecked());
    // Clicks near the left edge, on the box itself. The widget can be wider than its label, and a
    // click in the middle might then hit empty space and toggle nothing.
    QTest::mouseClick(extraVideo, Qt::LeftButton, {}, QPoint(6, extraVideo->height() / 2));
    QVERIFY(!extraVideo->isChecked());
    QVERIFY(!child<QCheckBox>(m_media, "checkBoxAudioExtra")->isEnabled());
    QVERIFY(!combo("comboBoxResolutionExtra")->isEnabled());
    // An answer still under way could refill the list after the choice below and replace the
    // chosen rate.
    QVERIFY(ratesAnswered());
    chooseByKeys(combo("comboBoxBitRateMain"), 2);
    // The rate is taken from the list and not fixed here, because the core decides which rates it
    // offers.
    const int rate = combo("comboBoxBitRateMain")->currentText().toInt();
    QVERIFY(rate > 0);

    QTest::mouseClick(button(m_encode, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    QVERIFY(toast().startsWith(QStringLiteral("Encode")));

    const std::vector<uint8_t> saved = readRecord(kCamera, kEncodeCommand, 0, kSize);
    // RecordField takes a non-const pointer, hence the cast. The saved bytes are only read through
    // it.
    const RecordField s(const_cast<char*>(reinterpret_cast<const char*>(saved.data())), int(kSize));
    QCOMPARE(s.i32(mainAt + 4), 0);
    QCOMPARE(s.i32(mainAt + 16), 20);
    QCOMPARE(s.i32(mainAt + 20), rate);
    QCOMPARE(s.i32(mainAt + 0), 8);
    // Only the main compression was chosen, yet the extra stream is expected to carry 8 too, with
    // both H.265 flags set.
    QCOMPARE(s.i32(extraAt + 0), 8);
    QCOMPARE(int(s.u8(KESSA_ENCODE_H265_FLAG_AT)), 1);
    QCOMPARE(int(s.u8(KESSA_ENCODE_H265_FLAG2_AT)), 1);
    QCOMPARE(int(s.u8(extraAt + 40)), 0);
    // The audio box was not clicked. Switching the extra video off disabled it, and its byte must
    // be 0 as well.
    QCOMPARE(int(s.u8(extraAt + 41)), 0);
    // Only the page's own fields moved.
    std::set<long long> writable;
    // Seven 32-bit fields at the start of each stream, 28 bytes. Byte 28 is already outside, so
    // its seeded 0x11 must survive the save.
    for (long long at : {mainAt, extraAt})
        for (long long i = 0; i < 28; ++i)
            writable.insert(at + i);
    for (long long at : {mainAt, extraAt})
        for (long long i = 40; i < 42; ++i)
            writable.insert(at + i);
    for (long long i = 0; i < 128; ++i)
        writable.insert(KESSA_ENCODE_EXTRA_SIZES_AT + i);
    for (long long i = 0; i < 8; ++i)
        writable.insert(KESSA_ENCODE_CAM_PROFILE_AT + i);
    for (long long i = 0; i < 4; ++i)
        writable.insert(KESSA_ENCODE_PROFILE_POS_AT + i);
    writable.insert(KESSA_ENCODE_SMART_AT);
    writable.insert(KESSA_ENCODE_H265_FLAG_AT);
    writable.insert(KESSA_ENCODE_H265_FLAG2_AT);
    for (size_t i = 0; i < kSize; ++i)
        if (saved[i] != m_seeded[i] && !writable.count((long long)i))
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));

    // Shown again, the page shows what was stored.
    m_window->onReturnMainPanel();
    // No new binding is needed here: the window still holds the camera and channel chosen in
    // open().
    QVERIFY(clickFunction(*m_window, 18));
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isEnabled() && combo("comboBoxBitRateMain")->count() > 0, 15000);
    QCOMPARE(combo("comboBoxResolutionMain")->currentData().toInt(), 0);
    QCOMPARE(combo("comboBoxFPSMain")->currentText(), QStringLiteral("20"));
    QCOMPARE(combo("comboBoxCompressionMain")->currentData().toInt(), 8);
    QCOMPARE(combo("comboBoxBitRateMain")->currentText(), QString::number(rate));
    QVERIFY(!extraVideo->isChecked());
    shot(m_media, QStringLiteral("encode_media_saved"));
}

void EncodeTest::rebootQuestion()
{
    // "No" comes first, because "Yes" takes the device offline for a while. The reboot request is
    // armed again in each pass, as it covers just the next save.
    for (const QString& answer : {QStringLiteral("No"), QStringLiteral("Yes")}) {
        open();
        if (QTest::currentTestFailed())
            return;
        devsim::Simulator::instance().rebootOnNextSave(kEncodeCommand);
        devsim::Simulator::instance().clearJournal();
        bool asked = false;
        // The handler is set up before the click on Apply, because the question appears while that
        // save is handled and has to be answered from inside its own event loop.
        whenModal([&] {
            QWidget* modal = QApplication::activeModalWidget();
            for (QLabel* l : modal->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("Whether to restart immediately?")))
                    asked = true;
            shot(modal, QStringLiteral("encode_reboot_question"));
            clickModalButton(answer);
        });
        QTest::mouseClick(button(m_encode, QStringLiteral("Apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
        // Leaves time for a control call to be made after the answer, so that a count of 0 for
        // "No" means something.
        settle(300);
        const int reboots = saveCount("Ardeva_ControlDevice");
        if (answer == QStringLiteral("No")) {
            QCOMPARE(reboots, 0);
        } else {
            // The loss of the connection is awaited first. Right after the answer the device may
            // still be connected, and waiting for "connected" alone could succeed before the
            // restart began.
            QVERIFY(waitConnected(m_camera, false, 20000));
            QVERIFY(waitConnected(m_camera, true, 60000));
        }
    }
}

void EncodeTest::failedReadLeavesOnlyCancel()
{
    // Set before open(), so the page's own read fails. The seeding in init() is already done by
    // then.
    devsim::Simulator::instance().failAlways("Tessaro_GetEncodeConfigInfo", -11200);
    open();
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Get Config")), 10000);
    QVERIFY(toast().startsWith(QStringLiteral("Encode")));
    QVERIFY(!combo("comboBoxResolutionMain")->isEnabled());
    QVERIFY(!combo("comboBoxBitRateMain")->isEnabled());
    QVERIFY(button(m_encode, QStringLiteral("Cancel"))->isEnabled());
    devsim::Simulator::instance().clearJournal();
    QTest::mouseClick(button(m_encode, QStringLiteral("Apply")), Qt::LeftButton);
    // Gives a save that should not happen time to reach the journal before it is counted.
    settle(300);
    QCOMPARE(saveCount("Tessaro_SaveEncodeConfigInfo"), 0);
    shot(m_media, QStringLiteral("encode_media_failed"));
    devsim::Simulator::instance().clearFaults();
}

void EncodeTest::okReturnsAtOnceCancelSavesNothing()
{
    open();
    if (QTest::currentTestFailed())
        return;
    devsim::Simulator::instance().clearJournal();
    chooseByKeys(combo("comboBoxIFrameInterMain"), 7);
    QCOMPARE(combo("comboBoxIFrameInterMain")->currentIndex(), 7);
    QTest::mouseClick(button(m_encode, QStringLiteral("Cancel")), Qt::LeftButton);
    // Compared without waiting: the menu must be back as soon as the click returns. The same holds
    // for OK below, although its save is still running.
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    settle(300);
    QCOMPARE(saveCount("Tessaro_SaveEncodeConfigInfo"), 0);
    QVERIFY(clickFunction(*m_window, 18));
    QTRY_VERIFY_WITH_TIMEOUT(m_media->isEnabled() && combo("comboBoxBitRateMain")->count() > 0, 15000);
    const int stored = RecordField(reinterpret_cast<char*>(m_seeded.data()), int(kSize)).i32(KESSA_ENCODE_ANALOG_AT + 24);
    // The list starts at 1, so a stored interval of 50 would be index 49. The cancelled index 7
    // must not come back.
    QCOMPARE(combo("comboBoxIFrameInterMain")->currentIndex(), stored - 1);

    chooseByKeys(combo("comboBoxIFrameInterMain"), 5);
    QTest::mouseClick(button(m_encode, QStringLiteral("OK")), Qt::LeftButton);
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    // The journal was cleared before the Cancel part, so exactly one save in total also proves
    // that Cancel added none.
    QTRY_VERIFY_WITH_TIMEOUT(saveCount("Tessaro_SaveEncodeConfigInfo") == 1, 10000);
    // The record is read again on each try. The vector is a temporary that lives until the end of
    // the full expression, so the pointer must be used within it and not kept in a variable.
    QTRY_COMPARE_WITH_TIMEOUT(
        RecordField(reinterpret_cast<char*>(readRecord(kCamera, kEncodeCommand, 0, kSize).data()), int(kSize))
            .i32(KESSA_ENCODE_ANALOG_AT + 24),
        6, 10000);
}

void EncodeTest::smartH264AndRatesOfAnotherDevice()
{
    open();
    if (QTest::currentTestFailed())
        return;
    // With no request open, the list has no rightful reason to change during the comparison below.
    QVERIFY(ratesAnswered());
    // Rates of another device never reach the page.
    const QString shown = combo("comboBoxBitRateMain")->itemText(0);
    int32_t area[32] = {7777, 8888, 0};
    // Sent through the core's own signal with an id other than the camera's. If the page accepted
    // it, 7777 would appear in its rate list.
    emit CGlobalLogic::existing()->deviceConfigGetEncodeBitRateValue(m_camera + 100, 0, 0,
                                                                     reinterpret_cast<char*>(area), 7777);
    settle(100);
    QCOMPARE(combo("comboBoxBitRateMain")->itemText(0), shown);

    // H264+ forces interval 2 and VBR on both streams; the main rate list stays usable.
    chooseByKeys(combo("comboBoxStreamCtrlMain"), 0);
    QCheckBox* smart = child<QCheckBox>(m_media, "checkBoxSmartH264Enable");
    // Brings the box to unchecked first, so the next click is a real change from off to on
    // whatever the record held.
    if (smart->isChecked())
        QTest::mouseClick(smart, Qt::LeftButton, {}, QPoint(6, smart->height() / 2));
    QTest::mouseClick(smart, Qt::LeftButton, {}, QPoint(6, smart->height() / 2));
    QVERIFY(smart->isChecked());
    for (const char* name : {"comboBoxIFrameInterMain", "comboBoxIFrameInterExtra"}) {
        QCOMPARE(combo(name)->currentText(), QStringLiteral("2"));
        QVERIFY(!combo(name)->isEnabled());
    }
    for (const char* name : {"comboBoxStreamCtrlMain", "comboBoxStreamCtrlExtra"}) {
        QCOMPARE(combo(name)->currentText(), QStringLiteral("VBR"));
        QVERIFY(!combo(name)->isEnabled());
    }
    QVERIFY(combo("comboBoxBitRateMain")->isEnabled());
    QVERIFY(!combo("comboBoxBitRateExtra")->isEnabled());
    QVERIFY(!child<QCheckBox>(m_media, "checkBoxAudioMain")->isEnabled());
    // Switching H264+ off must unlock the fields it had locked.
    QTest::mouseClick(smart, Qt::LeftButton, {}, QPoint(6, smart->height() / 2));
    QVERIFY(combo("comboBoxIFrameInterMain")->isEnabled());
    QVERIFY(combo("comboBoxStreamCtrlExtra")->isEnabled());
    // Lets the answers to requests caused by the toggling arrive before the page is left. Cancel
    // then drops the changes.
    QVERIFY(ratesAnswered());
    QTest::mouseClick(button(m_encode, QStringLiteral("Cancel")), Qt::LeftButton);
}

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
DEVICES_TEST_MAIN(EncodeTest)
#include "test_encode.moc"
