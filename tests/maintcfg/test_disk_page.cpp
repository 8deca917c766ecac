// The disk manager page and its partition dialog inside the real
// configuration window over the real core and the simulator: rows and
// texts, the control block of each action as the device received it, a
// partition and a format with the reboot the device asks for, bad input,
// the edge records, and one action at a time.
#include "MaintTestSupport.h"

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CDiskConfig.h"
#include "CDiskPartitionWidget.h"
#include "KessaConfigRecords.h"
#include "ui_CDiskConfig.h"
#include "ui_CDiskPartitionWidget.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <cstring>
#include <memory>

using namespace maint_test;

namespace {

// put() writes the first command's record, which the page shows; received() reads the second
// one's, which holds the last action sent.
constexpr int kDiskGet = 28, kDiskControl = 29;

devsim::Simulator& sim() { return devsim::Simulator::instance(); }

// One string per row, with empty cells kept: the summary of an empty device reads
// "All|--||0MB|0MB||", seven cells.
QString rowText(QStandardItemModel* m, int row)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->index(row, c).data().toString();
    return cells.join(QLatin1Char('|'));
}

// When the device holds no such record the result is all zero, so tests also check that a save
// took place.
STORAGEDEVICEINFO_CONFIG received(int simId)
{
    return storedRecord<STORAGEDEVICEINFO_CONFIG>(simId, kDiskControl);
}

}   // namespace

// Runs the disk page against one simulated recorder kept for the whole run. Qt Test calls the
// slots in the order they are declared, and that order matters: rowsOfTheDevice needs the
// recorder's first state, while later slots change its partitions or replace its record. Most
// slots open the page, select a row, set the answer to the question box, click, then compare the
// journal, the received control block and the table.
class DiskPageTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<CDeviceConfigWidget> m_window;
    // The facade's id, for openPage and the waits; m_recorderSim is the simulator's id for the
    // same device, for records and faults.
    long m_recorder = 0;
    int m_recorderSim = 0;

    // Goes through the tree and menu each time, which makes the page show the device's current
    // record. Null when the page did not open or is of another type.
    CDiskConfig* open()
    {
        if (!openPage(*m_window, m_recorder, 26))
            return nullptr;
        return qobject_cast<CDiskConfig*>(m_window->page(26));
    }
    // Clicks the row whose first cell reads text.
    void clickRow(CDiskConfig* page, const QString& text)
    {
        QStandardItemModel* m = page->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == text) {
                QTableView* table = page->form()->tableViewDisk;
                // The text is looked up in column 0 but the click goes to column 1 of the same
                // row.
                const QRect rect = table->visualRect(m->index(r, 1));
                QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        // Leaves this helper but not the test that called it; the failure is recorded and the
        // caller goes on.
        QFAIL(qPrintable(QStringLiteral("no row ") + text));
    }
    // A running total over all slots, so tests compare it with a value taken before the click.
    int saves() { return journalCount("Tessaro_SetDiskCtlInfo"); }
    // Replaces the record on the device, not on the page: a page already open shows it after the
    // next open(). It stays until another record is put, also across slots.
    void put(const STORAGEDEVICEINFO_CONFIG& s)
    {
        QVERIFY(sim().setConfigRecord(m_recorderSim, kDiskGet, -1, bytes(s)));
    }
    // A save answered and the table read again (or not, for other answers).
    bool waitIdle(CDiskConfig* page, int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && page->actionPending())
            QTest::qWait(10);
        // True at once when nothing is pending, so a caller that must know an action was started
        // checks actionPending(), the toast or saves() as well.
        return !page->actionPending();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        m_window = showWindow();
        QVERIFY(m_window);
        m_recorder = addDevice("Recorder D", "127.0.46.1", 4, 0, &m_recorderSim);
        QVERIFY(m_recorder > 0);
    }
    void cleanupTestCase()
    {
        stopAnswering();
        // The window is destroyed while the client it works with is still running.
        m_window.reset();
        stopClient();
    }
    void cleanup()
    {
        // Drops the pointer to the slot's own list of texts, which no longer exists by now, even
        // when the slot ended early on a failure.
        stopAnswering();
        // A delay or failure a slot did not use up would otherwise hit the next one.
        sim().clearFaults();
    }

    void rowsOfTheDevice();
    void textsShownWhole();
    void roleAndRecoverRoundTrip();
    void badInput();
    void partitionAndFormatReboot();
    void partitionDialogTable();
    void edgeRecords();
    void oneActionAtATime();
};

void DiskPageTest::rowsOfTheDevice()
{
    CDiskConfig* page = open();
    QVERIFY(page);
    QStandardItemModel* m = page->model();
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->columnCount(), 7);
    QVERIFY2(rowText(m, 0).startsWith(QStringLiteral("All|--||")), qPrintable(rowText(m, 0)));
    // The summary adds the three partitions in MB: 953,869 + 476,934 + 20,480 = 1,451,283.
    QCOMPARE(m->index(0, 3).data().toString(), CDiskConfig::sizeText(953869LL + 476934 + 20480));
    // Sizes are MB divided by 1024: 953,869 / 1024 gives 931.51GB.
    QVERIFY2(rowText(m, 1).startsWith(QStringLiteral("1-1|Read/Wirte|Normal|931.51GB|390.63GB|")), qPrintable(rowText(m, 1)));
    QVERIFY2(rowText(m, 2).startsWith(QStringLiteral("2-1|Read/Wirte|Error|465.76GB|195.31GB|")), qPrintable(rowText(m, 2)));
    QVERIFY2(rowText(m, 3).startsWith(QStringLiteral("2-2|Snapshot|Normal|20.00GB|10.00GB|")), qPrintable(rowText(m, 3)));
    QVERIFY(page->form()->toolButtonSnapshotDisk->isVisible());
    QVERIFY(page->form()->toolButtonFormat->isEnabled());
    screenshot(page, QStringLiteral("disk_page"));
}

// Sizes and dates as the operator reads them: every header and cell text,
// with the style's margins, fits its column; the columns keep at least their
// own widths.
void DiskPageTest::textsShownWhole()
{
    CDiskConfig* page = open();
    QVERIFY(page);
    QStandardItemModel* m = page->model();
    // With the summary row alone there would be no dates to measure, and the test would pass
    // without proving much.
    QVERIFY(m->rowCount() > 1);
    QTableView* table = page->form()->tableViewDisk;
    QHeaderView* header = table->horizontalHeader();
    // The style's item text margin is its focus frame margin plus 1, on both sides: a metric of 2
    // makes 6 px.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    // One entry per column; a new column in the model needs its width here too, as the loop runs
    // to columnCount().
    const int least[7] = {60, 80, 80, 70, 70, 130, 130};
    screenshot(page, QStringLiteral("disk_page_texts"));
    for (int c = 0; c < m->columnCount(); ++c) {
        const int width = header->sectionSize(c);
        QVERIFY2(width >= least[c], qPrintable(QString::number(c)));
        // The header is measured by its own size hint, which covers more than the bare text; cells
        // are measured from the font.
        QVERIFY2(header->sectionSizeHint(c) <= width,
                 qPrintable(QStringLiteral("header \"%1\" needs %2 px, its column is %3")
                                .arg(m->headerData(c, Qt::Horizontal).toString())
                                .arg(header->sectionSizeHint(c))
                                .arg(width)));
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data().toString();
            const int needed = table->fontMetrics().horizontalAdvance(text) + margins;
            QVERIFY2(needed <= width, qPrintable(QStringLiteral("\"%1\" needs %2 px, its column is %3")
                                                     .arg(text).arg(needed).arg(width)));
        }
    }
}

void DiskPageTest::roleAndRecoverRoundTrip()
{
    CDiskConfig* page = open();
    QVERIFY(page);
    Ui::CDiskConfig* ui = page->form();
    // Row 2-1 (second disk block) made read-only: the block 0, 1, 0, 1, 0, 0.
    clickRow(page, QStringLiteral("2-1"));
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    clearToast();
    // Earlier saves are in the journal already, hence the difference and not a fixed number.
    int before = saves();
    QTest::mouseClick(ui->toolButtonReadOnlyDisk, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Save success")));
    // The toast alone does not show that the table was read again; the row is compared after the
    // action has ended.
    QVERIFY(waitIdle(page));
    QCOMPARE(saves(), before + 1);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked.at(0).startsWith(QStringLiteral("This Operation will Set the Storage Equipment Read Only")));
    StorageDiskControl c = received(m_recorderSim).control;
    const StorageDiskControl readOnly{0, 1, 0, 1, 0, 0, {0, 0}};
    // Compares every byte, so the two spare ones at the end must be zero as well.
    QCOMPARE(std::memcmp(&c, &readOnly, sizeof c), 0);
    // the table was read again
    QVERIFY2(rowText(page->model(), 2).startsWith(QStringLiteral("2-1|Read Only|Error|")), qPrintable(rowText(page->model(), 2)));

    // The error partition recovered: status back to normal.
    clickRow(page, QStringLiteral("2-1"));
    before = saves();
    QTest::mouseClick(ui->toolButtonRecover, Qt::LeftButton);
    // No toast is awaited here, so the save itself is polled; waitIdle could return before the
    // request had reached the device.
    QTRY_COMPARE_WITH_TIMEOUT(saves(), before + 1, 10000);
    QVERIFY(waitIdle(page));
    QTRY_VERIFY_WITH_TIMEOUT(rowText(page->model(), 2).startsWith(QStringLiteral("2-1|Read Only|Normal|")), 10000);
    c = received(m_recorderSim).control;
    // The first number differs by action: 0 for the read-only change, 1 here, 2 for the division
    // in partitionAndFormatReboot. The second is 1 in all three, as each acts on the second disk.
    const StorageDiskControl recover{1, 1, 0, 0, 0, 0, {0, 0}};
    QCOMPARE(std::memcmp(&c, &recover, sizeof c), 0);

    // Read/write again, so the disk can be divided later; a new showing shows it.
    clickRow(page, QStringLiteral("2-1"));
    // The question is still answered with "Yes" from the call above.
    QTest::mouseClick(ui->toolButtonRWDisk, Qt::LeftButton);
    QVERIFY(waitIdle(page));
    page = open();
    QTRY_VERIFY_WITH_TIMEOUT(rowText(page->model(), 2).startsWith(QStringLiteral("2-1|Read/Wirte|Normal|")), 10000);
}

// Each step here must be refused or cancelled on the client, so one count taken at the start and
// compared at the end covers them all.
void DiskPageTest::badInput()
{
    CDiskConfig* page = open();
    QVERIFY(page);
    Ui::CDiskConfig* ui = page->form();
    const int before = saves();
    // no row, then the summary row
    for (bool summary : {false, true}) {
        if (summary)
            clickRow(page, QStringLiteral("All"));
        for (QToolButton* b : {ui->toolButtonFormat, ui->toolButtonRecover, ui->toolButtonPartition}) {
            clearToast();
            QTest::mouseClick(b, Qt::LeftButton);
            // Read without waiting: the refusal is shown during the click itself.
            QCOMPARE(toast(), QStringLiteral("Please select a storage!"));
        }
    }
    // "No" at the question sends nothing
    clickRow(page, QStringLiteral("1-1"));
    answerBoxes(QStringLiteral("No"));
    QTest::mouseClick(ui->toolButtonFormat, Qt::LeftButton);
    // a disk holding a read-only partition is not divided
    STORAGEDEVICEINFO_CONFIG s;
    // Starts from the record the page holds, so that one partition type is the sole difference. It
    // is a copy, since the page is opened again below.
    std::memcpy(&s, page->configBuffer(), sizeof s);
    // disks[0].partitions[0] is row 1-1; both numbers in a row name count from 1.
    s.disks[0].partitions[0].type = KESSA_PARTITION_READ_ONLY;
    put(s);
    page = open();
    clickRow(page, QStringLiteral("1-1"));
    clearToast();
    QTest::mouseClick(ui->toolButtonPartition, Qt::LeftButton);
    QCOMPARE(toast(), QStringLiteral("Just read the disk can not be partitioned"));
    // Cancel in the partition dialog
    s.disks[0].partitions[0].type = KESSA_PARTITION_READ_WRITE;
    put(s);
    page = open();
    clickRow(page, QStringLiteral("1-1"));
    bool cancelled = false;
    // Armed before the click, because the click does not return until the modal dialog is closed.
    whenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CDiskPartitionWidget*>(modal);
        QVERIFY(dlg);
        QTest::mouseClick(dlg->form()->toolButtonCancel, Qt::LeftButton);
        cancelled = true;
    });
    QTest::mouseClick(ui->toolButtonPartition, Qt::LeftButton);
    QVERIFY(cancelled);
    // Gives a request sent by mistake time to reach the journal before the count is compared.
    settle(200);
    QCOMPARE(saves(), before);
}

void DiskPageTest::partitionAndFormatReboot()
{
    // An empty record takes the place of the one badInput put, before the page is opened.
    sim().setConfigRecord(m_recorderSim, kDiskGet, -1, {});
    CDiskConfig* page = open();
    QVERIFY(page);
    Ui::CDiskConfig* ui = page->form();
    // Disk 2: 476,934 MB read/write and 20,480 MB snapshot; divided 400,000 / rest.
    clickRow(page, QStringLiteral("2-1"));
    QStringList asked;
    answerBoxes(QStringLiteral("Yes"), &asked);
    bool shown = false;
    // The checks inside leave just this function when they fail; shown tells the test afterwards
    // that the dialog did appear.
    whenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CDiskPartitionWidget*>(modal);
        QVERIFY(dlg);
        shown = true;
        Ui::CDiskPartitionWidget* d = dlg->form();
        QCOMPARE(d->lineEditRecordPartition->text(), QStringLiteral("476934"));
        QCOMPARE(d->lineEditPicturePartition->text(), QStringLiteral("20480"));
        screenshot(dlg, QStringLiteral("partition_dialog"));
        d->lineEditRecordPartition->setFocus();
        d->lineEditRecordPartition->selectAll();
        QTest::keyClicks(d->lineEditRecordPartition, QStringLiteral("400000"));
        // The other field follows the typing: the disk has 476,934 + 20,480 = 497,414 MB, and less
        // 400,000 that leaves 97,414.
        QCOMPARE(d->lineEditPicturePartition->text(), QStringLiteral("97414"));
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
    });
    clearToast();
    QTest::mouseClick(ui->toolButtonPartition, Qt::LeftButton);
    QVERIFY(shown);
    QVERIFY(waitToast(QStringLiteral("Partition success,Need to reboot!")));
    QCOMPARE(asked, QStringList{QStringLiteral("Are You Sure to Execute?")});   // no restart question
    // The sizes travel in MB, record part first, exactly as the dialog showed them.
    const StorageDiskControl part{2, 1, 0, 0, 400000, 97414, {0, 0}};
    StorageDiskControl c = received(m_recorderSim).control;
    QCOMPARE(std::memcmp(&c, &part, sizeof c), 0);
    // Has to come before the page is opened: the device drops its connection, and the new layout
    // is read after it is back.
    QVERIFY(waitRebooted(m_recorder));
    page = open();
    QVERIFY(page);
    // Free equals total on both new partitions: 400,000 / 1024 is 390.63GB and 97,414 / 1024 is
    // 95.13GB.
    QTRY_VERIFY_WITH_TIMEOUT(rowText(page->model(), 2).startsWith(QStringLiteral("2-1|Read/Wirte|Normal|390.63GB|390.63GB|")), 10000);
    QVERIFY2(rowText(page->model(), 3).startsWith(QStringLiteral("2-2|Snapshot|Normal|95.13GB|95.13GB|")), qPrintable(rowText(page->model(), 3)));

    // Format of 1-1: its spans empty, its free size its total, after the reboot.
    clickRow(page, QStringLiteral("1-1"));
    clearToast();
    QTest::mouseClick(ui->toolButtonFormat, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Format has finished!")));
    // The disconnect of the partition step was already taken by the first wait, so this one needs
    // a new one.
    QVERIFY(waitRebooted(m_recorder));
    page = open();
    QVERIFY(page);
    // Empty spans are shown as zero dates, not as blank cells.
    QCOMPARE(rowText(page->model(), 1),
             QStringLiteral("1-1|Read/Wirte|Normal|931.51GB|931.51GB|0000-00-00 00:00:00|0000-00-00 00:00:00"));
}

// Works the dialog on its own, without page or device: sizes in MB go in, one field is edited, OK
// is pressed. The two fields always have to add up to the disk, and each part needs at least 1024
// MB.
void DiskPageTest::partitionDialogTable()
{
    struct Case {
        const char* name;
        int record, picture, disk;
        // An empty string leaves both fields as shown and goes straight to OK.
        const char* edit;   // "r" or "p"
        const char* typed;
        const char* recordShown;
        const char* pictureShown;
        const char* okToast;   // null: accepted
    };
    // Traced for a disk of 2500: 1200 leaves 1300, and both pass. 3000 is cut to 2500, which
    // leaves 0 and fails the picture part. Letters stay in the field but count as 0, so the other
    // part gets all 2500. In the last case both parts are under 1024 and the record part is the
    // one reported.
    const Case cases[] = {
        {"shown", 2000, 500, 2500, "", "", "2000", "500", "Snap partition size can not be less than 1G"},
        {"typed 1200", 2000, 500, 2500, "r", "1200", "1200", "1300", nullptr},
        {"typed 3000", 2000, 500, 2500, "r", "3000", "2500", "0", "Snap partition size can not be less than 1G"},
        {"picture -5", 2000, 500, 2500, "p", "-5", "2500", "0", "Snap partition size can not be less than 1G"},
        {"letters", 2000, 500, 2500, "r", "abc", "abc", "2500", "Record partition size can not be less than 1G"},
        {"empty", 2000, 500, 2500, "r", "", "", "2500", "Record partition size can not be less than 1G"},
        {"1024 each", 1024, 1024, 2048, "", "", "1024", "1024", nullptr},
        {"small disk", 1000, 900, 1900, "r", "1000", "1000", "900", "Record partition size can not be less than 1G"},
    };
    for (const Case& c : cases) {
        CDiskPartitionWidget dlg;
        // The sizes are set before show(), which is when the fields are expected to display them.
        dlg.m_recordSize = c.record;
        dlg.m_pictureSize = c.picture;
        dlg.m_diskSize = c.disk;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Ui::CDiskPartitionWidget* d = dlg.form();
        QLineEdit* edit = c.edit[0] == 'r' ? d->lineEditRecordPartition : c.edit[0] == 'p' ? d->lineEditPicturePartition : nullptr;
        if (edit) {
            edit->setFocus();
            edit->selectAll();
            // Deletes the selection as its own step, so the "empty" case, which types nothing,
            // still changes the field.
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, QLatin1String(c.typed));
        }
        QCOMPARE(d->lineEditRecordPartition->text(), QLatin1String(c.recordShown));
        QCOMPARE(d->lineEditPicturePartition->text(), QLatin1String(c.pictureShown));
        clearToast();
        QTest::mouseClick(d->toolButtonOK, Qt::LeftButton);
        if (c.okToast) {
            // A refusal keeps the dialog open for another try; Cancel then ends it, so each case
            // leaves with a known result.
            QVERIFY2(dlg.isVisible(), c.name);
            QCOMPARE(toast(), QLatin1String(c.okToast));
            QTest::mouseClick(d->toolButtonCancel, Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        } else {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // On success the members hold the new split, still covering the whole disk: 1200 +
            // 1300 = 2500.
            QCOMPARE(dlg.m_recordSize + dlg.m_pictureSize, c.disk);
        }
    }
}

void DiskPageTest::edgeRecords()
{
    STORAGEDEVICEINFO_CONFIG s;
    // An all-zero record stands for a device without disks: the summary row remains, with both
    // sizes 0MB.
    std::memset(&s, 0, sizeof s);
    s.snapshotSupported = 0;
    s.controlEnabled = 0;
    put(s);
    CDiskConfig* page = open();
    QVERIFY(page);
    QCOMPARE(page->model()->rowCount(), 1);
    QCOMPARE(rowText(page->model(), 0), QStringLiteral("All|--||0MB|0MB||"));
    QVERIFY(!page->form()->toolButtonSnapshotDisk->isVisible());
    QVERIFY(!page->form()->toolButtonFormat->isEnabled());

    // Counts over the capacities are cut; a type above 4 is neither listed nor summed.
    s.snapshotSupported = 1;
    s.controlEnabled = 1;
    s.diskCount = 20;
    for (int d = 0; d < KESSA_STORAGE_DISKS; ++d) {
        s.disks[d].diskNo = d;
        // The first disk claims 9 partitions and yields three rows; the others claim none and add
        // no rows.
        s.disks[d].partitionCount = d == 0 ? 9 : 0;
    }
    StoragePartitionInfo* p = s.disks[0].partitions;
    p[0] = {};
    // 1536 MB is 1.50GB, while 1023 MB stays in MB: the unit changes at 1024.
    p[0].totalSize = 1536;
    p[0].freeSize = 1023;
    p[0].status = 5;
    p[0].type = 2;
    // 30 February is shown as stored, with no calendar check. The fourth value is not shown; the
    // fifth is the hour, 10.
    p[0].startTime = {2024, 2, 30, 0, 10, 0, 0, 0};
    p[0].endTime = {2024, 3, 5, 0, 8, 7, 9, 0};
    p[1] = {};
    p[1].type = 7;
    p[1].totalSize = 100000;
    p[2] = {};
    // A negative type is listed as unknown and counted, unlike type 7 above.
    p[2].type = -1;
    p[2].totalSize = 500;
    p[3] = {};
    p[3].type = 3;
    put(s);
    page = open();
    QStandardItemModel* m = page->model();
    QCOMPARE(m->rowCount(), 4);   // the summary and partitions 1, 3 and 4 of the first disk
    QCOMPARE(rowText(m, 1), QStringLiteral("1-1|Unknow|Error|1.50GB|1023MB|2024-02-30 10:00:00|2024-03-05 08:07:09"));
    // Skipping partition 2 does not renumber the rest: the third stays 1-3, so a row name still
    // tells its place in the record.
    QVERIFY2(rowText(m, 2).startsWith(QStringLiteral("1-3|Unknow|Normal|500MB|")), qPrintable(rowText(m, 2)));
    QVERIFY2(rowText(m, 3).startsWith(QStringLiteral("1-4|Redundant|")), qPrintable(rowText(m, 3)));
    // 1536 + 500 = 2036 MB, or 1.99GB; the 100,000 MB of type 7 would show at once.
    QCOMPARE(m->index(0, 3).data().toString(), QStringLiteral("1.99GB"));
    QVERIFY(page->form()->toolButtonFormat->isEnabled());

    // A result of 0 is a failure; nothing is read again.
    sim().failNext("Tessaro_SetDiskCtlInfo", -123456);
    clickRow(page, QStringLiteral("1-1"));
    answerBoxes(QStringLiteral("Yes"));
    clearToast();
    QTest::mouseClick(page->form()->toolButtonRecover, Qt::LeftButton);
    QVERIFY(waitToast(QStringLiteral("Save config failed!")));
    // A failed save has to release the page too, or its buttons would stay disabled.
    QVERIFY(!page->actionPending());
    QVERIFY(page->form()->toolButtonRecover->isEnabled());
    // Takes the edge record off the device, so that oneActionAtATime does not work on it.
    sim().setConfigRecord(m_recorderSim, kDiskGet, -1, {});
}

void DiskPageTest::oneActionAtATime()
{
    CDiskConfig* page = open();
    QVERIFY(page);
    Ui::CDiskConfig* ui = page->form();
    // Holds the first request open for 1.5 s, long enough for the second click and the direct call
    // to arrive while it is pending.
    sim().delay("Tessaro_SetDiskCtlInfo", 1500);
    clickRow(page, QStringLiteral("1-1"));
    answerBoxes(QStringLiteral("Yes"));
    const int before = saves();
    QTest::mouseClick(ui->toolButtonRecover, Qt::LeftButton);
    QVERIFY(page->actionPending());
    QVERIFY(!ui->toolButtonRecover->isEnabled());
    QTest::mouseClick(ui->toolButtonRecover, Qt::LeftButton);   // disabled: nothing happens
    // Called directly to get past the disabled button; the question would be answered "Yes", so a
    // missing check in the slot would show as a second save.
    page->onClickedBtnFormatDisk();                             // and the slot itself refuses
    QVERIFY(waitIdle(page));
    QCOMPARE(saves(), before + 1);
    QVERIFY(ui->toolButtonRecover->isEnabled());
    sim().clearFaults();

    // The device going offline mid-request: its answer ends the request.
    sim().delay("Tessaro_SetDiskCtlInfo", 1500);
    clickRow(page, QStringLiteral("1-1"));
    clearToast();
    QTest::mouseClick(ui->toolButtonRecover, Qt::LeftButton);
    QVERIFY(page->actionPending());
    // Cut off while the answer is still held back; the page must become idle all the same.
    sim().setOnline(m_recorderSim, false);
    QVERIFY(waitIdle(page, 30000));
    // Any toast will do: what matters is that the operator is told something.
    QTRY_VERIFY_WITH_TIMEOUT(!toasts().isEmpty(), 10000);
    sim().clearFaults();
    sim().setOnline(m_recorderSim, true);
    // Leaves the recorder logged in, as the slot found it.
    QVERIFY(waitLoggedIn(m_recorder));
}

// Starts the test on a virtual X server of 1600x1000, which has room for the 1200x760 window. The
// .moc include below is needed because the class with Q_OBJECT is declared in a source file.
MAINT_TEST_MAIN(DiskPageTest)
#include "test_disk_page.moc"
