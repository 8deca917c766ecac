// The "More" page (type 68): firmware upgrade from a file or online, the
// automatic reboot, deletion and upgrade, and the device configuration's
// export to a file and import from one (type 69).
#pragma once

#include <QString>

#include <memory>

#include "CConfigPageBase.h"

struct KESSA_AUTO_MAINTAIN_RECORD;
struct DEVICEIMPORTANDEXPORT_CONFIG;

namespace Ui {
class COtherToolFunctionConfig;
}

class COtherToolFunctionConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit COtherToolFunctionConfig(QWidget* parent = nullptr);
    ~COtherToolFunctionConfig() override;
    Ui::COtherToolFunctionConfig* form() const { return ui; }
    bool exportPending() const { return m_exportPending; }

    // The board whose firmware of 2014-09-26 cannot be upgraded from a file.
    static constexpr const char* kLockedBoard = "KSB-LOCKED-BOARD";
    static constexpr int kMaxUpgradePathBytes = 256;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onNotifyUpdateResult(int type, int result) override;
    void onAutoRebootDayChanged(int index);
    void onAutoDeleteChanged(int index);
    void onDaysAgoChanged(const QString& text);
    void onBtnLocalUpgradeBrowse();
    void onBtnLocalUpgradeUpgrade();
    void onBtnOnlineUpgradeUpgrade();
    void onOK();
    void onBtnImportConfig();
    void onBtnExportConfig();
    void onUpdateExportDeviceConfig(long deviceId, int channel, int type, char* data, int result);
    void onUpdateDeviceImportConfigResult(long deviceId, int channel, int type, int result);

signals:
    void returnToMainPanel();
    void startUpgrade(char* data, int length, int mode);

private:
    bool pathFits(const QString& path);
    void endExport();

    Ui::COtherToolFunctionConfig* ui;
    KESSA_AUTO_MAINTAIN_RECORD* m_record = nullptr;
    // The online record's copy, with a zero byte past its 144 bytes.
    char m_onlineCopy[145] = {};
    std::unique_ptr<DEVICEIMPORTANDEXPORT_CONFIG> m_exchange;
    QString m_exportFolder;
    bool m_exportPending = false;
};
