// The first-run wizard of a local account: add the devices found on the
// LAN automatically after a count-down, or add devices by hand; either way
// the device manager page opens. "Do not show next time" turns it off.
#pragma once

#include <QDialog>

class CWaitingWidget;
class QCheckBox;
class QLabel;
class QRadioButton;
class QToolButton;

class CWizardDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CWizardDlg(QWidget* parent = nullptr);

    CWaitingWidget* waitingWidget() const { return m_waiting; }
    QRadioButton* autoAddButton() const { return m_auto; }
    QRadioButton* manualAddButton() const { return m_manual; }
    QCheckBox* dontShowBox() const { return m_dontShow; }
    QToolButton* cancelButton() const { return m_cancel; }
    QToolButton* nextButton() const { return m_next; }

public slots:
    void onNext();
    void onAddAllNearbyDevice();
    void onNextDontShowStateChanged(int state);

signals:
    void sig_action(int function);

private:
    QLabel* m_tip = nullptr;
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_manual = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QToolButton* m_cancel = nullptr;
    QToolButton* m_next = nullptr;
    CWaitingWidget* m_waiting = nullptr;
};
