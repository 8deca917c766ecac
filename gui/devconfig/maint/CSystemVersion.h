// The version page (firmware, hardware and serial of the device).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CSystemVersion : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CSystemVersion(QWidget* parent = nullptr);
};
