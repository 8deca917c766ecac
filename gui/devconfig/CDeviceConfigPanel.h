// The configuration menu: four boxes of function buttons. Binding a device
// and channel makes them the configuration target and fetches the device's
// capability record; the buttons the target cannot use are hidden.
#pragma once

#include "CConfigPageBase.h"

class CButtonPanel;
class QIcon;

class CDeviceConfigPanel : public CConfigPageBase
{
    Q_OBJECT

public:
    explicit CDeviceConfigPanel(QWidget* parent = nullptr);

    int addFunctionButton(int box, const QString& caption, const QString& whatsThis, const QIcon& icon,
                          int functionId, const QString& pictureName);
    void setFunctionHidden(int box, int functionId, bool hidden);
    CButtonPanel* box(int box) const;
    // Whether the button of a function is shown (for the tests and the window).
    bool isFunctionShown(int functionId) const;

public slots:
    void onBindDeviceChannel(long deviceId, int channel);
    void onUpdateConfig(int type, long deviceId, int channel, char* data, int valid) override;
    void onUpdateDeviceUpgradeProgress(long deviceId, long value1, int channel, int value2, int value3, int value4);

signals:
    void functionSelected(int functionId);

protected:
    // A failed capability read names the menu and why: a device of a kind
    // this window cannot configure says so.
    QString getFailedText(int type, int result) const override;

private:
    void setShown(int functionId, bool shown);
    void setBoxesEnabled(bool enabled);

    CButtonPanel* m_boxes[4] = {};
    long m_boundDevice = 0;
    bool m_configurable = true;
    char* m_capability = nullptr;
};
