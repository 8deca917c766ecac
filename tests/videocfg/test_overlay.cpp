// The overlay page in the configuration window over the real core and the
// simulator: what it shows by (F, A, D, channel), a round trip with the
// labels dragged, a mask added and resized and the channel renamed (the
// device tree follows), and refused names.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QToolButton>
#include <QtTest>

#include <DevSim.h>

#include <set>

#include "CDeviceConfigWidget.h"
#include "CModelManager.h"
#include "COutputModeConfig.h"
#include "COverplayOSDWidget.h"
#include "CRegionalCoverageWidget.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"
#include "OverlayGeometry.h"
#include "RecordField.h"
#include "VideoTestSupport.h"

using namespace video_test;

namespace {

// The same recorder serves the whole class, so fields that seed() leaves alone keep what an
// earlier test saved in them.
constexpr const char* kRecorder = "127.0.0.12";
constexpr int kDisplayCommand = 10;
// Size of the part of the display record these tests read, write back and compare byte by byte.
constexpr size_t kPart = KESSA_CONFIG_DISPLAY_PART;

// Plays one complete drag inside the widget. The moves go through sendEvent, which delivers at
// once, so the widget has finished with each step before the next one is sent. Both points are in
// the widget's own coordinates, so "by" counts from where the widget stands at the press.
void drag(QWidget* w, const QPoint& from, const QPoint& by)
{
    // Hovering first lets an edge of a mask rectangle take the press.
    QMouseEvent hover(QEvent::MouseMove, QPointF(from), QPointF(w->mapToGlobal(from)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(w, &hover);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // The left button is in the buttons mask, which is what separates this move from the hover
    // above. The global position is worked out before the event is sent, while the widget is still
    // at its old place.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + by), QPointF(w->mapToGlobal(from + by)), Qt::LeftButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
}

// Types characters outside ASCII as key events carrying their text.
void typeText(QWidget* w, const QString& text)
{
    // One press and one release for each QChar, so the edit's checks run after every character,
    // just as with real typing. The key code says nothing; the text of the event is what gets
    // inserted.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

}   // namespace

// Every test here first calls seed(), which writes a known record to the device and remembers it,
// and then open(), which makes the page load it. Checks read the record back from the simulator,
// so they cover the whole way from widget to device and not only the page's own buffer.
class OverlayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void visibilityByFlagsCountsAndChannel_data();
    void visibilityByFlagsCountsAndChannel();
    void roundTripDragMaskRename();
    void refusedNames();
    void nameTooLongForTheDevice();

private:
    // A channel of -1 binds the device itself; otherwise the number counts from 0. The page is
    // ready for input only when this returns true.
    bool open(int channel);
    void seed(uint8_t all, int analog, int digital);

    CDeviceConfigWidget* m_window = nullptr;
    COutputModeConfig* m_page = nullptr;
    long m_recorder = 0;
    // The record exactly as seed() last wrote it, kept as the baseline for finding bytes that a
    // save should not have moved.
    std::vector<uint8_t> m_seeded;
};

// The window and the page are created once and shared by all tests, so a test must not rely on
// fresh widgets, only on a fresh load through open(). If a check fails here, Qt Test runs none of
// the test functions.
void OverlayTest::initTestCase()
{
    QVERIFY(startClient());
    m_recorder = addDevice(QStringLiteral("Recorder 4"), kRecorder);
    QVERIFY(m_recorder > 0);
    m_window = new CDeviceConfigWidget;
    m_window->resize(1300, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // 39 is the function number of the overlay page; open() clicks the same number, so the two
    // must stay equal.
    m_page = m_window->pageOf<COutputModeConfig>(39);
    QVERIFY(m_page);
}

void OverlayTest::cleanupTestCase()
{
    // Teardown runs in the reverse order of the setup: the window goes while the client is still
    // running. Deleting is harmless if the setup stopped before creating the window, since the
    // pointer is then null.
    delete m_window;
    stopClient();
}

// Starts from the record the device holds now and overwrites only chosen bytes. Channel names and
// label positions therefore carry over from earlier tests, and a test must compare with m_seeded
// rather than with fixed defaults.
void OverlayTest::seed(uint8_t all, int analog, int digital)
{
    std::vector<uint8_t> r = readRecord(kRecorder, kDisplayCommand, -1, kPart);
    RecordField f(reinterpret_cast<char*>(r.data()), int(r.size()));
    // Bytes the page does not edit carry a pattern.
    for (long long c = 0; c < 4; ++c) {
        // A channel block is 360 bytes and starts with ten 28-byte entries: 0 to 3 are the masks,
        // 8 the title and 9 the time. The offsets filled below leave out 25, the enable byte, and
        // 8 to 23, where the coordinates are, so the pattern cannot switch a mask on or move a
        // label.
        const long long block = KESSA_OVERLAY_CHANNELS_AT + c * 360;
        for (long long k = 0; k < 10; ++k)
            for (long long i : {0, 1, 2, 3, 4, 5, 6, 7, 24, 26, 27})
                f.setU8(block + 28 * k + i, uint8_t(0x40 + k + i));
    }
    // The conversion keeps the low byte, so 27160 gives 24 and the six bytes hold 24 to 29.
    for (long long i = 27160; i < 27166; ++i)
        f.setU8(i, uint8_t(i));
    // Every seventh byte is enough to notice a block that is cleared or shifted. The range ends
    // before 78472, where the title bitmap that a save may rewrite begins.
    for (long long i = 30000; i < 78000; i += 7)
        f.setU8(i, uint8_t(i));
    // These three fields decide which groups the page shows; they are the F, A and D of the test
    // rows.
    f.setU8(KESSA_OVERLAY_ALL_AT, all);
    f.setI32(KESSA_OVERLAY_ANALOG_AT, analog);
    f.setI32(KESSA_OVERLAY_DIGITAL_AT, digital);
    QVERIFY(writeRecord(kRecorder, kDisplayCommand, -1, r));
    m_seeded = r;
}

// Going back to the main panel first makes every call a new visit to the page, even when the page
// is already in front, so the record is loaded again.
bool OverlayTest::open(int channel)
{
    m_window->onReturnMainPanel();
    if (!bindByClick(*m_window, m_recorder, channel) || !clickFunction(*m_window, 39))
        return false;
    // The current page is checked once, without waiting, while the load gets up to 15 seconds. The
    // Apply button counts too, because the tests click it straight away.
    return m_window->currentPage() == m_page &&
           QTest::qWaitFor([&] { return m_page->isEnabled() && button(m_page, QStringLiteral("Apply"))->isEnabled(); },
                           15000);
}

// The name shows for any bound channel. The title needs F or a local channel, meaning an index
// below the analog count: with A = 4 channel 1 is local, with A = 2 and D = 2 channel 3 is a
// network channel. The device group needs F or the device itself (-1).
void OverlayTest::visibilityByFlagsCountsAndChannel_data()
{
    QTest::addColumn<int>("all");
    QTest::addColumn<int>("analog");
    QTest::addColumn<int>("digital");
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("name");
    QTest::addColumn<bool>("title");
    QTest::addColumn<bool>("device");
    QTest::newRow("F, device") << 1 << 4 << 0 << -1 << true << true << true;
    QTest::newRow("device") << 0 << 4 << 0 << -1 << false << false << true;
    QTest::newRow("local channel") << 0 << 4 << 0 << 1 << true << true << false;
    QTest::newRow("network channel") << 0 << 2 << 2 << 3 << true << false << false;
    QTest::newRow("F, network channel") << 1 << 2 << 2 << 3 << true << true << true;
}

void OverlayTest::visibilityByFlagsCountsAndChannel()
{
    QFETCH(int, all);
    QFETCH(int, analog);
    QFETCH(int, digital);
    QFETCH(int, channel);
    seed(uint8_t(all), analog, digital);
    QVERIFY(open(channel));
    // QTEST compares with the named column of the row. Two widgets of the title group and two of
    // the device group are checked, so that a group cannot be shown in part.
    QTEST(child<QLineEdit>(m_page, "lineEditChannelName")->isVisible(), "name");
    QTEST(child<QCheckBox>(m_page, "checkBoxEnableChannel")->isVisible(), "title");
    QTEST(child<QCheckBox>(m_page, "checkBoxEnableTime")->isVisible(), "title");
    QTEST(child<QSlider>(m_page, "horizontalSliderTransparency")->isVisible(), "device");
    QTEST(child<QCheckBox>(m_page, "checkBoxAntiShake")->isVisible(), "device");
    QFETCH(bool, title);
    // The label may not exist at all when the title group is hidden; a null pointer then counts as
    // not visible.
    QCOMPARE(m_page->overlayLabel(0) && m_page->overlayLabel(0)->isVisible(), title);
    // Saved as shown: only the fields of the shown groups move.
    clearToast();
    devsim::Simulator::instance().clearJournal();
    QTest::mouseClick(button(m_page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    const std::vector<uint8_t> saved = readRecord(kRecorder, kDisplayCommand, -1, kPart);
    QFETCH(bool, name);
    // Offsets that may differ from the seeded record. Everything else must come back byte for
    // byte, including the patterns from seed().
    std::set<long long> allowed;
    // With the device itself bound, -1 becomes 0, so the block of the first channel is the one
    // examined.
    const long long c = std::max(channel, 0);
    if (name)
        for (long long i = 78472; i < 80000; ++i)
            allowed.insert(i);   // the title bitmap
    // The four transparency bytes may change in every row, whether or not the slider is shown.
    for (long long i = 0; i < 4; ++i)
        allowed.insert(KESSA_OVERLAY_ALPHA_AT + i);
    for (size_t i = 0; i < kPart; ++i)
        if (saved[i] != m_seeded[i] && !allowed.count((long long)i)) {
            // Title and time positions of a shown title may settle by truncation.
            const long long inBlock = (long long)i - KESSA_OVERLAY_CHANNELS_AT - c * 360;
            // 224 to 279 are entries 8 and 9, the title and the time (28 x 8 = 224, 28 x 10 =
            // 280). A position goes to pixels and back with integer division, so it can come back
            // slightly smaller. A failure prints the offset of the byte.
            QVERIFY2(title && inBlock >= 224 && inBlock < 280, qPrintable(QString::number(i)));
        }
}

void OverlayTest::roundTripDragMaskRename()
{
    // F = 0 with four analog channels makes channel 1 a local one, so its title and time labels
    // are shown.
    seed(0, 4, 0);
    QVERIFY(open(1));
    const QRect p = m_page->previewArea();
    COverplayOSDWidget* title = m_page->overlayLabel(0);
    COverplayOSDWidget* time = m_page->overlayLabel(1);
    QVERIFY(title && title->isVisible() && time && time->isVisible());
    QVERIFY(p.contains(title->geometry()));
    shot(m_page, QStringLiteral("overlay"));

    // The title dragged far right and down stops at the preview's edges.
    drag(title, QPoint(4, 4), QPoint(900, 900));
    // QRect::right() is the last column inside, hence the + 1. For a preview from 50 to 549 and a
    // label 80 wide, the label stops at 549 + 1 - 80 = 470.
    QCOMPARE(title->pos(), QPoint(p.right() + 1 - title->width(), p.bottom() + 1 - title->height()));
    drag(time, QPoint(4, 4), QPoint(100, 60));
    const QPoint timeAt = time->pos();

    // A mask: switched on, added, resized from its bottom-right corner.
    QCheckBox* masks = child<QCheckBox>(m_page, "checkBoxReginMaskOverLay");
    QVERIFY(!masks->isChecked());
    // A check box reacts only on its indicator and text, so the click goes near the left edge; the
    // centre of a wide box could be empty space.
    QTest::mouseClick(masks, Qt::LeftButton, {}, QPoint(6, masks->height() / 2));
    QTest::mouseClick(button(m_page, QStringLiteral("+")), Qt::LeftButton);
    CRegionalCoverageWidget* mask = m_page->maskRect(0);
    QVERIFY(mask && mask->isVisible());
    const QSize before = mask->size();
    // The press lands two pixels inside the corner, where the right and the bottom edge are both
    // in reach, so one drag changes width and height together.
    drag(mask, QPoint(mask->width() - 2, mask->height() - 2), QPoint(60, 40));
    QVERIFY(mask->width() > before.width() && mask->height() > before.height());

    // A new name.
    QLineEdit* name = child<QLineEdit>(m_page, "lineEditChannelName");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lobby"));
    // The label follows the edit while typing, before anything is saved.
    QCOMPARE(title->text(), QStringLiteral("Lobby"));
    shot(m_page, QStringLiteral("overlay_edited"));

    clearToast();
    QTest::mouseClick(button(m_page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    const std::vector<uint8_t> saved = readRecord(kRecorder, kDisplayCommand, -1, kPart);
    // RecordField takes a writable pointer; the cast is fine because s is only read.
    const RecordField s(const_cast<char*>(reinterpret_cast<const char*>(saved.data())), int(saved.size()));
    const long long block = KESSA_OVERLAY_CHANNELS_AT + 360;
    // Names are 64 bytes per channel, so channel 1 starts at + 64.
    QCOMPARE(s.text(KESSA_OVERLAY_NAMES_AT + 64, 64), QStringLiteral("Lobby"));
    // Positions are stored as 8192ths of the preview, rounded down: 210 pixels into a preview 500
    // wide give 210 x 8192 / 500 = 3440.
    QCOMPARE(s.i32(block + 232), int((long long)(title->pos().x() - p.x()) * 8192 / p.width()));
    QCOMPARE(s.i32(block + 236), int((long long)(title->pos().y() - p.y()) * 8192 / p.height()));
    QCOMPARE(s.i32(block + 260), int((long long)(timeAt.x() - p.x()) * 8192 / p.width()));
    QCOMPARE(int(s.u8(block + 25)), 1);
    QCOMPARE(s.i32(block + 8), int((long long)(mask->x() - p.x()) * 8192 / p.width()));
    // The right side is stored as the column after the last one, so a mask that fills the width
    // stores exactly 8192.
    QCOMPARE(s.i32(block + 16), int((long long)(mask->geometry().right() + 1 - p.x()) * 8192 / p.width()));
    QVERIFY(s.i32(KESSA_OVERLAY_BITMAP_W_AT) > 0);
    // The title bitmap's width must be a multiple of 16 and its height 24, whatever the text.
    QCOMPARE(s.i32(KESSA_OVERLAY_BITMAP_W_AT) % 16, 0);
    QCOMPARE(s.i32(KESSA_OVERLAY_BITMAP_H_AT), 24);
    // Only the first mask was added, so the other three must stay off.
    for (long long k = 1; k < 4; ++k)
        QCOMPARE(int(s.u8(block + 28 * k + 25)), 0);
    // Bytes of the other channels and the carried bytes of this one stay.
    for (long long i : {block + 0, block + 24, block + 224, block + 252, block + 360, block - 360 + 100})
        QCOMPARE(saved[size_t(i)], m_seeded[size_t(i)]);

    // Shown again, and the device tree names the channel anew.
    QVERIFY(open(1));
    QCOMPARE(name->text(), QStringLiteral("Lobby"));
    QVERIFY(m_page->maskRect(0)->isVisible());
    QVERIFY(!m_page->maskRect(1)->isVisible());
    // After loading, the label is placed from the stored numbers and an estimated width of 8
    // pixels per byte, 40 for "Lobby". That is why the expected point is computed anew and not
    // taken from the drag.
    QCOMPARE(title->pos(), OverlayGeometry::placeLabel(p, s.i32(block + 232), s.i32(block + 236),
                                                       8 * int(title->text().toLocal8Bit().size())));
    // The lambda runs again on each poll, because the tree may follow some time after the save.
    // The row count is checked first, since child(1) is null while the channels are absent.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QStandardItem* dev = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, m_recorder);
            return dev && dev->rowCount() > 1 && dev->child(1)->text().contains(QStringLiteral("Lobby"));
        }(),
        15000);

    // Unchecking the masks clears all four enables.
    QTest::mouseClick(masks, Qt::LeftButton, {}, QPoint(6, masks->height() / 2));
    // The rectangle disappears at once; the enables in the record change only with the Apply
    // below.
    QVERIFY(!m_page->maskRect(0)->isVisible());
    clearToast();
    QTest::mouseClick(button(m_page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(toast().contains(QStringLiteral("Save Config")), 10000);
    const std::vector<uint8_t> cleared = readRecord(kRecorder, kDisplayCommand, -1, kPart);
    for (long long k = 0; k < 4; ++k)
        QCOMPARE(int(cleared[size_t(block + 28 * k + 25)]), 0);
}

void OverlayTest::refusedNames()
{
    seed(0, 4, 0);
    QVERIFY(open(2));
    QLineEdit* name = child<QLineEdit>(m_page, "lineEditChannelName");
    const QString before = name->text();
    clearToast();
    name->setFocus();
    // Moves to the end without selecting, so that a refused key has no selected text to replace.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("\""));
    QCOMPARE(toast(), QStringLiteral("Unsupport character"));
    QCOMPARE(name->text(), before);
    QTest::keyClicks(name, QStringLiteral("\\"));
    QCOMPARE(name->text(), before);
    // Over 42 bytes in the local code: the previous name, no message.
    clearToast();
    name->selectAll();
    // Each of these characters takes two bytes in UTF-8, so 21 make exactly 42, the longest
    // accepted name. One more would make 44, and the edit goes back to the text before it.
    typeText(name, QString(21, QChar(0x00E9)));
    const QString accepted = name->text();
    QCOMPARE(accepted, QString(21, QChar(0x00E9)));
    typeText(name, QString(1, QChar(0x00E9)));
    QCOMPARE(name->text(), accepted);
    // Unlike the quote above, a name that is too long is turned down without a toast.
    QCOMPARE(toast(), QString());
}

// The device refuses a save with -40 (its names do not fit): the one toast
// "channel name is too long", and the record stays as it was.
void OverlayTest::nameTooLongForTheDevice()
{
    seed(0, 4, 0);
    QVERIFY(open(3));
    QLineEdit* name = child<QLineEdit>(m_page, "lineEditChannelName");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Loading bay"));
    // The maker's -11404 reaches the client as -40.
    devsim::Simulator::instance().answerNextConfig(kDisplayCommand, true, -11404);
    // Cleared just before the click, so the save count at the end covers this Apply alone.
    devsim::Simulator::instance().clearJournal();
    clearToast();
    QTest::mouseClick(button(m_page, QStringLiteral("Apply")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("channel name is too long"), 10000);
    // Later events of that save show nothing else.
    settle(300);
    QCOMPARE(toast(), QStringLiteral("channel name is too long"));
    // The whole part is compared, not just the name, so a partly applied save would show too.
    QCOMPARE(readRecord(kRecorder, kDisplayCommand, -1, kPart), m_seeded);
    QCOMPARE(saveCount("Tessaro_SaveDisplayConfigInfo"), 1);
}

DEVICES_TEST_MAIN(OverlayTest)
#include "test_overlay.moc"
