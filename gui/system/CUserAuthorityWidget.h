// The rights dialog of one account card: ten check rows, one per right
// bit 0-9, read-only for the administrator.
#pragma once

#include "CGlobalLogic.h"  // the record types of its signals

#include <QDialog>

class QCheckBox;
class QStandardItemModel;
class QTableView;
class QToolButton;

class CUserAuthorityWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRights = 10;

    explicit CUserAuthorityWidget(QWidget* parent = nullptr);
    ~CUserAuthorityWidget() override;

    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    QCheckBox* selectAllBox() const { return m_selectAll; }
    QToolButton* okButton() const { return m_ok; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void setUserInfo(Kessa_UserInfo user);

public slots:
    void onBtnOk();
    void onBtnCancel();
    void onStateChangded(int state);
    void onShowUserAuthority(Kessa_UserInfo user);

private:
    void showAllTicked();
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    QCheckBox* m_selectAll = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    Kessa_UserInfo* m_user = nullptr;  // the dialog's own copy
};
