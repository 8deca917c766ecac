/*
 * Builds its tabs anew at each show from the capability bytes of the current device, and empties
 * the tab bar again at each hide. The pages themselves are created once, when first offered, and
 * reused afterwards. The buttons act on the tab in front through currentPage, so one row serves
 * whichever pages are offered.
 */
#include "CVideoDetectConfig.h"

#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

#include "CVDMotionDetect.h"
#include "CVDBlindDetect.h"
#include "CVDVideoLoss.h"
#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DeviceConfigWidget_CVideoDetectConfig"));
    auto* layout = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs, 0, 0, 1, 4);
    layout->addWidget(new QFrame(this), 1, 0);
    QToolButton* buttons[3];
    const QString texts[3] = {tr("Apply"), tr("OK"), tr("Cancel")};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton(this);
        buttons[i]->setText(texts[i]);
        buttons[i]->setFixedSize(80, 35);
        buttons[i]->setObjectName(QStringLiteral("CommonToolButton"));
        // Column 0 of this row holds the frame, so Apply, OK and Cancel land in columns 1, 2 and 3
        // under tabs that span all four.
        layout->addWidget(buttons[i], 1, i + 1);
    }
    connect(buttons[0], &QToolButton::clicked, this, &CVideoDetectConfig::onApply);
    connect(buttons[1], &QToolButton::clicked, this, &CVideoDetectConfig::onOk);
    connect(buttons[2], &QToolButton::clicked, this, &CVideoDetectConfig::returnToMainPanel);
    for (QToolButton* b : buttons)
        b->setObjectName(QStringLiteral("NormalControlButton"));
}

CConfigPageBase* CVideoDetectConfig::currentPage() const
{
    // Null when no tab is offered, so callers must check it.
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CVideoDetectConfig::showEvent(QShowEvent* event)
{
    const unsigned char* cap = DeviceConfigTarget::capability;
    // The pointer is read at each show, so a newly bound device changes the tabs. Without a
    // capability record nothing is offered and the window stays empty.
    auto offered = [cap](int byte) { return cap && cap[byte] != 0; };
    // QTabWidget::clear removes the pages without deleting them, which keeps the member pointers
    // valid for the next addTab.
    m_tabs->clear();
    if (offered(KESSA_CAP_MOTION_DETECT)) {
        if (!m_motion) {
            auto* motion = new CVDMotionDetect(this);
            // Connected only when the page is made; doing it at each show would add a connection
            // each time and repeat every snapshot request.
            connect(motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
            connect(this, &CVideoDetectConfig::updateCapturePic, motion, &CVDMotionDetect::onUpdateCapturePic);
            m_motion = motion;
        }
        m_tabs->addTab(m_motion, tr("Motion Detect"));
    }
    if (offered(KESSA_CAP_BLIND_DETECT)) {
        if (!m_blind)
            m_blind = new CVDBlindDetect(this);
        m_tabs->addTab(m_blind, tr("Camera Masking"));
    }
    if (offered(KESSA_CAP_VIDEO_LOSS)) {
        if (!m_loss)
            m_loss = new CVDVideoLoss(this);
        m_tabs->addTab(m_loss, tr("Video Loss"));
    }
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

void CVideoDetectConfig::hideEvent(QHideEvent* event)
{
    // No tab left in place, so that the next show reads only the first
    // tab's record once. A tab left there showed (and read) with the window,
    // then again after the rebuild, and its late second answer undid what
    // the operator had changed meanwhile.
    m_tabs->clear();
    QWidget::hideEvent(event);
}

void CVideoDetectConfig::onApply()
{
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

void CVideoDetectConfig::onOk()
{
    // The window is left right after the save call, without waiting for the device's answer.
    onApply();
    emit returnToMainPanel();
}
