// The backup page over the real core: copies of a data folder that the
// core and the log writer keep writing, replacing copies, a failed copy
// keeping the old one, the recovery's checks and its hand-over to the
// restore program after the core is down, the tray program stopped first,
// the backed-up stores back in place and the main program started again,
// and the conversion of a raw H.264 recording to AVI.
#include "AlarmsysTestSupport.h"
#include "ProgramProcesses.h"

#include "CAppVersionInfo.h"
#include "CBackupWidget.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "store/CIniStore.h"

#include <DevSim.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace alarmsys_test;
using kessa_test::processesOf;

namespace {

// The running test's reply to a message box. Lambdas stored here capture locals by reference, so
// the tests empty it again before they end.
std::function<void(CMessageBox*)> g_answer;
// The path that the next chooser call hands to the page; choose() sets it.
QString g_choice;
// Kind and filter the page passed at the last chooser call, kept for choosers() to compare; -1
// means no call yet.
int g_chooserKind = -1;
QString g_chooserFilter;

// Installed for the whole run. It lets g_answer press a button, and closes a box that is still
// open afterwards, so an unexpected question ends with an odd result instead of blocking the test
// in a modal loop.
void answerHook(CMessageBox* box)
{
    if (g_answer)
        g_answer(box);
    // Posted, so the box is closed from the event loop and not from inside its own hook. With the
    // box as context object the call is dropped if the box is destroyed first.
    if (box->isVisible())
        QTimer::singleShot(0, box, [box] { box->done(-99); });
}

// Takes the place of the file dialog: it records what was asked for and returns g_choice at once.
// An empty g_choice is what a cancelled dialog gives.
QString chooser(QWidget*, int kind, const QString&, const QString& filter)
{
    g_chooserKind = kind;
    g_chooserFilter = filter;
    return g_choice;
}

// Rows of a table in a database opened read-only; -1 when it cannot be read.
int rows(const QString& file, const QString& table)
{
    const QString name = QStringLiteral("alarmsys_backup_probe");
    int n = -1;
    {
        // The handle and the query live in this inner block so that both are gone before
        // removeDatabase, which complains about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only also means that a missing file is not created: open() fails, and the result
        // stays -1 rather than turning into an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next())
                n = q.value(0).toInt();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

// Replaces the whole content and reports success only if every byte was accepted. The file is
// closed on return, so the page sees the new content at the next click.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array, so the callers compare with content
// they know to be non-empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates table t holding the values 0 to count - 1, so 5 gives 0, 1, 2, 3, 4. The file must not
// have a table t yet, as CREATE TABLE would fail; failedCopyKeepsTheOldOne therefore deletes
// probe.db before making it again.
bool makeDatabase(const QString& file, int count)
{
    const QString name = QStringLiteral("alarmsys_make");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
            for (int i = 0; ok && i < count; ++i)
                ok = q.exec(QStringLiteral("INSERT INTO t VALUES (%1)").arg(i));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Video frames of an AVI as libavformat reads them; -1 when it cannot.
int aviFrames(const QString& file)
{
    // A failed avformat_open_input leaves nothing to close, so the early return is enough. Past
    // that point each path runs through avformat_close_input.
    AVFormatContext* ctx = nullptr;
    if (avformat_open_input(&ctx, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return -1;
    int frames = -1;
    if (avformat_find_stream_info(ctx, nullptr) >= 0) {
        const int video = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            // From here 0 is a real answer: there is a video stream but no packet in it. Packets
            // are counted without decoding them, and those of other streams are skipped.
            frames = 0;
            AVPacket* pkt = av_packet_alloc();
            while (av_read_frame(ctx, pkt) >= 0) {
                if (pkt->stream_index == video)
                    ++frames;
                // Each successful read hands over a reference to packet data, which has to be
                // dropped before the packet is reused.
                av_packet_unref(pkt);
            }
            av_packet_free(&pkt);
        }
    }
    avformat_close_input(&ctx);
    return frames;
}

// The entry through which page and tray program talk. In these tests 5 stands for a running tray
// program, 7 is what the page writes to ask it to stop, and 0 is the answer that it has stopped.
QString runStatusKey() { return QStringLiteral("Calendo/RunStatus"); }

} // namespace

// Qt Test runs the slots in the order declared here, and the tests build on each other: the backup
// tests fill m_target, the recovery tests read it, and the last one shuts the client down. Keep
// the order when adding a test, and put back whatever a later test relies on.
class BackupPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void choosers();
    void backupBadInput_data();
    void backupBadInput();
    void backupWhileTheCoreWrites();
    void backupAgainReplaces();
    void failedCopyKeepsTheOldOne();
    void conversionBadInput_data();
    void conversionBadInput();
    void conversionOfRawRecording();
    void recoveryBadInput();
    void recoveryTrayDoesNotStop();
    void recoveryNo();
    void recoveryYesRestoresTheBackup();

private:
    void choose(QToolButton* browse, const QString& path);

    // Holds the targets and sources outside the data folder; it is deleted with the test object.
    QTemporaryDir m_tmp;
    // The live data folder of the logged-in user, which the page backs up and restores.
    QString m_data;
    // The backup that the tests share. The blank in its name makes sure that paths with spaces
    // work.
    QString m_target;
    int m_sim = 0;
    // Set to null by the last test after it deletes the page, so the delete in cleanupTestCase
    // then does nothing.
    CBackupWidget* m_page = nullptr;
};

// Seeds the data folder with two groups of files: databases, config.ini, map.xml and map pictures
// that a backup must contain, and notes.txt and readme.txt that it must leave out.
void BackupPage::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    QVERIFY(startClient());
    CMessageBox::setOpenHook(answerHook);
    CBackupWidget::setChooser(chooser);
    m_data = CBackupWidget::dataFolder();
    QCOMPARE(m_data, CMainIni::applicationFolder() + QStringLiteral("/data/users/admin"));
    // Checked before the mkpath below, which would create the folder itself and hide that it was
    // missing.
    QVERIFY(QFileInfo(m_data).isDir());
    QVERIFY(QDir().mkpath(m_data + QStringLiteral("/maps")));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/floor.png"), QByteArray(1000, 'p')));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/yard.jpg"), QByteArray(2000, 'j')));
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/notes.txt"), "not a picture"));
    QVERIFY(writeFile(m_data + QStringLiteral("/map.xml"), "<?xml version=\"1.0\"?><maps/>"));
    QVERIFY(writeFile(m_data + QStringLiteral("/readme.txt"), "not of the set"));
    // These five rows are counted again in the first copy, after a failed copy and after the
    // restore.
    QVERIFY(makeDatabase(m_data + QStringLiteral("/probe.db"), 5));
    QVERIFY(kessa::CIniStore::write(m_data + QStringLiteral("/config.ini"), {{QStringLiteral("System/LogSavingdays"), 30}}));
    m_target = m_tmp.path() + QStringLiteral("/backup one");
    QVERIFY(QDir().mkpath(m_target));
    m_page = new CBackupWidget(nullptr);
    m_page->resize(900, 320);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
}

void BackupPage::cleanupTestCase()
{
    delete m_page;
    CMessageBox::setOpenHook(nullptr);
    CBackupWidget::setChooser(nullptr);
    stopClient();
}

// Picks a path the way a user does. The page calls chooser() during the click, so g_choice has to
// be set first.
void BackupPage::choose(QToolButton* browse, const QString& path)
{
    g_choice = path;
    click(browse);
}

// The H.264 button must ask for a file with its filter, the other three for a folder. What comes
// back lands in the edit next to the button, with two special cases for quotes and cancelling.
void BackupPage::choosers()
{
    choose(m_page->h264BrowseButton(), QStringLiteral("/x/clip.h264"));
    QCOMPARE(g_chooserKind, int(CBackupWidget::ChooseFile));
    QCOMPARE(g_chooserFilter, QStringLiteral("H264 Record File(*.h264)"));
    QCOMPARE(m_page->h264PathEdit()->text(), QStringLiteral("/x/clip.h264"));
    // A quote is refused, the edit kept; a cancelled chooser empties it.
    clearToast();
    choose(m_page->h264BrowseButton(), QStringLiteral("/x/it's.h264"));
    QCOMPARE(toast(), QStringLiteral("path name can't contains American single quotes!"));
    QCOMPARE(m_page->h264PathEdit()->text(), QStringLiteral("/x/clip.h264"));
    choose(m_page->h264BrowseButton(), QString());
    QCOMPARE(m_page->h264PathEdit()->text(), QString());
    for (QToolButton* b : {m_page->backupBrowseButton(), m_page->recoveryBrowseButton(), m_page->aviBrowseButton()}) {
        choose(b, m_tmp.path());
        QCOMPARE(g_chooserKind, int(CBackupWidget::ChooseFolder));
    }
    QCOMPARE(m_page->backupPathEdit()->text(), m_tmp.path());
    // The edit cannot be typed into, so a path gets there through the chooser and its quote check.
    QVERIFY(!m_page->backupPathEdit()->isEnabled());
    screenshot(m_page, QStringLiteral("backup_page"));
}

// The rows use m_data and m_tmp, which works because initTestCase has run before a data function
// is called.
void BackupPage::backupBadInput_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    const QString select = QStringLiteral("please select file path");
    QTest::newRow("empty") << QString() << select;
    QTest::newRow("missing") << m_tmp.path() + QStringLiteral("/nowhere") << select;
    QTest::newRow("a file") << m_data + QStringLiteral("/readme.txt") << select;
    QTest::newRow("the data folder") << m_data << select;
    // The same folder spelled differently: comparing the path texts would let it pass, and the
    // backup would then copy the stores onto themselves.
    QTest::newRow("the data folder by another path") << m_data + QStringLiteral("/maps/..") << select;
    // The parent of the user's folder. Accepting it would put a "maps" folder among the users'
    // folders, which the last check of the test looks for.
    QTest::newRow("inside the data folders") << CMainIni::applicationFolder() + QStringLiteral("/data/users") << select;
}

void BackupPage::backupBadInput()
{
    QFETCH(QString, path);
    QFETCH(QString, message);
    choose(m_page->backupBrowseButton(), path);
    // Choosing takes the path as it is; it is the Backup button that refuses it.
    QCOMPARE(m_page->backupPathEdit()->text(), path);
    const QStringList before = QDir(m_data).entryList(QDir::Files);
    const QByteArray probe = readFile(m_data + QStringLiteral("/probe.db"));
    clearToast();
    click(m_page->backupButton());
    QCOMPARE(toast(), message);
    // A refusal must not have touched the source: the same file names are there and probe.db has
    // the same bytes.
    QCOMPARE(QDir(m_data).entryList(QDir::Files), before);
    QCOMPARE(readFile(m_data + QStringLiteral("/probe.db")), probe);
    QVERIFY(!QFileInfo::exists(CMainIni::applicationFolder() + QStringLiteral("/data/users/maps")));
}

// Shows that a copy taken while the log is being written is a readable database with at least the
// rows committed before the click. The test counts those rows first, keeps a thread appending
// during the copy, and then counts in the copy.
void BackupPage::backupWhileTheCoreWrites()
{
    CGlobalLogic* f = CGlobalLogic::Instance();
    // Rows committed before the click: three devices, 500 log rows.
    for (int i = 0; i < 3; ++i)
        QVERIFY(f->addDevice(0, 0, QStringLiteral("127.0.34.%1").arg(i + 1), 34567, QString(),
                             QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Stored %1").arg(i),
                             0) > 0);
    for (int i = 0; i < 500; ++i)
        QCOMPARE(CGlobalLogic::appendLocalLog(CGlobalLogic::makeOperationLog(1, -1, -1)), 1);
    const QString logs = m_data + QStringLiteral("/logs.db");
    // An accepted log entry is not taken as proof that it is in the file, so the test waits until
    // the rows can be read there.
    QTRY_VERIFY_WITH_TIMEOUT(rows(logs, QStringLiteral("operateLogInfo")) >= 500, 20000);
    // The lower bound for the copy. It is read before the writer thread starts, so all of these
    // rows were in the file before the copy began.
    const int committed = rows(logs, QStringLiteral("operateLogInfo"));
    QCOMPARE(rows(m_data + QStringLiteral("/devices.db"), QStringLiteral("Devices")), 3);

    // A writer that goes on during the copy.
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        while (!stop.load())
            CGlobalLogic::appendLocalLog(CGlobalLogic::makeOperationLog(5, -1, 0));
    });
    // A file of the user's own in the target folder, which neither this backup nor the next may
    // remove.
    QVERIFY(QFile::exists(m_target + QStringLiteral("/extra.txt")) ||
            writeFile(m_target + QStringLiteral("/extra.txt"), "mine"));
    choose(m_page->backupBrowseButton(), m_target);
    clearToast();
    click(m_page->backupButton());
    // The writer ends after the click has returned, so it was appending for as long as the page
    // was copying.
    stop = true;
    writer.join();
    QCOMPARE(toast(), QStringLiteral("Backup data succeed"));
    screenshot(m_page, QStringLiteral("backup_succeed"));

    // At least, not exactly: rows that the thread added before the log was copied may be in there
    // too.
    QVERIFY(rows(m_target + QStringLiteral("/logs.db"), QStringLiteral("operateLogInfo")) >= committed);
    QCOMPARE(rows(m_target + QStringLiteral("/devices.db"), QStringLiteral("Devices")), 3);
    QCOMPARE(rows(m_target + QStringLiteral("/probe.db"), QStringLiteral("t")), 5);
    for (const char* name : {"config.ini", "map.xml", "maps/floor.png", "maps/yard.jpg", "extra.txt"})
        QVERIFY2(QFile::exists(m_target + QLatin1Char('/') + QLatin1String(name)), name);
    // The user database, files outside the backup set and SQLite's write-ahead file stay out.
    // Without that last file the copied logs.db must hold all its rows by itself, which the count
    // above confirms.
    for (const char* name : {"users.db", "readme.txt", "maps/notes.txt", "logs.db-wal"})
        QVERIFY2(!QFile::exists(m_target + QLatin1Char('/') + QLatin1String(name)), name);
    QCOMPARE(readFile(m_target + QStringLiteral("/maps/yard.jpg")), QByteArray(2000, 'j'));
    // No temporary left behind.
    QCOMPARE(QDir(m_target).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
}

// A second backup into the same folder replaces what the source has and keeps what it lacks. The
// marker 42 and second.db must arrive, while extra.txt and own.bmp, which exist in the target
// alone, must survive.
void BackupPage::backupAgainReplaces()
{
    const QString config = m_data + QStringLiteral("/config.ini");
    kessa::CIniStore::write(config, {{QStringLiteral("Test/Marker"), 42}});
    // Shorter than the 1000 bytes copied before, so remains of the old picture would show in the
    // comparison.
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/floor.png"), QByteArray(10, 'q')));
    QVERIFY(makeDatabase(m_data + QStringLiteral("/second.db"), 2));
    QVERIFY(writeFile(m_target + QStringLiteral("/maps/own.bmp"), "kept"));
    choose(m_page->backupBrowseButton(), m_target);
    clearToast();
    click(m_page->backupButton());
    QCOMPARE(toast(), QStringLiteral("Backup data succeed"));
    QCOMPARE(kessa::CIniStore(m_target + QStringLiteral("/config.ini")).value(QStringLiteral("Test/Marker")).toInt(), 42);
    QCOMPARE(readFile(m_target + QStringLiteral("/maps/floor.png")), QByteArray(10, 'q'));
    QCOMPARE(rows(m_target + QStringLiteral("/second.db"), QStringLiteral("t")), 2);
    QCOMPARE(readFile(m_target + QStringLiteral("/extra.txt")), QByteArray("mine"));
    QCOMPARE(readFile(m_target + QStringLiteral("/maps/own.bmp")), QByteArray("kept"));
    QVERIFY(!QFile::exists(m_target + QStringLiteral("/users.db")));

    // A data folder without maps still gives an empty "maps" folder.
    const QString fresh = m_tmp.path() + QStringLiteral("/fresh");
    QVERIFY(QDir().mkpath(fresh));
    QVERIFY(QDir(m_data + QStringLiteral("/maps")).removeRecursively());
    choose(m_page->backupBrowseButton(), fresh);
    click(m_page->backupButton());
    QVERIFY(QFileInfo(fresh + QStringLiteral("/maps")).isDir());
    // Put back for the last test, which writes a picture into this folder.
    QVERIFY(QDir().mkpath(m_data + QStringLiteral("/maps")));
}

// Two files fail for different reasons in one run. The page must report the failure, keep the old
// copy of each, and still copy the others.
void BackupPage::failedCopyKeepsTheOldOne()
{
    // The source database is damaged after the last good copy.
    QVERIFY(writeFile(m_data + QStringLiteral("/probe.db"), QByteArray(8192, 'x')));
    // And a folder stands where the copy of a file should go.
    QVERIFY(QFile::remove(m_target + QStringLiteral("/map.xml")));
    // The inner folder keeps map.xml from being empty, so it cannot simply be removed or renamed
    // over to make room for the file.
    QVERIFY(QDir().mkpath(m_target + QStringLiteral("/map.xml/inside")));
    choose(m_page->backupBrowseButton(), m_target);
    clearToast();
    click(m_page->backupButton());
    QCOMPARE(toast(), QStringLiteral("Backup data failed"));
    QCOMPARE(rows(m_target + QStringLiteral("/probe.db"), QStringLiteral("t")), 5);
    QVERIFY(QFileInfo(m_target + QStringLiteral("/map.xml/inside")).isDir());
    // The rest still copied.
    QCOMPARE(rows(m_target + QStringLiteral("/devices.db"), QStringLiteral("Devices")), 3);
    QCOMPARE(QDir(m_target).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
    screenshot(m_page, QStringLiteral("backup_failed"));
    // The recovery tests use this target as a good backup, so the obstacle is removed, and the
    // source database is rebuilt with its five rows.
    QVERIFY(QDir(m_target + QStringLiteral("/map.xml")).removeRecursively());
    QVERIFY(QFile::remove(m_data + QStringLiteral("/probe.db")));
    QVERIFY(makeDatabase(m_data + QStringLiteral("/probe.db"), 5));
}

// The source is judged by its ending, with case counting, and before the folder. The folder rows
// name a clip that the test does not create, so their messages come without the source being read.
void BackupPage::conversionBadInput_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    const QString h264 = QStringLiteral("Please select record file format in h264");
    QTest::newRow("empty source") << QString() << m_tmp.path() << h264;
    QTest::newRow("upper case") << "/x/clip.H264" << m_tmp.path() << h264;
    QTest::newRow("other kind") << "/x/clip.avi" << m_tmp.path() << h264;
    QTest::newRow("empty folder") << "/x/clip.h264" << QString() << QStringLiteral("please select file path");
    QTest::newRow("missing folder") << "/x/clip.h264" << m_tmp.path() + QStringLiteral("/none")
                                    << QStringLiteral("Directory does not exist");
}

void BackupPage::conversionBadInput()
{
    QFETCH(QString, source);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    choose(m_page->h264BrowseButton(), source);
    choose(m_page->aviBrowseButton(), folder);
    clearToast();
    click(m_page->convertButton());
    QCOMPARE(toast(), message);
    // The name a conversion would give: clip.h264 becomes clip.avi in the chosen folder.
    QVERIFY(!QFile::exists(m_tmp.path() + QStringLiteral("/clip.avi")));
}

// Joins the simulator's encoded frames into a bare H.264 stream, converts it through the page and
// expects as many video packets in the AVI as there were frames.
void BackupPage::conversionOfRawRecording()
{
    auto loop = devsim::videoLoop(352, 288, devsim::Codec::H264, 25);
    QVERIFY(loop && !loop->frames.empty());
    const QString folder = m_tmp.path() + QStringLiteral("/raw");
    const QString out = m_tmp.path() + QStringLiteral("/avi out");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(out));
    QByteArray stream;
    for (const devsim::EncodedFrame& fr : loop->frames)
        stream.append(reinterpret_cast<const char*>(fr.data.data()), int(fr.data.size()));
    const QString source = folder + QStringLiteral("/clip.h264");
    QVERIFY(writeFile(source, stream));
    choose(m_page->h264BrowseButton(), source);
    choose(m_page->aviBrowseButton(), out);
    clearToast();
    click(m_page->convertButton());
    // An accepted conversion shows no message, so its result has to be looked for in the file.
    QVERIFY(toast().isEmpty());
    const QString target = out + QStringLiteral("/clip.avi");
    const int expected = int(loop->frames.size());
    QDeadlineTimer deadline(30000);
    // Until the AVI is complete, aviFrames gives -1 or too small a number, so the loop asks again
    // for up to 30 seconds. The comparison after it reports the number reached.
    while (!deadline.hasExpired() && aviFrames(target) != expected)
        QTest::qWait(50);
    QCOMPARE(aviFrames(target), expected);
}

// Runs through folders that cannot be restored from, then a good one without a restore program.
// Each must end in its message before the reboot question is asked, and with no restore pending.
void BackupPage::recoveryBadInput()
{
    const QString select = QStringLiteral("please select file path");
    const QString none = QStringLiteral("No backup data in this folder!");
    const QString empty = m_tmp.path() + QStringLiteral("/empty");
    const QString brokenDb = m_tmp.path() + QStringLiteral("/broken db");
    const QString brokenXml = m_tmp.path() + QStringLiteral("/broken xml");
    QVERIFY(QDir().mkpath(empty) && QDir().mkpath(brokenDb) && QDir().mkpath(brokenXml));
    QVERIFY(QFile::copy(m_target + QStringLiteral("/devices.db"), brokenDb + QStringLiteral("/devices.db")));
    // devices.db beside it is good, so this case shows that one unreadable database is enough to
    // refuse the whole folder.
    QVERIFY(writeFile(brokenDb + QStringLiteral("/logs.db"), QByteArray(4096, 'z')));
    QVERIFY(QFile::copy(m_target + QStringLiteral("/devices.db"), brokenXml + QStringLiteral("/devices.db")));
    // The inner map element is not closed, so the text is not well-formed XML although the
    // database next to it is fine.
    QVERIFY(writeFile(brokenXml + QStringLiteral("/map.xml"), "<maps><map></maps>"));
    const struct {
        QString folder;
        QString message;
    } cases[] = {
        {QString(), select},
        {m_tmp.path() + QStringLiteral("/nowhere"), select},
        {empty, none},
        {brokenDb, none},
        {brokenXml, none},
        {m_data, none},
    };
    // Counts the message boxes; it has to be 0 at the end, as a refused folder must not lead to a
    // question.
    int asked = 0;
    g_answer = [&asked](CMessageBox*) { ++asked; };
    for (const auto& c : cases) {
        choose(m_page->recoveryBrowseButton(), c.folder);
        clearToast();
        click(m_page->recoveryButton());
        QCOMPARE(toast(), c.message);
    }
    // A good backup, but no restore program.
    choose(m_page->recoveryBrowseButton(), m_target);
    clearToast();
    // Works because no Quillon has been put into the application folder yet. The next test does
    // that, so it has to come later.
    click(m_page->recoveryButton());
    QCOMPARE(toast(), QStringLiteral("The restore program is missing!"));
    g_answer = nullptr;
    QCOMPARE(asked, 0);
    QVERIFY(!CBackupWidget::hasPendingRestore());
}

// With a tray program that ignores the request, the page must wait its full time, give up with a
// message and leave no restore pending.
void BackupPage::recoveryTrayDoesNotStop()
{
    // A small script in the place of the restore program, enough to get past the check for a
    // missing one that ended the previous test.
    const QString stand = CMainIni::applicationFolder() + QStringLiteral("/Quillon");
    QVERIFY(writeFile(stand, "#!/bin/sh\nout=\"$(dirname \"$0\")/quillon-args.txt\"\necho \"$#\" > \"$out.tmp\"\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n"));
    QVERIFY(QFile::setPermissions(stand, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The tray program "runs" and never answers.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{runStatusKey(), 5}});
    // Button 0 agrees to the reboot; recoveryNo presses button 1.
    g_answer = [](CMessageBox* box) { QTest::mouseClick(box->customButtons().at(0), Qt::LeftButton); };
    choose(m_page->recoveryBrowseButton(), m_target);
    clearToast();
    QElapsedTimer took;
    took.start();
    click(m_page->recoveryButton());
    g_answer = nullptr;
    QCOMPARE(toast(), QStringLiteral("Please stop the record plan first"));
    // Proves that the page waited for an answer instead of refusing at once. The 100 ms allow for
    // timer inaccuracy.
    QVERIFY(took.elapsed() >= CBackupWidget::kTrayStopMs - 100);
    QVERIFY(!CBackupWidget::hasPendingRestore());
    // The request to stop is still there, since nobody replied with 0.
    QCOMPARE(kessa::CIniStore(CMainIni::applicationConfigPath()).value(runStatusKey()).toInt(), 7);
}

void BackupPage::recoveryNo()
{
    // Clears the 7 left by the previous test; with 0 no tray program is running and none has to be
    // stopped.
    kessa::CIniStore::write(CMainIni::applicationConfigPath(), {{runStatusKey(), 0}});
    QString text;
    g_answer = [&text](CMessageBox* box) {
        // Read before the click, which closes the box.
        text = box->textLabel()->text();
        QTest::mouseClick(box->customButtons().at(1), Qt::LeftButton);
    };
    choose(m_page->recoveryBrowseButton(), m_target);
    clearToast();
    click(m_page->recoveryButton());
    g_answer = nullptr;
    QCOMPARE(text, QStringLiteral("Recovery data need reboot the application, do you reboot application now?"));
    // Declining is no error, so no message appears and nothing is left to hand over.
    QVERIFY(toast().isEmpty());
    QVERIFY(!CBackupWidget::hasPendingRestore());
}

// Puts a built program into the application folder. QFile::copy does not overwrite, so an older
// file goes first, such as the script that recoveryTrayDoesNotStop wrote as Quillon.
static bool installProgram(const QString& name)
{
    const QString to = CMainIni::applicationFolder() + QLatin1Char('/') + name;
    QFile::remove(to);
    return QFile::copy(QStringLiteral(KESSA_BUILD_BIN "/") + name, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Last: shuts the core down. Backed up through the page, the stores changed,
// recovered through the page: the real restore program puts the backup back
// once this client is down and starts the main program again.
void BackupPage::recoveryYesRestoresTheBackup()
{
    // A new folder, so what is in it comes from this one backup.
    const QString point = m_tmp.path() + QStringLiteral("/restore point");
    QVERIFY(QDir().mkpath(point));
    const QString config = m_data + QStringLiteral("/config.ini");
    kessa::CIniStore::write(config, {{QStringLiteral("Test/Marker"), 42}});
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/floor.png"), QByteArray(300, 'f')));
    choose(m_page->backupBrowseButton(), point);
    clearToast();
    click(m_page->backupButton());
    QCOMPARE(toast(), QStringLiteral("Backup data succeed"));
    const QString devices = m_data + QStringLiteral("/devices.db");
    // Counted rather than fixed, but it must be above 0: the devices were added by
    // backupWhileTheCoreWrites, which has to have run before.
    const int stored = rows(devices, QStringLiteral("Devices"));
    QVERIFY(stored > 0);
    QCOMPARE(rows(point + QStringLiteral("/devices.db"), QStringLiteral("Devices")), stored);

    // After the backup: a device more, a setting and a map picture changed,
    // a database more.
    QVERIFY(CGlobalLogic::Instance()->addDevice(0, 0, QStringLiteral("127.0.35.1"), 34567, QString(),
                                                QStringLiteral("admin"), QStringLiteral("admin"),
                                                QStringLiteral("Added later"), 0) > 0);
    QCOMPARE(rows(devices, QStringLiteral("Devices")), stored + 1);
    // The marker goes from 42 to 77 and the picture from 300 bytes to 10; both must be back at
    // their first values after the restore.
    kessa::CIniStore::write(config, {{QStringLiteral("Test/Marker"), 77}});
    QVERIFY(writeFile(m_data + QStringLiteral("/maps/floor.png"), QByteArray(10, 'c')));
    // Not in the backup, so the restore has to remove it.
    QVERIFY(makeDatabase(m_data + QStringLiteral("/later.db"), 1));

    // The shipped restore program and the main program it starts again.
    QVERIFY(installProgram(QStringLiteral("Quillon")));
    QVERIFY(installProgram(QStringLiteral("Norla")));
    // Taken after the copy, as canonicalFilePath gives an empty string for a file that does not
    // exist.
    const QString norla = QFileInfo(CMainIni::applicationFolder() + QStringLiteral("/Norla")).canonicalFilePath();
    // With none running now, a process found later must be the restarted one.
    QVERIFY(processesOf(norla).isEmpty());

    // A stand-in of the tray program: running, and ending when asked.
    const QString appConfig = CMainIni::applicationConfigPath();
    kessa::CIniStore::write(appConfig, {{runStatusKey(), 5}});
    std::atomic<bool> stop{false};
    std::atomic<bool> stopped{false};
    // Looks every 20 ms for the page's 7 and answers with 0. The stop flag ends the thread if the
    // request never comes, so that join cannot hang.
    std::thread tray([&] {
        while (!stop.load()) {
            if (kessa::CIniStore(appConfig).value(runStatusKey()).toInt() == 7) {
                kessa::CIniStore::write(appConfig, {{runStatusKey(), 0}});
                stopped = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    g_answer = [](CMessageBox* box) { QTest::mouseClick(box->customButtons().at(0), Qt::LeftButton); };
    choose(m_page->recoveryBrowseButton(), point);
    // Posted, so the click happens inside exec(). The page ends the application on success, and an
    // exit call made before the event loop runs would have no effect.
    QTimer::singleShot(0, this, [this] { click(m_page->recoveryButton()); });
    QTimer guard;
    guard.setSingleShot(true);
    // If the page never ends the application, the loop is left after 30 seconds with -1, and the
    // check for code 0 fails instead of the test hanging.
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    guard.start(30000);
    const int code = QApplication::exec();
    guard.stop();
    // The thread is joined before the first check, because a failing check leaves the function and
    // destroying a running std::thread ends the program.
    stop = true;
    tray.join();
    g_answer = nullptr;
    QCOMPARE(code, 0);
    QVERIFY(stopped.load());
    QVERIFY(CBackupWidget::hasPendingRestore());
    // What the restore program is given: the backup folder, the folder to restore into and the
    // program to start afterwards.
    const QStringList expected = {point, m_data, CAppVersionInfo::Instance()->mainVersion().appName};
    QCOMPARE(CBackupWidget::pendingRestoreArguments(), expected);

    // Not while the core is up.
    QVERIFY(!CBackupWidget::startPendingRestore());
    QVERIFY(CBackupWidget::hasPendingRestore());
    // The page goes before the client it works on, and the null keeps cleanupTestCase from
    // deleting it twice.
    delete m_page;
    m_page = nullptr;
    stopClient();
    // The same call that was refused above succeeds now that the client is down, and it uses up
    // the pending restore.
    QVERIFY(CBackupWidget::startPendingRestore());
    QVERIFY(!CBackupWidget::hasPendingRestore());

    // The main program comes back once the restore is done.
    QList<qint64> restarted;
    QDeadlineTimer deadline(60000);
    while ((restarted = processesOf(norla)).isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    QCOMPARE(restarted.size(), 1);
    // The device added after the backup is gone again.
    QCOMPARE(rows(devices, QStringLiteral("Devices")), stored);
    QCOMPARE(kessa::CIniStore(config).value(QStringLiteral("Test/Marker")).toInt(), 42);
    QCOMPARE(readFile(m_data + QStringLiteral("/maps/floor.png")), QByteArray(300, 'f'));
    QCOMPARE(rows(m_data + QStringLiteral("/probe.db"), QStringLiteral("t")), 5);
    // The two checks belong together: a database that the backup lacks is removed, while
    // readme.txt, which is no part of a backup, stays as it was.
    QVERIFY(!QFileInfo::exists(m_data + QStringLiteral("/later.db")));
    QCOMPARE(readFile(m_data + QStringLiteral("/readme.txt")), QByteArray("not of the set"));
    // The restarted program shows its login over the restored stores.
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::primaryScreen() &&
                                 !QGuiApplication::primaryScreen()->grabWindow(0).toImage().isNull(), 5000);
    QDeadlineTimer shown(30000);
    QImage shot;
    while (!shown.hasExpired()) {
        shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        // The window covers the middle of the screen but not its corner, so two different colours
        // mean that something has been drawn. The wait serves the picture saved below.
        if (shot.pixelColor(shot.width() / 2, shot.height() / 2) != shot.pixelColor(2, 2))
            break;
        QTest::qWait(100);
    }
    QDir().mkpath(QStringLiteral(KESSA_TEST_OUTPUT "/alarmsys"));
    shot.save(QStringLiteral(KESSA_TEST_OUTPUT "/alarmsys/backup_restored_login.png"));
    ::kill(pid_t(restarted.first()), SIGTERM);
    // The restarted program is not a child this test waits for, so it is asked to end and must be
    // gone before the test finishes.
    QTRY_VERIFY_WITH_TIMEOUT(processesOf(norla).isEmpty(), 30000);
}

ALARMSYS_TEST_MAIN(BackupPage)
#include "test_backup_page.moc"
