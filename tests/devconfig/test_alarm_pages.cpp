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
#include "KessaConfigRecords.h"

namespace {

QString takeToast()
{
    const QString text = FancyMessageBox::Instance()->text();
    FancyMessageBox::Instance()->setText(QString());
    return text;
}

QToolButton* button(QWidget* w, const char* text)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == QLatin1String(text) && b->isVisible())
            return b;
    return nullptr;
}

void typeInto(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Picks an item of a combo box by keys, as the operator does.
void choose(QComboBox* box, int index)
{
    box->setFocus();
    while (box->currentIndex() < index)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index)
        QTest::keyClick(box, Qt::Key_Up);
}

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
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = uint8_t(i * 7 + 3);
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
    l.recordMask[1] = 1;
    l.alarmOutMask[0] = 1;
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
        window.onBindDeviceChannel(9, 2);
        DeviceConfigTarget::deviceId = 9;
        DeviceConfigTarget::channel = 2;
        DeviceConfigTarget::deviceType = 0;
        setCapability({8, 9, 10});
        window.resize(1100, 750);
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }
    void setCapability(std::initializer_list<int> bytes)
    {
        std::memset(DeviceConfigTarget::capability, 0, sizeof(SDK_SystemFunction));
        for (int b : bytes)
            DeviceConfigTarget::capability[b] = 1;
    }
    CVideoDetectConfig* container() { return window.pageOf<CVideoDetectConfig>(23); }
    void open()
    {
        window.onReturnMainPanel();
        window.onFunctionSelected(23);
    }
    // Shows the tab of that title and answers its get with the record.
    template <class Record>
    bool answer(int type, const Record& record)
    {
        char* block = window.pendingBlock(type);
        if (!block)
            return false;
        std::memcpy(block, &record, sizeof record);
        window.onDeviceConfigUpdate(9, 2, type, block, int(sizeof record), 1);
        return true;
    }
    void selectTab(const QString& title)
    {
        QTabWidget* tabs = container()->tabWidget();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == title)
                tabs->setCurrentIndex(i);
    }
};

QStringList tabTitles(QTabWidget* tabs)
{
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

}   // namespace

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
};

void AlarmPagesTest::containerTabsByCapability()
{
    Fixture f;
    f.setCapability({8, 10});
    f.open();
    CVideoDetectConfig* c = f.container();
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(c));
    QCOMPARE(tabTitles(c->tabWidget()), (QStringList{"Motion Detect", "Video Loss"}));
    QCOMPARE(c->tabWidget()->currentIndex(), 0);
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
    typeInto(page->findChild<QLineEdit*>(QStringLiteral("lineEditRecordDelay")), QStringLiteral("5"));
    takeToast();
    QTest::mouseClick(button(f.container(), "OK"), Qt::LeftButton);
    QCOMPARE(takeToast(), QStringLiteral("The time of record delay must be more than the 10!"));
    QCOMPARE(saves.count(), 0);
    QCOMPARE(f.window.currentPage(), static_cast<QWidget*>(f.window.menu()));
    // Cancel sends nothing either.
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_VIDEO_LOSS_ALARM, detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2)));
    QTest::mouseClick(button(f.container(), "Cancel"), Qt::LeftButton);
    QCOMPARE(saves.count(), 0);
}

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
    size_t at = 0;
    auto fromDetect = [&](auto r) {
        served.assign(reinterpret_cast<const uint8_t*>(&r), reinterpret_cast<const uint8_t*>(&r) + sizeof r);
        at = size_t(reinterpret_cast<const uint8_t*>(&r.linkage) - reinterpret_cast<const uint8_t*>(&r));
    };
    if (type == KESSA_CONFIG_SHELTER_ALARM) {
        auto r = detectRecord<SHELTER_ALARM_CONFIG_INFO>(4, 2);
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
        r.linkage.interval = 30;
        fromDetect(r);
    } else {
        // Channel 2: the local input of a 4-channel recorder, or the camera
        // on digital channel 1 of a 1 + 3 recorder.
        const auto d = detectRecord<VIDEO_LOSS_ALARM_CONFIG_INFO>(4, 2);
        served.assign(sizeof(ALARM_IN_CONFIG_INFO), 0);
        for (size_t i = 0; i < served.size(); ++i)
            served[i] = uint8_t(i * 5 + 1);
        auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(served.data());
        r->ability = ALARM_IN_ABILITY{};
        ALARM_IN_ABILITY& a = r->ability;
        a.hasPhoneReport = a.hasAlarmType = a.hasFtp = a.hasWriteLog = 1;
        a.hasPtzLink = a.hasRecord = a.hasSnapshot = a.ipcEnableEditable = 1;
        a.localAlarms = item == KESSA_ALARM_IN_LOCAL ? 4 : 0;
        a.analogChannels = item == KESSA_ALARM_IN_LOCAL ? 4 : 1;
        a.digitalChannels = item == KESSA_ALARM_IN_LOCAL ? 0 : 3;
        a.alarmOuts = 2;
        ALARM_IN_ITEM& it = r->items[item];
        it.enable = 1;
        it.sensorType = 1;
        it.linkage = d.linkage;
        it.linkage.interval = 30;
        it.linkage.mobileMessage = 1;
        it.linkage.multimediaMessage = 1;
        at = offsetof(ALARM_IN_CONFIG_INFO, items) + size_t(item) * sizeof(ALARM_IN_ITEM) + 8;
    }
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
    QWidget* host = input ? static_cast<QWidget*>(page) : static_cast<QWidget*>(f.container());
    const int size = page->configSize();
    QCOMPARE(size_t(size), served.size());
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
    l.recordEnable = 1;
    l.alarmOutEnable = 1;
    l.tourEnable = 0;
    l.snapshotEnable = 0;
    l.ptzEnable = 1;
    std::memcpy(expected.data() + at, &l, sizeof l);
    for (size_t i = 0; i < expected.size(); ++i)
        if (uint8_t(page->configBuffer()[i]) != expected[i])
            QFAIL(qPrintable(QStringLiteral("byte %1 changed").arg(i)));
    QCOMPARE(saved().interval, reinterpret_cast<const ALARM_LINKAGE_INFO*>(served.data() + at)->interval);
    QCOMPARE(saved().ptzLink[1].action, 5);

    // Delay rows.
    struct Delay {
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
        QCOMPARE(saves.count(), before + (d.toast ? 0 : 1));
        typeInto(e, QStringLiteral("20"));
    }
    // A hidden delay row goes back as loaded, unchecked.
    ALARM_LINKAGE_INFO* servedLinkage = reinterpret_cast<ALARM_LINKAGE_INFO*>(served.data() + at);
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
    choose(action, 0);
    QVERIFY(!number->isVisible());
    QCOMPARE(ptz->itemText(2), QStringLiteral("Channel3-None"));
    QCOMPARE(ptz->itemText(1), QStringLiteral("Channel2-None-9"));
    before = saves.count();
    QTest::mouseClick(button(host, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), before + 1);
    QCOMPARE(saved().ptzLink[2].action, 0);
    QCOMPARE(saved().ptzLink[2].number, 7);
    QCOMPARE(saved().ptzLink[1].action, 5);
    QCOMPARE(int(saved().recordMask[2]), 1);
    QCOMPARE(int(saved().recordEnable), 1);
    QCOMPARE(int(saved().ptzEnable), 1);
    if (input) {
        // The alarm input's own switches are never written.
        QCOMPARE(int(saved().mobileMessage), 1);
        QCOMPARE(int(saved().multimediaMessage), 1);
    }
}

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
    QCOMPARE(reinterpret_cast<SHELTER_ALARM_CONFIG_INFO*>(page->configBuffer())->level, 5);

    // Unticking Enable disables all but itself; ticking enables again.
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    QVERIFY(enable->isChecked());
    clickBox(enable);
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
    r.regionBits[0] = 3;
    r.regionBits[20] = 0xABCDu;   // past the rows: kept
    r.regionValid = 1;
    r.sensitivity = 2;
    r.linkage.interval = 30;
    QVERIFY(f.answer(KESSA_CONFIG_MOTION_ALARM, r));
    // Region's Setting sits above Period's.
    QToolButton* region = nullptr;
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
    QCOMPARE(asked.count(), 1);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("snap.png"));
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(picture));
    bool shown = false;
    QTimer::singleShot(0, [&] {
        CAreaSelect* area = page->areaSelect();
        shown = area->isVisible() && area->grid()->hasPicture();
        CMotionDetectArea* g = area->grid();
        QCOMPARE(g->rows(), 18);
        QTest::mouseClick(g, Qt::LeftButton, {}, g->cellRect(1, 4).center());
        for (QToolButton* b : area->findChildren<QToolButton*>())
            if (b->text() == QLatin1String("OK"))
                QTest::mouseClick(b, Qt::LeftButton);
    });
    emit f.window.updateCapturePic(picture);
    QVERIFY(shown);
    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    MOTION_ALARM_CONFIG_INFO back;
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 3u);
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
    QVERIFY(!region->isEnabled());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 0x77u);
    // Rows the editor refuses do the same.
    auto tooMany = r;
    tooMany.regionRows = 40;
    tooMany.regionBits[0] = 0x55u;
    f.open();
    QVERIFY(f.answer(KESSA_CONFIG_MOTION_ALARM, tooMany));
    QVERIFY(!region->isEnabled());
    QTest::mouseClick(button(f.container(), "Apply"), Qt::LeftButton);
    std::memcpy(&back, page->configBuffer(), sizeof back);
    QCOMPARE(back.regionBits[0], 0x55u);
}

QTEST_MAIN(AlarmPagesTest)
#include "test_alarm_pages.moc"
