// The "Default" page (type 40): the groups of settings the device is to put
// back to its factory values; it asks before sending.
#pragma once

#include <QList>

#include "CConfigPageBase.h"

class QCheckBox;
struct RESUME_DEFAULT_INFO;

namespace Ui {
class CResumeDefaultConfig;
}

class CResumeDefaultConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CResumeDefaultConfig(QWidget* parent = nullptr);
    ~CResumeDefaultConfig() override;
    Ui::CResumeDefaultConfig* form() const { return ui; }

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();
    void onStateChangedAllDefault(bool checked);
    void onStateChangedGeneralConfig(int state);
    void onStateChangedEncodeConfig(int state);
    void onStateChangedRecordConfig(int state);
    void onStateChangedNetService(int state);
    void onStateChangedNetCommonConfig(int state);
    void onStateChangedAlarmConfig(int state);
    void onStateChangedCommConfig(int state);
    void onStateChangedUserManager(int state);
    void onStateChangedDisplayConfig(int state);
    void onStateChangedCameraPara(int state);

signals:
    void returnToMainPanel();

private:
    void groupChanged(QCheckBox* box, int state);
    // Asks before anything is reset; true when the record may go.
    bool confirmed();

    Ui::CResumeDefaultConfig* ui;
    RESUME_DEFAULT_INFO* m_resumeInfo = nullptr;
    QList<QPair<QCheckBox*, int>> m_groups;   // box, record byte
};
