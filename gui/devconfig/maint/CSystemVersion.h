// The read-only "Version Info" page (type 1): versions, build and running
// time, channel counts, cloud id and NAT state; for a device added by UUID
// its model rows and the UUID as a QR code.
#pragma once

#include <memory>

#include "CConfigPageBase.h"

class CQrEncoder;
struct SYSTEM_VIRSION_INFO;

namespace Ui {
class CSystemVersion;
}

class CSystemVersion : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CSystemVersion(QWidget* parent = nullptr);
    ~CSystemVersion() override;
    Ui::CSystemVersion* form() const { return ui; }
    // Modules per side of the last drawing (0: none drawn).
    int qrSymbolSize() const { return m_qrSize; }

    static constexpr int kQrImageBytes = 120000;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;

signals:
    void returnToMainPanel();

private:
    void showLayout(bool uuidLayout);
    void drawQrCode(const char* uuid, int size);

    Ui::CSystemVersion* ui;
    SYSTEM_VIRSION_INFO* m_versionInfo = nullptr;
    std::unique_ptr<CQrEncoder> m_encoder;
    std::unique_ptr<unsigned char[]> m_qrImage;
    int m_qrSize = 0;
};
