/*
 * Builds one window of function pages and leads each request for a function to the page that
 * serves it. A tab, a home button or the configuration signal ends in onSelectedFuction(), which
 * checks the right, fetches the page from the page manager and brings it to the front of the
 * stack. m_functions holds what the window can open; m_stackIds runs parallel to the stack and
 * must change with it. When a page moves to another window, the old stack reports its removal, and
 * that drops the old tab.
 */
#include "CNorlaMainWidget.h"

#include "CAppVersionInfo.h"
#include "CBottomWidget.h"
#include "CDeviceConfigWidget.h"
#include "CFuncWidgetManager.h"
#include "CGlobalLogic.h"
#include "CHomeWidget.h"
#include "CMainIni.h"
#include "CMainTabBar.h"
#include "CMessageBox.h"
#include "CRealPlayWidget.h"
#include "CSqlLogManager.h"
#include "FancyMessageBox.h"
#include "LoginedUser.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QCursor>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The functions every window offers, in the order their rows and home
// buttons are made. group -1: no home button.
struct FunctionRow {
    int id;
    const char* name;
    const char* tabIcon;
    int group;
    const char* iconName;
    int only;  // 0 always, 1 administrators only, 2 local accounts only
};

const FunctionRow kRows[] = {
    {6, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Device Manager"), "/buttons/DeviceManager.png", 0, "DeviceManager", 0},
    {7, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Playback"), "/buttons/PlayBack.png", 0, "PlayBack", 0},
    {8, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Record Settings"), "/buttons/RecordSettings.png", 0, "RecordSettings",
     0},
    {9, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Log"), "/buttons/Log.png", 0, "Log", 0},
    {12, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Alarm Info"), "/buttons/AlarmInfo.png", 0, "AlarmInfo", 0},
    {13, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Device Config"), "/buttons/DeviceConfig.png", 1, "DeviceConfig", 0},
    {14, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Alarm Config"), "/buttons/AlarmConfig.png", 1, "AlarmConfig", 0},
    {10, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Tour Config"), "/buttons/TourConfig.png", 1, "TourConfig", 0},
    {15, QT_TRANSLATE_NOOP("CNorlaMainWidget", "User Manager"), "/buttons/UserManager.png", 1, "UserManager", 1},
    {11, QT_TRANSLATE_NOOP("CNorlaMainWidget", "System Config"), "/buttons/SystemConfig.png", 1, "SystemConfig", 0},
    {45, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Map"), "/buttons/Map.png", 2, "Map", 0},
    {42, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Decoder"), "/buttons/decoder.png", 2, "Decoder", 0},
    {41, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Backup"), "/buttons/Backup.png", 2, "Backup", 2},
    {43, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Batch Upgrade"), "/buttons/BatchUpgrade.png", 2, "BatchUpgrade", 0},
    {44, QT_TRANSLATE_NOOP("CNorlaMainWidget", "Record Plan"), "/buttons/Calendo.png", 2, "Calendo", 0},
};

QIcon skinIcon(const char* file)
{
    return QIcon(skinPath() + QLatin1String(file));
}

// The name the version file gives, else the program's own (without a
// version file the close question would read "Do you want to close ?").
QString versionAppName()
{
    const QString name = CAppVersionInfo::Instance()->mainVersion().appName;
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

} // namespace

Qt::WindowFlags CNorlaMainWidget::windowFlagsFromSettings()
{
    return CMainIni::getHasFrame() ? Qt::WindowFlags() : Qt::WindowFlags(Qt::FramelessWindowHint);
}

CNorlaMainWidget::CNorlaMainWidget(QWidget* parent, Qt::WindowFlags flags, int tornOff)
    : QWidget(parent, flags)
    , m_tornOff(tornOff)
{
    Kessa_UserInfo user;
    LoginedUser::info(&user);

    setObjectName(QStringLiteral("MainWindow"));
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("MainTop"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    m_tabBar = new CMainTabBar(this);
    m_tabBar->setParent(top);
    m_tabBar->setTitle(QString());
    m_tabBar->setFixedHeight(70);
    topLayout->addWidget(m_tabBar);
    // The bar keeps its height: every pixel the window has beyond it goes to
    // the pages (a frame that grew would push the bar and the page down).
    top->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(top);
    connect(m_tabBar, &CMainTabBar::dropWidget, this, &CNorlaMainWidget::onDropWidget);

    m_stack = new QStackedLayout;
    m_stack->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_stack, 1);

    m_bottom = new CBottomWidget(this);
    layout->addWidget(m_bottom);
    m_bottom->hide();

    m_licence = new QLabel(this);
    m_licence->setObjectName(QStringLiteral("Licence"));
    m_licence->setAlignment(Qt::AlignRight);
    m_licence->setText(CMainIni::getMainLicence() + QStringLiteral("   "));
    m_licence->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(m_licence);

    m_home = new CHomeWidget(this);
    m_home->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Home is added before the selection and removal signals are connected below, so building the
    // window does not run those slots.
    addFunction(0, tr("Home"), skinIcon("/buttons/Home.png"), true, false);

    m_home->addFunction(0, tr("Monitor"), tr("Monitor"), QString(), 1, QStringLiteral("Monitor"));
    // The four monitor pages are labelled one less than their id: id 4 becomes Monitor(3).
    for (int id = 2; id <= 5; ++id)
        addFunction(id, tr("Monitor") + QStringLiteral("(%1)").arg(id - 1), skinIcon("/buttons/Monitor.png"), false,
                    true);
    for (const FunctionRow& row : kRows) {
        // A skipped row enters neither m_functions nor the home page, so a later request for its
        // id ends at the lookup in onSelectedFuction().
        if (row.only == 1 && user.Type != 0)
            continue;
        if (row.only == 2 && user.AccountKind != 0)
            continue;
        const QString name = tr(row.name);
        addFunction(row.id, name, skinIcon(row.tabIcon), false, true);
        m_home->addFunction(row.group, name, name, QString(), row.id, QLatin1String(row.iconName));
    }

    connect(m_tabBar, &CMainTabBar::selectedFunction, this, &CNorlaMainWidget::onSelectedFuction);
    connect(m_tabBar, &CMainTabBar::tabIsEmpty, this, &QWidget::close);
    connect(m_stack, &QStackedLayout::widgetRemoved, this, &CNorlaMainWidget::onWidgetRemoved);
    connect(m_home, &CHomeWidget::selectedFuction, this, &CNorlaMainWidget::onSelectedFuction);
    if (CGlobalLogic* logic = CGlobalLogic::existing())
        connect(logic, &CGlobalLogic::config, this, &CNorlaMainWidget::onConfig);

    // Torn-off windows share the one page manager, so only the main window starts the search.
    if (m_tornOff == 0)
        CFuncWidgetManager::Instance()->startDeviceSearch(4000, false);
}

CNorlaMainWidget::~CNorlaMainWidget()
{
    // The stack and the bar outlive this part of the object while the
    // widget tears its children down.
    disconnect(m_stack, nullptr, this, nullptr);
    disconnect(m_tabBar, nullptr, this, nullptr);
}

// Enters the function in the table and, with addTabNow, opens its tab at once. Only Home has its
// page from the start; the others hold null until onSelectedFuction() first asks the manager for
// one.
int CNorlaMainWidget::addFunction(int id, const QString& name, const QIcon& icon, bool addTabNow, bool detachable)
{
    sTabInfo info;
    info.id = id;
    info.name = name;
    info.icon = icon;
    info.detachable = detachable;
    info.page = id == 0 ? static_cast<QWidget*>(m_home) : nullptr;
    m_functions.insert(id, info);
    if (addTabNow) {
        id = m_tabBar->addTab(name, icon, detachable, info.page, id);
        if (info.page)
            addPageToStack(info.page, id);
    }
    return id;
}

// Works on the target window alone: its row is replaced, or made if missing, so that the target
// can open the page again later. Returns -1 without a target.
int CNorlaMainWidget::addFunctionPage(CNorlaMainWidget* target, QWidget* page, const QString& name,
                                      const QIcon& icon, bool addTabNow, bool detachable, int id)
{
    if (!target)
        return -1;
    sTabInfo info = target->m_functions.value(id);
    info.id = id;
    info.name = name;
    info.icon = icon;
    info.detachable = detachable;
    info.page = page;
    target->m_functions.insert(id, info);
    if (addTabNow) {
        if (id <= 5) {
            // Monitor ids 2 to 5 are live pages 0 to 3, so id 4 marks page 2. No manager is made
            // just for this.
            if (CFuncWidgetManager* manager = CFuncWidgetManager::existing())
                manager->setLivePageInUse(id - 2, true);
        }
        id = target->m_tabBar->addTab(name, icon, detachable, page, id);
        if (page)
            target->addPageToStack(page, id);
    }
    return id;
}

void CNorlaMainWidget::addPageToStack(QWidget* page, int id)
{
    int position = m_stack->indexOf(page);
    if (position < 0) {
        // A page of another window leaves that window's stack first, which
        // drops its tab there.
        position = m_stack->addWidget(page);
        // The list must reach the position before insert(), so gaps are filled with -1: with two
        // ids and position 4, two fillers go in and the id lands at index 4.
        while (m_stackIds.size() < position)
            m_stackIds.append(-1);
        m_stackIds.insert(position, id);
    } else if (position < m_stackIds.size()) {
        m_stackIds[position] = id;
    }
}

int CNorlaMainWidget::currentFunction() const
{
    const int position = m_stack->currentIndex();
    return position >= 0 && position < m_stackIds.size() ? m_stackIds.at(position) : -1;
}

// Opens a function or returns to it. The lookup and the rights check come before the page is made,
// so an unknown or refused id creates no page and leaves the current one showing.
void CNorlaMainWidget::onSelectedFuction(int id)
{
    if (isMinimized())
        showNormal();
    if (m_tabBar->visibleTabs().isEmpty() && m_tabBar->hiddenTabs().isEmpty())
        hide();
    auto row = m_functions.find(id);
    if (row == m_functions.end())
        return;
    CFuncWidgetManager* manager = CFuncWidgetManager::Instance();
    if (!manager->hasRight(id)) {
        FancyMessageBox::showMessage(tr("No Power!"));
        return;
    }
    m_tabBar->setCurrentIndex(id);
    // Asked for only while the row has none, so later selections reuse the page; after a null
    // answer the next selection asks again.
    if (!row->page)
        row->page = manager->getWidget(id);
    QWidget* page = row->page.data();
    if (!m_tabBar->hasTab(id))
        m_tabBar->addTab(row->name, row->icon, true, page, id);
    if (!page)
        return;
    // setCurrentWidget() accepts only widgets the layout holds, so the page must be added first.
    // It may still be in another window's stack, and is then taken from there.
    addPageToStack(page, id);
    m_stack->setCurrentWidget(page);
    if (id >= 2 && id <= 5) {
        if (auto* live = qobject_cast<CRealPlayWidget*>(page)) {
            // Exactly one connection, to the window that now holds the page.
            disconnect(live, &CRealPlayWidget::emitGotoFunctionWidget, nullptr, nullptr);
            connect(live, &CRealPlayWidget::emitGotoFunctionWidget, this, &CNorlaMainWidget::onSelectedFuction);
        }
    }
}

// Several windows can be connected to the same signal; the active-window test lets one of them
// answer instead of each opening the page.
void CNorlaMainWidget::onConfig(long deviceId)
{
    if (QApplication::activeWindow() != this)
        return;
    CFuncWidgetManager* manager = CFuncWidgetManager::Instance();
    onSelectedFuction(13);
    // onSelectedFuction() does not report a refusal, so the right is asked again; otherwise
    // getWidget() would be called for a user who may not open the page.
    if (!manager->hasRight(13))
        return;
    if (auto* page = qobject_cast<CDeviceConfigWidget*>(manager->getWidget(13)))
        page->selectDevice(deviceId);
}

// Target 0 tears the tab off into a new window, target 1 takes the tab into this window, and other
// values do nothing. The page itself moves; it is not made anew.
void CNorlaMainWidget::onDropWidget(sTabInfo info, int target)
{
    if (target == 0) {
        if (!m_functions.contains(info.id))
            return;
        const sTabInfo row = m_functions.value(info.id);
        auto* window = new CNorlaMainWidget(nullptr, windowFlagsFromSettings(), 1);
        CFuncWidgetManager::Instance()->addDetachedWindow(window);
        window->setWindowTitle(QCoreApplication::applicationName());
        const QSize minimum = CMainIni::getMinimumSize();
        window->setMinimumSize(minimum);
        // expandedTo() takes the larger value for each side: a stored 800x600 with a minimum of
        // 1000x500 opens at 1000x600.
        window->setGeometry(QRect(QCursor::pos(), CMainIni::getWindowSize().expandedTo(minimum)));
        window->showNormal();
        // This adds the tab and the page without showing it; the selection below brings it to the
        // front, and also fetches a page if the row had none yet.
        addFunctionPage(window, row.page, row.name, row.icon, true, true, info.id);
        window->onSelectedFuction(info.id);
    } else if (target == 1) {
        addFunctionPage(this, info.page, info.name, info.icon, true, true, info.id);
        m_tabBar->selectTab(info.id);
    }
}

void CNorlaMainWidget::onWidgetRemoved(int position)
{
    if (position < 0 || position >= m_stackIds.size())
        return;
    // Taking the id out shifts the later ones as the stack has shifted: [0, 2, 7] without position
    // 1 becomes [0, 7], and tab 2 goes. The list is in step again before the bar is called.
    const int id = m_stackIds.takeAt(position);
    if (id >= 0)
        m_tabBar->removeTab(id, false);
}

void CNorlaMainWidget::OnSystemTrayClicked(QSystemTrayIcon::ActivationReason reason)
{
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick)
        return;
    activateWindow();
    showNormal();
}

void CNorlaMainWidget::setWindowStatus(int state)
{
    if (state == 1 || state == 2 || state == 4) {
        m_tabBar->setMaximized(true);
        show();
    } else {
        showNormal();
    }
}

int CNorlaMainWidget::confirmClose()
{
    if (m_tornOff)
        return 0;
    const int answer =
        CMessageBox::question(this, tr("Prompt"), QStringLiteral("%1 %2?").arg(tr("Do you want to close"), versionAppName()),
                              tr("Yes"), tr("No"));
    // Answer 0 is the Yes button. Any other answer counts as No, so closeEvent() keeps the window.
    return answer == 0 ? 2 : 1;
}

void CNorlaMainWidget::writeLogoutRecord()
{
    Kessa_LogInfo record;
    std::memset(&record, 0, sizeof record);
    // LogType 0 sends the record to the operation table in CSqlLogManager.
    record.LogType = 0;
    record.Type = 2;
    const QDateTime now = QDateTime::currentDateTime();
    record.Year = now.date().year();
    record.Month = now.date().month();
    record.Day = now.date().day();
    record.Hour = now.time().hour();
    record.Minute = now.time().minute();
    record.Second = now.time().second();
    record.DeviceID = -1;
    record.Channel = -1;
    record.Count = -1;
    // The record is only queued here, and the result is ignored, so a refused record does not hold
    // up the closing.
    CSqlLogManager::Instance()->appendLog(record);
}

void CNorlaMainWidget::closeEvent(QCloseEvent* event)
{
    const int answer = confirmClose();
    if (answer == 1) {
        event->ignore();
        return;
    }
    if (answer == 2 && m_tornOff == 0)
        writeLogoutRecord();
    m_tabBar->closeWindowTabs(answer);
    event->accept();
}

void CNorlaMainWidget::resizeEvent(QResizeEvent* event)
{
    if (!CMainIni::getHasFrame()) {
        // The mask has the window's size, so it is rebuilt at every resize: pixels in color1 stay
        // visible and the color0 corners are cut off.
        const int radius = CMainIni::getMainWidgetArcR();
        QBitmap mask(size());
        mask.fill(Qt::color0);
        QPainter painter(&mask);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(path, Qt::color1);
        painter.end();
        setMask(mask);
    }
    QWidget::resizeEvent(event);
}

void CNorlaMainWidget::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(skinColor(Border));
        painter.setBrush(Qt::NoBrush);
        // The rectangle is one pixel larger on each side, so the straight edges fall outside the
        // window and only the corner arcs show: 100x50 becomes 102x52 from (-1, -1).
        painter.drawRoundedRect(rect().adjusted(-1, -1, 1, 1), 5, 5);
    }
    QWidget::paintEvent(event);
}
