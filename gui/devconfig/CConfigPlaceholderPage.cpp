/*
 * Gives a configuration type a working page with only a title and optional buttons. The page gets
 * its buffer, reading and saving from CConfigPageBase and adds its own handling of answers and
 * buttons. CConfigPlaceholderTabs groups such pages under one shared row of buttons and passes
 * Apply to the current tab. A tab page reads its record when it is shown, so switching to a tab is
 * what loads it.
 */
#include "CConfigPlaceholderPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "DeviceConfigTarget.h"
#include "KessaConfigRecords.h"

namespace {

// A type that is not in the table gives 0, and the page then works with an empty buffer.
int recordSize(int configType)
{
    const KessaConfigTypeInfo* row = Kessa_ConfigTypeInfo(configType);
    return row ? int(row->size) : 0;
}

QToolButton* makeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setMinimumSize(80, 35);
    return button;
}

}   // namespace

CConfigPlaceholderPage::CConfigPlaceholderPage(int configType, const QString& title, QWidget* parent, bool buttons)
    : CConfigPageBase(parent)
{
    char* buffer = nullptr;
    // The local pointer is only needed for the call; the base keeps the buffer in m_configBuffer
    // and frees it.
    initConfigBuffer(configType, &buffer, recordSize(configType));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("labelTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title, 1);
    // Leaving here keeps the three button pointers null, which is why setChildWidgetsEnabled tests
    // them.
    if (!buttons)
        return;
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_apply = makeButton(tr("Apply"), QStringLiteral("toolButtonApply"), this);
    m_ok = makeButton(tr("OK"), QStringLiteral("toolButtonOK"), this);
    m_cancel = makeButton(tr("Cancel"), QStringLiteral("toolButtonCancel"), this);
    row->addWidget(m_apply);
    row->addWidget(m_ok);
    row->addWidget(m_cancel);
    layout->addLayout(row);
    connect(m_apply, &QToolButton::clicked, this, &CConfigPlaceholderPage::onApply);
    connect(m_ok, &QToolButton::clicked, this, &CConfigPlaceholderPage::onOK);
    connect(m_cancel, &QToolButton::clicked, this, &CConfigPlaceholderPage::returnToMainPanel);
}

// Cancel is left out, so after an answer with valid 0 the operator can still go back once the base
// has enabled the page.
void CConfigPlaceholderPage::setChildWidgetsEnabled(bool enabled)
{
    if (m_title)
        m_title->setEnabled(enabled);
    if (m_apply)
        m_apply->setEnabled(enabled);
    if (m_ok)
        m_ok->setEnabled(enabled);
}

void CConfigPlaceholderPage::onUpdateConfig(int type, long deviceId, int channel, char* data, int valid)
{
    // Stricter than the base, which enables the page for an answer of its type from another target
    // too.
    if (type != m_configType || deviceId != DeviceConfigTarget::deviceId || channel != DeviceConfigTarget::channel)
        return;
    // Qt keeps a child that was disabled on its own disabled when its parent is enabled. The base
    // call can therefore enable the whole page without undoing this.
    setChildWidgetsEnabled(valid != 0);
    CConfigPageBase::onUpdateConfig(type, deviceId, channel, data, valid);
}

void CConfigPlaceholderPage::onApply()
{
    onSaveConfig();
}

// The return does not depend on the save: it is emitted even when onSaveConfig refuses because no
// record is loaded.
void CConfigPlaceholderPage::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}

CConfigPlaceholderTabs::CConfigPlaceholderTabs(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    layout->addWidget(m_tabs, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    QToolButton* apply = makeButton(tr("Apply"), QStringLiteral("toolButtonApply"), this);
    QToolButton* ok = makeButton(tr("OK"), QStringLiteral("toolButtonOK"), this);
    QToolButton* cancel = makeButton(tr("Cancel"), QStringLiteral("toolButtonCancel"), this);
    row->addWidget(apply);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(apply, &QToolButton::clicked, this, &CConfigPlaceholderTabs::onApply);
    connect(ok, &QToolButton::clicked, this, &CConfigPlaceholderTabs::onOk);
    connect(cancel, &QToolButton::clicked, this, &CConfigPlaceholderTabs::returnToMainPanel);
}

CConfigPlaceholderPage* CConfigPlaceholderTabs::addPage(int configType, const QString& title)
{
    // The container is only the first parent: addTab moves the page into the tab widget, which
    // then owns it. m_pages just lists the pages.
    auto* page = new CConfigPlaceholderPage(configType, title, this, false);
    m_pages << page;
    m_tabs->addTab(page, title);
    return page;
}

// Null when there are no tabs or the current one is not a configuration page, so callers must
// check.
CConfigPageBase* CConfigPlaceholderTabs::currentPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CConfigPlaceholderTabs::onApply()
{
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

void CConfigPlaceholderTabs::onOk()
{
    onApply();
    emit returnToMainPanel();
}
