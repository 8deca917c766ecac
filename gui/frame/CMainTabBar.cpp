/*
 * Lays out the tabs of a main window in its title bar and moves those that do not fit into a
 * drop-down menu. m_tabs finds a tab by function id, and each of those tabs is also in either
 * m_visible or m_hidden; m_usedWidth counts the width of the visible ones. setCurrentIndex changes
 * the checked tab silently, while selectedFunction tells the outside which page to show. Tabs
 * leave by removeTab and arrive by addTab, and dropEvent reports a tab dragged in from another
 * bar. Before the window's tabs close or a new skin restarts the program, storeLivePages records
 * the open live pages.
 */
#include "CMainTabBar.h"

#include "CAboutDialog.h"
#include "CAppVersionInfo.h"
#include "CFuncWidgetManager.h"
#include "CGlobalData.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CRealPlayWidget.h"
#include "LoginedUser.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalMapper>
#include <QToolButton>

namespace {

// The file name must begin with a slash, since it is appended directly to the skin folder.
QIcon skinIcon(const char* file)
{
    return QIcon(skinPath() + QLatin1String(file));
}

bool versionFileExists()
{
    return CAppVersionInfo::Instance()->hasVersionFile();
}

} // namespace

CMainTabBar::CMainTabBar(QWidget* owner)
    : CTitleBar(owner)
{
    setAcceptDrops(true);
    m_group = new QButtonGroup(this);
    // Exclusive, so checking one tab's button unchecks the previous one.
    m_group->setExclusive(true);
    m_tabArea = new QWidget(this);
    // Empty filler that takes the width the tabs leave free.
    m_tabArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_layout = new QHBoxLayout(this);
    // Room on the right for the window buttons, which the title bar places.
    m_layout->setContentsMargins(0, 5, 90, 0);
    m_layout->setSpacing(0);

    m_logo = new QFrame(this);
    m_logo->setObjectName(QStringLiteral("MainLogo"));
    const QPixmap logo(skinPath() + QStringLiteral("/logos/logo_top_main.png"));
    if (!logo.isNull()) {
        m_logo->setFixedSize(logo.size());
        QPalette palette = m_logo->palette();
        // The logo is painted as the frame's background, which needs the auto-fill set below; the
        // mask cuts away its transparent parts.
        palette.setBrush(QPalette::All, m_logo->backgroundRole(), QBrush(logo));
        m_logo->setPalette(palette);
        m_logo->setMask(logo.mask());
    } else {
        // An empty logo still occupies layout index 0, which keeps the insert positions 1 and 2
        // used for tabs valid.
        m_logo->setFixedSize(0, 0);
    }
    m_logo->setAutoFillBackground(true);
    m_layout->addWidget(m_logo);
    m_layout->addWidget(m_tabArea);

    m_hiddenButton = new QToolButton(this);
    m_hiddenButton->setObjectName(QStringLiteral("BtnHidenTabs"));
    m_hiddenButton->setFixedSize(20, 40);
    m_hiddenButton->setIcon(skinIcon("/buttons/arrowdown.png"));
    m_hiddenButton->setIconSize(QSize(20, 20));
    m_layout->addWidget(m_hiddenButton);

    m_updateButton = new QToolButton(this);
    m_updateButton->setObjectName(QStringLiteral("BtnUpdate"));
    m_updateButton->setFixedSize(22, 22);
    m_updateButton->setIcon(skinIcon("/buttons/update.png"));
    m_updateButton->setIconSize(QSize(20, 20));
    m_updateButton->setToolTip(tr("Application of a new version is released, click to download"));
    m_layout->addWidget(m_updateButton);
    m_updateButton->hide();

    m_spacer = new QFrame(this);
    m_spacer->setFixedSize(15, 20);
    m_layout->addWidget(m_spacer);

    m_skinButton = new QToolButton(this);
    m_skinButton->setObjectName(QStringLiteral("BtnSkin"));
    m_skinButton->setFixedSize(20, 20);
    m_skinButton->setIcon(skinIcon("/buttons/skin.png"));
    m_skinButton->setIconSize(QSize(18, 18));
    m_skinButton->setToolTip(tr("Change skin"));
    m_skinButton->setAutoRaise(true);
    m_layout->addWidget(m_skinButton);
    m_skinButton->setVisible(CMainIni::getShowTheme());

    m_aboutButton = new QToolButton(this);
    m_aboutButton->setObjectName(QStringLiteral("BtnAbout"));
    m_aboutButton->setText(tr("About"));
    if (versionFileExists()) {
        m_layout->addWidget(m_aboutButton);
        connect(m_aboutButton, &QToolButton::clicked, this, &CMainTabBar::onAbout);
    } else {
        m_aboutButton->hide();
    }

    m_buttonSize = QSize(18, 18);
    setButtonIcons(skinPath());
    for (QToolButton* b : {minButton(), maxButton(), closeButton()})
        b->setAutoRaise(true);
    setObjectName(QStringLiteral("MainTabBar"));

    m_mapper = new QSignalMapper(this);
    // idClicked comes from a user's click, not from setChecked. Code that changes the tab itself
    // must therefore emit selectedFunction, as selectTab and removeTab do.
    connect(m_group, &QButtonGroup::idClicked, this, &CMainTabBar::selectedFunction);
    connect(m_hiddenButton, &QToolButton::clicked, this, &CMainTabBar::onShowHidenTab);
    // Slots run in the order they were connected, so a tab picked from the menu is visible and
    // checked before selectedFunction goes out. Hidden tabs are mapped by int and skins by string,
    // which lets one mapper serve both menus.
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CMainTabBar::setCurrentIndex);
    connect(m_mapper, &QSignalMapper::mappedInt, this, &CMainTabBar::selectedFunction);
    connect(m_mapper, &QSignalMapper::mappedString, this, &CMainTabBar::onSelectSkin);
    connect(m_updateButton, &QToolButton::clicked, this, &CMainTabBar::updateApp);
    connect(m_updateButton, &QToolButton::clicked, this, &CMainTabBar::onUpdate);
    connect(m_skinButton, &QToolButton::clicked, this, &CMainTabBar::onSkin);
    connect(CAppVersionInfo::Instance(), &CAppVersionInfo::updateFound, m_updateButton, &QWidget::setVisible);

    // Adds up the controls beside the tabs plus one tab width. A new control in the bar has to be
    // added here too.
    m_reservedWidth = m_logo->width() + m_hiddenButton->width() + m_updateButton->width() + m_spacer->width()
                      + m_skinButton->width() + m_aboutButton->width() + minButton()->width()
                      + maxButton()->width() + closeButton()->width() + tabWidth();
    updateHiddenButton();
}

int CMainTabBar::tabWidth() const
{
    return CMainIni::getTabButtonSize();
}

int CMainTabBar::checkedId() const
{
    return m_group->checkedId();
}

void CMainTabBar::updateHiddenButton()
{
    m_hiddenButton->setVisible(!m_hidden.isEmpty());
}

// Needs a non-empty m_visible. It leaves m_usedWidth alone, so the caller subtracts a tab width
// unless another tab takes the place. m_hidden works as a stack: the tab hidden last comes back
// first.
void CMainTabBar::hideLastVisible()
{
    CMainTab* last = m_visible.takeLast();
    last->hide();
    m_hidden.append(last);
}

// Adds a tab and checks it, returning its id; an id of -1 takes the next counter value. If the id
// already has a tab, that tab is only brought forward, and the name, icon and page passed in are
// not applied. selectedFunction is not emitted.
int CMainTabBar::addTab(QString name, QIcon icon, bool detachable, QWidget* page, int id)
{
    if (id == -1)
        id = m_tabCounter++;
    // Once: a docked tab brings the name its first bar wrapped already.
    if (name.size() > 15 && !name.contains(QLatin1Char('\n'))) {
        // Breaks a name of more than 15 characters at the first space from index 5 on: "Remote
        // Playback Manager" becomes "Remote", a line break, then " Playback Manager" with its
        // space kept. A name without such a space stays on one line.
        for (int i = 5; i < name.size(); ++i) {
            if (name.at(i).isSpace()) {
                name.insert(i, QLatin1Char('\n'));
                break;
            }
        }
    }
    if (!m_tabs.contains(id)) {
        auto* tab = new CMainTab(this);
        tab->setFixedWidth(tabWidth());
        connect(tab, &CMainTab::dropWidget, this, &CMainTabBar::dropWidget);
        if (detachable)
            tab->setToolTip(tr("Drag Out of the window"));
        sTabInfo info;
        info.id = id;
        info.name = name;
        info.icon = icon;
        info.detachable = detachable;
        info.page = page;
        tab->setInfo(info);
        tab->show();
        // The button's group id is the function id, so idClicked and checkedId yield it directly.
        m_group->addButton(tab->button(), id);
        m_tabs.insert(id, tab);
        // Index 0 is the logo. A fixed function goes to the front, a detachable one to the second
        // place; m_visible gets the same order below.
        m_layout->insertWidget(detachable ? 2 : 1, tab);
        const int T = tabWidth();
        // With a tab width of 100 and 450 usable, the first five tabs each add 100, as 400 is
        // still within 450. The sixth finds 500 in use, so in a visible bar the last tab is hidden
        // instead and the total stays 500. This has to happen before the new tab enters m_visible,
        // or the new tab itself could be the one hidden.
        if (m_usedWidth <= usableWidth()) {
            m_usedWidth += T;
        } else if (isVisible()) {
            if (!m_visible.isEmpty())
                hideLastVisible();
        } else {
            // A later resize sorts it out.
            m_usedWidth += T;
        }
        // qMin keeps the position valid when the list is still empty.
        m_visible.insert(detachable ? qMin(1, int(m_visible.size())) : 0, tab);
        connect(tab, &CMainTab::closed, this, &CMainTabBar::onClosed);
    }
    setCurrentIndex(id);
    updateHiddenButton();
    return id;
}

// Checks the tab with this id, and does nothing for an unknown one. A hidden tab first trades
// places with the last visible one, so m_usedWidth stays the same: with A, B, C visible and a
// detachable D hidden, choosing D leaves A, D, B visible and C hidden.
void CMainTabBar::setCurrentIndex(int id)
{
    CMainTab* tab = m_tabs.value(id);
    if (!tab)
        return;
    if (m_hidden.contains(tab)) {
        const bool detachable = tab->info().detachable;
        // A hidden tab keeps its old place in the layout, so it is taken out and put back in
        // front.
        m_layout->removeWidget(tab);
        m_layout->insertWidget(detachable ? 2 : 1, tab);
        tab->show();
        m_hidden.removeOne(tab);
        m_visible.insert(detachable ? qMin(1, int(m_visible.size())) : 0, tab);
        // With a single entry the tab just shown would be the one hidden again.
        if (m_visible.size() > 1)
            hideLastVisible();
        updateHiddenButton();
    }
    tab->button()->setChecked(true);
}

void CMainTabBar::selectTab(int id)
{
    setCurrentIndex(id);
    emit selectedFunction(id);
}

// Takes the tab out of the bar and selects the first visible one, or emits tabIsEmpty when none is
// left. The live page is released before the lookup, so that happens even if the id has no tab.
void CMainTabBar::removeTab(int id, bool releaseLivePage)
{
    if (releaseLivePage) {
        if (CFuncWidgetManager* manager = CFuncWidgetManager::existing())
            manager->releaseLivePage(id);
    }
    CMainTab* tab = m_tabs.value(id);
    if (tab) {
        // Hidden and not deleted: this can run inside the tab's own closed signal, after which
        // finishDrag still emits dropWidget from the same object.
        tab->hide();
        m_tabs.remove(id);
        if (m_hidden.removeOne(tab)) {
            // A tab that did not fit took no width; it only leaves the menu.
        } else {
            m_visible.removeOne(tab);
            // The freed width is given back only if no hidden tab can fill it; otherwise the tab
            // hidden last moves in and the total is unchanged.
            if (m_hidden.isEmpty()) {
                m_usedWidth -= tabWidth();
            } else {
                CMainTab* back = m_hidden.takeLast();
                if (back->isHidden())
                    back->show();
                m_visible.append(back);
            }
        }
        if (m_tabs.isEmpty()) {
            emit tabIsEmpty();
        } else if (!m_visible.isEmpty()) {
            const int first = m_visible.first()->info().id;
            if (m_tabs.value(first) == m_visible.first()) {
                setCurrentIndex(first);
                emit selectedFunction(first);
            }
        }
        --m_tabCounter;
    }
    updateHiddenButton();
}

void CMainTabBar::onClosed(QToolButton* button)
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        if (it.value()->button() == button) {
            // removeTab changes m_tabs and so invalidates the iterator, hence the return straight
            // after it.
            removeTab(it.key(), true);
            return;
        }
    }
}

void CMainTabBar::resizeEvent(QResizeEvent* event)
{
    const int T = tabWidth();
    // Hides tabs until the total fits, then shows tabs again while it is within the limit, so it
    // ends on the first total above usableWidth() if enough tabs exist. With a tab width of 100
    // and 500 in use, shrinking to 250 hides three tabs, leaving 200, and brings one back for 300.
    while (m_usedWidth > usableWidth() && !m_visible.isEmpty()) {
        hideLastVisible();
        m_usedWidth -= T;
    }
    while (m_usedWidth <= usableWidth() && !m_hidden.isEmpty()) {
        CMainTab* back = m_hidden.takeLast();
        back->show();
        m_visible.append(back);
        m_usedWidth += T;
    }
    updateHiddenButton();
    CTitleBar::resizeEvent(event);
}

void CMainTabBar::onShowHidenTab()
{
    QMenu menu(this);
    for (CMainTab* tab : std::as_const(m_hidden)) {
        QAction* action = menu.addAction(tab->info().icon, tab->info().name);
        m_mapper->setMapping(action, tab->info().id);
        // The overload without arguments finds the mapping through the sending action.
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    }
    const QPoint at = m_hiddenButton->mapToGlobal(m_hiddenButton->rect().bottomLeft()) - QPoint(40, 0);
    m_menu = &menu;
    menu.exec(at);
    // The menu lives on the stack, so the pointer to it must be cleared before it goes out of
    // scope.
    m_menu = nullptr;
}

void CMainTabBar::onSkin()
{
    QMenu menu(this);
    const QString current = CMainIni::getTheme();
    // Each subfolder of skin is offered as a skin, sorted by name.
    const QStringList skins = QDir(CMainIni::applicationFolder() + QStringLiteral("/skin/"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& skin : skins) {
        QAction* action = menu.addAction(tr(skin.toUtf8().constData()));
        if (skin == current) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        // Maps the folder name and not the translated label, since onSelectSkin compares it with
        // the theme setting and stores it there.
        m_mapper->setMapping(action, skin);
        connect(action, &QAction::triggered, m_mapper, qOverload<>(&QSignalMapper::map));
    }
    m_menu = &menu;
    menu.exec(QCursor::pos());
    m_menu = nullptr;
}

void CMainTabBar::onSelectSkin(const QString& skin)
{
    if (skin == CMainIni::getTheme())
        return;
    // Saved before the question, so the chosen skin is kept even if the user declines the restart.
    CMainIni::setTheme(skin);
    const int answer = CMessageBox::question(QApplication::activeWindow(), tr("Prompt"),
                                             tr("Do you want to restart this application immediately?"), tr("Yes"),
                                             tr("No"));
    // The result 0 stands for the first button, Yes.
    if (answer != 0)
        return;
    // Comes before savePreviewXml so that CGlobalData already holds the current open flags and
    // window modes.
    storeLivePages();
    const QString config = LoginedUser::configPath();
    if (!config.isEmpty()
        && kessa::CIniStore(config).value(QStringLiteral("Monitor/ResumePreview"), false).toBool())
        CGlobalData::Instance()->savePreviewXml(LoginedUser::folder());
    QCoreApplication::exit(799);
}

void CMainTabBar::onUpdate()
{
    CAppVersionInfo::Instance()->startUpdater();
}

void CMainTabBar::onAbout()
{
    CAboutDialog box(this);
    box.exec();
}

void CMainTabBar::onMinimal()
{
    if (m_owner)
        m_owner->showMinimized();
}

void CMainTabBar::onMaxNormal(bool)
{
    toggleMaximised(skinPath(), "CMainTabBar");
}

void CMainTabBar::onClose()
{
    if (m_owner)
        m_owner->close();
}

void CMainTabBar::setMaximized(bool maximized)
{
    maxButton()->setChecked(maximized);
    onMaxNormal(maximized);
}

// Copies to CGlobalData which live pages exist and, for those, their window mode. Does nothing if
// no page manager was created.
void CMainTabBar::storeLivePages()
{
    CFuncWidgetManager* manager = CFuncWidgetManager::existing();
    if (!manager)
        return;
    for (int i = 0; i < CGlobalData::kLivePages; ++i) {
        const bool inUse = manager->isLivePageCreated(i);
        CGlobalData::Instance()->setLivePageOpen(i, inUse);
        if (inUse) {
            // Live page i has the function id i + 2, so page 0 is widget 2. The cast skips a
            // widget that is missing or of another type.
            if (auto* page = qobject_cast<CRealPlayWidget*>(manager->getWidget(i + 2)))
                CGlobalData::Instance()->setLivePageWindowMode(i, page->getWindowMode());
        }
    }
}

// Acts on modes 0 and 2 only. Both record and release the live pages and hide the bar; mode 2 also
// stops all recording first and closes the detached windows.
void CMainTabBar::closeWindowTabs(int mode)
{
    if (!m_owner || (mode != 0 && mode != 2))
        return;
    if (mode == 2) {
        if (CGlobalLogic* logic = CGlobalLogic::existing())
            logic->stopAllRecord();
    }
    // Must precede the releases below, while the manager can still report the pages in use.
    storeLivePages();
    if (CFuncWidgetManager* manager = CFuncWidgetManager::existing()) {
        for (QAbstractButton* button : m_group->buttons())
            manager->releaseLivePage(m_group->id(button));
        if (mode == 2)
            manager->closeDetachedWindows();
    }
    hide();
}

// Sorts a drop by its source without changing anything; dropEvent acts on the answer. The data is
// tested before the source, so list items and channels are refused wherever they come from.
CMainTabBar::DropDecision CMainTabBar::decideDrop(QObject* source, const QMimeData* data) const
{
    if (source == this)
        return DropIgnored;
    const QString id = data ? QString::fromUtf8(data->data(QStringLiteral("id"))) : QString();
    if (!id.isEmpty() || (data && (data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist"))
                                   || data->hasFormat(QStringLiteral("recordChannel_id")))))
        return DropIgnored;
    // Qt reports no source when the drag began in another program.
    if (!source)
        return DropAccepted;
    auto* tab = qobject_cast<CMainTab*>(source);
    if (!tab)
        return DropIgnored;
    // A tab whose parent is this bar was dropped back home; one from another bar is to be docked
    // here.
    return tab->parentWidget() == this ? DropLinked : DropDocked;
}

void CMainTabBar::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepts broadly so that the drop arrives at all; decideDrop makes the real choice in
    // dropEvent.
    if (event->source() != this)
        event->acceptProposedAction();
}

void CMainTabBar::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->source() != this)
        event->acceptProposedAction();
}

void CMainTabBar::dropEvent(QDropEvent* event)
{
    QObject* source = event->source();
    switch (decideDrop(source, event->mimeData())) {
    case DropIgnored:
        event->ignore();
        return;
    case DropLinked:
        // This action makes finishDrag of the dragged tab return without closing it.
        event->setDropAction(Qt::LinkAction);
        break;
    case DropDocked: {
        event->setDropAction(Qt::TargetMoveAction);
        // A copy, because handlers of dropWidget may change or remove the source tab while they
        // run.
        const sTabInfo info = static_cast<CMainTab*>(source)->info();
        event->accept();
        emit dropWidget(info, 1);
        return;
    }
    case DropAccepted:
        break;
    }
    event->accept();
}

void CMainTabBar::paintEvent(QPaintEvent* event)
{
    {
        // The block ends the painter before the base class paints, as a widget may have only one
        // active painter at a time.
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, skinColor(MainTitleBackBegin));
        gradient.setColorAt(1, skinColor(MainTitleBackEnd));
        painter.fillRect(rect(), gradient);
    }
    CTitleBar::paintEvent(event);
}
