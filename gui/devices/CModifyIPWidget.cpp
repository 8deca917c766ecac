/*
 * Shows the stored address, port, mask and gateway of one row and sends the edited values, with a
 * user name and password, to the facade in one blocking call when OK is clicked. The owner sets
 * row, identity and values first: the identity goes along as the device key, and the row comes
 * back in ipSaved. That signal follows only a positive result, so after a failure the owner keeps
 * its old values.
 */
#include "CModifyIPWidget.h"

#include "ui_CModifyIPWidget.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModifyDeviceIP.h"
#include "DeviceTextChecks.h"
#include "FancyMessageBox.h"

using namespace DeviceTextChecks;

CModifyIPWidget::CModifyIPWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::CModifyIPWidget)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ItemDelegateWidget"));
    for (QLineEdit* e : {ui->lineEditIP, ui->lineEditSubMask, ui->lineEditGateway}) {
        CModifyDeviceIP::makeAddressEntry(e);
        e->setMaxLength(16);
    }
    ui->lineEditUserName->setText(tr(CMainIni::getDefaultUser().toLatin1().constData()));
    connect(ui->toolButtonOK, &QToolButton::clicked, this, &CModifyIPWidget::onSave);
}

CModifyIPWidget::~CModifyIPWidget()
{
    delete ui;
}

void CModifyIPWidget::setValues(const QString& address, int port, const QString& mask, const QString& gateway)
{
    m_oldAddress = address;
    ui->lineEditIP->setText(address);
    ui->lineEditPort->setText(QStringLiteral("%1").arg(port));
    ui->lineEditSubMask->setText(mask);
    ui->lineEditGateway->setText(gateway);
}

void CModifyIPWidget::onSave()
{
    int port = 0;
    if (!parsePort(ui->lineEditPort->text(), &port)) {
        FancyMessageBox::showMessage(portToast());
        return;
    }
    const QString address = ui->lineEditIP->text();
    const QString mask = ui->lineEditSubMask->text();
    const QString gateway = ui->lineEditGateway->text();
    // The byte arrays are named locals because the call below takes raw pointers into them, which
    // must stay valid until it returns.
    const QByteArray key = m_identity.toLocal8Bit();
    const QByteArray a = address.toLocal8Bit();
    const QByteArray m = mask.toLocal8Bit();
    const QByteArray g = gateway.toLocal8Bit();
    const QByteArray u = ui->lineEditUserName->text().toLocal8Bit();
    const QByteArray p = ui->lineEditPassword->text().toLocal8Bit();
    const int result = CGlobalLogic::Instance()->modifyIPWithoutLogin(key.constData(), a.constData(), port,
                                                                      m.constData(), g.constData(), u.constData(),
                                                                      p.constData());
    // Zero counts as failure too. The fields keep what was typed, so the user can correct it and
    // press OK again.
    if (result <= 0) {
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
        return;
    }
    FancyMessageBox::showMessage(tr("Success!"));
    emit ipSaved(m_row, address, port, mask, gateway);
}
