// The channel mode page (analog and digital channel split).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CChannelModeConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CChannelModeConfig(QWidget* parent = nullptr);
};
