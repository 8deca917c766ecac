/*
 * Fills the page with the account card row and keeps no account logic of its own.
 */
#include "CUserManageWidget.h"

#include "CUserListWidget.h"

#include <QStackedLayout>

CUserManageWidget::CUserManageWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_UserManageWidget"));
    auto* stack = new QStackedLayout(this);
    // Owned by the page through Qt parenting, so no destructor has to delete it.
    m_list = new CUserListWidget(this);
    stack->addWidget(m_list);
}
