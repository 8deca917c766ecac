// The digital channel page and its remote channel and remote network
// dialogs in the configuration window over the real core and simulator:
// "All" and channel switches, single-link rows, Delete with the connected
// number, "Zone Time", the tour time, the dialogs' lists by the recorder's
// information, searches by protocol and row clicks, the network dialog's
// checks and password forms, the reboot question.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <cstring>
#include <functional>

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDigitalChannelConfig.h"
#include "CLoadingTableView.h"
#include "CRemoteChannelDlg.h"
#include "CRemoteNetSetDlg.h"
#include "DigitalChannelTables.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "VideoTestSupport.h"

using namespace video_test;
using namespace digital;

namespace {

// The digital channels come after the analog ones, so this recorder's are device channels 2 to 5.
// Record block k belongs to device channel k + 2, and the page lists it as k + 3: block 0 is
// channel 2, shown as "3".
constexpr const char* kRecorder = "127.0.8.1";     // 2 analog, 4 digital
constexpr const char* kSingle = "127.0.8.2";       // 2 analog, 1 digital
constexpr const char* kCamera = "127.0.8.3";
// Both records are addressed with channel -1. The digital record holds every channel at once, so
// the tests pick a channel by its block offset and not by a channel argument.
constexpr int kDigitalCommand = 48, kInfoCommand = 49;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

void clickCell(QTableView* t, int row, int column)
{
    // visualRect gives viewport coordinates, so a row that is scrolled out of view would send the
    // click outside the viewport. Scrolling comes first for that reason.
    t->scrollTo(t->model()->index(row, column));
    const QRect r = t->visualRect(t->model()->index(row, column));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
}

// A double click on a row, as a person makes it: a click, then the second click.
void doubleClickRow(QTableView* t, int row)
{
    // Column 1 keeps both clicks off the check box in column 0, which would otherwise change the
    // connected row. Nothing scrolls here, so the row must already be in view.
    const QPoint at = t->visualRect(t->model()->index(row, 1)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
}

// The check box of a row's first cell.
void clickCheck(QTableView* t, int row)
{
    // The box sits at the left edge of the cell, so the click goes 10 pixels in from there. The
    // centre, as clickCell uses it, would select the row without reaching the box.
    const QRect r = t->visualRect(t->model()->index(row, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
}

// Fills one slot of block k in place. Fields not named here keep the bytes they had, so a test
// that needs a known slot zeroes the block first. Type 0 is the ordinary device; the tests use 3
// for a fixed camera.
void putRemote(std::vector<uint8_t>& rec, int k, int slot, const char* address, const char* name, int type = 0)
{
    RecordField r(reinterpret_cast<char*>(rec.data()), int(rec.size()));
    const long long at = slotAt(k, slot);
    r.setText(at + kAddressAt, kAddressWidth, QString::fromLatin1(address));
    r.setText(at + kNameAt, kTextWidth, QString::fromLatin1(name));
    r.setText(at + kUserAt, kTextWidth, QStringLiteral("admin"));
    r.setText(at + kPasswordAt, kTextWidth, QStringLiteral("admin"));
    r.setI32(at + kPortAt, 34567);
    r.setI32(at + kTypeAt, type);
}

int32_t word(const std::vector<uint8_t>& rec, long long at)
{
    // RecordField takes a writable pointer, hence the casts; this helper only reads. The offset is
    // in bytes.
    return RecordField(const_cast<char*>(reinterpret_cast<const char*>(rec.data())), int(rec.size())).i32(at);
}

// Builds a recorder information record: the text from byte 0, one flag per byte from 64, the
// address, mask and gateway from byte 136. The rest is zero, which also ends the text, so the text
// has to stay shorter than 64 bytes.
std::vector<uint8_t> info(const char* text, std::initializer_list<uint8_t> flags)
{
    std::vector<uint8_t> b(KESSA_DIGIT_INFO_SIZE, 0);
    std::memcpy(b.data(), text, std::strlen(text));
    int i = 64;
    for (uint8_t f : flags)
        b[size_t(i++)] = f;
    const uint8_t net[12] = {127, 0, 8, 1, 255, 255, 0, 0, 127, 0, 8, 254};
    std::memcpy(b.data() + 136, net, 12);
    return b;
}

// Picks an item by typing its first character: one change of the list.
void chooseByText(QComboBox* box, const QString& text)
{
    // The combo box searches by typed characters, so this works only where the first character is
    // unique among the items, and with the input interval of zero set in initTestCase. A failed
    // comparison leaves just this helper; the calling test runs on.
    box->setFocus();
    QTest::keyClicks(box, text.left(1));
    QCOMPARE(box->currentText(), text);
}

// A tool button by its text, shown or not (their object name is the style sheet's).
QToolButton* anyButton(QWidget* w, const QString& text)
{
    // The search goes through all nested children and takes the first match. Hidden buttons count
    // too, so a test can check that one is not visible. The result is null when no button has the
    // text.
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// The list order is kept, so a comparison with the result checks the order of the items as well as
// their texts.
QStringList items(QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

}   // namespace

// The tests share one window, one page and one simulated recorder, and Qt Test runs them in the
// order they are declared. Each one therefore seeds the block it works on and opens the page
// again, and a test that changes the recorder's information or faults sets them back.
class DigitalPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void allAndChannelSwitches();
    void singleLinkRowsDeleteAndZoneTime();
    void tourTimeEntry();
    void oneDigitalChannelHasNoAll();
    // Qt Test calls the slot with the _data suffix first and then runs the slot of the same name
    // once for each row it added.
    void dialogListsByRecorderInformation_data();
    void dialogListsByRecorderInformation();
    void dialogEntriesAndSearches();
    void failedAnswersAndTheLocalSearch();
    void netDialogChecksAndRecords_data();
    void netDialogChecksAndRecords();
    void netDialogAuto();
    void rebootQuestion();

private:
    bool open(long device, int channel);
    std::vector<uint8_t> seed(const char* address, const std::function<void(std::vector<uint8_t>&)>& edit);
    std::vector<uint8_t> stored(const char* address);
    QToolButton* pageButton(const QString& text) { return button(m_page, text); }
    // Apply, until the device's answer is shown: the record is stored then.
    bool apply()
    {
        // The old toast must go before the click: one left from an earlier save contains the same
        // words and would end the wait at once.
        clearToast();
        QTest::mouseClick(pageButton(QStringLiteral("Apply")), Qt::LeftButton);
        // Any toast with these words ends the wait, whatever the outcome it reports, so the tests
        // read the record back to see what was saved.
        return QTest::qWaitFor([] { return toast().contains(QStringLiteral("Save Config")); }, 15000);
    }

    // The window is deleted in cleanupTestCase; the page is obtained from it and is not deleted
    // separately.
    CDeviceConfigWidget* m_window = nullptr;
    CDigitalChannelConfig* m_page = nullptr;
    // These are the client's device ids, used to open the page. The simulator numbers its devices
    // by itself, and calls on sim() need m_recorderSim instead.
    long m_recorder = 0, m_single = 0;
    int m_recorderSim = 0;
};

void DigitalPageTest::initTestCase()
{
    QVERIFY(startClient());
    // Each typed character picks an item of its own.
    QApplication::setKeyboardInputInterval(0);
    // The devices must exist in the simulator before the client adds them by address.
    m_recorderSim = simulate("Digital recorder", kRecorder, 2, 4, 0);
    QVERIFY(m_recorderSim > 0);
    QVERIFY(simulate("Single", kSingle, 2, 1, 0) > 0);
    // The camera is never added to the client. It is there for the dialog's searches to find and
    // as the address in the seeded slots.
    QVERIFY(simulate("Cam", kCamera, 1, 0, 2) > 0);
    m_recorder = addDevice(QStringLiteral("Digital recorder"), kRecorder);
    m_single = addDevice(QStringLiteral("Single"), kSingle);
    QVERIFY(m_recorder > 0 && m_single > 0);
    m_window = new CDeviceConfigWidget;
    m_window->resize(1200, 760);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // open() compares the current page with this pointer, so the tests rely on the window showing
    // this same page object each time the function is chosen.
    m_page = m_window->pageOf<CDigitalChannelConfig>(36);
    QVERIFY(m_page);
}

void DigitalPageTest::cleanupTestCase()
{
    // The window goes first, while the client that its page works with is still running. If the
    // setup stopped early the pointer is null and the delete does nothing.
    delete m_window;
    stopClient();
}

bool DigitalPageTest::open(long device, int channel)
{
    // Going back to the main panel first makes each call bind the channel and choose the function
    // by clicks, even when the page is already showing. Channel -1 stands for the recorder itself.
    m_window->onReturnMainPanel();
    if (!bindByClick(*m_window, device, channel) || !clickFunction(*m_window, 36))
        return false;
    // The page stays disabled for a while after it is shown, so its controls are read only after
    // this wait. False means a wrong page or 15 seconds without an enabled one.
    return m_window->currentPage() == m_page && QTest::qWaitFor([&] { return m_page->isEnabled(); }, 15000);
}

std::vector<uint8_t> DigitalPageTest::seed(const char* address, const std::function<void(std::vector<uint8_t>&)>& edit)
{
    // Starts from the record the device has now, so whatever the edit does not touch stays as the
    // device or an earlier test left it.
    std::vector<uint8_t> rec = readRecord(address, kDigitalCommand, -1, size_t(kRecordSize));
    // Bytes the page does not read carry a pattern, to see them come back.
    for (int k = 0; k < 64; ++k)
        for (int s = 0; s < kSlots; ++s)
            rec[size_t(slotAt(k, s) + 348)] = uint8_t(0xA0 + s);
    // The edit runs after the pattern is laid, so a block it zeroes loses its pattern too. A test
    // that looks for the pattern must leave that block's other bytes alone.
    edit(rec);
    writeRecord(address, kDigitalCommand, -1, rec);
    // Returns exactly what was written, for a byte by byte comparison after the save.
    return rec;
}

std::vector<uint8_t> DigitalPageTest::stored(const char* address)
{
    // Reads by the device's address and not from the page's buffer, so it shows what a save really
    // delivered.
    return readRecord(address, kDigitalCommand, -1, size_t(kRecordSize));
}

// "All" shows block 0 and saves it into every channel; a switch between
// channels keeps the form of the one left, a switch to "All" drops it.
void DigitalPageTest::allAndChannelSwitches()
{
    const std::vector<uint8_t> seeded = seed(kRecorder, [](std::vector<uint8_t>& r) {
        putRemote(r, 0, 0, kCamera, "cam one");
        RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
        f.setI32(blockAt(0) + kTourTimeAt, 30);
        // Decode values are indexed by channel, four bytes each, so this offset without an
        // addition is the value of channel 0. The page must show it as "FlowPriority1".
        f.setU32(kDecodeValueAt, 3);
    });
    QVERIFY(open(m_recorder, -1));
    QComboBox* list = child<QComboBox>(m_page, "comboBoxChannel");
    // Two analog channels come first, so the four digital ones are numbered 3 to 6, and "All"
    // stands last.
    QCOMPARE(items(list), (QStringList{"3", "4", "5", "6", "All"}));
    QCOMPARE(list->currentText(), QStringLiteral("All"));
    QVERIFY(list->isEnabled());
    QCOMPARE(m_page->model()->rowCount(), 1);
    QCOMPARE(m_page->model()->item(0, 1)->text(), QStringLiteral("cam one"));
    QCOMPARE(m_page->model()->item(0, 2)->text(), QStringLiteral("IPC"));
    QCOMPARE(m_page->model()->item(0, 3)->text(), QString::fromLatin1(kCamera));
    QCOMPARE(m_page->model()->item(0, 4)->text(), QStringLiteral("1"));
    QCOMPARE(child<QComboBox>(m_page, "comboBoxDecode")->currentText(), QStringLiteral("FlowPriority1"));
    QVERIFY(child<QComboBox>(m_page, "comboBoxTime")->isVisible());
    QVERIFY(!child<QCheckBox>(m_page, "checkBoxSync")->isVisible());
    shot(m_page, QStringLiteral("digital_channel_all"));
    QCheckBox* enable = child<QCheckBox>(m_page, "checkBoxEnable");

    chooseByText(list, QStringLiteral("4"));   // from "All", nothing stored
    // The click lands at x = 5, on the box itself, because the middle of a wide widget may lie
    // beyond the box and its text.
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    QVERIFY(enable->isChecked());
    chooseByText(list, QStringLiteral("5"));   // the form of "4" is kept in the record
    QVERIFY(!enable->isChecked());
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(5, enable->height() / 2));
    chooseByText(list, QStringLiteral("All"));   // the form of "5" is dropped
    chooseByText(list, QStringLiteral("5"));
    QVERIFY(!enable->isChecked());
    QVERIFY(apply());
    std::vector<uint8_t> saved = stored(kRecorder);
    // The whole record is compared. Item "4" is block 1, so its switch is the single byte that may
    // differ: the change under "5" was dropped, and the pattern bytes the page does not read must
    // come back too.
    std::vector<uint8_t> expected = seeded;
    expected[size_t(blockAt(1) + kEnableAt)] = 1;
    QVERIFY(saved == expected);

    // Saved with "All": every channel a copy of block 0, decode value and time mode too.
    chooseByText(list, QStringLiteral("All"));
    QTRY_COMPARE(m_page->model()->rowCount(), 1);
    QVERIFY(apply());
    saved = stored(kRecorder);
    // Block 0 is the source, so the comparison starts at 1. Decode value and time mode are
    // compared apart from the block, each four bytes further per channel.
    for (int k = 1; k < 4; ++k) {
        QVERIFY(std::memcmp(saved.data() + blockAt(k), saved.data() + blockAt(0), size_t(kBlockSize)) == 0);
        QCOMPARE(word(saved, kDecodeValueAt + 4 * k), word(saved, kDecodeValueAt));
        QCOMPARE(word(saved, kTimeModeAt + 4 * k), word(saved, kTimeModeAt));
    }
    // Slot 5 was seeded with 0xA0 + 5 = 0xA5. It must still be there in the last channel's block,
    // so copying whole blocks keeps even the bytes the page does not read.
    QCOMPARE(saved[size_t(slotAt(3, 5) + 348)], uint8_t(0xA5));
    // The record has 64 blocks and this recorder uses four. The 60 that follow lie one after
    // another and must be as they were seeded.
    QVERIFY(std::memcmp(saved.data() + blockAt(4), seeded.data() + blockAt(4), size_t(kBlockSize) * 60) == 0);
}

// Single link: the rows are a radio group naming the connected
// configuration; Delete packs the slots and the number follows; a checked
// fixed camera forces "Zone Time".
void DigitalPageTest::singleLinkRowsDeleteAndZoneTime()
{
    const std::vector<uint8_t> seeded = seed(kRecorder, [](std::vector<uint8_t>& r) {
        std::memset(r.data() + blockAt(0), 0, size_t(kBlockSize));
        // The slots are named cfgA to cfgD so that a moved one can be recognised. Slot 1 gets type
        // 3, the fixed camera.
        for (int s = 0; s < 4; ++s)
            putRemote(r, 0, s, kCamera, QByteArray("cfg").append(char('A' + s)).constData(), s == 1 ? 3 : 0);
        RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
        f.setU8(blockAt(0) + kEnableAt, 1);
        // The connected number counts from 1, and 0 means none. The 3 stored here therefore checks
        // the row with index 2, read below as "..x.".
        f.setI32(blockAt(0) + kConnectedAt, 3);
    });
    // The first digital channel itself: the list shows it and is disabled.
    QVERIFY(open(m_recorder, 2));
    QComboBox* list = child<QComboBox>(m_page, "comboBoxChannel");
    QCOMPARE(list->currentText(), QStringLiteral("3"));
    QVERIFY(!list->isEnabled());
    QStandardItemModel* m = m_page->model();
    QCOMPARE(m->rowCount(), 4);
    // One character per row in row order, x for checked. A single comparison then shows both that
    // the right row is checked and that no other is.
    auto checks = [&] {
        QString s;
        for (int r = 0; r < m->rowCount(); ++r)
            s += m->item(r, 0)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return s;
    };
    QCOMPARE(checks(), QStringLiteral("..x."));
    QCOMPARE(m->item(1, 2)->text(), QStringLiteral("IPC"));   // device type 3
    QComboBox* time = child<QComboBox>(m_page, "comboBoxTime");
    QVERIFY(time->isEnabled());
    QTableView* t = m_page->table();
    clickCheck(t, 1);   // the fixed camera: "Zone Time", the list disabled
    QCOMPARE(checks(), QStringLiteral(".x.."));
    QVERIFY(!time->isEnabled());
    QCOMPARE(time->currentText(), QStringLiteral("Zone Time"));
    shot(m_page, QStringLiteral("digital_channel_zone_time"));
    clickCheck(t, 1);   // unchecked: none connected
    QCOMPARE(checks(), QStringLiteral("...."));
    // The time list was locked by the checked fixed camera only, so it opens again once that row
    // is unchecked.
    QVERIFY(time->isEnabled());
    clickCheck(t, 3);
    QCOMPARE(checks(), QStringLiteral("...x"));
    // Delete row 2 of 4: the connected fourth moves up to 3.
    clickCell(t, 1, 1);
    // Delete takes the selected row and not the checked one. The click before it was in column 1,
    // which selects row 2 and leaves the check on row 4.
    QTest::mouseClick(pageButton(QStringLiteral("Delete")), Qt::LeftButton);
    QCOMPARE(m->rowCount(), 3);
    // The rows are numbered anew after a deletion: the former fourth row now reads "3", and cfgC
    // has moved into the place of the deleted cfgB.
    QCOMPARE(m->item(2, 0)->text(), QStringLiteral("3"));
    QCOMPARE(m->item(1, 1)->text(), QStringLiteral("cfgC"));
    QCOMPARE(checks(), QStringLiteral("..x"));
    QVERIFY(apply());
    std::vector<uint8_t> saved = stored(kRecorder);
    QCOMPARE(word(saved, blockAt(0) + kConnectedAt), 3);
    // The slots must be packed without a gap: slot 0 stays, slot 1 holds the old slot 2, slot 2
    // the old slot 3. Whole slots are compared, so no field may be lost in the move.
    for (int s = 0; s < 3; ++s) {
        const int from = s == 0 ? 0 : s + 1;
        QVERIFY2(std::memcmp(saved.data() + slotAt(0, s), seeded.data() + slotAt(0, from), size_t(kSlotSize)) == 0,
                 qPrintable(QString::number(s)));
    }
    // The slot freed at the end must not keep a copy of its old contents; the first byte of the
    // address shows it is empty.
    for (int s = 3; s < kSlots; ++s)
        QCOMPARE(saved[size_t(slotAt(0, s) + kAddressAt)], uint8_t(0));
    // Deleting the connected one leaves none connected.
    clickCell(t, 2, 1);
    QTest::mouseClick(pageButton(QStringLiteral("Delete")), Qt::LeftButton);
    QCOMPARE(checks(), QStringLiteral(".."));
    QVERIFY(apply());
    QCOMPARE(word(stored(kRecorder), blockAt(0) + kConnectedAt), 0);
    // Delete without a selected row does nothing.
    QTest::mouseClick(pageButton(QStringLiteral("Delete")), Qt::LeftButton);
    // The deletion before this left no row selected, and this check depends on that.
    QCOMPARE(m->rowCount(), 2);
}

// Touring: several rows checked become tour members; the tour time is
// clamped as it is typed and when the field is left; empty stores 10.
void DigitalPageTest::tourTimeEntry()
{
    // Zeroing block 1 also puts it in single link, so the tour time starts hidden although 45 is
    // stored. Block 1 is device channel 3, the one opened below.
    seed(kRecorder, [](std::vector<uint8_t>& r) {
        std::memset(r.data() + blockAt(1), 0, size_t(kBlockSize));
        for (int s = 0; s < 3; ++s)
            putRemote(r, 1, s, kCamera, "t");
        RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
        f.setU8(blockAt(1) + kEnableAt, 1);
        f.setI32(blockAt(1) + kTourTimeAt, 45);
    });
    QVERIFY(open(m_recorder, 3));
    QComboBox* mode = child<QComboBox>(m_page, "comboBoxMode");
    QLineEdit* tour = child<QLineEdit>(m_page, "lineEditTourTime");
    QVERIFY(!tour->isVisible());
    chooseByKeys(mode, 1);
    QVERIFY(tour->isVisible());
    // The stored 45 shows as soon as touring is chosen, so a tour time is read from the record
    // even when the link mode does not use it.
    QCOMPARE(tour->text(), QStringLiteral("45"));
    QTableView* t = m_page->table();
    clickCheck(t, 0);
    clickCheck(t, 2);
    // The upper limit works while typing: 700 becomes 600 at once, as further digits could only
    // make it larger.
    typeInto(tour, QStringLiteral("700"));
    QCOMPARE(tour->text(), QStringLiteral("600"));
    // A value under the lower limit has to stay while typing, since 5 may be the start of 50.
    // Return ends the entry, and then it is raised to 10.
    typeInto(tour, QStringLiteral("5"));
    QCOMPARE(tour->text(), QStringLiteral("5"));
    QTest::keyClick(tour, Qt::Key_Return);
    QCOMPARE(tour->text(), QStringLiteral("10"));
    typeInto(tour, QString());
    shot(m_page, QStringLiteral("digital_channel_tour"));
    QVERIFY(apply());
    const std::vector<uint8_t> saved = stored(kRecorder);
    QCOMPARE(word(saved, blockAt(1) + kLinkModeAt), 1);
    QCOMPARE(word(saved, blockAt(1) + kTourTimeAt), 10);
    // The first byte of a slot marks it as a tour member. Rows 0 and 2 were checked, so the three
    // slots read 1, 0, 1.
    QCOMPARE(saved[size_t(slotAt(1, 0))], uint8_t(1));
    QCOMPARE(saved[size_t(slotAt(1, 1))], uint8_t(0));
    QCOMPARE(saved[size_t(slotAt(1, 2))], uint8_t(1));
}

void DigitalPageTest::oneDigitalChannelHasNoAll()
{
    QVERIFY(open(m_single, -1));
    QComboBox* list = child<QComboBox>(m_page, "comboBoxChannel");
    // With a single digital channel "All" would mean the same as that channel, so it is not
    // offered even though the recorder itself was opened.
    QCOMPARE(items(list), QStringList{"3"});
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(!child<QCheckBox>(m_page, "checkBoxEnable")->isChecked());
    QCOMPARE(m_page->model()->rowCount(), 0);
}

void DigitalPageTest::dialogListsByRecorderInformation_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("flags");
    QTest::addColumn<QStringList>("protocols");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("searches");
    QTest::addColumn<bool>("netConfig");
    QTest::addColumn<bool>("stream");
    // The flags contain zero bytes, so each array is given its length of 6; otherwise it would end
    // at the first zero. In this row the text wins over the flags: the protocols shrink to a
    // locked "TCP", while the search list still offers "MAC".
    QTest::newRow("R09: TCP only") << QByteArray("V4.02.R09.1") << QByteArray("\1\1\1\1\1\0", 6)
                                   << QStringList{"TCP"} << false << QStringList{"KORIX", "ONVIF", "MAC", "All"}
                                   << true << true;
    // The second flag, byte 65, adds "MAC" to both lists. It also moves "All" from the third place
    // to the fourth in the search list, which matters to code that picks by position.
    QTest::newRow("MAC offered") << QByteArray("V4.02.R11.1") << QByteArray("\0\1\0\1\0\0", 6)
                                 << QStringList{"KORIX", "ONVIF", "MAC"} << true
                                 << QStringList{"KORIX", "ONVIF", "MAC", "All"} << false << true;
    // With neither the second nor the third flag set, the two basic protocols are shown but cannot
    // be changed. The sixth flag hides the stream list.
    QTest::newRow("protocols off") << QByteArray("x") << QByteArray("\0\0\0\1\0\1", 6)
                                   << QStringList{"KORIX", "ONVIF"} << false << QStringList{"KORIX", "ONVIF", "All"}
                                   << false << false;
    // The third flag adds "NAT" to the protocols and unlocks that list. It adds nothing to the
    // searches.
    QTest::newRow("NAT") << QByteArray("x") << QByteArray("\1\0\1\1\1\0", 6)
                         << QStringList{"KORIX", "ONVIF", "NAT"} << true << QStringList{"KORIX", "ONVIF", "All"}
                         << true << true;
}

// The dialog's lists follow the recorder's information, asked at each preparation.
void DigitalPageTest::dialogListsByRecorderInformation()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, flags);
    // The record is built without flags, and the row's six bytes are then copied to where info()
    // would have put them.
    std::vector<uint8_t> b = info(text.constData(), {});
    std::memcpy(b.data() + 64, flags.constData(), 6);
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, b));
    seed(kRecorder, [](std::vector<uint8_t>& r) {
        std::memset(r.data() + blockAt(2), 0, size_t(kBlockSize));
        putRemote(r, 2, 0, kCamera, "existing");
        r[size_t(blockAt(2))] = 1;
    });
    QVERIFY(open(m_recorder, 4));
    CRemoteChannelDlg* dlg = m_page->dialog();
    // Set after the last check in the callback. A check that fails there only leaves the callback,
    // so the flag stays false and fails the test as well.
    bool done = false;
    // The handler has to be in place before the double click, because the click does not return
    // until the dialog is closed.
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        QComboBox* protocol = child<QComboBox>(dlg, "comboBoxProtocol");
        if (QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000)) {
            QTEST(items(protocol), "protocols");
            QTEST(protocol->isEnabled(), "enabled");
            QTEST(items(child<QComboBox>(dlg, "comboBoxProtocol1")), "searches");
            QTEST(anyButton(dlg, QStringLiteral("NetConfig"))->isVisible(), "netConfig");
            QTEST(child<QComboBox>(dlg, "comboBoxStream")->isVisible(), "stream");
            QCOMPARE(child<QLineEdit>(dlg, "lineEditCfgName")->text(), QStringLiteral("existing"));
            done = true;
        }
        // Runs even when the information never arrived, since the double click below is waiting
        // for the dialog to close.
        dlg->onbtnCancel();
    });
    doubleClickRow(m_page->table(), 0);
    QVERIFY(done);
    // An empty record ends the use of this row's information, so that the next row or test does
    // not start with its lists.
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, {}));
}

// A new entry's defaults, a NAT entry, a fixed camera, the searches by
// protocol with their row clicks, a too long text.
void DigitalPageTest::dialogEntriesAndSearches()
{
    std::vector<uint8_t> b = info("V4.02.R11.1", {1, 0, 1, 1, 1, 0});
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, b));
    seed(kRecorder, [](std::vector<uint8_t>& r) {
        std::memset(r.data() + blockAt(3), 0, size_t(kBlockSize));
        putRemote(r, 3, 0, "SN0001", "nat");
        putRemote(r, 3, 1, kCamera, "fixed", 3);
        RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
        // The stored protocol is a value and not a position in the list: NAT is 3, although here
        // it is the third item, at index 2. Its address field carries a series ID instead of an IP
        // address.
        f.setI32(slotAt(3, 0) + kProtocolAt, 3);
        // A port other than the default, to see later whether opening the dialog changed the
        // page's own record.
        f.setI32(slotAt(3, 0) + kPortAt, 1234);
        r[size_t(blockAt(3))] = 1;
    });
    QVERIFY(open(m_recorder, 5));
    CRemoteChannelDlg* dlg = m_page->dialog();
    QTableView* t = m_page->table();
    // The dialog fills its lists and fields once the recorder's information is in, so each
    // callback waits for this before it looks at them.
    auto waitFilled = [&] { return QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000); };

    // The NAT entry: the default port in the working copy only, the port and search controls hidden.
    bool nat = false;
    // For NAT the dialog puts 34567 into its own copy, although the slot says 1234, and hides the
    // field. Choosing the first protocol brings the port field back and renames the address label.
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        if (waitFilled()) {
            QCOMPARE(child<QLabel>(dlg, "labelIPAddress")->text(), QStringLiteral("SeriesID"));
            QVERIFY(!child<QLineEdit>(dlg, "lineEditPortNum")->isVisible());
            QVERIFY(!anyButton(dlg, QStringLiteral("Search"))->isVisible());
            QVERIFY(!dlg->table()->isVisible());
            QCOMPARE(child<QLineEdit>(dlg, "lineEditPortNum")->text(), QStringLiteral("34567"));
            shot(dlg, QStringLiteral("remote_channel_nat"));
            chooseByKeys(child<QComboBox>(dlg, "comboBoxProtocol"), 0);
            QVERIFY(child<QLineEdit>(dlg, "lineEditPortNum")->isVisible());
            QCOMPARE(child<QLabel>(dlg, "labelIPAddress")->text(), QStringLiteral("IPAddress"));
            nat = true;
        }
        QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton);
    });
    doubleClickRow(t, 0);
    QVERIFY(nat);
    // A view of the page's buffer and not a copy of it, so the later checks through it see what OK
    // has written in the meantime.
    const RecordField page(m_page->configBuffer(), m_page->configSize());
    QCOMPARE(page.i32(slotAt(3, 0) + kPortAt), 1234);   // Cancel left the page's record alone

    // The fixed camera: its device controls disabled; OK keeps its type.
    bool fixed = false;
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        if (waitFilled()) {
            // A fixed camera's address and device settings may not be edited. The control's name
            // is passed as the message, so a failure tells which one was enabled.
            for (const char* name : {"comboBoxDevType", "lineEditRemoteChannel", "lineEditIPAddress", "comboBoxProtocol"})
                QVERIFY2(!dlg->findChild<QWidget*>(QLatin1String(name))->isEnabled(), name);
            QVERIFY(!anyButton(dlg, QStringLiteral("Search"))->isEnabled());
            fixed = true;
        }
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
    });
    doubleClickRow(t, 1);
    QVERIFY(fixed);
    QCOMPARE(page.i32(slotAt(3, 1) + kTypeAt), 3);

    // A new entry for row 2: its defaults; the searches by protocol.
    struct Search {
        // The item is a position in the search list. The flag is added to the search command, and
        // the sum is the number that goes out to the recorder.
        int item, flag;
        QStringList found;   // addresses listed
    };
    const QString cam = QString::fromLatin1(kCamera);
    bool searched = false;
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        if (!waitFilled()) {
            QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton);
            return;
        }
        // The suggested name carries the number of the new row: two entries exist, so it is
        // chConfig3.
        QCOMPARE(child<QLineEdit>(dlg, "lineEditCfgName")->text(), QStringLiteral("chConfig3"));
        QCOMPARE(child<QLineEdit>(dlg, "lineEditRemoteChannel")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(dlg, "lineEditUserName")->text(), QStringLiteral("admin"));
        QCOMPARE(child<QLineEdit>(dlg, "lineEditPortNum")->text(), QStringLiteral("34567"));
        QComboBox* by = child<QComboBox>(dlg, "comboBoxProtocol1");
        QToolButton* go = anyButton(dlg, QStringLiteral("Search"));
        // One recorder is taken offline for the three searches to show that such a device is not
        // listed. It goes online again right after them, as later tests share it.
        devsim::Simulator::instance().setOnline(simulatorId(kSingle), false);
        // Without "MAC" the search list is KORIX, ONVIF, All, hence the positions 0, 1 and 2.
        for (const Search& s : {Search{0, 129, {}}, Search{1, 65534, {}}, Search{2, 65536, {}}}) {
            chooseByKeys(by, s.item);
            // Cleared for each search, or the call of the one before would be found again.
            sim().clearJournal();
            QTest::mouseClick(go, Qt::LeftButton);
            // The table is disabled while a search runs and enabled when it ends, so these two
            // checks show both its start and its end.
            QVERIFY(!dlg->table()->isEnabled());
            QVERIFY(QTest::qWaitFor([&] { return dlg->table()->isEnabled(); }, 15000));
            bool sent = false;
            // The first argument must be the whole command number. The comma in the compared text
            // stops a longer number with the same first digits from matching.
            for (const devsim::JournalEntry& j : sim().journal())
                sent = sent || (j.function == "Tessaro_SearchDeviceList" &&
                                j.args.rfind(std::to_string(KESSA_DIGIT_SEARCH_COMMAND + s.flag) + ",", 0) == 0);
            QVERIFY2(sent, qPrintable(QString::number(s.flag)));
            QStringList listed;
            for (int r = 0; r < dlg->model()->rowCount(); ++r)
                listed << dlg->model()->item(r, 3)->text();
            // removeDuplicates returns how many it took out, so 0 means that no address was listed
            // twice.
            QCOMPARE(listed.removeDuplicates(), 0);
            QVERIFY(!listed.contains(QString::fromLatin1(kRecorder)));
            QVERIFY(!listed.contains(QString::fromLatin1(kSingle)));   // offline
            // The camera answers the first search and "All" but not the ONVIF one; the ONVIF
            // camera does the reverse and is missing only from the first.
            QCOMPARE(listed.contains(cam), s.flag != 65534);
            QCOMPARE(listed.contains(QStringLiteral("127.0.0.15")), s.flag != 129);   // the ONVIF camera
        }
        devsim::Simulator::instance().setOnline(simulatorId(kSingle), true);
        shot(dlg, QStringLiteral("remote_channel_search"));
        // Row clicks set the protocol by how the device was found.
        QStandardItemModel* found = dlg->model();
        // The table still holds the result of the last search, "All", so both cameras are in it.
        for (int r = 0; r < found->rowCount(); ++r) {
            const QString a = found->item(r, 3)->text();
            if (a != cam && a != QStringLiteral("127.0.0.15"))
                continue;
            clickCell(dlg->table(), r, 3);
            QCOMPARE(child<QLineEdit>(dlg, "lineEditIPAddress")->text(), a);
            // NAT is offered: a picked device is always NAT.
            QCOMPARE(child<QComboBox>(dlg, "comboBoxProtocol")->currentText(), QStringLiteral("NAT"));
            // The network settings can be changed from here only for the camera on kCamera; for
            // the ONVIF camera the button is disabled.
            QCOMPARE(anyButton(dlg, QStringLiteral("NetConfig"))->isEnabled(), a == cam);
            // Puts the first protocol back, so that the next row click has to set "NAT" by itself.
            // After the loop it also leaves the protocol 0 that the saved entry is checked for.
            chooseByKeys(child<QComboBox>(dlg, "comboBoxProtocol"), 0);
        }
        // A user name past its field: refused, the dialog stays.
        clearToast();
        typeInto(child<QLineEdit>(dlg, "lineEditUserName"), QString(64, QLatin1Char('u')));
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("UserName is too long!"));
        QVERIFY(dlg->isVisible());
        typeInto(child<QLineEdit>(dlg, "lineEditUserName"), QStringLiteral("admin"));
        // The row clicks overwrote the address, so it is typed again before the entry is accepted.
        typeInto(child<QLineEdit>(dlg, "lineEditIPAddress"), cam);
        typeInto(child<QLineEdit>(dlg, "lineEditRemoteChannel"), QStringLiteral("x"));
        searched = true;
        QTest::mouseClick(button(dlg, QStringLiteral("OK")), Qt::LeftButton);
    });
    QTest::mouseClick(pageButton(QStringLiteral("Add")), Qt::LeftButton);
    QVERIFY(searched);
    QCOMPARE(m_page->model()->rowCount(), 3);
    QCOMPARE(m_page->model()->item(2, 1)->text(), QStringLiteral("chConfig3"));
    // A remote channel that is not a number is no error for the dialog: it accepts the entry and
    // stores -1.
    QCOMPARE(page.i32(slotAt(3, 2) + kRemoteChannelAt), -1);   // not a number
    QCOMPARE(page.i32(slotAt(3, 2) + kProtocolAt), 0);
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, {}));
}

// Failed information and search answers reach the dialog: the form as from
// a record of zeros, the search ended. A recorder searching by itself lists
// its 144-byte records, one row per address.
void DigitalPageTest::failedAnswersAndTheLocalSearch()
{
    seed(kRecorder, [](std::vector<uint8_t>& r) {
        std::memset(r.data() + blockAt(0), 0, size_t(kBlockSize));
        r[size_t(blockAt(0))] = 1;
    });
    QVERIFY(open(m_recorder, 2));
    CRemoteChannelDlg* dlg = m_page->dialog();
    bool failed = false;
    // The fault stays on until the dialog is closed, so that both the request for the information
    // and the search run into it.
    sim().setDigitalFaults(m_recorderSim, 0, true, false);
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        QComboBox* protocol = child<QComboBox>(dlg, "comboBoxProtocol");
        const bool filled = QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000);
        if (filled && toast().contains(QStringLiteral("Get Config"))) {
            // These are the same lists as for a recorder whose protocol flags are all zero, and
            // the protocol cannot be changed.
            QCOMPARE(items(protocol), (QStringList{"KORIX", "ONVIF"}));
            QVERIFY(!protocol->isEnabled());
            QVERIFY(!anyButton(dlg, QStringLiteral("NetConfig"))->isVisible());
            QTest::mouseClick(anyButton(dlg, QStringLiteral("Search")), Qt::LeftButton);
            // A failed search must still end: the table and the button come back and no row is
            // added. Otherwise the user could not search again.
            failed = QTest::qWaitFor([&] { return dlg->table()->isEnabled(); }, 15000) &&
                     anyButton(dlg, QStringLiteral("Search"))->isEnabled() && dlg->model()->rowCount() == 0;
        }
        QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton);
    });
    clearToast();
    QTest::mouseClick(pageButton(QStringLiteral("Add")), Qt::LeftButton);
    // Switched off before the result is checked, because a failing check leaves the function and
    // the fault would stay on for the tests that follow.
    sim().setDigitalFaults(m_recorderSim, 0, false, false);
    QVERIFY(failed);

    // The recorder's own search (search method 0).
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, info("V4.02.R11.1", {1, 0, 0, 0, 1, 0})));
    bool local = false;
    whenModal("CRemoteChannelDlg", [&](QWidget*) {
        if (QTest::qWaitFor([&] { return dlg->informationRead(); }, 10000)) {
            QTest::mouseClick(anyButton(dlg, QStringLiteral("Search")), Qt::LeftButton);
            QVERIFY(QTest::qWaitFor([&] { return dlg->table()->isEnabled() && dlg->model()->rowCount() > 0; }, 15000));
            bool journaled = false;
            // The journal tells which search was made. Here it must be the local one, a different
            // function from the one the searches by protocol call.
            for (const devsim::JournalEntry& j : sim().journal())
                journaled = journaled || j.function == "Tessaro_SearchLocalDeviceList";
            QVERIFY(journaled);
            QStringList listed;
            for (int r = 0; r < dlg->model()->rowCount(); ++r)
                listed << dlg->model()->item(r, 3)->text();
            QCOMPARE(listed.removeDuplicates(), 0);
            // Empty records in the recorder's answer have this address and must not become rows.
            QVERIFY(!listed.contains(QStringLiteral("0.0.0.0")));
            // The position in the list is used as the table row. That holds only because the check
            // above has shown that no duplicate was removed.
            const int row = int(listed.indexOf(QString::fromLatin1(kCamera)));
            QVERIFY(row >= 0);
            clickCell(dlg->table(), row, 1);
            QCOMPARE(child<QLineEdit>(dlg, "lineEditIPAddress")->text(), QString::fromLatin1(kCamera));
            QCOMPARE(child<QLineEdit>(dlg, "lineEditPortNum")->text(), QStringLiteral("34567"));
            QVERIFY(anyButton(dlg, QStringLiteral("NetConfig"))->isEnabled());
            local = true;
        }
        QTest::mouseClick(button(dlg, QStringLiteral("Cancel")), Qt::LeftButton);
    });
    // The earlier part of this test searched too, so the journal is emptied before the dialog is
    // opened for the local search.
    sim().clearJournal();
    QTest::mouseClick(pageButton(QStringLiteral("Add")), Qt::LeftButton);
    QVERIFY(local);
    // The dialog was cancelled both times, so neither the failed search nor the picked camera left
    // a row.
    QCOMPARE(m_page->model()->rowCount(), 0);
    QVERIFY(sim().setConfigRecord(m_recorderSim, kInfoCommand, -1, {}));
}

void DigitalPageTest::netDialogChecksAndRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");   // empty: accepted
    QTest::addColumn<QByteArray>("sent");   // the password field as sent
    const QString m = QStringLiteral("255.255.255.0"), g = QStringLiteral("127.0.9.1");
    // The password goes out as Base64: 10 characters become 16, four for every three begun.
    QTest::newRow("Base64") << "cam" << "127.0.9.5" << m << g << "admin" << "0123456789" << ""
                            << QByteArray("MDEyMzQ1Njc4OQ==");
    // The password stays plain for a device with exactly this name. The next row differs only in
    // its first letter and gets Base64 again, so the comparison respects case.
    QTest::newRow("plain for Hikvision") << "Hikvision" << "127.0.9.5" << m << g << "admin" << "pw" << ""
                                         << QByteArray("pw");
    QTest::newRow("hikvision is not") << "hikvision" << "127.0.9.5" << m << g << "admin" << "pw" << ""
                                      << QByteArray("cHc=");
    // The user field is 32 bytes and may be filled to the last one; the row with 33 is refused.
    QTest::newRow("32-byte user") << "cam" << "127.0.9.5" << m << g << QString(32, 'u') << "" << "" << QByteArray();
    QTest::newRow("number missing") << "cam" << "127.0.9" << m << g << "admin" << "" << "Invalid Param" << QByteArray();
    QTest::newRow("over 255") << "cam" << "127.0.9.256" << m << g << "admin" << "" << "Invalid Param" << QByteArray();
    QTest::newRow("0.0.0.0") << "cam" << "0.0.0.0" << m << g << "admin" << "" << "Invalid Param" << QByteArray();
    // Each number is in range here, but the ones of the mask are not in one run, so the mask
    // itself is refused.
    QTest::newRow("mask") << "cam" << "127.0.9.5" << "255.0.255.0" << g << "admin" << "" << "SetSubMarkFailed"
                          << QByteArray();
    QTest::newRow("gateway") << "cam" << "127.0.9.5" << m << "127.0.10.1" << "admin" << "" << "SetGatewayFailed"
                             << QByteArray();
    QTest::newRow("user 33") << "cam" << "127.0.9.5" << m << g << QString(33, 'u') << "" << "User Name is too long!"
                             << QByteArray();
    // The limit follows from the encoded length: 25 characters become 36 in Base64, more than the
    // 32-byte field holds. 24 become exactly 32, as the last row shows.
    QTest::newRow("password 25") << "cam" << "127.0.9.5" << m << g << "admin" << QString(25, 'p')
                                 << "Password is too long!" << QByteArray();
    QTest::newRow("plain 24 fits") << "cam" << "127.0.9.5" << m << g << "admin" << QString(24, 'p') << ""
                                   << QByteArray(QByteArray(24, 'p').toBase64());
}

// The network dialog's checks before anything is built, and the set record it builds.
void DigitalPageTest::netDialogChecksAndRecords()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // The dialog is used alone, without a window or a recorder: what it needs is set through its
    // methods, and its result is read from the record it builds.
    CRemoteNetSetDlg dlg;
    char net[144] = {};
    std::memcpy(net, name.toLatin1().constData(), size_t(name.size()));
    const uint8_t old[12] = {127, 0, 9, 2, 255, 255, 255, 0, 127, 0, 9, 1};
    // The found record has the name at its start, the address, mask and gateway as four bytes each
    // from 64, and the MAC as text from 109.
    std::memcpy(net + 64, old, 12);
    std::strcpy(net + 109, "02:00:00:00:00:01");
    dlg.setFoundRecord(net);
    dlg.setDeviceType(1);
    dlg.setChannel(5);
    // Shown without running its own loop, so the test goes on here and can look at the dialog
    // after OK.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(child<QLineEdit>(&dlg, "lineEditIPAddress")->text(), QStringLiteral("127.0.9.2"));
    QCOMPARE(child<QLineEdit>(&dlg, "lineEditPassword")->echoMode(), QLineEdit::Password);
    QFETCH(QString, address);
    QFETCH(QString, mask);
    QFETCH(QString, gateway);
    QFETCH(QString, user);
    QFETCH(QString, password);
    typeInto(child<QLineEdit>(&dlg, "lineEditIPAddress"), address);
    typeInto(child<QLineEdit>(&dlg, "lineEditNetMask"), mask);
    typeInto(child<QLineEdit>(&dlg, "lineEditDefaultGateWay"), gateway);
    typeInto(child<QLineEdit>(&dlg, "lineEditUserName"), user);
    typeInto(child<QLineEdit>(&dlg, "lineEditPassword"), password);
    clearToast();
    QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
    if (!message.isEmpty()) {
        QCOMPARE(toast(), message);
        // A refused entry leaves the dialog open with nothing decided, so the user can correct the
        // field.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        return;
    }
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The set record is 220 bytes: channel at 0, device type at 4, the 144-byte found record at 8,
    // user at 152, password at 184, a last number at 216. This is a view, so it also shows later
    // changes.
    const RecordField set(const_cast<char*>(dlg.setRecord()), 220);
    QCOMPARE(set.i32(0), 5);
    QCOMPARE(set.i32(4), 1);
    QCOMPARE(QByteArray(dlg.setRecord() + 8 + 64, 4), QByteArray("\x7f\x00\x09\x05", 4));
    QCOMPARE(QByteArray(dlg.setRecord() + 8 + 68, 4), QByteArray("\xff\xff\xff\x00", 4));
    // The MAC must pass through unchanged from the found record; the field takes the 35 bytes up
    // to that record's end.
    QCOMPARE(set.bytes(8 + 109, 35), QByteArray("02:00:00:00:00:01"));
    QCOMPARE(set.bytes(152, 32), user.toLatin1());
    QFETCH(QByteArray, sent);
    QCOMPARE(set.bytes(184, 32), sent);
    QCOMPARE(set.i32(216), 1);
    // Shown again: the password is typed anew.
    dlg.show();
    QCOMPARE(child<QLineEdit>(&dlg, "lineEditPassword")->text(), QString());
    dlg.clearLogin();
    // clearLogin has to empty the password in the record that was already built, not just in the
    // input field.
    QCOMPARE(set.bytes(184, 32), QByteArray());
}

// "Auto" proposes the recorder's next address; without a found device the
// set record says device type 3 and carries a recorder's own values.
void DigitalPageTest::netDialogAuto()
{
    struct Case {
        uint8_t last;
        const char* proposed;
    };
    // The proposal is the recorder's last number plus one, so 20 gives 21 and 254 gives 255. At
    // 255 there is no next number and it goes one down, to 254.
    for (const Case& c : {Case{20, "127.0.9.21"}, Case{254, "127.0.9.255"}, Case{255, "127.0.9.254"}}) {
        CRemoteNetSetDlg dlg;
        const uint8_t a[4] = {127, 0, 9, c.last}, m[4] = {255, 255, 255, 0}, g[4] = {127, 0, 9, 1};
        dlg.setRecorder(a, m, g);
        dlg.setMaskGateway(m, g);
        // Without a found record the fields are filled from these setters, so the typed address
        // appears first and "Auto" then replaces it.
        dlg.setAddressText(QStringLiteral("127.0.9.77"));
        dlg.setFoundRecord(nullptr);
        dlg.setDeviceType(1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(child<QLineEdit>(&dlg, "lineEditIPAddress")->text(), QStringLiteral("127.0.9.77"));
        QCOMPARE(child<QLineEdit>(&dlg, "lineEditNetMask")->text(), QStringLiteral("255.255.255.0"));
        QTest::mouseClick(button(&dlg, QStringLiteral("Auto")), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(&dlg, "lineEditIPAddress")->text(), QString::fromLatin1(c.proposed));
        QCOMPARE(child<QLineEdit>(&dlg, "lineEditDefaultGateWay")->text(), QStringLiteral("127.0.9.1"));
        if (c.last == 20)
            shot(&dlg, QStringLiteral("remote_net_set"));
        QTest::mouseClick(button(&dlg, QStringLiteral("OK")), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const RecordField set(const_cast<char*>(dlg.setRecord()), 220);
        // The type given above was 1, but the missing found record decides and the set record says
        // 3.
        QCOMPARE(set.i32(4), 3);
        // The five numbers lie in a row of 32-bit fields from offset 76 of the inner record, which
        // itself starts at byte 8.
        const int values[5] = {80, 34567, 8443, 34562, 10};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(set.i32(8 + 76 + 4 * i), values[i]);
    }
}

// A save answered "reboot needed": "Prompt"; "No" restarts nothing, "Yes"
// restarts the recorder once, which comes back.
void DigitalPageTest::rebootQuestion()
{
    // A short simulated restart, so that the recorder is soon back for the second round.
    sim().setRebootMs(300);
    for (const char* answer : {"No", "Yes"}) {
        const bool yes = QByteArray(answer) == "Yes";
        QVERIFY2(open(m_recorder, -1), answer);
        // Asked for again in each round, since it covers only the next save.
        sim().rebootOnNextSave(kDigitalCommand);
        sim().clearJournal();
        bool asked = false;
        // The question is a plain QDialog, so it is recognised by its text and its buttons are
        // found by their captions.
        whenModal("QDialog", [&](QWidget* modal) {
            for (QLabel* l : modal->findChildren<QLabel*>())
                if (l->text().contains(QStringLiteral("Whether to restart immediately?")))
                    asked = true;
            for (QPushButton* b : modal->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(answer))
                    QTest::mouseClick(b, Qt::LeftButton);
        });
        // The button is clicked directly because this test waits for the question and not for the
        // save message that apply() looks for.
        QTest::mouseClick(pageButton(QStringLiteral("Apply")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(asked, 15000);
        if (yes) {
            QTRY_COMPARE_WITH_TIMEOUT(saveCount("Ardeva_ControlDevice"), 1, 10000);
            // Back after its reboot: the page binds and reads it again.
            QTRY_VERIFY_WITH_TIMEOUT(open(m_recorder, -1), 30000);
        } else {
            // An unwanted restart would come a moment after the answer. Without this pause the
            // count below could read 0 too early.
            settle(200);
        }
        // Counted again at the end: after "Yes" the page has been opened anew, and that must not
        // have led to a second restart.
        QCOMPARE(saveCount("Ardeva_ControlDevice"), yes ? 1 : 0);
    }
}

// Supplies the program's entry point for this class. The class is declared in a source file, so Qt
// needs the moc include that follows it.
DEVICES_TEST_MAIN(DigitalPageTest)
#include "test_digital_page.moc"
