// The "Email" tab: the device's mail sending and a test mail with the values
// on screen (types 5 and 6).
#pragma once

#include "CConfigPageBase.h"

#include <deque>
#include <vector>

namespace Ui {
class CNetEmailConfig;
}

class CNetEmailConfig : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CNetEmailConfig(QWidget* parent = nullptr);
    ~CNetEmailConfig() override;

public slots:
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onbtnTest();
    void onUpdateNetEmailTestResult(long deviceId, int channel, int result);

private:
    bool writeForm();
    void setDependentsEnabled(bool on);

    Ui::CNetEmailConfig* ui;
    char* m_record = nullptr;
    long m_deviceId = 0;
    int m_channel = 0;
    // Test records the core reads until it answers.
    std::deque<std::vector<char>> m_tests;
};
