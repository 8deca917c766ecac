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

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace frame_test {

XvfbServer::XvfbServer()
{
    unsetenv("DISPLAY");
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    // Xvfb picks a free display itself and writes its number to the pipe.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int r = posix_spawn(&pid, "/usr/bin/Xvfb", &fa, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (r != 0) {
        close(fds[0]);
        return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    m_pid = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
}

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
