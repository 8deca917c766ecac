// A large picture button of a function panel: state pictures from the
// style sheet, a caption along its bottom, and the function id it stands
// for. A left release inside the button announces the id; a press never
// shows the pressed state.
#pragma once

#include <QToolButton>

class QLabel;

class CFunToolButton : public QToolButton
{
    Q_OBJECT

public:
    CFunToolButton(QWidget* parent, int width, int height);

    void setStateImages(const QString& normal, const QString& hover, const QString& pressed,
                        const QString& disabled, bool hasIcon);
    void setFunction(int id, const QString& text);
    int function() const { return m_id; }
    QLabel* caption() const { return m_caption; }
    QString normalImage() const { return m_normal; }
    QString hoverImage() const { return m_hover; }
    QString pressedImage() const { return m_pressed; }
    QString disabledImage() const { return m_disabled; }

signals:
    void btnClicked(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
    bool m_hasIcon = false;
    int m_id = -1;
    QLabel* m_caption = nullptr;
};
