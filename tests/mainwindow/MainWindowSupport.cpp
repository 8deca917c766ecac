#include "MainWindowSupport.h"

#include "CMainIni.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mainwindow_test {

namespace {
const char* kFreshFolder = "KESSA_MAINWINDOW_FOLDER";
}

int runFromFreshFolder(int argc, char** argv)
{
    if (std::getenv(kFreshFolder))
        return -1;
    char self[4096] = {0};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    const std::string program(self, size_t(n));
    const std::string binFolder = program.substr(0, program.rfind('/'));
    char pattern[] = "/tmp/kessa-mainwindow-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string folder = pattern;
    const std::string copy = folder + "/" + program.substr(program.rfind('/') + 1);
    const std::string command = "cp '" + program + "' '" + copy + "' && ln -s '" + binFolder + "/skin' '" + folder
                                + "/skin' && ln -s '" + binFolder + "/translations' '" + folder + "/translations'";
    if (std::system(command.c_str()) != 0)
        return 1;
    setenv(kFreshFolder, folder.c_str(), 1);
    const char* libraries = std::getenv("LD_LIBRARY_PATH");
    const std::string path = binFolder + (libraries && *libraries ? std::string(":") + libraries : std::string());
    setenv("LD_LIBRARY_PATH", path.c_str(), 1);
    std::vector<char*> args{const_cast<char*>(copy.c_str())};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        // A test killed at its time-out takes its copy with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execv(copy.c_str(), args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::system(("rm -rf '" + folder + "'").c_str());
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    std::fprintf(stderr, "the tests ended by signal %d\n", WTERMSIG(status));
    return 1;
}

void prepareApplicationFolder()
{
    CMainIni::setApplicationFolder(QCoreApplication::applicationDirPath());
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("GUI/theme"), QStringLiteral("default")}});
    CMainIni::resetCache();
    applySkin();
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    whenShown([] { return QApplication::activeModalWidget(); }, std::move(action), timeoutMs);
}

void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, find, action, timeoutMs] {
        QWidget* modal = find();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete clock;
        }
    });
    timer->start();
}

void failUnansweredModals(int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto* seen = new QPointer<QWidget>;
    auto* clock = new QElapsedTimer;
    QObject::connect(qApp, &QObject::destroyed, [seen, clock] {
        delete seen;
        delete clock;
    });
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, [seen, clock, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            *seen = nullptr;
            return;
        }
        if (*seen != modal) {
            *seen = modal;
            clock->start();
            return;
        }
        if (clock->elapsed() < timeoutMs)
            return;
        QString text = modal->windowTitle();
        for (const QLabel* label : modal->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                text += QStringLiteral(" | ") + label->text();
        *seen = nullptr;
        QTest::qFail(qPrintable(QStringLiteral("a modal window nothing answered: %1").arg(text)), __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start();
}

QString screenshot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT));
    QWidget* window = widget->window();
    window->repaint();
    return screenshotArea(window->frameGeometry(), name);
}

QString screenshotArea(const QRect& area, const QString& name)
{
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT));
    // What the windows show now must have reached the X server (the picture
    // only; no check depends on it).
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString path = QStringLiteral(KESSA_TEST_OUTPUT "/%1.png").arg(name);
    QDir().mkpath(QFileInfo(path).absolutePath());   // a name may hold a folder
    shot.save(path);
    return path;
}

} // namespace mainwindow_test
