#include "CEncodeConfig.h"

#include <QFrame>
#include <QGridLayout>
#include <QTabWidget>
#include <QToolButton>

#include "CEncodeMediaConfig.h"

CEncodeConfig::CEncodeConfig(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs, 0, 0, 1, 4);
    m_media = new CEncodeMediaConfig(m_tabs);
    m_tabs->addTab(m_media, tr("Media"));
    auto* spacer = new QFrame(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(spacer, 1, 0);
    QToolButton* buttons[3];
    const char* texts[3] = {"Apply", "OK", "Cancel"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new QToolButton(this);
        buttons[i]->setText(tr(texts[i]));
        buttons[i]->setFixedSize(80, 35);
        layout->addWidget(buttons[i], 1, i + 1);
    }
    connect(buttons[0], &QToolButton::clicked, this, &CEncodeConfig::onApply);
    connect(buttons[1], &QToolButton::clicked, this, &CEncodeConfig::onOk);
    connect(buttons[2], &QToolButton::clicked, this, &CEncodeConfig::onConcel);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CEncodeConfig::tabCurrentChanged);
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
            &CEncodeConfig::getCodeStreamValueByFrameChanged);
    for (QToolButton* b : buttons)
        b->setObjectName(QStringLiteral("NormalControlButton"));
    setObjectName(QStringLiteral("DeviceConfigWidget_CEncodeConfig"));
}

void CEncodeConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_tabs->setCurrentIndex(0);
}

void CEncodeConfig::onApply()
{
    if (auto* page = qobject_cast<CEncodeMediaConfig*>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CEncodeConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

void CEncodeConfig::onConcel()
{
    emit returnToMainPanel();
}

void CEncodeConfig::tabCurrentChanged(int)
{
}
