// The snapshot page (snapshot plan per channel).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CSnapConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CSnapConfig(QWidget* parent = nullptr);
};
