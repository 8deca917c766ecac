/*
 * Builds the two-entry menu and forwards each entry's trigger as a signal, leaving the action to
 * the receiver.
 */
#include "CTrayMenu.h"

#include "TrayIcons.h"

#include <QAction>

CTrayMenu::CTrayMenu(QWidget* parent)
    : QMenu(parent)
{
    m_set = addAction(TrayIcons::home(), tr("Set"));
    addSeparator();
    m_exit = addAction(TrayIcons::close(), tr("Exit"));
    connect(m_set, &QAction::triggered, this, &CTrayMenu::appShow);
    connect(m_exit, &QAction::triggered, this, &CTrayMenu::appQuit);
}
