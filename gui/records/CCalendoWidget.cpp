#include "CCalendoWidget.h"

CCalendoWidget::CCalendoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CalendoWidget"));
}
