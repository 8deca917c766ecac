/*
 * Builds three stacked button panels and turns a click in one of them into a single signal with a
 * function id. Buttons are added by group number after construction, and every panel reports to
 * the same slot, so ids have to be distinct across the groups.
 */
#include "CHomeWidget.h"

#include "CButtonPanel.h"
#include "CFuncWidgetManager.h"
#include "Skin.h"

#include <QIcon>
#include <QVBoxLayout>

CHomeWidget::CHomeWidget(QWidget* parent)
    : CDropWidget(parent)
{
    setObjectName(QStringLiteral("HomeWidget"));
    auto* layout = new QVBoxLayout(this);
    const QString titles[3] = {tr("General Functions"), tr("Config Manager"), tr("Extensions")};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new CButtonPanel(this);
        m_panels[i]->setTitle(titles[i]);
        if (i == 0)
            m_panels[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
        layout->addWidget(m_panels[i]);
        m_panels[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(m_panels[i], &CButtonPanel::btnClicked, this, &CHomeWidget::onFuctionSelected);
    }
}

CButtonPanel* CHomeWidget::panel(int group) const
{
    return group >= 0 && group < 3 ? m_panels[group] : nullptr;
}

int CHomeWidget::addFunction(int group, const QString& text, const QString& help, const QString& icon, int id,
                             const QString& iconName)
{
    const QIcon picture(skinPath() + QStringLiteral("/buttons/") + iconName + QStringLiteral("_normal.png"));
    const QList<QSize> sizes = picture.availableSizes(QIcon::Normal, QIcon::Off);
    // The picture's own size sets the button size; 140 x 100 stands in when the skin has no such
    // picture.
    const QSize size = sizes.isEmpty() ? QSize(140, 100) : sizes.first();
    CButtonPanel* target = panel(group);
    if (!target)
        return -1;
    return target->addButton(text, help, icon, id, size.width(), size.height(), iconName);
}

void CHomeWidget::onFuctionSelected(int id)
{
    // Id 1 is replaced before it is passed on: free live page 0 becomes id 2, page 1 becomes id 3.
    // With no manager or no free page it becomes 5.
    if (id == 1) {
        int page = -1;
        if (CFuncWidgetManager* manager = CFuncWidgetManager::existing())
            page = manager->takeFreeLivePage(1);
        id = page == -1 ? 5 : page + 2;
    }
    emit selectedFuction(id);
}
