#include "CDecCofingPanel.h"

CDecCofingPanel::CDecCofingPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DecCofingPanel"));
}
