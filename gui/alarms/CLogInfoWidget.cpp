#include "CLogInfoWidget.h"

CLogInfoWidget::CLogInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LogInfoWidget"));
}
