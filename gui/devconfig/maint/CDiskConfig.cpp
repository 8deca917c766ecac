/*
 * Lists the device's partitions and sends one storage action at a time for the selected one.
 * onUpdateConfig rebuilds the table from the record, and a click on a row stores which disk and
 * partition are meant. The action buttons fill the record's control block, by way of act or the
 * partition dialog, and send passes it on. m_pending locks the buttons from sending until the
 * result; after a success it stays set until the refreshed record arrives. updateActions must
 * follow each change of m_valid or m_pending, since it alone turns these flags into button states.
 */
#include "CDiskConfig.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTime>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CDiskPartitionWidget.h"
#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CDiskConfig.h"

namespace {

// The columns' own widths: No., Type, Status, Total Size, Free Size, the two record times.
const int kColumnWidths[7] = {60, 80, 80, 70, 70, 130, 130};

constexpr int kRoleDisk = Qt::UserRole + 1;        // 33: the disk's block index
constexpr int kRolePartition = Qt::UserRole + 2;   // 34

QString typeText(int type)
{
    switch (type) {
    case KESSA_PARTITION_READ_WRITE: return CDiskConfig::tr("Read/Wirte");
    case KESSA_PARTITION_READ_ONLY: return CDiskConfig::tr("Read Only");
    case KESSA_PARTITION_REDUNDANT: return CDiskConfig::tr("Redundant");
    case KESSA_PARTITION_SNAPSHOT: return CDiskConfig::tr("Snapshot");
    default: return CDiskConfig::tr("Unknow");
    }
}

// A valid time is formatted by Qt. Anything else is printed field by field, so an all-zero time
// shows as 0000-00-00 00:00:00 instead of an empty cell.
QString timeText(const StorageTime& t)
{
    const QDate date(t.year, t.month, t.day);
    const QTime time(t.hour, t.minute, t.second);
    if (date.isValid() && time.isValid())
        return QStringLiteral("%1 %2").arg(date.toString(QStringLiteral("yyyy-MM-dd")),
                                           time.toString(QStringLiteral("hh:mm:ss")));
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return QString::fromLatin1(text);
}

// The item has no owner until it is appended to a model, which then deletes it.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Counts as the record may hold them.
int diskCountOf(const STORAGEDEVICEINFO_CONFIG& s) { return qBound(0, s.diskCount, KESSA_STORAGE_DISKS); }
// Keeps the loops within the partition limit whatever the device sent: a count of -1 gives 0, and
// one that is too large gives the limit.
int partitionCountOf(const StorageDiskInfo& d) { return qBound(0, d.partitionCount, KESSA_STORAGE_PARTITIONS); }

}   // namespace

CDiskConfig::CDiskConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CDiskConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CDiskConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_STORAGE, &buffer, int(sizeof(STORAGEDEVICEINFO_CONFIG)));
    // Points into the buffer obtained from the base class. Answers are read from it and the
    // control block is written into it, so no separate request record exists.
    m_storageInfo = reinterpret_cast<STORAGEDEVICEINFO_CONFIG*>(buffer);

    m_diskModel = new QStandardItemModel(this);
    m_diskModel->setHorizontalHeaderLabels({tr("No."), tr("Type"), tr("Status"), tr("Total Size"), tr("Free Size"),
                                            tr("Record StartTime"), tr("Record EndTime")});
    QTableView* table = ui->tableViewDisk;
    table->setModel(m_diskModel);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setContextMenuPolicy(Qt::NoContextMenu);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    for (int c = 0; c < 7; ++c)
        table->setColumnWidth(c, kColumnWidths[c]);

    for (QToolButton* b : {ui->toolButtonRWDisk, ui->toolButtonSnapshotDisk, ui->toolButtonReadOnlyDisk,
                           ui->toolButtonRedundantDisk, ui->toolButtonFormat, ui->toolButtonRecover,
                           ui->toolButtonPartition, ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CDiskConfig::returnToMainPanel);
    // The selection used by the actions is the one stored by this slot, not the view's own, so the
    // m_sel fields must be reset when the rows change.
    connect(table, &QTableView::clicked, this, &CDiskConfig::onClickedTableViewDisk);
    connect(ui->toolButtonRWDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadWriteDisk);
    connect(ui->toolButtonSnapshotDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnSnapshotDisk);
    connect(ui->toolButtonReadOnlyDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnReadOnlyDisk);
    connect(ui->toolButtonRedundantDisk, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRedundantDisk);
    connect(ui->toolButtonFormat, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnFormatDisk);
    connect(ui->toolButtonRecover, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnRecoverDisk);
    connect(ui->toolButtonPartition, &QToolButton::clicked, this, &CDiskConfig::onClickedBtnPartitionDisk);
}

CDiskConfig::~CDiskConfig()
{
    delete ui;
}

// Takes megabytes: 512 gives "512MB", 1024 gives "1.00GB" and 1536 gives "1.50GB".
QString CDiskConfig::sizeText(qint64 mb)
{
    if (mb < 1024)
        return QStringLiteral("%1MB").arg(mb);
    return QString::asprintf("%0.2fGB", double(mb) / 1024.0);
}

void CDiskConfig::updateActions()
{
    // Three conditions must hold together: the last answer was valid, no action is under way, and
    // the device itself permits control.
    const bool on = m_valid && !m_pending && m_storageInfo->controlEnabled != 0;
    for (QToolButton* b : {ui->toolButtonRWDisk, ui->toolButtonSnapshotDisk, ui->toolButtonReadOnlyDisk,
                           ui->toolButtonRedundantDisk, ui->toolButtonFormat, ui->toolButtonRecover,
                           ui->toolButtonPartition})
        b->setEnabled(on);
}

void CDiskConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_STORAGE || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("Update StorageInfo");
    m_valid = valid != 0;
    // An answer for this target ends the wait, whether it is valid or not.
    m_pending = false;
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), m_valid);
    STORAGEDEVICEINFO_CONFIG s;
    std::memcpy(&s, m_storageInfo, sizeof s);

    m_diskModel->removeRows(0, m_diskModel->rowCount());
    // The totals row comes first, but its sizes are known only after the loop, so those cells
    // start empty. Its text "All" holds no numbers, so a click on it clears the selection.
    QList<QStandardItem*> summary{cell(tr("All")), cell(QStringLiteral("--")), cell(QString()), cell(QString()),
                                  cell(QString()), cell(QString()), cell(QString())};
    summary[0]->setData(-1, kRoleDisk);
    summary[0]->setData(-1, kRolePartition);
    m_diskModel->appendRow(summary);
    qint64 total = 0, free = 0;
    for (int d = 0; d < diskCountOf(s); ++d) {
        const StorageDiskInfo& disk = s.disks[d];
        for (int p = 0; p < partitionCountOf(disk); ++p) {
            const StoragePartitionInfo& part = disk.partitions[p];
            // Such partitions get no row and are left out of the totals too.
            if (part.type > 4)
                continue;
            // The first cell is also what a click parses: disk number and partition, both counted
            // from 1. Disk number 0 with p 1 shows as "1-2". Widening to qint64 first keeps the
            // addition from overflowing.
            QList<QStandardItem*> row{cell(QStringLiteral("%1-%2").arg(qint64(disk.diskNo) + 1).arg(p + 1)),
                                      cell(typeText(part.type)),
                                      cell(part.status == 0 ? tr("Normal") : tr("Error")),
                                      cell(sizeText(part.totalSize)),
                                      cell(sizeText(part.freeSize)),
                                      cell(timeText(part.startTime)),
                                      cell(timeText(part.endTime))};
            // The position in the record is stored apart from the shown number, because the
            // device's diskNo need not equal the array index.
            row[0]->setData(d, kRoleDisk);
            row[0]->setData(p, kRolePartition);
            m_diskModel->appendRow(row);
            total += part.totalSize;
            free += part.freeSize;
        }
    }
    // The model owns these items since appendRow, but the pointers stay valid until the rows are
    // removed at the next update.
    summary[3]->setText(sizeText(total));
    summary[4]->setText(sizeText(free));
    // Sizes and dates are read whole: a column widens to its texts.
    QTableView* table = ui->tableViewDisk;
    for (int c = 0; c < 7; ++c) {
        // Fitting may also narrow a column, so the fixed width serves as the lower limit: in the
        // 80 pixel Type column, contents of 50 give 80 and contents of 95 give 95.
        table->resizeColumnToContents(c);
        table->setColumnWidth(c, std::max(kColumnWidths[c], table->columnWidth(c)));
    }
    // The old row may be gone or mean another partition, so the operator has to choose again.
    m_selDiskNo = m_selPartition = m_selDiskIndex = -1;
    ui->toolButtonSnapshotDisk->setVisible(m_storageInfo->snapshotSupported != 0);
    // Runs after the children were switched as a whole, so that the stricter rule for the action
    // buttons has the last word.
    updateActions();
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CDiskConfig::onClickedTableViewDisk(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // A click may hit any column, but number and disk index are kept in the first.
    const QModelIndex first = index.sibling(index.row(), 0);
    const QString text = first.data(Qt::DisplayRole).toString();
    int a = 0, b = 0;
    char tail = 0;
    // The extra %c detects trailing text: "1-2" converts two fields and passes, "1-2x" converts
    // three and fails, "All" converts none. Numbers below 1 are rejected because 1 is subtracted
    // next.
    if (text.isEmpty() || std::sscanf(text.toLatin1().constData(), "%d-%d%c", &a, &b, &tail) != 2 || a < 1 || b < 1) {
        m_selDiskNo = m_selPartition = m_selDiskIndex = -1;
        return;
    }
    m_selDiskNo = a - 1;
    m_selPartition = b - 1;
    // This index, not m_selDiskNo, goes into the request. If disks[0] carries diskNo 2, its first
    // row reads "3-1" and yields disk number 2, partition 0 and index 0.
    m_selDiskIndex = first.data(kRoleDisk).toInt();
}

bool CDiskConfig::hasSelection()
{
    // The upper limits matter as well, since onClickedBtnPartitionDisk uses the index directly on
    // the disks array.
    if (m_selDiskNo == -1 || m_selPartition == -1 || m_selDiskIndex == -1 || m_selDiskIndex >= KESSA_STORAGE_DISKS ||
        m_selPartition >= KESSA_STORAGE_PARTITIONS) {
        FancyMessageBox::showMessage(tr("Please select a storage!"));
        return false;
    }
    return true;
}

// Expects a completely filled control block. The flag is set before onSaveConfig, so a result
// delivered during that call can still clear it.
void CDiskConfig::send()
{
    // Kept for the result handler, which words its message by the action.
    m_lastAction = m_storageInfo->control.action;
    m_pending = true;   // no second action before this one's answer
    updateActions();
    onSaveConfig();
    if (!isConfigLoaded()) {
        m_pending = false;   // the base refused to send
        updateActions();
    }
}

// Common path of the actions that need only a question. Nothing is written to the record until a
// selection exists and the operator has confirmed.
void CDiskConfig::act(const QString& question, int action, int partitionType)
{
    if (m_pending || !hasSelection())
        return;
    // 0 is the first button, Yes; any other return value cancels.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), question, tr("Yes"), tr("No")) != 0)
        return;
    // Clears what an earlier request left behind, such as the two sizes of a partition action.
    std::memset(&m_storageInfo->control, 0, sizeof m_storageInfo->control);
    m_storageInfo->control.action = action;
    m_storageInfo->control.diskIndex = m_selDiskIndex;
    m_storageInfo->control.partitionIndex = m_selPartition;
    m_storageInfo->control.partitionType = partitionType;
    send();
}

void CDiskConfig::onClickedBtnReadWriteDisk()
{
    act(tr("This Operation will Set the Storage Equipment As Work Disk ,can be read or written"), KESSA_DISK_SET_TYPE,
        KESSA_PARTITION_READ_WRITE);
}

void CDiskConfig::onClickedBtnSnapshotDisk()
{
    act(tr("This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You Sure "
           "to Execute?"),
        KESSA_DISK_SET_TYPE, KESSA_PARTITION_SNAPSHOT);
}

void CDiskConfig::onClickedBtnReadOnlyDisk()
{
    act(tr("This Operation will Set the Storage Equipment Read Only, All the Video Record will not be Covered, Are "
           "You Sure to Execute?"),
        KESSA_DISK_SET_TYPE, KESSA_PARTITION_READ_ONLY);
}

void CDiskConfig::onClickedBtnRedundantDisk()
{
    act(tr("This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are You "
           "Sure to Execute?"),
        KESSA_DISK_SET_TYPE, KESSA_PARTITION_REDUNDANT);
}

void CDiskConfig::onClickedBtnFormatDisk()
{
    // Formatting has no partition type of its own, so 0 is passed.
    act(tr("This Operation Will Clear All Video Record In the Storage Equipment, Click OK to Continue, Click Cancel "
           "to Suspend"),
        KESSA_DISK_FORMAT, 0);
}

void CDiskConfig::onClickedBtnRecoverDisk()
{
    act(tr("Are You Sure to Execute?"), KESSA_DISK_RECOVER, 0);
}

void CDiskConfig::onClickedBtnPartitionDisk()
{
    if (m_pending || !hasSelection())
        return;
    const StorageDiskInfo& disk = m_storageInfo->disks[m_selDiskIndex];
    const int parts = partitionCountOf(disk);
    // One read-only partition is enough to refuse, because the action divides the whole disk, not
    // just the selected row.
    for (int p = 0; p < parts; ++p)
        if (disk.partitions[p].type == KESSA_PARTITION_READ_ONLY) {
            FancyMessageBox::showMessage(tr("Just read the disk can not be partitioned"));
            return;
        }
    // Summed in 64 bits and limited to the int range only when handed to the dialog. A read/write
    // partition of 300000 MB and a snapshot partition of 100000 MB give 300000, 100000 and a disk
    // size of 400000.
    qint64 record = 0, picture = 0;
    for (int p = 0; p < parts; ++p) {
        if (disk.partitions[p].type != KESSA_PARTITION_SNAPSHOT)
            record += disk.partitions[p].totalSize;
        else
            picture = disk.partitions[p].totalSize;
    }
    CDiskPartitionWidget dialog(nullptr);
    // The size members serve both ways: they carry the present division in, and after acceptance
    // the record and picture sizes are read back as the new one.
    dialog.m_recordSize = int(qBound(qint64(0), record, qint64(INT32_MAX)));
    dialog.m_pictureSize = int(qBound(qint64(0), picture, qint64(INT32_MAX)));
    dialog.m_diskSize = int(qBound(qint64(0), record + picture, qint64(INT32_MAX)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are You Sure to Execute?"), tr("Yes"),
                              tr("No")) != 0)
        return;
    // The partition index and type stay 0 here, since only the disk and its two new sizes are
    // filled in.
    std::memset(&m_storageInfo->control, 0, sizeof m_storageInfo->control);
    m_storageInfo->control.action = KESSA_DISK_PARTITION;
    m_storageInfo->control.diskIndex = m_selDiskIndex;
    m_storageInfo->control.recordSize = dialog.m_recordSize;
    m_storageInfo->control.snapshotSize = dialog.m_pictureSize;
    send();
}

void CDiskConfig::onUpdateSaveOpertionStorageInfoResult(long deviceId, int, int type, int result)
{
    // Results for another device or another type are ignored, and so is the channel.
    if (deviceId != DeviceConfigTarget::deviceId || type != m_configType)
        return;
    // A result of 0 is no success: only above 0 is.
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Save success"));
        m_pending = true;   // until the refresh answers
        updateActions();
        // Asks for the record again into the page's own buffer. The answer reaches onUpdateConfig,
        // which redraws the table and releases the buttons.
        emit getConfigByRefush(type, m_configBuffer, m_configSize);
        return;
    }
    m_pending = false;
    updateActions();
    // This code is reported as a success that needs a restart: the message depends on the action
    // sent last, then the device is rebooted if the global logic object exists. No refresh is
    // requested in this case.
    if (result == -100) {
        const int action = m_lastAction;
        FancyMessageBox::showMessage(action == KESSA_DISK_PARTITION ? tr("Partition success,Need to reboot!")
                                     : action == KESSA_DISK_FORMAT  ? tr("Format has finished!")
                                                                    : tr("Save success!"));
        if (CGlobalLogic* logic = CGlobalLogic::existing())
            logic->rebootDevice(deviceId);
    } else if (result == -15) {
        FancyMessageBox::showMessage(tr("No power"));
    } else if (result == -4) {
        FancyMessageBox::showMessage(tr("Timeout"));
    } else {
        FancyMessageBox::showMessage(tr("Save config failed!"));
    }
}
