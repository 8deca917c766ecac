/*
 * Keeps the row of account cards in step with CGlobalLogic. A card is made only when userAdded
 * arrives, so onAddUser merely requests an account, and a card leaves the row only after
 * removeUser has succeeded. m_count follows the cards in the row and decides whether the add
 * button shows.
 */
#include "CUserListWidget.h"

#include "CUserInfoWidget.h"
#include "FancyMessageBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>

CUserListWidget::CUserListWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    m_group = new QGroupBox(tr("User List"), this);
    m_group->setObjectName(QStringLiteral("ButtonPanelGroup"));
    grid->addWidget(m_group, 0, 0);
    m_row = new QHBoxLayout(m_group);
    m_add = new QToolButton(m_group);
    m_add->setObjectName(QStringLiteral("AddUserButton"));
    m_add->setFixedSize(150, 115);
    m_add->setToolTip(tr("Add"));
    m_filler = new QFrame(m_group);
    m_filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_row->addWidget(m_add);
    m_row->addWidget(m_filler, 1);
    connect(m_add, &QToolButton::clicked, this, &CUserListWidget::onAddUser);

    CGlobalLogic* logic = CGlobalLogic::Instance();
    // Connected before loadUsers, so that no userAdded signal emitted during the load is missed.
    connect(logic, &CGlobalLogic::userAdded, this, &CUserListWidget::onUserAdded);
    logic->loadUsers();
}

QList<CUserInfoWidget*> CUserListWidget::cards() const
{
    QList<CUserInfoWidget*> out;
    // The add button and the filler sit in the same layout; the cast leaves them out.
    for (int i = 0; i < m_row->count(); ++i)
        if (auto* card = qobject_cast<CUserInfoWidget*>(m_row->itemAt(i)->widget()))
            out << card;
    return out;
}

void CUserListWidget::onUserAdded(Kessa_UserInfo user)
{
    auto* card = new CUserInfoWidget(m_group);
    card->loadUserInfo(user);
    ++m_count;
    // Button and filler are taken out and appended again to stay behind the new card. Their place
    // in the layout is lost with that, so the filler's stretch of 1 must be given anew.
    m_row->removeWidget(m_add);
    m_row->removeWidget(m_filler);
    m_row->addWidget(card);
    m_row->addWidget(m_add);
    m_row->addWidget(m_filler, 1);
    card->show();
    connect(card, &CUserInfoWidget::removeUser, this, &CUserListWidget::onUserRemoved);
    if (m_count >= kMaxCards)
        m_add->hide();
}

void CUserListWidget::onAddUser()
{
    // A new operator gets the ten rights the rights dialog shows, and no
    // password: it cannot log in until one is saved on its card.
    CGlobalLogic* logic = CGlobalLogic::Instance();
    int result = logic->addUser(QStringLiteral("operator"), QString(), kOperatorRights);
    // Only -38 moves on to the next name: operator, operator2, operator3 and so on up to
    // operator254. The first other result ends the loop.
    for (int n = 2; result == -38 && n <= 254; ++n)
        result = logic->addUser(QStringLiteral("operator%1").arg(n), QString(), kOperatorRights);
    if (result <= 0 && result != -38)
        FancyMessageBox::showMessage(CGlobalLogic::errorString(result));
}

void CUserListWidget::onUserRemoved(long userId)
{
    // cards() returns a list of its own, so taking a card out of the layout does not disturb the
    // loop.
    for (CUserInfoWidget* card : cards()) {
        if (card->userInfo().ID != userId)
            continue;
        if (!CGlobalLogic::Instance()->removeUser(card->userName()))
            return;
        --m_count;
        m_row->removeWidget(card);
        // Hidden rather than deleted, since this slot runs inside the card's own signal. It stays
        // a child of m_group but no longer appears in cards().
        card->hide();
        if (m_count < kMaxCards)
            m_add->show();
        return;
    }
}
