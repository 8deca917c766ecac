/*
 * Copies a user's databases, settings and pictures to a chosen folder, prepares the way back, and
 * passes recordings on for conversion. Each backup copy is first made under a temporary name in
 * the target folder and then renamed over the old file, so an interrupted copy does not damage an
 * earlier backup. A recovery writes no data here: it checks the folder, asks the user, stops the
 * tray program, stores a command in g_restore and leaves the event loop. The caller must then shut
 * down the core before startPendingRestore can launch that command.
 */
#include "CBackupWidget.h"

#include "CAppVersionInfo.h"
#include "CGlobalLogic.h"
#include "CMainIni.h"
#include "CMessageBox.h"
#include "FancyMessageBox.h"
#include "LoginedUser.h"
#include "UserPaths.h"
#include "store/CIniStore.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

// Shared by every instance of the page; while it is null, the Qt dialogs are used.
QString (*g_chooser)(QWidget*, int, const QString&, const QString&) = nullptr;

// The command must outlive the page, because it is stored while the page is open and started after
// the event loop has ended.
struct PendingRestore {
    bool pending = false;
    QString program;
    QStringList arguments;
};
PendingRestore g_restore;

// These patterns define the backup set: the first list for the data folder itself, the second for
// its maps subfolder. They are used both for copying and for recognising a backup.
const QStringList kDataPatterns = {QStringLiteral("*.db"), QStringLiteral("*.ini"), QStringLiteral("*.xml")};
const QStringList kMapPatterns = {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")};

// Plain files only: links and folders are no part of the set.
QFileInfoList filesOf(const QString& folder, const QStringList& patterns)
{
    QFileInfoList out;
    const QFileInfoList all = QDir(folder).entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& f : all)
        if (!f.isSymLink())
            out << f;
    return out;
}

QString canonical(const QString& path)
{
    // canonicalFilePath resolves links and dots but is empty for a path that does not exist. Such
    // a path is cleaned as text instead, so the comparison in inside still has something to work
    // on.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : c;
}

bool inside(const QString& path, const QString& folder)
{
    const QString p = canonical(path);
    const QString f = canonical(folder);
    // The added slash keeps siblings apart: /app/data2 is not inside /app/data, though it begins
    // with the same text. The folder itself counts as inside.
    return p == f || p.startsWith(f + QLatin1Char('/'));
}

QString temporaryBeside(const QString& target)
{
    // The temporary file lies in the target's own folder, because a rename is a single step only
    // within one file system. The random part avoids clashes, and the ending .part keeps a
    // leftover from matching the backup patterns. A target /b/user.db gives /b/.user.db.<32 hex
    // digits>.part.
    const QFileInfo t(target);
    return t.absolutePath() + QStringLiteral("/.") + t.fileName() + QStringLiteral(".") +
           QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
}

// The finished copy replaces the old one in one step; a failed one leaves it.
bool replaceWith(const QString& temporary, const QString& target)
{
    // POSIX rename replaces an existing target, whereas QFile::rename refuses to.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(temporary);
    return false;
}

// A database through SQLite's online copy, so that what its write-ahead
// log holds is in the copy too.
bool copyDatabase(const QString& source, const QString& target)
{
    const QString temporary = temporaryBeside(target);
    // Qt keeps connections in a global table by name; a random name keeps this one from replacing
    // a connection in use elsewhere.
    const QString name = QStringLiteral("backup_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        // The handle and the query live in this inner block because both must be destroyed before
        // removeDatabase, which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(source);
        // If another connection holds a lock, SQLite retries for up to 5 seconds before the copy
        // fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            // VACUUM INTO refuses a target that already has content, which is another reason for
            // the fresh temporary name. Binding the path as a value leaves its quoting to SQLite.
            ok = q.prepare(QStringLiteral("VACUUM INTO ?"));
            if (ok) {
                q.addBindValue(temporary);
                ok = q.exec();
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // A failed VACUUM can leave a partial file behind, so it is deleted before reporting the
    // failure.
    if (!ok) {
        QFile::remove(temporary);
        return false;
    }
    return replaceWith(temporary, target);
}

bool copyFile(const QString& source, const QString& target)
{
    const QString temporary = temporaryBeside(target);
    // QFile::copy does not overwrite an existing file, so the replacement of an older backup is
    // left to the rename.
    if (!QFile::copy(source, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    return replaceWith(temporary, target);
}

bool databaseSound(const QString& file)
{
    const QString name = QStringLiteral("restorecheck_") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // Read-only mode keeps the check from changing the backup, and a missing file fails to
        // open instead of being created empty.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // A healthy database answers with the single row "ok"; problems come as one or more
            // rows of text. The last q.next() makes sure that nothing follows the "ok".
            ok = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                 q.value(0).toString() == QLatin1String("ok") && !q.next();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool xmlParses(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&f);
    bool element = false;
    // atEnd also becomes true at the first error, so the loop ends on broken input too and
    // hasError tells the two cases apart afterwards. An empty file ends with an error.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement)
            element = true;
    }
    return !xml.hasError() && element;
}

QToolButton* button(QWidget* parent, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QStringLiteral("CommonToolButton"));
    b->setText(text);
    return b;
}

QLineEdit* pathEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    // The field is disabled for typing, so on the page its text changes only through choose.
    e->setEnabled(false);
    return e;
}

} // namespace

void CBackupWidget::setChooser(QString (*chooser)(QWidget*, int, const QString&, const QString&))
{
    g_chooser = chooser;
}

CBackupWidget::CBackupWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget_CBackupWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 4);

    auto* database = new QGroupBox(tr("Database Backup"), this);
    database->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* g1 = new QGridLayout(database);
    m_backupPath = pathEdit(database);
    m_backupBrowse = button(database, tr("Browse"));
    m_backup = button(database, tr("Backup"));
    m_recoveryPath = pathEdit(database);
    m_recoveryBrowse = button(database, tr("Browse"));
    m_recovery = button(database, tr("Recovery"));
    g1->addWidget(new QLabel(tr("Backup data path:"), database), 0, 0);
    g1->addWidget(m_backupPath, 0, 1);
    g1->addWidget(m_backupBrowse, 0, 2);
    g1->addWidget(m_backup, 0, 3);
    g1->addWidget(new QLabel(tr("Recovery data path:"), database), 1, 0);
    g1->addWidget(m_recoveryPath, 1, 1);
    g1->addWidget(m_recoveryBrowse, 1, 2);
    g1->addWidget(m_recovery, 1, 3);

    auto* record = new QGroupBox(tr("Record Backup"), this);
    record->setObjectName(QStringLiteral("ButtonPanelGroup"));
    auto* g2 = new QGridLayout(record);
    m_h264Path = pathEdit(record);
    m_h264Browse = button(record, tr("Browse"));
    m_aviPath = pathEdit(record);
    m_aviBrowse = button(record, tr("Browse"));
    m_convert = button(record, tr("H264 to avi Convert"));
    g2->addWidget(new QLabel(tr("H264 Record file:"), record), 0, 0);
    g2->addWidget(m_h264Path, 0, 1);
    g2->addWidget(m_h264Browse, 0, 2);
    g2->addWidget(new QLabel(tr("Save avi File path:"), record), 1, 0);
    g2->addWidget(m_aviPath, 1, 1);
    g2->addWidget(m_aviBrowse, 1, 2);
    g2->addWidget(m_convert, 1, 3);

    layout->addWidget(database);
    layout->addWidget(record);
    layout->addStretch(1);

    connect(m_backupBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportPathBtnClicked);
    connect(m_backup, &QToolButton::clicked, this, &CBackupWidget::onDevicesExportClicked);
    connect(m_recoveryBrowse, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportPathBtnClicked);
    connect(m_recovery, &QToolButton::clicked, this, &CBackupWidget::onDevicesImportClicked);
    connect(m_h264Browse, &QToolButton::clicked, this, &CBackupWidget::onbtnH264BackClicked);
    connect(m_aviBrowse, &QToolButton::clicked, this, &CBackupWidget::onbtnAviBrowseClicked);
    connect(m_convert, &QToolButton::clicked, this, &CBackupWidget::onbtnConvertClicked);
}

QString CBackupWidget::dataFolder()
{
    // Worked out anew on each call, so it follows the user who is logged in at that moment.
    return UserPaths::userFolder(CMainIni::applicationFolder(), LoginedUser::name());
}

bool CBackupWidget::quoteFree(const QString& path)
{
    if (!path.contains(QLatin1Char('\'')))
        return true;
    FancyMessageBox::showMessage(tr("path name can't contains American single quotes!"));
    return false;
}

void CBackupWidget::choose(QLineEdit* edit, int kind, const QString& title, const QString& filter)
{
    QString path;
    if (g_chooser)
        path = g_chooser(this, kind, title, filter);
    else if (kind == ChooseFolder)
        path = QFileDialog::getExistingDirectory(this, title, QStringLiteral("/"), QFileDialog::ShowDirsOnly);
    else
        path = QFileDialog::getOpenFileName(this, title, QStringLiteral("/"), filter);
    // A refused path leaves the earlier text in the field. An empty path holds no quote and
    // passes.
    if (!quoteFree(path))
        return;
    edit->setText(path);  // a cancelled chooser empties it
}

void CBackupWidget::onDevicesExportPathBtnClicked()
{
    choose(m_backupPath, ChooseFolder, tr("browse folder"), QString());
}

void CBackupWidget::onDevicesImportPathBtnClicked()
{
    choose(m_recoveryPath, ChooseFolder, tr("browse folder"), QString());
}

void CBackupWidget::onbtnH264BackClicked()
{
    choose(m_h264Path, ChooseFile, tr("Look up File"), tr("H264 Record File") + QStringLiteral("(*.h264)"));
}

void CBackupWidget::onbtnAviBrowseClicked()
{
    choose(m_aviPath, ChooseFolder, tr("browse folder"), QString());
}

void CBackupWidget::onDevicesExportClicked()
{
    const QString target = m_backupPath->text();
    // Checked again because the field can also be set through its accessor, without passing
    // choose.
    if (!quoteFree(target))
        return;
    // Never into the data folders themselves: the copies would replace
    // their own sources.
    const QString appData = CMainIni::applicationFolder() + QStringLiteral("/data");
    // The whole data tree is ruled out, not just this user's folder, so a target such as
    // data/users/<name>/maps is refused as well. The empty test comes first because an empty path
    // would otherwise be resolved against the current directory.
    if (target.isEmpty() || !QFileInfo(target).isDir() || inside(target, appData)) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    const QString source = dataFolder();
    if (source.isEmpty() || !QFileInfo(source).isDir())
        return;

    // One failed file does not stop the run: the remaining files are still copied, and the final
    // message reports success only if every step succeeded.
    bool ok = true;
    for (const QFileInfo& f : filesOf(source, kDataPatterns)) {
        const QString to = target + QLatin1Char('/') + f.fileName();
        // A plain file copy of an open database could miss changes that are still in its
        // write-ahead log, so databases take the SQLite route.
        const bool done = f.suffix() == QLatin1String("db") ? copyDatabase(f.absoluteFilePath(), to)
                                                            : copyFile(f.absoluteFilePath(), to);
        ok = ok && done;
    }
    const QString maps = target + QStringLiteral("/maps");
    // An existing maps folder from an earlier backup is reused, and its files are replaced one by
    // one.
    if (!QFileInfo(maps).isDir() && !QDir().mkpath(maps))
        ok = false;
    for (const QFileInfo& f : filesOf(source + QStringLiteral("/maps"), kMapPatterns))
        ok = copyFile(f.absoluteFilePath(), maps + QLatin1Char('/') + f.fileName()) && ok;
    FancyMessageBox::showMessage(ok ? tr("Backup data succeed") : tr("Backup data failed"));
}

bool CBackupWidget::holdsBackup(const QString& folder)
{
    // Only the top folder is looked at, so a folder holding nothing but pictures is not accepted.
    // The first damaged database or XML file ends the check.
    const QFileInfoList files = filesOf(folder, kDataPatterns);
    if (files.isEmpty())
        return false;
    for (const QFileInfo& f : files) {
        if (f.suffix() == QLatin1String("db") && !databaseSound(f.absoluteFilePath()))
            return false;
        if (f.suffix() == QLatin1String("xml") && !xmlParses(f.absoluteFilePath()))
            return false;
    }
    return true;
}

bool CBackupWidget::stopTrayProgram()
{
    const QString file = CMainIni::applicationConfigPath();
    const QString key = QStringLiteral("Calendo/RunStatus");
    // A new store object is made for each reading so that a value written by the other process is
    // seen. A missing key reads as 0 and counts as ended.
    auto status = [&] { return kessa::CIniStore(file).value(key, 0).toInt(); };
    if (status() == 0)
        return true;
    kessa::CIniStore::write(file, {{key, 7}});
    // The tray program re-reads its status every 100 ms and writes 0 when it has ended.
    QDeadlineTimer deadline(kTrayStopMs);
    while (!deadline.hasExpired()) {
        if (status() == 0)
            return true;
        // The nested event loop keeps timers and repainting alive during the wait, while user
        // input is held back so that no button on the page can be clicked a second time. With 50
        // ms per round, the 10000 ms limit allows about 200 readings.
        QEventLoop wait;
        QTimer::singleShot(50, &wait, &QEventLoop::quit);
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // One last reading catches a program that ended during the final wait.
    return status() == 0;
}

void CBackupWidget::onDevicesImportClicked()
{
    const QString folder = m_recoveryPath->text();
    if (!quoteFree(folder))
        return;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    const QString data = dataFolder();
    // holdsBackup comes last because it reads through each database and can take long. A folder
    // inside the live data is refused, since source and destination of the recovery would overlap.
    if (data.isEmpty() || inside(folder, data) || !holdsBackup(folder)) {
        FancyMessageBox::showMessage(tr("No backup data in this folder!"));
        return;
    }
    const QString program = CMainIni::applicationFolder() + QStringLiteral("/Quillon");
    const QFileInfo programInfo(program);
    // Tested before the question and before the tray program is stopped, so a missing program
    // leaves everything running.
    if (!programInfo.isFile() || !programInfo.isExecutable()) {
        FancyMessageBox::showMessage(tr("The restore program is missing!"));
        return;
    }
    const int answer = CMessageBox::question(
        QApplication::activeWindow(), tr("Prompt"),
        tr("Recovery data need reboot the application, do you reboot application now?"), tr("Yes"), tr("No"));
    // Only 0, the first button, goes on; with another answer nothing has been stopped or stored.
    if (answer != 0)
        return;
    // The tray program runs a core over the same stores: it goes first.
    if (!stopTrayProgram()) {
        FancyMessageBox::showMessage(tr("Please stop the record plan first"));
        return;
    }
    // Stored only after the tray program has stopped, so a failed stop leaves no pending command.
    // The arguments are the backup folder, the data folder to fill and the application name, in
    // that order.
    g_restore.pending = true;
    g_restore.program = program;
    g_restore.arguments = {folder, data, CAppVersionInfo::Instance()->mainVersion().appName};
    // This only asks the event loop to end. The current slot still returns normally, and the
    // restore program is not running yet.
    QCoreApplication::exit(0);
}

bool CBackupWidget::hasPendingRestore()
{
    return g_restore.pending;
}

QStringList CBackupWidget::pendingRestoreArguments()
{
    return g_restore.arguments;
}

bool CBackupWidget::startPendingRestore()
{
    // While the core object exists, its stores may still be open and the restore must not write
    // over them. The command stays pending in that case, so a later call can still start it.
    if (!g_restore.pending || CGlobalLogic::existing())
        return false;
    // Cleared before the launch, so the command is tried at most once, even if starting it fails.
    g_restore.pending = false;
    return QProcess::startDetached(g_restore.program, g_restore.arguments);
}

void CBackupWidget::onbtnConvertClicked()
{
    const QString source = m_h264Path->text();
    // The comparison is case-sensitive, so a name ending in .H264 is refused.
    if (source.isEmpty() || !source.endsWith(QStringLiteral(".h264"))) {
        FancyMessageBox::showMessage(tr("Please select record file format in h264"));
        return;
    }
    const QString folder = m_aviPath->text();
    if (folder.isEmpty()) {
        FancyMessageBox::showMessage(tr("please select file path"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        FancyMessageBox::showMessage(tr("Directory does not exist"));
        return;
    }
    // The slash is kept and the five characters of ".h264" are cut off: /rec/cam1.h264 gives
    // /cam1, and with the folder /out the result is /out/cam1.avi.
    QString name = source.mid(source.lastIndexOf(QLatin1Char('/')));
    name.chop(5);
    CGlobalLogic::Instance()->changeRecordFormatToAvi(source, folder + name + QStringLiteral(".avi"));
}
