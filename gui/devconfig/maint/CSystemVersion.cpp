#include "CSystemVersion.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

#include <cstring>

#include "CGlobalLogic.h"
#include "CQrEncoder.h"
#include "DeviceConfigTarget.h"
#include "KessaClient.h"
#include "KessaConfigRecords.h"
#include "MaintPageSupport.h"
#include "ui_CSystemVersion.h"

namespace {

QString buildTime(const SYSTEM_VIRSION_INFO& v)
{
    const QDateTime t(QDate(v.buildYear, v.buildMonth, v.buildDay), QTime(v.buildHour, v.buildMinute, v.buildSecond));
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

// One byte as two hex digits read as a decimal number ("0A" reads as 0).
int hexAsDecimal(unsigned byte)
{
    const unsigned hi = byte >> 4, lo = byte & 0xF;
    return hi > 9 || lo > 9 ? 0 : int(hi * 10 + lo);
}

}   // namespace

CSystemVersion::CSystemVersion(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CSystemVersion)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CSystemVersion"));
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_SYSTEM_VERSION, &buffer, int(sizeof(SYSTEM_VIRSION_INFO)));
    m_versionInfo = reinterpret_cast<SYSTEM_VIRSION_INFO*>(buffer);
    ui->toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    ui->labelQrCode->hide();
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CSystemVersion::returnToMainPanel);
}

CSystemVersion::~CSystemVersion()
{
    delete ui;
}

void CSystemVersion::showLayout(bool uuid)
{
    QLabel* uuidRows[][2] = {{ui->labelFirmwareVersion, ui->valueFirmwareVersion},
                             {ui->labelDeviceName, ui->valueDeviceName},
                             {ui->labelModel, ui->valueModel},
                             {ui->labelUUID, ui->valueUUID},
                             {ui->labelVersion, ui->valueVersion}};
    QLabel* standardRows[][2] = {{ui->labelCloudID, ui->valueCloudID},
                                 {ui->labelBuildTime, ui->valueBuildTime},
                                 {ui->labelRunStatus, ui->valueRunStatus},
                                 {ui->labelRecordChannels, ui->valueRecordChannels},
                                 {ui->labelAlarmIn, ui->valueAlarmIn},
                                 {ui->labelAlarmOut, ui->valueAlarmOut}};
    for (auto& row : uuidRows) {
        row[0]->setVisible(uuid);
        row[1]->setVisible(uuid);
    }
    for (auto& row : standardRows) {
        row[0]->setVisible(!uuid);
        row[1]->setVisible(!uuid);
    }
    ui->labelHardwareVersion->setText(uuid ? tr("Hardware Version") : tr("Version"));
}

void CSystemVersion::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_SYSTEM_VERSION || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    maint::setChildWidgetsEnabled(this, ui->toolButtonOK, overlay(), valid != 0);
    Kessa_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        logic->getDeviceInfo(deviceId, &device);
    const bool uuidLayout = device.LoginType == 4;
    showLayout(uuidLayout);
    qDebug("Update System Version");

    const SYSTEM_VIRSION_INFO& v = *m_versionInfo;
    const QString software = maint::fieldLatin1(v.softwareVersion, int(sizeof v.softwareVersion));
    ui->valueHardwareVersion->setText(software);
    if (!uuidLayout) {
        ui->valueBuildTime->setText(buildTime(v));
        ui->valueRunStatus->setText(QString::number(v.runTime / 60));
        ui->valueRecordChannels->setText(QString::number(qint64(v.videoChannels) + v.extraChannels));
        ui->valueAlarmIn->setText(QString::number(v.alarmInChannels));
        ui->valueAlarmOut->setText(QString::number(v.alarmOutChannels));
        const QByteArray info = maint::fieldBytes(v.cloudInfo, int(sizeof v.cloudInfo));
        if (!info.isEmpty() && v.cloudFlag != 0)
            ui->valueCloudID->setText(maint::fieldLocal8Bit(v.cloudId, int(sizeof v.cloudId)));
        else
            ui->valueCloudID->setText(
                maint::fieldLocal8Bit(DeviceConfigTarget::cloudId, int(sizeof DeviceConfigTarget::cloudId)));
        ui->labelQrCode->hide();
    } else {
        if (v.modelInfoValid > 0) {
            const QString model = maint::fieldLatin1(v.modelName, int(sizeof v.modelName));
            ui->valueBuildTime->setText(buildTime(v));
            const QDate build(v.buildYear, v.buildMonth, v.buildDay);
            ui->valueFirmwareVersion->setText(QStringLiteral("%1_%2").arg(model, build.toString(QStringLiteral("yyyyMMdd"))));
            const QString name = QStringLiteral("%1B-%2").arg(model).arg(qint64(device.AnalogChan) + device.DigitalChan);
            ui->valueDeviceName->setText(name);
            ui->valueModel->setText(name);
            const unsigned hw = unsigned(v.hardwareVersion);
            ui->valueVersion->setText(QStringLiteral("V%1.%2.%3.%4")
                                          .arg(hexAsDecimal((hw >> 24) & 0xFF))
                                          .arg(hexAsDecimal((hw >> 16) & 0xFF))
                                          .arg(hexAsDecimal((hw >> 8) & 0xFF))
                                          .arg(hexAsDecimal(hw & 0xFF)));
        } else {
            ui->valueBuildTime->clear();
            ui->valueFirmwareVersion->clear();
            ui->valueDeviceName->clear();
            ui->valueModel->clear();
        }
        if (v.uuidValid > 0) {
            ui->valueUUID->setText(maint::fieldLatin1(v.uuid, int(sizeof v.uuid)));
            drawQrCode(v.uuid, int(sizeof v.uuid));
        } else {
            ui->valueUUID->clear();
            ui->labelQrCode->hide();
        }
    }
    static const char* const kNat[4] = {QT_TR_NOOP("Disabled"), QT_TR_NOOP("Detecting DNS"), QT_TR_NOOP("Connecting"),
                                        QT_TR_NOOP("Connected")};
    const QString nat = v.natStatus >= 0 && v.natStatus <= 3 ? tr(kNat[v.natStatus]) : QString();
    ui->valueNatStatus->setText(
        QStringLiteral("%1/%2").arg(maint::fieldLatin1(v.natText, int(sizeof v.natText)), nat));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CSystemVersion::drawQrCode(const char* uuid, int size)
{
    if (!m_encoder) {
        m_encoder = std::make_unique<CQrEncoder>();
        m_qrImage.reset(new unsigned char[kQrImageBytes]());
    }
    // The UUID goes with its length: no zero byte needed within the field.
    const QByteArray text = maint::fieldBytes(uuid, size);
    const bool ok = !text.isEmpty() && m_encoder->encodeData(1, 0, true, -1, text.constData(), text.size());
    const int n = ok ? m_encoder->symbolSize : 0;
    // The image buffer holds symbols up to 37 modules (196 x 196 pixels).
    if (n <= 0 || n > 37) {
        m_qrSize = 0;
        ui->labelQrCode->hide();
        return;
    }
    m_qrSize = n;
    const int s = 5 * n + 11;
    unsigned char* img = m_qrImage.get();
    std::memset(img, 255, size_t(s) * size_t(s) * 3);
    for (int y = 0; y <= 5 * n + 9; ++y)
        for (int x = 0; x <= 5 * n + 9; ++x) {
            if (x < 5 || y < 5 || x >= 5 * n + 5 || y >= 5 * n + 5)
                continue;
            const bool isDark = m_encoder->modules[((x - 5) / 5) * CQrEncoder::kMaxSize + (y - 5) / 5] != 0;
            if (isDark)
                std::memset(img + size_t(y) * size_t(3 * s) + size_t(x) * 3, 0, 3);
        }
    ui->labelQrCode->show();
    const QImage image(img, s, s, 3 * s, QImage::Format_RGB888);
    if (image.isNull()) {
        ui->labelQrCode->hide();
        return;
    }
    ui->labelQrCode->setFixedSize(115, 115);
    ui->labelQrCode->setPixmap(
        QPixmap::fromImage(image.scaled(115, 115, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}
