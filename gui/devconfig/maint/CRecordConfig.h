// The record page (record plan per channel).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CRecordConfig : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CRecordConfig(QWidget* parent = nullptr);
};
