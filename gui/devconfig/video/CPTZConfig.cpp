#include "CPTZConfig.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "RecordField.h"
#include "ui_CPTZConfig.h"

namespace {

const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr int kSize = int(sizeof(PTZ_CONFIG_INFO));

long long entryAt(int channel)
{
    return KESSA_PTZ_SERIAL_AT + (long long)channel * sizeof(PTZ_CHANNEL_SERIAL);
}

}   // namespace

CPTZConfig::CPTZConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CPTZConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CPTZConfig"));
    initConfigBuffer(KESSA_CONFIG_PTZ, &m_record, kSize);
    for (int rate : kBaudRates)
        ui->comboBoxBaudRate->addItem(QString::number(rate));
    for (int bits = 5; bits <= 8; ++bits)
        ui->comboBoxDataBits->addItem(QString::number(bits));
    for (int bits = 1; bits <= 2; ++bits)
        ui->comboBoxStopBits->addItem(QString::number(bits));
    for (const char* name : {"None", "Odd", "Even", "Mark", "Space"})
        ui->comboBoxPartity->addItem(tr(name));
    for (QToolButton* b : {ui->toolButtonApply, ui->toolButtonOK, ui->toolButtonCancel}) {
        b->setFixedSize(80, 35);
        b->setObjectName(QStringLiteral("NormalControlButton"));
    }
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &CPTZConfig::onApply);
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CPTZConfig::onOK);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &CPTZConfig::returnToMainPanel);
    connect(ui->lineEditAddress, &QLineEdit::textChanged, this, &CPTZConfig::onAddressChanged);
}

CPTZConfig::~CPTZConfig()
{
    delete ui;
}

void CPTZConfig::setChildWidgetsEnabled(bool enabled)
{
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != ui->toolButtonCancel && w != overlay())
            w->setEnabled(enabled);
}

void CPTZConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_PTZ || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("Update PTZ Config");
    // A channel without an entry: nothing to show, nothing to send.
    m_channel = channel >= 0 && channel < 64 ? channel : -1;
    setChildWidgetsEnabled(valid != 0 && m_channel >= 0);
    if (m_channel < 0) {
        CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
        setChildWidgetsEnabled(false);
        return;
    }
    const RecordField r(m_record, kSize);
    const long long at = entryAt(m_channel);
    ui->comboBoxProtocol->clear();
    const int count = std::clamp(r.i32(KESSA_PTZ_PROTOCOL_COUNT_AT), 0, KESSA_PTZ_MAX_PROTOCOLS);
    for (int k = 0; k < count; ++k)
        ui->comboBoxProtocol->addItem(r.text(KESSA_PTZ_PROTOCOLS_AT + 32LL * k, 32));
    ui->comboBoxProtocol->setCurrentIndex(ui->comboBoxProtocol->findText(r.text(at, 32), Qt::MatchExactly));
    ui->lineEditAddress->setText(QString::number(r.i32(at + offsetof(PTZ_CHANNEL_SERIAL, address))));
    ui->comboBoxBaudRate->setCurrentIndex(
        ui->comboBoxBaudRate->findText(QString::number(r.i32(at + offsetof(PTZ_CHANNEL_SERIAL, baudRate)))));
    ui->comboBoxDataBits->setCurrentIndex(r.i32(at + offsetof(PTZ_CHANNEL_SERIAL, dataBits)) - 5);
    ui->comboBoxStopBits->setCurrentIndex(r.i32(at + offsetof(PTZ_CHANNEL_SERIAL, stopBits)) - 1);
    ui->comboBoxPartity->setCurrentIndex(r.i32(at + offsetof(PTZ_CHANNEL_SERIAL, parity)));
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CPTZConfig::onAddressChanged(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return;
    if (value >= 256)
        ui->lineEditAddress->setText(QStringLiteral("255"));
    else if (value < 0)
        ui->lineEditAddress->setText(QStringLiteral("1"));
}

void CPTZConfig::onSaveConfig()
{
    if (m_channel < 0 || !isConfigLoaded())
        return CConfigPageBase::onSaveConfig();
    RecordField r(m_record, kSize);
    const long long at = entryAt(m_channel);
    // An empty choice writes back what the device sent.
    if (ui->comboBoxProtocol->currentIndex() >= 0) {
        const QByteArray name = ui->comboBoxProtocol->currentText().toLocal8Bit().left(31);
        r.setBytes(at, 32, name);
    }
    r.setI32(at + offsetof(PTZ_CHANNEL_SERIAL, address), ui->lineEditAddress->text().toInt());
    if (ui->comboBoxBaudRate->currentIndex() >= 0)
        r.setI32(at + offsetof(PTZ_CHANNEL_SERIAL, baudRate), ui->comboBoxBaudRate->currentText().toInt());
    if (ui->comboBoxDataBits->currentIndex() >= 0)
        r.setI32(at + offsetof(PTZ_CHANNEL_SERIAL, dataBits), ui->comboBoxDataBits->currentIndex() + 5);
    if (ui->comboBoxStopBits->currentIndex() >= 0)
        r.setI32(at + offsetof(PTZ_CHANNEL_SERIAL, stopBits), ui->comboBoxStopBits->currentIndex() + 1);
    if (ui->comboBoxPartity->currentIndex() >= 0)
        r.setI32(at + offsetof(PTZ_CHANNEL_SERIAL, parity), ui->comboBoxPartity->currentIndex());
    CConfigPageBase::onSaveConfig();
}

void CPTZConfig::onApply()
{
    onSaveConfig();
}

void CPTZConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}
