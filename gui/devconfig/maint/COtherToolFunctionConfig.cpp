/*
 * Fills the maintenance form from the device's record, writes edits back, starts upgrades and
 * moves configuration files to and from the device. m_record points into the page's config buffer:
 * onUpdateConfig shows it, and onSaveConfig changes it in place before handing on to the base
 * class. Import and export share m_exchange and run in two halves, a button slot that makes the
 * request through the config window and a later slot that takes the answer. m_exportPending spans
 * the two halves of an export, and endExport clears it.
 */
#include "COtherToolFunctionConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstring>

#include "CDeviceConfigWidget.h"
#include "CGlobalLogic.h"
#include "DeviceConfigTarget.h"
#include "FancyMessageBox.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_COtherToolFunctionConfig.h"

namespace {

// Letters, digits, "-", "_" and "." stay; the rest of a device's name
// becomes "_" so that no name leaves the chosen folder.
QString safeFileName(const QString& name)
{
    // isLetterOrNumber goes by Unicode, so letters of other scripts stay as well. "Cam 1/2"
    // becomes "Cam_1_2".
    QString out;
    for (QChar c : name)
        out += (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_') || c == QLatin1Char('.'))
                   ? c
                   : QLatin1Char('_');
    return out;
}

}   // namespace

COtherToolFunctionConfig::COtherToolFunctionConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::COtherToolFunctionConfig)
    , m_exchange(new DEVICEIMPORTANDEXPORT_CONFIG())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_COtherToolFunctionConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_AUTO_MAINTAIN, &buffer, int(sizeof(KESSA_AUTO_MAINTAIN_RECORD)));
    // A typed view of the buffer that initConfigBuffer handed out, not a copy: writing through
    // m_record changes what the page holds.
    m_record = reinterpret_cast<KESSA_AUTO_MAINTAIN_RECORD*>(buffer);

    // The position in this list is the value stored in autoRebootDay: 0 never, 1 every day, 2
    // Sunday up to 8 Saturday. Reordering the items would change the meaning of saved records.
    ui->comboBoxAutoReboot->addItems({tr("Never"), tr("Everyday"), tr("Sunday"), tr("Monday"), tr("Tuesday"),
                                      tr("Wednesday"), tr("Thursday"), tr("Friday"), tr("Saturday")});
    for (int h = 0; h < 24; ++h)
        ui->comboBoxAtTime->addItem(QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')));
    ui->comboBoxAutoDelete->addItems({tr("DeleteNever"), tr("DeleteCustom")});
    // The validator still lets three digits such as 999 be typed, as an intermediate state, and
    // does not apply to setText. onDaysAgoChanged therefore does the real clamping.
    ui->lineEditDaysAgo->setValidator(new QIntValidator(0, 255, ui->lineEditDaysAgo));
    for (QWidget* g : {static_cast<QWidget*>(ui->groupBoxUpgrade), static_cast<QWidget*>(ui->groupBoxAutoMaintenance),
                       static_cast<QWidget*>(ui->groupBoxImportAndExport)})
        g->setObjectName(QStringLiteral("ButtonPanelGroup"));
    for (QToolButton* b : {ui->toolButtonBrowse, ui->toolButtonLocalUpgrade, ui->toolButtonOnlineUpgrade,
                           ui->toolButtonImportConfig, ui->toolButtonExportConfig, ui->toolButtonOK,
                           ui->toolButtonCancel})
        b->setObjectName(QStringLiteral("NormalControlButton"));

    // Connected after the lists are filled, because adding the first item to an empty combo
    // selects it and would already call the handlers.
    connect(ui->comboBoxAutoReboot, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &COtherToolFunctionConfig::onAutoRebootDayChanged);
    connect(ui->comboBoxAutoDelete, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &COtherToolFunctionConfig::onAutoDeleteChanged);
    connect(ui->lineEditDaysAgo, &QLineEdit::textChanged, this, &COtherToolFunctionConfig::onDaysAgoChanged);
    connect(ui->toolButtonBrowse, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnLocalUpgradeBrowse);
    connect(ui->toolButtonLocalUpgrade, &QToolButton::clicked, this,
            &COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade);
    connect(ui->toolButtonOnlineUpgrade, &QToolButton::clicked, this,
            &COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade);
    connect(ui->toolButtonImportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnImportConfig);
    connect(ui->toolButtonExportConfig, &QToolButton::clicked, this, &COtherToolFunctionConfig::onBtnExportConfig);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &COtherToolFunctionConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &COtherToolFunctionConfig::returnToMainPanel);
}

COtherToolFunctionConfig::~COtherToolFunctionConfig()
{
    delete ui;
}

// Shows m_record in the form. Answers of another type, device or channel than the current target
// are dropped before any widget changes.
void COtherToolFunctionConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_AUTO_MAINTAIN || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    // Must come before endExport below, which reads the state of toolButtonOK to decide whether
    // the export button may be enabled.
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), valid != 0);
    const AUTOMAINTAIN_CONFIG& a = m_record->maintain;
    const UPGRADE_CONFIG& u = m_record->upgrade;
    ui->lineEditFilePath->clear();

    // All four conditions must hold. The same board with another build date, or another board with
    // this date, keeps its upgrade group.
    const bool locked = maint::fieldBytes(u.hardware, int(sizeof u.hardware)).contains(kLockedBoard) &&
                        u.buildYear == 2014 && u.buildMonth == 9 && u.buildDay == 26;
    for (QWidget* w : {static_cast<QWidget*>(ui->labelLocalUpgrade), static_cast<QWidget*>(ui->labelFileName),
                       static_cast<QWidget*>(ui->lineEditFilePath), static_cast<QWidget*>(ui->toolButtonBrowse),
                       static_cast<QWidget*>(ui->toolButtonLocalUpgrade)})
        w->setVisible(!locked);
    ui->groupBoxUpgrade->setVisible(!locked);

    if (u.onlineUpgradeShown == 0) {
        ui->labelUpgradeOnlineUpgrade->hide();
        ui->labelOnlineUpgradeVersion->hide();
        ui->toolButtonOnlineUpgrade->hide();
    } else {
        ui->labelUpgradeOnlineUpgrade->show();
        ui->labelOnlineUpgradeVersion->show();
        // Set only when the query succeeded, a version was found and its date is later than the
        // installed build. The other outcomes show a text without the button.
        bool offer = false;
        if (u.onlineQueryResult <= 0) {
            ui->labelOnlineUpgradeVersion->setText(tr("Online Failed"));
        } else if (u.onlineVersionFound <= 0) {
            ui->labelOnlineUpgradeVersion->setText(tr("Online Version New"));
        } else {
            char build[48];
            // Zero padding makes text order equal to date order, so strcmp can compare the two,
            // provided the online date is written in the same form. Three ints of at most 11
            // characters, two dashes and the terminator take 36 bytes, within the 48.
            std::snprintf(build, sizeof build, "%04d-%02d-%02d", u.buildYear, u.buildMonth, u.buildDay);
            const QByteArray online = maint::fieldBytes(u.onlineVersion.date, int(sizeof u.onlineVersion.date));
            if (std::strcmp(online.constData(), build) > 0) {
                const QByteArray file = maint::fieldBytes(u.onlineVersion.fileName, int(sizeof u.onlineVersion.fileName));
                const int at = file.indexOf("_V");
                // Keeps the name from the "V" on: "ABC_V2.zip" has "_V" at 3, so mid(4) gives
                // "V2.zip". A name without "_V" is shown whole.
                ui->labelOnlineUpgradeVersion->setText(QString::fromLocal8Bit(at >= 0 ? file.mid(at + 1) : file));
                offer = true;
            } else {
                ui->labelOnlineUpgradeVersion->setText(tr("Online Version New"));
            }
        }
        ui->toolButtonOnlineUpgrade->setVisible(offer);
    }

    // Going through -1 makes the next call a change even if the value is the same as before, so
    // onAutoRebootDayChanged runs and sets the visibility of the hour. The handler itself ignores
    // -1. A day outside 0 to 8 leaves no selection, and onSaveConfig then keeps the received
    // number.
    ui->comboBoxAutoReboot->setCurrentIndex(-1);
    ui->comboBoxAutoReboot->setCurrentIndex(a.autoRebootDay >= 0 && a.autoRebootDay <= 8 ? a.autoRebootDay : -1);
    ui->comboBoxAtTime->setCurrentIndex(-1);
    ui->comboBoxAtTime->setCurrentIndex(a.autoRebootHour >= 0 && a.autoRebootHour <= 23 ? a.autoRebootHour : -1);
    ui->comboBoxAutoDelete->setCurrentIndex(-1);
    ui->comboBoxAutoDelete->setCurrentIndex(a.autoDeleteDays > 0 ? 1 : 0);
    // Goes through onDaysAgoChanged like typed text: a received 300 is shown as 255, and a later
    // save stores 255. The 1 is the starting value offered when deletion is off.
    ui->lineEditDaysAgo->setText(a.autoDeleteDays > 0 ? QString::number(a.autoDeleteDays) : QStringLiteral("1"));

    // Both gates are needed. Without them the check box is hidden, and onSaveConfig leaves
    // autoUpgrade as received.
    const bool gates = a.autoUpgradeGateA != 0 && a.autoUpgradeGateB != 0;
    ui->labelOnlineUpgrade->setVisible(gates);
    ui->checkBoxAutoUpgrade->setVisible(gates);
    if (gates)
        ui->checkBoxAutoUpgrade->setChecked(a.autoUpgrade != 0);

    // A new fill ends an export whose answer will not come.
    endExport();
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

// Moves the form's values into m_record, then lets the base class go on with the save. Before a
// record has loaded nothing is written, since the form would hold no device values.
void COtherToolFunctionConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    AUTOMAINTAIN_CONFIG& a = m_record->maintain;
    // Combos without a selection send what was received.
    if (ui->comboBoxAutoReboot->currentIndex() >= 0)
        a.autoRebootDay = ui->comboBoxAutoReboot->currentIndex();
    if (ui->comboBoxAtTime->currentIndex() >= 0)
        a.autoRebootHour = ui->comboBoxAtTime->currentIndex();
    // Index 1 stores the day count, which onDaysAgoChanged keeps between 1 and 255, so it cannot
    // turn into the 0 that means "never". With no selection the field stays untouched.
    if (ui->comboBoxAutoDelete->currentIndex() == 1)
        a.autoDeleteDays = ui->lineEditDaysAgo->text().toInt();
    else if (ui->comboBoxAutoDelete->currentIndex() == 0)
        a.autoDeleteDays = 0;
    // isVisibleTo asks whether the box is hidden within this page. isVisible would also be false
    // while the page itself is not on screen, and the setting would be skipped.
    if (ui->checkBoxAutoUpgrade->isVisibleTo(this))
        a.autoUpgrade = ui->checkBoxAutoUpgrade->isChecked() ? 1 : 0;
    CConfigPageBase::onSaveConfig();
}

// Import and export notices stop here and do not reach the base class. A notice during a pending
// export ends it as failed whatever its result says; a successful export arrives through
// onUpdateExportDeviceConfig, which clears m_exportPending first.
void COtherToolFunctionConfig::onNotifyUpdateResult(int type, int result)
{
    if (type == KESSA_CONFIG_IMPORT_EXPORT) {
        if (m_exportPending) {
            endExport();
            FancyMessageBox::showMessage(tr("Export Config Failed!"));
        }
        return;
    }
    CConfigPageBase::onNotifyUpdateResult(type, result);
}

void COtherToolFunctionConfig::onAutoRebootDayChanged(int index)
{
    if (index < 0)
        return;
    // Index 0 is "Never", for which an hour has no meaning.
    ui->labelAt->setVisible(index != 0);
    ui->comboBoxAtTime->setVisible(index != 0);
}

void COtherToolFunctionConfig::onAutoDeleteChanged(int index)
{
    if (index < 0)
        return;
    ui->lineEditDaysAgo->setVisible(index == 1);
    ui->labelDaysAgo->setVisible(index == 1);
}

// Keeps the text a number from 1 to 255. setText calls this slot once more, and that second call
// finds a value in range and stops. "300" becomes "255"; "0" or an emptied edit becomes "1" at
// once.
void COtherToolFunctionConfig::onDaysAgoChanged(const QString& text)
{
    bool ok = false;
    const int days = text.toInt(&ok, 10);
    if (ok && days >= 256)
        ui->lineEditDaysAgo->setText(QStringLiteral("255"));
    else if (!ok || days <= 0)
        ui->lineEditDaysAgo->setText(QStringLiteral("1"));
}

bool COtherToolFunctionConfig::pathFits(const QString& path)
{
    // The core copies the path into a request of its own: measured in the
    // bytes it sends.
    if (path.toLocal8Bit().size() > kMaxUpgradePathBytes) {
        FancyMessageBox::showMessage(tr("The upgrade filepath is too long!"));
        return false;
    }
    return true;
}

void COtherToolFunctionConfig::onBtnLocalUpgradeBrowse()
{
    const QString path = maint::askPath(this, maint::FileDialog::OpenFile, tr("Upgrade File"), QStringLiteral("/"),
                                        QStringLiteral("*zip *.bin"));
    // An empty path means that nothing was chosen, so the earlier entry stays in the edit.
    if (path.isEmpty() || !pathFits(path))
        return;
    ui->lineEditFilePath->setText(path);
}

void COtherToolFunctionConfig::onBtnLocalUpgradeUpgrade()
{
    const QString path = ui->lineEditFilePath->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select a upgrade file!"));
        return;
    }
    // Checked again because the edit's text is what gets sent, however it came there.
    if (!pathFits(path))
        return;
    QByteArray bytes = path.toLocal8Bit();
    // The pointer is valid only until this method returns, so a receiver that needs the path
    // longer must copy it during the emit. The last argument tells the receiver what it gets: 0
    // for a local path, 1 for an online version record.
    emit startUpgrade(bytes.data(), int(bytes.size()), 0);
    emit returnToMainPanel();
}

void COtherToolFunctionConfig::onBtnOnlineUpgradeUpgrade()
{
    // The version goes out from a member, so the bytes outlive this call and a refill of m_record
    // does not change them. m_onlineCopy must be at least as large as onlineVersion.
    std::memset(m_onlineCopy, 0, sizeof m_onlineCopy);
    std::memcpy(m_onlineCopy, &m_record->upgrade.onlineVersion, sizeof m_record->upgrade.onlineVersion);
    emit startUpgrade(m_onlineCopy, int(sizeof m_record->upgrade.onlineVersion), 1);
    emit returnToMainPanel();
}

// Returns to the main panel without waiting for the outcome of the save.
void COtherToolFunctionConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

// Clears the pending mark and gives the export button back, unless the page's buttons are
// disabled. toolButtonOK serves as the model for that state.
void COtherToolFunctionConfig::endExport()
{
    m_exportPending = false;
    // (the page itself may be disabled while it loads: the button's own state counts)
    ui->toolButtonExportConfig->setEnabled(!ui->toolButtonOK->testAttribute(Qt::WA_ForceDisabled));
}

// First half of an export: remembers the folder and asks the device for its configuration. Until
// endExport runs, further clicks do nothing.
void COtherToolFunctionConfig::onBtnExportConfig()
{
    if (m_exportPending)
        return;
    const QString folder =
        maint::askPath(this, maint::FileDialog::Folder, tr("Export Config File"), QStringLiteral("/"));
    if (folder.isEmpty())
        return;
    // Looked up before any state changes, so leaving here needs no undoing.
    CDeviceConfigWidget* window = configWindow();
    if (!window)
        return;
    m_exportFolder = folder;
    // The block is shared with the import, whose file content may still be in it.
    std::memset(m_exchange.get(), 0, sizeof *m_exchange);
    // The window's get road: the core writes a block of the window's own.
    m_exportPending = true;
    // The mark and the button are set before the request, because an answer that arrived during
    // the call would be dropped with m_exportPending still false.
    ui->toolButtonExportConfig->setEnabled(false);
    window->onGetDeviceConfig(KESSA_CONFIG_IMPORT_EXPORT, reinterpret_cast<char*>(m_exchange.get()),
                              int(sizeof *m_exchange));
}

// Second half of an export: checks the answer and writes it to the remembered folder. Late or
// foreign answers are ignored, as are those without a pending export.
void COtherToolFunctionConfig::onUpdateExportDeviceConfig(long deviceId, int channel, int type, char* data,
                                                          int result)
{
    if (result <= 0 || type != KESSA_CONFIG_IMPORT_EXPORT || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel || !data || !m_exportPending)
        return;
    endExport();
    DEVICEIMPORTANDEXPORT_CONFIG answer;
    // data must hold a whole record, since no length comes with it to check against.
    std::memcpy(&answer, data, sizeof answer);
    // The length comes from the device and later sets how many bytes of answer.data are written,
    // so it has to lie within that array.
    if (answer.length < 0 || answer.length > KESSA_CONFIG_FILE_DATA_SIZE) {
        FancyMessageBox::showMessage(tr("Export Config Failed!"));
        return;
    }
    const QString name = safeFileName(maint::fieldLocal8Bit(answer.name, int(sizeof answer.name)));
    // The time goes down to the minute. A second export of the same device within that minute gets
    // the same name and replaces the first file.
    const QString fileName = QStringLiteral("Cfg_") + name + QLatin1Char('_') +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmm")) +
                             QStringLiteral("_.cfg");
    // canonicalFilePath resolves links and gives an empty string for a folder that no longer
    // exists, which the test below turns into a failure. The later comparisons need this resolved
    // form on both sides.
    const QString folder = QFileInfo(m_exportFolder).canonicalFilePath();
    const QString path = folder + QLatin1Char('/') + fileName;
    // The name holds no separator; the file must still lie in the folder.
    // (a file of that name already there must not lead elsewhere either)
    const QFileInfo existing(path);
    bool outside = false;
    // Opening a link writes to its target, so the target's directory is what counts. exists()
    // follows links and is false for a dangling one, hence the link test comes first.
    if (existing.isSymLink())   // dangling links too
        outside = QFileInfo(existing.symLinkTarget()).absolutePath() != folder;
    else if (existing.exists())
        outside = QFileInfo(existing.canonicalFilePath()).absolutePath() != folder;
    if (folder.isEmpty() || existing.absolutePath() != folder || fileName.contains(QLatin1Char('/')) || outside) {
        FancyMessageBox::showMessage(tr("Export Config Failed!"));
        return;
    }
    QFile file(path);
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A short write is a failure, and flush brings out errors that buffering would hide, such as a
    // full disk.
    if (ok)
        ok = file.write(reinterpret_cast<const char*>(answer.data), answer.length) == answer.length && file.flush();
    if (file.isOpen())
        file.close();
    // Asked after close, which can fail as well.
    ok = ok && file.error() == QFileDevice::NoError;
    FancyMessageBox::showMessage(ok ? tr("Export Config Success!") : tr("Export Config Failed!"));
}

void COtherToolFunctionConfig::onBtnImportConfig()
{
    const QString path = maint::askPath(this, maint::FileDialog::OpenFile, tr("Import Config File"),
                                        QStringLiteral("/"), tr("Cfg (*.cfg)"));
    if (path.isEmpty())
        return;
    // Clears the rest of an earlier export or import, so the bytes behind a shorter file are zero.
    std::memset(m_exchange.get(), 0, sizeof *m_exchange);
    QFile file(path);
    // A file the record cannot hold whole is not sent in part.
    if (!file.open(QIODevice::ReadOnly) || file.size() > KESSA_CONFIG_FILE_DATA_SIZE) {
        FancyMessageBox::showMessage(tr("Import Config Failed!"));
        return;
    }
    const qint64 n = file.read(reinterpret_cast<char*>(m_exchange->data), KESSA_CONFIG_FILE_DATA_SIZE);
    // The size was read before the data. atEnd makes sure nothing is left over if the file has
    // grown since or did not report its true size.
    if (n < 0 || !file.atEnd()) {
        FancyMessageBox::showMessage(tr("Import Config Failed!"));
        return;
    }
    m_exchange->length = int32_t(n);
    // The outcome comes later, in onUpdateDeviceImportConfigResult.
    if (CDeviceConfigWidget* window = configWindow())
        window->onSaveDeviceConfig(KESSA_CONFIG_IMPORT_EXPORT, reinterpret_cast<char*>(m_exchange.get()),
                                   int(sizeof *m_exchange));
}

// Reports an import's result. Above 0 it is done, -100 means it is done but the device has to
// restart, and other values are failures.
void COtherToolFunctionConfig::onUpdateDeviceImportConfigResult(long deviceId, int, int, int result)
{
    if (result > 0) {
        FancyMessageBox::showMessage(tr("Import Config Success!"));
    } else if (result == -100) {
        // The menu reads the device's capabilities as it shows: before the
        // restart takes the device away, so that no failed read follows.
        emit returnToMainPanel();
        FancyMessageBox::showMessage(tr("Import Config Success!"));
        // The restart's own toast would replace the import's at once: the
        // operator reads the import's result for the toast's full time first.
        // (the facade outlives the page, which may close meanwhile)
        if (CGlobalLogic* logic = CGlobalLogic::existing())
            QTimer::singleShot(FancyMessageBox::Instance()->animation()->duration(), logic,
                               [logic, deviceId] { logic->rebootDevice(deviceId); });
    } else {
        FancyMessageBox::showMessage(tr("Import Config Failed!"));
    }
}
