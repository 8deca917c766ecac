// The tray icon's menu: "Set" opens the login dialog, "Exit" ends Calendo.
#pragma once

#include <QMenu>

class CTrayMenu : public QMenu
{
    Q_OBJECT

public:
    explicit CTrayMenu(QWidget* parent = nullptr);

    QAction* setAction() const { return m_set; }
    QAction* exitAction() const { return m_exit; }

signals:
    void appQuit();
    void appShow();
    void appInfo();

private:
    QAction* m_set = nullptr;
    QAction* m_exit = nullptr;
};
