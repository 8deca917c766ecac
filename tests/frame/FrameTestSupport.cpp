#include "FrameTestSupport.h"

#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <string>
#include <unistd.h>

namespace frame_test {

SkinnedApplicationFolder::SkinnedApplicationFolder()
{
    m_theme = qEnvironmentVariable("KESSA_TEST_THEME", QStringLiteral("default"));
    QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/skin"), m_dir.path() + QStringLiteral("/skin"));
    CMainIni::setApplicationFolder(m_dir.path());
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("GUI/theme"), m_theme}});
    CMainIni::resetCache();
    applySkin();
}

SkinnedApplicationFolder::~SkinnedApplicationFolder()
{
    CMainIni::setApplicationFolder(QString());
}

QString screenshot(const QWidget* widget, const QString& name, const QString& theme)
{
    const QString folder = QStringLiteral(KESSA_TEST_OUTPUT "/") + theme;
    QDir().mkpath(folder);
    QWidget* window = const_cast<QWidget*>(widget->window());
    // What the window shows now must have reached the X server.
    window->repaint();
    QEventLoop settle;
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    const QRect area = window->frameGeometry();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    shot.save(path);
    return path;
}

} // namespace frame_test
