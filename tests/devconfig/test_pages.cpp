// The alarm output and serial port pages by mouse and keys. Alarm output: modes shown, changed and saved back; the
// "All" column; counts it cannot show; a mode it does not know.
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cstring>

#include "CAlarmOutputConfig.h"
#include "cuartconfig.h"
#include <QComboBox>
#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"

namespace {

// Output 0 is the "All" column and 1 upwards the outputs. Rows count from 1, so a row is the
// record's mode plus one: mode 2 of output 3 is radioButton3_3.
QRadioButton* radio(QWidget* page, int output, int row)
{
    return page->findChild<QRadioButton*>(QStringLiteral("radioButton%1_%2").arg(output).arg(row));
}

// These tests answer the pages' gets themselves, in the core's place: the
// facade the tree made on the way is closed so that no core answers too.
struct NoCore {
    NoCore() { CGlobalLogic::UnInstance(); }
};

// Shows the alarm output page for a device with the given number of outputs and leaves it waiting
// for its record, which load() then delivers. The members are built in the order they are
// declared, and that order matters: the window has to exist before NoCore closes the facade made
// along with it.
struct Fixture {
    CDeviceConfigWidget window;
    NoCore noCore;
    CAlarmOutputConfig* page = window.alarmOutputPage();
    Fixture(int outputs)
    {
        // Device 9 with channel -1 is the device itself. load() answers with the same pair, so the
        // two have to be changed together.
        window.onBindDeviceChannel(9, -1);
        DeviceConfigTarget::deviceId = 9;
        DeviceConfigTarget::channel = -1;
        DeviceConfigTarget::alarmOutChannels = outputs;
        window.resize(1000, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.onFunctionSelected(25);
        QCOMPARE(window.currentPage(), static_cast<QWidget*>(page));
    }
    // Answers the page's get as the core does: the record in the window's block.
    void load(const ALARM_OUT_CONFIG_INFO& record)
    {
        // The block exists while a get is waiting, so load() has to follow the page's opening. The
        // update is handed the same pointer that the get left behind.
        char* block = window.pendingBlock(KESSA_CONFIG_ALARM_OUT);
        QVERIFY(block);
        std::memcpy(block, &record, sizeof record);
        window.onDeviceConfigUpdate(9, -1, KESSA_CONFIG_ALARM_OUT, block, int(sizeof record), 1);
    }
};

// Modes 0, 1 and 2 for outputs 1 to 3, so each output has a different row checked, and status 1
// for all three. The other bytes keep the filler 0x5a, which shows up any byte that a save changes
// by mistake.
ALARM_OUT_CONFIG_INFO threeOutputs()
{
    ALARM_OUT_CONFIG_INFO r;
    std::memset(&r, 0x5a, sizeof r);   // bytes the page must carry
    r.count = 3;
    for (int i = 0; i < 3; ++i) {
        r.outputs[i].mode = i;
        r.outputs[i].status = 1;
    }
    return r;
}

// A radio button without text takes clicks on its indicator only.
void clickRadio(QRadioButton* b)
{
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The pages rename their buttons for the style sheet; they are found by text.
QToolButton* button(QWidget* page, const char* text)
{
    for (QToolButton* b : page->findChildren<QToolButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

}   // namespace

class PagesTest : public QObject
{
    Q_OBJECT

private slots:
    void modesChangedByClicksAndSaved();
    void allColumn();
    void countsOutOfRange();
    void unknownModeGoesBackAsReceived();
    void columnsBesideTheirLabels_data();
    void columnsBesideTheirLabels();
    void serialRoundTripByKeys();
};

void PagesTest::modesChangedByClicksAndSaved()
{
    Fixture f(3);
    const ALARM_OUT_CONFIG_INFO record = threeOutputs();
    f.load(record);
    QVERIFY(f.page->isEnabled());
    QVERIFY(radio(f.page, 1, 1)->isChecked());
    QVERIFY(radio(f.page, 2, 2)->isChecked());
    QVERIFY(radio(f.page, 3, 3)->isChecked());
    // The tick shows the record's status of 1; the box is disabled, so the operator can read it
    // but not set it.
    QVERIFY(f.page->findChild<QCheckBox*>(QStringLiteral("checkBox1"))->isChecked());
    QVERIFY(!f.page->findChild<QCheckBox*>(QStringLiteral("checkBox1"))->isEnabled());
    QVERIFY(!radio(f.page, 4, 1)->isVisible());

    // Output 1 goes from mode 0 to mode 2 and output 3 from mode 2 to mode 0. Output 2 is left
    // alone, to show that an untouched column keeps its mode.
    clickRadio(radio(f.page, 1, 3));
    clickRadio(radio(f.page, 3, 1));
    QSignalSpy saves(f.page, &CConfigPageBase::saveConfig);
    QTest::mouseClick(button(f.page, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.at(0).at(0).toInt(), KESSA_CONFIG_ALARM_OUT);
    QCOMPARE(saves.at(0).at(2).toInt(), 528);
    ALARM_OUT_CONFIG_INFO saved;
    std::memcpy(&saved, f.page->configBuffer(), sizeof saved);
    ALARM_OUT_CONFIG_INFO expected = record;
    // The status came in as 1 and is expected back as 0 for the three shown outputs, the untouched
    // second one included. As expected starts as a copy of the record, the comparison also covers
    // the filler behind the third output.
    expected.outputs[0] = {2, 0};
    expected.outputs[1] = {1, 0};
    expected.outputs[2] = {0, 0};
    QVERIFY(std::memcmp(&saved, &expected, sizeof saved) == 0);
}

void PagesTest::allColumn()
{
    {
        Fixture f(3);
        f.load(threeOutputs());
        QVERIFY(radio(f.page, 0, 2)->isVisible());
        // A click in the "All" column sets that row for each output. The link works the other way
        // too: once output 2 leaves the row, "All" no longer holds and loses its check.
        clickRadio(radio(f.page, 0, 2));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(radio(f.page, n, 2)->isChecked());
        QVERIFY(radio(f.page, 0, 2)->isChecked());
        clickRadio(radio(f.page, 2, 1));
        QVERIFY(!radio(f.page, 0, 2)->isChecked());
    }
    {
        Fixture f(1);
        ALARM_OUT_CONFIG_INFO one = threeOutputs();
        // With a single output there is nothing to set together, so the "All" column and its label
        // stay hidden.
        one.count = 1;
        f.load(one);
        QVERIFY(!radio(f.page, 0, 1)->isVisible());
        QVERIFY(!f.page->findChild<QLabel*>(QStringLiteral("labelAll"))->isVisible());
    }
}

void PagesTest::countsOutOfRange()
{
    // Zero, and one more than the eight outputs that the layout test below loads. The fixture
    // itself announces two outputs, so it is the record's count that empties the page here.
    for (int count : {0, 9}) {
        Fixture f(2);
        ALARM_OUT_CONFIG_INFO r = threeOutputs();
        r.count = count;
        f.load(r);
        QVERIFY(f.page->isEnabled());   // not left under the overlay
        QVERIFY(!radio(f.page, 1, 1)->isVisible());
        QVERIFY(!button(f.page, "Apply")->isEnabled());
        QVERIFY(!button(f.page, "OK")->isEnabled());
        QVERIFY(button(f.page, "Cancel")->isEnabled());
        QSignalSpy saves(f.page, &CConfigPageBase::saveConfig);
        // Called directly because the disabled buttons would swallow a click: the slot has to
        // refuse the save by itself.
        f.page->onSaveConfig();
        QCOMPARE(saves.count(), 0);
        QSignalSpy back(f.page, &CAlarmOutputConfig::returnToMainPanel);
        QTest::mouseClick(button(f.page, "Cancel"), Qt::LeftButton);
        QCOMPARE(back.count(), 1);
    }
}

void PagesTest::unknownModeGoesBackAsReceived()
{
    Fixture f(3);
    ALARM_OUT_CONFIG_INFO r = threeOutputs();
    // Mode 7 belongs to none of the three rows, so no button is checked. The save then has no
    // choice to write for output 2 and has to leave the received 7 in place.
    r.outputs[1].mode = 7;
    f.load(r);
    for (int row = 1; row <= 3; ++row)
        QVERIFY(!radio(f.page, 2, row)->isChecked());
    QSignalSpy saves(f.page, &CConfigPageBase::saveConfig);
    f.page->onSaveConfig();
    QCOMPARE(saves.count(), 1);
    const auto* saved = reinterpret_cast<const ALARM_OUT_CONFIG_INFO*>(f.page->configBuffer());
    QCOMPARE(saved->outputs[1].mode, 7);
    QCOMPARE(saved->outputs[0].mode, 0);
    QCOMPARE(saved->outputs[2].mode, 2);
}

void PagesTest::columnsBesideTheirLabels_data()
{
    QTest::addColumn<int>("outputs");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 output, configuration window") << 1 << QSize(1100, 750);
    QTest::newRow("1 output, maximised") << 1 << QSize(1920, 1010);
    QTest::newRow("3 outputs, maximised") << 3 << QSize(1920, 1010);
    QTest::newRow("8 outputs, maximised") << 8 << QSize(1920, 1010);
}

// The mode buttons stand beside the row labels that name them, column after
// column, however wide the window: the room left over stays on the right.
void PagesTest::columnsBesideTheirLabels()
{
    QFETCH(int, outputs);
    QFETCH(QSize, size);
    Fixture f(outputs);
    f.window.resize(size);
    ALARM_OUT_CONFIG_INFO record = threeOutputs();
    // Replaces the count of 3. With eight outputs, outputs 4 to 8 have the filler as their mode;
    // that does no harm, as this test measures positions and not checks.
    record.count = outputs;
    f.load(record);
    // Filling the page posts layout requests. They are delivered here, so that x() below gives the
    // final positions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::qWait(20);
    int labelsRight = 0;
    for (const char* name : {"labelAlarmMode", "labelAuto", "labelManual", "labelClosed", "labelStatus"}) {
        auto* label = f.page->findChild<QLabel*>(QLatin1String(name));
        // Measures the label's text and not the widget, which the layout may have made wider than
        // its words.
        labelsRight = std::max(labelsRight, label->x() + label->fontMetrics().horizontalAdvance(label->text()));
    }
    // The "All" column first when there is one, then the outputs.
    int left = labelsRight;
    // Starts at column 0 if "All" is shown, otherwise at output 1.
    for (int n = outputs > 1 ? 0 : 1; n <= outputs; ++n) {
        QRadioButton* b = radio(f.page, n, 1);
        QVERIFY(b->isVisible());
        const int gap = b->x() - left;
        QVERIFY2(gap >= 0 && gap <= 60, qPrintable(QStringLiteral("column %1 starts %2 px right of what stands before it")
                                                         .arg(n).arg(gap)));
        // Adds the width the button asks for, not the one it was given, so a stretched column
        // shows up as a gap before the next one.
        left = b->x() + b->sizeHint().width();
    }
}

void PagesTest::serialRoundTripByKeys()
{
    CDeviceConfigWidget window;
    NoCore noCore;
    window.onBindDeviceChannel(9, -1);
    DeviceConfigTarget::deviceId = 9;
    DeviceConfigTarget::channel = -1;
    cuartconfig* page = window.uartPage();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The serial page is not in the window's stack, so no menu function brings it up; the test
    // shows and raises it by hand.
    page->show();
    page->raise();
    UART_CONFIG_INFO r;
    std::memset(&r, 0x33, sizeof r);
    // Cleared after the filler, so that the name ends in a zero byte. The remaining bytes of the
    // record stay 0x33.
    std::memset(r.function, 0, sizeof r.function);
    std::strcpy(r.function, "GPS");
    // A rate the list does not offer: the box shows no choice (index -1), and the received number
    // must survive a save.
    r.baudRate = 14400;
    r.dataBits = 8;
    r.stopBits = 2;
    r.parity = 2;
    char* block = window.pendingBlock(KESSA_CONFIG_UART);
    QVERIFY(block);
    std::memcpy(block, &r, sizeof r);
    window.onDeviceConfigUpdate(9, -1, KESSA_CONFIG_UART, block, int(sizeof r), 1);
    // Once answered, the get is no longer pending and its block is gone.
    QVERIFY(!window.pendingBlock(KESSA_CONFIG_UART));
    auto* function = page->findChild<QComboBox*>(QStringLiteral("comboBoxFunction"));
    auto* baud = page->findChild<QComboBox*>(QStringLiteral("comboBoxBaudRate"));
    QCOMPARE(function->currentText(), QStringLiteral("GPS"));
    QCOMPARE(baud->currentIndex(), -1);
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxDataBits"))->currentText(), QStringLiteral("8"));
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxStopBits"))->currentText(), QStringLiteral("2"));
    QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxPartity"))->currentText(), QStringLiteral("Even"));

    QSignalSpy saves(page, &CConfigPageBase::saveConfig);
    page->onSaveConfig();   // nothing changed: 14400 goes back
    QCOMPARE(saves.count(), 1);
    // Points into the page's own buffer, so after the second save below it shows the new values
    // without being fetched again.
    const auto* saved = reinterpret_cast<const UART_CONFIG_INFO*>(page->configBuffer());
    QCOMPARE(saved->baudRate, 14400);
    QVERIFY(std::memcmp(saved, &r, sizeof r) == 0);

    // Keys: Function to the last item, parity up one.
    function->setFocus();
    QTest::keyClick(function, Qt::Key_End);
    auto* parity = page->findChild<QComboBox*>(QStringLiteral("comboBoxPartity"));
    parity->setFocus();
    // One step up from "Even", which is 2 in the record, so the save must hold 1.
    QTest::keyClick(parity, Qt::Key_Up);
    QTest::mouseClick(button(page, "Apply"), Qt::LeftButton);
    QCOMPARE(saves.count(), 2);
    QCOMPARE(QByteArray(saved->function), QByteArray("Transparent"));
    QCOMPARE(saved->parity, 1);
    QCOMPARE(saved->baudRate, 14400);
    // Byte 60 still has the filler: the save carries bytes that no control stands for.
    QCOMPARE(int(reinterpret_cast<const unsigned char*>(saved)[60]), 0x33);
}

QTEST_MAIN(PagesTest)
#include "test_pages.moc"
