/*
 * Makes the program's function pages by number, hands them to the windows that show them, and
 * keeps the helpers they share. Control enters through getWidget(), which looks in m_pages, falls
 * back to makePage() and stores a watched pointer, so a page that died with its window is simply
 * made again. Page numbers 2 to 5 are the live pages; they map to indexes 0 to 3 of m_liveInUse,
 * which the request, take and release methods share. Capture results arrive by signal from
 * CGlobalLogic, so that object has to exist before the manager is built.
 */
#include "CFuncWidgetManager.h"

#include "CAlarmConfigWidget.h"
#include "CAppVersionInfo.h"
#include "CAlarmInfoWidget.h"
#include "CBackupWidget.h"
#include "CBatchUpgradeWidget.h"
#include "CCalendoWidget.h"
#include "CCaptureDialog.h"
#include "CDecCofingPanel.h"
#include "CDesktopInfoTipWidget.h"
#include "CDeviceConfigWidget.h"
#include "CDeviceManagerWidget.h"
#include "CEMapWidget.h"
#include "CGlobalLogic.h"
#include "CLogInfoWidget.h"
#include "CMainIni.h"
#include "CMyCloudWidget.h"
#include "CNorlaMainWidget.h"
#include "CPlaybackWidget.h"
#include "CRealPlayWidget.h"
#include "CRecordSettings.h"
#include "CSearchDeviceThread.h"
#include "CSystemConfigWidget.h"
#include "CTourConfigWidget.h"
#include "CUserManageWidget.h"
#include "FancyMessageBox.h"
#include "KessaClient.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <new>

CFuncWidgetManager* CFuncWidgetManager::s_instance = nullptr;

CFuncWidgetManager* CFuncWidgetManager::Instance()
{
    if (!s_instance)
        s_instance = new CFuncWidgetManager;
    return s_instance;
}

void CFuncWidgetManager::UnInstance()
{
    // The pointer is cleared after the delete, so a later Instance() builds a fresh manager
    // instead of returning a dead one.
    delete s_instance;
    s_instance = nullptr;
}

CFuncWidgetManager* CFuncWidgetManager::existing()
{
    return s_instance;
}

namespace {

QString versionAppName()
{
    return CAppVersionInfo::Instance()->mainVersion().appName;
}

} // namespace

CFuncWidgetManager::CFuncWidgetManager()
{
    m_capture = new CCaptureDialog(nullptr);
    // existing() rather than Instance(): the latter would create the logic object and start the
    // client core as a side effect of building the tray.
    if (CGlobalLogic* logic = CGlobalLogic::existing()) {
        connect(logic, &CGlobalLogic::capturePicture, this,
                [this](long device, int channel, int result, QString path) {
                    onPictureCaptured(device, channel, result, path);
                });
        connect(logic, &CGlobalLogic::showVideoPicture, this, &CFuncWidgetManager::onShowVideoPicture);
    }
    m_tray = new QSystemTrayIcon(this);
    m_tray->setIcon(QIcon(skinPath() + QStringLiteral("/icons/norla.png")));
    m_tray->setToolTip(versionAppName());
    // A QMenu accepts only a widget as parent and the manager is none, so the menu stays without
    // one and the destructor has to free it.
    m_menu = new QMenu;
    m_tipAction = m_menu->addAction(tr("Hide alarm tip"));
    // Signal to signal: the menu entry does nothing here itself, the work belongs to whoever is
    // connected to the manager's signal.
    connect(m_tipAction, &QAction::triggered, this, &CFuncWidgetManager::setAlarmTipWidget);
    QAction* quit = m_menu->addAction(tr("Quit"));
    connect(quit, &QAction::triggered, this, &CFuncWidgetManager::closeAllWidget);
    m_tray->setContextMenu(m_menu);
    // Shown even where no tray is available (a bare X server): the icon
    // then only waits for one.
    m_tray->setVisible(true);
    connect(m_tray, &QSystemTrayIcon::activated, this, &CFuncWidgetManager::activated);
}

// Windows go first. Deleting a window deletes the pages placed in it, which turns their entries in
// m_pages null, so the second loop frees just the survivors without a parent and nothing is
// deleted twice.
CFuncWidgetManager::~CFuncWidgetManager()
{
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
    m_windows.clear();
    // A page placed in a window belongs to it; one never placed (the tip,
    // the hidden alarm list, pages only asked for) would outlive everything.
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page && !page->parentWidget())
            delete page.data();
    }
    m_pages.clear();
    // Neither has a parent: the manager is their owner.
    m_tray->setContextMenu(nullptr);
    delete m_menu;
    m_menu = nullptr;
    delete m_capture;
    m_capture = nullptr;
}

// Builds a page without a parent; the caller places it. Live pages get the first of their 64
// window numbers: id 2 starts at 0, id 3 at 64, id 4 at 128, id 5 at 192. Playback starts at 256,
// right behind the last live window, 255. A new page id needs a case here and, if it is
// restricted, one in hasRight().
QWidget* CFuncWidgetManager::makePage(int id)
{
    switch (id) {
    case 2:
    case 3:
    case 4:
    case 5:
        return new (std::nothrow) CRealPlayWidget((id - 2) * 64, nullptr);
    case 6:
        return new (std::nothrow) CDeviceManagerWidget(nullptr);
    case 7:
        return new (std::nothrow) CPlaybackWidget(256, nullptr);
    case 8:
        return new (std::nothrow) CRecordSettings(nullptr);
    case 9:
        return new (std::nothrow) CLogInfoWidget(nullptr);
    case 10:
        return new (std::nothrow) CTourConfigWidget(nullptr);
    case 11:
        return new (std::nothrow) CSystemConfigWidget(nullptr);
    case 12:
        return new (std::nothrow) CAlarmInfoWidget(nullptr);
    case 13:
        return new (std::nothrow) CDeviceConfigWidget(nullptr);
    case 14:
        return new (std::nothrow) CAlarmConfigWidget(nullptr);
    case 15:
        return new (std::nothrow) CUserManageWidget(nullptr);
    case 16:
        return new (std::nothrow) CMyCloudWidget(nullptr);
    case 40:
        return new (std::nothrow) CDesktopInfoTipWidget(nullptr);
    case 41:
        return new (std::nothrow) CBackupWidget(nullptr);
    case 42:
        return new (std::nothrow) CDecCofingPanel(nullptr);
    case 43:
        return new (std::nothrow) CBatchUpgradeWidget(nullptr);
    case 44:
        return new (std::nothrow) CCalendoWidget(nullptr);
    case 45:
        return new (std::nothrow) CEMapWidget(nullptr);
    default:
        return nullptr;
    }
}

// value() yields a null pointer for an unknown id and inserts nothing, unlike the [] used in
// getWidget().
QWidget* CFuncWidgetManager::existingWidget(int id) const
{
    return m_pages.value(id).data();
}

QWidget* CFuncWidgetManager::getWidget(int id)
{
    // The [] creates a null entry for an id seen for the first time. If makePage() has no page for
    // it, the entry is removed again, so m_pages doesn't fill up with unknown ids.
    QPointer<QWidget>& slot = m_pages[id];
    if (!slot) {
        slot = makePage(id);
        if (!slot) {
            m_pages.remove(id);
            return nullptr;
        }
    }
    // Taken out of the map before the tip branch may insert another entry, so the return value
    // doesn't hang on a reference into the map.
    QWidget* page = slot.data();
    if (id == 40) {
        // The alarm list exists, hidden, from the moment the tip does.
        QPointer<QWidget>& list = m_pages[12];
        if (!list) {
            list = makePage(12);
            if (list) {
                list->hide();
                list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            }
        }
    }
    // Set at each request, not just at creation, so a page released earlier counts as used again
    // once somebody asks for it.
    if (id >= 2 && id <= 5)
        m_liveInUse[id - 2] = true;
    page->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return page;
}

// Maps a function id to the right bit that gates it, then asks the core. Several ids can share a
// bit: 1 to 5 all need bit 0, 9 and 11 both need bit 5. An id not listed, such as 10 or 12, is
// open to everyone, while a listed id is refused as long as no logic object exists.
bool CFuncWidgetManager::hasRight(int id)
{
    int bit = -1;
    switch (id) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        bit = 0;
        break;
    case 6:
        bit = 4;
        break;
    case 7:
        bit = 1;
        break;
    case 8:
        bit = 9;
        break;
    case 9:
    case 11:
        bit = 5;
        break;
    case 13:
        bit = 3;
        break;
    case 14:
        bit = 6;
        break;
    case 45:
        bit = 7;
        break;
    default:
        return true;
    }
    CGlobalLogic* logic = CGlobalLogic::existing();
    return logic && logic->getUserPower(bit) > 0;
}

bool CFuncWidgetManager::isLivePageCreated(int index) const
{
    return index >= 0 && index < kLivePages && m_liveInUse[index];
}

void CFuncWidgetManager::setLivePageInUse(int index, bool inUse)
{
    if (index >= 0 && index < kLivePages)
        m_liveInUse[index] = inUse;
}

// Takes a page id, whereas setLivePageInUse() takes an index: releaseLivePage(4) clears index 2.
// The page object itself stays.
void CFuncWidgetManager::releaseLivePage(int id)
{
    if (id >= 2 && id <= 5)
        m_liveInUse[id - 2] = false;
}

// Finds the first free live page and marks it at once, so two calls in a row can't get the same
// one. The result is an index; the page id is index + 2. With pages 0 and 1 in use it returns 2,
// meaning page id 4. The answer is -1 when all are taken or the id is not 1.
int CFuncWidgetManager::takeFreeLivePage(int id)
{
    if (id != 1)
        return -1;
    for (int i = 0; i < kLivePages; ++i) {
        if (!m_liveInUse[i]) {
            m_liveInUse[i] = true;
            return i;
        }
    }
    return -1;
}

bool CFuncWidgetManager::addDetachedWindow(QWidget* window)
{
    m_windows.append(window);
    return true;
}

bool CFuncWidgetManager::closeDetachedWindows()
{
    // The walk uses a copy and the member is emptied first, so code that runs while a window is
    // destroyed can change m_windows without disturbing the loop.
    const QList<QPointer<QWidget>> windows = m_windows;
    m_windows.clear();
    for (const QPointer<QWidget>& window : windows) {
        auto* main = qobject_cast<CNorlaMainWidget*>(window.data());
        // Windows already deleted read as null here. One that is not a torn-off main window leaves
        // the list but stays alive.
        if (!main || main->tornOff() != 1)
            continue;
        // The panes go with the window: their previews close in the core too,
        // or the core keeps the streams (and a window schedule records them).
        // The stored preview layout keeps them for the next start.
        if (CGlobalLogic::existing()) {
            // The core is called directly on purpose: CGlobalLogic::stopPreviewByWnd() would also
            // drop the window's record from the preview list, and savePreviewXml() writes that
            // list.
            for (const CRealPlayWidget* live : main->findChildren<CRealPlayWidget*>())
                for (int i = 0; i < 64; ++i)
                    if (Kessa_Client_IsWindowPlaying(live->windowBase() + i) == 1)
                        Kessa_Client_StopPreviewByWnd(live->windowBase() + i);
        }
        delete main;
    }
    return true;
}

CSearchDeviceThread* CFuncWidgetManager::searchDeviceThread()
{
    if (!m_search)
        m_search = new (std::nothrow) CSearchDeviceThread(this);
    return m_search;
}

bool CFuncWidgetManager::startDeviceSearch(int timeoutMs, bool ipv6)
{
    CSearchDeviceThread* thread = searchDeviceThread();
    if (!thread)
        return true;
    // A search in progress runs to its end; the values serve the next one.
    thread->exit(0);
    thread->setTimeout(timeoutMs);
    thread->setIpv6(ipv6 ? 1 : 0);
    // start() does nothing while the thread is still running, so a request during a search starts
    // no second one.
    thread->start(QThread::InheritPriority);
    return true;
}

// canonicalFilePath() resolves links and gives an empty string for a folder that doesn't exist.
// Empty therefore means "no usable folder", and onPictureCaptured() then deletes nothing.
QString CFuncWidgetManager::captureFolder() const
{
    CGlobalLogic* logic = CGlobalLogic::existing();
    const QString folder = logic ? logic->getCapturePath() : QString();
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

// Shows the picture and deletes the file unless the dialog ends with 1, which keeps it. A picture
// that could not be loaded also goes on to the deletion checks.
void CFuncWidgetManager::onPictureCaptured(long deviceId, int channel, int, const QString& path)
{
    const int shown = m_capture->showCapture(deviceId, channel, 0, path);
    if (shown < 0)
        FancyMessageBox::showMessage(tr("load picture failed"));
    else if (m_capture->exec() == 1)
        return;
    if (path.isEmpty())
        return;
    // Only a picture of the capture folder: the path comes with an event.
    const QFileInfo file(path);
    const QString folder = captureFolder();
    const QString real = file.canonicalFilePath();
    // The slash after the folder matters: with the folder /data/cap, the file /data/cap2/a.jpg
    // would pass a plain prefix test. Both sides are canonical paths, so ".." or a linked folder
    // in the event's path can't lead outside either.
    if (folder.isEmpty() || real.isEmpty() || file.isSymLink() || !QFileInfo(real).isFile()
        || !real.startsWith(folder + QLatin1Char('/'))) {
        qDebug().noquote() << "capture not deleted, not a picture of the capture folder:" << path;
        return;
    }
    QFile::remove(real);
}

void CFuncWidgetManager::onShowVideoPicture(int, QByteArray, int, int, int)
{
}

void CFuncWidgetManager::onSetActionText(const QString& text)
{
    m_tipAction->setText(text);
}
