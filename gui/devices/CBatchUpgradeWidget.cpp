/*
 * Lets the user pick an upgrade file and tick devices, then starts one batch upgrade and shows its
 * progress in the table. The rows live in the shared ModelUpgrade model of CModelManager; column 0
 * carries the check mark and the device id, column 5 the progress, column 6 the failure reason.
 * onBtnUpgrade hands path and ids to CGlobalLogic and disables the button, and progress comes back
 * through a signal until device id -1 enables it again. m_idle keeps the select-all boxes from
 * triggering one another.
 */
#include "CBatchUpgradeWidget.h"

#include "ui_CBatchUpgradeWidget.h"

#include "CGlobalLogic.h"
#include "CItemProcessbarDelegate.h"
#include "CModelManager.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"

#include <QDebug>
#include <QFileDialog>
#include <QHeaderView>
#include <QScrollBar>

#include <cstring>

CBatchUpgradeWidget::CBatchUpgradeWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CBatchUpgradeWidget)
    , m_buffer(kMaxIds, 0)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("MainWidget_CBatchUpgradeWidget"));
    ui->toolButtonBroswe->setObjectName(QStringLiteral("CommonToolButton"));
    ui->toolButtonUpgrade->setObjectName(QStringLiteral("CommonToolButton"));
    ui->checkBoxSelectAllIPC->hide();
    ui->checkBoxSelectAllDVR->hide();
    ui->checkBoxSelectAllNVR->hide();
    ui->label_2->hide();

    QTableView* table = ui->tableViewDeviceUpgrade;
    table->setModel(CModelManager::Instance()->getModel(ModelUpgrade));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {30, 200, 150, 100, 100, 250, 150};
    for (int c = 0; c < 7; ++c)
        table->setColumnWidth(c, widths[c]);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    // A view does not take ownership of its delegate, so the table is given as parent to delete
    // it.
    table->setItemDelegateForColumn(5, new CItemProcessbarDelegate(table));

    connect(ui->toolButtonBroswe, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgradeFileBroswe);
    connect(ui->toolButtonUpgrade, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgrade);
    connect(ui->checkBoxSelectAll, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllChanged);
    connect(ui->checkBoxSelectAllIPC, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllIPCChanged);
    connect(ui->checkBoxSelectAllDVR, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllDVRChanged);
    connect(ui->checkBoxSelectAllNVR, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllNVRChanged);
    connect(CGlobalLogic::Instance(), &CGlobalLogic::updateDeviceBatchUpgradeProgress, this,
            &CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress);
}

CBatchUpgradeWidget::~CBatchUpgradeWidget()
{
    delete ui;
}

// An empty path, as a cancelled file dialog returns, keeps the file chosen before. A path that is
// too long is refused with a message and also leaves the field as it was.
void CBatchUpgradeWidget::choosePath(const QString& path)
{
    if (path.isEmpty())
        return;
    // The core's path field holds 256 bytes of local 8-bit text.
    if (path.size() > kMaxPath || DeviceTextChecks::localBytes(path) > kMaxPath) {
        FancyMessageBox::showMessage(tr("The upgrade file path is too long!"));
        return;
    }
    ui->lineEditUpgradeFilePath->setText(path);
}

void CBatchUpgradeWidget::onBtnUpgradeFileBroswe()
{
    choosePath(QFileDialog::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"),
                                            QStringLiteral("*.zip *.bin")));
}

// Collects the checked rows anew on each click, so marks changed since the last run count. Without
// a file or a checked device it returns before anything is started.
void CBatchUpgradeWidget::onBtnUpgrade()
{
    const QString path = ui->lineEditUpgradeFilePath->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one upgrade file"));
        return;
    }
    m_ids.clear();
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelUpgrade);
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* zero = m->item(r, 0);
        if (zero && zero->checkState() == Qt::Checked)
            m_ids << zero->data(RoleId).toInt();
    }
    if (m_ids.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one device"));
        return;
    }
    // Clears ids of an earlier, longer run: after 5 devices and then 2, entries 2 to 4 would
    // otherwise still hold old ids.
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    // At most kMaxIds ids fit the buffer; checked rows beyond that are not passed on.
    const int count = qMin(int(m_ids.size()), kMaxIds);
    for (int i = 0; i < count; ++i)
        m_buffer[size_t(i)] = m_ids[i];
    m_passed = count;
    const QByteArray bytes = path.toLocal8Bit();
    CGlobalLogic::Instance()->startDeviceBatchUpgrade(bytes.constData(), int(path.size()), m_buffer.data(), count);
    // Blocks a second start while the batch runs; onUpdateDeviceBatchUpgradeProgress enables the
    // button again.
    ui->toolButtonUpgrade->setEnabled(false);
}

// Copies the box's state to all rows. setChecked emits stateChanged at once, before it returns, so
// m_idle is false meanwhile and the handlers called from here do nothing in excludeOthers.
void CBatchUpgradeWidget::onSelectAllChanged(int state)
{
    if (!m_idle)
        return;
    m_idle = false;
    if (state == Qt::Checked || state == Qt::PartiallyChecked) {
        ui->checkBoxSelectAllIPC->setChecked(false);
        ui->checkBoxSelectAllDVR->setChecked(false);
        ui->checkBoxSelectAllNVR->setChecked(false);
    }
    QStandardItemModel* m = CModelManager::Instance()->getModel(ModelUpgrade);
    for (int r = 0; r < m->rowCount(); ++r)
        m->item(r, 0)->setCheckState(Qt::CheckState(state));
    m_idle = true;
}

// Unchecks the three boxes other than number which: 0 all, 1 IPC, 2 DVR, 3 NVR. Unchecking the
// first one calls onSelectAllChanged, which returns at once because m_idle is false; without that
// it would clear the check mark of every row.
void CBatchUpgradeWidget::excludeOthers(int which)
{
    if (!m_idle)
        return;
    m_idle = false;
    QCheckBox* boxes[] = {ui->checkBoxSelectAll, ui->checkBoxSelectAllIPC, ui->checkBoxSelectAllDVR,
                          ui->checkBoxSelectAllNVR};
    for (int i = 0; i < 4; ++i) {
        if (i != which)
            boxes[i]->setChecked(false);
    }
    m_idle = true;
}

// Reacts to checking only. The unchecking done by excludeOthers or onSelectAllChanged arrives here
// too and must not start another round.
void CBatchUpgradeWidget::onSelectAllIPCChanged(int state)
{
    if (state == Qt::Checked)
        excludeOthers(1);
}

void CBatchUpgradeWidget::onSelectAllDVRChanged(int state)
{
    if (state == Qt::Checked)
        excludeOthers(2);
}

void CBatchUpgradeWidget::onSelectAllNVRChanged(int state)
{
    if (state == Qt::Checked)
        excludeOthers(3);
}

void CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress(long deviceId, long value, int channel, int progress,
                                                             int state, int result)
{
    // Id -1 stands for no device but ends the batch: the button is freed and no row is touched.
    if (deviceId == -1) {
        qDebug() << "CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress  " << deviceId << value << channel
                 << progress << state << result;
        ui->toolButtonUpgrade->setEnabled(true);
        return;
    }
    CModelManager* models = CModelManager::Instance();
    // The row is looked up by id on each call, since its number may change during the upgrade. A
    // device that is not in the table is ignored.
    QStandardItem* zero = models->findDeviceItem(ModelUpgrade, deviceId);
    if (!zero)
        return;
    QStandardItemModel* m = models->getModel(ModelUpgrade);
    const int row = zero->row();
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    CGlobalLogic::Instance()->getDeviceInfo(deviceId, &d);
    const QString address = QString::fromLocal8Bit(d.Address, qsizetype(strnlen(d.Address, sizeof d.Address)));
    const QModelIndex bar = m->index(row, 5);
    const QModelIndex reason = m->index(row, 6);
    // Column 5 holds two values for its delegate: the text under DisplayRole and the number under
    // UserRole. Both must be set together, or the text and the bar would disagree.
    auto write = [&](const QString& text, int value5) {
        if (bar.isValid()) {
            m->setData(bar, text, Qt::DisplayRole);
            m->setData(bar, value5, Qt::UserRole);
        }
    };
    // Progress is scaled by ten, so 45 is stored as 450. A failure stores kFailed in place of a
    // number of this scale.
    const int perMille = progress * 10;
    // States 0 and 1 end a device's upgrade: they pop up a message with its address and set the
    // reason column, which a success empties so that no earlier failure stays there. States 2 to 5
    // change only the progress cell, and an unknown state changes nothing.
    switch (state) {
    case 0:
        write(tr("Upgrade Failed"), CItemProcessbarDelegate::kFailed);
        FancyMessageBox::showMessage(tr("Device:") + address + QLatin1Char(' ') + tr("Upgrade Failed"));
        if (reason.isValid())
            m->setData(reason, CGlobalLogic::upgradeErrorString(result), Qt::DisplayRole);
        break;
    case 1:
        write(tr("Upgrade Success"), perMille);
        FancyMessageBox::showMessage(tr("Device:") + address + QLatin1Char(' ') + tr("Upgrade Success"));
        if (reason.isValid())
            m->setData(reason, QString(), Qt::DisplayRole);
        break;
    case 2: write(tr("Start Upgrade"), perMille); break;
    case 3: write(tr("Downloading"), perMille); break;
    case 4: write(tr("SendData"), perMille); break;
    case 5: write(tr("Upgrading"), perMille); break;
    default: return;
    }
    ui->tableViewDeviceUpgrade->viewport()->update();
}
