/*
 * Builds a fixed-size card with a picture, a title and a delete button, and fits the title to the
 * card. setDeviceInfo copies the record and sends the title through the setText signal to
 * showTitle, which stores it and calls fitTitle; a font or style change calls fitTitle again. The
 * delete button emits removeDevice with the ids from the stored record. A filler has neither label
 * nor button, so their pointers stay null and fitTitle returns at once.
 */
#include "CCalendoDeviceSetItem.h"

#include "LocalText.h"
#include "Skin.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include <cstring>

CCalendoDeviceSetItem::CCalendoDeviceSetItem(int kind, QWidget* parent)
    : QWidget(parent)
{
    // info() and the delete button can read m_info before setDeviceInfo has filled it; until then
    // they see zeros.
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
    connect(this, &CCalendoDeviceSetItem::setText, this, &CCalendoDeviceSetItem::showTitle);
    // The string form binds by name at run time, so the parent's class need not be known here. A
    // renamed slot or a changed argument list still compiles, and the connection then fails with
    // only a warning.
    if (parent)
        connect(this, SIGNAL(removeDevice(long, int, long)), parent, SLOT(onRemoveDevice(long, int, long)));
}

int CCalendoDeviceSetItem::setDeviceInfo(const Kessa_CalendoDeviceInfo& record)
{
    std::memcpy(&m_info, &record, sizeof m_info);
    const QString name = LocalText::read(m_info.Name, sizeof m_info.Name);
    // Set before the signal, because showTitle runs within the emit and uses it. The 1 is for the
    // colon: "Gate" and "Cam1" give 5, where "Cam1" begins in "Gate:Cam1".
    m_breakAt = name.size() + 1;
    emit setText(QStringLiteral("%1:%2").arg(name, LocalText::read(m_info.ChannelName, sizeof m_info.ChannelName)));
    return 1;
}

void CCalendoDeviceSetItem::showTitle(const QString& text)
{
    m_title = text;
    fitTitle();
}

void CCalendoDeviceSetItem::fitTitle()
{
    if (!m_label || !m_delete)
        return;
    // The style sheet's font has to be in place before the text is measured.
    m_label->ensurePolished();
    // The label has the card's width beside the delete button.
    const int width = this->width() - m_delete->width();
    // The card's 170 pixels less the button's 20 leave 150, and the label's own frame and margins
    // come off that.
    const int room = width - (m_label->width() - m_label->contentsRect().width());
    QString shown = m_title;
    const bool wide = m_label->fontMetrics().horizontalAdvance(m_title) > room;
    // An empty channel name puts the break at the very end of the title, and then no second line
    // is started.
    if (wide && m_breakAt > 0 && m_breakAt < m_title.size())
        shown = m_title.left(m_breakAt) + QLatin1Char('\n') + m_title.mid(m_breakAt);
    // Wrapping and text are set before heightForWidth is asked, since it measures with both.
    m_label->setWordWrap(wide);
    m_label->setText(shown);
    // The picture above gives up the height a second line takes.
    m_label->setFixedHeight(wide ? qMax(20, m_label->heightForWidth(width)) : 20);
}

void CCalendoDeviceSetItem::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either can change the measured size of the text, so the choice between one line and two is
    // made anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitTitle();
}

void CCalendoDeviceSetItem::onBtnDelete()
{
    // The card only asks for its removal; it neither leaves the layout nor deletes itself here.
    emit removeDevice(long(m_info.DeviceID), m_info.RecordChannel, long(reinterpret_cast<intptr_t>(this)));
}

void CCalendoDeviceSetItem::onBtnMainShow()
{
}
