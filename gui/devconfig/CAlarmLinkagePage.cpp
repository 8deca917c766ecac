/*
 * Passes the alarm linkage slots of a configuration page straight on to the CAlarmLinkageEditor
 * behind m_linkage, arguments unchanged. The page keeps no linkage state beyond its two pointers,
 * so a change to what a slot does belongs in the editor.
 */
#include "CAlarmLinkagePage.h"

#include "CAlarmLinkageEditor.h"

// Both pointers stay null here. The deriving page must set m_linkage before a signal can reach
// these slots, since each slot uses it without a null check.
CAlarmLinkagePage::CAlarmLinkagePage(QWidget* parent)
    : CConfigPageBase(parent)
{
}

CAlarmLinkagePage::~CAlarmLinkagePage() = default;

void CAlarmLinkagePage::onRecordChannelSelected(int index) { m_linkage->onRecordChannelSelected(index); }
void CAlarmLinkagePage::onAlarmOutChannelSelected(int index) { m_linkage->onAlarmOutChannelSelected(index); }
void CAlarmLinkagePage::onSnapshotChannelSelected(int index) { m_linkage->onSnapshotChannelSelected(index); }
void CAlarmLinkagePage::onTourChannelSelected(int index) { m_linkage->onTourChannelSelected(index); }
void CAlarmLinkagePage::onPTZActivitionChannelSelected(int index) { m_linkage->onPTZActivitionChannelSelected(index); }
void CAlarmLinkagePage::onPTZActiveOprSelected(int index) { m_linkage->onPTZActiveOprSelected(index); }
void CAlarmLinkagePage::onRecordEnableStatusChanged(int state) { m_linkage->onRecordEnableStatusChanged(state); }
void CAlarmLinkagePage::onAlarmOutEnableStatusChanged(int state) { m_linkage->onAlarmOutEnableStatusChanged(state); }
void CAlarmLinkagePage::onSnapshotEnableStatusChanged(int state) { m_linkage->onSnapshotEnableStatusChanged(state); }
void CAlarmLinkagePage::onTourEnableStatusChanged(int state) { m_linkage->onTourEnableStatusChanged(state); }
void CAlarmLinkagePage::onPTZActivitionParamEdit(QString text) { m_linkage->onPTZActivitionParamEdit(text); }
// Modal on every page: a reload cannot slip in while it is open.
void CAlarmLinkagePage::onBtnPeriodSetting() { m_linkage->onBtnPeriodSetting(); }
void CAlarmLinkagePage::onGetAlarmPeriod() { m_linkage->onGetAlarmPeriod(); }
