#include "CBatchUpgradeWidget.h"

CBatchUpgradeWidget::CBatchUpgradeWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CBatchUpgradeWidget"));
}

CBatchUpgradeWidget::~CBatchUpgradeWidget() = default;
