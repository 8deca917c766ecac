/*
 * Repaints the window, lets events run briefly, then grabs its area from the screen and saves it.
 */
#include "WindowShot.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace kessa_test {

QString windowShot(QWidget* widget, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    QWidget* window = widget->window();
    // What the window shows now must have reached the X server.
    window->repaint();
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    // The frame geometry takes in the window manager's border and title bar.
    const QRect area = window->frameGeometry();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    // Window 0 means the whole screen, so anything covering the window is in the picture too.
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    shot.save(path);
    return path;
}

} // namespace kessa_test
