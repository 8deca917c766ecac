// The camera parameter page (picture, exposure, day and night).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CCameraParamConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CCameraParamConfig(QWidget* parent = nullptr);
};
