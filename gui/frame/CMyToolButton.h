// A tool button that shows and hides one linked widget as its checked state
// changes (the header of a drawer page).
#pragma once

#include <QPointer>
#include <QToolButton>

class CMyToolButton : public QToolButton
{
    Q_OBJECT

public:
    CMyToolButton(const QString& text, QWidget* parent = nullptr);

    void setLinkedWidget(QWidget* widget);
    QWidget* linkedWidget() const { return m_linked; }

protected:
    void checkStateSet() override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointer<QWidget> m_linked;
};
