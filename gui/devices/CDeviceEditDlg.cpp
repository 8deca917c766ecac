/*
 * One form serves both adding and editing, and m_deviceId decides which: loadData() fills the
 * fields for it and onSaveDeviceInfo() checks them and calls addDevice or editDevice. Only the
 * rows of the current login kind are shown, where 0 is an address or host name, 2 a cloud serial,
 * 4 a UUID and 5 an IPv6 address. The hidden fields still hold text, and the save reads some of
 * it. setDeviceId() only stores the id, so the dialog has to be shown, or loadData() called,
 * before the fields match it.
 */
#include "CDeviceEditDlg.h"

#include "ui_CEditDeviceDlg.h"

#include "CBoxDialogFrame.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"

#include <QKeyEvent>
#include <QListView>
#include <QRegularExpressionValidator>

#include <cstring>
#include <vector>

using namespace DeviceTextChecks;

CDeviceEditDlg::CDeviceEditDlg(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::CEditDeviceDlg)
{
    CBoxDialogFrame::install(this);
    setObjectName(QStringLiteral("BoxDialog_CDeviceEditDlg"));
    // The title band is painted straight on the dialog, not in a widget, so the top margin has to
    // keep the form below it. The margin is fixed while the band height comes from CMainIni: look
    // at both when changing either.
    setContentsMargins(6, 38, 6, 6);
    ui->setupUi(this);
    m_deviceId = -1;

    // Limits typing to hex digits. The validator does not act on text set by code, and the length
    // is left to the check in onSaveDeviceInfo().
    ui->CloudID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]+$")), ui->CloudID));

    const QString cloudName = CMainIni::getDefaultCloudName();
    // Code goes by the item data, not the position, except at the end of loadData(), which selects
    // index 1 and counts on the cloud item being second. Kind 4 has no item here; see
    // m_unlistedKind.
    ui->LoginType->addItem(tr("IP/Domain"), 0);
    ui->LoginType->addItem(cloudName, 2);
    ui->LoginType->addItem(tr("IPV6"), 5);
    setRow(ui->labelCloudID, ui->CloudID, false);
    setRow(ui->labelUUID, ui->lineEditUUID, false);
    setRow(ui->labelIPV6Address, ui->lineEditIPV6Address, false);
    ui->labelCloudID->setText(cloudName);

    for (QPushButton* b : {ui->SaveAndContinueBtn, ui->AcceptBtn, ui->CancelBtn})
        b->setObjectName(QStringLiteral("CommonToolButton"));
    ui->SaveAndContinueBtn->setMinimumSize(130, 33);
    ui->SaveAndContinueBtn->adjustSize();

    const int cap = CGlobalLogic::Instance()->getVendorCap();
    const struct {
        int bit;
        QString text;
        int vendor;
    } vendors[] = {{0, CMainIni::getDefaultVendor(), 0}, {2, tr("HK"), 2},    {3, tr("DH"), 3},
                   {1, tr("Onvif"), 1},                  {5, tr("JC"), 5},    {6, tr("iCatch"), 6}};
    // The table order is the display order, and a vendor appears only if its bit is set in the
    // capability mask. A mask of 5 (bits 0 and 2) gives the default vendor and HK. With one entry
    // or none there is nothing to choose, so the row is hidden.
    for (const auto& v : vendors) {
        if (cap & (1 << v.bit))
            ui->comboBoxVendor->addItem(v.text, v.vendor);
    }
    ui->comboBoxVendor->setCurrentIndex(0);
    if (ui->comboBoxVendor->count() <= 1)
        setRow(ui->labelVendor, ui->comboBoxVendor, false);

    connect(ui->AcceptBtn, &QPushButton::clicked, this, &CDeviceEditDlg::onAccept);
    connect(ui->SaveAndContinueBtn, &QPushButton::clicked, this, &CDeviceEditDlg::onSaveDeviceInfo);
    connect(ui->CancelBtn, &QPushButton::clicked, this, &CDeviceEditDlg::onCancel);
    connect(ui->LoginType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CDeviceEditDlg::onSelectedLoginType);
    // textEdited fires for typing only, so the setText calls in loadData() do not copy an address
    // into the name. The name field uses textChanged instead, so that names set by code reach
    // m_lastName too.
    for (QLineEdit* e : {ui->IPorDomain, ui->CloudID, ui->lineEditUUID, ui->lineEditIPV6Address})
        connect(e, &QLineEdit::textEdited, this, &CDeviceEditDlg::onAddrChanged);
    connect(ui->DeviceName, &QLineEdit::textChanged, this, &CDeviceEditDlg::onDeviceNameChanged);
    loadData();
}

CDeviceEditDlg::~CDeviceEditDlg()
{
    delete ui;
}

void CDeviceEditDlg::setRow(QWidget* label, QWidget* field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

void CDeviceEditDlg::showRowsOf(int kind)
{
    setRow(ui->labelAddr, ui->IPorDomain, kind == 0);
    setRow(ui->labelPort, ui->Port, kind == 0);
    setRow(ui->labelCloudID, ui->CloudID, kind == 2);
    if (kind == 2)
        ui->labelCloudID->setText(CMainIni::getDefaultCloudName());
    setRow(ui->labelUUID, ui->lineEditUUID, kind == 4);
    setRow(ui->labelIPV6Address, ui->lineEditIPV6Address, kind == 5);
}

// A kind without an item, such as 4, leaves the box as it is. Selecting the index that is already
// current emits no signal either, which is why loadData() calls showRowsOf() itself after this.
void CDeviceEditDlg::selectLoginType(int kind)
{
    const int index = ui->LoginType->findData(kind);
    if (index >= 0)
        ui->LoginType->setCurrentIndex(index);
}

int CDeviceEditDlg::selectedLoginKind() const
{
    return m_unlistedKind >= 0 ? m_unlistedKind : ui->LoginType->currentData().toInt();
}

// Runs for changes made by code as well as by the operator. Any valid change ends the override in
// m_unlistedKind, so loadData() must set that field after it has selected the type.
void CDeviceEditDlg::onSelectedLoginType(int index)
{
    if (index < 0 || index >= ui->LoginType->count())
        return;
    m_unlistedKind = -1;
    const int kind = ui->LoginType->itemData(index).toInt();
    if (kind == 0 || kind == 2 || kind == 4 || kind == 5)
        showRowsOf(kind);
}

void CDeviceEditDlg::loadData()
{
    m_unlistedKind = -1;
    CGlobalLogic* logic = CGlobalLogic::Instance();
    ui->Group->clear();
    std::vector<Kessa_DeviceGroupInfo> groups(128);
    std::memset(groups.data(), 0, groups.size() * sizeof(Kessa_DeviceGroupInfo));
    int count = 128;
    const int read = logic->getGroupList(groups.data(), &count);
    int longest = 0;
    // A failed read counts as no groups, and the returned count is held within the 128 entries of
    // the buffer.
    const int n = read < 0 ? 0 : qBound(0, count, 128);
    for (int i = 0; i < n; ++i) {
        const Kessa_DeviceGroupInfo& g = groups[size_t(i)];
        const QByteArray raw(g.Name, int(strnlen(g.Name, sizeof g.Name)));
        // Group 0 has its name run through tr(), while the names of other groups are shown as
        // stored.
        const QString name = g.ID == 0 ? tr(raw.constData()) : QString::fromLocal8Bit(raw);
        ui->Group->addItem(QIcon(), name, g.ID);
        longest = qMax(longest, int(raw.size()));
    }
    int width = 250;
    // The popup width grows in steps with the longest name, counted in bytes of the local
    // encoding: 25 bytes stay at 250 pixels, 40 bytes give 450 and 60 bytes give 650.
    if (n > 0 && longest > 25)
        width = longest <= 35 ? 350 : longest <= 45 ? 450 : longest <= 55 ? 550 : 650;
    ui->Group->view()->setFixedWidth(width);

    Kessa_UserInfo user;
    // Zeroed first so that AccountKind reads 0, the unrestricted case below, if the call fills
    // nothing in.
    std::memset(&user, 0, sizeof user);
    logic->getLoginedUser(&user);

    // Adding starts from the configured port, user and password with the other text fields empty.
    // The vendor box is only enabled, not reset, so a series of adds keeps the chosen vendor.
    if (m_deviceId == -1) {
        setWindowTitle(tr("Add Device"));
        ui->SaveAndContinueBtn->show();
        selectLoginType(0);
        ui->Port->setText(CMainIni::getDefaultPort());
        ui->UserName->setText(CMainIni::getDefaultUser());
        ui->Password->setText(CMainIni::getDefaultPassword());
        for (QLineEdit* e : {ui->DeviceName, ui->IPorDomain, ui->CloudID, ui->lineEditUUID, ui->lineEditIPV6Address})
            e->clear();
        ui->Group->setCurrentIndex(0);
        ui->comboBoxVendor->setEnabled(true);
        ui->LoginType->setEnabled(true);
        ui->Group->setEnabled(true);
        ui->CloudID->setEnabled(true);
        m_lastName.clear();
        showRowsOf(0);
    } else {
        ui->comboBoxVendor->setEnabled(false);
        setWindowTitle(tr("Edit Device"));
        ui->SaveAndContinueBtn->hide();
        Kessa_DeviceInfo d;
        Kessa_InitDeviceInfo(&d);
        if (logic->getDeviceInfo(m_deviceId, &d) <= 0) {
            FancyMessageBox::showMessage(tr("Read Device Info Error!"));
        } else {
            const int vendorIndex = ui->comboBoxVendor->findData(d.Vendor);
            if (vendorIndex >= 0)
                ui->comboBoxVendor->setCurrentIndex(vendorIndex);
            auto text = [](const char* field, size_t size) {
                return QString::fromLocal8Bit(field, qsizetype(strnlen(field, size)));
            };
            auto fill = [&] {
                ui->Port->setText(QString::number(d.Port));
                ui->UserName->setText(text(d.UserName, sizeof d.UserName));
                ui->Password->setText(text(d.Password, sizeof d.Password));
                ui->DeviceName->setText(text(d.Name, sizeof d.Name));
                ui->CloudID->setText(text(d.CloudID, sizeof d.CloudID));
            };
            bool known = true;
            switch (d.LoginType) {
            // -1 is shown like an address login. Devices added from the LAN table with an IPv4
            // address are passed to addDevice with this kind, and the save keeps it.
            case -1:
            case 0:
                selectLoginType(0);
                fill();
                ui->IPorDomain->setText(text(d.Address, sizeof d.Address));
                showRowsOf(0);
                break;
            case 2:
                selectLoginType(2);
                fill();
                // The address row is hidden for this kind, but the field is filled all the same
                // because the save writes its text back into the record.
                ui->IPorDomain->setText(text(d.Address, sizeof d.Address));
                showRowsOf(2);
                break;
            case 4:
                selectLoginType(4);
                fill();
                ui->IPorDomain->setText(text(d.Address, sizeof d.Address));
                // A UUID is stored in the CloudID field of the record, so both edits receive the
                // same text here.
                ui->lineEditUUID->setText(text(d.CloudID, sizeof d.CloudID));
                showRowsOf(4);
                m_unlistedKind = 4;
                break;
            case 5:
                selectLoginType(5);
                fill();
                ui->lineEditIPV6Address->setText(text(d.Address, sizeof d.Address));
                showRowsOf(5);
                // Has to follow showRowsOf(5), which hides the port row.
                setRow(ui->labelPort, ui->Port, true);
                break;
            default:
                ui->LoginType->setCurrentIndex(0);
                known = false;
                break;
            }
            // This is the name the field falls back to when a forbidden character is entered.
            if (known)
                m_lastName = text(d.Name, sizeof d.Name);
            ui->LoginType->setEnabled(Kessa_IsZephVendor(d.Vendor));
            const int groupIndex = ui->Group->findData(d.GroupID);
            if (groupIndex >= 0)
                ui->Group->setCurrentIndex(groupIndex);
            ui->Group->setEnabled(true);
            ui->CloudID->setEnabled(true);
        }
    }
    // Must come last, since both branches above enable these controls. An account of kind 1 is
    // held to the cloud login and cannot choose a group. The serial stays editable while adding,
    // because it has to be typed in, and is locked for a stored device.
    if (user.AccountKind == 1) {
        ui->Group->setEnabled(false);
        ui->LoginType->setCurrentIndex(1);
        ui->LoginType->setEnabled(false);
        if (m_deviceId != -1)
            ui->CloudID->setEnabled(false);
    }
}

// Checks the fields one after another and stops at the first failure with a message, so nothing
// reaches the core until all checks have passed. The result tells onAccept() and keyPressEvent()
// whether the dialog may close; SaveAndContinueBtn calls it directly and leaves the dialog open.
bool CDeviceEditDlg::onSaveDeviceInfo()
{
    const int kind = selectedLoginKind();
    const int group = ui->Group->currentData().toInt();
    QString address = ui->IPorDomain->text();
    const QString portText = ui->Port->text();
    const QString name = ui->DeviceName->text();
    const QString cloud = ui->CloudID->text();
    const QString password = ui->Password->text();
    const QString uuid = ui->lineEditUUID->text();
    const QString ipv6 = ui->lineEditIPV6Address->text();
    const QString user = ui->UserName->text();
    QString idText;

    if (name.isEmpty()) {
        FancyMessageBox::showMessage(tr("Device name is Empty!"));
        return false;
    }
    // The limit counts bytes, not characters: 63 pass and 64 are refused, so a name in a
    // multi-byte encoding reaches it with fewer characters.
    if (localBytes(name) >= 64) {
        FancyMessageBox::showMessage(lengthToast(tr("Device name"), 64));
        return false;
    }
    if (hasForbiddenNameChar(name)) {
        FancyMessageBox::showMessage(forbiddenNameToast());
        return false;
    }
    switch (kind) {
    case 2:
        if (cloud.size() != 10 && cloud.size() != 12 && cloud.size() != 16) {
            FancyMessageBox::showMessage(tr("Wrong serial format!"));
            return false;
        }
        // Serial 0123456789 goes to addDevice as 0123456789_000000000000. Only the add path uses
        // idText; an edit writes the field text itself.
        idText = QStringLiteral("%1_000000000000").arg(cloud);
        break;
    case 4:
        if (uuid.isEmpty()) {
            FancyMessageBox::showMessage(tr("Input UUID!"));
            return false;
        }
        if (localBytes(uuid) >= 64) {
            FancyMessageBox::showMessage(lengthToast(tr("UID"), 64));
            return false;
        }
        idText = uuid;
        break;
    case 5:
        if (ipv6.isEmpty()) {
            FancyMessageBox::showMessage(tr("Input ipv6 address!"));
            return false;
        }
        if (localBytes(ipv6) >= 64) {
            FancyMessageBox::showMessage(lengthToast(tr("IPV6 Address"), 64));
            return false;
        }
        // From here on the IPv6 text takes the place of the host field, so the add and edit paths
        // need no case of their own for it.
        address = ipv6;
        break;
    case 0:
        if (address.isEmpty()) {
            FancyMessageBox::showMessage(tr("Input IP or Domain!"));
            return false;
        }
        if (localBytes(address) >= 64) {
            FancyMessageBox::showMessage(lengthToast(tr("IP/Domain"), 64));
            return false;
        }
        if (!isAddressOrHostName(address)) {
            FancyMessageBox::showMessage(tr("Input IP or Domain!"));
            return false;
        }
        break;
    default:
        break;
    }
    int port = 0;
    if (kind == 0 || kind == 5) {
        if (!parsePort(portText, &port)) {
            FancyMessageBox::showMessage(portToast());
            return false;
        }
    } else {
        // Kinds 2 and 4 hide the port row, so a complaint about the port would point at a field
        // the operator cannot see. toInt() gives 0 for text that is no number.
        port = portText.toInt();
    }
    if (user.isEmpty()) {
        FancyMessageBox::showMessage(tr("User name is Empty!"));
        return false;
    }
    if (localBytes(user) >= 64) {
        FancyMessageBox::showMessage(lengthToast(tr("User name"), 64));
        return false;
    }
    if (localBytes(password) >= 64) {
        FancyMessageBox::showMessage(lengthToast(tr("Password"), 64));
        return false;
    }

    CGlobalLogic* logic = CGlobalLogic::Instance();
    // For addDevice only a result above 0 is success. -100 ends the save without a message here,
    // -12 and -13 are reported as an existing device, and other codes go through errorString().
    if (m_deviceId <= 0) {
        const int result = logic->addDevice(group, kind, address, port, idText, user, password, name,
                                            ui->comboBoxVendor->currentData().toInt());
        if (result == -100)
            return false;
        if (result <= 0) {
            if (result == -12 || result == -13)
                FancyMessageBox::showMessage(tr("Device is exist!"));
            else
                FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
            return false;
        }
        // The id is still the one for adding, so this empties the form for the next device.
        loadData();
        return true;
    }

    // The stored record is read first and only the edited fields are replaced, so that what the
    // form does not show, such as the MAC, goes back unchanged.
    Kessa_DeviceInfo d;
    Kessa_InitDeviceInfo(&d);
    if (logic->getDeviceInfo(m_deviceId, &d) <= 0) {
        FancyMessageBox::showMessage(CGlobalLogic::errorString(-2));
        return false;
    }
    copyField(d.UserName, sizeof d.UserName, user);
    copyField(d.Password, sizeof d.Password, password);
    copyField(d.Name, sizeof d.Name, name);
    copyField(d.Address, sizeof d.Address, address);
    // A record of kind -1 keeps that kind whatever the box says. None of the branches below then
    // applies: its address comes from the copy above and its CloudID stays as stored.
    if (d.LoginType != -1)
        d.LoginType = kind;
    const int effective = d.LoginType;
    if (effective == 0 || effective == 5) {
        copyField(d.Address, sizeof d.Address, address);
        copyField(d.CloudID, sizeof d.CloudID, cloud);
    } else if (effective == 2) {
        copyField(d.CloudID, sizeof d.CloudID, cloud);
    } else if (effective == 4) {
        copyField(d.CloudID, sizeof d.CloudID, uuid);
    }
    d.Port = port;
    d.GroupID = group;
    const int result = logic->editDevice(m_deviceId, &d);
    if (result == -100)
        return false;
    // Unlike addDevice, editDevice counts 0 as success, and here it is -1 that means the device
    // exists already.
    if (result < 0) {
        FancyMessageBox::showMessage(result == -1 ? tr("Device is exist!") : CGlobalLogic::errorString(result));
        return false;
    }
    loadData();
    return true;
}

void CDeviceEditDlg::onAccept()
{
    if (onSaveDeviceInfo())
        accept();
}

void CDeviceEditDlg::onCancel()
{
    close();
}

void CDeviceEditDlg::showEvent(QShowEvent* event)
{
    loadData();
    QDialog::showEvent(event);
}

// The event is not passed to QDialog, whose own handling would press the default button on Enter
// and close the dialog on Escape.
void CDeviceEditDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onSaveDeviceInfo())
            accept();
    }
    // Every other key, Escape included, stays in the dialog.
}

// Typing a forbidden character after "cam" brings back "cam". The setText here triggers this slot
// a second time; the restored name passes the check then and is stored again, which ends the
// recursion.
void CDeviceEditDlg::onDeviceNameChanged(const QString& text)
{
    if (hasForbiddenNameChar(text)) {
        FancyMessageBox::showMessage(forbiddenNameToast());
        ui->DeviceName->setText(m_lastName);
        return;
    }
    m_lastName = text;
}

void CDeviceEditDlg::onAddrChanged(const QString& text)
{
    const QString name = ui->DeviceName->text();
    const QByteArray nameBytes = name.toLocal8Bit();
    const QByteArray textBytes = text.toLocal8Bit();
    if (name.trimmed().size() < text.size() && textBytes.startsWith(nameBytes))
        ui->DeviceName->setText(text);
}

void CDeviceEditDlg::onCloudIDChanged(const QString& text)
{
    onAddrChanged(text);
}
