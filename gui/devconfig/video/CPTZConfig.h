// The PTZ page (protocol and serial settings per channel).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CPTZConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CPTZConfig(QWidget* parent = nullptr);
};
