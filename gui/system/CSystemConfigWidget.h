// The local settings page (function 11): one tab, "Basic Config", holding
// the settings form of this workstation.
#pragma once

#include "CDropWidget.h"

class CSysBaseConfig;
class QTabWidget;

class CSystemConfigWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CSystemConfigWidget(QWidget* parent = nullptr);

    CSysBaseConfig* baseConfig() const { return m_base; }

private:
    QTabWidget* m_tabs = nullptr;
    CSysBaseConfig* m_base = nullptr;
};
