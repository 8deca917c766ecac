// A privacy mask rectangle over the overlay page's preview: opaque white,
// moved and resized within the preview, hidden by its close button.
#pragma once

#include "CFramelessWidget.h"

class CRegionalCoverageWidget : public CFramelessWidget
{
    Q_OBJECT

public:
    CRegionalCoverageWidget(int left, int top, int right, int bottom, QWidget* parent);

protected:
    // Opaque white whatever the skin's style sheet gives a plain widget.
    void paintEvent(QPaintEvent* event) override;
};
