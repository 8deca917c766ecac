// The configuration window end to end: the real main window, core and
// simulated devices, driven by mouse as an operator does. Device Config
// from the home page, a device clicked in the window's tree, the menu,
// Alarm Output changed and saved, the reboot question, a camera, a device
// that goes offline, an upgrade, a snapshot under the area dialog.
#include "DevicesTestSupport.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CExceptionHandling.h"
#include "CAreaSelect.h"
#include "CButtonPanel.h"
#include "CConfigPageBase.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CMotionDetectArea.h"
#include "CDeviceTreeWidget.h"
#include "CFunToolButton.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CHomeWidget.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CNorlaMainWidget.h"
#include "COtherToolFunctionConfig.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CVideoDetectConfig.h"
#include "DeviceConfigTarget.h"
#include "DeviceTreeDefs.h"
#include "KessaConfigRecords.h"
#include "KessaDeviceRecords.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QCheckBox>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

using namespace devices_test;

namespace {

using kessa_test::typeInto;

// What the running test does with the next message box. Tests store lambdas that capture their
// locals by reference, so it has to be emptied before those locals go; cleanup() does that even
// when a check ends a test early.
std::function<void(CMessageBox*)> g_answer;

// Runs for each message box that opens, once initTestCase() has installed it. A box that the
// answer did not close, or one no test expected, is ended from a zero timer with -99. Without this
// a modal box would hold up the whole run.
void answerHook(CMessageBox* box)
{
    if (g_answer)
        g_answer(box);
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// What the X server shows of the widget's window.
QString shot(QWidget* w, const QString& name)
{
    const QString folder = QStringLiteral(KESSA_TEST_OUTPUT "/devconfig");
    QDir().mkpath(folder);
    QWidget* window = w->window();
    // Painting and a short settling time come first, because the picture is taken from the screen
    // and not from the widget. Whatever lies over the window is in the picture too.
    window->repaint();
    settle(150);
    const QRect area = window->frameGeometry();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
    return path;
}

// Counts over the simulator's whole journal, calls of earlier tests included. A caller therefore
// takes the number before its action and compares the growth, as in reboots + 1.
int journalCount(const char* function)
{
    int n = 0;
    for (const devsim::JournalEntry& j : devsim::Simulator::instance().journal())
        n += j.function == function ? 1 : 0;
    return n;
}

}   // namespace

// The tests share one client, one main window and four simulated devices, and Qt runs them in the
// order they are declared. What one test saves is still stored for the next: the motion test needs
// Enable to be off in the camera's record, so the test before it leaves with Cancel. init()
// returns the window to its menu but keeps the item bound in the tree.
class WindowE2E : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CNorlaMainWidget> m_main;
    // Made by the function widget manager when Device Config is clicked; this pointer only borrows
    // it and is not to be deleted here.
    CDeviceConfigWidget* m_window = nullptr;
    // Each device has two ids. These are the client's, used for the tree, the binding and the
    // connection; the m_sim ones are the simulator's, used to read or replace stored records. They
    // are not interchangeable.
    long m_recorder = 0, m_camera = 0;
    int m_simRecorder = 0, m_simCamera = 0;

    static devsim::Simulator& sim() { return devsim::Simulator::instance(); }

    // Four analog and four digital channels with eight alarm inputs. Its digital channels start at
    // 4, so channel 5 is digital channel 1.
    long m_alarmRecorder = 0;
    int m_simAlarmRecorder = 0;
    long m_darkRecorder = 0;   // 4 + 4, its digital sources offline
    int m_simDarkRecorder = 0;

    // Creates a device in the simulator, adds it to the client by address and waits for the
    // connection. It returns the client's id and puts the simulator's in simId; the result is 0
    // when the device does not connect in time. Callers test for a value above zero.
    int addSimulated(const char* name, const char* address, int analog, int alarmOut, int deviceType, int* simId,
                     int digital = 0, int alarmIn = 2)
    {
        devsim::DeviceProfile s;
        s.name = name;
        s.address = address;
        s.analog = analog;
        s.digital = digital;
        s.alarmIn = alarmIn;
        s.alarmOut = alarmOut;
        s.deviceType = deviceType;
        *simId = sim().addDevice(s);
        // The cameras behind its digital channels answer.
        if (digital > 0)
            sim().setDigitalSourcesUp(*simId, true);
        // Comes after the digital sources are switched on, so the client finds them up at its
        // first connection.
        const int id = addByAddress(QString::fromLatin1(name), QString::fromLatin1(address));
        if (id > 0 && !waitConnected(id, true))
            return 0;
        return id;
    }

    // A device's item, or with channel >= 0 one of its channels.
    void clickDevice(long deviceId, int channel = -1)
    {
        // The click goes to the tree's viewport, so the tree's own mouse handling does the
        // binding. Everything is expanded and the item scrolled into view first, because a
        // collapsed or scrolled-off item has no place on screen to click. The binding may follow
        // later, so callers wait for DeviceConfigTarget to change.
        CDeviceTreeView* view = m_window->tree()->tree()->view();
        view->expandAll();
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, deviceId);
        QVERIFY(item);
        if (channel >= 0)
            item = item->child(channel);
        QVERIFY(item);
        view->scrollTo(item->index());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item->index()).center());
    }

    // The menu's button of a function, clicked once it can be.
    void clickFunction(int functionId)
    {
        // The function's button may be in any of the boxes 3 to 6; the search ends at the first
        // one that has it.
        CFunToolButton* button = nullptr;
        for (int box = 3; box <= 6 && !button; ++box)
            if (CButtonPanel* panel = m_window->menu()->box(box))
                button = panel->button(functionId);
        QVERIFY(button);
        // Buttons are disabled while the menu waits for a device's answer, and a click on a
        // disabled button is lost. Waiting up to 10 s here spares the callers a wait of their own.
        QTRY_VERIFY_WITH_TIMEOUT(button->isVisible() && button->isEnabled() && button->window()->isEnabled(), 10000);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Hidden buttons are passed over, so that in a container with several tabs the button on
    // screen is taken and not one of the same text on another tab. Null when there is none.
    QToolButton* pageButton(QWidget* page, const char* text)
    {
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->text() == QLatin1String(text) && b->isVisible())
                return b;
        return nullptr;
    }

    // Picks an item of a combo box by keys, as the operator does.
    static void choose(QComboBox* box, int index)
    {
        // Checked first: keys do nothing on a disabled box, and an index past the end could not be
        // reached.
        QVERIFY(box->isEnabled() && index < box->count());
        box->setFocus();
        // At most as many key presses as there are items. From item 0 to item 4 of five takes four
        // presses; if the keys have no effect, the loop still ends and the comparison below fails.
        for (int n = box->count(); n > 0 && box->currentIndex() < index; --n)
            QTest::keyClick(box, Qt::Key_Down);
        for (int n = box->count(); n > 0 && box->currentIndex() > index; --n)
            QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(box->currentIndex(), index);
    }

    // Clicks 8 px from the left edge, on the box itself, since a check box wider than its text
    // does not react in the empty part.
    static void clickBox(QCheckBox* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

    static QStringList itemTexts(QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // A configuration page opened from the menu, its record in.
    template <class Page>
    Page* openPage(int functionId)
    {
        // Gives null when the menu showed another page or the record did not arrive within 10 s,
        // so callers check the result. The result of the wait is dropped because the loaded state
        // is asked again at the end.
        clickFunction(functionId);
        auto* page = m_window->pageOf<Page>(functionId);
        if (!page || m_window->currentPage() != page)
            return nullptr;
        (void)QTest::qWaitFor([&] { return page->isEnabled() && page->isConfigLoaded(); }, 10000);
        return page->isConfigLoaded() ? page : nullptr;
    }

    // Reads the record straight from the simulator, past the client, so a test sees what the
    // device holds and not what the page believes. Channel -1 addresses a record of the whole
    // device.
    std::vector<uint8_t> stored(int simId, int command, int channel, size_t size)
    {
        std::vector<uint8_t> out;
        sim().configRecord(simId, command, channel, size, &out);
        return out;
    }

    // The offsets of the bytes that differ. Where one record is longer, each of its extra bytes
    // counts as different: {1, 2, 3} against {1, 9} gives 1 and 2. A test can thus name the one
    // byte that a save may change.
    static std::vector<size_t> differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        std::vector<size_t> out;
        for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i])
                out.push_back(i);
        return out;
    }

    // A save answered -100: the question with its text; Yes reboots the device once.
    void rebootRow(QWidget* applyHost, int command, long deviceId, const QString& name)
    {
        // Taken before the save, as the journal may already hold reboots from earlier tests.
        const int reboots = journalCount("Ardeva_ControlDevice");
        sim().rebootOnNextSave(command);
        QString text;
        // The lambda fills the local text, so g_answer is emptied below, before this function
        // returns.
        g_answer = [&](CMessageBox* box) {
            // The box has to be on screen before its button can take the click.
            QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
            text = box->textLabel()->text();
            for (QPushButton* b : box->customButtons())
                if (b->text() == QLatin1String("Yes")) {
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
            QFAIL("no Yes");
        };
        clearToast();
        QTest::mouseClick(pageButton(applyHost, "Apply"), Qt::LeftButton);
        // The text is set inside the box's hook, so a non-empty text means the question was asked
        // and has been answered.
        QTRY_VERIFY2_WITH_TIMEOUT(!text.isEmpty(), qPrintable(name), 10000);
        g_answer = nullptr;
        QCOMPARE(text, QStringLiteral("Save Config") + CGlobalLogic::errorString(-100) +
                           QStringLiteral(",Whether to restart immediately?"));
        QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_ControlDevice"), reboots + 1, 10000);
        // First down, then up again: asking for the connection alone could succeed on the old one,
        // before the reboot had cut it.
        QVERIFY(waitConnected(deviceId, false));
        QVERIFY(waitConnected(deviceId, true));
        // Asked once more after the device is back, to catch a second reboot sent in the meantime.
        QCOMPARE(journalCount("Ardeva_ControlDevice"), reboots + 1);
    }

    // The second number is the row, counted from 1, not the record's mode: radio(page, 2, 2)
    // stands for mode 1 of output 2.
    QRadioButton* radio(QWidget* page, int output, int mode)
    {
        return page->findChild<QRadioButton*>(QStringLiteral("radioButton%1_%2").arg(output).arg(mode));
    }

    std::vector<uint8_t> storedAlarmOut()
    {
        std::vector<uint8_t> out;
        // A camera's item is its channel 0.
        sim().configRecord(m_simCamera, 18, 0, sizeof(ALARM_OUT_CONFIG_INFO), &out);
        return out;
    }

    CAlarmOutputConfig* openAlarmOutput()
    {
        // Does not use openPage(): it also waits for the first output's button to show, which
        // means the record has been laid out into columns. Null when the page is not the current
        // one or is still disabled.
        clickFunction(25);
        auto* page = m_window->alarmOutputPage();
        if (m_window->currentPage() != page)
            return nullptr;
        (void)QTest::qWaitFor([&] { return page->isEnabled() && radio(page, 1, 1)->isVisible(); }, 10000);
        return page->isEnabled() ? page : nullptr;
    }

    // The function ids whose buttons the menu shows.
    QList<int> shownButtons()
    {
        // Tests isHidden() and not isVisible(), so a button counts by its own state even when the
        // page around it is not shown. A disabled button counts as well. The list is sorted
        // because the tests compare it with a sorted one.
        QList<int> out;
        for (int id : {17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 36, 37, 38, 39})
            for (int box = 3; box <= 6; ++box)
                if (CButtonPanel* panel = m_window->menu()->box(box))
                    if (CFunToolButton* b = panel->button(id); b && !b->isHidden())
                        out << id;
        std::sort(out.begin(), out.end());
        return out;
    }

    // A read of another type through the window, answered: the configuration
    // thread answers in order, so every earlier read is answered and in the
    // simulator's journal.
    bool readsAnswered()
    {
        std::vector<char> buffer(sizeof(UART_CONFIG_INFO), 0);
        // The spy looks for the serial type among all answers, since answers to the page's earlier
        // reads may arrive first. The local buffer lives through the wait, as the answer is
        // written into it.
        QSignalSpy answers(m_window, &CDeviceConfigWidget::updateConfig);
        m_window->onGetDeviceConfig(KESSA_CONFIG_UART, buffer.data(), int(buffer.size()));
        return QTest::qWaitFor([&] {
            return std::any_of(answers.begin(), answers.end(),
                               [](const QList<QVariant>& a) { return a.at(0).toInt() == KESSA_CONFIG_UART; });
        }, 10000);
    }

    // A tree click, done when the menu's second pass ran on the answer for it.
    // A camera's device item binds its channel 0.
    void clickAndWaitForMenu(long deviceId, int click, int channel)
    {
        // Created before the click, so an answer that comes quickly is not missed. Type, device
        // and channel must all match: a late answer for the item chosen before must not end the
        // wait. The click and the channel differ for a camera, whose item is clicked as -1 and
        // binds 0.
        QSignalSpy answers(m_window, &CDeviceConfigWidget::updateConfig);
        clickDevice(deviceId, click);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, deviceId);
        QTRY_COMPARE(DeviceConfigTarget::channel, channel);
        auto answered = [&] {
            for (const QList<QVariant>& a : answers)
                if (a.at(0).toInt() == KESSA_CONFIG_SYSTEM_FUNCTION && a.at(1).toLongLong() == deviceId &&
                    a.at(2).toInt() == channel)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), 15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        // Set before a device or a window exists, so that no message box can open without it.
        CMessageBox::setOpenHook(answerHook);
        // A simulated reboot lasts 300 ms. The reboot tests wait for the device to go and to come
        // back, so this sets much of their running time.
        sim().setRebootMs(300);
        // Four channels and three alarm outputs, device type 0. The camera below has one channel,
        // the same three outputs and type 2; the menu offers Alarm Output for the camera and not
        // for this recorder.
        m_recorder = addSimulated("Config Recorder", "127.0.25.31", 4, 3, 0, &m_simRecorder);
        QVERIFY(m_recorder > 0);
        m_camera = addSimulated("Config Camera", "127.0.25.32", 1, 3, 2, &m_simCamera);
        QVERIFY(m_camera > 0);
        m_alarmRecorder = addSimulated("Alarm Recorder", "127.0.25.33", 4, 2, 0, &m_simAlarmRecorder, 4, 8);
        QVERIFY(m_alarmRecorder > 0);
        {
            // Written out instead of calling addSimulated(), which would switch the digital
            // sources on. They stay down here, for the menu of a digital channel whose camera does
            // not answer.
            devsim::DeviceProfile s;
            s.name = "Dark Recorder";
            s.address = "127.0.25.34";
            s.analog = 4;
            s.digital = 4;
            s.alarmIn = 0;
            s.alarmOut = 1;
            s.digitalSourcesUp = false;
            m_simDarkRecorder = sim().addDevice(s);
            m_darkRecorder = addByAddress(QStringLiteral("Dark Recorder"), QStringLiteral("127.0.25.34"));
            QVERIFY(m_darkRecorder > 0 && waitConnected(m_darkRecorder, true));
        }
        m_main = std::make_unique<CNorlaMainWidget>(nullptr, CNorlaMainWidget::windowFlagsFromSettings(), 0);
        m_main->resize(1280, 900);
        m_main->move(0, 0);
        m_main->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
        // Device Config from the home page.
        CFunToolButton* home = nullptr;
        // Function 13 may be on any of the home page's three panels.
        for (int g = 0; g < 3 && !home; ++g)
            home = m_main->homeWidget()->panel(g)->button(13);
        QVERIFY(home);
        QTest::mouseClick(home, Qt::LeftButton);
        // The window is created by the click, so the manager has nothing to return until the click
        // has been handled.
        QTRY_VERIFY(CFuncWidgetManager::Instance()->existingWidget(13));
        m_window = qobject_cast<CDeviceConfigWidget*>(CFuncWidgetManager::Instance()->existingWidget(13));
        QVERIFY(m_window);
        QTRY_VERIFY(m_window->isVisible());
        QVERIFY(kessa_test::pageInPlace(m_main.get()));
    }

    void init()
    {
        // The window stays open from one test to the next; if an earlier test lost it, the next
        // ones stop here and not at some later click.
        QVERIFY(m_window->isVisible());
        m_window->onReturnMainPanel();
    }
    void cleanup() { g_answer = nullptr; }

    void cleanupTestCase()
    {
        // The main window goes first, then the manager with the function windows, and the client
        // last, so no window outlives the client it works with. m_window must not be used after
        // this.
        m_main.reset();
        CFuncWidgetManager::UnInstance();
        stopClient();
    }

    void alarmOutputSavedAndReadBack()
    {
        clickDevice(m_recorder);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_recorder);
        // The boxes are enabled once the menu has its answer for the item, so the picture shows
        // the menu filled in.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(4)->isEnabled(), 10000);
        shot(m_window, QStringLiteral("menu_recorder"));
        // A recorder's channel: no alarm output there.
        clickDevice(m_recorder, 0);
        QTRY_COMPARE(DeviceConfigTarget::channel, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(4)->isEnabled(), 10000);
        shot(m_window, QStringLiteral("menu_recorder_channel"));
        // The outputs are the camera's (a recorder's menu offers none).
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        // The camera's own record, kept as the base for the expected one further down.
        const std::vector<uint8_t> before = storedAlarmOut();
        CAlarmOutputConfig* page = openAlarmOutput();
        QVERIFY(page);
        // The camera has three outputs, so column 3 shows and column 4 does not.
        QVERIFY(radio(page, 3, 1)->isVisible());
        QVERIFY(!radio(page, 4, 1)->isVisible());
        QVERIFY(radio(page, 2, 1)->isChecked());
        QTest::mouseClick(radio(page, 2, 2), Qt::LeftButton, {}, QPoint(6, radio(page, 2, 2)->height() / 2));
        QVERIFY(radio(page, 2, 2)->isChecked());
        shot(page, QStringLiteral("alarm_output"));
        clearToast();
        // OK saves and then returns to the menu, whereas Apply stays on the page. That is why the
        // menu is checked after the toast.
        QTest::mouseClick(pageButton(page, "OK"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        // The simulated recorder holds the mode; nothing else changed.
        std::vector<uint8_t> expected = before;
        ALARM_OUT_CONFIG_INFO r;
        std::memcpy(&r, expected.data(), sizeof r);
        // Index 1 is output 2, and mode 1 is the second row clicked above. All other bytes come
        // from the earlier record, so the comparison fails if the save changes anything else.
        r.outputs[1].mode = 1;
        std::memcpy(expected.data(), &r, sizeof r);
        QCOMPARE(storedAlarmOut(), expected);
        // The reopened page shows it.
        page = openAlarmOutput();
        QVERIFY(page);
        QVERIFY(radio(page, 2, 2)->isChecked());
        QVERIFY(radio(page, 1, 1)->isChecked());
        QTest::mouseClick(pageButton(page, "Cancel"), Qt::LeftButton);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    }

    // The camera masking and video loss tabs against the simulated camera:
    // edited by mouse and keys, applied, stored, read back.
    void videoDetectionTabsRoundTrip()
    {
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        clickFunction(23);
        auto* container = m_window->pageOf<CVideoDetectConfig>(23);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(container));
        QTabWidget* tabs = container->tabWidget();
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(1), QStringLiteral("Camera Masking"));
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        CVDBlindDetect* blind = container->blindPage();
        QCOMPARE(tabs->currentWidget(), static_cast<QWidget*>(blind));
        QTRY_VERIFY_WITH_TIMEOUT(blind->isEnabled() && blind->isConfigLoaded(), 10000);
        std::vector<uint8_t> before;
        // Command 15 is the masking record and 16, further down, the video loss one. Both are kept
        // under the camera's channel 0.
        sim().configRecord(m_simCamera, 15, 0, sizeof(SHELTER_ALARM_CONFIG_INFO), &before);
        auto* level = blind->findChild<QComboBox*>(QStringLiteral("comboBoxSensitivity"));
        QCOMPARE(level->currentText(), QStringLiteral("Middle"));
        // Off as the camera comes: every row is disabled until Enable is ticked.
        auto* on = blind->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        QVERIFY(!on->isChecked() && !level->isEnabled());
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(8, on->height() / 2));
        QVERIFY(level->isEnabled());
        level->setFocus();
        // One step down from "Middle" gives index 3, the item "Higher" that the reopened tab shows
        // at the end.
        QTest::keyClick(level, Qt::Key_Down);
        QCOMPARE(level->currentIndex(), 3);
        auto* record = blind->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord"));
        QTest::mouseClick(record, Qt::LeftButton, {}, QPoint(8, record->height() / 2));
        shot(container, QStringLiteral("video_detect_masking"));
        clearToast();
        QTest::mouseClick(pageButton(container, "Apply"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        std::vector<uint8_t> stored;
        sim().configRecord(m_simCamera, 15, 0, sizeof(SHELTER_ALARM_CONFIG_INFO), &stored);
        SHELTER_ALARM_CONFIG_INFO expected;
        std::memcpy(&expected, before.data(), sizeof expected);
        expected.enable = 1;
        // The record counts levels from 1 and the list from 0, so index 3 is stored as 4.
        expected.level = 4;
        // The record tick was set with the first channel showing in the list, hence mask entry 0
        // together with the record switch.
        expected.linkage.recordMask[0] = 1;
        expected.linkage.recordEnable = 1;
        // No control for this was touched: a save from this tab sets it along with the rest.
        expected.linkage.ptzEnable = 1;
        QCOMPARE(stored.size(), sizeof expected);
        QVERIFY(std::memcmp(stored.data(), &expected, sizeof expected) == 0);

        // Video loss: enable off, applied; the reopened tab shows it.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        CVDVideoLoss* loss = container->videoLossPage();
        // The tab reads its record when it is chosen, so its controls mean nothing until the page
        // is enabled and loaded.
        QTRY_VERIFY_WITH_TIMEOUT(loss->isEnabled() && loss->isConfigLoaded(), 10000);
        auto* enable = loss->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        QVERIFY(!enable->isChecked());
        // The same rule as on the masking tab: the rows under Enable stay disabled until it is
        // ticked.
        QVERIFY(!loss->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->isEnabled());
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(8, enable->height() / 2));
        QVERIFY(loss->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->isEnabled());
        shot(container, QStringLiteral("video_detect_loss"));
        clearToast();
        QTest::mouseClick(pageButton(container, "OK"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        sim().configRecord(m_simCamera, 16, 0, sizeof(VIDEO_LOSS_ALARM_CONFIG_INFO), &stored);
        QCOMPARE(int(reinterpret_cast<VIDEO_LOSS_ALARM_CONFIG_INFO*>(stored.data())->enable), 1);
        clickFunction(23);
        // The pointers taken before the window returned to the menu are used again. The pages are
        // kept between openings, so the values shown now come from a new read into the same
        // widgets.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
        QTRY_VERIFY_WITH_TIMEOUT(loss->isEnabled() && loss->isConfigLoaded(), 10000);
        QVERIFY(enable->isChecked());
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
        QTRY_VERIFY_WITH_TIMEOUT(blind->isEnabled() && blind->isConfigLoaded(), 10000);
        QCOMPARE(level->currentText(), QStringLiteral("Higher"));
        QTest::mouseClick(pageButton(container, "Cancel"), Qt::LeftButton);
    }

    // Opening the window reads its first tab's record once, and nothing of
    // the other tabs; a tick made as soon as the tab fills stays.
    void videoDetectionReadsItsFirstTabOnce()
    {
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        // The menu's own reads are done by then, so the counts below start from a quiet state.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(4)->isEnabled(), 10000);
        const char* reads[] = {"Tessaro_GetMotionAlarmConfigInfo", "Tessaro_GetShelterAlarmConfigInfo",
                               "Tessaro_GetVideoLossAlarmConfigInfo"};
        // One count per tab, in tab order: motion, masking, video loss.
        int before[3];
        for (int i = 0; i < 3; ++i)
            before[i] = journalCount(reads[i]);
        clickFunction(23);
        auto* container = m_window->pageOf<CVideoDetectConfig>(23);
        CVDMotionDetect* motion = container->motionPage();
        QVERIFY(motion);
        QTRY_VERIFY_WITH_TIMEOUT(motion->isEnabled() && motion->isConfigLoaded(), 10000);
        auto* on = motion->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        QVERIFY(!on->isChecked());
        // Ticked at the first moment possible. A second answer for the same record would fill the
        // page again and take the tick away, which the check after the barrier would show.
        clickBox(on);
        // That a read did not happen can be shown only once a later read has been answered, as
        // answers come in order.
        QVERIFY(readsAnswered());
        QCOMPARE(journalCount(reads[0]), before[0] + 1);
        QCOMPARE(journalCount(reads[1]), before[1]);
        QCOMPARE(journalCount(reads[2]), before[2]);
        QVERIFY(on->isChecked());
        // Cancel drops the tick, so the camera's motion record keeps Enable off for the next test.
        QTest::mouseClick(pageButton(container, "Cancel"), Qt::LeftButton);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
    }

    // Motion on, a region drawn over the camera's snapshot, OK: the camera
    // holds it and the reopened tab shows it.
    void motionRegionOverASnapshot()
    {
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        clickFunction(23);
        auto* container = m_window->pageOf<CVideoDetectConfig>(23);
        CVDMotionDetect* motion = container->motionPage();
        QVERIFY(motion);
        QCOMPARE(container->tabWidget()->currentWidget(), static_cast<QWidget*>(motion));
        QTRY_VERIFY_WITH_TIMEOUT(motion->isEnabled() && motion->isConfigLoaded(), 10000);
        auto* on = motion->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        // A single click switches Enable on because the stored record has it off.
        QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(8, on->height() / 2));
        QToolButton* region = nullptr;
        // Several buttons directly on the page share this object name. The one for the region is
        // the topmost, so the smallest y decides.
        for (QToolButton* b : motion->findChildren<QToolButton*>(QStringLiteral("NormalControlButton"),
                                                                 Qt::FindDirectChildrenOnly))
            if (!region || b->geometry().y() < region->geometry().y())
                region = b;
        QVERIFY(region && region->isEnabled());
        bool drawn = false;
        // The dialog runs modal once the snapshot is in: a drag from (2,2) to
        // (5,6), OK. Looked for from the dialog's own loop, a bounded number of times.
        std::function<void(int)> draw = [&](int left) {
            // Runs again every 20 ms until the dialog shows a picture or the tries are used up.
            // When they are, drawn stays false and the test fails on its wait.
            CAreaSelect* area = motion->areaSelect();
            if (!(area->isVisible() && area->grid()->hasPicture())) {
                if (left > 0)
                    QTimer::singleShot(20, this, [&draw, left] { draw(left - 1); });
                return;
            }
            CMotionDetectArea* g = area->grid();
            // The drag goes cell by cell centre, so it covers rows 2 to 5 and columns 2 to 6 at
            // any size of the dialog.
            QTest::mousePress(g, Qt::LeftButton, {}, g->cellRect(2, 2).center());
            QTest::mouseMove(g, g->cellRect(5, 6).center());
            QTest::mouseRelease(g, Qt::LeftButton, {}, g->cellRect(5, 6).center());
            shot(area, QStringLiteral("motion_area_snapshot"));
            for (QToolButton* b : area->findChildren<QToolButton*>())
                if (b->text() == QLatin1String("OK"))
                    QTest::mouseClick(b, Qt::LeftButton);
            // If OK did not close the dialog, it is rejected here; otherwise its modal loop would
            // keep the test from going on.
            if (area->isVisible())
                area->reject();
            drawn = true;
        };
        // Queued before the click, because the click may lead into the dialog's own loop. 750
        // tries at 20 ms come to about 15 s, less than the 20 s waited below, so the locals
        // captured by reference are meant to outlast the last try.
        QTimer::singleShot(0, this, [&draw] { draw(750); });
        QTest::mouseClick(region, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(drawn, 20000);
        QVERIFY(!motion->areaSelect()->isVisible());
        shot(container, QStringLiteral("video_detect_motion"));
        clearToast();
        QTest::mouseClick(pageButton(container, "OK"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        std::vector<uint8_t> stored;
        sim().configRecord(m_simCamera, 14, 0, sizeof(MOTION_ALARM_CONFIG_INFO), &stored);
        MOTION_ALARM_CONFIG_INFO r;
        QCOMPARE(stored.size(), sizeof r);
        std::memcpy(&r, stored.data(), sizeof r);
        QCOMPARE(int(r.enable), 1);
        // One word per row, one bit per column: columns 2 to 6 are 4 + 8 + 16 + 32 + 64 = 124, or
        // 0x7C, in rows 2 to 5. The other rows of the grid must be empty.
        for (int row = 0; row < 18; ++row)
            QCOMPARE(r.regionBits[row], row >= 2 && row <= 5 ? 0x7Cu : 0u);
        QCOMPARE(r.regionRows, 18);
        QCOMPARE(r.regionColumns, 22);
        // The reopened tab shows it.
        clickFunction(23);
        QTRY_VERIFY_WITH_TIMEOUT(motion->isEnabled() && motion->isConfigLoaded(), 10000);
        QVERIFY(on->isChecked());
        motion->areaSelect()->show();
        // Row 3, column 4 lies inside the dragged region; row 1 is just above it.
        QVERIFY(motion->areaSelect()->grid()->cell(3, 4));
        QVERIFY(!motion->areaSelect()->grid()->cell(1, 4));
        motion->areaSelect()->hide();
        QTest::mouseClick(pageButton(container, "Cancel"), Qt::LeftButton);
    }

    // The menu's buttons by tree clicks over the simulated devices.
    void menuButtonsByTreeClicks()
    {
        // One row per kind of item. The first number is the child clicked, -1 for the device
        // itself, and the second the channel it must bind. They differ for the camera, whose
        // device item binds channel 0.
        const struct {
            const char* name;
            long* device;
            int click, channel;   // the item clicked, the channel it binds
            QList<int> shown;
        } rows[] = {
            // A camera: all but Digital Channel, Channel Mode and Status.
            {"camera", &m_camera, -1, 0, {17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 39}},
            // Analog channel 0 of a recorder with inputs: Alarm Input, no Alarm Output.
            {"recorder channel 0", &m_recorder, 0, 0, {18, 19, 23, 24, 27, 28, 39}},
            // Channel 5 whose digital source is offline: what does not need the source.
            {"offline digital channel", &m_darkRecorder, 5, 5, {27, 36, 38}},
            // Channel 5 with its source: the digital channel's own entries.
            {"digital channel", &m_alarmRecorder, 5, 5, {18, 19, 23, 24, 27, 28, 36, 38, 39}},
            // A recorder itself: no Alarm Output (not T), the channel tools.
            {"recorder", &m_alarmRecorder, -1, -1, {17, 22, 26, 29, 30, 32, 33, 34, 36, 37, 38, 39}},
        };
        for (const auto& row : rows) {
            // Waits for the answer that belongs to this very item, as the buttons of the item
            // before would otherwise still be showing.
            clickAndWaitForMenu(*row.device, row.click, row.channel);
            QVERIFY2(m_window->menu()->isEnabled(), row.name);
            QList<int> expected = row.shown;
            std::sort(expected.begin(), expected.end());
            // Compared by hand so that a failure names the row and lists the ids that were shown.
            if (shownButtons() != expected) {
                QStringList got;
                for (int id : shownButtons())
                    got << QString::number(id);
                QFAIL(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(row.name), got.join(QLatin1Char(',')))));
            }
        }
        shot(m_window, QStringLiteral("menu_offline_digital_channel"));
        // A failed capability read after an all-bytes device: the zero-byte layout
        // and the menu's get-failure toast.
        clearToast();
        // The false marks a get, as in the toast table below: the next one is answered with -1 and
        // does not reach the device's record.
        sim().answerNextConfig(0, false, -1);
        clickAndWaitForMenu(m_camera, -1, 0);
        // Against the camera's full list in the table, 19, 23, 24, 25 and 28 are missing: these
        // five need the capability record, the others show without it.
        QCOMPARE(shownButtons(), (QList<int>{17, 18, 20, 22, 26, 27, 29, 30, 32, 33, 34, 39}));
        QTRY_VERIFY_WITH_TIMEOUT(toast().startsWith(QStringLiteral("Device Config Get Config ")), 10000);
        // Read again: the camera's own bytes.
        clickAndWaitForMenu(m_recorder, 0, 0);
        // The recorder is clicked in between because a click on the item already bound reads
        // nothing again, and the camera would keep the menu of the failed read.
        clickAndWaitForMenu(m_camera, -1, 0);
        QCOMPARE(shownButtons(), (QList<int>{17, 18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 39}));
    }

    // An ONVIF camera by a tree click: the menu's boxes stay disabled and
    // the toast says why; a maker's camera clicked next has them back.
    void onvifCameraMenuByATreeClick()
    {
        devsim::DeviceProfile s;
        s.family = devsim::Family::Onvif;
        s.name = "Onvif Camera";
        s.address = "127.0.25.36";
        s.port = 80;
        s.deviceType = 2;
        QVERIFY(sim().addDevice(s) > 0);
        // Added through the facade because the vendor, the port and the login have to be given;
        // addSimulated() passes on just a name and an address.
        const long onvif = CGlobalLogic::Instance()->addDevice(0, 0, QStringLiteral("127.0.25.36"), 80, QString(),
                                                               QStringLiteral("admin"), QStringLiteral("admin"),
                                                               QStringLiteral("Onvif Camera"), KESSA_VENDOR_ONVIF);
        QVERIFY(onvif > 0);
        QVERIFY(waitConnected(onvif, true));
        clearToast();
        clickAndWaitForMenu(onvif, -1, 0);
        // The panels stay on show but disabled, so each one is checked; a box that does not exist
        // is skipped.
        for (int box = 3; box <= 6; ++box)
            if (CButtonPanel* panel = m_window->menu()->box(box))
                QVERIFY2(!panel->isEnabled(), qPrintable(QString::number(box)));
        QTRY_COMPARE_WITH_TIMEOUT(toast(), QStringLiteral("Device Config Get Config Function is not supported"), 10000);
        shot(m_window, QStringLiteral("menu_onvif_camera"));
        // A click on a shown but disabled button opens nothing.
        CFunToolButton* system = m_window->menu()->box(3)->button(29);
        // Both halves matter: the button has to be there to be clicked, and disabled for the click
        // to have no effect.
        QVERIFY(system && system->isVisible() && !system->isEnabled());
        QTest::mouseClick(system, Qt::LeftButton);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        clickAndWaitForMenu(m_camera, -1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(3)->isEnabled() && m_window->menu()->box(4)->isEnabled(),
                                 10000);
        // Taken out again, so that later tests work with the four shared devices.
        QVERIFY(CGlobalLogic::Instance()->removeDevice(onvif) > 0);
    }

    // The page base's toasts over the simulated camera: the library's
    // scripted answer to a page's get or save reaches the operator as its
    // toast. A nameless type offline and timed out; the record (37) and
    // overlay (42) pages' own texts for -40; another type's -40.
    void toastTableOverTheSimulator()
    {
        // Each row scripts one answer of the library and names the toast it must cause. The save
        // field decides whether the page's get or its save is the call that fails. The library's
        // -11404 reaches the page as -40.
        const struct {
            const char* name;
            int function;   // the menu's button
            int command;    // the library's command of the page's record
            int channel;    // where the simulator keeps it
            bool save;
            int code;       // the library's answer
            QString text;
        } rows[] = {
            {"alarm output offline", 25, 18, 0, false, -11306, QStringLiteral(" Get Config Offline")},
            {"alarm output timed out", 25, 18, 0, false, -10005, QStringLiteral(" Get Config Timeout")},
            {"record -40", 27, 4, 0, true, -11404, QStringLiteral("this time  must be greater than 0 seconds")},
            {"overlay -40", 39, 10, -1, true, -11404, QStringLiteral("channel name is too long")},
            {"alarm output -40", 25, 18, 0, true, -11404,
             QStringLiteral(" Save Config ") + CGlobalLogic::errorString(-40)},
        };
        for (const auto& row : rows) {
            clickDevice(m_camera);
            QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
            QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(3)->isEnabled(), 10000);
            clearToast();
            // Opening the page sends its get, so a failing get has to be scripted before the menu
            // click. A failing save is scripted after the record is in, or the page would have
            // nothing to save.
            if (!row.save)
                sim().answerNextConfig(row.command, false, row.code, int(m_camera));
            clickFunction(row.function);
            auto* page = qobject_cast<CConfigPageBase*>(m_window->currentPage());
            QVERIFY2(page, row.name);
            if (!row.save) {
                QTRY_COMPARE_WITH_TIMEOUT(toast(), row.text, 10000);
                // A failed get releases the page, so the operator can leave it, but does not count
                // as loaded.
                QVERIFY2(page->isEnabled() && !page->isConfigLoaded(), row.name);
            } else {
                QTRY_VERIFY2_WITH_TIMEOUT(page->isEnabled() && page->isConfigLoaded(), row.name, 10000);
                // The record as the device holds it now, to show that the refused save left it
                // alone. The size is the page's own, because the rows use different record types.
                const std::vector<uint8_t> before = stored(m_simCamera, row.command, row.channel, size_t(page->configSize()));
                sim().answerNextConfig(row.command, true, row.code, int(m_camera));
                // Cleared after loading, so that the toast read below can come only from the save.
                clearToast();
                QTest::mouseClick(pageButton(page, "Apply"), Qt::LeftButton);
                QTRY_COMPARE_WITH_TIMEOUT(toast(), row.text, 10000);
                // The scripted answer came instead of the device: nothing stored.
                QCOMPARE(stored(m_simCamera, row.command, row.channel, size_t(page->configSize())), before);
            }
            QTest::mouseClick(pageButton(page, "Cancel"), Qt::LeftButton);
            QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        }
        clearToast();
    }

    // Type-50 gets through the window's slot carry the input kind: a 4 + 4
    // recorder without inputs asks nothing for channel 2 and kind 1 for
    // channel 4; one with inputs asks kind 0.
    void typeFiftyKindsThroughTheWindowSlot()
    {
        // Takes the command and the channel from each journalled read, the first two arguments:
        // "1701, 4". The command shows the kind: 1700 is kind 0 and 1701 is kind 1.
        auto asked = [] {
            QStringList out;
            for (const devsim::JournalEntry& j : sim().journal())
                if (j.function == "Tessaro_GetAlarmInConfigInfo")
                    out << QString::fromStdString(j.args).section(QStringLiteral(", "), 0, 1);
            return out;
        };
        const struct {
            long* device;
            int channel;
            const char* asks;   // command and channel; null: nothing asked
        } rows[] = {{&m_darkRecorder, 2, nullptr}, {&m_darkRecorder, 4, "1701, 4"}, {&m_alarmRecorder, 2, "1700, 2"}};
        for (const auto& row : rows) {
            // For a recorder the child's position and the channel it binds are the same number.
            clickAndWaitForMenu(*row.device, row.channel, row.channel);
            const QStringList before = asked();
            std::vector<char> buffer(sizeof(ALARM_IN_CONFIG_INFO), 0);
            QSignalSpy answers(m_window, &CDeviceConfigWidget::updateConfig);
            m_window->onGetDeviceConfig(KESSA_CONFIG_ALARM_IN, buffer.data(), int(buffer.size()));
            // The window answers even in the first row, where the device is not asked at all, so
            // the wait works for each row.
            auto answered = [&] {
                for (const QList<QVariant>& a : answers)
                    if (a.at(0).toInt() == KESSA_CONFIG_ALARM_IN)
                        return true;
                return false;
            };
            QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
            // Only the reads added since the click; earlier ones, from this test or others, are
            // cut off.
            const QStringList now = asked().mid(before.size());
            QCOMPARE(now, row.asks ? QStringList{QLatin1String(row.asks)} : QStringList{});
            if (row.asks) {
                // The answer is the channel's record, copied into the block given.
                const auto* r = reinterpret_cast<const ALARM_IN_CONFIG_INFO*>(buffer.data());
                // The ability fields are checked because they describe this recorder's four and
                // four channels, which shows that the record was filled in and not left zero.
                QCOMPARE(r->ability.analogChannels, 4);
                QCOMPARE(r->ability.digitalChannels, 4);
            }
        }
        clearToast();
    }

    // Bind scenarios by tree clicks while a page shows: the same channel asks
    // nothing; a device of the same type keeps the page and reads again;
    // another type keeps an ordinary page but leaves Channel Mode; a device
    // itself (channel -1) brings the menu back.
    void bindScenariosByTreeClicks()
    {
        // The alarm input reads seen by the device, as command and channel. Each step below
        // compares what was added since its own starting list.
        auto alarmInGets = [] {
            QStringList out;
            for (const devsim::JournalEntry& j : sim().journal())
                if (j.function == "Tessaro_GetAlarmInConfigInfo")
                    out << QString::fromStdString(j.args).section(QStringLiteral(", "), 0, 1);
            return out;
        };
        // Waits until a read sent now is answered. Every step that claims nothing was read needs
        // this first, or it would pass simply by looking too early.
        auto barrier = [&] { QVERIFY(readsAnswered()); };
        clickDevice(m_alarmRecorder, 5);
        QTRY_COMPARE(DeviceConfigTarget::channel, 5);
        // Alarm Input is open while the tree is clicked; it is the ordinary page of this test,
        // offered for recorder channels and cameras alike.
        auto* input = openPage<CAlarmInputConfig>(24);
        QVERIFY(input);
        barrier();
        QStringList before = alarmInGets();
        // The same channel again: nothing read.
        clickDevice(m_alarmRecorder, 5);
        barrier();
        QCOMPARE(alarmInGets(), before);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(input));
        QVERIFY(input->isConfigLoaded());
        // A recorder's channel again: the page stays and reads it (kind 1: no inputs there).
        clickDevice(m_darkRecorder, 4);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_darkRecorder);
        // Channel 4 is the first digital channel, and this recorder has no inputs of its own, so
        // the read goes out as 1701.
        QTRY_VERIFY_WITH_TIMEOUT(alarmInGets().mid(before.size()) == QStringList{QStringLiteral("1701, 4")}, 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(input));
        QTRY_VERIFY_WITH_TIMEOUT(input->isEnabled(), 10000);
        // A camera: another type, an ordinary page stays and reads the camera's input.
        before = alarmInGets();
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        // The camera's item binds channel 0 and the camera has inputs, hence 1700 with channel 0.
        QTRY_VERIFY_WITH_TIMEOUT(alarmInGets().mid(before.size()) == QStringList{QStringLiteral("1700, 0")}, 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(input));
        QTRY_VERIFY_WITH_TIMEOUT(input->isConfigLoaded(), 10000);
        // A recorder itself: the menu.
        clickDevice(m_alarmRecorder);
        QTRY_COMPARE(DeviceConfigTarget::channel, -1);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        // Channel Mode on the recorder, then a camera: back to the menu.
        clickFunction(37);
        // Kept as a plain widget: it is enough that some page other than the menu is showing
        // before the camera is clicked.
        QWidget* mode = m_window->currentPage();
        QVERIFY(mode && mode != m_window->menu());
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        // The camera's menu does not offer function 37, so the page cannot stay as Alarm Input
        // did.
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        clearToast();
    }

    // The abnormality page against the recorder: IP conflict alone saves at
    // its own offset; the storage-low limit and the network abort list saved,
    // stored and shown again.
    void abnormalityRoundTrip()
    {
        // The library's command for the abnormality record. It belongs to the whole device, so the
        // simulator keeps it under channel -1.
        constexpr int kAbnormal = 13;
        const size_t size = sizeof(ABNORMAL_ALARM_CONFIG_INFO);
        clickDevice(m_alarmRecorder);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_alarmRecorder);
        // Only IP conflict offered.
        ABNORMAL_ALARM_CONFIG_INFO only;
        std::vector<uint8_t> served = stored(m_simAlarmRecorder, kAbnormal, -1, size);
        std::memcpy(&only, served.data(), size);
        // Four of the five events are switched off as abilities, which leaves IP conflict as the
        // list's single entry.
        only.hasStorageFailure = only.hasStorageLow = only.hasStorageMissing = only.hasNetAbort = 0;
        served.assign(reinterpret_cast<uint8_t*>(&only), reinterpret_cast<uint8_t*>(&only) + size);
        QVERIFY(sim().setConfigRecord(m_simAlarmRecorder, kAbnormal, -1, served));
        auto* page = openPage<CExceptionHandling>(22);
        QVERIFY(page);
        auto* events = page->findChild<QComboBox*>(QStringLiteral("comboBoxExceptionHandlingEvent"));
        QCOMPARE(itemTexts(events), QStringList{"IP Conflict"});
        clickBox(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable")));
        clearToast();
        QTest::mouseClick(pageButton(page, "Apply"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        // Exactly one byte may change, the switch of IP conflict. The event is entry 0 of this
        // short list but entry 3 of the full one below, so a page that went by the position in the
        // list would write to another place.
        QCOMPARE(differences(served, stored(m_simAlarmRecorder, kAbnormal, -1, size)), std::vector<size_t>{10272});
        QTest::mouseClick(pageButton(page, "Cancel"), Qt::LeftButton);

        // The recorder's own record: all five events.
        QVERIFY(sim().setConfigRecord(m_simAlarmRecorder, kAbnormal, -1, {}));
        ABNORMAL_ALARM_CONFIG_INFO r;
        served = stored(m_simAlarmRecorder, kAbnormal, -1, size);
        std::memcpy(&r, served.data(), size);
        // Marks channel 2 for recording in advance, so that the list further down has one entry to
        // show as enabled before anything is clicked.
        r.netAbort.recordMask[1] = 1;
        served.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + size);
        QVERIFY(sim().setConfigRecord(m_simAlarmRecorder, kAbnormal, -1, served));
        page = openPage<CExceptionHandling>(22);
        QVERIFY(page);
        QCOMPARE(itemTexts(events), (QStringList{"Storage Device Not Exist", "Storage Space Lack Alarm", "Storage Failure",
                                                  "IP Conflict", "Network Abort"}));
        for (int i = 0; i < events->count(); ++i) {
            // Each event is chosen in turn, since their texts differ in length and the longest
            // decides whether the box is wide enough.
            choose(events, i);
            shot(page, QStringLiteral("abnormality_%1").arg(i));
            // The chosen event is read whole in the box at the page's size.
            QStyleOptionComboBox option;
            // The option is filled by hand because the combo box's own method for it is protected.
            // It has to match the box for the style to give the real room for the text, without
            // frame and arrow.
            option.initFrom(events);
            option.currentText = events->currentText();
            option.editable = events->isEditable();
            const QRect room = events->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, events);
            const int needed = events->fontMetrics().horizontalAdvance(events->currentText());
            QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, shown in %3 of the box's %4")
                                                            .arg(events->currentText()).arg(needed)
                                                            .arg(room.width()).arg(events->width())));
        }
        // Entry 1 is "Storage Space Lack Alarm", the event that has the lower limit.
        choose(events, 1);
        auto* limit = page->findChild<QLineEdit*>(QStringLiteral("lineEditLowerLimit"));
        QCOMPARE(limit->text(), QStringLiteral("10"));
        auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        QVERIFY(!enable->isChecked() && !limit->isEnabled());   // off as the recorder comes
        clickBox(enable);
        QVERIFY(limit->isEnabled());
        typeInto(limit, QStringLiteral("250"));
        clearToast();
        // Two saves are made from one opening of the page. This one stores the limit; the second,
        // for network abort, must not undo it.
        QTest::mouseClick(pageButton(page, "Apply"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        choose(events, 4);
        auto* list = page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"));
        QCOMPARE(itemTexts(list), (QStringList{"Channel1", "Channel2 Enable", "Channel3", "Channel4"}));
        // The check box is shared by the events. It was ticked for entry 1 and is clear again
        // here, because it shows the state of the chosen event.
        QVERIFY(!enable->isChecked() && !list->isEnabled());
        clickBox(enable);
        // The record tick applies to the channel chosen in the list, so entry 3 is selected first;
        // it becomes mask entry 3.
        choose(list, 3);
        clickBox(page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableRecord")));
        clearToast();
        QTest::mouseClick(pageButton(page, "OK"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        std::vector<uint8_t> expected = served;
        // r still holds the record as served, with channel 2 marked, so these four assignments are
        // the whole difference that the two saves may make.
        r.storageLowLimit = 250;
        r.storageLowEnable = 1;
        r.netAbort.recordMask[3] = 1;
        r.netAbortEnable = 1;
        expected.assign(reinterpret_cast<uint8_t*>(&r), reinterpret_cast<uint8_t*>(&r) + size);
        QCOMPARE(differences(expected, stored(m_simAlarmRecorder, kAbnormal, -1, size)), std::vector<size_t>{});
        // The reopened page shows both.
        page = openPage<CExceptionHandling>(22);
        QVERIFY(page);
        choose(events, 1);
        // Both values come from a new read into the same widgets, which the page kept.
        QCOMPARE(limit->text(), QStringLiteral("250"));
        choose(events, 4);
        QCOMPARE(itemTexts(list), (QStringList{"Channel1", "Channel2 Enable", "Channel3", "Channel4 Enable"}));
        QTest::mouseClick(pageButton(page, "Cancel"), Qt::LeftButton);
    }

    // The alarm input of channel 5 of a 4 + 4 recorder with eight inputs:
    // local and IPC items edited by mouse and keys, each saved into its own
    // item of the channel's record, shown again after reopening.
    void alarmInputRoundTrip()
    {
        // The command for a device with inputs of its own. The record belongs to one channel, so
        // channel 5 is passed wherever it is read.
        constexpr int kAlarmIn = 1700;
        const size_t size = sizeof(ALARM_IN_CONFIG_INFO);
        clickDevice(m_alarmRecorder, 5);
        QTRY_COMPARE(DeviceConfigTarget::channel, 5);
        const std::vector<uint8_t> served = stored(m_simAlarmRecorder, kAlarmIn, 5, size);
        auto* page = openPage<CAlarmInputConfig>(24);
        QVERIFY(page);
        auto* kinds = page->findChild<QComboBox*>(QStringLiteral("comboBoxAlarmType"));
        QCOMPARE(itemTexts(kinds), (QStringList{"Local Alarm", "IPC Alarm"}));
        // "Local Alarm", the first kind, opens on item 64 of the record's array. The items of the
        // cameras lie lower down, as the other kind shows below.
        QCOMPARE(page->shownItem(), 64);
        auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
        auto* sensor = page->findChild<QComboBox*>(QStringLiteral("comboBoxType"));
        QVERIFY(!enable->isChecked());
        clickBox(enable);
        choose(sensor, 1);
        // The list offers the channels of the whole recorder, 4 analog and 4 digital.
        QCOMPARE(page->findChild<QComboBox*>(QStringLiteral("comboBoxRecordChannel"))->count(), 8);
        shot(page, QStringLiteral("alarm_input_local"));
        clearToast();
        QTest::mouseClick(pageButton(page, "Apply"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        // The camera's item on digital channel 1.
        choose(kinds, 1);
        // Channel 5 less the four analog channels leaves digital channel 1, and its camera's input
        // is item 1.
        QCOMPARE(page->shownItem(), 1);
        // The same check box was ticked and saved for the local item a moment ago. Clear here
        // means that each item has its own state.
        QVERIFY(!enable->isChecked());
        clickBox(enable);
        auto* interval = page->findChild<QLineEdit*>(QStringLiteral("lineEditInterval"));
        typeInto(interval, QStringLiteral("45"));
        shot(page, QStringLiteral("alarm_input_ipc"));
        clearToast();
        QTest::mouseClick(pageButton(page, "OK"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Success")), 10000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        std::vector<uint8_t> expected = served;
        // Points into the expected bytes, so the assignments below change that copy directly.
        auto* r = reinterpret_cast<ALARM_IN_CONFIG_INFO*>(expected.data());
        r->items[64].enable = 1;
        r->items[64].sensorType = 1;
        // Set by the save and not by a click, as on the detection tabs; item 1 gets it too.
        r->items[64].linkage.ptzEnable = 1;
        r->items[1].enable = 1;
        r->items[1].linkage.interval = 45;
        r->items[1].linkage.ptzEnable = 1;
        QCOMPARE(differences(expected, stored(m_simAlarmRecorder, kAlarmIn, 5, size)), std::vector<size_t>{});
        // Read back through either kind.
        page = openPage<CAlarmInputConfig>(24);
        QVERIFY(page);
        // The reopened page starts at the local kind again, so the switch and the sensor type
        // belong to item 64. Item 1 follows after the choice below.
        QVERIFY(enable->isChecked());
        QCOMPARE(sensor->currentIndex(), 1);
        choose(kinds, 1);
        QVERIFY(enable->isChecked());
        QCOMPARE(interval->text(), QStringLiteral("45"));
        QTest::mouseClick(pageButton(page, "Cancel"), Qt::LeftButton);
    }

    // One -100 row per alarm page: the question, Yes reboots once.
    void rebootQuestionOnEveryAlarmPage()
    {
        clickDevice(m_alarmRecorder);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_alarmRecorder);
        auto* abnormal = openPage<CExceptionHandling>(22);
        QVERIFY(abnormal);
        // A save answered with -100 asks for a restart. The number is the library's command for
        // the page's record, by which the simulator picks the save to answer that way.
        rebootRow(abnormal, 13, m_alarmRecorder, QStringLiteral("abnormality"));
        // The reboot took the device offline and the window back to its menu, so the next page
        // begins with a new click in the tree.
        clickDevice(m_alarmRecorder, 5);
        QTRY_COMPARE(DeviceConfigTarget::channel, 5);
        auto* input = openPage<CAlarmInputConfig>(24);
        QVERIFY(input);
        rebootRow(input, 1700, m_alarmRecorder, QStringLiteral("alarm input"));
        // The detection tabs on the camera.
        const struct {
            int tab, command;
            const char* name;
        } tabs[] = {{0, 14, "motion"}, {1, 15, "masking"}, {2, 16, "video loss"}};
        for (const auto& t : tabs) {
            clickDevice(m_camera);
            QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
            clickFunction(23);
            auto* container = m_window->pageOf<CVideoDetectConfig>(23);
            QTabWidget* w = container->tabWidget();
            QTest::mouseClick(w->tabBar(), Qt::LeftButton, {}, w->tabBar()->tabRect(t.tab).center());
            CConfigPageBase* page = container->currentPage();
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(page->isEnabled() && page->isConfigLoaded(), 10000);
            // The Apply button is the container's and not the tab's, so the container is passed as
            // the place to look for it.
            rebootRow(container, t.command, m_camera, QLatin1String(t.name));
        }
    }

    // The question is answered with No first and with Yes after that, on the same open page. No
    // must send nothing to the device, and leaves the page ready for the next save.
    void rebootQuestionAfterASaveThatNeedsIt()
    {
        clickDevice(m_camera);
        CAlarmOutputConfig* page = openAlarmOutput();
        QVERIFY(page);
        // Taken once for both rows, so the final count covers them together: one reboot in all.
        const int reboots = journalCount("Ardeva_ControlDevice");
        struct Row {
            const char* press;
            int reboots;
        } rows[] = {{"No", 0}, {"Yes", 1}};
        for (const Row& row : rows) {
            // Works for one save only, so each row arms it again.
            sim().rebootOnNextSave(18);
            QStringList texts;
            bool asked = false;
            g_answer = [&](CMessageBox* box) {
                // Set before the checks, so that the wait below ends even if one of them fails
                // inside the box.
                asked = true;
                QVERIFY(QTest::qWaitForWindowExposed(box->innerBox()));
                texts << box->textLabel()->text();
                shot(box, QStringLiteral("reboot_question"));
                for (QPushButton* b : box->customButtons())
                    if (b->text() == QLatin1String(row.press)) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        return;
                    }
                QFAIL("no such button");
            };
            clearToast();
            QTest::mouseClick(pageButton(page, "Apply"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
            QCOMPARE(texts.value(0), QStringLiteral("Save Config") + CGlobalLogic::errorString(-100) +
                                         QStringLiteral(",Whether to restart immediately?"));
            QCOMPARE(toast(), QString());   // no save toast
            // Yes sends its command through the client, so the count is waited for. The check at
            // the end of the test would still catch a reboot sent late after No.
            if (row.reboots)
                QTRY_COMPARE_WITH_TIMEOUT(journalCount("Ardeva_ControlDevice"), reboots + 1, 10000);
            else
                QCOMPARE(journalCount("Ardeva_ControlDevice"), reboots);
            // The lambda captures variables of this pass, which end with it.
            g_answer = nullptr;
        }
        // The device goes and comes back after its reboot.
        QVERIFY(waitConnected(m_camera, false));
        QVERIFY(waitConnected(m_camera, true));
        // The device that went offline took the window back to its menu.
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        QCOMPARE(journalCount("Ardeva_ControlDevice"), reboots + 1);
    }

    // With a device bound and its menu enabled, losing the connection must disable the boxes
    // without a click by the operator. The menu is already showing, so the check on the current
    // page makes sure that it stays.
    void cameraMenuAndADeviceGoingOffline()
    {
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(3)->isEnabled(), 10000);
        shot(m_window, QStringLiteral("menu_camera"));
        QVERIFY(sim().setOnline(m_simCamera, false));
        // Allows 20 s, since the client has to notice the loss by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->menu()->box(3)->isEnabled(), 20000);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(m_window->menu()));
        shot(m_window, QStringLiteral("menu_disabled"));
        QVERIFY(sim().setOnline(m_simCamera, true));
        // The snapshot test further down needs the camera connected again.
        QVERIFY(waitConnected(m_camera, true));
    }

    void upgradeShowsItsBarForThatDeviceOnly()
    {
        clickDevice(m_recorder);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_recorder);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->box(6)->isEnabled(), 10000);
        clickFunction(34);
        auto* more = m_window->pageOf<COtherToolFunctionConfig>(34);
        QVERIFY(more);
        QCOMPARE(m_window->currentPage(), static_cast<QWidget*>(more));
        QTemporaryDir dir;
        const QString firmware = dir.filePath(QStringLiteral("firmware.bin"));
        {
            // The block closes the file before the upgrade starts, so that all of its 256 KB are
            // written out by then.
            QFile f(firmware);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(256 * 1024, 'F'));
        }
        // Back on the menu first: its own read must not race the bar.
        QTRY_VERIFY_WITH_TIMEOUT(more->isEnabled(), 10000);
        QTest::mouseClick(pageButton(more, "Cancel"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->menu()->isEnabled() && m_window->menu()->box(3)->isEnabled(), 10000);
        // Slow steps keep the bar on screen long enough to be checked and photographed. Further
        // down they are shortened to 5 ms, so that the rest of the upgrade does not hold up the
        // run.
        sim().setUpgradeStepMs(300);
        // The signal passes on a bare char pointer, so the bytes are held in a local that lives
        // until the end of the test.
        QByteArray path = firmware.toLocal8Bit();
        clearToast();
        // Sent by the test in the page's name, which leaves out the choice of a file.
        emit more->startUpgrade(path.data(), 0, 0);
        QProgressBar* bar = m_window->menu()->upgradeBar();
        QVERIFY(bar);
        (void)QTest::qWaitFor([&] { return bar->isVisible() || !toast().isEmpty(); }, 20000);
        // If the upgrade ended before the bar was seen, the toast gives the reason in the failure
        // message.
        QVERIFY2(bar->isVisible(), qPrintable(toast()));
        // While the upgrade runs, the menu's functions are locked for this device.
        QVERIFY(!m_window->menu()->box(3)->isEnabled());
        shot(m_window, QStringLiteral("upgrade_bar"));
        sim().setUpgradeStepMs(5);
        QTRY_VERIFY_WITH_TIMEOUT(toast().endsWith(QStringLiteral("Upgrade Success")), 60000);
        QVERIFY(!bar->isVisible());
        // The upgraded recorder restarts and comes back.
        QVERIFY(waitConnected(m_recorder, true));
    }

    void snapshotUnderTheAreaDialog()
    {
        clickDevice(m_camera);
        QTRY_COMPARE(DeviceConfigTarget::deviceId, m_camera);
        // Set up before the capture is asked for, so its signal cannot be missed; the first
        // argument of the signal is the picture's path.
        QSignalSpy pictures(m_window, &CDeviceConfigWidget::updateCapturePic);
        m_window->onCatchPicture();
        QTRY_VERIFY_WITH_TIMEOUT(pictures.count() == 1, 15000);
        const QString path = pictures.at(0).at(0).toString();
        QVERIFY(QFile::exists(path));
        CAreaSelect dialog(m_window);
        uint32_t mask[32] = {};
        // One word per row and one bit per column, as in the motion record: 3 marks columns 0 and
        // 1 of row 0, and 0x3F0 marks columns 4 to 9 of row 5.
        mask[0] = 3;
        mask[5] = 0x3F0;
        // A grid of 18 rows and 22 columns, the size the motion record has in the region test
        // above.
        dialog.setArea(18, 22, mask);
        dialog.setPicture(path);
        QVERIFY(dialog.grid()->hasPicture());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        shot(&dialog, QStringLiteral("area_snapshot"));
        QTest::mouseClick(dialog.findChild<QToolButton*>(), Qt::LeftButton);
        dialog.close();
    }
};

DEVICES_TEST_MAIN(WindowE2E)
#include "test_window_e2e.moc"
