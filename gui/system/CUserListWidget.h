// The row of account cards of the user manager page: one card per stored
// account in arrival order, then the add button (while fewer than five
// cards stand), then a filler.
#pragma once

#include "CGlobalLogic.h"  // the record types of its slots

#include <QList>
#include <QWidget>

class CUserInfoWidget;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QToolButton;

class CUserListWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxCards = 5;
    static constexpr int kOperatorRights = 1023;  // the ten rights, no more

    explicit CUserListWidget(QWidget* parent = nullptr);

    QToolButton* addButton() const { return m_add; }
    int cardCount() const { return m_count; }
    // The cards standing in the row, in order.
    QList<CUserInfoWidget*> cards() const;

public slots:
    void onUserAdded(Kessa_UserInfo user);
    void onAddUser();
    void onUserRemoved(long userId);

private:
    QGroupBox* m_group = nullptr;
    QHBoxLayout* m_row = nullptr;
    QToolButton* m_add = nullptr;
    QFrame* m_filler = nullptr;
    int m_count = 0;
};
