// Page 43: upgrades the firmware of several ticked devices from one file
// and shows each one's progress and result.
#pragma once

#include <QWidget>

class CBatchUpgradeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CBatchUpgradeWidget(QWidget* parent = nullptr);
    ~CBatchUpgradeWidget() override;
};
