// The video detection window: the tabs of motion, masking and video loss
// (types 47-49). Its tabs are not built yet: each reads its record on every
// show and saves it as read; the window's snapshot relay reaches it.
#pragma once

#include "CConfigPlaceholderPage.h"

class CVideoDetectConfig : public CConfigPlaceholderTabs
{
    Q_OBJECT

public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

signals:
    void catchPicture();
    void updateCapturePic(QString path);
};
