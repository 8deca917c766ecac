#include "CTourConfigWidget.h"

CTourConfigWidget::CTourConfigWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TourConfigWidget"));
}
