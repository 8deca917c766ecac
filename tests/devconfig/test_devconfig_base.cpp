// The configuration type table as the window reads it, and the page base:
// the fetch on show, the copy into the page's buffer, the refused save of a
// record not read, the toasts.
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>
#include <utility>

#include "CConfigPageBase.h"
#include "CDeviceConfigWidget.h"
#include "ConfigTypeGui.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"

namespace {

// A page that counts what reaches its override.
class CountingPage : public CConfigPageBase
{
public:
    // The address of m_buffer is passed, not its value, so the base can set the pointer. The call
    // sits in the constructor body because m_buffer's own initialiser runs after the base
    // constructor; a pointer set any earlier would be reset to null.
    CountingPage(int type, int size, QWidget* parent)
        : CConfigPageBase(parent)
    {
        initConfigBuffer(type, &m_buffer, size);
    }
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override
    {
        // The same three tests decide whether an answer is this page's own. The target is read
        // from the DeviceConfigTarget statics on every call, so a test can move it between two
        // answers. A foreign answer changes neither counter and does not reach the base.
        if (type != configType() || deviceId != DeviceConfigTarget::deviceId ||
            channel != DeviceConfigTarget::channel)
            return;
        ++updates;
        lastValid = valid;
        // The counters are already set here, so a failed answer, with valid 0, counts as an update
        // too.
        CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
    }
    char* m_buffer = nullptr;
    int updates = 0;
    // Starts at -1, so a page that got no answer can be told from one whose answer was a failure
    // (0) or a success (1).
    int lastValid = -1;
};

// The toast's last text, cleared on reading.
QString takeToast()
{
    // The message box is one instance shared by the tests of the process. Without the reset, a
    // text left by one check would satisfy or spoil the next one.
    const QString text = FancyMessageBox::Instance()->text();
    FancyMessageBox::Instance()->setText(QString());
    return text;
}

}   // namespace

class DevConfigBaseTest : public QObject
{
    Q_OBJECT

private slots:
    void typeTableCoversEveryId();
    void answerReachesOverrideOnce();
    void unusableAnswersEndAsFailures();
    void routingOfSpecialTypes();
    void saveRefusedUntilRecordRead();
    void toastTable();
    void maskAndByteSwap();
};

void DevConfigBaseTest::typeTableCoversEveryId()
{
    for (int id = 0; id <= 100; ++id) {
        const KessaConfigTypeInfo* info = Kessa_ConfigTypeInfo(id);
        const ConfigTypeGui* gui = configTypeGui(id);
        // An id absent from one table has to be absent from the other. QCOMPARE leaves the
        // function on a mismatch, so once info is known to be non-null, gui can be dereferenced
        // below.
        QCOMPARE(gui != nullptr, info != nullptr);
        if (!info)
            continue;
        // These three ids have no fixed answer length. If they have a get, configGetLength reports
        // -1 for them instead of the table's size.
        const bool any = id == 35 || id == 65 || id == 71;
        QCOMPARE(gui->anyLength, any);
        // A type that cannot be fetched has length 0, whatever size its table entry carries.
        if (!info->get)
            QCOMPARE(configGetLength(id), 0);
        else
            QCOMPARE(configGetLength(id), any ? -1 : info->size);
    }
    // Get and save names are separate: 37 has a name for saving and an empty one for fetching.
    QCOMPARE(configSaveName(37), QStringLiteral("Record Config"));
    QVERIFY(configGetName(37).isEmpty());
    QCOMPARE(configGetName(68), QStringLiteral("Config"));
    QCOMPARE(configSaveName(67), QStringLiteral("UART"));
}

// Without a core the window cannot send; the answer road is driven directly
// with a block the test hands in as the core would.
void DevConfigBaseTest::answerReachesOverrideOnce()
{
    CDeviceConfigWidget window;
    // The window goes by its bound device and channel, the page by the DeviceConfigTarget statics.
    // Both have to say 7 and 2 before an answer gets through to the counters.
    window.onBindDeviceChannel(7, 2);
    DeviceConfigTarget::deviceId = 7;
    DeviceConfigTarget::channel = 2;
    // The page is a child of the window and also lives on the stack. Declared after the window, it
    // is destroyed first and leaves its parent's child list; in the other order the window would
    // delete a stack object.
    CountingPage page(KESSA_CONFIG_UART, int(sizeof(UART_CONFIG_INFO)), &window);
    // The slot is named through the base class, but it is virtual, so the signal runs
    // CountingPage's override.
    QObject::connect(&window, &CDeviceConfigWidget::updateConfig, &page, &CConfigPageBase::onUpdateConfig);

    UART_CONFIG_INFO record{};
    record.baudRate = 9600;
    window.onDeviceConfigUpdate(7, 2, KESSA_CONFIG_UART, reinterpret_cast<char*>(&record), int(sizeof record), 1);
    QCOMPARE(page.updates, 1);
    QCOMPARE(page.lastValid, 1);
    QVERIFY(page.isConfigLoaded());
    // Another channel's answer reaches nobody.
    window.onDeviceConfigUpdate(7, 3, KESSA_CONFIG_UART, reinterpret_cast<char*>(&record), int(sizeof record), 1);
    QCOMPARE(page.updates, 1);
}

void DevConfigBaseTest::unusableAnswersEndAsFailures()
{
    CDeviceConfigWidget window;
    window.onBindDeviceChannel(7, 2);
    DeviceConfigTarget::deviceId = 7;
    DeviceConfigTarget::channel = 2;
    QSignalSpy failed(&window, &CDeviceConfigWidget::notifyUpdateConfigResult);
    QSignalSpy updated(&window, &CDeviceConfigWidget::updateConfig);
    std::vector<char> bytes(4000, 0);
    for (int id = 0; id <= KESSA_CONFIG_MAX_ID; ++id) {
        const int length = configGetLength(id);
        // Length 0 means no get and -1 means any length, so "one byte short" says nothing about
        // those types.
        if (length <= 0 || id == KESSA_CONFIG_DDNS_STATUS)
            continue;
        // Cleared for each id, so the counts of 1 below belong to this one answer.
        failed.clear();
        updated.clear();
        // The result says success but the block is one byte short. The window has to turn that 1
        // into 0 in both signals: argument 1 of the notification and argument 4 of updateConfig.
        window.onDeviceConfigUpdate(7, 2, id, bytes.data(), length - 1, 1);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).toInt(), 0);
        QCOMPARE(updated.count(), 1);
        QCOMPARE(updated.at(0).at(4).toInt(), 0);
        failed.clear();
        updated.clear();
        // Here the length is right and the result is success, but there is no data, which must be
        // reported exactly once as well.
        window.onDeviceConfigUpdate(7, 2, id, nullptr, length, 1);
        QCOMPARE(failed.count(), 1);
    }
}

void DevConfigBaseTest::routingOfSpecialTypes()
{
    CDeviceConfigWidget window;
    window.onBindDeviceChannel(7, 2);
    // Larger than the longest length claimed below, 65604, so reading a whole record stays inside
    // the block.
    std::vector<char> bytes(110000, 0);
    QSignalSpy ddns(&window, &CDeviceConfigWidget::updateDDNSStatus);
    QSignalSpy wifi(&window, &CDeviceConfigWidget::getSeviceWifiDevices);
    QSignalSpy users(&window, &CDeviceConfigWidget::updateUserManagerInfo);
    QSignalSpy remote(&window, &CDeviceConfigWidget::updateDigRemoteChannelConfig);
    QSignalSpy search(&window, &CDeviceConfigWidget::updateDigRemoteChannelSearchDevice);
    QSignalSpy exported(&window, &CDeviceConfigWidget::updateDeviceExportConfig);
    QSignalSpy updated(&window, &CDeviceConfigWidget::updateConfig);

    // A failed DDNS answer still goes to its own signal, and its code -3 arrives unchanged instead
    // of becoming 0.
    window.onDeviceConfigUpdate(7, 2, 9, bytes.data(), 44, -3);
    QCOMPARE(ddns.count(), 1);
    QCOMPARE(ddns.at(0).at(4).toInt(), -3);
    window.onDeviceConfigUpdate(7, 2, 22, bytes.data(), 4484, 1);
    QCOMPARE(wifi.count(), 1);
    window.onDeviceConfigUpdate(7, 2, 62, bytes.data(), 1000, 1);
    // The window is bound to channel 2, yet a type 64 answer for channel 5 is delivered.
    window.onDeviceConfigUpdate(7, 5, 64, bytes.data(), 216, 1);
    QCOMPARE(remote.count(), 1);
    // Type 65 is accepted with channel -1 and a length of -1. The same answer for channel 3 is
    // dropped, so the count stays at 1.
    window.onDeviceConfigUpdate(7, -1, 65, bytes.data(), -1, 1);
    QCOMPARE(search.count(), 1);
    window.onDeviceConfigUpdate(7, 3, 65, bytes.data(), -1, 1);
    QCOMPARE(search.count(), 1);
    window.onDeviceConfigUpdate(7, 2, 69, bytes.data(), 65604, 1);
    QCOMPARE(exported.count(), 1);
    // A 62 answer of the wrong length ends as a failed get; 69 goes on to
    // the pages; the other routed types do not.
    QCOMPARE(users.count(), 0);
    // The two entries are in the order sent: first the failed 62, then the successful 69.
    QCOMPARE(updated.count(), 2);
    QCOMPARE(updated.at(0).at(0).toInt(), 62);
    QCOMPARE(updated.at(0).at(4).toInt(), 0);
    QCOMPARE(updated.at(1).at(0).toInt(), 69);
    QCOMPARE(updated.at(1).at(4).toInt(), 1);
}

void DevConfigBaseTest::saveRefusedUntilRecordRead()
{
    CDeviceConfigWidget window;
    window.onBindDeviceChannel(7, 2);
    DeviceConfigTarget::deviceId = 7;
    DeviceConfigTarget::channel = 2;
    CountingPage page(KESSA_CONFIG_ALARM_OUT, int(sizeof(ALARM_OUT_CONFIG_INFO)), &window);
    QObject::connect(&window, &CDeviceConfigWidget::updateConfig, &page, &CConfigPageBase::onUpdateConfig);
    // With this connection the failed get at the end raises a toast of its own. The refusal is
    // read after a later onSaveConfig, so it is the text found then.
    QObject::connect(&window, &CDeviceConfigWidget::notifyUpdateConfigResult, &page,
                     &CConfigPageBase::onNotifyUpdateResult);
    QSignalSpy saves(&page, &CConfigPageBase::saveConfig);
    // Drops whatever an earlier test left in the shared message box.
    takeToast();
    const QString refused = QStringLiteral("The configuration has not been read yet, nothing was saved");

    page.onSaveConfig();   // before any answer
    QCOMPARE(saves.count(), 0);
    QCOMPARE(takeToast(), refused);

    ALARM_OUT_CONFIG_INFO record{};
    record.count = 2;
    window.onDeviceConfigUpdate(7, 2, KESSA_CONFIG_ALARM_OUT, reinterpret_cast<char*>(&record),
                                int(sizeof record), 1);
    page.onSaveConfig();
    QCOMPARE(saves.count(), 1);

    // Another device or another channel of it clicked: the record read is
    // not the target's.
    for (const auto& [device, channel] : {std::pair<long, int>{8, 2}, std::pair<long, int>{7, 3}}) {
        DeviceConfigTarget::deviceId = device;
        DeviceConfigTarget::channel = channel;
        page.onSaveConfig();
        QCOMPARE(saves.count(), 1);
        QCOMPARE(takeToast(), refused);
    }
    DeviceConfigTarget::deviceId = 7;
    DeviceConfigTarget::channel = 2;
    // Back on the first target the record counts as read again without a new fetch, so the
    // refusals above did not discard it.
    page.onSaveConfig();
    QCOMPARE(saves.count(), 2);

    // A failed get clears it.
    window.onDeviceConfigUpdate(7, 2, KESSA_CONFIG_ALARM_OUT, nullptr, 0, -4);
    page.onSaveConfig();
    QCOMPARE(saves.count(), 2);
    QCOMPARE(takeToast(), refused);
}

void DevConfigBaseTest::toastTable()
{
    struct Row {
        bool save;
        int type;
        int result;
        const char* text;
    };
    // Type 51 has no name, hence the leading space in its texts. Result -40 has a text of its own
    // for type 37, while for type 67 it falls through to the unknown error behind the name "UART".
    const Row rows[] = {
        {false, 51, -3, " Get Config Offline"},
        {false, 51, -4, " Get Config Timeout"},
        {true, 37, -40, "this time  must be greater than 0 seconds"},
        {true, 67, -40, "UART Save Config Unknow Error"},
        {true, 51, 1, " Save Config Success"},
    };
    takeToast();
    for (const Row& row : rows) {
        // A new page for each row, because a page reacts only to results of the type it was built
        // with.
        CountingPage page(row.type, 16, nullptr);
        if (row.save)
            page.onNotifySavedResult(row.type, row.result);
        else
            page.onNotifyUpdateResult(row.type, row.result);
        QCOMPARE(takeToast(), QString::fromUtf8(row.text));
        page.onNotifySavedResult(row.type + 1, row.result);   // another type: nothing
        QVERIFY(takeToast().isEmpty());
    }
}

void DevConfigBaseTest::maskAndByteSwap()
{
    char mask[128];
    // Filled with a non-zero value, so the zeros checked next prove that the mask was cleared.
    std::memset(mask, 7, sizeof mask);
    QComboBox box;
    // An empty box gives false, but all 128 entries are still written.
    QVERIFY(!CConfigPageBase::comboToChannelMask(mask, &box));
    for (char c : mask)
        QCOMPARE(int(c), 0);
    // The item's position picks the mask entry and its data is the value. Only the second item
    // carries 1, so mask[1] becomes 1 and its neighbours 0.
    box.addItem(QStringLiteral("1"), 0);
    box.addItem(QStringLiteral("2"), 1);
    box.addItem(QStringLiteral("3"), 0);
    QVERIFY(CConfigPageBase::comboToChannelMask(mask, &box));
    QCOMPARE(int(mask[1]), 1);
    QCOMPARE(int(mask[0]) + int(mask[2]), 0);
    QVERIFY(!CConfigPageBase::comboToChannelMask(mask, nullptr));

    QCOMPARE(swapByteOrder32(0x11223344), 0x44332211);
    // A negative value checks the sign bit: -12345 is 0xFFFFCFC7, swaps to 0xC7CFFFFF and has to
    // swap back unchanged.
    QCOMPARE(swapByteOrder32(swapByteOrder32(-12345)), -12345);
}

QTEST_MAIN(DevConfigBaseTest)
#include "test_devconfig_base.moc"
