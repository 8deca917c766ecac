// The alarm and detection pages by mouse and keys: the video detection
// window's tabs by capability bytes and its buttons; the linkage rows over
// the camera masking and video loss tabs (derived bytes, delay checks,
// channel lists, PTZ list, capacity); masking's sensitivity and enable.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QImage>
#include <QToolButton>
#include <QtTest>

#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "CAlarmInputConfig.h"
#include "CAlarmLinkageEditor.h"
#include "CAlarmPeriod.h"
#include "CExceptionHandling.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "CAreaSelect.h"
#include "CMotionDetectArea.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "GuiTestSupport.h"
#include "KessaConfigRecords.h"

namespace {

using kessa_test::typeInto;

// Reads the message box text and empties it, so the next call reports only what was shown since.
// Tests also call it just before a click to discard an older message.
QString takeToast()
{
    const QString text = FancyMessageBox::Instance()->text();
    FancyMessageBox::Instance()->setText(QString());
    return text;
}

// Finds the first visible tool button with exactly this text, at any depth below w. The visibility
// test matters because hidden pages and dialogs may hold buttons with the same captions. The
// result is null when none matches.
QToolButton* button(QWidget* w, const char* text)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == QLatin1String(text) && b->isVisible())
            return b;
    return nullptr;
}

// Picks an item of a combo box by keys, as the operator does.
void choose(QComboBox* box, int index)
{
    // Key presses go through the box's own input handling and emit its user-activation signal,
    // which setCurrentIndex does not.
    box->setFocus();
    // The index must be an existing item: a key press at the end of the list leaves the selection
    // where it is, so this loop would not finish for an index past the last item.
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

// Clicks near the left edge, at half height. A check box stretched by its layout does not react to
// clicks in the empty space beyond its label, where the centre may lie.
void clickBox(QCheckBox* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
}

// A detection record with every linkage byte distinct, delays in range.
template <class Record>
Record detectRecord(int channels, int outputs)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    // The pattern steps by 7 modulo 256, so neighbouring bytes differ and values repeat only after
    // 256 bytes: byte 0 is 3, byte 1 is 10, byte 37 is 262 - 256 = 6. A value saved at the wrong
    // offset then shows up in a byte comparison.
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
    // The header is reset after the pattern fill, because its counts and offer bytes decide which
    // rows and lists a page shows. Pattern values there would give meaningless counts.
    r.header = DETECT_ALARM_HEADER{};
    r.header.hasPhoneReport = r.header.hasRecord = r.header.hasSnapshot = 1;
    r.header.hasFtp = r.header.hasPtzLink = r.header.hasWriteLog = 1;
    r.header.channelCount1 = channels;
    r.header.channelCount2 = 0;
    r.header.alarmOutCount = outputs;
    r.enable = 1;
    ALARM_LINKAGE_INFO& l = r.linkage;
    std::memset(l.recordMask, 0, sizeof l.recordMask);
    std::memset(l.tourMask, 0, sizeof l.tourMask);
    std::memset(l.snapshotMask, 0, sizeof l.snapshotMask);
    std::memset(l.alarmOutMask, 0, sizeof l.alarmOutMask);
    // Index 1 is the second channel, shown as "Channel2 Enable" in the record list. The tour and
    // snapshot masks stay empty, so the record covers both a mask with a channel set and a mask
    // without one.
    l.recordMask[1] = 1;
    l.alarmOutMask[0] = 1;
    // Both delays lie inside the accepted ranges, 10 to 300 for recording and 10 to 3000 for alarm
    // output, so a save without edits is not refused.
    l.recordDelay = 30;
    l.alarmOutDelay = 100;
    for (int i = 0; i < 64; ++i)
        l.ptzLink[i] = ALARM_PTZ_LINK{i % 4, i};
    l.ptzLink[1] = ALARM_PTZ_LINK{5, 9};   // an action the list does not know
    l.showMessage = 1;
    l.sendEmail = 0;
    l.writeLog = 1;
    l.buzzer = 0;
    l.ftpUpload = 1;
    l.phoneReport = 0;
    // 9 is neither 0 nor 1, so a save that merely copied these bytes would be noticed. They have
    // to be worked out again from the masks.
    l.recordEnable = l.tourEnable = l.snapshotEnable = l.alarmOutEnable = 9;
    l.ptzEnable = 0;
    return r;
}

// The window without a core: the test answers each get in the core's place.
struct Fixture {
    CDeviceConfigWidget window;
    Fixture()
    {
        CGlobalLogic::UnInstance();
        // The window and the static target must name the same device and channel, and the answers
        // below use the same pair, 9 and 2.
        window.onBindDeviceChannel(9, 2);
        DeviceConfigTarget::deviceId = 9;
        DeviceConfigTarget::channel = 2;
        // DeviceConfigTarget is static and outlives a fixture, so the type and capabilities are
        // set here rather than inherited from the test that ran before.
        DeviceConfigTarget::deviceType = 0;
        // Byte 8 brings the Motion Detect tab, byte 9 Camera Masking and byte 10 Video Loss.
        setCapability({8, 9, 10});
        window.resize(1100, 750);
        window.show();
        // isVisible is false for children of a window that is not shown, and both button() and
        // many checks depend on it, so the window has to be up before a test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Replaces the whole capability set instead of adding to it. The tabs follow the bytes when
    // the page is opened, so call this before open().
    void setCapability(std::initializer_list<int> bytes)
    {
        std::memset(DeviceConfigTarget::capability, 0, sizeof(SDK_SystemFunction));
        for (int b : bytes)
            DeviceConfigTarget::capability[b] = 1;
    }
    CVideoDetectConfig* container() { return window.pageOf<CVideoDetectConfig>(23); }
    // Going back to the menu first makes the selection a new visit, which issues a new get. A test
    // can therefore call this repeatedly on one window and answer with a different record each
    // time.
    void open()
    {
        window.onReturnMainPanel();
        window.onFunctionSelected(23);
    }
    // Shows the tab of that title and answers its get with the record.
    template <class Record>
    bool answer(int type, const Record& record)
    {
        // The pending block is the buffer that the open page is waiting to have filled. Null means
        // that no get of this type is outstanding; the false result lets the caller's QVERIFY
        // report it.
        char* block = window.pendingBlock(type);
        if (!block)
            return false;
        // The record goes into the window's own block first, and the update then passes that same
        // pointer, as a completed get would.
        std::memcpy(block, &record, sizeof record);
        window.onDeviceConfigUpdate(9, 2, type, block, int(sizeof record), 1);
        return true;
    }
    // Binds another channel of the device.
    void bind(int channel)
    {
        // Binding the window alone is not enough: the static target is set along with it. A later
        // answer must carry this same channel.
        window.onBindDeviceChannel(9, channel);
        DeviceConfigTarget::deviceId = 9;
        DeviceConfigTarget::channel = channel;
    }
    // Like answer(), but for raw bytes, a chosen channel and a chosen outcome. Passing 0 for valid
    // plays a failed get; the bytes are copied into the block in that case too.
    bool answerBytes(int type, int channel, const std::vector<uint8_t>& bytes, int valid = 1)
    {
        char* block = window.pendingBlock(type);
        if (!block)
            return false;
        std::memcpy(block, bytes.data(), bytes.size());
        window.onDeviceConfigUpdate(9, channel, type, block, int(bytes.size()), valid);
        return true;
    }
    void openFunction(int id)
    {
        window.onReturnMainPanel();
        window.onFunctionSelected(id);
    }
    // A title that is not among the tabs leaves the current tab as it was, so the caller has to
    // check which page it got.
    void selectTab(const QString& title)
    {
        QTabWidget* tabs = container()->tabWidget();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
    }
};

// Takes the record's full memory image, padding included, so that it can be compared byte for byte
// with a page's buffer.
template <class Record>
std::vector<uint8_t> bytesOf(const Record& r)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

// The bytes where two records differ.
std::vector<size_t> differences(const std::vector<uint8_t>& a, const char* b)
{
    std::vector<size_t> out;
    // b must hold at least a.size() bytes. Offsets come out in ascending order, so the lists that
    // tests compare with have to be ascending as well.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != uint8_t(b[i]))
            out.push_back(i);
    return out;
}

// An abnormality record with distinct bytes, the offers given.
ABNORMAL_ALARM_CONFIG_INFO abnormalRecord(std::initializer_list<int> offered)
{
    ABNORMAL_ALARM_CONFIG_INFO r;
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    // The low bit is forced on after the pattern: byte 0 is 5, byte 1 is 16 | 1 = 17.
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(i * 11 + 5) | 1;   // never 0: every box shows ticked
    // The first 12 bytes say what the device offers, so they are cleared and only the listed ones
    // are set to 1.
    std::memset(bytes, 0, 12);
    for (int b : offered)
        bytes[b] = 1;
    r.storageLowLimit = 20;
    return r;
}

QStringList itemTexts(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

QStringList tabTitles(QTabWidget* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

}   // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data function
// once for each of its rows. Each test builds its own Fixture, opens a page, answers the pending
// get with a record, works the controls by mouse and keys, and then inspects the saveConfig signal
// and the page's buffer. DeviceConfigTarget is the state they share, which is why tests that
// change the device type put it back.
class AlarmPagesTest : public QObject
{
    Q_OBJECT

private slots:
    void containerTabsByCapability();
    void containerOkWithARefusedDelayReturnsAndSendsNothing();
    void linkage_data();
    void linkage();
    void linkageCapacity();
    void maskingSensitivityAndEnable();
    void motionRegionIntervalAndSensitivity();
    void abnormalityEventsAlone_data();
    void abnormalityEventsAlone();
    void abnormalityRecordListLowerLimitAndScreenTip();
    void alarmInputOffers_data();
    void alarmInputOffers();
    void alarmInputShownItemScheduleAndRows();
};

// Follows one container through four capability sets. It checks that the tabs are rebuilt on each
// opening while the pages behind them are created once and reused.
void AlarmPagesTest::containerTabsByCapability()
{
    Fixture f;
    f.setCapability({8, 10});
    f.open();
    CVideoDetectConfig* c = f.container();
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(c));
    QCOMPARE(tabTitles(c->tabWidget()), (QStringList{"Motion Detect", "Video Loss"}));
    QCOMPARE(c->tabWidget()->currentIndex(), 0);
    // Byte 9 has not been set so far, so the masking page does not exist yet: pages are made when
    // first needed.
    QVERIFY(!c->blindPage());
    // All three, then only video loss: the pages made before stay.
    f.setCapability({8, 9, 10});
    f.open();
    QCOMPARE(tabTitles(c->tabWidget()), (QStringList{"Motion Detect", "Camera Masking", "Video Loss"}));
    CVDBlindDetect* blind = c->blindPage();
    QWidget* motion = c->motionPage();
    f.setCapability({10});
    f.open();
    QCOMPARE(tabTitles(c->tabWidget()), QStringList{"Video Loss"});
    QCOMPARE(c->blindPage(), blind);
    QCOMPARE(static_cast<QWidget*>(c->motionPage()), motion);
    // A page without a tab must remain a descendant of the container, which keeps it owned and
    // lets it be deleted with its parent.
    QVERIFY(c->isAncestorOf(blind));
    // Only byte 18: no tab; Apply does nothing, OK returns.
    f.setCapability({18});
    f.open();
    QCOMPARE(c->tabWidget()->count(), 0);
    QTest::mouseClick(button(c, "Apply"), Qt::LeftButton);
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(c));
    QTest::mouseClick(button(c, "OK"), Qt::LeftButton);
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(f.window.menu()));
}

void AlarmPagesTest::containerOkWithARefusedDelayReturnsAndSendsNothing()
{
    Fixture f;
    f.setCapability({10});
    f.open();
    CVDVideoLoss* page = f.container()->videoLossPage();
    QVERIFY(f.answer(KESSA_CONFIG_VIDEO_LOSS_ALARM, detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2)));
    QVERIFY(page->isEnabled());
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    // 5 is below the minimum of 10, while the record itself was served with a valid 30, so the
    // refusal can only come from this edit.
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEditRecordDelay")), QStringLiteral("5"));
    takeToast();
    QTest::mouseClick(button(f.container(), "OK"), Qt::LeftButton);
    QCOMPARE(takeToast(), QStringLiteral("The time of record delay must be more than the 10!"));
    QCOMPARE(saves.count(), 0);
    // OK leaves the page even though the value was refused: the toast is shown, nothing is sent,
    // and the edit is given up.
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(f.window.menu()));
    // Cancel sends nothing either.
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_VIDEO_LOSS_ALARM, detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2)));
    QTest::mouseClick(button(f.container(), "Cancel"), Qt::LeftButton);
    QCOMPARE(saves.count(), 0);
}

// Each row runs the same table over another linkage page. Item is -1 for the detection pages,
// which hold a single linkage block; for alarm input it selects the entry of the items array that
// the page must show.
void AlarmPagesTest::linkage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("item");   // alarm input: the item shown
    QTest::newRow("masking") << int(KESSA_CONFIG_SHELTER_ALARM) << -1;
    QTest::newRow("video loss") << int(KESSA_CONFIG_VIDEO_LOSS_ALARM) << -1;
    QTest::newRow("motion") << int(KESSA_CONFIG_MOTION_ALARM) << -1;
    QTest::newRow("alarm input local") << int(KESSA_CONFIG_ALARM_IN) << int(KESSA_ALARM_IN_LOCAL);
    QTest::newRow("alarm input IPC") << int(KESSA_CONFIG_ALARM_IN) << 1;
}

// One table over the linkage pages: what a save with no edits changes, the
// delay checks, a channel list by click, the PTZ list by keys.
void AlarmPagesTest::linkage()
{
    QFETCH(int, type);
    QFETCH(int, item);
    const bool input = type == KESSA_CONFIG_ALARM_IN;
    Fixture f;
    // The served record: 4 channels, 2 outputs; the offsets of its linkage.
    std::vector<uint8_t> served;
    // Offset of the linkage block inside the served bytes. The pages keep it at different places,
    // and with this offset the checks below can be the same for each of them.
    size_t at = 0;
    auto fromDetect = [&](auto r) {
        served.assign(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + sizeof r);
        // The offset is taken from the same copy that was just serialised, so it holds for
        // whichever record type is passed in.
        at = size_t(reinterpret_cast<const uint8_t*>(&r.linkage) - reinterpret_cast<const uint8_t*>(&r));
    };
    if (type == KESSA_CONFIG_SHELTER_ALARM) {
        auto r = detectRecord<SHELTER_ALARM_CONFIG_INFO>(4, 2);
        // The byte pattern would leave a level outside the list, so a listed one is set.
        r.level = 3;
        fromDetect(r);
    } else if (type == KESSA_CONFIG_VIDEO_LOSS_ALARM) {
        fromDetect(detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2));
    } else if (type == KESSA_CONFIG_MOTION_ALARM) {
        auto r = detectRecord<MOTION_ALARM_CONFIG_INFO>(4, 2);
        r.regionRows = 18;
        r.regionColumns = 22;
        r.regionValid = 1;
        r.sensitivity = 3;
        // The interval is also given a value that its edit can show, in place of the pattern.
        r.linkage.interval = 30;
        fromDetect(r);
    } else {
        // Channel 2: the local input of a 4-channel recorder, or the camera
        // on digital channel 1 of a 1 + 3 recorder.
        const auto d = detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2);
        served.assign(sizeof(ALARM_IN_CONFIG_INFO), 0);
        // A different pattern from that of the detection records. It also fills the items that are
        // not shown, so a save that touches one of them fails the byte comparison.
        for (size_t i = 0; i < served.size(); ++i)
            served[i] = uint8_t(i * 5 + 1);
        auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(served.data());
        r->ability = ALARM_IN_ABILITY{};
        ALARM_IN_ABILITY& a = r->ability;
        a.hasPhoneReport = a.hasAlarmType = a.hasFtp = a.hasWriteLog = 1;
        a.hasPtzLink = a.hasRecord = a.hasSnapshot = a.ipcEnableEditable = 1;
        // The bound channel is 2, counted from 0. With 4 local inputs it is one of them, and with
        // no digital channels no camera is offered. With 1 analog and 3 digital channels and no
        // local inputs it is camera 2 - 1 = 1, which is the item of the IPC row.
        a.localAlarms = item == KESSA_ALARM_IN_LOCAL ? 4 : 0;
        a.analogChannels = item == KESSA_ALARM_IN_LOCAL ? 4 : 1;
        a.digitalChannels = item == KESSA_ALARM_IN_LOCAL ? 0 : 3;
        a.alarmOuts = 2;
        ALARM_IN_ITEM& it = r->items[item];
        it.enable = 1;
        it.sensorType = 1;
        it.linkage = d.linkage;
        it.linkage.interval = 30;
        // The page must leave these two switches alone. They are set to 1 so that a save that
        // cleared them would show at the end of the test.
        it.linkage.mobileMessage = 1;
        it.linkage.multimediaMessage = 1;
        // The linkage begins 8 bytes into an item, after its enable and sensor type.
        at = offsetof(ALARM_IN_CONFIG_INFO, items) + size_t(item) * sizeof(ALARM_IN_ITEM) + 8;
    }
    // The output count sits in a different header for alarm input. Both headers are at the very
    // start of their record, so a cast of the first byte reaches either of them.
    auto setOutputs = [&](int n) {
        if (input)
            reinterpret_cast<ALARM_IN_CONFIG_INFO*>(served.data())->ability.alarmOuts = n;
        else
            reinterpret_cast<DETECT_ALARM_HEADER*>(served.data())->alarmOutCount = n;
    };
    const QString tab = type == KESSA_CONFIG_SHELTER_ALARM ? QStringLiteral("Camera Masking")
                        : type == KESSA_CONFIG_VIDEO_LOSS_ALARM ? QStringLiteral("Video Loss")
                                                                  : QStringLiteral("Motion Detect");
    auto open = [&] {
        if (input) {
            f.window.onReturnMainPanel();
            f.window.onFunctionSelected(24);
        } else {
            f.open();
            f.selectTab(tab);
        }
    };
    open();
    CConfigPageBase* page = input ? static_cast<CConfigPageBase*>(f.window.pageOf<CAlarmInputConfig>(24))
                                  : f.container()->currentPage();
    QVERIFY(page);
    // The alarm input page carries its own Apply and OK buttons, whereas those of the detection
    // pages belong to the container around the tabs.
    QWidget* host = input ? static_cast<QWidget*>(page) : static_cast<QWidget*>(f.container());
    const int size = page->configSize();
    // load() copies served.size() bytes into the pending block, so the page's size has to agree
    // before the first load.
    QCOMPARE(size_t(size), served.size());
    // Answers the get that open() has issued, so each load must follow an open. A block is pending
    // only then.
    auto load = [&] {
        char* block = f.window.pendingBlock(type);
        QVERIFY(block);
        std::memcpy(block, served.data(), served.size());
        f.window.onDeviceConfigUpdate(9, 2, type, block, size, 1);
        QVERIFY(page->isEnabled());
    };
    load();
    if (input)
        QCOMPARE(static_cast<CAlarmInputConfig*>(page)->shownItem(), item);
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    // Reads the linkage from the page's buffer afresh on each call, so a result reflects the most
    // recent save rather than an earlier one.
    auto saved = [&] {
        ALARM_LINKAGE_INFO l;
        std::memcpy(&l, page->configBuffer() + at, sizeof l);
        return l;
    };

    // No edits: only the derived bytes change.
    QTest::mouseClick(button(host, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    std::vector<uint8_t> expected = served;
    ALARM_LINKAGE_INFO l;
    std::memcpy(&l, expected.data() + at, sizeof l);
    // Record and alarm output each have one mask entry set, so their bytes go from 9 to 1. Tour
    // and snapshot have empty masks and go from 9 to 0. The PTZ byte was served as 0 and is saved
    // as 1.
    l.recordEnable = 1;
    l.alarmOutEnable = 1;
    l.tourEnable = 0;
    l.snapshotEnable = 0;
    l.ptzEnable = 1;
    std::memcpy(expected.data() + at, &l, sizeof l);
    // Comparing by hand names the offset of the first wrong byte, which a plain comparison of the
    // two blocks would not.
    for (size_t i = 0; i < expected.size(); ++i)
        if (uint8_t(page->configBuffer()[i]) != expected[i])
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    QCOMPARE(saved().interval, reinterpret_cast<const ALARM_LINKAGE_INFO*>(served.data() + at)->interval);
    // Action 5 is not in the list, yet it must go back unchanged as long as the operator does not
    // touch that channel.
    QCOMPARE(saved().ptzLink[1].action, 5);

    // Delay rows.
    struct Delay {
        // One edit at a limit or just beyond it. The limits themselves are accepted, 10 and 3000
        // or 10 and 300, and an empty field is treated as too small.
        const char* edit;
        const char* typed;
        const char* toast;   // null: accepted
    } delays[] = {
        {"lineEditAlarmOutDelay", "9", "The time of alarmout delay must be more than the 10!"},
        {"lineEditAlarmOutDelay", "3001", "The time of alarmout delay must be less than the 3000!"},
        {"lineEditAlarmOutDelay", "", "The time of alarmout delay must be more than the 10!"},
        {"lineEditAlarmOutDelay", "10", nullptr},
        {"lineEditAlarmOutDelay", "3000", nullptr},
        {"lineEditRecordDelay", "9", "The time of record delay must be more than the 10!"},
        {"lineEditRecordDelay", "301", "The time of record delay must be less than the 300!"},
        {"lineEditRecordDelay", "", "The time of record delay must be more than the 10!"},
        {"lineEditRecordDelay", "10", nullptr},
        {"lineEditRecordDelay", "300", nullptr},
    };
    for (const Delay& d : delays) {
        QLineEdit* e = page->findChild<QLineEdit*>(QLatin1String(d.edit));
        typeInto(e, QLatin1String(d.typed));
        takeToast();
        const int before = saves.count();
        QTest::mouseClick(button(host, "Apply"), Qt::LeftButton);
        QCOMPARE(takeToast(), d.toast ? QLatin1String(d.toast) : QString());
        // A refused value must not send anything, and an accepted one must send exactly once.
        QCOMPARE(saves.count(), before + (d.toast ? 0 : 1));
        // Puts an accepted value back, so that the next row's edit is the only one that can be
        // refused.
        typeInto(e, QStringLiteral("20"));
    }
    // A hidden delay row goes back as loaded, unchecked.
    ALARM_LINKAGE_INFO* servedLinkage = reinterpret_cast<ALARM_LINKAGE_INFO*>(served.data() + at);
    // 0 would be refused if it were typed. With no outputs the row is hidden and the operator
    // could not correct it, so the save has to let the loaded 0 through.
    servedLinkage->alarmOutDelay = 0;
    setOutputs(0);
    open();
    load();
    QVERIFY(!page->findChild<QLineEdit*>(QStringLiteral("lineEditAlarmOutDelay"))->isVisible());
    takeToast();
    int before = saves.count();
    QTest::mouseClick(button(host, "Apply"), Qt::LeftButton);
    QCOMPARE(takeToast(), QString());
    QCOMPARE(saves.count(), before + 1);
    QCOMPARE(saved().alarmOutDelay, 0);

    // "Channel3 Enable" by a click on the record row.
    auto* records = page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"));
    QCOMPARE(records->count(), 4);
    QCOMPARE(records->itemText(1), QStringLiteral("Channel2 Enable"));
    // The check box acts on the channel selected in the list, so the channel is chosen first. The
    // item text then changes with the click.
    choose(records, 2);
    QCOMPARE(records->itemText(2), QStringLiteral("Channel3"));
    clickBox(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord")));
    QCOMPARE(records->itemText(2), QStringLiteral("Channel3 Enable"));

    // PTZ: Cruise 7 on channel 3, then None (number kept, three-part text).
    auto* ptz = page->findChild<QComboBox*>(QStringLiteral("comboBoxPTZActivitionChannel"));
    auto* action = page->findChild<QComboBox*>(QStringLiteral("comboBoxPTZActionOpr"));
    auto* number = page->findChild<QLineEdit*>(QStringLiteral("lineEditPTZActivitionParam"));
    choose(ptz, 2);
    choose(action, 2);
    QVERIFY(number->isVisible());
    typeInto(number, QStringLiteral("7"));
    QCOMPARE(ptz->itemText(2), QStringLiteral("Channel3-Cruise-7"));
    typeInto(number, QStringLiteral("256"));
    QCOMPARE(number->text(), QStringLiteral("25"));   // 256 cannot be typed
    typeInto(number, QStringLiteral("7"));
    // Choosing None hides the number but does not clear it: the save further down stores action 0
    // together with the 7 typed before.
    choose(action, 0);
    QVERIFY(!number->isVisible());
    QCOMPARE(ptz->itemText(2), QStringLiteral("Channel3-None"));
    // Channel 2 was served with the unlisted action 5 and number 9. It is displayed as None with
    // its number, while the saved action is still 5.
    QCOMPARE(ptz->itemText(1), QStringLiteral("Channel2-None-9"));
    before = saves.count();
    QTest::mouseClick(button(host, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), before + 1);
    QCOMPARE(saved().ptzLink[2].action, 0);
    QCOMPARE(saved().ptzLink[2].number, 7);
    QCOMPARE(saved().ptzLink[1].action, 5);
    // The click on the record row was made before several PTZ edits, and the same save must carry
    // both changes.
    QCOMPARE(int(saved().recordMask[2]), 1);
    QCOMPARE(int(saved().recordEnable), 1);
    QCOMPARE(int(saved().ptzEnable), 1);
    if (input) {
        // The alarm input's own switches are never written.
        QCOMPARE(int(saved().mobileMessage), 1);
        QCOMPARE(int(saved().multimediaMessage), 1);
    }
}

// Uses counts larger than the record's arrays. 150 + 50 gives 200 channels, and there are 200
// outputs; the lists stop at the 128 entries of the masks and at the 64 PTZ links. Without that
// limit a save would write past the arrays into the fields behind them.
void AlarmPagesTest::linkageCapacity()
{
    Fixture f;
    f.setCapability({10});
    f.open();
    CVDVideoLoss* page = f.container()->videoLossPage();
    auto r = detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(150, 200);
    r.header.channelCount2 = 50;
    QVERIFY(f.answer(KESSA_CONFIG_VIDEO_LOSS_ALARM, r));
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count(), 128);
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmOutChannel"))->count(), 128);
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxPTZActivitionChannel"))->count(), 64);
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    // Nothing past the masks: the bytes after them are as served.
    VIDEO_LOSS_ALARM_CONFIG_INFO back;
    std::memcpy(&back, page->configBuffer(), sizeof back);
    // The reserved bytes hold the fill pattern, so an overrun would replace recognisable values.
    QVERIFY(std::memcmp(back.linkage.reserved516, r.linkage.reserved516, sizeof back.linkage.reserved516) == 0);
    QCOMPARE(back.linkage.interval, r.linkage.interval);
    QVERIFY(std::memcmp(&back.linkage.schedule, &r.linkage.schedule, sizeof back.linkage.schedule) == 0);
    // Negative counts count none.
    r.header.channelCount1 = -5;
    r.header.channelCount2 = -1;
    r.header.alarmOutCount = -3;
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_VIDEO_LOSS_ALARM, r));
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count(), 0);
    // With no outputs the whole alarm output row is hidden, whereas the record row stays and its
    // list is just empty.
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmOutChannel"))->isVisible());
}

void AlarmPagesTest::maskingSensitivityAndEnable()
{
    Fixture f;
    f.setCapability({9});
    f.open();
    CVDBlindDetect* page = f.container()->blindPage();
    auto* level = page->findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity"));
    struct Row {
        // The level is stored from 1 to 6, while the list counts from 0. The values 0 and 7 lie
        // just outside: they select nothing, show an empty text and must be saved unchanged
        // instead of being replaced by a listed level.
        int level;
        const char* shown;
        int saved;
    } rows[] = {{1, "Lowest", 1}, {6, "Highest", 6}, {0, "", 0}, {7, "", 7}};
    for (const Row& row : rows) {
        auto r = detectRecord<SHELTER_ALARM_CONFIG_INFO>(4, 1);
        r.level = row.level;
        f.open();
        QVERIFY(f.answer(KESSA_CONFIG_SHELTER_ALARM, r));
        QCOMPARE(level->currentText(), QLatin1String(row.shown));
        QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
        SHELTER_ALARM_CONFIG_INFO back;
        std::memcpy(&back, page->configBuffer(), sizeof back);
        QCOMPARE(back.level, row.saved);
    }
    choose(level, 4);
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    // List index 4 is stored as level 5.
    QCOMPARE(reinterpret_cast<SHELTER_ALARM_CONFIG_INFO*>(page->configBuffer())->level, 5);

    // Unticking Enable disables all but itself; ticking enables again.
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    QVERIFY(enable->isChecked());
    clickBox(enable);
    // The Enable box has to stay usable after it is unticked, otherwise the alarm could not be
    // switched on again from this page.
    QVERIFY(enable->isEnabled());
    QVERIFY(!level->isEnabled());
    QVERIFY(!page->findChild<QToolButton*>(QStringLiteral("NormalControlButton"))->isEnabled());
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->isEnabled());
    clickBox(enable);
    QVERIFY(level->isEnabled());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    QCOMPARE(int(reinterpret_cast<SHELTER_ALARM_CONFIG_INFO*>(page->configBuffer())->enable), 1);
    // A camera hides Show Message and saves its byte as received.
    DeviceConfigTarget::deviceType = 2;
    auto r = detectRecord<SHELTER_ALARM_CONFIG_INFO>(1, 0);
    r.linkage.showMessage = 1;
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_SHELTER_ALARM, r));
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxShowMessage"))->isVisible());
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxTourChannel"))->isVisible());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    QCOMPARE(int(reinterpret_cast<SHELTER_ALARM_CONFIG_INFO*>(page->configBuffer())->linkage.showMessage), 1);
    // The target is static, so the type is restored for the tests that follow.
    DeviceConfigTarget::deviceType = 0;
}

void AlarmPagesTest::motionRegionIntervalAndSensitivity()
{
    Fixture f;
    f.setCapability({8});
    f.open();
    CVDMotionDetect* page = f.container()->motionPage();
    QVERIFY(page);
    auto r = detectRecord<MOTION_ALARM_CONFIG_INFO>(2, 1);
    r.regionRows = 18;
    r.regionColumns = 22;
    std::memset(r.regionBits, 0, sizeof r.regionBits);
    // Each word holds one row of the region and each bit one column: 3 marks columns 0 and 1 of
    // row 0.
    r.regionBits[0] = 3;
    r.regionBits[20] = 0xABCDu;   // past the rows: kept
    r.regionValid = 1;
    r.sensitivity = 2;
    r.linkage.interval = 30;
    QVERIFY(f.answer(KESSA_CONFIG_MOTION_ALARM, r));
    // Region's Setting sits above Period's.
    QToolButton* region = nullptr;
    // Both Setting buttons have the same object name, so the one higher up on the page is picked
    // by position. The search stays with direct children to keep buttons inside nested widgets out
    // of it.
    for (QToolButton* b : page->findChildren<QToolButton*>(QStringLiteral("NormalControlButton"),
                                                           Qt::FindDirectChildrenOnly))
        if (!region || b->geometry().y() < region->geometry().y())
            region = b;
    QVERIFY(region);
    QVERIFY(region->isEnabled());
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity"))->currentText(), QStringLiteral("Lower"));
    auto* interval = page->findChild<QLineEdit*>(QStringLiteral("lineEditInterval"));
    QCOMPARE(interval->text(), QStringLiteral("30"));
    typeInto(interval, QStringLiteral("601"));
    QCOMPARE(interval->text(), QStringLiteral("60"));   // 601 cannot be typed
    typeInto(interval, QStringLiteral("45"));

    // Setting asks for a snapshot; the picture opens the area dialog.
    QSignalSpy asked(f.container(), &CVideoDetectConfig::catchPicture);
    QTest::mouseClick(region, Qt::LeftButton);
    // The click only asks for a picture. The dialog has to wait until the picture is delivered by
    // updateCapturePic below.
    QCOMPARE(asked.count(), 1);
    // The directory and the picture in it are deleted when this object goes out of scope, so it
    // must live until the dialog has loaded the file.
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("snap.png"));
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(picture));
    bool shown = false;
    // The dialog keeps control in its own event loop until it is closed, so the clicks are queued
    // before the signal that opens it. The lambda then runs inside that loop. It captures locals
    // by reference, which are still alive because the emit has not returned.
    QTimer::singleShot(0, [&] {
        CAreaSelect* area = page->areaSelect();
        shown = area->isVisible() && area->grid()->hasPicture();
        CMotionDetectArea* g = area->grid();
        QCOMPARE(g->rows(), 18);
        QTest::mouseClick(g, Qt::LeftButton, {}, g->cellRect(1, 4).center());
        // Pressing OK takes over the edited region and also ends the dialog's loop; without it the
        // emit below would not return.
        for (QToolButton* b : area->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    emit f.window.updateCapturePic(picture);
    // Proves that the queued lambda really ran and found the dialog open with its picture. If it
    // had not run, its own checks would have been skipped silently.
    QVERIFY(shown);
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    MOTION_ALARM_CONFIG_INFO back;
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 3u);
    // The click on row 1, column 4 sets bit 4 of word 1, which is 16. Row 0 keeps its 3, and word
    // 20 lies past the 18 rows and is kept as served.
    QCOMPARE(back.regionBits[1], 1u << 4);
    QCOMPARE(back.regionBits[20], 0xABCDu);
    QCOMPARE(back.regionRows, 18);
    QCOMPARE(back.regionColumns, 22);
    QCOMPARE(back.linkage.interval, 45);
    QCOMPARE(back.sensitivity, 2);

    // A record whose region is not meant: Setting stays off, the bits go back as received.
    auto noRegion = r;
    noRegion.regionValid = 0;
    noRegion.regionBits[0] = 0x77u;
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_MOTION_ALARM, noRegion));
    // With the region unavailable the button must be off, and the page must return the received
    // bits rather than those left in the grid by the earlier edit.
    QVERIFY(!region->isEnabled());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 0x77u);
    // Rows the editor refuses do the same.
    auto tooMany = r;
    // 40 rows, where the record above used 18. The value is refused as a whole and is not cut down
    // to a smaller region.
    tooMany.regionRows = 40;
    tooMany.regionBits[0] = 0x55u;
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_MOTION_ALARM, tooMany));
    QVERIFY(!region->isEnabled());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 0x55u);
}

// Each row pairs the byte that offers an event with the event's caption and the offset of its
// enable byte. The fixed offsets check the record layout as well as the page.
void AlarmPagesTest::abnormalityEventsAlone_data()
{
    QTest::addColumn<int>("present");   // the record's byte that offers the event
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("enableAt");
    QTest::newRow("storage missing") << 9 << "Storage Device Not Exist" << 16;
    QTest::newRow("storage low") << 8 << "Storage Space Lack Alarm" << 5140;
    QTest::newRow("storage failure") << 7 << "Storage Failure" << 2572;
    QTest::newRow("IP conflict") << 5 << "IP Conflict" << 10272;
    QTest::newRow("network abort") << 6 << "Network Abort" << 7716;
}

// Each event alone: offered by its byte, its enable unticked by a click,
// saved at its own offset and nowhere else.
void AlarmPagesTest::abnormalityEventsAlone()
{
    QFETCH(int, present);
    QFETCH(QString, text);
    QFETCH(int, enableAt);
    Fixture f;
    // Abnormality settings belong to the device as a whole, so the binding and the answers use
    // channel -1.
    f.bind(-1);
    DeviceConfigTarget::analogChannels = 4;
    f.openFunction(22);
    auto* page = f.window.pageOf<CExceptionHandling>(22);
    QVERIFY(page);
    const std::vector<uint8_t> served = bytesOf(abnormalRecord({0, 1, 2, 3, present}));
    QVERIFY(f.answerBytes(KESSA_CONFIG_ABNORMAL_ALARM, -1, served));
    auto* events = page->findChild<QComboBox*>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    // A single offered event must give a list of one item, which is then the one shown.
    QCOMPARE(itemTexts(events), QStringList{text});
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    QVERIFY(enable->isChecked());
    auto* buzzer = page->findChild<QCheckBox*>(QStringLiteral("checkBoxBusser"));
    QVERIFY(buzzer->isVisible() && buzzer->isEnabled());
    // The lower limit belongs to the low-space event alone, byte 8. The e-mail box comes with the
    // storage events, bytes 7 to 9, and not with the network events, bytes 5 and 6.
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"))->isVisible(), present == 8);
    QCOMPARE(page->findChild<QCheckBox*>(QStringLiteral("checkBoxSendEmail"))->isVisible(), present >= 7);
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->isVisible());
    clickBox(enable);
    QVERIFY(!buzzer->isEnabled());   // the event off: its rows with it
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    std::vector<size_t> expected{size_t(enableAt)};
    // Network abort without its list (byte 11 clear) clears the record mask.
    if (present == 6)
        for (size_t i = 0; i < 128; ++i)
            expected.push_back(7720 + i);
    QCOMPARE(differences(served, page->configBuffer()), expected);
    QCOMPARE(int(uint8_t(page->configBuffer()[enableAt])), 0);
    // Read again off while the box already shows off: the rows still follow
    // the event (they do not keep the state of the earlier load).
    std::vector<uint8_t> off = served;
    // The box is already unticked from the first half, so loading an event that is off does not
    // change its state. Rows updated only by the box's change signal would then be left as they
    // were.
    off[size_t(enableAt)] = 0;
    f.openFunction(22);
    QVERIFY(f.answerBytes(KESSA_CONFIG_ABNORMAL_ALARM, -1, off));
    QVERIFY(!enable->isChecked());
    QVERIFY(enable->isEnabled());
    QVERIFY(!buzzer->isEnabled());
}

void AlarmPagesTest::abnormalityRecordListLowerLimitAndScreenTip()
{
    Fixture f;
    f.bind(-1);
    DeviceConfigTarget::analogChannels = 4;
    f.openFunction(22);
    auto* page = f.window.pageOf<CExceptionHandling>(22);
    // The list of events has its own fixed order: bytes 5, 6 and 8 come out as storage space, IP
    // conflict, network abort.
    auto r = abnormalRecord({0, 1, 2, 3, 5, 6, 8, 10, 11});
    std::memset(r.netAbort.recordMask, 0, sizeof r.netAbort.recordMask);
    r.netAbort.recordMask[1] = 1;
    r.netAbort.recordMask[7] = 1;   // past the four channels: cleared by a save
    r.netAbort.showMessage = 1;
    const std::vector<uint8_t> served = bytesOf(r);
    QVERIFY(f.answerBytes(KESSA_CONFIG_ABNORMAL_ALARM, -1, served));
    auto* events = page->findChild<QComboBox*>(QStringLiteral("comboBoxExceptionHandlingEvent"));
    QCOMPARE(itemTexts(events), (QStringList{"Storage Space Lack Alarm", "IP Conflict", "Network Abort"}));
    // Byte 11 hides Screen Tip.
    QVERIFY(!page->findChild<QCheckBox*>(QStringLiteral("checkBoxScreenTip"))->isVisible());

    // Lower limit: letters and a fourth digit cannot be typed; 250 is stored.
    auto* limit = page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"));
    QCOMPARE(limit->text(), QStringLiteral("20"));
    // The letters are dropped and 2, 5 and 0 are accepted; the 9 would be a fourth digit and is
    // refused, which leaves 250.
    typeInto(limit, QStringLiteral("2a5x09"));
    QCOMPARE(limit->text(), QStringLiteral("250"));
    // A change of event drops the edit; back again it shows the record.
    choose(events, 1);
    choose(events, 0);
    QCOMPARE(limit->text(), QStringLiteral("20"));
    typeInto(limit, QStringLiteral("250"));
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(reinterpret_cast<ABNORMAL_ALARM_CONFIG_INFO*>(page->configBuffer())->storageLowLimit, 250);
    // A difference of one byte also shows that Network Abort, which is not selected here, was left
    // alone: its mask entry 7 is cleared only by a save made while that event is shown.
    QCOMPARE(differences(served, page->configBuffer()).size(), size_t(1));   // one byte of 250 differs from 20

    // Network abort: the record list of the four analog channels.
    choose(events, 2);
    auto* list = page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"));
    QVERIFY(list->isVisible());
    QVERIFY(!page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"))->isVisible());
    QCOMPARE(itemTexts(list), (QStringList{"Channel1", "Channel2 Enable", "Channel3", "Channel4"}));
    choose(list, 2);
    clickBox(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord")));
    QCOMPARE(list->itemText(2), QStringLiteral("Channel3 Enable"));
    QTest::mouseClick(button(page, "OK"), Qt::LeftButton);
    QCOMPARE(saves.count(), 2);
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(f.window.menu()));
    // This points into the page's live buffer and is not a copy, so it also shows the result of
    // the later save.
    const auto* back = reinterpret_cast<ABNORMAL_ALARM_CONFIG_INFO*>(page->configBuffer());
    uint8_t mask[128] = {};
    // Entry 1 was served, entry 2 was ticked above, and entry 7 lies past the four channels and is
    // gone.
    mask[1] = mask[2] = 1;
    QVERIFY(std::memcmp(back->netAbort.recordMask, mask, sizeof mask) == 0);
    QCOMPARE(int(back->netAbort.showMessage), 1);   // hidden, kept
    QCOMPARE(back->netAbort.recordEnable, r.netAbort.recordEnable);   // never changed by this page

    // Another device without the list: its save clears the mask, never from
    // the earlier device's items.
    auto other = r;
    // Clearing this field takes the record list away and lets Screen Tip appear, the reverse of
    // the first record.
    other.recordChannels2 = 0;
    f.openFunction(22);
    QVERIFY(f.answerBytes(KESSA_CONFIG_ABNORMAL_ALARM, -1, bytesOf(other)));
    choose(events, 2);
    QVERIFY(!list->isVisible());
    // The list must be emptied and not merely hidden, or its old items could still feed the next
    // save.
    QCOMPARE(list->count(), 0);
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    std::memset(mask, 0, sizeof mask);
    QVERIFY(std::memcmp(back->netAbort.recordMask, mask, sizeof mask) == 0);
    QVERIFY(page->findChild<QCheckBox*>(QStringLiteral("checkBoxScreenTip"))->isVisible());

    // A failed get: only Cancel usable, nothing saved.
    f.openFunction(22);
    QVERIFY(f.answerBytes(KESSA_CONFIG_ABNORMAL_ALARM, -1, served, 0));
    QVERIFY(!button(page, "Apply")->isEnabled());
    QVERIFY(button(page, "Cancel")->isEnabled());
}

// The channel is counted from 0. The local input is offered when the channel is below the number
// of local alarms, and it is stored in item 64. The camera uses item channel - analog, which has
// to stay below 64: channel 64 with 1 analog channel gives 63 and is offered, with 0 analog
// channels it gives 64 and is not. When both are offered, the local input is shown first.
void AlarmPagesTest::alarmInputOffers_data()
{
    QTest::addColumn<int>("local");
    QTest::addColumn<int>("analog");
    QTest::addColumn<int>("digital");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<int>("item");   // shown first; -1 none
    const QStringList both{"Local Alarm", "IPC Alarm"};
    QTest::newRow("4 inputs, no digital, channel 2") << 4 << 4 << 0 << 2 << QStringList{"Local Alarm"} << 64;
    QTest::newRow("4 + 4, 4 inputs, channel 5") << 4 << 4 << 4 << 5 << QStringList{"IPC Alarm"} << 1;
    QTest::newRow("4 + 4, 8 inputs, channel 5") << 8 << 4 << 4 << 5 << both << 64;
    QTest::newRow("c - A of 63") << 0 << 1 << 70 << 64 << QStringList{"IPC Alarm"} << 63;
    QTest::newRow("c - A of 64") << 0 << 0 << 70 << 64 << QStringList{} << -1;
    QTest::newRow("neither") << 0 << 4 << 0 << 2 << QStringList{} << -1;
}

void AlarmPagesTest::alarmInputOffers()
{
    QFETCH(int, local);
    QFETCH(int, analog);
    QFETCH(int, digital);
    QFETCH(int, channel);
    QFETCH(QStringList, offered);
    QFETCH(int, item);
    Fixture f;
    f.bind(channel);
    f.openFunction(24);
    auto* page = f.window.pageOf<CAlarmInputConfig>(24);
    QVERIFY(page);
    std::vector<uint8_t> served(sizeof(ALARM_IN_CONFIG_INFO), 0);
    auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(served.data());
    r->ability.hasAlarmType = 1;
    r->ability.ipcEnableEditable = 1;
    r->ability.localAlarms = local;
    r->ability.analogChannels = analog;
    r->ability.digitalChannels = digital;
    for (ALARM_IN_ITEM& it : r->items) {
        // The rest of the record is zero, and a delay of 0 would be refused. 10 is the smallest
        // accepted value, so the save below can go through.
        it.linkage.recordDelay = 10;
        it.linkage.alarmOutDelay = 10;
    }
    QVERIFY(f.answerBytes(KESSA_CONFIG_ALARM_IN, channel, served));
    auto* kinds = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
    QCOMPARE(itemTexts(kinds), offered);
    QCOMPARE(page->shownItem(), item);
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    if (item < 0) {
        QVERIFY(!button(page, "Apply")->isEnabled());
        QVERIFY(!button(page, "OK")->isEnabled());
        // A disabled button ignores clicks, so the slot is called directly to show that saving
        // itself refuses when no item is shown.
        page->onSaveConfig();
        QCOMPARE(saves.count(), 0);
        return;
    }
    if (offered.size() == 2) {
        // Moves from the local input to the camera, so the save has to hit item 5 - 4 = 1 and
        // leave item 64 as it was.
        choose(kinds, 1);
        QCOMPARE(page->shownItem(), channel - analog);
        item = channel - analog;
    }
    // Only the shown item changes: its enable ticked by a click.
    clickBox(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable")));
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    const size_t at = offsetof(ALARM_IN_CONFIG_INFO, items) + size_t(item) * sizeof(ALARM_IN_ITEM);
    // The links are all zero, and still the save writes 1 to the PTZ byte. The masks are empty, so
    // the other derived bytes stay 0 and exactly two offsets differ.
    const size_t ptzEnable = at + 8 + offsetof(ALARM_LINKAGE_INFO, ptzEnable);
    QCOMPARE(differences(served, page->configBuffer()), (std::vector<size_t>{at, ptzEnable}));
}

// The weekly dialog's schedule lands in the item shown; the tour row for two
// channels, not one; Show Message kept on a camera; a camera's enable by byte 11.
void AlarmPagesTest::alarmInputShownItemScheduleAndRows()
{
    Fixture f;
    f.bind(5);
    f.openFunction(24);
    auto* page = f.window.pageOf<CAlarmInputConfig>(24);
    std::vector<uint8_t> served(sizeof(ALARM_IN_CONFIG_INFO), 0);
    auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(served.data());
    r->ability.hasAlarmType = 1;
    // With 8 local inputs, 4 analog and 4 digital channels, channel 5 is offered both as a local
    // input and as camera 1.
    r->ability.localAlarms = 8;
    r->ability.analogChannels = 4;
    r->ability.digitalChannels = 4;
    r->ability.ipcEnableEditable = 0;
    for (ALARM_IN_ITEM& it : r->items) {
        it.enable = 1;
        it.linkage.recordDelay = 10;
        it.linkage.alarmOutDelay = 10;
    }
    QVERIFY(f.answerBytes(KESSA_CONFIG_ALARM_IN, 5, served));
    auto* kinds = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    QVERIFY(enable->isEnabled());   // the local input's
    choose(kinds, 1);
    QCOMPARE(page->shownItem(), 1);
    // Byte 11 governs the camera's enable alone. The type list must stay usable, or the operator
    // could not get back to the local input.
    QVERIFY(!enable->isEnabled());   // the camera's: byte 11 clear
    QVERIFY(kinds->isEnabled());

    // The schedule set in the weekly dialog lands in item 1.
    auto* setting = page->findChild<QToolButton*>(QStringLiteral("NormalControlButton"));
    QCOMPARE(setting->text(), QStringLiteral("Setting"));
    bool edited = false;
    // The dialog holds up the click that opens it until it is closed, so the edits are queued
    // beforehand and run inside its event loop.
    QTimer::singleShot(0, [&] {
        CAlarmPeriod* dialog = page->alarmPeriod();
        QVERIFY(dialog->isVisible());
        auto* week = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxWeek"));
        // Items 0 to 6 are the single days and 7 stands for all of them, so one edit has to reach
        // seven schedules.
        choose(week, 7);   // All days
        auto* on = dialog->findChild<QCheckBox*>(QStringLiteral("checkBoxTime1"));
        // Ticks the period only when it is off, because a click on a ticked box would switch it
        // off.
        if (!on->isChecked())
            clickBox(on);
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditBeginHour1")), QStringLiteral("8"));
        typeInto(dialog->findChild<QLineEdit*>(QStringLiteral("lineEditEndHour1")), QStringLiteral("9"));
        for (QToolButton* b : dialog->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
        // Tells the code outside that the lambda ran to its end and that OK closed the dialog.
        edited = !dialog->isVisible();
    });
    QTest::mouseClick(setting, Qt::LeftButton);
    QVERIFY(edited);
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    const auto* back = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(page->configBuffer());
    for (int d = 0; d < 7; ++d) {
        const SDK_TimeSection& s = back->items[1].linkage.schedule.sections[d][0];
        QCOMPARE(s.enable, 1);
        QCOMPARE(s.startHour, 8);
        QCOMPARE(s.endHour, 9);
    }
    // r still points at the bytes that were served, so this shows that the local input's schedule
    // was not overwritten by the camera's.
    QVERIFY(std::memcmp(&back->items[64].linkage.schedule, &r->items[64].linkage.schedule,
                        sizeof(SDK_WeekTimeSections)) == 0);

    // Tour row: shown for two channels, hidden for one.
    struct Row {
        int analog, digital;
        bool tour;
    } rows[] = {{2, 0, true}, {1, 0, false}};
    // Channel 0 with one local alarm selects the local input, item 64, for the rows below and for
    // the camera check after them.
    f.bind(0);
    for (const Row& row : rows) {
        r->ability.localAlarms = 1;
        r->ability.analogChannels = row.analog;
        r->ability.digitalChannels = row.digital;
        f.openFunction(24);
        QVERIFY(f.answerBytes(KESSA_CONFIG_ALARM_IN, 0, served));
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxTourChannel"))->isVisible(), row.tour);
    }
    // A camera hides Show Message and saves its byte as received.
    DeviceConfigTarget::deviceType = 2;
    // Item 64 is the one shown for channel 0, so it is this entry whose hidden Show Message must
    // come back unchanged.
    r->items[64].linkage.showMessage = 1;
    f.openFunction(24);
    QVERIFY(f.answerBytes(KESSA_CONFIG_ALARM_IN, 0, served));
    QVERIFY(!page->findChild<QComboBox*>(QStringLiteral("comboBoxShowMessage"))->isVisible());
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    QCOMPARE(int(back->items[64].linkage.showMessage), 1);
    DeviceConfigTarget::deviceType = 0;
    // A failed get fills from the buffer; Apply and OK stay off.
    f.openFunction(24);
    // The trailing 0 marks the get as failed. The controls keep their usual state and only saving
    // is blocked, which the check on the Enable box confirms.
    QVERIFY(f.answerBytes(KESSA_CONFIG_ALARM_IN, 0, served, 0));
    QVERIFY(!button(page, "Apply")->isEnabled());
    QVERIFY(button(page, "Cancel")->isEnabled());
    QVERIFY(enable->isEnabled());
}

// Supplies main() with an application object and runs the class. The moc output is included after
// it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(AlarmPagesTest)
#include "test_alarm_pages.moc"
