#include "CAlarmConfigWidget.h"

CAlarmConfigWidget::CAlarmConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AlarmConfigWidget"));
}
