#include "TvWallTestSupport.h"

#include "WindowShot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <memory>

namespace tvwall_test {

void whenModal(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (modal)
            fn(modal);
    });
    poll->start();
}

void answerNextBox(const QString& button, QString* asked)
{
    whenModal([button, asked](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        if (asked)
            *asked = box->text();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                return;
            }
        }
    });
}

void whenPopup(std::function<void(QWidget*)> fn)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    auto* deadline = new QDeadlineTimer(10000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, fn] {
        QWidget* popup = QApplication::activePopupWidget();
        if ((!popup || !popup->isVisible()) && !deadline->hasExpired())
            return;
        poll->stop();
        poll->deleteLater();
        delete deadline;
        if (popup)
            fn(popup);
    });
    poll->start();
}

namespace {

// XTest through the X library itself, loaded at run time (the pointer
// warp of the command-line tool does not move Xvfb's pointer).
class XTest
{
public:
    static XTest& instance()
    {
        static XTest x;
        return x;
    }
    bool ok() const { return m_display != nullptr; }
    void move(const QPoint& p)
    {
        m_motion(m_display, 0, p.x(), p.y(), 0);
        m_flush(m_display);
    }

    void button(int b, bool down)
    {
        m_button(m_display, unsigned(b), down ? 1 : 0, 0);
        m_flush(m_display);
    }

private:
    using OpenFn = void* (*)(const char*);
    using FlushFn = int (*)(void*);
    using MotionFn = int (*)(void*, int, int, int, unsigned long);
    using ButtonFn = int (*)(void*, unsigned, int, unsigned long);
    XTest()
    {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return;
        auto open = reinterpret_cast<OpenFn>(dlsym(x11, "XOpenDisplay"));
        m_flush = reinterpret_cast<FlushFn>(dlsym(x11, "XFlush"));
        m_motion = reinterpret_cast<MotionFn>(dlsym(xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<ButtonFn>(dlsym(xtst, "XTestFakeButtonEvent"));
        if (open && m_flush && m_motion && m_button)
            m_display = open(nullptr);
    }
    void* m_display = nullptr;
    FlushFn m_flush = nullptr;
    MotionFn m_motion = nullptr;
    ButtonFn m_button = nullptr;
};

// Steps played by timers, so they go on inside a drag's own event loop.
bool play(const QList<QPair<int, std::function<void()>>>& steps)
{
    if (!XTest::instance().ok())
        return false;
    auto done = std::make_shared<bool>(false);
    int at = 0;
    for (const auto& step : steps) {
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
    XTest& x = XTest::instance();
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
        const QPoint p = start + (to - start) * i / count;
        steps << qMakePair(viaDrag ? 200 : 80, std::function<void()>([&x, p] { x.move(p); }));
    }
    steps << qMakePair(300, std::function<void()>([&x] { x.button(1, false); }));
    steps << qMakePair(200, std::function<void()>([] {}));
    return play(steps);
}

bool pointerClick(const QPoint& global, int button, int repeat)
{
    XTest& x = XTest::instance();
    QList<QPair<int, std::function<void()>>> steps;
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
    XTest& x = XTest::instance();
    return play({qMakePair(0, std::function<void()>([&x, global] { x.move(global); })),
                 qMakePair(50, std::function<void()>([] {}))});
}

bool pointerChoose(QWidget* popup, const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(popup);
    if (!menu || !QTest::qWaitForWindowExposed(menu))
        return false;
    for (QAction* a : menu->actions()) {
        if (a->text() == text)
            return pointerClick(menu->mapToGlobal(menu->actionGeometry(a).center()));
    }
    return false;
}

QPoint centreOf(QAbstractItemView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    return view->viewport()->mapToGlobal(view->visualRect(index).center());
}

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString screenshot(QWidget* widget, const QString& name)
{
    return kessa_test::windowShot(widget, QStringLiteral(KESSA_TEST_OUTPUT "/tvwall"), name);
}

} // namespace tvwall_test
