#include "CSystemConfigWidget.h"

CSystemConfigWidget::CSystemConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SystemConfigWidget"));
}
