/*
 * Sets up the page widget under a fixed object name.
 */
#include "CUserManageWidget.h"

CUserManageWidget::CUserManageWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("UserManageWidget"));
}
