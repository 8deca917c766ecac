// The 70-pixel bar at the top of every main window: the window's title bar
// (drag, maximise, window buttons) with the skin's logo, one tab per open
// function, a menu of the tabs that do not fit, and the update, skin and
// about buttons. Tabs are named by function id.
#pragma once

#include "CMainTab.h"
#include "CTitleBar.h"

#include <QList>
#include <QMap>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QMenu;
class QSignalMapper;
class QToolButton;

class CMainTabBar : public CTitleBar
{
    Q_OBJECT

public:
    explicit CMainTabBar(QWidget* owner);

    void selectTab(int id);
    void removeTab(int id, bool releaseLivePage);
    bool hasTab(int id) const { return m_tabs.contains(id); }
    void closeWindowTabs(int mode);
    void setMaximized(bool maximized);

    // What the tests and the window read.
    CMainTab* tab(int id) const { return m_tabs.value(id); }
    QList<CMainTab*> visibleTabs() const { return m_visible; }
    QList<CMainTab*> hiddenTabs() const { return m_hidden; }
    int usedWidth() const { return m_usedWidth; }
    int reservedWidth() const { return m_reservedWidth; }
    QToolButton* hiddenTabsButton() const { return m_hiddenButton; }
    QToolButton* skinButton() const { return m_skinButton; }
    QToolButton* aboutButton() const { return m_aboutButton; }
    QToolButton* updateButton() const { return m_updateButton; }
    // The hidden-tab or skin menu while it runs.
    QMenu* runningMenu() const { return m_menu; }
    int checkedId() const;

    // A dragged tab dropped here: whether the bar takes it, and how.
    enum DropDecision { DropIgnored, DropLinked, DropDocked, DropAccepted };
    DropDecision decideDrop(QObject* source, const class QMimeData* data) const;

public slots:
    int addTab(QString name, QIcon icon = QIcon(), bool detachable = false, QWidget* page = nullptr, int id = -1);
    void setCurrentIndex(int id);
    void onClosed(QToolButton* button);
    void onShowHidenTab();
    void onSkin();
    void onSelectSkin(const QString& skin);
    void onUpdate();
    void onAbout();
    void onMinimal() override;
    void onMaxNormal(bool checked) override;
    void onClose() override;

signals:
    void dropWidget(sTabInfo info, int target);
    void selectedFunction(int id);
    void tabIsEmpty();
    void updateApp();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int tabWidth() const;
    int usableWidth() const { return width() - m_reservedWidth; }
    void updateHiddenButton();
    void hideLastVisible();
    // Stores the open live pages and their splits for the next start.
    void storeLivePages();

    int m_tabCounter = 0;
    QButtonGroup* m_group = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QWidget* m_tabArea = nullptr;
    QMap<int, CMainTab*> m_tabs;
    int m_usedWidth = 0;
    int m_reservedWidth = 0;
    QList<CMainTab*> m_visible;
    QList<CMainTab*> m_hidden;
    QFrame* m_logo = nullptr;
    QToolButton* m_hiddenButton = nullptr;
    QToolButton* m_updateButton = nullptr;
    QFrame* m_spacer = nullptr;
    QToolButton* m_skinButton = nullptr;
    QToolButton* m_aboutButton = nullptr;
    QSignalMapper* m_mapper = nullptr;
    QMenu* m_menu = nullptr;
};
