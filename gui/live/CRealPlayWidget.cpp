#include "CRealPlayWidget.h"

#include "CGlobalData.h"
#include "FancyMessageBox.h"

CRealPlayWidget::CRealPlayWidget(int windowBase, QWidget* parent)
    : QWidget(parent)
    , m_windowBase(windowBase)
{
    setObjectName(QStringLiteral("RealPlayWidget"));
}

void CRealPlayWidget::setWindowMode(int panes)
{
    if (panes <= 0)
        return;
    m_windowMode = panes;
    const int index = pageIndex();
    if (index >= 0 && index < CGlobalData::kLivePages)
        CGlobalData::Instance()->setLivePageWindowMode(index, panes);
}

void CRealPlayWidget::onTriggerFunction(int function)
{
    // No tour projects can exist before the tour pages do.
    if (function == 2)
        FancyMessageBox::showMessage(tr("No tour projects"));
}
