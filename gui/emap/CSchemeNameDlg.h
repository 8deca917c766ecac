// The name of a new TV wall scheme: a small box dialog with a prompt, one
// field and OK/Cancel. Characters that may not stand in a file name are not
// typed; OK refuses an empty name and one that a scheme of the owner has.
#pragma once

#include <QDialog>
#include <QLineEdit>

class CDecCofingPanel;
class QLabel;
class QPushButton;

class CInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CInputDialog(CDecCofingPanel* owner, QWidget* parent = nullptr);

    static QString getText(CDecCofingPanel* owner, const QString& title, const QString& prompt,
                           QLineEdit::EchoMode echo, const QString& text, bool* ok);

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* textField() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The keys the field swallows: " * / : < > ? \ |.
    static bool isRefusedKey(int key);

public slots:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CDecCofingPanel* m_owner;
    QLabel* m_prompt = nullptr;
    QLineEdit* m_text = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
