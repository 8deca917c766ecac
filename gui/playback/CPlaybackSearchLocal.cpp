/*
 * Turns a search click into local record queries by a round trip through the channel tree.
 * onSearch asks the tree with getSelectedChannels, the tree answers with channelSelected, and
 * onGetedSearchedChannel adds the form's times and type and passes each answer on as queryRecord.
 */
#include "CPlaybackSearchLocal.h"

#include "CDeviceTreeWidget.h"
#include "CPlaybackSearchDevice.h"
#include "DeviceTreeDefs.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QToolButton>

CPlaybackSearchLocal::CPlaybackSearchLocal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaybackSearchLocal"));
    m_tree = new CDeviceTreeWidget(this, TreePlaybackLocal);
    m_tree->setMinimumWidth(220);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const PlaybackSearch::Form form = PlaybackSearch::buildForm(this, m_tree, 2);
    m_type = form.type;
    m_begin = form.begin;
    m_end = form.end;
    m_search = form.search;

    connect(m_search, &QToolButton::clicked, this, &CPlaybackSearchLocal::onSearch);
    connect(this, &CPlaybackSearchLocal::getSelectedChannels, m_tree, &CDeviceTreeWidget::onGetSelectedChannels);
    connect(m_tree, &CDeviceTreeWidget::channelSelected, this, &CPlaybackSearchLocal::onGetedSearchedChannel);
    connect(m_tree, &CDeviceTreeWidget::noticeHasSelectedChannels, this,
            &CPlaybackSearchLocal::noticeHasSelectedChannels);
}

void CPlaybackSearchLocal::onSearch()
{
    if (!PlaybackSearch::checkSpan(m_begin, m_end, m_mode))
        return;
    // The page stops playback and empties its panels on this signal, so it must come before the
    // tree is asked; the other way round the fresh results would be wiped.
    emit preSearchRecord();
    emit getSelectedChannels();
}

void CPlaybackSearchLocal::onGetedSearchedChannel(long deviceId, int channel)
{
    emit queryRecord(deviceId, channel, m_begin->dateTime(), m_end->dateTime(), m_type->currentData().toInt());
}

void CPlaybackSearchLocal::onChangeRecordPannelType(int mode)
{
    m_mode = mode;
    if (mode == 1)
        PlaybackSearch::endToBeginDay(m_begin, m_end);
}
