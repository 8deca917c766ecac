// Asks for the name under which the live page stores its window layout.
#pragma once

#include <QDialog>

class QLineEdit;

class CAddViewProjectDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAddViewProjectDlg(QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return m_name; }

public slots:
    void onSave();
    void onCancel();

signals:
    void viewSaved(const QString& name);

private:
    QLineEdit* m_name = nullptr;
};
