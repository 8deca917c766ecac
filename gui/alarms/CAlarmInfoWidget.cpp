#include "CAlarmInfoWidget.h"

CAlarmInfoWidget::CAlarmInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AlarmInfoWidget"));
}
