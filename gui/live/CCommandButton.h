// The press-and-release button of the PTZ panel: a tool button with a
// command code that reports the left button's press and release, so that a
// movement lasts as long as the button is held.
#pragma once

#include <QToolButton>

class CCommandButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CCommandButton(QWidget* parent);

    void setCommand(int code) { m_code = code; }
    int command() const { return m_code; }

signals:
    void clicked(int code, int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_code = 0;
};
