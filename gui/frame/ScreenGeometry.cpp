/*
 * Answers two questions about the screen a widget is on: which area windows may use, and whether
 * an X11 compositing manager is running. Both accept a null widget and then fall back to the
 * primary screen or to screen number 0.
 */
#include "ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

QRect availableGeometryOf(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool compositingActive(const QWidget* widget)
{
    // Null when Qt runs on a platform other than X11, which makes the answer false.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The manager owns the selection "_NET_WM_CM_S<screen number>".
    QScreen* screen = widget ? widget->screen() : nullptr;
    const QList<QScreen*> screens = QGuiApplication::screens();
    // indexOf gives -1 for a screen not in the list; that is raised to 0.
    const int number = screen ? std::max<int>(0, int(screens.indexOf(screen))) : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(number);
    // The 1 asks for an existing atom only, so the query creates none on the server.
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool active = owner && owner->owner != XCB_NONE;
    // xcb replies belong to the caller and are released with free, which accepts null.
    std::free(owner);
    std::free(atom);
    return active;
}
