// The small always-on-top window on the desktop that counts the received
// alarms not yet processed, with an animation while there are any. A left
// double click asks for the alarm list (function 12); it is dragged by any
// spot and hidden or shown from its own menu or the tray menu.
#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QMenu;
class QMovie;

class CDesktopInfoTipWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CDesktopInfoTipWidget(QWidget* parent = nullptr);

    bool isMeantVisible() const { return m_visible; }
    QLabel* countLabel() const { return m_info; }
    QLabel* movieLabel() const { return m_movieLabel; }
    QMovie* movie() const { return m_movie; }
    QMenu* contextMenu() const { return m_menu; }

public slots:
    void onUpdateUnprocessedInfoNum(int total, int unprocessed);
    void onSetAlarmTipWidget();

signals:
    void showFunction(int id);
    void setActionText(QString text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_movieLabel = nullptr;
    QLabel* m_info = nullptr;
    bool m_visible = true;
    QMenu* m_menu = nullptr;
    QMovie* m_movie = nullptr;

    static QPoint s_dragOffset;
};
