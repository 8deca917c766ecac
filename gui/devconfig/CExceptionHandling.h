// The abnormality page (storage, IP conflict and network events).
// Its form is not built yet: it reads its record on every show and saves it
// as read.
#pragma once

#include "CConfigPlaceholderPage.h"

class CExceptionHandling : public CConfigPlaceholderPage
{
    Q_OBJECT

public:
    explicit CExceptionHandling(QWidget* parent = nullptr);
};
