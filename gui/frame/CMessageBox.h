// The skinned modal message box: a half-transparent backdrop dialog with a
// frameless inner box carrying icon, text and up to three buttons. The
// answer is the index of the button pressed, in the order the texts were
// given; Escape or a close by the window system answers -1. The text is
// always shown as plain text (device names and user input reach it).
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QList>
#include <QPixmap>

class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;

class CMessageBox : public QDialog
{
    Q_OBJECT

public:
    enum IconKind { Information = 1, Warning = 2, Question = 4 };

    CMessageBox(int icon, const QString& title, const QString& text, QDialogButtonBox::StandardButtons buttons,
                QWidget* parent, bool centre);

    // The two ints are accepted and have no effect.
    static int showMessageBox(QWidget* parent, int icon, const QString& title, const QString& text,
                              const QString& button0, const QString& button1 = QString(),
                              const QString& button2 = QString(), int = 0, int = -1, bool centre = false);
    static int question(QWidget* parent, const QString& title, const QString& text, const QString& button0,
                        const QString& button1 = QString(), const QString& button2 = QString(), int = 0, int = -1,
                        bool centre = false);
    static int warning(QWidget* parent, const QString& title, const QString& text, const QString& button0,
                       const QString& button1 = QString(), const QString& button2 = QString(), int = 0, int = -1,
                       bool centre = false);
    static int information(QWidget* parent, const QString& title, const QString& text, const QString& button0,
                           const QString& button1 = QString(), const QString& button2 = QString(), int = 0,
                           int = -1, bool centre = false);

    QPushButton* addButton(const QString& text, QDialogButtonBox::ButtonRole role);
    QFrame* innerBox() const { return m_box; }
    QLabel* textLabel() const { return m_label; }
    QList<QPushButton*> customButtons() const { return m_custom; }

    // Runs while a box started by showMessageBox is open (tests answer it).
    static void setOpenHook(void (*hook)(CMessageBox* box));

public slots:
    void reject() override;

private slots:
    void _q_buttonClicked(QAbstractButton* button);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void centreBox();
    void place(QWidget* parent, bool centre);

    QFrame* m_box = nullptr;
    QLabel* m_label = nullptr;
    QLabel* m_icon = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    QList<QPushButton*> m_custom;
    QAbstractButton* m_clicked = nullptr;
    // What the backdrop covered as it opened, drawn under the dimming where
    // no compositing manager shows the windows below through it.
    QPixmap m_behind;
};
