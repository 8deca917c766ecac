// The record plan page's tabs over the real core and simulator, by mouse
// and keyboard: plan channels (double-click, drag through the X server,
// drops, removal and renumbering, the layout rule), the weekly periods
// (period editor, copy targets, the change question, Default), the
// checkable combo box and the disk tab.
#include "RecordsTestSupport.h"

#include "CCalendoDeviceSetItem.h"
#include "CCalendoDeviceSetWidget.h"
#include "CCalendoDiskSetWidget.h"
#include "CCalendoPeriodWidget.h"
#include "CCalendoTimeSetWidget.h"
#include "CCalendoTimWeekDayWidget.h"
#include "CCalendoWidget.h"
#include "CCheckCombox.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "CScrollArea.h"
#include "DeviceTreeDefs.h"
#include "RecordDisks.h"
#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTabBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <memory>
#include <vector>

using namespace records_test;

namespace {

using kessa_test::pointerClick;
using kessa_test::pointerDrag;
using kessa_test::typeInto;

// The point is in viewport coordinates, so callers map it through the viewport before using it as
// a screen position. A row under a collapsed parent has no rectangle to take a centre from, so the
// tree is expanded or scrolled to the row first.
QPoint itemPoint(QAbstractItemView* view, const QModelIndex& index)
{
    return view->visualRect(index).center();
}

// Reads the plan channels straight from the core, so a test can compare the store with the cards
// on the page. The buffer has 36 entries, the most a plan holds. It is cut to the count returned,
// and a negative count becomes an empty vector.
std::vector<Kessa_CalendoDeviceInfo> stored()
{
    std::vector<Kessa_CalendoDeviceInfo> t(36);
    std::memset(t.data(), 0, t.size() * sizeof(Kessa_CalendoDeviceInfo));
    const int n = CGlobalLogic::Instance()->getAllCalendoDevices(t.data(), 0);
    t.resize(size_t(qMax(0, n)));
    return t;
}

// A drop of that text on the cards, as the window system delivers it.
void dropText(CScrollArea* area, const QByteArray& text)
{
    // The mime data can live on the stack because sendEvent delivers at once and returns only when
    // the handler is done. Qt passes a drop to the widget that accepted the drag enter before it,
    // so without the enter event the drop would reach nobody.
    QMimeData mime;
    mime.setData(QLatin1String(CScrollArea::kMimeType), text);
    const QPoint at = area->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area->viewport(), &drop);
}

// Reads one channel's stored weekly plan, past whatever the time tab is showing. The struct is
// zeroed first, so what the core does not fill reads as record type 0. The result count is dropped
// here; tests that need to know whether a plan exists call the getter themselves.
Kessa_CalendoTimeInfo planOf(int device, int channel)
{
    Kessa_CalendoTimeInfo t;
    std::memset(&t, 0, sizeof t);
    CGlobalLogic::Instance()->getCalendoTimeByIDandChannel(&t, device, channel);
    return t;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one page, one core and the
// devices added in initTestCase. Tests that count cards therefore start with removeAllCards, and
// the test that closes the core stands last.
class RecordPlanTabs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CCalendoWidget> page;
    // The four ids are 0 until initTestCase fills them from addByAddress, and it stops the run
    // unless each is above 0.
    int recorder = 0;   // "Door", 4 channels
    int camera = 0;     // single-channel camera
    int big = 0;        // 40 channels
    int offline = 0;    // stored, never logged in

    CCalendoDeviceSetWidget* devices() { return page->deviceSetTab(); }
    CDeviceTreeView* view() { return devices()->deviceTree()->tree()->view(); }

    // Builds a fresh page at a fixed size in the screen's corner, because the pointer helpers work
    // in screen coordinates and the layout test depends on the width. Device Set has to be the
    // current tab, or the tree and the cards could not be clicked.
    void openPage()
    {
        page = std::make_unique<CCalendoWidget>();
        page->resize(1400, 860);
        page->move(0, 0);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        page->tabs()->setCurrentIndex(0);
        view()->expandAll();
    }

    // Empties the plan as a user would, one delete button at a time. Each round waits for the
    // count to drop, so the next click meets the new first card. The store is checked too, since
    // the next test expects its IDs to start again at 1.
    void removeAllCards()
    {
        while (!devices()->items().isEmpty()) {
            const int before = devices()->items().size();
            QTest::mouseClick(devices()->items().first()->deleteButton(), Qt::LeftButton);
            QTRY_COMPARE(devices()->items().size(), before - 1);
        }
        QCOMPARE(int(stored().size()), 0);
    }

    // A channel of 0 or more picks that child row of the device; a negative one picks the device
    // row itself. The function only makes the click and does not wait for its effect, so the
    // caller waits for the new card or for the toast.
    void addByDoubleClick(int device, int channel)
    {
        QStandardItem* item = nullptr;
        // The lookup is repeated on each try, because the device row and its channel rows may
        // appear only some time after login. The assignment inside the condition keeps the item
        // that the last try found.
        QTRY_VERIFY_WITH_TIMEOUT((item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, device)) &&
                                     (channel < 0 || item->child(channel)),
                                 30000);
        QStandardItem* target = channel >= 0 ? item->child(channel) : item;
        QVERIFY(target);
        // Until the models see it connected, a double-click emits nothing.
        QTRY_VERIFY_WITH_TIMEOUT(channel >= 0 ? target->data(RoleOnline).toInt() != 0
                                              : target->data(RoleConnected).toInt() > 0,
                                 30000);
        // Rows that arrived after openPage may still be collapsed, and the click needs a point
        // that is really on screen, so the tree is expanded and scrolled before the point is
        // worked out.
        view()->expandAll();
        view()->scrollTo(target->index());
        QVERIFY(pointerClick(view()->viewport()->mapToGlobal(itemPoint(view(), target->index())), 1, 2));
    }

private slots:
    // The simulators start before their devices are added, so the logins have something to answer
    // them. The page opens only after three logins are through; the last check waits until the
    // tree model has the recorder's row.
    void initTestCase()
    {
        QVERIFY(startClient());
        QVERIFY(simulate("Door", "127.0.0.61", 4, 0, 0) > 0);
        QVERIFY(simulate("Gate", "127.0.0.62", 1, 0, 2) > 0);
        QVERIFY(simulate("Big", "127.0.0.63", 40, 0, 0) > 0);
        recorder = addByAddress(QStringLiteral("Door"), QStringLiteral("127.0.0.61"));
        camera = addByAddress(QStringLiteral("Gate"), QStringLiteral("127.0.0.62"));
        big = addByAddress(QStringLiteral("Big"), QStringLiteral("127.0.0.63"));
        // No simulator is started at this device's address, so it gets an id but stays logged out.
        // The drop test needs such a device for the refusal message, and that is why no
        // waitLoggedIn call follows for it.
        offline = addByAddress(QStringLiteral("Away"), QStringLiteral("127.0.0.64"));
        QVERIFY(recorder > 0 && camera > 0 && big > 0 && offline > 0);
        QVERIFY(waitLoggedIn(recorder));
        QVERIFY(waitLoggedIn(camera));
        QVERIFY(waitLoggedIn(big));
        openPage();
        QTRY_VERIFY(CModelManager::Instance()->findDeviceItem(ModelDeviceTree, recorder));
    }

    // The page goes first because its widgets work on the core that stopClient closes. The disk
    // provider is cleared here as well, in case the disk test ended early: its lambda refers to
    // folders local to that test.
    void cleanupTestCase()
    {
        page.reset();
        RecordDisks::setProvider({});
        stopClient();
    }

    void deviceSetAddsByDoubleClickAndRefusesBadInput()
    {
        removeAllCards();
        addByDoubleClick(recorder, 1);
        QTRY_COMPARE(devices()->items().size(), 1);
        // IDs are plan slots counted from 1, while RecordChannel counts from 0, so channel 1 sits
        // in slot 1 here. The lengths 10 and 60 and stream 0 are what a newly added card gets
        // without anyone setting them.
        const Kessa_CalendoDeviceInfo& first = devices()->items()[0]->info();
        QCOMPARE(first.ID, 1);
        QCOMPARE(first.DeviceID, recorder);
        QCOMPARE(first.RecordChannel, 1);
        QCOMPARE(first.RecordLen, 10);
        QCOMPARE(first.AlarmRecordLen, 60);
        QCOMPARE(first.StreamType, 0);
        QCOMPARE(QString::fromLocal8Bit(first.Address), QStringLiteral("127.0.0.61"));
        const QString channelName = CModelManager::Instance()->channelDisplayName(recorder, 1);
        QCOMPARE(devices()->items()[0]->textLabel()->text(), QStringLiteral("Door:") + channelName);
        // The store enciphers the device password and gives it back plain.
        std::vector<Kessa_CalendoDeviceInfo> s = stored();
        QCOMPARE(int(s.size()), 1);
        QCOMPARE(QByteArray(s[0].Password), QByteArray("admin"));

        // The old toast is cleared before the step under test, so that a message left from an
        // earlier step cannot satisfy the check.
        clearToast();
        addByDoubleClick(recorder, 1);
        QTRY_COMPARE(toast(), QStringLiteral("This device's id has added."));
        QCOMPARE(devices()->items().size(), 1);

        // The camera has a single channel, so a double-click on its device row adds channel 0
        // directly. No answer is prepared, as no question is expected.
        addByDoubleClick(camera, -1);
        QTRY_COMPARE(devices()->items().size(), 2);
        QCOMPARE(devices()->items()[1]->info().RecordChannel, 0);

        // Drops: offline device, unknown id, malformed texts, "No".
        struct Case {
            QByteArray text;
            QString toast;
        };
        // A drop carries the device id, an underscore and the channel. A text that parses but
        // names a logged-out or unknown device gets a toast. A text without the separator, or with
        // a part that is no number, is ignored silently, which the empty expected string stands
        // for.
        const QList<Case> cases = {
            {QByteArray::number(offline) + "_0", QStringLiteral("Device is  not login,.And can not add.")},
            {"99999_0", QStringLiteral("Device is not existing.")},
            {"garbage", QString()},
            {"12", QString()},
            {"3_x", QString()},
            {"_", QString()},
        };
        for (const Case& c : cases) {
            clearToast();
            dropText(devices()->scrollArea(), c.text);
            // That nothing appears cannot be waited for, so a late toast or card gets a short
            // moment to show up before the checks. The count stays at the two cards added above.
            QTest::qWait(20);
            QCOMPARE(toast(), c.toast);
            QCOMPARE(devices()->items().size(), 2);
            QCOMPARE(int(stored().size()), 2);
        }
        QString asked;
        // The answer is set up before the drop because the question blocks inside the drop
        // handler. Once dropText returns the box has been answered, so the text it asked can be
        // compared without waiting. Channel -1 in the drop stands for the whole device.
        answerNextBox(press(QStringLiteral("No"), &asked));
        dropText(devices()->scrollArea(), QByteArray::number(recorder) + "_-1");
        QCOMPARE(asked, QStringLiteral("Do you want to add all channel of this device?"));
        QCOMPARE(devices()->items().size(), 2);
        screenshot(page.get(), QStringLiteral("device_set_tab"));
    }

    void deviceSetDragOfADeviceThroughTheXServerAddsItsChannels()
    {
        removeAllCards();
        QStandardItem* item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, recorder);
        view()->scrollTo(item->index());
        // Both ends are taken as screen points, because this drag goes through the window system
        // with the real pointer, unlike dropText, which hands the events to the viewport directly.
        const QPoint from = view()->viewport()->mapToGlobal(itemPoint(view(), item->index()));
        const QPoint to = devices()->scrollArea()->viewport()->mapToGlobal(
            devices()->scrollArea()->viewport()->rect().center());
        QString asked;
        answerNextBox(press(QStringLiteral("Yes"), &asked));
        QVERIFY(pointerDrag(from, to));
        // The window system delivers the drag in its own time, so the cards are waited for, up to
        // ten seconds. The question has been answered by the time the fourth card exists.
        QTRY_COMPARE_WITH_TIMEOUT(devices()->items().size(), 4, 10000);
        QCOMPARE(asked, QStringLiteral("Do you want to add all channel of this device?"));
        for (int i = 0; i < 4; ++i) {
            // The channels are added in ascending order and fill the slots from 1, so channel 2,
            // for example, becomes card ID 3.
            QCOMPARE(devices()->items()[i]->info().ID, i + 1);
            QCOMPARE(devices()->items()[i]->info().RecordChannel, i);
        }
        // The toolkit's X drag takes the button's release, and the tree then
        // takes the next double-click for a single click: one plain click on
        // the tree's empty space below the items settles it (known, see the report).
        const QPoint header =
            view()->viewport()->mapToGlobal(QPoint(20, view()->viewport()->height() - 10));
        QVERIFY(pointerClick(header));
    }

    void deviceSetHoldsAtMostThirtySixAndLaysThemOut()
    {
        removeAllCards();
        answerNextBox(press(QStringLiteral("Yes")));
        clearToast();
        // The device has 40 channels and the plan has room for 36, so channels 0 to 35 go in and
        // 36 to 39 are refused. Reaching the limit does not undo what was already added, in the
        // cards or in the store.
        dropText(devices()->scrollArea(), QByteArray::number(big) + "_-1");
        QCOMPARE(devices()->items().size(), 36);
        QCOMPARE(toast(), QStringLiteral("Max record plan channel number."));
        QCOMPARE(int(stored().size()), 36);
        QCOMPARE(devices()->items()[35]->info().RecordChannel, 35);
        clearToast();
        // A full plan also refuses a single channel of another device, and the store keeps its 36
        // entries.
        addByDoubleClick(camera, -1);
        QTRY_COMPARE(toast(), QStringLiteral("Max record plan channel number."));
        QCOMPARE(int(stored().size()), 36);

        // The layout rule: narrower than the desktop less 300, four columns.
        QVERIFY(devices()->width() <= 1920 - 300);
        devices()->updateItemListLayout();
        QCOMPARE(devices()->columns(), 4);
        // Each column takes 190 and each row 160, with 20 on top. Four columns give 4 * 190 + 20 =
        // 780 and six give 1160. The 36 cards make 9 rows, so 1460 high, or 6 rows in six columns,
        // so 980.
        QCOMPARE(devices()->cardPanel()->width(), 780);
        QCOMPARE(devices()->cardPanel()->height(), 9 * 160 + 20);
        page->resize(1910, 860);
        QTRY_COMPARE(devices()->columns(), 6);
        QCOMPARE(devices()->cardPanel()->width(), 1160);
        QCOMPARE(devices()->cardPanel()->height(), 6 * 160 + 20);
        screenshot(page.get(), QStringLiteral("device_set_tab_36"));
        page->resize(1400, 860);
        QTRY_COMPARE(devices()->columns(), 4);
        // Nine cards in four columns: 500 high.
        while (devices()->items().size() > 9) {
            const int before = devices()->items().size();
            // Cards are taken from the end, so those that stay keep their places. The nine left
            // need three rows, the last with a single card: 3 * 160 + 20 = 500.
            QTest::mouseClick(devices()->items().last()->deleteButton(), Qt::LeftButton);
            QTRY_COMPARE(devices()->items().size(), before - 1);
        }
        QCOMPARE(devices()->cardPanel()->height(), 500);
    }

    // Runs one long story on channels 0, 1 and 2 of the recorder: edit and copy, leave with No,
    // leave with Yes, cancel, then Default. Each part relies on the channel and the stored plans
    // the part before it left behind, so the order matters.
    void timeSetEditorSaveCopiesAndQuestion()
    {
        removeAllCards();
        for (int c = 0; c < 3; ++c) {
            addByDoubleClick(recorder, c);
            QTRY_COMPARE(devices()->items().size(), c + 1);
        }
        page->tabs()->setCurrentIndex(2);
        CCalendoTimeSetWidget* t = page->timeSetTab();
        // The tab fills its channel list when it is shown, so the count is waited for before
        // anything else is read.
        QTRY_COMPARE(t->channelCombo()->count(), 3);
        QCOMPARE(t->currentIndex(), 0);
        QVERIFY(t->saveButton()->isEnabled());
        // "All" and the two other channels.
        QCOMPARE(t->copyCombo()->count(), 3);
        // The item data reads device:channel:tick, and -100 for both numbers marks the "All"
        // entry. The current channel, 0, is not offered as a copy target, so entry 1 is channel 1.
        QCOMPARE(t->copyCombo()->itemData(0).toString(), QStringLiteral("-100:-100:0"));
        QCOMPARE(t->copyCombo()->itemData(1).toString(), QStringLiteral("%1:1:0").arg(recorder));

        // Wednesday's editor: 18:00:00 to 06:00:00, all three boxes, All Week, OK.
        static CCalendoPeriodWidget* editor = nullptr;
        // The hook receives the editor that the day button creates. The lambda captures nothing,
        // so it hands the editor back through the static pointer, which proves afterwards that the
        // hook really ran.
        CCalendoTimeSetWidget::setEditorHook([](CCalendoPeriodWidget* e) {
            editor = e;
            // Queued rather than run at once, so that it works inside the editor's own event loop
            // after the window is up. The click on the day button returns only when OK has closed
            // the editor, and the result can be read right after it.
            QTimer::singleShot(0, e, [e] {
                QVERIFY(QTest::qWaitForWindowExposed(e));
                // Days count from Sunday as 0, so 3 is Wednesday. The day whose editor was opened
                // is ticked and locked, so an edit cannot leave out its own day.
                QVERIFY(e->dayBoxes[3]->isChecked());
                QVERIFY(!e->dayBoxes[3]->isEnabled());
                screenshot(e, QStringLiteral("period_editor"));
                for (QTimeEdit* edit : {e->startEdits[0], e->endEdits[0]}) {
                    edit->setFocus();
                    edit->setCurrentSection(QDateTimeEdit::HourSection);
                    // Both edits start at 00:00:00 and only the hour section moves. 18 steps give
                    // 18 * 3600 = 64800 seconds and 6 steps give 21600, the values checked further
                    // down.
                    for (int i = 0; i < (edit == e->startEdits[0] ? 18 : 6); ++i)
                        QTest::keyClick(edit, Qt::Key_Up);
                }
                // The clicks go 8 pixels from the left edge, onto the box itself, because the
                // middle of a wide check box may be empty space. The record type is a set of bits:
                // normal is 4, and with motion and alarm it comes to 7.
                for (QCheckBox* box : {e->normalBoxes[0], e->motionBoxes[0], e->alarmBoxes[0], e->allWeekBox})
                    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
                QTest::mouseClick(e->okButton, Qt::LeftButton);
            });
        });
        QTest::mouseClick(t->dayButtons()[3], Qt::LeftButton);
        // The hook is taken away after each use, or the next editor opened would be driven by this
        // script.
        CCalendoTimeSetWidget::setEditorHook(nullptr);
        QVERIFY(editor);
        for (int d = 0; d < 7; ++d) {
            // The edit reached the whole week through the All Week box. The end, 21600, is below
            // the start, 64800: a period that runs over midnight is kept as entered, neither
            // swapped nor split.
            const Kessa_CalendoPeriod& p = t->editTime().days[d].periods[0];
            QCOMPARE(p.RecordType, 7);
            QCOMPARE(p.StartTime, 64800);
            QCOMPARE(p.EndTime, 21600);
        }
        QCOMPARE(t->weekDayRows()[0]->calendoTime().days[0].periods[0].RecordType, 7);
        QVERIFY(t->isTimeChanged());
        screenshot(page.get(), QStringLiteral("time_set_tab"));

        // Two targets ticked by their pictures, picked by keyboard.
        CCheckCombox* copy = t->copyCombo();
        copy->setFocus();
        // The Down key moves to the next entry without opening the list. The press at x = 3 then
        // lands on the picture of the current entry and toggles its tick.
        for (int i = 1; i <= 2; ++i) {
            QTest::keyClick(copy, Qt::Key_Down);
            QCOMPARE(copy->currentIndex(), i);
            QTest::mouseClick(copy, Qt::LeftButton, {}, QPoint(3, copy->height() / 2));
            QVERIFY(copy->isTicked(i));
        }
        clearToast();
        QTest::mouseClick(t->saveButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Save Success"));
        // One save writes the channel shown and the two ticked targets. Each stored plan must
        // carry its own channel number, not the one it was copied from, and the last day is read
        // to show that the whole week went along.
        for (int c = 0; c < 3; ++c) {
            const Kessa_CalendoTimeInfo s = planOf(recorder, c);
            QCOMPARE(s.DeviceID, recorder);
            QCOMPARE(s.Channel, c);
            QCOMPARE(s.days[6].periods[0].RecordType, 7);
            QCOMPARE(s.days[6].periods[0].EndTime, 21600);
        }
        QVERIFY(!t->isTimeChanged());

        // The change question: "No" drops the edit, "Yes" saves it first.
        auto editMonday = [t](int type) {
            static int s_type;
            s_type = type;
            CCalendoTimeSetWidget::setEditorHook([](CCalendoPeriodWidget* e) {
                QTimer::singleShot(0, e, [e] {
                    QVERIFY(QTest::qWaitForWindowExposed(e));
                    // The box must start clear, which shows that the editor opened on the channel
                    // now selected, without an edit left over from the one before.
                    QCOMPARE(e->normalBoxes[1]->isChecked(), false);
                    if (s_type & 4)
                        QTest::mouseClick(e->normalBoxes[1], Qt::LeftButton, {}, QPoint(8, e->normalBoxes[1]->height() / 2));
                    QTest::mouseClick(e->okButton, Qt::LeftButton);
                });
            });
            QTest::mouseClick(t->dayButtons()[1], Qt::LeftButton);
            CCalendoTimeSetWidget::setEditorHook(nullptr);
        };
        t->channelCombo()->setFocus();
        editMonday(4);
        QString asked;
        // The key press that changes the channel blocks in the question, so the answer has to be
        // waiting. With No the selection still moves on to channel 1, and channel 0 keeps record
        // type 0 in its second period.
        answerNextBox(press(QStringLiteral("No"), &asked));
        QTest::keyClick(t->channelCombo(), Qt::Key_Down);
        QCOMPARE(asked, QStringLiteral("Time config has changed!Whether to save?"));
        QCOMPARE(t->currentIndex(), 1);
        QCOMPARE(planOf(recorder, 0).days[1].periods[1].RecordType, 0);
        editMonday(4);
        // This time the edit was made on channel 1, and Yes has to store it under channel 1
        // although the selection is already on its way to channel 2. Channel 2 is read as well, to
        // show the edit did not land there.
        answerNextBox(press(QStringLiteral("Yes")));
        QTest::keyClick(t->channelCombo(), Qt::Key_Down);
        QCOMPARE(t->currentIndex(), 2);
        // Saved for the channel that was left.
        QCOMPARE(planOf(recorder, 1).days[1].periods[1].RecordType, 4);
        QCOMPARE(planOf(recorder, 2).days[1].periods[1].RecordType, 0);

        // Cancel asks nothing afterwards.
        CCalendoTimeSetWidget::setEditorHook([](CCalendoPeriodWidget* e) {
            QTimer::singleShot(0, e, [e] {
                // A box is really changed before Cancel, so the test shows that the editor throws
                // an edit away and not merely that it closes.
                QTest::mouseClick(e->normalBoxes[2], Qt::LeftButton, {}, QPoint(8, e->normalBoxes[2]->height() / 2));
                QTest::mouseClick(e->cancelButton, Qt::LeftButton);
            });
        });
        QTest::mouseClick(t->dayButtons()[2], Qt::LeftButton);
        CCalendoTimeSetWidget::setEditorHook(nullptr);
        QVERIFY(!t->isTimeChanged());
        // No answer is prepared here, so the count of boxes before and after shows that none came
        // up. The Up key also moves the selection from channel 2 back to 1, the channel that
        // Default acts on next.
        const int boxes = boxesShown();
        QTest::keyClick(t->channelCombo(), Qt::Key_Up);
        QCOMPARE(boxesShown(), boxes);

        // Default: all day normal, this channel only.
        clearToast();
        QTest::mouseClick(t->defaultButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Default Success"));
        // The plan is read from the store without a click on Save, so Default writes by itself. It
        // replaces the whole plan: the second period that Yes saved on Monday is back to 0. 86399
        // is the last second of a day.
        const Kessa_CalendoTimeInfo d = planOf(recorder, 1);
        for (int day = 0; day < 7; ++day) {
            QCOMPARE(d.days[day].periods[0].RecordType, 4);
            QCOMPARE(d.days[day].periods[0].StartTime, 0);
            QCOMPARE(d.days[day].periods[0].EndTime, 86399);
            QCOMPARE(d.days[day].periods[1].RecordType, 0);
        }
        QCOMPARE(planOf(recorder, 0).days[0].periods[0].RecordType, 7);
    }

    void timeSetWithoutPlanChannelsDisablesSaveAndDefault()
    {
        // The delete buttons are on the first tab, so it has to be showing before the cards can be
        // clicked away.
        page->tabs()->setCurrentIndex(0);
        removeAllCards();
        page->tabs()->setCurrentIndex(2);
        CCalendoTimeSetWidget* t = page->timeSetTab();
        QTRY_COMPARE(t->channelCombo()->count(), 0);
        // Without plan channels even the "All" entry is gone, so nothing can be ticked as a copy
        // target.
        QCOMPARE(t->copyCombo()->count(), 0);
        QVERIFY(!t->saveButton()->isEnabled());
        QVERIFY(!t->defaultButton()->isEnabled());
        Kessa_CalendoTimeInfo none;
        std::memset(&none, 0, sizeof none);
        // The getter reports 0 for a device and channel that have no plan. The final step back to
        // the first tab is for later tests, which click in the tree.
        QCOMPARE(CGlobalLogic::Instance()->getCalendoTimeByIDandChannel(&none, 0, 0), 0);
        page->tabs()->setCurrentIndex(0);
    }

    void checkComboTogglesByItsPicture()
    {
        CCheckCombox combo;
        combo.resize(220, 30);
        combo.move(100, 100);
        // Empty: a press on the picture does nothing.
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, 15));
        // The two numbers after the tick are the device and the channel, and they come back as the
        // item data: 7, 2 and no tick read "7:2:0".
        combo.addCheckItem(QStringLiteral("All"), false, -100, -100);
        combo.addCheckItem(QStringLiteral("Door:1"), false, 7, 2);
        combo.addCheckItem(QStringLiteral("Door:2"), false, 7, 3);
        QCOMPARE(combo.itemData(1).toString(), QStringLiteral("7:2:0"));
        combo.setCurrentIndex(1);
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, 15));
        QCOMPARE(combo.itemData(1).toString(), QStringLiteral("7:2:1"));
        // A press on the picture only toggles the tick; the list stays closed. A press further
        // right opens it, as openList does below.
        QVERIFY(!combo.view()->isVisible());
        // The all entry sets every other; its own mark stays its own.
        combo.setCurrentIndex(0);
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, 15));
        // Entry 1 was already ticked and stays so: the all entry gives the others its own new
        // state and does not flip each one. The second press clears the three together.
        QVERIFY(combo.isTicked(0) && combo.isTicked(1) && combo.isTicked(2));
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, 15));
        QVERIFY(!combo.isTicked(0) && !combo.isTicked(1) && !combo.isTicked(2));
        combo.setCurrentIndex(2);
        QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(3, 15));
        QVERIFY(combo.isTicked(2) && !combo.isTicked(0));
        // Opened by its text. Where the list draws an entry's box (the first
        // run of drawn columns from the left of its row), a click ticks it;
        // a click on its text selects it and ticks nothing.
        QAbstractItemView* list = combo.view();
        auto openList = [&] {
            QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(150, 15));
            QTRY_VERIFY(list->isVisible());
            // The list ignores a release that comes too soon after it opened.
            QTest::qWait(QApplication::doubleClickInterval() + 100);
        };
        // A click in the list, on a box or on a text, closes it. Waiting for that lets the next
        // openList start from a closed combo.
        auto clickAt = [&](const QPoint& at) {
            QCursor::setPos(list->viewport()->mapToGlobal(at));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(!list->isVisible());
        };
        // Where the list draws an entry's box: the best match of its picture
        // (opaque pixels) along the row; its first and last columns.
        auto boxOf = [&](int entry) {
            const QRect row = list->visualRect(combo.model()->index(entry, 0));
            const QImage shot = list->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage icon = combo.itemIcon(entry).pixmap(combo.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
            long best = -1;
            QPoint found(-1, -1);
            // The +1 is there because bottom() is the last pixel inside the row: with a row 20
            // high and a picture 16 high, five positions are tried. Columns are searched only in
            // the left half, where the box is expected.
            for (int y = row.top(); y + icon.height() <= row.bottom() + 1; ++y)
                for (int x = row.left(); x + icon.width() <= row.left() + row.width() / 2; ++x) {
                    long sad = 0;
                    for (int iy = 0; iy < icon.height(); ++iy)
                        for (int ix = 0; ix < icon.width(); ++ix) {
                            const QColor t = icon.pixelColor(ix, iy);
                            // Transparent and half-transparent pixels let the row's background
                            // through, so they would count as differences even at the right place.
                            if (t.alpha() < 250)
                                continue;
                            const QColor c = shot.pixelColor(x + ix, y + iy);
                            sad += qAbs(c.red() - t.red()) + qAbs(c.green() - t.green()) + qAbs(c.blue() - t.blue());
                        }
                    // The smallest sum of colour differences wins, and a tie keeps the earlier
                    // place. If the picture fits nowhere, the point stays at -1, and the check in
                    // the click loop then fails.
                    if (best < 0 || sad < best) {
                        best = sad;
                        found = QPoint(x, y);
                    }
                }
            return QPair<int, int>(found.x(), found.x() + icon.width() - 1);
        };
        // Its left edge, middle and right edge for entry 1, the middle for 2.
        const struct {
            // The second number picks the column: 0 the left edge, 1 the middle, 2 the right edge.
            // Entry 1 starts clear and is flipped three times, so it ends ticked; entry 2 starts
            // ticked and is flipped once, so it ends clear.
            int entry, where;
        } clicks[] = {{1, 0}, {1, 1}, {1, 2}, {2, 1}};
        for (const auto& c : clicks) {
            openList();
            if (c.entry == 1 && c.where == 0)
                screenshot(list, QStringLiteral("check_combo_open"));
            const QPair<int, int> run = boxOf(c.entry);
            QVERIFY2(run.first >= 0 && run.second - run.first >= 8, "the entry's box is drawn");
            const int x = c.where == 0 ? run.first : c.where == 1 ? (run.first + run.second) / 2 : run.second;
            // The check compares with the state just before the click, so it works whichever way
            // the tick goes. The click also has to make the entry the current one.
            const bool before = combo.isTicked(c.entry);
            clickAt(QPoint(x, list->visualRect(combo.model()->index(c.entry, 0)).center().y()));
            QVERIFY2(combo.isTicked(c.entry) != before, qPrintable(QStringLiteral("entry %1 at %2").arg(c.entry).arg(x)));
            QCOMPARE(combo.currentIndex(), c.entry);
        }
        QVERIFY(combo.isTicked(1) && !combo.isTicked(2));
        openList();
        const QRect text = list->visualRect(combo.model()->index(2, 0));
        // Three quarters across the row is well to the right of the box. The entry becomes current
        // and both ticks stay as the loop left them.
        clickAt(QPoint(text.left() + text.width() * 3 / 4, text.center().y()));
        QCOMPARE(combo.currentIndex(), 2);
        QVERIFY(combo.isTicked(1) && !combo.isTicked(2));
    }

    void diskSetOverTemporaryFolders()
    {
        QTemporaryDir system, data1, data2;
        QVERIFY(system.isValid() && data1.isValid() && data2.isValid());
        const QString comma = data2.path() + QStringLiteral("/a,b");
        QDir().mkpath(comma);
        // The provider replaces the machine's real disks with folders. It refers to the local
        // folders, so it is taken away again before they go out of scope. The fourth folder has a
        // comma in its path and must not be listed, since the chosen disks are stored as one
        // comma-separated string.
        RecordDisks::setProvider([&] {
            return QList<RecordDisk>{RecordDisks::folderDisk(system.path(), true),
                                     RecordDisks::folderDisk(data1.path(), false),
                                     RecordDisks::folderDisk(data2.path(), false),
                                     RecordDisks::folderDisk(comma, false)};
        });
        const QString userFile = UserPaths::userConfigPath(CMainIni::applicationFolder(), QStringLiteral("admin"));
        // The choice is stored before the tab is first opened, so the tab has to pick it up: row 2
        // comes up ticked and row 1 does not. The system disk in row 0 is shown but disabled.
        kessa::CIniStore::write(userFile, {{QStringLiteral("Calendo/DiskNo"), data2.path()}});
        page->tabs()->setCurrentIndex(1);
        CCalendoDiskSetWidget* d = page->diskSetTab();
        QTRY_COMPARE(d->model()->rowCount(), 3);
        QVERIFY(!d->model()->item(0, 0)->isEnabled());
        QCOMPARE(d->model()->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(d->model()->item(2, 0)->checkState(), Qt::Checked);
        QCOMPARE(d->model()->item(1, 1)->text(), data1.path());
        // The test has stored nothing for these fields, so they show their defaults: reserve 5,
        // packet time 60, alarm delay 10, overwriting on.
        QCOMPARE(d->reserveEdit()->text(), QStringLiteral("5"));
        QCOMPARE(d->packetEdit()->text(), QStringLiteral("60"));
        QCOMPARE(d->alarmEdit()->text(), QStringLiteral("10"));
        QVERIFY(d->overwriteBox()->isChecked());
        screenshot(page.get(), QStringLiteral("disk_set_tab"));

        // Bad input: the message, nothing stored.
        struct Case {
            QString packet, alarm, reserve, message;
        };
        // Each row breaks just one field, so the message shows which check refused it. The limits
        // are inclusive: 9 and 61 fail for the packet time and 9 and 121 for the alarm delay,
        // while 10 and 120 are accepted in the good save below.
        const QList<Case> bad = {
            {"9", "10", "5", "The packet time must be more than 10 and less than 60 minutes"},
            {"61", "10", "5", "The packet time must be more than 10 and less than 60 minutes"},
            {"abc", "10", "5", "The packet time must be more than 10 and less than 60 minutes"},
            {"30", "9", "5", "The alarm record delay time must be more than 10 and less than 120 seconds"},
            {"30", "121", "5", "The alarm record delay time must be more than 10 and less than 120 seconds"},
            {"30", "x", "5", "The alarm record delay time must be more than 10 and less than 120 seconds"},
            {"30", "20", "-1", "The disk reserve space can not be negative!"},
        };
        // The whole file is kept as bytes, so even a partial write, such as one valid field stored
        // before the bad one was noticed, would show up.
        const QByteArray before = [&] {
            QFile f(userFile);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        for (const Case& c : bad) {
            typeInto(d->packetEdit(), c.packet);
            typeInto(d->alarmEdit(), c.alarm);
            typeInto(d->reserveEdit(), c.reserve);
            clearToast();
            QTest::mouseClick(d->okButton(), Qt::LeftButton);
            QCOMPARE(toast(), c.message);
            QFile f(userFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
        }

        // A good save: rows 1 and 2 ticked, then only 1; the edges 10 and 120.
        typeInto(d->packetEdit(), QStringLiteral("10"));
        typeInto(d->alarmEdit(), QStringLiteral("120"));
        typeInto(d->reserveEdit(), QStringLiteral("0"));
        // Overwriting was on by default, so one click turns it off, and the save has to store
        // false.
        QTest::mouseClick(d->overwriteBox(), Qt::LeftButton);
        const QRect check = d->table()->visualRect(d->model()->index(1, 0));
        QTest::mouseClick(d->table()->viewport(), Qt::LeftButton, {}, QPoint(check.left() + 8, check.center().y()));
        QCOMPARE(d->model()->item(1, 0)->checkState(), Qt::Checked);
        // The system row cannot be ticked.
        const QRect sys = d->table()->visualRect(d->model()->index(0, 0));
        QTest::mouseClick(d->table()->viewport(), Qt::LeftButton, {}, QPoint(sys.left() + 8, sys.center().y()));
        QCOMPARE(d->model()->item(0, 0)->checkState(), Qt::Unchecked);
        clearToast();
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(toast(), QString());
        const kessa::CIniStore keys(userFile);
        // The ticked disks are written in row order, data1 before data2, although data2 was chosen
        // first. A good save shows no toast.
        QCOMPARE(keys.value(QStringLiteral("Calendo/DiskNo")).toString(), data1.path() + "," + data2.path());
        QCOMPARE(keys.value(QStringLiteral("Calendo/FilePacketTime")).toInt(), 10);
        QCOMPARE(keys.value(QStringLiteral("Calendo/AlarmRecordDelayTime")).toInt(), 120);
        QCOMPARE(keys.value(QStringLiteral("Calendo/DiskReserveSpace")).toInt(), 0);
        QCOMPARE(keys.value(QStringLiteral("Calendo/OverWrite")).toBool(), false);

        // A reserve beyond every disk: the notice, and saved all the same.
        typeInto(d->reserveEdit(), QStringLiteral("100000000"));
        clearToast();
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        // This message only informs: no answer is needed, and the value is in the file as soon as
        // the click returns.
        QCOMPARE(toast(), QStringLiteral("The space is more than every disk space!Sure to Save?"));
        QCOMPARE(kessa::CIniStore(userFile).value(QStringLiteral("Calendo/DiskReserveSpace")).toInt(), 100000000);

        // Edits survive a trip to another tab and back (by the tab bar) and
        // are stored only by OK.
        auto clickTab = [&](int i) {
            QTabBar* bar = page->tabs()->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            QTRY_COMPARE(page->tabs()->currentIndex(), i);
        };
        typeInto(d->packetEdit(), QStringLiteral("25"));
        const QRect first = d->table()->visualRect(d->model()->index(1, 0));
        QTest::mouseClick(d->table()->viewport(), Qt::LeftButton, {}, QPoint(first.left() + 8, first.center().y()));
        QCOMPARE(d->model()->item(1, 0)->checkState(), Qt::Unchecked);
        // Taken after the edits and before the tab changes, so the later comparison shows that
        // neither leaving the tab nor returning to it writes anything.
        const QByteArray stored = [&] {
            QFile f(userFile);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        clickTab(0);
        clickTab(1);
        QCOMPARE(d->packetEdit()->text(), QStringLiteral("25"));
        QCOMPARE(d->model()->item(1, 0)->checkState(), Qt::Unchecked);
        QCOMPARE(d->model()->item(2, 0)->checkState(), Qt::Checked);
        screenshot(page.get(), QStringLiteral("disk_set_edits_kept"));
        {
            QFile f(userFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), stored);
        }
        clearToast();
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QCOMPARE(kessa::CIniStore(userFile).value(QStringLiteral("Calendo/FilePacketTime")).toInt(), 25);
        // Row 1 was unticked before the trip and only OK stores that, so data2 is now the one disk
        // left.
        QCOMPARE(kessa::CIniStore(userFile).value(QStringLiteral("Calendo/DiskNo")).toString(), data2.path());

        // Percentages: a 0-GB disk shows "-".
        for (int row = 0; row < 3; ++row) {
            const CalendoDiskInfo& info = d->disks()[row];
            // Rows and disks() run in the same order. The free space is widened to 64 bits before
            // it is multiplied by 100, and the division drops the fraction.
            const QString want = info.totalGB > 0 ? QString::number(qint64(info.freeGB) * 100 / info.totalGB)
                                                  : QStringLiteral("-");
            QCOMPARE(d->model()->item(row, 5)->text(), want);
        }
        RecordDisks::setProvider([&] {
            CalendoDiskInfo none;
            RecordDisk small;
            small.root = data1.path();
            small.spaceKnown = true;
            // 512 MB is less than one whole GB, so the total becomes 0 and the percentage cannot
            // be worked out: the row shows "-". The other disk gives 333 * 100 / 1000 = 33. Its
            // sizes need the 64-bit literals, as they do not fit in 32 bits.
            small.totalBytes = 512u << 20;
            small.freeBytes = 100u << 20;
            RecordDisk big;
            big.root = data2.path();
            big.spaceKnown = true;
            big.totalBytes = 1000ull << 30;
            big.freeBytes = 333ull << 30;
            return QList<RecordDisk>{small, big};
        });
        // Leaving the tab and coming back makes it ask the provider again, which brings the two
        // new rows in place of the three old ones.
        page->tabs()->setCurrentIndex(0);
        page->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(d->model()->rowCount(), 2);
        QCOMPARE(d->model()->item(0, 5)->text(), QStringLiteral("-"));
        QCOMPARE(d->model()->item(1, 5)->text(), QStringLiteral("33"));
        RecordDisks::setProvider({});
        page->tabs()->setCurrentIndex(0);
    }

    // A card shows its device name and channel whole: on one line when they
    // fit, else the name and the channel on two lines of the card.
    void deviceSetCardShowsNameAndChannelWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("twoLines");
        // The channels count from 0, so 11 and 15 need a device with 16 channels, which the test
        // simulates for the two long names. The short name uses the recorder that is already
        // there.
        QTest::newRow("short name") << "Door" << "127.0.0.61" << 1 << false;
        QTest::newRow("serial as name") << "SIMNVR160000001" << "127.0.0.65" << 11 << true;
        QTest::newRow("name of words") << "Entrance recorder north gate" << "127.0.0.66" << 15 << true;
    }
    void deviceSetCardShowsNameAndChannelWhole()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(int, channel);
        QFETCH(bool, twoLines);
        int device = recorder;
        if (address != QStringLiteral("127.0.0.61")) {
            QVERIFY(simulate(qPrintable(name), qPrintable(address), 16, 0, 1) > 0);
            device = addByAddress(name, address);
            QVERIFY(device > 0);
            QVERIFY(waitLoggedIn(device));
        }
        removeAllCards();
        addByDoubleClick(device, channel);
        QTRY_COMPARE(devices()->items().size(), 1);
        CCalendoDeviceSetItem* card = devices()->items().first();
        QCOMPARE(card->size(), QSize(170, 140));
        QLabel* shown = card->textLabel();
        QTRY_VERIFY(shown->isVisible());
        kessa_test::settle(50);
        const QString channelName = CModelManager::Instance()->channelDisplayName(device, channel);
        QVERIFY(!channelName.isEmpty());
        // The line break is the one difference allowed between the label and the full name with
        // its channel. A shortened text or one ending in dots would fail here.
        QCOMPARE(QString(shown->text()).remove(QLatin1Char('\n')), name + QLatin1Char(':') + channelName);
        const QRect room = shown->contentsRect();
        screenshot(card, QStringLiteral("device_set_card_%1").arg(QLatin1String(QTest::currentDataTag())).replace(' ', '_'));
        // Each word on a line of its own width, every line in the height.
        for (const QString& word : shown->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const int needed = shown->fontMetrics().horizontalAdvance(word);
            QVERIFY2(needed <= room.width(), qPrintable(QStringLiteral("\"%1\" needs %2 px, shown in %3")
                                                            .arg(word).arg(needed).arg(room.width())));
        }
        const QString fault = kessa_test::labelTextFault(shown);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(shown->text().contains(QLatin1Char('\n')), twoLines);
        // The picture keeps the rest of the card.
        QVERIFY(shown->geometry().bottom() < card->height());
        // The card is 140 high and the label may not begin above 80, so the upper part stays free
        // for the picture.
        QVERIFY(shown->y() >= 80);
    }

    // Last: it reopens the core under the page.
    void deviceSetRemovingCardTwoOfThreeRenumbersTheStore()
    {
        removeAllCards();
        for (int c = 0; c < 3; ++c) {
            addByDoubleClick(recorder, c);
            QTRY_COMPARE(devices()->items().size(), c + 1);
        }
        // Channel 1 gets a plan of its own because its card is the one to be deleted. The three
        // values of a period are type, start and end in seconds.
        Kessa_CalendoTimeInfo plan;
        std::memset(&plan, 0, sizeof plan);
        plan.DeviceID = recorder;
        plan.Channel = 1;
        plan.days[0].periods[0] = {CALENDO_RECORD_NORMAL, 0, 86399};
        QCOMPARE(CGlobalLogic::Instance()->addCalendoTime(&plan), 1);
        QTest::mouseClick(devices()->items()[1]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(devices()->items().size(), 2);
        // Renumbered at once: a new channel takes the lowest free slot, 3.
        QCOMPARE(devices()->items()[1]->info().ID, 2);
        // Slot 3 became free when the old third card moved up to 2, so channel 3 takes it. That
        // card is deleted again, which leaves channel 0 in slot 1 and channel 2 in slot 2 for the
        // checks after reopening.
        addByDoubleClick(recorder, 3);
        QTRY_COMPARE(devices()->items().size(), 3);
        QCOMPARE(devices()->items()[2]->info().ID, 3);
        QTest::mouseClick(devices()->items()[2]->deleteButton(), Qt::LeftButton);
        QTRY_COMPARE(devices()->items().size(), 2);

        // A reopened core reads the same.
        page.reset();
        stopClient();
        QVERIFY(startClient());
        std::vector<Kessa_CalendoDeviceInfo> s = stored();
        QCOMPARE(int(s.size()), 2);
        QCOMPARE(s[0].ID, 1);
        QCOMPARE(s[0].RecordChannel, 0);
        QCOMPARE(s[1].ID, 2);
        QCOMPARE(s[1].RecordChannel, 2);
        Kessa_CalendoTimeInfo left;
        std::memset(&left, 0, sizeof left);
        // The count of 0 shows that deleting the card also removed the plan of channel 1.
        // Otherwise the old plan would come back if the channel were added again.
        QCOMPARE(CGlobalLogic::Instance()->getCalendoTimeByIDandChannel(&left, recorder, 1), 0);
        // A new page has to build its cards from the reopened store, with channel 2 as the second
        // card. It also leaves a live page for cleanupTestCase to drop.
        openPage();
        QTRY_COMPARE(devices()->items().size(), 2);
        QCOMPARE(devices()->items()[1]->info().RecordChannel, 2);
    }
};

RECORDS_TEST_MAIN(RecordPlanTabs)
#include "test_record_plan_tabs.moc"
