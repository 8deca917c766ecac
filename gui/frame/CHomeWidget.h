// The home page of a main window: three titled groups of function buttons
// ("General Functions", "Config Manager", "Extensions"). A button asks the
// window for its function's page; "Monitor" stands for the first free live
// page.
#pragma once

#include "CDropWidget.h"

class CButtonPanel;

class CHomeWidget : public CDropWidget
{
    Q_OBJECT

public:
    explicit CHomeWidget(QWidget* parent = nullptr);

    // -1 for a group other than 0, 1 and 2.
    int addFunction(int group, const QString& text, const QString& help, const QString& icon, int id,
                    const QString& iconName);
    CButtonPanel* panel(int group) const;

public slots:
    void onFuctionSelected(int id);

signals:
    void selectedFuction(int id);

private:
    CButtonPanel* m_panels[3] = {nullptr, nullptr, nullptr};
};
