// The account page (users and groups of the device).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CUserManagerConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CUserManagerConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateUserManagerResult(long deviceId, int channel, int type, int result);
    void onUpdateUserManagerInfo(long deviceId, int channel, int type, char* data, int result);
};
