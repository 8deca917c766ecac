// The alarm input page (local and IPC alarm inputs).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CAlarmInputConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CAlarmInputConfig(QWidget* parent = nullptr);
};
