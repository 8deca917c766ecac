// The digital channel status page.
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CDigitalChannelStatusConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CDigitalChannelStatusConfig(QWidget* parent = nullptr);
};
