#include "CDialogTitle.h"

#include <QToolButton>

namespace {
// The maximise button's tooltips, looked up in this class's context.
[[maybe_unused]] const char* const kTips[] = {QT_TRANSLATE_NOOP("CDialogTitle", "Max"),
                                              QT_TRANSLATE_NOOP("CDialogTitle", "Normal")};
} // namespace

CDialogTitle::CDialogTitle(QWidget* owner) : CTitleBar(owner)
{
    // Hidden without the flag: a double click still toggles maximised.
    m_min->hide();
}

void CDialogTitle::setSkinPath(const QString& skinFolder)
{
    m_skinFolder = skinFolder;
    setButtonIcons(skinFolder);
    m_titleAlignment = Qt::AlignCenter;
}

void CDialogTitle::onMinimal()
{
    if (m_owner)
        m_owner->showMinimized();
}

void CDialogTitle::onMaxNormal(bool)
{
    toggleMaximised(m_skinFolder, "CDialogTitle");
}

void CDialogTitle::onClose()
{
    if (m_owner)
        m_owner->hide();
    emit closed();
}
