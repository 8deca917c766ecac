/*
 * Fills the page with a tab widget inside fixed margins and puts one CSysBaseConfig in its single
 * tab; Qt's parent chain owns them all, so nothing is deleted by hand.
 */
#include "CSystemConfigWidget.h"

#include "CSysBaseConfig.h"

#include <QGridLayout>
#include <QTabWidget>

CSystemConfigWidget::CSystemConfigWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("SystemConfigWidget"));
    setStyleSheet(QStringLiteral("#SystemConfigWidget{background:transparent;}"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_base = new CSysBaseConfig(m_tabs);
    m_tabs->addTab(m_base, tr("Basic Config"));
    grid->addWidget(m_tabs, 0, 0);
}
