// The general system page (time, language, video standard).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CSystemConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CSystemConfig(QWidget* parent = nullptr);
};
