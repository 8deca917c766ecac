/*
 * Lets the user choose recording disks and edit the recording settings held by CMainIni.
 * probeDisks fills m_disks, then loadSettings builds one table row per entry in the same order;
 * the other methods rely on row i and m_disks[i] being the same disk. The tick in column 0 holds
 * the choice until onBtnSave checks the numbers and writes everything. The warning label is worked
 * out anew whenever a tick or the reserve changes.
 */
#include "CCalendoDiskSetWidget.h"

#include "CMainIni.h"
#include "FancyMessageBox.h"
#include "RecordDisks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <cstring>

namespace {

// Table cells are for display only; the one thing to operate in a row is the tick box that
// loadSettings builds itself.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Anything that is not a whole number, an empty field included, counts as 0. onBtnSave therefore
// refuses an empty packet or alarm time by its lower limit, while an empty reserve is stored as 0.
int numberOf(const QLineEdit* edit)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace

CCalendoDiskSetWidget::CCalendoDiskSetWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CCalendoDiskSetWidget"));
    setWindowTitle(QStringLiteral("CCalendoDiskSetWidget"));
    resize(861, 562);
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_3"));
    outer->setSpacing(10);
    outer->setContentsMargins(20, 20, 20, 20);

    auto* top = new QGridLayout;
    top->setObjectName(QStringLiteral("gridLayout_2"));
    top->setSpacing(10);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_reserve = edit("lineEditDiskReserveSpace");
    m_packet = edit("lineEditPackageTime");
    m_alarm = edit("lineEditAlarmRecordTime");
    m_alarm->setMinimumSize(25, 25);
    m_alarm->setMaximumSize(35, 25);
    m_overwrite = new QCheckBox(tr("Overwrite"), this);
    m_overwrite->setObjectName(QStringLiteral("checkBoxOverwrite"));
    top->addWidget(label("labelDiskReserveSpace", tr("Disk Reserve Space:")), 0, 0);
    top->addWidget(m_reserve, 0, 1);
    top->addWidget(label("label", tr("GB")), 0, 2);
    top->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    top->addWidget(label("labelPackageTime", tr("File Packet Time:")), 0, 4);
    top->addWidget(m_packet, 0, 5);
    top->addWidget(label("label_2", tr("Min")), 0, 6);
    top->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 7);
    top->addWidget(m_overwrite, 0, 8);
    top->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 9);
    top->addWidget(label("labelAlarmRecordTime", tr("Alarm Record Time")), 0, 10);
    top->addWidget(m_alarm, 0, 11);
    top->addWidget(label("labelTme", tr("s")), 0, 12);
    outer->addLayout(top, 0, 0);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDisk"));
    // Six columns, in the order in which loadSettings appends its cells. Column 0 holds the tick
    // box that is read back by index elsewhere.
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels({QString(), tr("Disk No."), tr("Total Capacity(GB)"), tr("Used Capacity(GB)"),
                                        tr("Remaining Capacity(GB)"), tr("Remaining Percentage(%)")});
    m_table->setModel(m_model);
    const int widths[6] = {30, 70, 180, 180, 180, 180};
    for (int c = 0; c < 6; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    m_table->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
    outer->addWidget(m_table, 1, 0);

    auto* bottom = new QGridLayout;
    bottom->setObjectName(QStringLiteral("gridLayout"));
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setFixedSize(75, 25);
    bottom->addWidget(m_ok, 0, 1);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    outer->addLayout(bottom, 2, 0);

    // Under the table: the chosen disks Calendo could not record on.
    m_warning = new QLabel(this);
    m_warning->setObjectName(QStringLiteral("labelDiskWarning"));
    m_warning->setWordWrap(true);
    m_warning->hide();
    outer->addWidget(m_warning, 3, 0);

    connect(m_ok, &QToolButton::clicked, this, &CCalendoDiskSetWidget::onBtnSave);
    // Ticking a disk and typing a reserve both refresh the warning at once, before anything is
    // stored.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this] { updateWarning(); });
    connect(m_reserve, &QLineEdit::textChanged, this, [this] { updateWarning(); });
}

// Lists the ticked disks that are too full. Free space is read afresh here instead of from
// m_disks, so the result can differ from the figures in the table. With a reserve of 10 GB, or
// 10240 MB, a disk with 11264 MB free is exactly 1024 above it and is listed; with 11265 MB it is
// not.
void CCalendoDiskSetWidget::updateWarning()
{
    // As the recorder counts: more than 1,024 MB above the reserve, or the disk is not used.
    const qint64 reserveMb = qint64(qMax(0, numberOf(m_reserve))) * 1024;
    QStringList low;
    for (int row = 0; row < m_model->rowCount() && row < m_disks.size(); ++row) {
        const QStandardItem* check = m_model->item(row, 0);
        if (!check || check->checkState() != Qt::Checked)
            continue;
        const QString path = QString::fromLocal8Bit(m_disks[row].path);
        quint64 total = 0, freeBytes = 0;
        RecordDisks::space(path, &total, &freeBytes);
        // The shift turns bytes into whole MB. The subtraction is signed, so a disk with less free
        // space than the reserve gives a negative number and is listed too.
        if (qint64(freeBytes >> 20) - reserveMb <= 1024)
            low << path;
    }
    const QString text = low.isEmpty() ? QString()
                                       : tr("Less than 1 GB free above the reserve, Calendo cannot record on: %1")
                                             .arg(low.join(QStringLiteral(", ")));
    m_warning->setText(text);
    m_warning->setVisible(!text.isEmpty());
}

// The first show always loads. Later shows reload only an unedited form; otherwise both the table
// and m_disks stay as they were, which keeps their rows matched.
void CCalendoDiskSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Back from another tab the operator's edits stay until OK stores them.
    if (m_loaded && hasUnsavedEdits())
        return;
    // Must come before loadSettings, which builds its rows from m_disks.
    probeDisks();
    loadSettings();
    m_loaded = true;
}

// Compares the form with the stored settings. The fields are compared as text, so 010 against a
// stored 10 counts as an edit although both mean the same number.
bool CCalendoDiskSetWidget::hasUnsavedEdits() const
{
    if (m_reserve->text() != QString::number(CMainIni::getDiskReserveSpace()) ||
        m_packet->text() != QString::number(CMainIni::getFilePacketTime()) ||
        m_alarm->text() != QString::number(CMainIni::getAlarmRecordDelayTime()) ||
        m_overwrite->isChecked() != CMainIni::getOverWrite())
        return true;
    for (int row = 0; row < m_model->rowCount() && row < m_disks.size(); ++row) {
        const CalendoDiskInfo& d = m_disks[row];
        // A system disk counts as not stored even if the setting names it, because loadSettings
        // never ticks one. Without this the form would look edited for as long as that entry
        // stayed.
        const bool stored = !d.systemDisk && isDiskSelected(QString::fromLocal8Bit(d.path));
        if ((m_model->item(row, 0)->checkState() == Qt::Checked) != stored)
            return true;
    }
    return false;
}

// Rebuilds m_disks from the disks found now. The table is not touched, so loadSettings has to
// follow before rows are matched with disks again.
void CCalendoDiskSetWidget::probeDisks()
{
    m_disks.clear();
    const QList<RecordDisk> found = RecordDisks::list();
    for (const RecordDisk& d : found) {
        const QByteArray local = d.root.toLocal8Bit();
        // A root that does not fit the record field is not offered.
        if (local.size() > 64)
            continue;
        CalendoDiskInfo info;
        info.systemDisk = d.systemDisk;
        // At most 64 bytes go into the zeroed 65-byte field, so the path stays terminated.
        std::memcpy(info.path, local.constData(), size_t(local.size()));
        if (d.spaceKnown) {
            // The shift by 30 turns bytes into whole GB, rounded down for each figure on its own.
            // A disk of 100.5 GB with 50.75 free shows 100 total, 49 used and 50 free, so the
            // parts need not add up.
            info.totalGB = int(d.totalBytes >> 30);
            // qMin keeps the unsigned subtraction from wrapping when more free than total space is
            // reported.
            info.usedGB = int((d.totalBytes - qMin(d.freeBytes, d.totalBytes)) >> 30);
            info.freeGB = int(d.freeBytes >> 30);
        } else {
            // The sizes stay 0, which shows as a dash in the percentage column and counts as no
            // free space in onBtnSave.
            info.spaceUnknown = true;
        }
        m_disks.append(info);
    }
}

// Gives the sizes of one path in whole GB, rounded as in probeDisks. The outputs are zeroed first,
// so they hold 0 when the result is false.
bool CCalendoDiskSetWidget::getDiskSpace(int* total, int* used, int* freeGB, const QString& path)
{
    *total = *used = *freeGB = 0;
    quint64 t = 0, f = 0;
    if (!RecordDisks::space(path, &t, &f))
        return false;
    *total = int(t >> 30);
    *used = int((t - qMin(f, t)) >> 30);
    *freeGB = int(f >> 30);
    return true;
}

// Removes the rows only; clearing the whole model would also drop the header labels.
void CCalendoDiskSetWidget::clearDiskTable()
{
    m_model->removeRows(0, m_model->rowCount());
}

// Puts the stored settings into the form and overwrites whatever was typed, so showEvent checks
// for unsaved edits first.
void CCalendoDiskSetWidget::loadSettings()
{
    // The old rows go first because setting the reserve text can already trigger updateWarning,
    // which would then go through ticks that no longer count.
    clearDiskTable();
    m_reserve->setText(QString::number(CMainIni::getDiskReserveSpace()));
    m_packet->setText(QString::number(CMainIni::getFilePacketTime()));
    m_overwrite->setChecked(CMainIni::getOverWrite());
    m_alarm->setText(QString::number(CMainIni::getAlarmRecordDelayTime()));
    for (const CalendoDiskInfo& d : m_disks) {
        const QString path = QString::fromLocal8Bit(d.path);
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setEditable(false);
        check->setCheckState(Qt::Unchecked);
        // A system disk is listed but greyed out and left unticked, so it cannot be chosen.
        if (d.systemDisk)
            check->setEnabled(false);
        else if (isDiskSelected(path))
            check->setCheckState(Qt::Checked);
        // A disk below 1 GB (or of unknown size) has no percentage.
        const QString percent = d.totalGB > 0 ? QString::number(qint64(d.freeGB) * 100 / d.totalGB)
                                              : QStringLiteral("-");
        // The order has to match the header labels. The percentage is rounded down: 33 GB free of
        // 120 gives 3300 / 120 = 27.
        m_model->appendRow({check, cell(path), cell(QString::number(d.totalGB)), cell(QString::number(d.usedGB)),
                            cell(QString::number(d.freeGB)), cell(percent)});
    }
    // Run once more now that the rows exist; a call made while the fields were being filled saw an
    // empty table.
    updateWarning();
}

// The setting is a comma-separated list of disk paths, as selectedDisks writes it. A whole entry
// must match exactly, letter case included; part of a path is not enough.
bool CCalendoDiskSetWidget::isDiskSelected(const QString& path) const
{
    const QStringList parts = CMainIni::getDiskNo().split(QLatin1Char(','), Qt::KeepEmptyParts);
    return parts.contains(path);
}

// Joins the ticked paths in table order, and gives an empty string when none is ticked. System
// disks are left out here as well, whatever their tick says.
QString CCalendoDiskSetWidget::selectedDisks() const
{
    QStringList chosen;
    for (int row = 0; row < m_model->rowCount() && row < m_disks.size(); ++row) {
        const QStandardItem* check = m_model->item(row, 0);
        if (check && check->checkState() == Qt::Checked && !m_disks[row].systemDisk)
            chosen.append(QString::fromLocal8Bit(m_disks[row].path));
    }
    return chosen.join(QLatin1Char(','));
}

// All checks come before the first write, so a refused value leaves every stored setting as it was
// and the form still open for correction.
void CCalendoDiskSetWidget::onBtnSave()
{
    // Accepted from 10 to 60, both ends included.
    const int packet = numberOf(m_packet);
    if (packet < 10 || packet > 60) {
        FancyMessageBox::showMessage(tr("The packet time must be more than 10 and less than 60 minutes"));
        return;
    }
    // Accepted from 10 to 120, both ends included.
    const int alarm = numberOf(m_alarm);
    if (alarm < 10 || alarm > 120) {
        FancyMessageBox::showMessage(tr("The alarm record delay time must be more than 10 and less than 120 seconds"));
        return;
    }
    const int reserve = numberOf(m_reserve);
    // A negative reserve would be read back as none at all.
    if (reserve < 0) {
        FancyMessageBox::showMessage(tr("The disk reserve space can not be negative!"));
        return;
    }
    // Counts the listed disks, ticked or not, whose free space is no larger than the reserve. With
    // 40 and 200 GB free, a reserve of 100 counts one disk and stays silent; 200 counts both and
    // shows the message. The message does not stop the save.
    int full = 0;
    for (const CalendoDiskInfo& d : m_disks)
        if (quint32(d.freeGB) <= quint32(reserve))
            ++full;
    if (full == m_disks.size())
        FancyMessageBox::showMessage(tr("The space is more than every disk space!Sure to Save?"));
    CMainIni::setDiskReserveSpace(reserve);
    CMainIni::setFilePacketTime(packet);
    CMainIni::setOverWrite(m_overwrite->isChecked());
    CMainIni::setAlarmRecordDelayTime(alarm);
    CMainIni::setDiskNo(selectedDisks());
}
