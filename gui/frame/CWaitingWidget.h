// The count-down box: a message, the seconds left and a Cancel button.
// When the count-down runs out it hides and announces sig_timeout();
// Cancel hides it without a word.
#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

class CWaitingWidget : public QDialog
{
    Q_OBJECT

public:
    CWaitingWidget(int seconds, const QString& text, QWidget* parent = nullptr);

    void start();
    int remaining() const { return m_remaining; }
    bool isCounting() const { return m_timer != 0; }
    QLabel* timerLabel() const { return m_timerLabel; }
    QLabel* contentLabel() const { return m_content; }
    QToolButton* cancelButton() const { return m_cancel; }

public slots:
    void onCancel();

signals:
    void sig_timeout();
    // After each tick, with the seconds left.
    void ticked(int remaining);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showRemaining(int seconds);

    QLabel* m_content = nullptr;
    QLabel* m_timerLabel = nullptr;
    QToolButton* m_cancel = nullptr;
    int m_length = 0;
    int m_remaining = 0;
    int m_timer = 0;
};
