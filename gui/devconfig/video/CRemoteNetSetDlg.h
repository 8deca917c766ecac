// The "Net Set" box dialog: a new address, mask and gateway for a device a
// recorder found, with the login the recorder changes it with. It builds the
// 220-byte set record that the remote channel dialog sends; it sends nothing.
#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QToolButton;

class CRemoteNetSetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CRemoteNetSetDlg(QWidget* parent = nullptr);
    ~CRemoteNetSetDlg() override;

    // Set before each run by the remote channel dialog.
    void setFoundRecord(const char* net);   // 144 bytes, or null: no found device
    void setDeviceType(int type) { m_deviceType = type; }
    void setChannel(int channel) { m_channel = channel; }
    void setAddressText(const QString& text) { m_addressText = text; }
    void setMaskGateway(const uint8_t mask[4], const uint8_t gateway[4]);
    void setRecorder(const uint8_t address[4], const uint8_t mask[4], const uint8_t gateway[4]);

    const char* setRecord() const { return m_set; }
    const char* networkRecord() const { return m_net; }
    bool hasFoundRecord() const { return m_found; }
    // Zeroes the login of the set record once it is sent.
    void clearLogin();

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onBtnAuto();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_address = nullptr;
    QLineEdit* m_mask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QToolButton* m_auto = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;

    char m_net[144] = {};
    bool m_found = false;
    int m_deviceType = 3;
    int m_channel = 0;
    QString m_addressText;
    uint8_t m_shownMask[4] = {};
    uint8_t m_shownGateway[4] = {};
    uint8_t m_recorderAddress[4] = {};
    uint8_t m_recorderMask[4] = {};
    uint8_t m_recorderGateway[4] = {};
    char m_set[220] = {};
};
