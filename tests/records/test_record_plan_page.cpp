// The record plan page's header: Calendo's run status from
// "Calendo/RunStatus" (words, look, locked tabs), the run/stop button with
// its hand-over on standard input, and the version tab.
#include "RecordsTestSupport.h"

#include "CCalendoDeviceSetWidget.h"
#include "CCalendoDiskSetWidget.h"
#include "CCalendoTimeSetWidget.h"
#include "CCalendoVersionWidget.h"
#include "CCalendoWidget.h"
#include "CMainIni.h"
#include "CSingleInstance.h"
#include "Skin.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace records_test;

class RecordPlanPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<CCalendoWidget> page;
    QString config;
    // Held as a running Calendo holds it: the page believes the key only
    // while some copy holds the guard.
    std::unique_ptr<CSingleInstance> calendoGuard;

    void setStatus(const QVariant& value)
    {
        if (value.isValid())
            kessa::CIniStore::write(config, {{QStringLiteral("Calendo/RunStatus"), value}});
    }

    // Waits at most ms (100 by default) for the page to show the text and look.
    bool shows(const QString& text, bool running, int ms = 100)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (page->runLabel()->text() == text && page->running() == running &&
                page->tabs()->isEnabled() == !running && page->deviceSetTab()->isEnabled() == !running &&
                page->diskSetTab()->isEnabled() == !running && page->timeSetTab()->isEnabled() == !running &&
                page->runButton()->styleSheet().startsWith(
                    QStringLiteral("QToolButton{border:0px;border-image:url(%1/icons/%2)}")
                        .arg(skinPath(), running ? QStringLiteral("Status_On.png") : QStringLiteral("Status_Off.png"))))
                return true;
            QTest::qWait(5);
        }
        qWarning() << "shown:" << page->runLabel()->text() << page->running();
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(startClient());
        calendoGuard = std::make_unique<CSingleInstance>(QStringLiteral("Calendo"));
        QVERIFY(calendoGuard->tryLock());
        config = CMainIni::applicationConfigPath();
        QFile version(CMainIni::applicationFolder() + QStringLiteral("/version.txt"));
        QVERIFY(version.open(QIODevice::WriteOnly));
        version.write("[info]\nappname=Norla\nversion=V1.0.0.0.1\n[CalendoInfo]\nappname=Calendo\nversion=V1.1.0.0.7\n");
        version.close();
        page = std::make_unique<CCalendoWidget>();
        page->resize(1400, 800);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    void cleanupTestCase()
    {
        page.reset();
        stopClient();
    }

    void runStatusTable_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("running");
        QTest::newRow("no file") << QVariant() << "Run status is not started" << false;
        QTest::newRow("0") << QVariant(0) << "Run status is not started" << false;
        QTest::newRow("1") << QVariant(1) << "Run status start" << true;
        QTest::newRow("2") << QVariant(2) << "Run status logging in" << true;
        QTest::newRow("3") << QVariant(3) << "Run status login failed" << true;
        QTest::newRow("4") << QVariant(4) << "Run status is running(no power)" << true;
        QTest::newRow("5") << QVariant(5) << "Run status is running" << true;
        QTest::newRow("6") << QVariant(6) << "Run status is stopping" << true;
        QTest::newRow("7") << QVariant(7) << "Run status has stopped" << false;
        QTest::newRow("absent") << QVariant(QStringLiteral("absent")) << "Run status is not started" << false;
        QTest::newRow("hand-edited 12") << QVariant(12) << "Run status " << true;
    }

    void runStatusTable()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QFETCH(bool, running);
        if (!value.isValid()) {
            QFile::remove(config);
        } else if (value.toString() == QLatin1String("absent")) {
            // A file without the key.
            QFile::remove(config);
            kessa::CIniStore::write(config, {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
        } else {
            setStatus(value);
        }
        // Back to a known look first, so each row proves its own change.
        QTRY_VERIFY_WITH_TIMEOUT(page->runLabel()->text() == text, 1000);
        QVERIFY(shows(text, running));
        if (value == QVariant(4))
            screenshot(page.get(), QStringLiteral("record_plan_running"));
        if (value == QVariant(0))
            screenshot(page.get(), QStringLiteral("record_plan_not_started"));
        kessa::CIniStore::write(config, {{QStringLiteral("Login/username"), QStringLiteral("admin")}});
    }

    // What a Calendo killed with SIGKILL leaves: its last word in the key and
    // no copy holding the guard. The page shows it not started, tabs open.
    void aStatusNoCopyHoldsReadsNotStarted()
    {
        calendoGuard->release();
        for (const int left : {2, 3, 4, 5}) {
            setStatus(left);
            QVERIFY2(shows(QStringLiteral("Run status is not started"), false, 2000), qPrintable(QString::number(left)));
        }
        QVERIFY(calendoGuard->tryLock());
        QVERIFY(shows(QStringLiteral("Run status is running"), true, 2000));
        setStatus(0);
    }

    void buttonStopsARunningCalendoWithSeven()
    {
        setStatus(3);
        QVERIFY(QTest::qWaitFor([&] { return page->running(); }, 1000));
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QCOMPARE(kessa::CIniStore(config).value(QStringLiteral("Calendo/RunStatus")).toInt(), 7);
        // One poller pass later, however busy the machine.
        QVERIFY(shows(QStringLiteral("Run status has stopped"), false, 2000));
    }

    void buttonStartsCalendoWithTheIdentityOnItsStandardInput()
    {
        // A stand-in program that keeps what it was handed.
        const QString folder = CMainIni::applicationFolder();
        const QString program = folder + QStringLiteral("/fake-calendo");
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nd=$(dirname \"$0\")\necho \"$#\" > \"$d/args.txt\"\nenv > \"$d/env.txt\"\n"
                     "cat > \"$d/stdin.bin\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        CCalendoWidget::setCalendoProgram(program);
        setStatus(0);
        QVERIFY(shows(QStringLiteral("Run status is not started"), false, 2000));
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        // The look switches at once and goes back with the key.
        QVERIFY(page->running());
        QVERIFY(shows(QStringLiteral("Run status is not started"), false, 2000));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + QStringLiteral("/stdin.bin")) &&
                                     QFile(folder + QStringLiteral("/stdin.bin")).size() > 0,
                                 5000);
        QFile in(folder + QStringLiteral("/stdin.bin"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(in.readAll(), QByteArray("admin\0qelto\0", 12));
        QFile args(folder + QStringLiteral("/args.txt"));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(args.readAll().trimmed(), QByteArray("0"));
        QFile env(folder + QStringLiteral("/env.txt"));
        QVERIFY(env.open(QIODevice::ReadOnly));
        QVERIFY(!env.readAll().contains("qelto"));

        // A missing program: nothing reported, the look follows the key again.
        CCalendoWidget::setCalendoProgram(folder + QStringLiteral("/no-such-calendo"));
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QVERIFY(shows(QStringLiteral("Run status is not started"), false, 2000));
        CCalendoWidget::setCalendoProgram(QString());
    }

    void versionTab()
    {
        CCalendoVersionWidget* v = page->versionTab();
        QCOMPARE(v->nameLabel()->text(), QStringLiteral("Calendo"));
        QCOMPARE(v->channelsLabel()->text(), QStringLiteral("36"));
        QCOMPARE(v->versionLabel()->text(), QStringLiteral("V1.1.0.0.7"));
        QCOMPARE(page->tabs()->count(), 4);
        const QStringList names = {"Device Set", "Disk Set", "Time Set", "Version"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(page->tabs()->tabText(i), names[i]);
        page->tabs()->setCurrentIndex(3);
        screenshot(page.get(), QStringLiteral("record_plan_version_tab"));
        page->tabs()->setCurrentIndex(0);
    }

    // The page tells the operator that the tray program keeps the account
    // it is started with, in words on the page itself, above the tabs.
    void pageSaysTheTrayProgramKeepsTheAccount()
    {
        QLabel* note = page->accountNote();
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("tray program remembers the account")));
        const QRect onPage(note->mapTo(page.get(), QPoint(0, 0)), note->size());
        QVERIFY(page->rect().contains(onPage));
        QVERIFY(onPage.bottom() <= page->tabs()->mapTo(page.get(), QPoint(0, 0)).y());
        screenshot(page.get(), QStringLiteral("record_plan_account_note"));
    }

    void destructionEndsThePoller()
    {
        // A page made and dropped at once: the poller is waited for, never cut off.
        for (int i = 0; i < 3; ++i) {
            auto other = std::make_unique<CCalendoWidget>();
            QTest::qWait(i * 30);
            other.reset();
        }
    }
};

RECORDS_TEST_MAIN(RecordPlanPage)
#include "test_record_plan_page.moc"
