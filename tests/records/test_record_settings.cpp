// The record settings page over the real core: limits from the operator's
// file, Apply on "All" for 64 windows and the storage keys a reopened core
// reads back, the disk check, the start/end warning and Restore Default.
#include "RecordsTestSupport.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRecordSettings.h"
#include "RecordDisks.h"
#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace records_test;

namespace {

// Wnd starts as -5, which is no window's number, so a caller can tell "no record" from a stored
// one. If the core has nothing for the window, the struct comes back with -5, as the check on
// window 10 after a refused Apply expects; after a good Apply, Wnd equals the window asked for.
Kessa_WindowRecordSchedule scheduleOf(int window)
{
    Kessa_WindowRecordSchedule s;
    std::memset(&s, 0, sizeof s);
    s.Wnd = -5;
    Kessa_Client_GetCalendo(window, &s);
    return s;
}

// Steps the hour with the arrow keys, as a user would, and leaves minutes and seconds alone. An
// end time of 23:59:59 taken to hour 18 therefore becomes 18:59:59, not 18:00:00. At most one of
// the two loops runs, and neither does if the hour is already right.
void typeTime(QTimeEdit* edit, int hour)
{
    edit->setFocus();
    edit->setCurrentSection(QDateTimeEdit::HourSection);
    while (edit->time().hour() > hour)
        QTest::keyClick(edit, Qt::Key_Down);
    while (edit->time().hour() < hour)
        QTest::keyClick(edit, Qt::Key_Up);
}

// The old number is selected first so that the typed digits replace it instead of being added to
// it. Tab then moves the focus away, which ends the edit. The value has to lie within the box's
// range, or the box will not take it as typed.
void typeNumber(QSpinBox* box, int value)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    QTest::keyClick(box, Qt::Key_Tab);
}

} // namespace

class RecordSettingsPage : public QObject
{
    Q_OBJECT

    QTemporaryDir system, disk, small;

    // The provider captures this object, so it must be taken out again before the object goes;
    // cleanupTestCase does that. It builds a fresh list on each call: the system folder, then the
    // two disks whose boxes the tests click.
    void useOwnDisks()
    {
        // Sizes of their own: 100 GiB free on one, 4 GiB on the other.
        RecordDisks::setProvider([this] {
            RecordDisk big;
            big.root = disk.path();
            big.spaceKnown = true;
            // Shifting by 30 turns GiB into bytes: 200 becomes 214748364800. The ull suffix is
            // needed because the result does not fit in 32 bits.
            big.totalBytes = 200ull << 30;
            big.freeBytes = 100ull << 30;
            // Copied from the big disk, so the known-space flag and the total size carry over and
            // only the folder and the free space differ.
            RecordDisk little = big;
            little.root = small.path();
            little.freeBytes = 4ull << 30;
            return QList<RecordDisk>{RecordDisks::folderDisk(system.path(), true), big, little};
        });
    }

private slots:
    // The package time limits are in the admin user's file before the first page is built, and
    // limitsAndDisks expects them back as 10 and 60. A check that fails here keeps Qt Test from
    // running the test functions at all.
    void initTestCase()
    {
        QVERIFY(startClient());
        QVERIFY(system.isValid() && disk.isValid() && small.isValid());
        useOwnDisks();
        const QString user = UserPaths::userConfigPath(CMainIni::applicationFolder(), QStringLiteral("admin"));
        kessa::CIniStore::write(user, {{QStringLiteral("Record/MinPackageTime"), 10},
                                       {QStringLiteral("Record/MaxPackageTime"), 60}});
    }

    void cleanupTestCase()
    {
        RecordDisks::setProvider({});
        stopClient();
    }

    // Only the package time range comes from the two keys written in initTestCase. The leave space
    // range is expected without any key of its own having been written there.
    void limitsAndDisks()
    {
        CRecordSettings page;
        QCOMPARE(page.packageTimeRange()->text(), QStringLiteral("10-60(minute)"));
        QCOMPARE(page.leaveSpaceRange()->text(), QStringLiteral("5000-5000000(MB)"));
        QCOMPARE(page.packageTimeBox()->minimum(), 10);
        QCOMPARE(page.packageTimeBox()->maximum(), 60);
        // The system volume gets no box.
        QCOMPARE(page.diskBoxes().size(), 2);
        QVERIFY(page.diskBoxes().contains(disk.path()) && page.diskBoxes().contains(small.path()));
    }

    // Qt Test runs the slots in the order they are declared, and restoreDefault builds on what
    // this one leaves in the core: the enabled schedules, the package time of 30 and the overwrite
    // choice.
    void applyOnAllStoresSixtyFourSchedulesAndTheStorageKeys()
    {
        auto page = std::make_unique<CRecordSettings>();
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // One row for "All" and 64 for the windows. The "All" row is selected at the start and
        // reports window -1, so list row r stands for window r - 1.
        QCOMPARE(page->windowList()->count(), 65);
        QCOMPARE(page->currentWindow(), -1);
        // The click goes 8 pixels from the left edge, onto the indicator. The default position is
        // the widget's centre, which in a wide box can lie beyond its text, where a click does not
        // toggle it.
        QTest::mouseClick(page->enableBox(), Qt::LeftButton, {}, QPoint(8, page->enableBox()->height() / 2));
        typeTime(page->startEdit(), 8);
        typeTime(page->endEdit(), 18);
        typeNumber(page->leaveSpaceBox(), 6000);
        typeNumber(page->packageTimeBox(), 30);
        QTest::mouseClick(page->overwriteButton(), Qt::LeftButton, {}, QPoint(8, page->overwriteButton()->height() / 2));
        QCheckBox* box = page->diskBoxes().value(disk.path());
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());

        // Too little room on a disk (4 GiB free, 5 GiB needed): nothing stored.
        QCheckBox* little = page->diskBoxes().value(small.path());
        QTest::mouseClick(little, Qt::LeftButton, {}, QPoint(8, little->height() / 2));
        // Drops any earlier message, so that the text read after the click can only come from this
        // Apply.
        clearToast();
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("disk %1 was not enough free space, the free space must be more than 5GB")
                              .arg(small.path()));
        // Window 10 stands for the rest here: its marker is untouched, so the refused Apply wrote
        // no schedule for it.
        QCOMPARE(scheduleOf(10).Wnd, -5);
        // A second click unticks the small disk. Nothing else on the page changes, so the next
        // Apply sends the same values with only the large disk ticked.
        QTest::mouseClick(little, Qt::LeftButton, {}, QPoint(8, little->height() / 2));
        QVERIFY(!little->isChecked());
        clearToast();
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Success!"));
        // Applying on "All" has to give each window a record carrying its own number, not one
        // shared record marked -1.
        for (int w = 0; w < 64; ++w) {
            const Kessa_WindowRecordSchedule s = scheduleOf(w);
            QCOMPARE(s.Wnd, w);
            QCOMPARE(int(s.Enable), 1);
            // Times are stored as seconds since midnight: 08:00:00 is 28800. The end is 18:59:59,
            // or 68399, because typeTime changed only the hour of 23:59:59.
            QCOMPARE(s.Begin, 8 * 3600);
            QCOMPARE(s.End, 18 * 3600 + 59 * 60 + 59);
        }
        screenshot(page.get(), QStringLiteral("record_settings_page"));

        // Window 5, 08:00 to 08:00: stored, then the warning.
        page->windowList()->setFocus();
        // Five steps down from the "All" row reach row 5, which is window 4 counted from zero.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(page->windowList(), Qt::Key_Down);
        QCOMPARE(page->currentWindow(), 4);
        // Hour 8 alone would leave 08:59:59, still later than the start. Minutes and seconds are
        // stepped down to zero as well, so that start and end are equal.
        typeTime(page->endEdit(), 8);
        page->endEdit()->setCurrentSection(QDateTimeEdit::MinuteSection);
        while (page->endEdit()->time().minute() > 0)
            QTest::keyClick(page->endEdit(), Qt::Key_Down);
        page->endEdit()->setCurrentSection(QDateTimeEdit::SecondSection);
        while (page->endEdit()->time().second() > 0)
            QTest::keyClick(page->endEdit(), Qt::Key_Down);
        QString warned;
        // The answer is set up before the click because the box opens and is answered while the
        // click is still being handled. The box's text lands in warned.
        answerNextBox(press(QStringLiteral("OK"), &warned));
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QCOMPARE(warned, QStringLiteral("the start time is larger than or equal to the end time,please select the right time!"));
        // The equal end time of 28800 is in the core although the page warned, so this warning
        // does not hold back the store as the disk check does.
        QCOMPARE(scheduleOf(4).End, 8 * 3600);
        // The page is destroyed before the core it was working with is stopped.
        page.reset();

        // A reopened core reads the "Record/" keys back.
        stopClient();
        QVERIFY(startClient());
        Kessa_RecordSettings back;
        QCOMPARE(CGlobalLogic::Instance()->getRecordSettings(&back), 1);
        QCOMPARE(back.leaveSpace, 6000);
        QCOMPARE(back.packageTime, 30);
        QCOMPARE(back.isCover, true);
        // Just the large disk: the small one was unticked before the Apply that succeeded.
        QCOMPARE(int(back.disks.size()), 1);
        QCOMPARE(QString::fromStdString(back.disks.front()), disk.path());
    }

    // The machine's own disk list: where "/" is the only file system (as on
    // this machine), its volume is offered through the application's data
    // folder, a click ticks it and Apply stores it as the record disk.
    void oneDiskMachineRecordsIntoTheDataFolder()
    {
        // An empty provider makes the list come from the machine itself instead of from the test's
        // folders.
        RecordDisks::setProvider({});
        // QSKIP and a failing QVERIFY return from the function at once. The destructor puts the
        // test disks back on those paths too, so the later slots do not run on the machine's own
        // list.
        struct Back {
            RecordSettingsPage* t;
            ~Back() { t->useOwnDisks(); }
        } back{this};
        bool otherDisk = false;
        // A disk counts as another one only if it is not the system disk and its root is outside
        // the application folder. The entry for the data folder therefore does not cause a skip.
        for (const RecordDisk& d : RecordDisks::list())
            otherDisk = otherDisk || (d.systemDisk == false && !d.root.startsWith(CMainIni::applicationFolder()));
        if (otherDisk)
            QSKIP("this machine has a record disk besides its system volume: the one-disk case does not arise");
        const QString data = CMainIni::applicationFolder() + QStringLiteral("/data");
        auto page = std::make_unique<CRecordSettings>();
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        QVERIFY2(page->diskBoxes().contains(data), qPrintable(page->diskBoxes().keys().join(QLatin1Char(' '))));
        QVERIFY(!page->diskBoxes().contains(QStringLiteral("/")));
        QCheckBox* box = page->diskBoxes().value(data);
        QVERIFY(box->isEnabled());
        // 5000 is the bottom of the allowed range, so the test asks the machine for as little free
        // space as the page permits.
        typeNumber(page->leaveSpaceBox(), 5000);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        QVERIFY(box->isChecked());
        clearToast();
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Success!"));
        screenshot(page.get(), QStringLiteral("record_settings_one_disk"));
        Kessa_RecordSettings stored;
        QCOMPARE(CGlobalLogic::Instance()->getRecordSettings(&stored), 1);
        bool stored_ = false;
        for (const std::string& d : stored.disks)
            stored_ = stored_ || QString::fromStdString(d) == data;
        QVERIFY(stored_);
    }

    // A folder the operator chooses with the page's button becomes a disk
    // box, ticked; Apply stores it, and the page shows it again next time.
    void aChosenFolderIsARecordDisk()
    {
        // Declared before the pages, so the folder is removed only after they are gone and still
        // exists when the second page looks for it.
        QTemporaryDir chosen;
        QVERIFY(chosen.isValid());
        // With native dialogs off, the file dialog is a Qt widget that can be found among the
        // top-level widgets and driven from here.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        auto page = std::make_unique<CRecordSettings>();
        page->resize(900, 600);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        typeNumber(page->leaveSpaceBox(), 5000);
        bool answered = false;
        QTimer poll;
        // The folder button's click does not return until the dialog closes, so the dialog has to
        // be answered from inside its own event loop. The timer looks for it every 20 ms, and
        // answered keeps later ticks from answering again.
        connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(w);
                if (!dialog || !dialog->isVisible() || answered)
                    continue;
                answered = true;
                dialog->setDirectory(chosen.path());
                dialog->selectFile(chosen.path());
                // accept is protected in QFileDialog, so it is called by name. Queued, it runs
                // after this callback has finished going through the widgets.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        });
        poll.start(20);
        QTest::mouseClick(page->folderButton(), Qt::LeftButton);
        poll.stop();
        QVERIFY(answered);
        QCheckBox* box = page->diskBoxes().value(chosen.path());
        QVERIFY2(box, qPrintable(page->diskBoxes().keys().join(QLatin1Char(' '))));
        QVERIFY(box->isChecked());
        // The new box may become visible only once pending events have been handled, so this check
        // retries for a while.
        QTRY_VERIFY(box->isVisible());
        clearToast();
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Success!"));
        screenshot(page.get(), QStringLiteral("record_settings_chosen_folder"));
        // The button reads whole: its text fits inside it.
        QVERIFY(page->folderButton()->width() >= page->folderButton()->sizeHint().width());
        Kessa_RecordSettings stored;
        QCOMPARE(CGlobalLogic::Instance()->getRecordSettings(&stored), 1);
        bool found = false;
        for (const std::string& d : stored.disks)
            found = found || QString::fromStdString(d) == chosen.path();
        QVERIFY(found);
        // The first page is gone before the second is built, so the ticked box must come from what
        // was stored and not from the old page's state.
        page.reset();
        CRecordSettings again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(again.diskBoxes().contains(chosen.path()) && again.diskBoxes().value(chosen.path())->isChecked());
    }

    // Needs the schedules stored by the "All" test: window 0 must still be enabled after "No" for
    // the later change to 0 to show that "Yes" did it.
    void restoreDefault()
    {
        auto page = std::make_unique<CRecordSettings>();
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
        // Select a window so its record is cached, then answer "No": nothing.
        page->windowList()->setFocus();
        QTest::keyClick(page->windowList(), Qt::Key_Down);
        QCOMPARE(page->currentWindow(), 0);
        QString asked;
        answerNextBox(press(QStringLiteral("No"), &asked));
        QTest::mouseClick(page->defaultButton(), Qt::LeftButton);
        QCOMPARE(asked, QStringLiteral("Do you want to delete the record plan?"));
        QCOMPARE(int(scheduleOf(0).Enable), 1);
        answerNextBox(press(QStringLiteral("Yes")));
        QTest::mouseClick(page->defaultButton(), Qt::LeftButton);
        const Kessa_WindowRecordSchedule s = scheduleOf(0);
        QCOMPARE(int(s.Enable), 0);
        QCOMPARE(int(s.DaysOfWeek), 0);
        QCOMPARE(s.End, 0);
        Kessa_RecordSettings back;
        CGlobalLogic::Instance()->getRecordSettings(&back);
        // The defaults reach only part of the record settings: the disk list is emptied, while
        // package time 30 and overwrite stay as they were applied earlier.
        QCOMPARE(back.leaveSpace, 5000);
        QCOMPARE(back.packageTime, 30);
        QCOMPARE(back.isCover, true);
        QVERIFY(back.disks.empty());
        // The open page has to follow without being reopened: the enable box is cleared and the
        // end time is back at 23:59:59, with the same window still selected.
        QVERIFY(!page->enableBox()->isChecked());
        QCOMPARE(page->endEdit()->time(), QTime(23, 59, 59));
        QCOMPARE(page->currentWindow(), 0);
    }
};

RECORDS_TEST_MAIN(RecordSettingsPage)
#include "test_record_settings.moc"
