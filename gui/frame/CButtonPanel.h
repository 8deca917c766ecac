// A titled group of function buttons in one row, with a tip line that
// shows the help text of the button under the mouse. Used by the home page
// and the device configuration menu.
#pragma once

#include <QWidget>

class CFunToolButton;
class QButtonGroup;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;

class CButtonPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CButtonPanel(QWidget* parent = nullptr);

    void setTitle(const QString& text);
    int addButton(const QString& text, const QString& help, const QString& icon, int id, int width, int height,
                  const QString& iconName);
    void setButtonHidden(int id, bool hidden);

    CFunToolButton* button(int id) const;
    QLabel* tipLabel() const { return m_tip; }
    QGroupBox* groupBox() const { return m_box; }
    // Buttons in row order.
    QList<CFunToolButton*> buttons() const;

signals:
    void btnClicked(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* m_box = nullptr;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_tip = nullptr;
    QFrame* m_filler = nullptr;
    QButtonGroup* m_group = nullptr;
};
