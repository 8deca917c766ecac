// A main window of the program: the tab bar on top and a stack of function
// pages below. The first one is the main window; the others are made by
// tearing a tab off. Each offers a fixed table of functions, shows a
// function's page on request after the rights check (the page manager makes
// pages on first use) and lets pages move between windows by their tabs.
#pragma once

#include "CMainTab.h"

#include <QList>
#include <QMap>
#include <QSystemTrayIcon>
#include <QWidget>

class CBottomWidget;
class CHomeWidget;
class CMainTabBar;
class QLabel;
class QStackedLayout;

class CNorlaMainWidget : public QWidget
{
    Q_OBJECT

public:
    CNorlaMainWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags(), int tornOff = 0);
    ~CNorlaMainWidget() override;

    // The flags of a new main-program window: frameless unless GUI/hasframe.
    static Qt::WindowFlags windowFlagsFromSettings();

    void setWindowStatus(int state);
    int addFunction(int id, const QString& name, const QIcon& icon, bool addTabNow, bool detachable);
    int addFunctionPage(CNorlaMainWidget* target, QWidget* page, const QString& name, const QIcon& icon,
                        bool addTabNow, bool detachable, int id);
    // 0 torn-off window (no question), 1 No, 2 Yes.
    int confirmClose();

    int tornOff() const { return m_tornOff; }
    CMainTabBar* tabBar() const { return m_tabBar; }
    CHomeWidget* homeWidget() const { return m_home; }
    QStackedLayout* pageStack() const { return m_stack; }
    CBottomWidget* bottomWidget() const { return m_bottom; }
    bool hasFunction(int id) const { return m_functions.contains(id); }
    sTabInfo functionRow(int id) const { return m_functions.value(id); }
    QList<int> functionIds() const { return m_functions.keys(); }
    // The function whose page the stack shows, or -1.
    int currentFunction() const;

public slots:
    void onSelectedFuction(int id);
    void onConfig(long deviceId);
    void onDropWidget(sTabInfo info, int target);
    void onWidgetRemoved(int position);
    void OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addPageToStack(QWidget* page, int id);
    void writeLogoutRecord();

    CMainTabBar* m_tabBar = nullptr;
    QStackedLayout* m_stack = nullptr;
    QMap<int, sTabInfo> m_functions;
    CBottomWidget* m_bottom = nullptr;
    CHomeWidget* m_home = nullptr;
    // The function shown at each position of the stack, in stack order
    // (-1 for a page without one), so that it follows the stack's shifts.
    QList<int> m_stackIds;
    int m_tornOff = 0;
    QLabel* m_licence = nullptr;
};
