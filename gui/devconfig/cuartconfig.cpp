/*
 * Edits the serial port record of the current device. Each combo item carries the record's own
 * value as data, so loading is a search by data and saving copies the data of the chosen item
 * back. A device value that is not in a list shows as an empty combo and survives a save
 * unchanged.
 */
#include "cuartconfig.h"

#include <QComboBox>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"
#include "ui_cuartconfig.h"

namespace {

const int kBaudRates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Selects the item whose data is value; none when no item has it.
void selectData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(box->findData(value));
}

}   // namespace

cuartconfig::cuartconfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::cuartconfig)
{
    ui->setupUi(this);
    char* buffer = nullptr;
    initConfigBuffer(KESSA_CONFIG_UART, &buffer, int(sizeof(UART_CONFIG_INFO)));
    // A typed view of the buffer from the base call; loading and saving both go through it, and
    // the destructor leaves it alone.
    m_record = reinterpret_cast<UART_CONFIG_INFO*>(buffer);

    // Items show translated texts and carry the record's values as data.
    for (const char* use : {"None", "GPS", "General", "Ranging", "Transparent"})
        ui->comboBoxFunction->addItem(tr(use), QString::fromLatin1(use));
    // The item data is the plain number whatever the text becomes, so a translated label cannot
    // disturb the lookup.
    for (int rate : kBaudRates)
        ui->comboBoxBaudRate->addItem(rate == 2400 ? tr("2400") : QString::number(rate), rate);
    for (int bits = 5; bits <= 8; ++bits)
        ui->comboBoxDataBits->addItem(QString::number(bits), bits);
    for (int bits = 1; bits <= 2; ++bits)
        ui->comboBoxStopBits->addItem(QString::number(bits), bits);
    // The position in the list is the stored value: None 0, Odd 1, Even 2, Mark 3, Space 4.
    // Reordering the names would change what is written to the device.
    int parity = 0;
    for (const char* name : {"None", "Odd", "Even", "Mark", "Space"})
        ui->comboBoxPartity->addItem(tr(name), parity++);

    ui->toolButtonApply->setObjectName(QStringLiteral("CommonToolButton"));
    ui->toolButtonOK->setObjectName(QStringLiteral("CommonToolButton"));
    ui->toolButtonCancel->setObjectName(QStringLiteral("CommonToolButton"));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &cuartconfig::onOK);
    connect(ui->toolButtonApply, &QToolButton::clicked, this, &cuartconfig::onApply);
    connect(ui->toolButtonCancel, &QToolButton::clicked, this, &cuartconfig::returnToMainPanel);
}

cuartconfig::~cuartconfig()
{
    delete ui;
}

void cuartconfig::setChildWidgetsEnabled(bool enabled)
{
    // Cancel stays usable so that the operator can leave after a failed read, and the base class's
    // overlay is left out as well.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        if (w != ui->toolButtonCancel && w != overlay())
            w->setEnabled(enabled);
}

void cuartconfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (type != KESSA_CONFIG_UART || deviceId != DeviceConfigTarget::deviceId ||
        channel != DeviceConfigTarget::channel)
        return;
    qDebug("update UartConfig");
    setChildWidgetsEnabled(valid != 0);
    // A failed answer leaves the selections as they were.
    if (valid) {
        // The field may fill all its bytes without a terminator. The zeroed array supplies one, so
        // it must stay at least one byte longer than the field.
        char use[33] = {};
        std::memcpy(use, m_record->function, sizeof m_record->function);
        selectData(ui->comboBoxFunction, QString::fromLocal8Bit(use));
        // A rate of 14400, for example, is not in the list: the combo goes empty, and onSaveConfig
        // then skips it and keeps 14400 in the record.
        selectData(ui->comboBoxBaudRate, m_record->baudRate);
        selectData(ui->comboBoxPartity, m_record->parity);
        selectData(ui->comboBoxDataBits, m_record->dataBits);
        selectData(ui->comboBoxStopBits, m_record->stopBits);
    }
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void cuartconfig::onSaveConfig()
{
    // Before a record has been loaded, only the base call below runs and the buffer stays
    // untouched.
    if (isConfigLoaded()) {
        // An empty choice writes back the value the device sent.
        if (ui->comboBoxFunction->currentIndex() >= 0) {
            const QByteArray use = ui->comboBoxFunction->currentData().toString().toLocal8Bit();
            // Cleared first, because a shorter text would keep the tail of the old one: "GPS" over
            // "Transparent" would read "GPSnsparent". Copying at most the size less one keeps the
            // last byte zero.
            std::memset(m_record->function, 0, sizeof m_record->function);
            std::memcpy(m_record->function, use.constData(),
                        size_t(std::min<qsizetype>(use.size(), qsizetype(sizeof m_record->function) - 1)));
        }
        if (ui->comboBoxBaudRate->currentIndex() >= 0)
            m_record->baudRate = ui->comboBoxBaudRate->currentData().toInt();
        if (ui->comboBoxDataBits->currentIndex() >= 0)
            m_record->dataBits = ui->comboBoxDataBits->currentData().toInt();
        if (ui->comboBoxStopBits->currentIndex() >= 0)
            m_record->stopBits = ui->comboBoxStopBits->currentData().toInt();
        if (ui->comboBoxPartity->currentIndex() >= 0)
            m_record->parity = ui->comboBoxPartity->currentData().toInt();
    }
    CConfigPageBase::onSaveConfig();
}

void cuartconfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

void cuartconfig::onApply()
{
    onSaveConfig();
}
