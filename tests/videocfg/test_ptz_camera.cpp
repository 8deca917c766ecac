// The PTZ and camera image pages in the configuration window over the real
// core and simulator: round trips by keys and clicks, the address clamp,
// exposure levels and their texts, refused exposure times, clear fog and
// the fisheye modes.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <set>

#include "CCameraParamConfig.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CPTZConfig.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

constexpr const char* kRecorder = "127.0.0.12";
constexpr const char* kFogCamera = "127.0.7.2";
constexpr const char* kFisheyeCamera = "127.0.0.18";   // the built-in fisheye camera
constexpr int kPtzCommand = 11, kCameraCommand = 12;

// Replaces the whole text by typing. keyClicks sends one character at a time, so the page's
// handlers also see each unfinished text, such as "3" and "30" on the way to "300".
void typeOver(QLineEdit* edit, const QString& text)
{
    // The first key replaces the selected text.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Bytes of a saved record outside the allowed offsets that differ from the seeded one.
QString strayChange(const std::vector<uint8_t>& seeded, const std::vector<uint8_t>& saved,
                    const std::set<long long>& allowed)
{
    // Stops at the first difference and names its offset; the empty string means there is none.
    // Callers compare with QString(), so a failed check prints that offset. The saved record must
    // be at least as long as the seeded one.
    for (size_t i = 0; i < seeded.size(); ++i)
        if (seeded[i] != saved[i] && !allowed.count((long long)i))
            return QStringLiteral("byte %1").arg(i);
    return QString();
}

// Adds "width" offsets starting with "at" itself; at + width is no longer included.
void addRange(std::set<long long>& s, long long at, int width)
{
    for (int i = 0; i < width; ++i)
        s.insert(at + i);
}

}   // namespace

// One window serves three devices: a recorder for PTZ, a camera with clear fog and a fisheye
// camera. Qt Test runs the slots in the order declared, and that matters: the exposure test
// expects an upper time of 40.000 on the fog camera, and the round trip after it saves 80.000.
class PtzCameraTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void ptzRoundTripAndAddressClamp();
    void exposureLevelsSortedWithTheirTexts();
    void cameraRoundTripAndRefusedTimes();
    void fisheyeModes();
    void rebootQuestionNo_data();
    void rebootQuestionNo();

private:
    // Returns true once the page is in front and loaded. The page is passed in so that the right
    // one can be checked for any function number.
    bool open(long device, int channel, int function, QWidget* page);

    CDeviceConfigWidget* m_window = nullptr;
    long m_recorder = 0, m_fog = 0, m_fisheye = 0;
};

void PtzCameraTest::initTestCase()
{
    QVERIFY(startClient());
    // The fog camera is set up in the simulator before it is added to the client, so there is a
    // device to answer when the client connects.
    QVERIFY(simulate("Camera A", kFogCamera, 1, 0, 2) > 0);
    m_recorder = addDevice(QStringLiteral("Recorder 4"), kRecorder);
    m_fog = addDevice(QStringLiteral("Fog camera"), kFogCamera);
    m_fisheye = addDevice(QStringLiteral("Fisheye camera"), kFisheyeCamera);
    QVERIFY(m_recorder > 0 && m_fog > 0 && m_fisheye > 0);
    m_window = new CDeviceConfigWidget;
    m_window->resize(1200, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void PtzCameraTest::cleanupTestCase()
{
    delete m_window;
    stopClient();
}

// Leaves the current page, binds the device or channel and clicks the function. The two warnings
// tell which step failed, because the caller sees only false.
bool PtzCameraTest::open(long device, int channel, int function, QWidget* page)
{
    m_window->onReturnMainPanel();
    if (!bindByClick(*m_window, device, channel)) {
        qWarning("not bound");
        return false;
    }
    if (!clickFunction(*m_window, function)) {
        qWarning("function %d not offered (device type %d)", function, DeviceConfigTarget::deviceType);
        return false;
    }
    // The && order matters: button() is asked for Apply only once the page is enabled and has tool
    // buttons.
    return m_window->currentPage() == page &&
           QTest::qWaitFor([&] { return page->isEnabled() && page->findChild<QToolButton*>() &&
                                        button(page, QStringLiteral("Apply"))->isEnabled(); }, 15000);
}

void PtzCameraTest::ptzRoundTripAndAddressClamp()
{
    // 19 is the PTZ page's function number and 20 the camera page's; open() takes the same
    // numbers.
    auto* page = m_window->pageOf<CPTZConfig>(19);
    QVERIFY(page);
    std::vector<uint8_t> seeded = readRecord(kRecorder, kPtzCommand, -1, sizeof(PTZ_CONFIG_INFO));
    // A changing pattern goes into everything before the serial entries; products above 255 wrap,
    // so byte 20 holds 260 - 256 = 4. The page shows none of it and must give it back unchanged.
    for (size_t i = 0; i < KESSA_PTZ_SERIAL_AT; ++i)
        seeded[i] = uint8_t(i * 13);
    // Serial entries are 60 bytes each, so + 60 is channel 1. Bytes 36 to 43 of its entry get 0xC0
    // to 0xC7; they lie between the two ranges the page may write.
    for (size_t i = 0; i < 8; ++i)
        seeded[KESSA_PTZ_SERIAL_AT + 60 + 36 + i] = uint8_t(0xC0 + i);
    QVERIFY(writeRecord(kRecorder, kPtzCommand, -1, seeded));
    QVERIFY(open(m_recorder, 1, 19, page));
    QComboBox* protocol = child<QComboBox>(page, "comboBoxProtocol");
    QCOMPARE(protocol->count(), 4);
    QCOMPARE(protocol->currentText(), QStringLiteral("NONE"));
    QCOMPARE(child<QComboBox>(page, "comboBoxBaudRate")->currentText(), QStringLiteral("9600"));
    shot(page, QStringLiteral("ptz"));

    // The address: over 255 clamps, below 0 becomes 1, at most four characters.
    QLineEdit* address = child<QLineEdit>(page, "lineEditAddress");
    // The rules apply after every key. "300" becomes 255 at its third digit. "-" alone is left
    // standing, as it may begin a number, and "-5" then becomes 1. Letters are not clamped, only
    // cut at four characters. 17 comes last because it is the address that gets saved.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"300", "255"}, {"-5", "1"}, {"abcde", "abcd"}, {"-", "-"}, {"17", "17"}};
    for (const auto& c : cases) {
        typeOver(address, QString::fromLatin1(c.typed));
        QCOMPARE(address->text(), QString::fromLatin1(c.shown));
    }
    // The record holds values and not list positions for most of these: entry 4 of the baud rates
    // is saved as 19200, entry 2 of the data bits as 7 and entry 1 of the stop bits as 2. For the
    // parity, entry 2 is saved as 2.
    chooseByKeys(protocol, 2);
    chooseByKeys(child<QComboBox>(page, "comboBoxBaudRate"), 4);
    chooseByKeys(child<QComboBox>(page, "comboBoxDataBits"), 2);
    chooseByKeys(child<QComboBox>(page, "comboBoxStopBits"), 1);
    chooseByKeys(child<QComboBox>(page, "comboBoxPartity"), 2);
    clearToast();
    QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    QVERIFY(toast().startsWith(QStringLiteral("PTZ")));

    const std::vector<uint8_t> saved = readRecord(kRecorder, kPtzCommand, -1, sizeof(PTZ_CONFIG_INFO));
    PTZ_CHANNEL_SERIAL entry;
    // Copied into a local struct because the entry begins at a byte offset in a plain buffer,
    // where reading through a cast pointer could break alignment.
    std::memcpy(&entry, saved.data() + KESSA_PTZ_SERIAL_AT + 60, sizeof entry);
    QCOMPARE(QString::fromLatin1(entry.protocol), QStringLiteral("KESSA-D"));
    QCOMPARE(entry.address, 17);
    QCOMPARE(entry.baudRate, 19200);
    QCOMPARE(entry.dataBits, 7);
    QCOMPARE(entry.stopBits, 2);
    QCOMPARE(entry.parity, 2);
    std::set<long long> allowed;
    // Bytes 0 to 35 and 44 to 59 of channel 1's entry may change. The eight marked bytes between
    // them, the other channels and the area before the entries may not.
    addRange(allowed, KESSA_PTZ_SERIAL_AT + 60, 36);
    addRange(allowed, KESSA_PTZ_SERIAL_AT + 60 + 44, 16);
    QCOMPARE(strayChange(seeded, saved, allowed), QString());

    // Shown again it shows them; Cancel returns and sends nothing.
    QVERIFY(open(m_recorder, 1, 19, page));
    // The widgets were not created anew, so this shows that the values come back from the device's
    // record and fit the lists again.
    QCOMPARE(protocol->currentText(), QStringLiteral("KESSA-D"));
    QCOMPARE(address->text(), QStringLiteral("17"));
    // Cleared after the page has opened, so the count below covers the Cancel click alone.
    devsim::Simulator::instance().clearJournal();
    QTest::mouseClick(button(page, QStringLiteral("Cancel")), Qt::LeftButton);
    // The cast gives both sides the same pointer type, which QCOMPARE needs.
    QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    QCOMPARE(saveCount("Tessaro_SavePTZConfigInfo"), 0);
}

void PtzCameraTest::exposureLevelsSortedWithTheirTexts()
{
    // The text shows 1,000,000 divided by the level, as a level is a time in microseconds: 40000
    // gives 1/25, and 3 gives 333333 with the fraction dropped. A level of 0 must give 1/0 as text
    // without dividing by it.
    const struct {
        uint32_t level;
        const char* text;
    } cases[] = {{40000, "HandOper_1/25"}, {20000, "HandOper_1/50"}, {10000, "HandOper_1/100"},
                 {3, "HandOper_1/333333"}, {0, "HandOper_1/0"}};
    for (const auto& c : cases)
        QCOMPARE(CCameraParamConfig::levelText(c.level), QString::fromLatin1(c.text));

    auto* page = m_window->pageOf<CCameraParamConfig>(20);
    QVERIFY(page);
    QVERIFY(open(m_fog, 0, 20, page));
    QComboBox* mode = child<QComboBox>(page, "comboBoxExposureMode");
    // "Auto" plus the camera's three levels, longest time first.
    QCOMPARE(mode->count(), 4);
    QCOMPARE(mode->itemText(0), QStringLiteral("Auto"));
    QCOMPARE(mode->itemText(1), QStringLiteral("HandOper_1/25"));
    QCOMPARE(mode->itemText(2), QStringLiteral("HandOper_1/50"));
    QCOMPARE(mode->itemText(3), QStringLiteral("HandOper_1/100"));
    // Reads the page's own buffer, not the device: the levels are sorted there as well, so entry n
    // of the list after "Auto" belongs to level n - 1 of the buffer.
    const RecordField r(page->configBuffer(), page->configSize());
    QCOMPARE(r.u32(KESSA_CAMERA_LEVELS_AT), 40000u);
    QCOMPARE(r.u32(KESSA_CAMERA_LEVELS_AT + 4), 20000u);
    QCOMPARE(r.u32(KESSA_CAMERA_LEVELS_AT + 8), 10000u);
    // Times are shown in milliseconds with three decimals.
    QCOMPARE(child<QLineEdit>(page, "lineEditExposureModeTimeLower")->text(), QStringLiteral("0.100"));
    QCOMPARE(child<QLineEdit>(page, "lineEditExposureModeTimeUpper")->text(), QStringLiteral("40.000"));
    // What is visible depends on the camera: this one has clear fog and no fisheye scenes. The
    // fisheye test checks the opposite.
    QVERIFY(child<QComboBox>(page, "comboBoxClearFog")->isVisible());
    QVERIFY(!child<QComboBox>(page, "comboBoxFisheyeSecene")->isVisible());
    shot(page, QStringLiteral("camera_param"));
}

void PtzCameraTest::cameraRoundTripAndRefusedTimes()
{
    auto* page = m_window->pageOf<CCameraParamConfig>(20);
    // The camera record is read and written for channel 0, while the PTZ record uses -1 for the
    // whole device.
    std::vector<uint8_t> seeded = readRecord(kFogCamera, kCameraCommand, 0, sizeof(CAMERA_PARAM_INFO));
    // Patterns fill two stretches and skip bytes 16900 to 16983, which keep the values the device
    // gave. Any patterned byte that changes outside the allowed ranges is reported.
    for (size_t i = 20; i < 16900; ++i)
        seeded[i] = uint8_t(i * 3);
    for (size_t i = 16984; i < 22280; ++i)
        seeded[i] = uint8_t(i);
    QVERIFY(writeRecord(kFogCamera, kCameraCommand, 0, seeded));
    QVERIFY(open(m_fog, 0, 20, page));
    QLineEdit* lower = child<QLineEdit>(page, "lineEditExposureModeTimeLower");
    QLineEdit* upper = child<QLineEdit>(page, "lineEditExposureModeTimeUpper");

    // Out of 0.1 .. 80 ms: refused, nothing sent, OK stays.
    for (const auto& times : {std::pair<const char*, const char*>{"0.09", "40.0"}, {"0.1", "80.001"}}) {
        // Each pair breaks one limit only: 0.09 is below 0.1 with a good upper time, and 80.001 is
        // above 80 with a good lower time. The limits themselves are accepted, as the save further
        // down shows.
        typeOver(lower, QString::fromLatin1(times.first));
        typeOver(upper, QString::fromLatin1(times.second));
        devsim::Simulator::instance().clearJournal();
        clearToast();
        QTest::mouseClick(button(page, QStringLiteral("OK")), Qt::LeftButton);
        // The refusal appears during the click itself, so no waiting is needed, and the page stays
        // open although OK was used.
        QCOMPARE(toast(), QStringLiteral("The exposure time must be more than 0.1 ms and less than 80 ms"));
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(page));
        // Gives a save that might be sent late the time to appear in the journal before it is
        // counted.
        settle(200);
        QCOMPARE(saveCount("Tessaro_SaveCameraParamInfo"), 0);
    }
    // A lower time above the upper one moves the upper one.
    typeOver(upper, QStringLiteral("1.5"));
    // The upper time is set first so that the lower one passes it while being typed. The upper
    // edit takes over the text as typed, "2.5", without filling it to three decimals.
    typeOver(lower, QStringLiteral("2.5"));
    QCOMPARE(upper->text(), QStringLiteral("2.5"));

    typeOver(lower, QStringLiteral("0.1"));
    typeOver(upper, QStringLiteral("80.0"));
    chooseByKeys(child<QComboBox>(page, "comboBoxSlowShutter"), 2);
    chooseByKeys(child<QComboBox>(page, "comboBoxClearFog"), 1);
    typeOver(child<QLineEdit>(page, "lineEditClearFogLevel"), QStringLiteral("64"));
    chooseByKeys(child<QComboBox>(page, "comboBoxMirror"), 1);
    clearToast();
    QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    QVERIFY(toast().startsWith(QStringLiteral("Camera")));
    const std::vector<uint8_t> saved = readRecord(kFogCamera, kCameraCommand, 0, sizeof(CAMERA_PARAM_INFO));
    const RecordField s(const_cast<char*>(reinterpret_cast<const char*>(saved.data())), int(saved.size()));
    // Milliseconds in the edits become whole microseconds in the record: 0.1 gives 100 and 80.0
    // gives 80000.
    QCOMPARE(s.i32(KESSA_CAMERA_EXP_LOW_AT), 100);
    QCOMPARE(s.i32(KESSA_CAMERA_EXP_HIGH_AT), 80000);
    // Entry 2 of the slow shutter list is stored as 4, so the list position is not the stored
    // value.
    QCOMPARE(s.i32(KESSA_CAMERA_SLOW_SHUTTER_AT), 4);
    QCOMPARE(int(s.u8(KESSA_CAMERA_CLEARFOG_AT)), 1);
    QCOMPARE(s.i32(KESSA_CAMERA_CLEARFOG_LEVEL_AT), 64);
    QCOMPARE(s.i32(KESSA_CAMERA_MIRROR_AT), 1);
    QCOMPARE(s.u32(KESSA_CAMERA_LEVELS_AT), 40000u);   // the sorted list goes back
    std::set<long long> allowed;
    // The ranges the page may write. The last three are the three 4-byte levels, the single clear
    // fog byte and the 4-byte fog level.
    addRange(allowed, KESSA_CAMERA_WIDE_UPPER_AT, 12);
    addRange(allowed, KESSA_CAMERA_SCENE_AT, 80);
    addRange(allowed, KESSA_CAMERA_LEVELS_AT, 12);
    addRange(allowed, KESSA_CAMERA_CLEARFOG_AT, 1);
    addRange(allowed, KESSA_CAMERA_CLEARFOG_LEVEL_AT, 4);
    QCOMPARE(strayChange(seeded, saved, allowed), QString());

    QVERIFY(open(m_fog, 0, 20, page));
    QCOMPARE(child<QComboBox>(page, "comboBoxSlowShutter")->currentIndex(), 2);
    QCOMPARE(child<QLineEdit>(page, "lineEditClearFogLevel")->text(), QStringLiteral("64"));
    // Typed as "80.0", but after a load the time is formatted from the record again.
    QCOMPARE(upper->text(), QStringLiteral("80.000"));
}

void PtzCameraTest::fisheyeModes()
{
    auto* page = m_window->pageOf<CCameraParamConfig>(20);
    // The record is written anew for each mount, with mode 1, so the mode saved in one pass has no
    // influence on the next.
    for (int mount : {0, 2, 1}) {
        std::vector<uint8_t> r = readRecord(kFisheyeCamera, kCameraCommand, 0, sizeof(CAMERA_PARAM_INFO));
        RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
        f.setI32(KESSA_CAMERA_FISH_MOUNT_AT, mount);
        f.setI32(KESSA_CAMERA_FISH_MODE_AT, 1);
        QVERIFY(writeRecord(kFisheyeCamera, kCameraCommand, 0, r));
        QVERIFY(open(m_fisheye, 0, 20, page));
        QComboBox* scene = child<QComboBox>(page, "comboBoxFisheyeSecene");
        QVERIFY(scene->isVisible());
        QVERIFY(!child<QComboBox>(page, "comboBoxClearFog")->isVisible());
        // The mount decides which scenes are offered: four for mount 0, one for mount 2 and none
        // for mount 1.
        QCOMPARE(scene->count(), mount == 0 ? 4 : mount == 2 ? 1 : 0);
        if (mount == 0) {
            QCOMPARE(scene->currentText(), QStringLiteral("R"));
            // Mode 1 shows as "R"; the entry chosen here is saved as mode 6.
            chooseByKeys(scene, 2);
            shot(page, QStringLiteral("camera_param_fisheye"));
        }
        clearToast();
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
        const std::vector<uint8_t> saved = readRecord(kFisheyeCamera, kCameraCommand, 0, sizeof(CAMERA_PARAM_INFO));
        const RecordField s(const_cast<char*>(reinterpret_cast<const char*>(saved.data())), int(saved.size()));
        // With mount 2 nothing is chosen by hand, and the seeded mode 1 is replaced by 3, the
        // value of its only entry. With mount 1 the list is empty and the save writes 0. The mount
        // itself must not change.
        QCOMPARE(s.i32(KESSA_CAMERA_FISH_MODE_AT), mount == 0 ? 6 : mount == 2 ? 3 : 0);
        QCOMPARE(s.i32(KESSA_CAMERA_FISH_MOUNT_AT), mount);
    }
}

void PtzCameraTest::rebootQuestionNo_data()
{
    // Two numbers for each row: the window knows the page by its function, the simulator knows the
    // record by its command.
    QTest::addColumn<int>("function");
    QTest::addColumn<int>("command");
    QTest::newRow("PTZ") << 19 << kPtzCommand;
    QTest::newRow("Camera") << 20 << kCameraCommand;
}

// The next save answers "takes effect after a restart": the question, and "No" restarts nothing.
void PtzCameraTest::rebootQuestionNo()
{
    QFETCH(int, function);
    QFETCH(int, command);
    QWidget* page = m_window->page(function);
    // Function 19 goes to channel 1 of the recorder and function 20 to channel 0 of the fog
    // camera, the same targets as in the round trips.
    QVERIFY(open(function == 19 ? m_recorder : m_fog, function == 19 ? 1 : 0, function, page));
    devsim::Simulator::instance().rebootOnNextSave(command);
    devsim::Simulator::instance().clearJournal();
    bool asked = false;
    // The question is answered from a timer, since the click on Apply may not return until the
    // modal window is closed. The timer must therefore be running before the click.
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [&asked, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // Stopped before the button is clicked, so a later tick cannot answer a second time.
        timer->stop();
        timer->deleteLater();
        // Only the expected wording sets the flag; "No" is clicked in any case, so that a window
        // with another text cannot hold up the test.
        for (QLabel* l : modal->findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("Whether to restart immediately?")))
                asked = true;
        for (QPushButton* b : modal->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("No"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    timer->start(20);
    QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 5000);
    // The journal was cleared before Apply, so a single control call after the answer "No" would
    // show here.
    QCOMPARE(saveCount("Ardeva_ControlDevice"), 0);
}

DEVICES_TEST_MAIN(PtzCameraTest)
#include "test_ptz_camera.moc"
