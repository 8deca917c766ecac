#include "CSystemConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>
#include <QValidator>

#include <cstdlib>
#include <cstring>

#include "CDSTSettingDlg.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CSystemConfig.h"

namespace {

const char* const kZones[33] = {
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-12:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-11:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-10:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-09:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-08:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-07:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-06:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-05:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-04:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-03:30]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-03:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-02:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-01:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+00:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+01:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+02:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:30]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:30]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:30]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:45]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:30]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+07:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+08:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:30]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+10:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+11:00]"), QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+12:00]"),
    QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+13:00]")};

const char* const kLanguages[32] = {
    QT_TRANSLATE_NOOP("CSystemConfig", "English"),    QT_TRANSLATE_NOOP("CSystemConfig", "SimpChinese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "TradChinese"), QT_TRANSLATE_NOOP("CSystemConfig", "Italian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Spanish"),    QT_TRANSLATE_NOOP("CSystemConfig", "Japanese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Russian"),    QT_TRANSLATE_NOOP("CSystemConfig", "French"),
    QT_TRANSLATE_NOOP("CSystemConfig", "German"),     QT_TRANSLATE_NOOP("CSystemConfig", "Portugal"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Turkey"),     QT_TRANSLATE_NOOP("CSystemConfig", "Poland"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Romanian"),   QT_TRANSLATE_NOOP("CSystemConfig", "Hungarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Finnish"),    QT_TRANSLATE_NOOP("CSystemConfig", "Estonian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Korean"),     QT_TRANSLATE_NOOP("CSystemConfig", "Farsi"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Dansk"),      QT_TRANSLATE_NOOP("CSystemConfig", "Thai"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Greek"),      QT_TRANSLATE_NOOP("CSystemConfig", "Vietnamese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Ukrainian"),  QT_TRANSLATE_NOOP("CSystemConfig", "Brazilian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Hebrew"),     QT_TRANSLATE_NOOP("CSystemConfig", "Indonesian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Arabic"),     QT_TRANSLATE_NOOP("CSystemConfig", "Swedish"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Czech"),      QT_TRANSLATE_NOOP("CSystemConfig", "Bulgarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Slovakia"),   QT_TRANSLATE_NOOP("CSystemConfig", "Dutch")};

// 0 to 60 minutes, refused while typing past 60 (QIntValidator would take
// "61" as input that may still become valid).
class StandbyValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Intermediate;
        for (QChar c : input)
            if (!c.isDigit() || c.unicode() > '9')
                return Invalid;
        if (input.size() > 2 || input.toInt() > 60)
            return Invalid;
        return Acceptable;
    }
};

int zoneCodeOf(const char* text)
{
    // "[UTC+hh:mm]"
    const int sign = text[4] == '-' ? -1 : 1;
    const int hh = (text[5] - '0') * 10 + (text[6] - '0');
    const int mm = (text[8] - '0') * 10 + (text[9] - '0');
    return sign * (hh * 100 + mm);
}

// A combo's current index, or the received value when it has none.
int indexOr(QComboBox* box, int received)
{
    return box->currentIndex() >= 0 ? box->currentIndex() : received;
}

}   // namespace

CSystemConfig::CSystemConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CSystemConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemConfig"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_GENERAL, &buffer, int(sizeof(GENERAL_CONFIG_INFO)));
    m_generalInfo = reinterpret_cast<GENERAL_CONFIG_INFO*>(buffer);

    for (const char* zone : kZones)
        ui->comboBoxTimeZone->addItem(tr(zone), zoneCodeOf(zone));
    ui->comboBoxDateFormat->addItems({tr("YYMMDD"), tr("MMDDYY"), tr("DDMMYY")});
    ui->comboBoxDateSeparator->addItems({QStringLiteral("."), QStringLiteral("-"), QStringLiteral("/")});
    ui->comboBoxTimeFormat->addItems({tr("24H"), tr("12H")});
    ui->comboBoxDiskFull->addItems({tr("StopRecord"), tr("OverWrite")});
    ui->lineEditStandby->setValidator(new StandbyValidator(ui->lineEditStandby));

    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel, ui->toolButtonSetting})
        b->setObjectName(QStringLiteral("NormalControlButton"));
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CSystemConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CSystemConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CSystemConfig::returnToMainPanel);
    connect(ui->toolButtonSetting, &QToolButton::clicked, this, &CSystemConfig::onBtnDstSetting);
    connect(ui->checkBoxDST, &QCheckBox::stateChanged, this, &CSystemConfig::onEnableDst);
    connect(ui->dateEdit, &QDateEdit::dateChanged, this, [this] { m_clockEdited = true; });
    connect(ui->timeEdit, &QTimeEdit::timeChanged, this, [this] { m_clockEdited = true; });
    connect(ui->comboBoxTimeZone, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { m_zoneEdited = true; });
}

CSystemConfig::~CSystemConfig()
{
    delete ui;
}

int CSystemConfig::zoneCodeOfMinutes(int m)
{
    const int a = std::abs(m);
    const int sign = m > 0 ? 1 : m < 0 ? -1 : 0;
    return -sign * ((a / 60) * 100 + a % 60);
}

int CSystemConfig::minutesOfZoneCode(int c)
{
    const int h = (-c) / 100;
    const int r = (-c) % 100;
    return h * 60 + r;
}

void CSystemConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_GENERAL || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("updateSystemConfig");
    maint::setChildWidgetsEnabled(this, ui->toolButtonCancel, overlay(), valid != 0);
    GENERAL_CONFIG_INFO& g = *m_generalInfo;

    const bool zoneShown = g.zoneShowFlag != 0 && g.zoneHideFlag == 0;
    ui->comboBoxTimeZone->setVisible(zoneShown);
    ui->labelTimeZone->setVisible(zoneShown);
    {
        QSignalBlocker block(ui->comboBoxTimeZone);
        const int at = ui->comboBoxTimeZone->findData(zoneCodeOfMinutes(g.timeZoneMinutes));
        m_zoneMatched = at >= 0;
        if (at >= 0)
            ui->comboBoxTimeZone->setCurrentIndex(at);
        m_zoneEdited = false;
    }

    ui->checkBoxDST->setChecked(g.dstEnable != 0);
    onEnableDst(g.dstEnable != 0 ? Qt::Checked : Qt::Unchecked);

    {
        QSignalBlocker blockDate(ui->dateEdit);
        QSignalBlocker blockTime(ui->timeEdit);
        const QDate date(g.year, g.month, g.day);
        const QTime time(g.hour, g.minute, g.second);
        ui->dateEdit->setDate(date);
        ui->timeEdit->setTime(time);
        m_loadedClock = QDateTime(date, time);
        m_sinceLoad.start();
        m_clockEdited = false;
    }

    auto setIndex = [](QComboBox* box, int index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    setIndex(ui->comboBoxDateFormat, g.dateFormat);
    setIndex(ui->comboBoxDateSeparator, g.dateSeparator);
    setIndex(ui->comboBoxTimeFormat, g.timeFormat);
    setIndex(ui->comboBoxDiskFull, g.diskFullAction);

    ui->comboBoxLanguage->clear();
    const int languages = qBound(0, g.languageCount, KESSA_GENERAL_LANGUAGES);
    for (int k = 0; k < languages; ++k) {
        const QByteArray name = maint::fieldBytes(g.languageNames[k], KESSA_GENERAL_NAME_SIZE);
        for (int code = 0; code < 32; ++code)
            if (name == kLanguages[code]) {
                ui->comboBoxLanguage->addItem(tr(kLanguages[code]), code);
                break;
            }
    }
    const int language = ui->comboBoxLanguage->findData(g.language);
    if (language >= 0)
        ui->comboBoxLanguage->setCurrentIndex(language);

    ui->comboBoxVideoStandard->clear();
    const int standards = qBound(0, g.videoStandardCount, KESSA_GENERAL_STANDARDS);
    for (int k = 0; k < standards; ++k)
        ui->comboBoxVideoStandard->addItem(
            tr(maint::fieldBytes(g.videoStandardNames[k], KESSA_GENERAL_NAME_SIZE).constData()));
    setIndex(ui->comboBoxVideoStandard, g.videoStandard);

    ui->lineEditStandby->setText(QString::number(g.standbyMinutes));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CSystemConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();   // refuses with its toast
        return;
    }
    GENERAL_CONFIG_INFO& g = *m_generalInfo;
    // A zone the list does not hold goes back as received unless the
    // operator chose one.
    if (ui->comboBoxTimeZone->currentIndex() >= 0 && (m_zoneMatched || m_zoneEdited))
        g.timeZoneMinutes = minutesOfZoneCode(ui->comboBoxTimeZone->currentData().toInt());
    g.dstEnable = ui->checkBoxDST->isChecked() ? 1 : 0;

    QDateTime clock(ui->dateEdit->date(), ui->timeEdit->time());
    if (!m_clockEdited && m_loadedClock.isValid())
        clock = m_loadedClock.addMSecs(m_sinceLoad.elapsed());
    g.year = clock.date().year();
    g.month = clock.date().month();
    g.day = clock.date().day();
    g.hour = clock.time().hour();
    g.minute = clock.time().minute();
    g.second = clock.time().second();

    g.dateFormat = indexOr(ui->comboBoxDateFormat, g.dateFormat);
    g.dateSeparator = indexOr(ui->comboBoxDateSeparator, g.dateSeparator);
    g.timeFormat = indexOr(ui->comboBoxTimeFormat, g.timeFormat);
    g.diskFullAction = indexOr(ui->comboBoxDiskFull, g.diskFullAction);
    g.videoStandard = indexOr(ui->comboBoxVideoStandard, g.videoStandard);
    if (ui->comboBoxLanguage->currentIndex() >= 0)
        g.language = ui->comboBoxLanguage->currentData().toInt();
    bool ok = false;
    const int standby = ui->lineEditStandby->text().toInt(&ok, 10);
    g.standbyMinutes = ok ? standby : 0;
    CConfigPageBase::onSaveConfig();
}

void CSystemConfig::onApply()
{
    onSaveConfig();
}

void CSystemConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void CSystemConfig::onBtnDstSetting()
{
    GENERAL_CONFIG_INFO& g = *m_generalInfo;
    g.dstEnd.year = g.year;
    g.dstBegin.year = g.year;
    CDSTSettingDlg dialog(nullptr);
    dialog.setDstTime(&g.dstBegin, &g.dstEnd);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.onSaveConfig();
        dialog.getDstTime(&g.dstBegin, &g.dstEnd);
    }
}

void CSystemConfig::onEnableDst(int state)
{
    ui->toolButtonSetting->setEnabled(state == Qt::Checked);
}
