/*
 * Builds the page and moves data between its fields, a cache of schedules per window and the
 * client calls that store them. showEvent loads the storage settings and refills the window list;
 * onCurrentWindow then fetches the chosen window's schedule into m_cache and shows it. onApply
 * copies the fields back into the cache, checks the ticked disks and only then sends the cached
 * schedules and the storage settings. The entry "All" has the key -1: its record serves as a
 * template that onApply copies to windows 0 to 63, and it is not sent itself.
 */
#include "CRecordSettings.h"

#include "CGlobalLogic.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "LoginedUser.h"
#include "RecordDisks.h"
#include "store/CIniStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QAbstractItemView>
#include <QSpinBox>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Sets a schedule that is switched off but spans the whole day, 0 to 86399 seconds, with every day
// flag on. Clearing the structure first leaves no field undefined when it is later passed to the
// client.
void newRecord(Kessa_WindowRecordSchedule* r, int window)
{
    std::memset(r, 0, sizeof *r);
    r->Wnd = window;
    r->Enable = 0;
    r->DaysOfWeek = 1;
    r->Begin = 0;
    r->End = 86399;
    r->bDaysWeek = r->bMon = r->bTue = r->bWedn = r->bThur = r->bFri = r->bSat = r->bSun = 1;
}

QTime timeOf(int s)
{
    // QTime has no 24:00:00, so 86400 or more becomes 23:59:59 and a negative value 00:00:00.
    // Within the range, 45296 gives 12:34:56.
    s = qBound(0, s, 86399);
    return QTime(s / 3600, (s / 60) % 60, s % 60);
}

// The inverse of timeOf for whole seconds: 23:59:59 gives 86399. Milliseconds are dropped.
int secondsOf(const QTime& t)
{
    return t.hour() * 3600 + t.minute() * 60 + t.second();
}

// Reads one limit as an unsigned number. Text that does not convert, such as an empty value or
// "-5", gives the fallback.
unsigned limit(const kessa::CIniStore& file, const char* key, unsigned fallback)
{
    bool ok = false;
    const unsigned v = file.value(QLatin1String(key)).toString().trimmed().toUInt(&ok);
    return ok ? v : fallback;
}

} // namespace

CRecordSettings::CRecordSettings(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CRecordSettingsWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(20);

    // Limits of the two number fields, from the operator's own file.
    unsigned minLeave = 5000, maxLeave = 5000000, minPackage = 5, maxPackage = 120;
    // Without a path for the operator's file the built-in limits above stay in force.
    const QString userFile = LoginedUser::configPath();
    if (!userFile.isEmpty()) {
        const kessa::CIniStore file(userFile);
        minLeave = limit(file, "Record/MinLeaveSpace", 5000);
        maxLeave = limit(file, "Record/MaxLeaveSpace", 5000000);
        minPackage = limit(file, "Record/MinPackageTime", 5);
        maxPackage = limit(file, "Record/MaxPackageTime", 120);
    }
    // QSpinBox works with int: a limit of 3000000000 becomes 2147483647 here instead of turning
    // negative.
    auto toInt = [](unsigned v) { return int(qMin(v, unsigned(INT_MAX))); };

    auto* storage = new QGroupBox(tr("Storage Setting"), this);
    storage->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* storageLayout = new QGridLayout(storage);
    m_diskGrid = new QGridLayout;
    // m_diskGrid and m_storage must both be set before the loop, because addDiskBox puts its boxes
    // into them.
    m_storage = storage;
    for (const RecordDisk& d : RecordDisks::list()) {
        // The system volume never records.
        if (!d.systemDisk)
            addDiskBox(d.root);
    }
    storageLayout->addLayout(m_diskGrid, 0, 0, 1, 4);
    // A disk may be a folder of the operator's choice (a second file system
    // mounted below another, or a folder on the only one).
    m_btnFolder = new QToolButton(storage);
    m_btnFolder->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnFolder->setText(tr("Choose Folder"));
    // Wide enough for its text under the style sheet's padding.
    m_btnFolder->ensurePolished();
    // The size hint counts the style sheet's font and padding only once the button has been
    // polished, so the order of these two calls matters.
    m_btnFolder->setMinimumWidth(m_btnFolder->sizeHint().width() + 16);
    storageLayout->addWidget(m_btnFolder, 0, 4);
    connect(m_btnFolder, &QToolButton::clicked, this, &CRecordSettings::onChooseFolder);
    storageLayout->addWidget(new QLabel(tr("Disk Reserve Space:"), storage), 1, 0);
    m_sbLeaveSpace = new QSpinBox(storage);
    m_sbLeaveSpace->setObjectName(QStringLiteral("m_sbLeaveSpace"));
    m_sbLeaveSpace->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A maximum below the minimum in the file is raised to the minimum, which pins the field to
    // one value.
    m_sbLeaveSpace->setRange(toInt(minLeave), toInt(qMax(minLeave, maxLeave)));
    m_sbLeaveSpace->setContextMenuPolicy(Qt::NoContextMenu);
    storageLayout->addWidget(m_sbLeaveSpace, 1, 1);
    m_leaveRange = new QLabel(QStringLiteral("%1-%2(MB)").arg(minLeave).arg(maxLeave), storage);
    m_leaveRange->setObjectName(QStringLiteral("labelReseveSpace"));
    storageLayout->addWidget(m_leaveRange, 1, 2);
    auto* label2 = new QLabel(tr("File Packet Time:"), storage);
    label2->setObjectName(QStringLiteral("label_2"));
    storageLayout->addWidget(label2, 2, 0);
    m_sbPackageTime = new QSpinBox(storage);
    m_sbPackageTime->setObjectName(QStringLiteral("m_sbPackageTime"));
    m_sbPackageTime->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_sbPackageTime->setSingleStep(5);
    m_sbPackageTime->setRange(toInt(minPackage), toInt(qMax(minPackage, maxPackage)));
    m_sbPackageTime->setContextMenuPolicy(Qt::NoContextMenu);
    storageLayout->addWidget(m_sbPackageTime, 2, 1);
    m_packageRange = new QLabel(QStringLiteral("%1-%2(%3)").arg(minPackage).arg(maxPackage).arg(tr("minute")), storage);
    m_packageRange->setObjectName(QStringLiteral("labelPacketTime"));
    storageLayout->addWidget(m_packageRange, 2, 2);
    auto* label4 = new QLabel(tr("When the storage space is full"), storage);
    label4->setObjectName(QStringLiteral("label_4"));
    storageLayout->addWidget(label4, 3, 0);
    m_rbStopRec = new QRadioButton(tr("Stop recording"), storage);
    m_rbStopRec->setObjectName(QStringLiteral("m_rbStopRec"));
    m_rbRecover = new QRadioButton(tr("Overwrite"), storage);
    m_rbRecover->setObjectName(QStringLiteral("m_rbRecover"));
    storageLayout->addWidget(m_rbStopRec, 3, 1);
    storageLayout->addWidget(m_rbRecover, 3, 2);
    outer->addWidget(storage);

    auto* record = new QGroupBox(tr("Record Setting"), this);
    record->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* recordLayout = new QGridLayout(record);
    m_ckbEnable = new QCheckBox(tr("Enable Record"), record);
    m_ckbEnable->setObjectName(QStringLiteral("m_ckbEnable"));
    recordLayout->addWidget(m_ckbEnable, 0, 0);
    recordLayout->addWidget(new QLabel(tr("Time Span:"), record), 1, 0);
    m_teStart = new QTimeEdit(record);
    m_teStart->setObjectName(QStringLiteral("m_teStart"));
    m_teStart->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_teStart->setContextMenuPolicy(Qt::NoContextMenu);
    m_teEnd = new QTimeEdit(record);
    m_teEnd->setObjectName(QStringLiteral("m_teEnd"));
    m_teEnd->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_teEnd->setContextMenuPolicy(Qt::NoContextMenu);
    recordLayout->addWidget(m_teStart, 1, 1);
    recordLayout->addWidget(new QLabel(tr("To"), record), 1, 2);
    recordLayout->addWidget(m_teEnd, 1, 3);
    recordLayout->addWidget(new QLabel(tr("Windows"), record), 2, 0);
    m_window = new QComboBox(record);
    m_window->setObjectName(QStringLiteral("comboBoxWindow"));
    if (m_window->view()) {
        m_window->view()->horizontalScrollBar()->setObjectName(QStringLiteral("HorizontalScrollBar"));
        m_window->view()->verticalScrollBar()->setObjectName(QStringLiteral("VerticalScrollBar"));
    }
    recordLayout->addWidget(m_window, 2, 1);
    outer->addWidget(record);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnApply = new QToolButton(this);
    m_btnApply->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnApply->setText(tr("Apply"));
    m_btnDefault = new QToolButton(this);
    m_btnDefault->setObjectName(QStringLiteral("CommonToolButton"));
    m_btnDefault->setText(tr("Restore Default"));
    buttons->addWidget(m_btnApply);
    buttons->addWidget(m_btnDefault);
    outer->addLayout(buttons);
    outer->addStretch();

    // Connected after the fields exist, since the slots read and write them.
    connect(m_window, qOverload<int>(&QComboBox::currentIndexChanged), this, &CRecordSettings::onCurrentWindow);
    connect(m_btnApply, &QToolButton::clicked, this, &CRecordSettings::onApply);
    connect(m_btnDefault, &QToolButton::clicked, this, &CRecordSettings::onDefault);
}

// Returns the box for a root and creates it on first use, so a folder chosen twice gets one box
// only. The root text is both the map key and the label.
QCheckBox* CRecordSettings::addDiskBox(const QString& root)
{
    if (QCheckBox* known = m_diskBoxes.value(root))
        return known;
    const int n = int(m_diskBoxes.size());
    auto* box = new QCheckBox(root, m_storage);
    // Nine boxes fill a row: the tenth has n = 9 and goes to row 1, column 0. The count must be
    // taken before the insert below.
    m_diskGrid->addWidget(box, n / 9, n % 9);
    m_diskBoxes.insert(root, box);
    return box;
}

void CRecordSettings::onChooseFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Choose Folder"), QString(), QFileDialog::ShowDirsOnly);
    // The dialog returns an empty string when it is cancelled.
    if (folder.isEmpty())
        return;
    // A cleaned path has no trailing or doubled slashes, so one folder written in two ways still
    // meets the same key in m_diskBoxes.
    const QString root = QDir::cleanPath(folder);
    // The disk keys join roots with ",": such a folder cannot be stored.
    if (root.contains(QLatin1Char(',')) || root == QLatin1String("/")) {
        FancyMessageBox::showMessage(tr("This folder can not be a record disk!"));
        return;
    }
    // The tick only marks the folder on the page; it is stored with the next onApply.
    addDiskBox(root)->setChecked(true);
}

CRecordSettings::~CRecordSettings()
{
    // The cache holds plain pointers and owns them. The widgets are deleted by their Qt parents.
    qDeleteAll(m_cache);
}

// Gives the cached schedule of a window, or of "All" for -1, and creates a default one on first
// use. The result is never null, and the pointer stays valid until the page is destroyed, because
// no entry is removed before.
Kessa_WindowRecordSchedule* CRecordSettings::cacheRecord(int window)
{
    Kessa_WindowRecordSchedule* r = m_cache.value(window, nullptr);
    if (!r) {
        r = new Kessa_WindowRecordSchedule;
        newRecord(r, window);
        m_cache.insert(window, r);
    }
    return r;
}

void CRecordSettings::loadStorage()
{
    Kessa_RecordSettings settings;
    // Starting values for whatever the call below does not fill in. The spin boxes clamp to their
    // range, so a length of 0 is shown as the minimum, 5 unless the file says otherwise.
    settings.leaveSpace = 5000;
    settings.packageTime = 0;
    settings.isCover = false;
    CGlobalLogic::Instance()->getRecordSettings(&settings);
    m_sbLeaveSpace->setValue(settings.leaveSpace);
    m_sbPackageTime->setValue(settings.packageTime);
    // Radio buttons of one parent exclude each other, and the checked one cannot be cleared
    // directly. One of these two calls passes true, and that one unticks the other button.
    m_rbRecover->setChecked(settings.isCover);
    m_rbStopRec->setChecked(!settings.isCover);
    // A folder chosen earlier keeps its box.
    for (const std::string& d : settings.disks) {
        // Disk names are kept in the local 8-bit encoding, the same one onApply uses to write
        // them; a different one here would break the comparison with the box keys.
        const QString root = QString::fromLocal8Bit(d.c_str());
        if (!m_diskBoxes.contains(root) && QFileInfo(root).isDir())
            addDiskBox(root);
    }
    // Goes through all boxes, not just the stored disks, so that ticks left from an earlier edit
    // are cleared.
    for (auto it = m_diskBoxes.begin(); it != m_diskBoxes.end(); ++it) {
        bool on = false;
        for (const std::string& d : settings.disks)
            if (QString::fromLocal8Bit(d.c_str()) == it.key())
                on = true;
        it.value()->setChecked(on);
    }
}

// Reloads the page on each show, so storage edits that were not applied are replaced by the stored
// values and the list returns to "All".
void CRecordSettings::showEvent(QShowEvent* event)
{
    CDropWidget::showEvent(event);
    loadStorage();
    // Clearing and filling change the current index; with signals live, onCurrentWindow would run
    // in the middle of the refill.
    m_window->blockSignals(true);
    m_window->clear();
    m_window->addItem(tr("All"), -1);
    // The operator sees 1 to 64 while the item data holds 0 to 63, so entry "1" is window 0.
    for (int i = 1; i <= 64; ++i)
        m_window->addItem(QString::number(i), i - 1);
    m_window->blockSignals(false);
    m_window->setCurrentIndex(0);
    // The first item added to an empty list already becomes current, so setting index 0 again
    // emits nothing and the slot has to be called by hand.
    onCurrentWindow(0);
}

void CRecordSettings::onCurrentWindow(int index)
{
    // An empty list reports index -1.
    if (index < 0)
        return;
    m_currentWindow = m_window->itemData(index).toInt();
    Kessa_WindowRecordSchedule* r = cacheRecord(m_currentWindow);
    Kessa_WindowRecordSchedule stored;
    std::memcpy(&stored, r, sizeof stored);
    // "All" has no schedule in the store, so it shows that of window 0. A result other than 1
    // leaves the cached record as it was.
    if (Kessa_Client_GetCalendo(m_currentWindow < 0 ? 0 : m_currentWindow, &stored) == 1) {
        // The fetched record may carry window 0 for "All"; putting the old number back keeps each
        // record in step with its cache key.
        const int window = r->Wnd;
        std::memcpy(r, &stored, sizeof stored);
        r->Wnd = window;
    }
    m_ckbEnable->setChecked(r->Enable != 0);
    m_teStart->setTime(timeOf(r->Begin));
    m_teEnd->setTime(timeOf(r->End));
    const uint8_t flags[7] = {r->bMon, r->bTue, r->bWedn, r->bThur, r->bFri, r->bSat, r->bSun};
    // bDaysWeek overrides the single flags: when it is set all seven count as on, whatever bMon to
    // bSun hold.
    for (int d = 0; d < 7; ++d)
        m_dayFlags[d] = r->bDaysWeek ? 1 : flags[d];
}

// Brings fields, cache and store into line in a fixed order: times into the cache, disk checks,
// enable and day flags, then the client calls. A disk that fails its check ends the method before
// anything is sent.
void CRecordSettings::onApply()
{
    Kessa_WindowRecordSchedule* current = cacheRecord(m_currentWindow);
    current->Begin = secondsOf(m_teStart->time());
    current->End = secondsOf(m_teEnd->time());
    auto setDays = [this](Kessa_WindowRecordSchedule* r) {
        r->bMon = m_dayFlags[0];
        r->bTue = m_dayFlags[1];
        r->bWedn = m_dayFlags[2];
        r->bThur = m_dayFlags[3];
        r->bFri = m_dayFlags[4];
        r->bSat = m_dayFlags[5];
        r->bSun = m_dayFlags[6];
    };
    if (m_currentWindow < 0)
        for (int w = 0; w < 64; ++w) {
            // cacheRecord creates the windows not opened so far, so after this loop the cache
            // holds all 64 and the sending loop below reaches each of them.
            Kessa_WindowRecordSchedule* r = cacheRecord(w);
            r->Begin = current->Begin;
            r->End = current->End;
            setDays(r);
        }

    Kessa_RecordSettings settings;
    settings.leaveSpace = m_sbLeaveSpace->value();
    settings.packageTime = m_sbPackageTime->value();
    settings.isCover = m_rbRecover->isChecked();
    for (auto it = m_diskBoxes.begin(); it != m_diskBoxes.end(); ++it) {
        if (!it.value()->isChecked())
            continue;
        quint64 total = 0, freeBytes = 0;
        // The shift rounds down to whole GiB, so 5.9 counts as 5. A failed query gives -1, which
        // cannot pass the test below.
        const qint64 freeGiB = RecordDisks::space(it.key(), &total, &freeBytes) ? qint64(freeBytes >> 30) : -1;
        // The reserve is in MB and its division rounds down too: 5000 / 1024 is 4, so 5 GiB free
        // passes with 5 - 4 = 1, while 4 GiB gives 0 and is refused.
        if (freeGiB - settings.leaveSpace / 1024 < 1) {
            FancyMessageBox::showMessage(
                tr("disk %1 was not enough free space, the free space must be more than 5GB").arg(it.key()));
            return;
        }
        settings.disks.push_back(it.key().toLocal8Bit().toStdString());
    }

    current->Enable = m_ckbEnable->isChecked() ? 1 : 0;
    setDays(current);
    if (m_currentWindow < 0)
        for (int w = 0; w < 64; ++w)
            cacheRecord(w)->Enable = current->Enable;

    // 1 means success. Only the first other result is kept, so a later error does not hide it, and
    // the remaining calls are still made.
    int firstFailure = 1;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        // The template of "All" belongs to no real window and must not be sent.
        if (it.key() < 0)
            continue;
        const int r = Kessa_Client_SetCalendo(it.value());
        if (r != 1 && firstFailure == 1)
            firstFailure = r;
    }
    const int stored = Kessa_Client_SetRecordSettings(&settings);
    if (stored != 1 && firstFailure == 1)
        firstFailure = stored;

    if (current->Begin < current->End) {
        // Only a confirmed store is reported as one.
        FancyMessageBox::showMessage(firstFailure == 1 ? tr("Success!") : CGlobalLogic::errorString(firstFailure));
    } else {
        if (firstFailure != 1)
            FancyMessageBox::showMessage(CGlobalLogic::errorString(firstFailure));
        CMessageBox::warning(this, tr("warning"),
                             tr("the start time is larger than or equal to the end time,please select the right time!"),
                             tr("OK"));
    }
}

void CRecordSettings::onDefault()
{
    // Only a return of 0 goes on; any other answer leaves the plan alone.
    if (CMessageBox::question(this, tr("Prompt"), tr("Do you want to delete the record plan?"), tr("Yes"), tr("No")) != 0)
        return;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it.key() < 0)
            continue;
        Kessa_WindowRecordSchedule* r = it.value();
        r->Enable = 0;
        r->DaysOfWeek = 0;
        r->Begin = 0;
        r->End = 0;
        Kessa_Client_SetCalendo(r);
    }
    // Reads the shown window again after the store has changed. This has to come before the fields
    // are set below, or it would overwrite them.
    onCurrentWindow(m_window->currentIndex());
    // The disk list is left empty here, so no record disk is sent with these defaults.
    Kessa_RecordSettings settings;
    settings.leaveSpace = 5000;
    settings.packageTime = 30;
    settings.isCover = true;
    Kessa_Client_SetRecordSettings(&settings);
    loadStorage();
    m_ckbEnable->setChecked(false);
    // The records just sent have start and end at 0; the page offers the full day instead, a span
    // that onApply accepts. Nothing of this is stored until then.
    m_teStart->setTime(QTime(0, 0, 0));
    m_teEnd->setTime(QTime(23, 59, 59));
}
