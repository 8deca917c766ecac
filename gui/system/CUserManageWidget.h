// The user manager page (function 15): the administrator keeps the local
// operator accounts, one card each, in a row that takes at most five.
#pragma once

#include <QWidget>

class CUserListWidget;

class CUserManageWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CUserManageWidget(QWidget* parent = nullptr);

    CUserListWidget* userList() const { return m_list; }

private:
    CUserListWidget* m_list = nullptr;
};
