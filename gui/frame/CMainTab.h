// One tab of a main window's tab bar: a checkable button with the
// function's name and icon, a close button for detachable functions, and
// the drag that tears the function's page out into a window of its own.
#pragma once

#include <QIcon>
#include <QMetaType>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

// One function in a main window: what a tab, a function-table row and the
// bar's drop signal carry. The page is watched: a page deleted with a
// torn-off window reads as null and is made anew on the next request.
struct sTabInfo {
    int id = -1;
    QString name;
    QIcon icon;
    bool detachable = false;
    QPointer<QWidget> page;
};
Q_DECLARE_METATYPE(sTabInfo)

class CMainTab : public QWidget
{
    Q_OBJECT

public:
    explicit CMainTab(QWidget* bar);

    void setInfo(const sTabInfo& info);
    const sTabInfo& info() const { return m_info; }
    QToolButton* button() const { return m_button; }
    QToolButton* closeButton() const { return m_close; }

    // The end of a drag out (the action the drop target chose): a move or
    // no action at all removes the tab and asks for a window of its own.
    void finishDrag(Qt::DropAction action);

signals:
    void closed(QToolButton* button);
    void dropWidget(sTabInfo info, int target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startDrag();

    QToolButton* m_button = nullptr;
    QToolButton* m_close = nullptr;
    QPoint m_pressPos;
    sTabInfo m_info;
};
