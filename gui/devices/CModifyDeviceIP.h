// Gives a stored own-protocol device a new IPv4 address, mask and gateway,
// starting from what the last LAN search learnt about it. The change and
// the "Auto GetAddress" query are served by the core asynchronously; the
// dialog owns the one pending record of each until its answer arrives.
#pragma once

#include "KessaClient.h"

#include <QDialog>

#include <memory>

namespace Ui {
class CModifyDeviceIP;
}

class QLineEdit;

class CModifyDeviceIP : public QDialog
{
    Q_OBJECT

public:
    explicit CModifyDeviceIP(QWidget* parent = nullptr);
    ~CModifyDeviceIP() override;

    int setDevice(const QString& serial, const QString& mac);
    Ui::CModifyDeviceIP* form() const { return ui; }
    // Device id of the pending request of each kind, or -1.
    long pendingAutoDevice() const { return m_autoDevice; }
    long pendingModifyDevice() const { return m_modifyDevice; }

    // Reads four dot-separated numbers (a missing one is 0); false when one is missing.
    static bool readQuad(const QString& text, unsigned char out[4]);
    static bool isContiguousMask(const unsigned char mask[4]);
    static bool gatewayInNetwork(const unsigned char address[4], const unsigned char mask[4],
                                 const unsigned char gateway[4]);
    // The address entry of the dialog and of the in-table editor.
    static void makeAddressEntry(QLineEdit* edit);

public slots:
    void onbtnAutoGetAddress();
    void onbtnModifyIPAddress();
    void onbtnClose();
    void onUpdateGetAutoGetAddressInfo(long deviceId, int result);
    void onUpdateModifyDeviceIPResult(long deviceId, int result);

private:
    QString identity() const;
    long storedDeviceId() const;

    Ui::CModifyDeviceIP* ui;
    QString m_serial;
    QString m_mac;
    Kessa_LanDeviceInfo m_lan;
    // The automatic-address record the core writes its answer into (588 bytes;
    // the core puts the host MAC at 552).
    std::unique_ptr<Kessa_ModifyIPInfo> m_answer;
    long m_autoDevice = -1;
    std::unique_ptr<Kessa_ModifyIPInfo> m_request;
    long m_modifyDevice = -1;
};
