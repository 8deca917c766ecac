#include "EmapTestSupport.h"

#include "CEditMapSources.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace emap_test {

bool startClient()
{
    const bool started = kessa_test::startRefreshingClient([] {
        kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
        CMainIni::resetCache();
        devsim::Simulator::instance().setConnectTimeoutMs(100);
    });
    if (!started)
        return false;
    // Motion alarms reach the pages only when the alarm settings enable them.
    CMainIni::setMotionDetect(true);
    return true;
}

int simulate(const char* name, const char* address, int analog, int digital)
{
    return kessa_test::simulate(name, address, analog, digital, 0);
}

bool drawPicture(const QString& path, int width, int height, const char* format)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(QColor(236, 232, 220));
    QPainter p(&img);
    p.setPen(QColor(150, 150, 170));
    for (int x = 0; x < width; x += 100)
        p.drawLine(x, 0, x, height);
    for (int y = 0; y < height; y += 100)
        p.drawLine(0, y, width, y);
    p.setPen(QColor(40, 40, 90));
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (int x = 0; x < width; x += 100)
        for (int y = 0; y < height; y += 100)
            p.drawText(x + 3, y + 14, QStringLiteral("%1,%2").arg(x).arg(y));
    p.end();
    return img.save(path, format);
}

void when(std::function<bool()> condition, std::function<void()> fn, int timeoutMs, bool always)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, condition, fn, timeoutMs, always] {
        const bool ready = condition();
        if (!ready && clock->elapsed() < timeoutMs)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        if (ready || always)
            fn();
    });
    timer->start(20);
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files.insert(path, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

// The menu's "Add Map", Qt's file dialog with the path typed, the add
// dialog with the name typed and Return; started by a right click there.
void addMapByRightClick(const QPoint& global, const QString& picture, const QString& name, const QString& shot,
                        const QWidget* over)
{
    bool menuSeen = false, fileSeen = false, addSeen = false;
    QRect placed;
    // What a step may take under load (the file dialog retries for up to
    // five seconds); the steps together stay within the wait below.
    const int kStepMs = 15000;
    const std::function<void()> addStep = [&, name, picture, shot] {
        auto* dialog = qobject_cast<CEditMapSources*>(QApplication::activeModalWidget());
        const bool exposed = QTest::qWaitForWindowExposed(dialog);
        addSeen = dialog->pathEdit()->text() == picture;
        placed = dialog->frameGeometry();
        dialog->nameEdit()->setFocus();
        QTest::keyClicks(dialog->nameEdit(), name);
        screenshot(dialog, shot);
        QTest::keyClick(dialog->nameEdit(), Qt::Key_Return);
        QVERIFY(exposed);
    };
    const std::function<void()> fileStep = [&, picture] {
        // The add dialog follows once this one has taken the path.
        when([] { return qobject_cast<CEditMapSources*>(QApplication::activeModalWidget()) != nullptr; }, addStep,
             kStepMs);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        fileSeen = dialog->windowTitle() == QLatin1String("Browse");
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        // Checked at the end: a dialog left open would hold the test.
        const bool exposed = QTest::qWaitForWindowExposed(dialog);
        edit->setFocus();
        QTest::keyClicks(edit, picture);
        // The dialog may clear the field when its folder has loaded,
        // or its completer may take the Return: typed again and
        // Return again each second until it has taken the path (at
        // most five times).
        QPointer<QFileDialog> open(dialog);
        auto* retry = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(retry, &QTimer::timeout, [retry, edit, open, tries, picture] {
            if (!open || !open->isVisible() || ++*tries > 5) {
                retry->stop();
                retry->deleteLater();
                return;
            }
            if (edit->completer())
                edit->completer()->popup()->hide();
            qWarning() << "e-map test: the file dialog still open with" << edit->text();
            if (edit->text() != picture) {
                edit->clear();
                QTest::keyClicks(edit, picture);
            }
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::keyClick(edit, Qt::Key_Return);
        retry->start(1000);
        QVERIFY(exposed);
    };
    when([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [&] {
             // Each step's wait starts once the step before it has come.
             when([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, fileStep,
                  kStepMs);
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             menuSeen = menu->actions().size() == 1 && menu->actions()[0]->text() == QLatin1String("Add Map");
             // Through the X server too, once the menu's window is on the screen.
             QVERIFY(QTest::qWaitForWindowExposed(menu));
             QVERIFY(pointerClick(menu->mapToGlobal(menu->actionGeometry(menu->actions()[0]).center())));
         },
         kStepMs);
    QVERIFY(pointerClick(global, 3));
    QTRY_VERIFY_WITH_TIMEOUT(menuSeen && fileSeen && addSeen, 3 * kStepMs + 2000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    if (over) {
        const QRect area(over->mapToGlobal(QPoint(0, 0)), over->size());
        QVERIFY2(area.contains(placed.center()),
                 qPrintable(QStringLiteral("the dialog at %1,%2 %3x%4 lies away from the page")
                                .arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())));
        QVERIFY(qAbs(placed.center().x() - area.center().x()) <= 40 && qAbs(placed.center().y() - area.center().y()) <= 40);
    }
}

} // namespace emap_test
