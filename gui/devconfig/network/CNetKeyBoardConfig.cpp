/*
 * Edits the network keyboard link, offering protocol names that come from the device record
 * itself. onUpdateConfig fills both boxes from the record's lists and selects the name in use;
 * onSaveConfig writes the chosen names back and leaves the lists untouched. A name in use that is
 * missing from its list survives a save, because the box then has no selection and putChosen skips
 * the field.
 */
#include "CNetKeyBoardConfig.h"

#include "KessaConfigRecords.h"
#include "NetConfigFields.h"
#include "ui_CNetKeyBoardConfig.h"

namespace {

// The names of a list the device supplies; a count above 32 is 32.
void fillNames(QComboBox* box, int32_t count, const char (*names)[32], const char* chosen, int chosenWidth)
{
    box->clear();
    // A negative count is taken as 0 and gives an empty box. The bound keeps the loop inside the
    // names array whatever the device reports.
    for (int i = 0; i < qBound(0, int(count), KESSA_KEYBOARD_NAMES); ++i)
        box->addItem(netfields::text(names[i], 32));
    // findText gives -1 when the name is not in the list, which clears the selection.
    box->setCurrentIndex(box->findText(netfields::text(chosen, chosenWidth), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// The chosen name into its field, cut at a character boundary so that the
// zero fits; no selection keeps what the device sent.
void putChosen(QComboBox* box, char* field, int width)
{
    if (box->currentIndex() < 0)
        return;
    QString name = box->currentText();
    // Drops one character at a time from the end until the encoded name and its zero fit. For a
    // 32-byte field, a plain ASCII name of 32 characters loses one.
    while (!netfields::fits(name, width, true))
        name.chop(1);
    netfields::putText(field, width, name);
}

}   // namespace

CNetKeyBoardConfig::CNetKeyBoardConfig(QWidget* parent)
    : CConfigPageBase(parent)
    , ui(new Ui::CNetKeyBoardConfig)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("DeviceConfigWidget_CNetKeyBoardConfig"));
    netfields::setupNumberEdit(ui->lineEditHostPort, 65535);
    // The limit is the largest 32-bit signed value, as onSaveConfig converts the number to int.
    netfields::setupNumberEdit(ui->lineEditAddress, 2147483647u);
    initConfigBuffer(KESSA_CONFIG_NET_KEYBOARD, &m_record, int(sizeof(KESSA_NET_KEYBOARD_CONFIG)));
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &CNetKeyBoardConfig::onStateChanged);
}

CNetKeyBoardConfig::~CNetKeyBoardConfig()
{
    delete ui;
}

void CNetKeyBoardConfig::onStateChanged(int state)
{
    const bool on = state == Qt::Checked;
    ui->comboBoxTransferPro->setEnabled(on);
    ui->comboBoxProtocol->setEnabled(on);
    ui->lineEditHostPort->setEnabled(on);
    ui->lineEditAddress->setEnabled(on);
}

void CNetKeyBoardConfig::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    if (!netfields::forTarget(KESSA_CONFIG_NET_KEYBOARD, type, deviceId, channel))
        return;
    const auto* r = reinterpret_cast<const KESSA_NET_KEYBOARD_CONFIG*>(m_record);
    qDebug("update NetKeyBoardConfig");
    netfields::setControlsEnabled(this, valid != 0);
    ui->checkBox->setChecked(r->enabled != 0);
    ui->lineEditHostPort->setText(QString::number(r->port));
    ui->lineEditAddress->setText(QString::number(r->address));
    fillNames(ui->comboBoxTransferPro, r->transferCount, r->transfers, r->transfer, int(sizeof r->transfer));
    fillNames(ui->comboBoxProtocol, r->protocolCount, r->protocols, r->protocol, int(sizeof r->protocol));
    // Called directly because the check box signals only on a change. Without it, a box that was
    // already off would leave the fields enabled by setControlsEnabled, and data that is not valid
    // could leave them enabled too.
    onStateChanged(r->enabled != 0 && valid ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CNetKeyBoardConfig::onSaveConfig()
{
    if (!isConfigLoaded()) {
        CConfigPageBase::onSaveConfig();
        return;
    }
    auto* r = reinterpret_cast<KESSA_NET_KEYBOARD_CONFIG*>(m_record);
    r->enabled = ui->checkBox->isChecked() ? 1 : 0;
    r->port = int(netfields::number(ui->lineEditHostPort->text()));
    r->address = int(netfields::number(ui->lineEditAddress->text()));
    putChosen(ui->comboBoxTransferPro, r->transfer, int(sizeof r->transfer));
    putChosen(ui->comboBoxProtocol, r->protocol, int(sizeof r->protocol));
    CConfigPageBase::onSaveConfig();
}
