// The page that puts parts of the device back to their defaults.
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CResumeDefaultConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CResumeDefaultConfig(QWidget* parent = nullptr);
};
