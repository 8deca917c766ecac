// Base of every device configuration page: owns the page's record buffer,
// asks for the record on each show, lets the page fill its widgets when the
// answer comes, sends the buffer on save and turns results into toasts.
// The buffer is written only on the GUI thread (the window copies each
// answer into it), and a record that was not read is never saved.
#pragma once

#include "CLoadingWidget.h"

class QComboBox;
class CDeviceConfigWidget;

class CConfigPageBase : public CLoadingWidget
{
    Q_OBJECT

public:
    explicit CConfigPageBase(QWidget* parent = nullptr);
    ~CConfigPageBase() override;

    void initConfigBuffer(int configType, char** outBuffer, int size);
    static bool comboToChannelMask(char* mask, QComboBox* box);

    int configType() const { return m_configType; }
    char* configBuffer() const { return m_configBuffer; }
    int configSize() const { return m_configSize; }
    // The buffer holds a record read for the current target.
    bool isConfigLoaded() const;

public slots:
    virtual void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid);
    virtual void onSaveConfig();
    virtual void onNotifyUpdateResult(int type, int result);
    virtual void onNotifySavedResult(int type, int result);

signals:
    void getConfig(int configType, char* buffer, int size);
    void saveConfig(int configType, char* buffer, int size);

protected:
    void showEvent(QShowEvent* event) override;
    // The window this page talks to: its ancestor, else the page manager's.
    CDeviceConfigWidget* configWindow() const;
    // The toast of a failed read: the page's name, "Get Config" and the reason.
    virtual QString getFailedText(int type, int result) const;

    int m_configType = 0;
    char* m_configBuffer = nullptr;
    int m_configSize = 0;

private:
    bool m_loaded = false;
    long m_loadedDevice = 0;
    int m_loadedChannel = 0;
};

int swapByteOrder32(int value);
