// The part of the application state that drives a main window's live
// pages: the tour at start-up and the pages of the preview layout file.
#include "CGlobalData.h"

#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CNorlaMainWidget.h"
#include "CRealPlayWidget.h"
#include "KessaClient.h"

void CGlobalData::autoStartTour(CNorlaMainWidget* window)
{
    if (!window)
        return;
    window->onSelectedFuction(2);
    if (auto* page = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->getWidget(2)))
        page->onTriggerFunction(2);
}

void CGlobalData::loadPreviewXml(const QString& userFolder, CNorlaMainWidget* window)
{
    const QList<QPair<int, int>> pages = loadPreviewXml(userFolder);
    if (!window)
        return;
    for (const auto& page : pages) {
        window->onSelectedFuction(page.first + 2);
        if (auto* live = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::Instance()->getWidget(page.first + 2)))
            live->setWindowMode(page.second);
    }
    // A device whose login ended before the file was read reports no login
    // any more: its windows come back now; the others at their login.
    if (!m_resumePreview)
        return;
    QList<long> devices;
    for (const sWindowPreview& p : std::as_const(m_resume))
        if (!devices.contains(p.deviceId))
            devices.append(p.deviceId);
    for (long id : devices) {
        Kessa_DeviceInfo info;
        Kessa_InitDeviceInfo(&info);
        if (Kessa_Client_GetDeviceInfo(int(id), &info) > 0 && info.LoginHandle > 0)
            CGlobalLogic::Instance()->reconnectDevicePreviews(id);
    }
}
