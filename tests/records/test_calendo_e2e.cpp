// Planned in Norla, recorded by Calendo while Norla is closed: the operator
// puts a simulated camera's channel on the plan page, gives it the Default
// plan and a record disk, presses the run button; the real Calendo logs in
// and reaches "running"; this client closes (page, facade and core gone),
// and a record file on the disk grows. A new page shows Calendo running,
// its button stops it, and the file is whole and in the record index.
#include "RecordsTestSupport.h"
#include "KessaEvents.h"

#include "CCalendoDeviceSetWidget.h"
#include "CCalendoDiskSetWidget.h"
#include "CCalendoTimeSetWidget.h"
#include "CCalendoWidget.h"
#include "CDeviceTree.h"
#include "CDeviceTreeView.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CModelManager.h"
#include "CalendoRunStatus.h"
#include "DeviceTreeDefs.h"
#include "RecordDisks.h"
#include "UserPaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItem>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace records_test;

namespace {

// The record files under a folder with their sizes.
QMap<QString, qint64> recordFiles(const QString& folder)
{
    QMap<QString, qint64> out;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String(".avi")) || path.endsWith(QLatin1String(".h264")) ||
            path.endsWith(QLatin1String(".h265")))
            out.insert(path, QFileInfo(path).size());
    }
    return out;
}

// Video packets libavformat reads from the file; -1 when it cannot open it.
int videoPackets(const QString& path)
{
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, path.toLocal8Bit().constData(), nullptr, nullptr) != 0)
        return -1;
    int packets = -1;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            packets = 0;
            AVPacket* p = av_packet_alloc();
            while (av_read_frame(ctx, p) >= 0) {
                if (p->stream_index == video)
                    ++packets;
                av_packet_unref(p);
            }
            av_packet_free(&p);
        }
    }
    avformat_close_input(&ctx);
    return packets;
}

// The Calendo processes started from this folder (the page starts it
// detached, so it is no child of ours).
QList<qint64> calendoProcesses(const QString& program)
{
    QList<qint64> out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = pid.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            out << id;
    }
    return out;
}

// Index rows of the record database whose file is that one.
int indexRows(const QString& appFolder, const QString& file)
{
    int rows = 0;
    QDirIterator it(appFolder, {QStringLiteral("storage.db")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString db = it.next();
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-index"));
            c.setDatabaseName(db);
            if (c.open()) {
                QSqlQuery q(c);
                q.exec(QStringLiteral("SELECT FileDriver, FilePath FROM ManualRecord"));
                while (q.next())
                    if ((q.value(0).toString() + q.value(1).toString()).endsWith(QFileInfo(file).fileName()) ||
                        q.value(1).toString().endsWith(QFileInfo(file).fileName()))
                        ++rows;
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("e2e-index"));
    }
    return rows;
}

} // namespace

class CalendoEndToEnd : public QObject
{
    Q_OBJECT

    std::unique_ptr<CCalendoWidget> page;
    QTemporaryDir systemDisk, recordDisk;
    QString folder, program;
    int camera = 0;

    void openPage()
    {
        page = std::make_unique<CCalendoWidget>();
        page->resize(1400, 860);
        page->move(0, 0);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    }

    int status() { return CalendoRunStatus::read(CMainIni::applicationConfigPath(), -1); }

private slots:
    void initTestCase()
    {
        QVERIFY(systemDisk.isValid() && recordDisk.isValid());
        folder = QCoreApplication::applicationDirPath();
        // Both processes simulate the devices of this file.
        QFile set(folder + QStringLiteral("/devsim.json"));
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write(R"({"devices": [{"family": "maker", "name": "Plan Camera", "address": "127.0.0.51",
            "port": 34567, "analog": 1, "deviceType": 2, "serial": "SIMPLAN00000001",
            "main": {"width": 352, "height": 288, "fps": 25}, "sub": {"width": 352, "height": 288, "fps": 25}}]})");
        set.close();
        program = folder + QStringLiteral("/Calendo");
        QVERIFY(QFile::copy(QStringLiteral(KESSA_CALENDO), program));
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(startClient());
        camera = addByAddress(QStringLiteral("Plan Camera"), QStringLiteral("127.0.0.51"));
        QVERIFY(camera > 0);
        QVERIFY(waitLoggedIn(camera));
        RecordDisks::setProvider([this] {
            return QList<RecordDisk>{RecordDisks::folderDisk(systemDisk.path(), true),
                                     RecordDisks::folderDisk(recordDisk.path(), false)};
        });
    }

    void cleanupTestCase()
    {
        page.reset();
        RecordDisks::setProvider({});
        for (qint64 pid : calendoProcesses(program))
            ::kill(pid_t(pid), SIGKILL);
        stopClient();
    }

    void plannedHereRecordedByCalendoWhileThisClientIsClosed()
    {
        openPage();
        // Device Set: the camera's channel by a double click in the tree.
        page->tabs()->setCurrentIndex(0);
        CDeviceTreeView* view = page->deviceSetTab()->deviceTree()->tree()->view();
        QStandardItem* item = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(item = CModelManager::Instance()->findDeviceItem(ModelDeviceTree, camera), 30000);
        // Until the models see it connected, a double-click emits nothing.
        QTRY_VERIFY_WITH_TIMEOUT(item->data(RoleConnected).toInt() > 0, 30000);
        view->expandAll();
        view->scrollTo(item->index());
        QVERIFY(kessa_test::pointerClick(view->viewport()->mapToGlobal(view->visualRect(item->index()).center()), 1, 2));
        QTRY_COMPARE_WITH_TIMEOUT(page->deviceSetTab()->items().size(), 1, 10000);

        // Time Set: the Default plan (all day, every day, normal recording).
        page->tabs()->setCurrentIndex(2);
        CCalendoTimeSetWidget* t = page->timeSetTab();
        QTRY_COMPARE(t->channelCombo()->count(), 1);
        clearToast();
        QTest::mouseClick(t->defaultButton(), Qt::LeftButton);
        QCOMPARE(toast(), QStringLiteral("Default Success"));

        // Disk Set: the record disk checked, a reserve this machine's disk covers.
        page->tabs()->setCurrentIndex(1);
        CCalendoDiskSetWidget* d = page->diskSetTab();
        QTRY_COMPARE(d->model()->rowCount(), 2);
        const QRect check = d->table()->visualRect(d->model()->index(1, 0));
        QTest::mouseClick(d->table()->viewport(), Qt::LeftButton, {}, QPoint(check.left() + 8, check.center().y()));
        QCOMPARE(d->model()->item(1, 0)->checkState(), Qt::Checked);
        d->reserveEdit()->setFocus();
        d->reserveEdit()->selectAll();
        QTest::keyClicks(d->reserveEdit(), QStringLiteral("1"));
        QTest::mouseClick(d->okButton(), Qt::LeftButton);
        QTRY_COMPARE(CMainIni::getDiskNo(), recordDisk.path());
        screenshot(page.get(), QStringLiteral("calendo_e2e_planned"));

        // The run button: the real Calendo logs in with this operator and runs.
        QVERIFY(calendoProcesses(program).isEmpty());
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(status() == CalendoRunStatus::Running, 60000);
        const QList<qint64> running = calendoProcesses(program);
        QCOMPARE(running.size(), 1);
        for (const char* file : {"cmdline", "environ"}) {
            QFile f(QStringLiteral("/proc/%1/%2").arg(running.first()).arg(QLatin1String(file)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(!f.readAll().contains("qelto"), file);
        }

        // This client closes: page, facade and core gone.
        page.reset();
        stopClient();

        // Calendo records alone: a file on the record disk grows.
        QString file;
        qint64 size = 0;
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && file.isEmpty()) {
            const auto files = recordFiles(recordDisk.path());
            if (!files.isEmpty()) {
                file = files.firstKey();
                size = files.first();
            }
            QTest::qWait(200);
        }
        QVERIFY2(!file.isEmpty(), "no record file on the record disk");
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > size, 20000);
        QTest::qWait(2000);
        QVERIFY(QFileInfo(file).size() > size);

        // A new client and page: Calendo shows running; its button stops it.
        QVERIFY(startClient());
        openPage();
        QTRY_VERIFY_WITH_TIMEOUT(page->running(), 5000);
        screenshot(page.get(), QStringLiteral("calendo_e2e_running"));
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QCOMPARE(status(), int(CalendoRunStatus::Stopped));
        QTRY_COMPARE_WITH_TIMEOUT(status(), int(CalendoRunStatus::NotStarted), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(calendoProcesses(program).isEmpty(), 30000);

        // The file is whole and indexed.
        QVERIFY2(videoPackets(file) > 25, qPrintable(file));
        QTRY_VERIFY_WITH_TIMEOUT(indexRows(folder, file) >= 1, 10000);
    }

    // Calendo killed with SIGKILL while it records (after the plan above):
    // the key keeps its 5, the page shows it not started and unlocks its
    // tabs, and the next start indexes the file the killed one left open.
    void aKilledCalendoShowsStoppedAndItsOpenFileIsIndexedAtTheNextStart()
    {
        if (!page)
            openPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 5000);
        const QMap<QString, qint64> before = recordFiles(recordDisk.path());
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(status() == CalendoRunStatus::Running, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(page->running(), 5000);
        QString file;
        QElapsedTimer waited;
        waited.start();
        while (file.isEmpty() && waited.elapsed() < 60000) {
            const QMap<QString, qint64> now = recordFiles(recordDisk.path());
            for (auto it = now.begin(); it != now.end(); ++it)
                if (!before.contains(it.key()) && it.value() > 100 * 1024)
                    file = it.key();
            QTest::qWait(100);
        }
        QVERIFY2(!file.isEmpty(), "no new record file grows");
        const QList<qint64> running = calendoProcesses(program);
        QCOMPARE(running.size(), 1);
        QCOMPARE(::kill(pid_t(running.first()), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(calendoProcesses(program).isEmpty(), 10000);
        QCOMPARE(status(), int(CalendoRunStatus::Running));
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 2000);
        QCOMPARE(page->runLabel()->text(), QStringLiteral("Run status is not started"));
        QVERIFY(page->tabs()->isEnabled() && page->diskSetTab()->isEnabled());
        screenshot(page.get(), QStringLiteral("calendo_e2e_killed"));
        QCOMPARE(indexRows(folder, file), 0);

        // Started again: the left file is indexed, then the button stops it.
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(status() == CalendoRunStatus::Running, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(indexRows(folder, file) == 1, 20000);
        QVERIFY2(videoPackets(file) > 25, qPrintable(file));
        QTRY_VERIFY_WITH_TIMEOUT(page->running(), 5000);
        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status(), int(CalendoRunStatus::NotStarted), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(calendoProcesses(program).isEmpty(), 30000);
    }

    // A record disk that is a real small file system (tmpfs of 64 MB, which
    // statvfs reports as such): the Disk Set tab warns that Calendo cannot
    // record on it, and a running Calendo says so on the page, first as too
    // small, then, filled up, as full.
    void aSmallThenFullDiskIsShownOnThePageAndTheDiskTab()
    {
        QTemporaryDir mountPoint;
        QVERIFY(mountPoint.isValid());
        QProcess mount;
        mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                              QStringLiteral("size=64m"), QStringLiteral("tmpfs"), mountPoint.path()});
        if (!mount.waitForFinished(10000) || mount.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("no small file system can be mounted here, the full-disk case is NOT tested: %1")
                                 .arg(QString::fromLocal8Bit(mount.readAllStandardError()))));
        struct Unmount {
            QString path;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path}); }
        } unmount{mountPoint.path()};
        quint64 total = 0, freeBytes = 0;
        QVERIFY(RecordDisks::volumeSpace(mountPoint.path(), &total, &freeBytes));
        QVERIFY2(total <= 64ull << 20 && freeBytes > 32ull << 20, "statvfs reports the small file system");
        RecordDisks::setProvider([this, root = mountPoint.path()] {
            return QList<RecordDisk>{RecordDisks::folderDisk(systemDisk.path(), true),
                                     RecordDisks::folderDisk(recordDisk.path(), false),
                                     RecordDisks::folderDisk(root, false)};
        });
        struct Disks {
            CalendoEndToEnd* t;
            ~Disks()
            {
                RecordDisks::setProvider([t = t] {
                    return QList<RecordDisk>{RecordDisks::folderDisk(t->systemDisk.path(), true),
                                             RecordDisks::folderDisk(t->recordDisk.path(), false)};
                });
            }
        } disks{this};

        if (!page)
            openPage();
        QTRY_VERIFY_WITH_TIMEOUT(!page->running(), 5000);
        CMainIni::setDiskNo(mountPoint.path());
        CMainIni::setDiskReserveSpace(0);
        page->tabs()->setCurrentIndex(0);
        page->tabs()->setCurrentIndex(1);
        CCalendoDiskSetWidget* d = page->diskSetTab();
        QTRY_COMPARE(d->model()->rowCount(), 3);
        QCOMPARE(d->model()->item(2, 0)->checkState(), Qt::Checked);
        QTRY_VERIFY(d->warningLabel()->isVisible());
        QVERIFY(d->warningLabel()->text().contains(mountPoint.path()));
        screenshot(page.get(), QStringLiteral("calendo_e2e_small_disk_tab"));

        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(status() == CalendoRunStatus::Running, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(CalendoRunStatus::readDisk(CMainIni::applicationConfigPath()),
                                  int(KESSA_RECORD_DISK_LOW), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page->diskNote()->isVisible(), 2000);
        QCOMPARE(page->diskNote()->text(), CalendoRunStatus::diskText(KESSA_RECORD_DISK_LOW));
        screenshot(page.get(), QStringLiteral("calendo_e2e_small_disk"));

        // Filled by something else: the file system has no byte left.
        QFile filler(mountPoint.path() + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {}
        filler.close();
        QVERIFY(RecordDisks::volumeSpace(mountPoint.path(), &total, &freeBytes));
        QVERIFY2(freeBytes < (1ull << 20), "statvfs reports it full");
        QTRY_COMPARE_WITH_TIMEOUT(CalendoRunStatus::readDisk(CMainIni::applicationConfigPath()),
                                  int(KESSA_RECORD_DISK_FULL), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->diskNote()->text(), CalendoRunStatus::diskText(KESSA_RECORD_DISK_FULL), 2000);
        screenshot(page.get(), QStringLiteral("calendo_e2e_full_disk"));

        QTest::mouseClick(page->runButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(status(), int(CalendoRunStatus::NotStarted), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(calendoProcesses(program).isEmpty(), 30000);
        QTRY_VERIFY(!page->diskNote()->isVisible());
        CMainIni::setDiskNo(recordDisk.path());
    }
};

RECORDS_TEST_MAIN(CalendoEndToEnd)
#include "test_calendo_e2e.moc"
