#include "CPlaybackSearchLocal.h"

#include "CDeviceTreeWidget.h"
#include "CPlaybackSearchDevice.h"
#include "DeviceTreeDefs.h"
#include "PlaybackTypes.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

CPlaybackSearchLocal::CPlaybackSearchLocal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlaybackSearchLocal"));
    m_tree = new CDeviceTreeWidget(this, TreePlaybackLocal);
    m_tree->setMinimumWidth(220);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_type = new QComboBox(this);
    PlaybackTypes::fillRecordTypes(m_type);
    m_begin = new QDateTimeEdit(this);
    m_end = new QDateTimeEdit(this);
    PlaybackSearch::setupEditors(m_begin, m_end);
    m_search = new QToolButton(this);
    m_search->setText(tr("Search"));
    m_search->setObjectName(QStringLiteral("CommonToolButton"));
    m_search->setFixedHeight(30);
    m_search->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tree, 0, 0, 1, 3);
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFixedWidth(45);
        return l;
    };
    layout->addWidget(label(tr("Type")), 2, 0);
    layout->addWidget(m_type, 2, 1, 1, 2);
    layout->addWidget(label(tr("Begin")), 3, 0);
    layout->addWidget(m_begin, 3, 1, 1, 2);
    layout->addWidget(label(tr("End")), 4, 0);
    layout->addWidget(m_end, 4, 1, 1, 2);
    layout->addWidget(m_search, 5, 0, 1, 3);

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
