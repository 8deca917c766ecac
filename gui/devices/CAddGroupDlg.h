// Creates device groups by name, one after the other if wished.
#pragma once

#include <QDialog>

// Declares a small dialog whose two save slots share one name check and differ in whether the
// dialog closes afterwards.
class QLineEdit;
class QPushButton;

class CAddGroupDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddGroupDlg(QWidget* parent = nullptr);
    ~CAddGroupDlg() override;

    QLineEdit* nameEdit() const { return m_name; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* saveAndContinueButton() const { return m_saveContinue; }
    QPushButton* cancelButton() const { return m_cancel; }

public slots:
    void onSave();
    void onSaveAndContinue();
    void onCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool checkName(const QString& text) const;

    // Created in the constructor as children of the dialog, so Qt deletes them with it; callers of
    // the accessors must not.
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveContinue = nullptr;
    QPushButton* m_cancel = nullptr;
};
