/*
 * Stores the window base and supplies do-nothing defaults for the play controls.
 */
#include "CPlaybackRecordBase.h"

CPlaybackRecordBase::CPlaybackRecordBase(int windowBase, QWidget* parent)
    : QWidget(parent)
    , m_windowBase(windowBase)
{
}

// Empty rather than pure virtual, so a subclass may leave controls out.
void CPlaybackRecordBase::onPlayOrPause(int) {}
void CPlaybackRecordBase::StopPlayback(int) {}
void CPlaybackRecordBase::onPlayRecord(int) {}
void CPlaybackRecordBase::onPlaybackFasted(int) {}
void CPlaybackRecordBase::onPlaybackSlowed(int) {}
