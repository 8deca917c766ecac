/*
 * Replaces an account's data folder with a backup by building a complete sibling folder and
 * renaming it into place. run() starts with check(), which on success stores the resolved paths in
 * m_data and m_backup, and the later steps work on those. fill() then carries over whatever the
 * backup set does not name and adds the set itself, databases through SQLite and the rest as plain
 * copies. The data folder is touched only by the renames at the end, so a failure before them
 * needs no more than the removal of the staging folder.
 */
#include "CRestore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>

namespace {

// These patterns both choose what is taken from the backup and what carryOver() leaves behind, so
// a new pattern changes both sides at once.
const QStringList kDataPatterns = {QStringLiteral("*.db"), QStringLiteral("*.ini"), QStringLiteral("*.xml")};
const QStringList kMapPatterns = {QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.bmp")};
// What a database leaves beside itself; an old one must never meet a restored database.
const QStringList kDatabaseSides = {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

QStringList plainFiles(const QString& folder, const QStringList& patterns)
{
    QStringList out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::Name))
        if (!f.isSymLink())
            out << f.fileName();
    return out;
}

// Gives an empty string for a path that does not exist, which check() uses as its existence test.
QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool inside(const QString& path, const QString& folder)
{
    // The added slash keeps siblings apart: "/u/ann2" is not inside "/u/ann", but "/u/ann/x" is.
    // Both paths must already be canonical.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool matches(const QString& name, const QStringList& patterns)
{
    for (const QString& p : patterns)
        if (QDir::match(p, name))
            return true;
    return false;
}

bool isDatabaseSide(const QString& name)
{
    // "a.db-wal" loses its "-wal" and leaves "a.db", so it counts; "notes-wal" leaves "notes" and
    // does not.
    for (const QString& side : kDatabaseSides)
        if (name.endsWith(side) && name.size() > side.size() &&
            QDir::match(QStringLiteral("*.db"), name.left(name.size() - side.size())))
            return true;
    return false;
}

} // namespace

CRestore::CRestore(const QString& appDir, const QString& backup, const QString& data)
    : m_appDir(appDir)
    , m_backup(backup)
    , m_data(data)
{
}

QStringList CRestore::setFiles(const QString& folder)
{
    return plainFiles(folder, kDataPatterns);
}

QStringList CRestore::setPictures(const QString& folder)
{
    return plainFiles(folder + QStringLiteral("/maps"), kMapPatterns);
}

QString CRestore::fail(const QString& why)
{
    // Holds one reason only: a later call replaces an earlier one.
    m_error = why;
    return why;
}

bool CRestore::sound(const QString& database)
{
    sqlite3* db = nullptr;
    // Without the create flag a missing file is an error here, not a new empty database.
    bool ok = sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    if (ok)
        ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        // A healthy database answers with the single row "ok"; a damaged one returns rows that
        // describe the problems.
        ok = sqlite3_step(st) == SQLITE_ROW &&
             QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok" &&
             sqlite3_step(st) == SQLITE_DONE;
    }
    // The statement has to go before its connection, or the close is refused as busy. Both calls
    // accept null, so this also runs after a failed open or prepare.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

bool CRestore::check()
{
    // With ann's folder at data/users/ann, only that level passes: data/users itself and
    // data/users/ann/maps have a different parent and are refused.
    const QString users = canonical(m_appDir + QStringLiteral("/data/users"));
    const QString data = canonical(m_data);
    const QString backup = canonical(m_backup);
    // Only an account's own folder is ever replaced.
    if (users.isEmpty() || data.isEmpty() || !QFileInfo(data).isDir() || QFileInfo(data).isSymLink() ||
        QFileInfo(data).absolutePath() != users) {
        fail(QStringLiteral("not an account's data folder: %1").arg(m_data));
        return false;
    }
    if (backup.isEmpty() || !QFileInfo(backup).isDir()) {
        fail(QStringLiteral("no backup folder: %1").arg(m_backup));
        return false;
    }
    // A backup within the data folder would be moved aside with it and then deleted along with the
    // old data.
    if (inside(backup, data) || inside(data, backup)) {
        fail(QStringLiteral("the backup folder and the data folder overlap"));
        return false;
    }
    // Pictures alone do not make a backup; at least one data file must lie at its top level.
    const QStringList files = setFiles(backup);
    if (files.isEmpty()) {
        fail(QStringLiteral("no backup data in %1").arg(m_backup));
        return false;
    }
    for (const QString& f : files)
        if (f.endsWith(QStringLiteral(".db")) && !sound(backup + QLatin1Char('/') + f)) {
            fail(QStringLiteral("a broken database in the backup: %1").arg(f));
            return false;
        }
    // Set only after every test has passed, so the messages of a refusal show the paths as they
    // were given.
    m_data = data;
    m_backup = backup;
    return true;
}

// Through SQLite's online backup, so that the copy is a whole database of
// its own, whatever journal the source was written with.
bool CRestore::copyDatabase(const QString& from, const QString& to)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // When the source does not open, the target is never tried and dst stays null; the error
    // message below picks its connection by that.
    bool ok = sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
              sqlite3_open_v2(QFile::encodeName(to).constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(src, 5000);
        sqlite3_busy_timeout(dst, 5000);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        ok = b != nullptr;
        if (b) {
            int rc;
            // A step of -1 copies all the remaining pages; busy and locked leave the backup object
            // usable, so the step is repeated.
            do
                rc = sqlite3_backup_step(b, -1);
            while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
            ok = rc == SQLITE_DONE;
            // Finishing frees the backup object, so it stands left of the && and runs after a
            // failed step too.
            ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
        }
    }
    // The message belongs to the connection and must be read before the closes below.
    if (!ok)
        fail(QStringLiteral("copy of %1 failed: %2").arg(from, QString::fromUtf8(sqlite3_errmsg(dst ? dst : src))));
    sqlite3_close(src);
    ok = sqlite3_close(dst) == SQLITE_OK && ok;
    return ok;
}

// What the backup set does not name stays as it is: other files and folders.
bool CRestore::carryOver(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo f = it.fileInfo();
        const QString relative = QDir(from).relativeFilePath(f.filePath());
        const QString name = f.fileName();
        const bool top = !relative.contains(QLatin1Char('/'));
        // "maps/a.jpg" has one slash and may belong to the set; "maps/old/a.jpg" has two and is
        // carried over.
        const bool inMaps = relative.startsWith(QStringLiteral("maps/")) && relative.count(QLatin1Char('/')) == 1;
        if (f.isFile() && !f.isSymLink() &&
            ((top && (matches(name, kDataPatterns) || isDatabaseSide(name))) || (inMaps && matches(name, kMapPatterns))))
            continue;
        const QString target = to + QLatin1Char('/') + relative;
        bool ok;
        // Links are tested first because isDir() follows them: a linked folder would otherwise
        // become an empty real one.
        if (f.isSymLink())
            ok = QFile::link(f.symLinkTarget(), target);
        else if (f.isDir())
            ok = QDir().mkpath(target);
        else
            ok = QFile::copy(f.filePath(), target);
        if (!ok) {
            fail(QStringLiteral("copy of %1 failed").arg(f.filePath()));
            return false;
        }
    }
    return true;
}

bool CRestore::fill(const QString& staging)
{
    // QFile::copy() creates no folders, so maps has to exist before any picture is copied.
    if (!QDir().mkpath(staging + QStringLiteral("/maps"))) {
        fail(QStringLiteral("cannot create %1").arg(staging));
        return false;
    }
    // QFile::copy() does not overwrite, so the copies below rely on carryOver() having left out
    // the names of the set.
    if (!carryOver(m_data, staging))
        return false;
    for (const QString& f : setFiles(m_backup)) {
        const QString from = m_backup + QLatin1Char('/') + f;
        const QString to = staging + QLatin1Char('/') + f;
        const bool ok = f.endsWith(QStringLiteral(".db")) ? copyDatabase(from, to) : QFile::copy(from, to);
        if (!ok) {
            fail(QStringLiteral("copy of %1 failed").arg(from));
            return false;
        }
    }
    for (const QString& f : setPictures(m_backup))
        if (!QFile::copy(m_backup + QStringLiteral("/maps/") + f, staging + QStringLiteral("/maps/") + f)) {
            fail(QStringLiteral("copy of maps/%1 failed").arg(f));
            return false;
        }
    return true;
}

CRestore::Result CRestore::run()
{
    if (!check())
        return Refused;
    const QFileInfo data(m_data);
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(12);
    // Both names are siblings of the data folder because rename() works only within one file
    // system. The shared random tag keeps them clear of folders left by another run.
    const QString staging = data.absolutePath() + QStringLiteral("/.") + data.fileName() + QStringLiteral(".restore-") + tag;
    const QString old = data.absolutePath() + QStringLiteral("/.") + data.fileName() + QStringLiteral(".old-") + tag;
    if (!fill(staging)) {
        QDir(staging).removeRecursively();
        return Failed;
    }
    // The old folder goes aside first and comes back should the new one
    // not take its place.
    if (std::rename(QFile::encodeName(m_data).constData(), QFile::encodeName(old).constData()) != 0) {
        QDir(staging).removeRecursively();
        fail(QStringLiteral("cannot move %1 aside").arg(m_data));
        return Failed;
    }
    if (std::rename(QFile::encodeName(staging).constData(), QFile::encodeName(m_data).constData()) != 0) {
        std::rename(QFile::encodeName(old).constData(), QFile::encodeName(m_data).constData());
        QDir(staging).removeRecursively();
        fail(QStringLiteral("cannot put the restored folder in place"));
        return Failed;
    }
    // The restored folder is already in place, so the outcome of this removal does not change the
    // result.
    QDir(old).removeRecursively();
    return Restored;
}
