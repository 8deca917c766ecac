#include "CCalendoDeviceSetItem.h"

#include "LocalText.h"
#include "Skin.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <cstring>

CCalendoDeviceSetItem::CCalendoDeviceSetItem(int kind, QWidget* parent)
    : QWidget(parent)
{
    std::memset(&m_info, 0, sizeof m_info);
    setFixedSize(170, 140);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    if (kind == 2) {
        auto* empty = new QWidget(this);
        empty->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        grid->addWidget(empty, 0, 0);
        return;
    }
    auto* picture = new QToolButton(this);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    picture->setStyleSheet(
        QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                       "QToolButton:hover{border:0px;border-image:url(%1/icons/recordchannel.png)}"
                       "QToolButton:checked{border:0px;border-image:url(%1/icons/recordchannel.png);"
                       "color:rgb(250,250,250)}")
            .arg(skinPath()));
    connect(picture, &QToolButton::clicked, this, &CCalendoDeviceSetItem::onBtnMainShow);
    m_label = new QLabel(this);
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_label->setFixedHeight(20);
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("TabCloseButton"));
    m_delete->setFixedSize(20, 20);
    grid->addWidget(picture, 0, 0, 1, 2);
    grid->addWidget(m_label, 1, 0);
    grid->addWidget(m_delete, 1, 1);
    connect(m_delete, &QToolButton::clicked, this, &CCalendoDeviceSetItem::onBtnDelete);
    connect(this, &CCalendoDeviceSetItem::setText, m_label, &QLabel::setText);
    if (parent)
        connect(this, SIGNAL(removeDevice(long, int, long)), parent, SLOT(onRemoveDevice(long, int, long)));
}

int CCalendoDeviceSetItem::setDeviceInfo(const Kessa_CalendoDeviceInfo& record)
{
    std::memcpy(&m_info, &record, sizeof m_info);
    emit setText(QStringLiteral("%1:%2").arg(LocalText::read(m_info.Name, sizeof m_info.Name),
                                             LocalText::read(m_info.ChannelName, sizeof m_info.ChannelName)));
    return 1;
}

void CCalendoDeviceSetItem::onBtnDelete()
{
    emit removeDevice(long(m_info.DeviceID), m_info.RecordChannel, long(reinterpret_cast<intptr_t>(this)));
}

void CCalendoDeviceSetItem::onBtnMainShow()
{
}
