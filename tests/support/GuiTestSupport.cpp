/*
 * Lets a test drive the real application: it runs the program from a folder of its own, waits
 * while events go on, answers windows, types, moves the pointer, and checks pictures and layout. A
 * modal window or a drag holds its caller in an event loop of its own, so answers are armed before
 * the call that opens the window, and pointer and key steps are played by timers that fire inside
 * that loop. The armed answer, the box count, the picture folder and the X connection are shared
 * by the whole program and carry over from one test to the next.
 */
#include "GuiTestSupport.h"
#include "XSession.h"

#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "CModelManager.h"
#include "FancyMessageBox.h"
#include "CMainTabBar.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPair>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedLayout>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kessa_test {

namespace {
// Set for the copy of the program: its presence tells the copy that it already runs from the fresh
// folder, and its value is that folder.
const char* kFreshFolder = "KESSA_MAINWINDOW_FOLDER";

// A static inside a function is made at its first use, so setOutputFolder can be called while
// another file's statics are being set up, whatever the order of those files.
QString& folderOfShots()
{
    static QString folder;
    return folder;
}
} // namespace

// Returns -1 in the copy, meaning that the caller goes on with the tests. Any other value comes
// from the parent, after the copy has ended, and is the exit code to leave with.
int runFromFreshFolder(int argc, char** argv)
{
    if (std::getenv(kFreshFolder))
        return -1;
    char self[4096] = {0};
    // readlink writes no terminator, so the length comes from n.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    const std::string program(self, size_t(n));
    const std::string binFolder = program.substr(0, program.rfind('/'));
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kessa-mainwindow-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    const std::string copy = folder + "/" + program.substr(program.rfind('/') + 1);
    // The program is copied and not linked, because /proc/self/exe resolves links and the
    // application would find itself in the build folder again. Its skin, translations and probe
    // are only read or run, so links do. The quotes keep paths with spaces whole.
    const std::string command = "cp '" + program + "' '" + copy + "' && ln -s '" + binFolder + "/skin' '" + folder
                                + "/skin' && ln -s '" + binFolder + "/translations' '" + folder + "/translations' && ln -s '"
                                + binFolder + "/kessa-glprobe' '" + folder + "/kessa-glprobe'";
    if (std::system(command.c_str()) != 0)
        return 1;
    setenv(kFreshFolder, folder.c_str(), 1);
    const char* libraries = std::getenv("LD_LIBRARY_PATH");
    // The build folder comes first, so the copy finds the libraries there. The colon is added only
    // before an existing value, as an empty entry would stand for the current directory.
    const std::string path = binFolder + (libraries && *libraries ? std::string(":") + libraries : std::string());
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    // The list holds bare pointers into copy and argv, both of which live until execv, and it must
    // end with a null pointer.
    std::vector<char*> args{const_cast<char*>(copy.c_str())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A test killed at its time-out takes its copy with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(copy.c_str(), args.data());
        // Reached only when execv failed. _exit leaves without running the exit handlers and
        // stream flushes inherited from the parent.
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The folder can go only now that the copy has ended, since its configuration and program lie
    // in it.
    std::system(("rm -rf '" + folder + "'").c_str());
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "the tests ended by signal %d\n", WTERMSIG(status));
    return 1;
}

void prepareApplicationFolder()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    // The theme is written first and the cache reset after it, so a configuration read earlier
    // cannot hide the new value when the skin is applied.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("GUI/theme"), QStringLiteral("default")}});
    CMainIni::resetCache();
    applySkin();
}

// prepare runs once the application folder is set and before the skin is applied, which is the
// place to write configuration. beforeLogin runs when the model manager and the logic exist but
// nobody is logged in. On a failed login the result is false, and neither the device load nor the
// refresh is started.
bool startRefreshingClient(const std::function<void()>& prepare, const std::function<void()>& beforeLogin)
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    CMainIni::resetCache();
    if (prepare)
        prepare();
    applySkin();
    FancyMessageBox::Instance();
    CModelManager* models = CModelManager::Instance();
    CGlobalLogic* f = CGlobalLogic::Instance();
    if (beforeLogin)
        beforeLogin();
    if (!loginAdmin())
        return false;
    f->loadDevices();
    models->startRefresh();
    return true;
}

// Runs an event loop instead of sleeping, so timers, painting and queued calls go on during the
// wait.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done())
            return true;
        settle(20);
    }
    // One more look after the deadline, for a condition that came true during the last wait. With
    // a time-out of 0 this is the only check.
    return done();
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    whenShown([] { return QApplication::activeModalWidget(); }, std::move(action), timeoutMs);
}

void whenPopup(std::function<void(QWidget*)> action, int timeoutMs)
{
    whenShown([] { return QApplication::activePopupWidget(); }, std::move(action), timeoutMs);
}

// Call this before the action that opens the window, since that action may not return until the
// window is closed. find is asked again every 20 ms. The timer and the clock belong to the
// callback, which frees them on both ways out.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, find, action, timeoutMs] {
        QWidget* modal = find();
        if (modal && modal->isVisible()) {
            // The timer stops before action runs, because action may spin an event loop in which
            // another tick would call it again. It is freed with deleteLater as this code runs
            // inside its own signal.
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            // Giving up is silent and action is never called, so the test has to notice by other
            // means that no window came.
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

void doubleClick(QWidget* w, const QPoint& at)
{
    // Waiting out the double-click interval keeps an earlier click from pairing with the first one
    // here.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(w, Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(w, Qt::LeftButton, {}, at);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

namespace {

void typeText(QLineEdit* edit, const QString& text)
{
    // Plain ASCII goes key by key, so "Tor" is three clicks; one character above 127, as in "Tür",
    // sends the whole text in a single event.
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii)
        QTest::keyClicks(edit, text);
    else   // an input method's commit: the text in one key event
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
}

} // namespace

// Empties the field before typing, so its listeners see an empty text in between. typeOver
// replaces the selection with the first key instead, as a user would.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

void typeOver(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // With an input mask the old text is deleted first and the cursor moved to the start, so
    // typing fills the mask from its first place. An empty text needs the Delete as well, since no
    // key would follow to replace the selection.
    const bool masked = !edit->inputMask().isEmpty();
    if (text.isEmpty() || masked)
        QTest::keyClick(edit, Qt::Key_Delete);
    if (masked)
        QTest::keyClick(edit, Qt::Key_Home);
    typeText(edit, text);
}

namespace {

std::function<void(CMessageBox*)> g_nextBox;
int g_boxes = 0;

void boxHook(CMessageBox* box)
{
    ++g_boxes;
    // The armed answer is taken out before it is called, so it serves one box and may itself arm
    // the answer for the next. A moved-from function has no defined content, hence the explicit
    // null.
    std::function<void(CMessageBox*)> fn = std::move(g_nextBox);
    g_nextBox = nullptr;
    if (fn)
        fn(box);
    // A box with no answer armed, or one its answer left open, is closed with -99 on the next turn
    // of the event loop. With the box as context, the timer is dropped if the box is deleted
    // first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

} // namespace

void answerBoxes()
{
    CMessageBox::setOpenHook(boxHook);
}

void answerNextBox(std::function<void(CMessageBox*)> fn)
{
    g_nextBox = std::move(fn);
}

// Counts since the start of the program and is not reset, so a test compares the values before and
// after its step.
int boxesShown()
{
    return g_boxes;
}

// Makes an answer for answerNextBox. The label is copied to seen before the press, while the box
// is surely still there, and seen must live until the box has opened. The button's text must match
// exactly; if none does, the box stays open and boxHook closes it with -99.
std::function<void(CMessageBox*)> press(const QString& button, QString* seen)
{
    return [button, seen](CMessageBox* box) {
        // Checked after the press: a box left open would hold the test.
        const bool exposed = QTest::qWaitForWindowExposed(box->innerBox());
        if (seen)
            *seen = box->textLabel()->text();
        for (QPushButton* b : box->customButtons())
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        QVERIFY(exposed);
    };
}

namespace {

// Atomic because messages arrive on any thread while the main thread sets it.
std::atomic<QtMessageHandler> g_qtTestHandler{nullptr};

void mainThreadToQtTest(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QtMessageHandler qtTest = g_qtTestHandler;
    if (qtTest && (!app || QThread::currentThread() == app->thread())) {
        qtTest(type, context, text);
        return;
    }
    static std::mutex lock;
    {
        // Keeps lines from several threads from mixing on the error stream.
        std::lock_guard<std::mutex> one(lock);
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
    }
    if (type == QtFatalMsg)
        std::abort();
}

// dladdr tells which loaded file holds the address. With Qt Test linked statically that would be
// the program itself, and the answer is no.
bool inQtTestLibrary(const void* address)
{
    Dl_info info;
    return dladdr(address, &info) && info.dli_fname && std::strstr(info.dli_fname, "libQt6Test");
}

} // namespace

void keepOtherThreadsOffQtTestLog()
{
    if (g_qtTestHandler)
        return;
    // Installing a handler is what returns the current one, so ours goes in first and is taken out
    // again if the one before was not Qt Test's. g_qtTestHandler then stays null and a later call
    // can try again.
    const QtMessageHandler current = qInstallMessageHandler(mainThreadToQtTest);
    if (!current || !inQtTestLibrary(reinterpret_cast<const void*>(current))) {
        qInstallMessageHandler(current);   // not Qt Test's: left as it is
        return;
    }
    g_qtTestHandler = current;
}

void failUnansweredWindows(int timeoutMs)
{
    // One watchdog per application, however many starts ask for it.
    const char* kInstalled = "kessaModalWatchdog";
    // The cast also fails when there is no application or one without widgets. The mark is kept on
    // the application, so it ends with it and a later application gets a watchdog of its own.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || qApp->property(kInstalled).toBool())
        return;
    qApp->setProperty(kInstalled, true);
    auto* timer = new QTimer(qApp);
    // A QPointer turns null when its window is deleted, so a new window at the same address is not
    // taken for the old one.
    auto* seen = new QPointer<QWidget>;
    auto* clock = new QElapsedTimer;
    QObject::connect(qApp, &QObject::destroyed, [seen, clock] {
        delete seen;
        delete clock;
    });
    // The tick sets the precision: with a time-out of 5000 ms, a window is first seen up to 500 ms
    // after it opens and reported at the first tick from 5000 ms on, so within about 6 seconds.
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, [seen, clock, timeoutMs] {
        // A popup over a modal window is the one waiting for an answer.
        QWidget* open = QApplication::activePopupWidget();
        const bool popup = open && open->isVisible();
        if (!popup)
            open = QApplication::activeModalWidget();
        if (!open || !open->isVisible()) {
            *seen = nullptr;
            return;
        }
        if (*seen != open) {
            *seen = open;
            clock->start();
            return;
        }
        if (clock->elapsed() < timeoutMs)
            return;
        QString text = open->windowTitle();
        if (popup) {
            for (const QAction* a : open->actions())
                text += QStringLiteral(" | ") + a->text();
        } else {
            for (const QLabel* label : open->findChildren<QLabel*>())
                if (label->isVisible() && !label->text().isEmpty())
                    text += QStringLiteral(" | ") + label->text();
        }
        *seen = nullptr;
        const QString message = QStringLiteral("%1 nothing answered: %2 (%3)")
                                    .arg(popup ? QStringLiteral("a popup menu") : QStringLiteral("a modal window"),
                                         text, QString::fromLatin1(open->metaObject()->className()));
        // qFail needs a running test function to blame, so elsewhere the message goes to the error
        // stream. _Exit then ends the program from inside the modal loop without running
        // destructors.
        if (QTest::currentTestFunction()) {
            QTest::qFail(qPrintable(message), __FILE__, __LINE__);
        } else {
            // Outside a Qt Test function (set-up of a program of its own):
            // the program fails.
            std::fprintf(stderr, "%s\n", qPrintable(message));
            std::_Exit(1);
        }
        // Closing the window lets the blocked call return, so the remaining tests can run. seen
        // was cleared above, so a window that refuses to close is timed afresh and reported again.
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    });
    timer->start();
}

QString outputFolder()
{
    return folderOfShots();
}

void setOutputFolder(const QString& folder)
{
    folderOfShots() = folder;
}

// One pixel that differs from the top left one is enough; a null image counts as not painted.
bool painted(const QImage& image)
{
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

QString screenshot(QWidget* widget, const QString& name)
{
    QWidget* window = widget->window();
    // repaint draws at once, where update would only ask for it. The frame geometry is in screen
    // coordinates, as the grab needs.
    window->repaint();
    return screenshotArea(window->frameGeometry(), name);
}

QString screenshotArea(const QRect& area, const QString& name)
{
    // What the windows show now must have reached the X server.
    settle(150);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Window 0 is the whole screen, so popups and other windows lying over the area are in the
    // picture too.
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = outputFolder() + QStringLiteral("/%1.png").arg(name);
    QDir().mkpath(QFileInfo(path).absolutePath());   // a name may hold a folder
    const bool saved = shot.save(path);
    if (QTest::currentTestFunction()) {
        if (!painted(shot.toImage()))
            QTest::qFail(qPrintable(QStringLiteral("%1 is one flat colour: nothing was drawn").arg(path)), __FILE__,
                         __LINE__);
        else if (!saved)
            QTest::qFail(qPrintable(QStringLiteral("%1 could not be written").arg(path)), __FILE__, __LINE__);
    }
    return path;
}

// An empty result means that the text fits. A wrapping label is measured by height at its present
// width, any other by the width of its line: 120 px of text in a room of 100 gives "needs 120 px,
// shown in 100".
QString labelTextFault(const QLabel* label)
{
    const QRect room = label->contentsRect();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(room.width());
        if (needed > room.height())
            return QStringLiteral("\"%1\" needs %2 px, shown in %3").arg(label->text()).arg(needed).arg(room.height());
    } else {
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        if (needed > room.width())
            return QStringLiteral("\"%1\" needs %2 px, shown in %3").arg(label->text()).arg(needed).arg(room.width());
    }
    return QString();
}

QString pageGeometryFault(QWidget* mainWindow)
{
    // Pending layout requests are carried out first, as the positions read below would otherwise
    // be those from before the last change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    auto* bar = mainWindow->findChild<CMainTabBar*>();
    auto* stack = mainWindow->findChild<QStackedLayout*>();
    QWidget* page = stack ? stack->currentWidget() : nullptr;
    if (!bar || !page)
        return QStringLiteral("no tab bar or no page");
    const QRect barRect(bar->mapTo(mainWindow, QPoint(0, 0)), bar->size());
    // The bar is compared with its own height, so this checks its position and width only.
    if (barRect != QRect(0, 0, mainWindow->width(), barRect.height()))
        return QStringLiteral("tab bar at %1,%2 %3x%4").arg(barRect.x()).arg(barRect.y()).arg(barRect.width()).arg(barRect.height());
    auto* licence = mainWindow->findChild<QLabel*>(QStringLiteral("Licence"));
    const int bottom = licence && licence->isVisible() ? licence->mapTo(mainWindow, QPoint(0, 0)).y() : mainWindow->height();
    const QRect pageRect(page->mapTo(mainWindow, QPoint(0, 0)), page->size());
    // QRect::bottom() is the last row inside the rectangle. A bar 40 px high ends at 39, so in a
    // window of 600 px without the label the page starts at 40 and is 600 - 39 - 1 = 560 px high.
    const QRect expected(0, barRect.bottom() + 1, mainWindow->width(), bottom - barRect.bottom() - 1);
    if (pageRect != expected)
        return QStringLiteral("page at %1,%2 %3x%4, the space below the bar is %5,%6 %7x%8")
            .arg(pageRect.x()).arg(pageRect.y()).arg(pageRect.width()).arg(pageRect.height())
            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height());
    return QString();
}

bool pageInPlace(QWidget* mainWindow)
{
    const QString fault = pageGeometryFault(mainWindow);
    if (!fault.isEmpty() && QTest::currentTestFunction())
        QTest::qFail(qPrintable(QStringLiteral("the page is out of place: %1").arg(fault)), __FILE__, __LINE__);
    return fault.isEmpty();
}

namespace {

// The harness's own X connection for its input, made at the first step and
// kept to the end (closed after the X server had gone, it would end the
// program).
XSession& input()
{
    static XSession* x = new XSession;
    return *x;
}

// Steps played by timers, so they go on inside a drag's own event loop.
bool play(const QList<QPair<int, std::function<void()>>>& steps)
{
    if (!input().ok())
        return false;
    // Shared with the last timer, which may still fire after this function has given up and
    // returned.
    auto done = std::make_shared<bool>(false);
    int at = 0;
    for (const auto& step : steps) {
        // The delays add up: steps of 0, 200 and 200 ms fire at 0, 200 and 400 ms.
        at += step.first;
        QTimer::singleShot(at, qApp, step.second);
    }
    QTimer::singleShot(at + 100, qApp, [done] { *done = true; });
    QDeadlineTimer deadline(at + 20000);
    while (!*done && !deadline.hasExpired())
        QTest::qWait(10);
    return *done;
}

} // namespace

bool pointerDrag(const QPoint& from, const QPoint& to, bool viaDrag)
{
    XSession& x = input();
    QList<QPair<int, std::function<void()>>> steps;
    steps << qMakePair(0, std::function<void()>([&x, from] { x.move(from); }));
    steps << qMakePair(200, std::function<void()>([&x] { x.button(1, true); }));
    // Past the start distance first, then on to the target in steps, so the
    // toolkit sees a drag begin and the target sees it move.
    const QPoint start = viaDrag ? from + QPoint(20, 0) : from;
    if (viaDrag)
        steps << qMakePair(200, std::function<void()>([&x, start] { x.move(start); }));
    const int count = 4;
    for (int i = 1; i <= count; ++i) {
        // From (20,0) to (100,40) the steps are (40,10), (60,20), (80,30) and (100,40); the last
        // one always lands on the target itself.
        const QPoint p = start + (to - start) * i / count;
        steps << qMakePair(viaDrag ? 200 : 80, std::function<void()>([&x, p] { x.move(p); }));
    }
    steps << qMakePair(300, std::function<void()>([&x] { x.button(1, false); }));
    // An empty step adds time, here for the drop to be handled before play reports the end.
    steps << qMakePair(200, std::function<void()>([] {}));
    return play(steps);
}

bool pointerClick(const QPoint& global, int button, int repeat)
{
    XSession& x = input();
    QList<QPair<int, std::function<void()>>> steps;
    // The wait in front keeps this click from pairing with an earlier one. Within one call the
    // presses are 80 ms apart, so repeat 2 is meant to arrive as a double click.
    steps << qMakePair(QApplication::doubleClickInterval() + 50, std::function<void()>([&x, global] { x.move(global); }));
    for (int i = 0; i < repeat; ++i) {
        steps << qMakePair(i == 0 ? 100 : 60, std::function<void()>([&x, button] { x.button(button, true); }));
        steps << qMakePair(20, std::function<void()>([&x, button] { x.button(button, false); }));
    }
    steps << qMakePair(100, std::function<void()>([] {}));
    return play(steps);
}

bool pointerMove(const QPoint& global)
{
    XSession& x = input();
    return play({qMakePair(0, std::function<void()>([&x, global] { x.move(global); })),
                 qMakePair(50, std::function<void()>([] {}))});
}

bool keyTap(unsigned long keysym)
{
    XSession& x = input();
    // The press writes its result here and the release reads it, so a key that was not taken is
    // not released either. It is shared because a step may still be pending if play gives up.
    auto taken = std::make_shared<bool>(true);
    const bool played = play({qMakePair(0, std::function<void()>([&x, keysym, taken] { *taken = x.key(keysym, true); })),
                              qMakePair(30, std::function<void()>([&x, keysym, taken] {
                                  if (*taken)
                                      x.key(keysym, false);
                              })),
                              qMakePair(50, std::function<void()>([] {}))});
    return played && *taken;
}

bool pointerChoose(QWidget* popup, const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    // The menu must be on the screen first, since the click goes to a real screen position.
    if (!menu || !QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction* a : menu->actions()) {
        // The text is compared as the action holds it, so a mnemonic's ampersand has to be given
        // too.
        if (a->text() == text)
            return pointerClick(menu->mapToGlobal(menu->actionGeometry(a).center()));
    }
    return false;
}

} // namespace kessa_test
