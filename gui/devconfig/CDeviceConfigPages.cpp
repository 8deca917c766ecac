/*
 * Maps page numbers to functions that build the pages. Calling a row's function with the window
 * runs make, which creates the page and passes it to the wire overload for its class. Those
 * connections carry requests from page to window and results from window to page. For pages built
 * on CConfigPageBase, the ordinary reading and saving of the record is connected separately, each
 * time the page is shown.
 */
#include "CDeviceConfigPages.h"

#include "CDeviceConfigWidget.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CExceptionHandling.h"
#include "CVideoDetectConfig.h"
#include "cuartconfig.h"

#include "maint/CDiskConfig.h"
#include "maint/COtherToolFunctionConfig.h"
#include "maint/CRecordConfig.h"
#include "maint/CResumeDefaultConfig.h"
#include "maint/CSnapConfig.h"
#include "maint/CSystemConfig.h"
#include "maint/CSystemVersion.h"
#include "maint/CUserManagerConfig.h"
#include "network/CNetworkConfig.h"
#include "video/CCameraParamConfig.h"
#include "video/CChannelModeConfig.h"
#include "video/CDigitalChannelConfig.h"
#include "video/CDigitalChannelStatusConfig.h"
#include "video/CEncodeConfig.h"
#include "video/COutputModeConfig.h"
#include "video/CPTZConfig.h"

namespace {

using W = CDeviceConfigWidget;

// Every page returns to the menu; the overloads below add what a page
// exchanges with the window beyond its record.
template <class Page>
void wireReturn(W* w, Page* page)
{
    // A template because the signal is looked up in the page's own class, so each page type in the
    // table must offer returnToMainPanel or the build fails.
    QObject::connect(page, &Page::returnToMainPanel, w, &W::onReturnMainPanel);
}

// The fallback for page classes without an overload of their own. For the others the compiler
// prefers the plain function, since it matches equally well and is not a template.
template <class Page>
void wire(W* w, Page* page)
{
    wireReturn(w, page);
}

void wire(W* w, CNetworkConfig* page)
{
    wireReturn(w, page);
    // Two requests go out to the window; the four connections after them bring results back.
    QObject::connect(page, &CNetworkConfig::emitSearchWifiDevices, w, &W::onSearchWifiDevices);
    QObject::connect(page, &CNetworkConfig::emitclearPhoneInfoNum, w, &W::onClearPboneInfoNum);
    QObject::connect(w, &W::getSeviceWifiDevices, page, &CNetworkConfig::getSeviceWifiDevices);
    QObject::connect(w, &W::updateNetPMSClearPhoneInfoNum, page, &CNetworkConfig::updateNetPMSClearPhoneInfoNum);
    QObject::connect(w, &W::updateDDNSStatus, page, &CNetworkConfig::updateDDNSStatus);
    QObject::connect(w, &W::updateNetEmailTestResult, page, &CNetworkConfig::updateNetEmailTestResult);
}

void wire(W* w, CEncodeConfig* page)
{
    wireReturn(w, page);
    // The two value requests differ in what triggers them and reach separate window slots. The bit
    // rate and qualified rate come back through the last two connections.
    QObject::connect(page, &CEncodeConfig::getCodeStearmValue, w, &W::ongetCodeStearmValue);
    QObject::connect(page, &CEncodeConfig::getCodeStreamValueByFrameChanged, w,
                     &W::ongetCodeStearmValueByFrameChanged);
    QObject::connect(page, &CEncodeConfig::saveConfig, w, &W::onSaveDeviceConfig);
    QObject::connect(w, &W::updateEncodeBitRateValue, page, &CEncodeConfig::updateEncodeBitRateValue);
    QObject::connect(w, &W::updateQualifiedRate, page, &CEncodeConfig::updateQualifiedRate);
}

void wire(W* w, COutputModeConfig* page)
{
    wireReturn(w, page);
    QObject::connect(page, &COutputModeConfig::capture, w, &W::onCatchPicture);
    // Both saveBuf and saveConfig end in the same window slot, so the window handles them alike.
    // The captured picture comes back through updateCapturePic.
    QObject::connect(page, &COutputModeConfig::saveBuf, w, &W::onSaveDeviceConfig);
    QObject::connect(page, &COutputModeConfig::saveConfig, w, &W::onSaveDeviceConfig);
    QObject::connect(w, &W::updateCapturePic, page, &COutputModeConfig::onUpdateCapturePic);
}

void wire(W* w, CDigitalChannelConfig* page)
{
    wireReturn(w, page);
    // Only results are connected here, all from window to page.
    QObject::connect(w, &W::updateDigRemoteChannelConfig, page, &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    QObject::connect(w, &W::updateDigRemoteChannelSearchDevice, page,
                     &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    QObject::connect(w, &W::updateDigitalChannelModifyDeviceIP, page,
                     &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);
}

void wire(W* w, CVideoDetectConfig* page)
{
    wireReturn(w, page);
    QObject::connect(page, &CVideoDetectConfig::catchPicture, w, &W::onCatchPicture);
    // The output mode page listens to this same signal. A captured picture therefore reaches both
    // pages if both exist, whichever of them asked for it.
    QObject::connect(w, &W::updateCapturePic, page, &CVideoDetectConfig::updateCapturePic);
}

void wire(W* w, CDiskConfig* page)
{
    wireReturn(w, page);
    // Goes to the slot that also serves the read on show, so the page can ask for its record again
    // without being reopened.
    QObject::connect(page, &CDiskConfig::getConfigByRefush, w, &W::onGetDeviceConfig);
    QObject::connect(w, &W::updateSaveOpertionStorageInfoResult, page,
                     &CDiskConfig::onUpdateSaveOpertionStorageInfoResult);
}

void wire(W* w, COtherToolFunctionConfig* page)
{
    wireReturn(w, page);
    // The upgrade request goes out, while the results of exporting and importing a configuration
    // come back.
    QObject::connect(page, &COtherToolFunctionConfig::startUpgrade, w, &W::onStartUpgrade);
    QObject::connect(w, &W::updateDeviceExportConfig, page, &COtherToolFunctionConfig::onUpdateExportDeviceConfig);
    QObject::connect(w, &W::updateDeviceImportConfigResult, page,
                     &COtherToolFunctionConfig::onUpdateDeviceImportConfigResult);
}

void wire(W* w, CUserManagerConfig* page)
{
    wireReturn(w, page);
    QObject::connect(w, &W::updateUserManagerResult, page, &CUserManagerConfig::onUpdateUserManagerResult);
    QObject::connect(w, &W::updateUserManagerInfo, page, &CUserManagerConfig::onUpdateUserManagerInfo);
}

// New wire overloads must stand above this template. The call below finds only those declared
// before it, because the page classes live outside this unnamed namespace; a later overload would
// be passed over silently and the page would get just its return connection.
template <class Page>
QWidget* make(W* w)
{
    // The window is handed over as the parent, so it owns the page and is the ancestor that
    // CConfigPageBase::configWindow finds.
    auto* page = new Page(w);
    wire(w, page);
    return page;
}

}   // namespace

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. It holds only function pointers; no page exists until one is called. Rows are not in
// numeric order, so look a page up by its number and not by position: index 2 holds page 39.
const std::vector<DeviceConfigPageRow>& deviceConfigPageTable()
{
    // One row per page: a page that replaces another changes its row only.
    static const std::vector<DeviceConfigPageRow> rows = {
        {17, true, &make<CNetworkConfig>},
        {18, true, &make<CEncodeConfig>},
        {39, true, &make<COutputModeConfig>},
        {20, true, &make<CCameraParamConfig>},
        {19, true, &make<CPTZConfig>},
        {30, true, &make<CSystemVersion>},
        {21, false, &make<cuartconfig>},
        {29, true, &make<CSystemConfig>},
        {22, true, &make<CExceptionHandling>},
        {23, true, &make<CVideoDetectConfig>},
        {24, true, &make<CAlarmInputConfig>},
        {25, true, &make<CAlarmOutputConfig>},
        {26, true, &make<CDiskConfig>},
        {27, true, &make<CRecordConfig>},
        {28, true, &make<CSnapConfig>},
        {32, true, &make<CUserManagerConfig>},
        {33, true, &make<CResumeDefaultConfig>},
        {34, true, &make<COtherToolFunctionConfig>},
        {36, true, &make<CDigitalChannelConfig>},
        {38, true, &make<CDigitalChannelStatusConfig>},
        {37, true, &make<CChannelModeConfig>},
    };
    return rows;
}
