/*
 * Keeps an index of recorded files and the window plans in an SQLite database, answers searches
 * from it and deletes old recordings to free disk space. A search first refreshes a per-folder
 * cache of rows whose files are gone, then counts and lists the others in one statement. Recycling
 * first checks that deleting can reach the reserve, then takes the oldest rows of the given roots
 * and removes each file before its row. Statements run under m_dbLock, which nested calls take
 * again, so it has to be recursive. The settings lock is not held together with it here.
 */
#include "store/CStorageManager.h"

#include "engine/DiskSpace.h"

#include "api/KessaLog.h"
#include "store/CRecordSettingManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <unordered_set>

namespace kessa {

namespace {

CStoreInstance<CStorageManager> g_instance;

// The path is read as its bytes (the local 8-bit text it was written from).
const char* kColumns = "Wnd, DevID, Channel, StartTime, EndTime, Type, FileSize, CAST(FilePath AS BLOB), Provider";

// Reads the columns by their position in kColumns, 0 to 8, so the two must change together.
// Queries that need more columns append them after these.
RecordFileEntry entryOf(const QSqlQuery& q)
{
    RecordFileEntry e;
    std::memset(&e, 0, sizeof e);
    e.WndIndex = q.value(0).toInt() & 0xFF;
    e.DeviceID = q.value(1).toInt();
    e.Channel = uint8_t(q.value(2).toInt());
    e.BeginTime = int32_t(q.value(3).toLongLong());
    e.EndTime = int32_t(q.value(4).toLongLong());
    e.RecordType = uint8_t(q.value(5).toInt());
    e.FileSize = q.value(6).toInt();
    const QByteArray path = q.value(7).toByteArray();
    // At most one byte less than the field is copied, so the memset above leaves a closing NUL; a
    // longer path is cut.
    std::memcpy(e.FilePath, path.constData(), std::min<size_t>(size_t(path.size()), sizeof e.FilePath - 1));
    e.Provider = q.value(8).toInt();
    return e;
}

QString trimmedRoot(const QString& root)
{
    QString r = QDir::cleanPath(root);
    // The size test keeps the root "/" from being chopped to an empty text.
    while (r.size() > 1 && r.endsWith(QLatin1Char('/')))
        r.chop(1);
    return r;
}

QStringList toRoots(const std::list<std::string>& disks)
{
    QStringList roots;
    for (const std::string& d : disks)
        if (!d.empty())
            roots << QString::fromLocal8Bit(d.c_str());
    return roots;
}

// Texts are bound as (never null) text, so that NOT NULL holds and rows
// compare with text.
QString text(const QString& s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

bool execOrLog(QSqlQuery& q, const char* where)
{
    if (q.exec())
        return true;
    KESSA_DEBUG() << where << q.lastError().text();
    return false;
}

int64_t modifiedNs(const struct stat& st)
{
    // Whole nanoseconds, so that two changes within one second still differ where the file system
    // records them.
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace

namespace {

// A folder changed within this many seconds is looked at again at each
// search: some file systems keep modification times only to the second or two.
constexpr int64_t kSettleNs = 3LL * 1000000000;

int64_t nowNs()
{
    timespec now {};
    // The wall clock is needed, since the value is compared with file modification times.
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Folders are keyed by the path up to and including its last slash ("" for
// a path without one, which names a file of the working folder).
std::string_view folderKey(std::string_view path)
{
    // The result is a view into the given path and must not outlive it. "/rec/a.avi" gives
    // "/rec/".
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

std::string folderOfKey(const std::string& key)
{
    // Turns a key back into a path for stat and opendir: "" becomes ".", "/" stays, and "/rec/"
    // becomes "/rec".
    if (key.empty())
        return ".";
    if (key.size() == 1)
        return key;
    return key.substr(0, key.size() - 1);
}

// A folder's names, each ended by a NUL, and the set of them; the names are
// gathered first and then looked up in place, so the set is sized once.
struct Listing {
    bool listed = false;
    std::string bytes;
    std::unordered_set<std::string_view> names;  // views into bytes: never copied

    // A copy's views would still point into the bytes of the object it was copied from.
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;
    explicit Listing(const std::string& folder)
    {
        DIR* d = ::opendir(folder.c_str());
        // A folder that cannot be opened, or an empty name, leaves listed false; an empty set
        // alone would look like a folder without files.
        if (!d)
            return;
        listed = true;
        size_t count = 0;
        while (const dirent* e = ::readdir(d)) {
            bytes.append(e->d_name);
            bytes.push_back('\0');
            ++count;
        }
        ::closedir(d);
        names.reserve(count);
        // Views are made only now that bytes has stopped growing, as an append may move the buffer
        // and leave earlier views dangling. For "a" and "bc" the offset goes 0, 2, 5 and ends.
        for (size_t at = 0; at < bytes.size();) {
            const std::string_view name(bytes.data() + at);
            names.insert(name);
            at += name.size() + 1;
        }
    }
};

} // namespace

CStorageManager* CStorageManager::Instance() { return g_instance.get(); }
void CStorageManager::UnInstance() { g_instance.reset(); }
CStorageManager* CStorageManager::existingInstance() { return g_instance.existing(); }

CStorageManager::CStorageManager()
    : CUserDataStore(QStringLiteral("storage"), QStringLiteral("storage.db"))
{
    reopen();
}

CStorageManager::~CStorageManager()
{
    // Closed in this destructor's body, while the members of this class still exist.
    closeFile();
}

void CStorageManager::dropRows()
{
    // Forgets what searches learned about the rows. The gone list must remain valid JSON, hence
    // "[]", and a searched ID of 0 makes the next search visit the folders of all rows again.
    m_searchFolders.clear();
    m_goneIds.clear();
    m_goneList = "[]";
    m_searchedId = 0;
}

bool CStorageManager::createTables_()
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery query(connection());
    // AUTOINCREMENT matters beyond uniqueness: SQLite then does not reuse the ID of a deleted row.
    // The search relies on that, both to find new rows by "ID > last seen" and to keep a
    // remembered gone ID from meaning a newer file.
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT, Wnd INTEGER NOT NULL, "
        "DevID INTEGER NOT NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL, StartTime INTEGER NOT NULL, "
        "EndTime INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, "
        "FileDriver VARCHAR(256) NOT NULL, FilePath VARCHAR(256) NOT NULL, Provider INTEGER NOT NULL)"));
    // Wnd is the primary key, so a window has at most one plan row and a second insert for it
    // fails.
    query.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS Plan (Wnd INTEGER PRIMARY KEY AUTOINCREMENT, Enable INTEGER NOT NULL, "
        "DaysOfWeek INTEGER NOT NULL, Begin INTEGER NOT NULL, End INTEGER NOT NULL, bDaysWeek INTEGER NOT NULL, "
        "bMon INTEGER NOT NULL, bTue INTEGER NOT NULL, bWedn INTEGER NOT NULL, bThur INTEGER NOT NULL, "
        "bFri INTEGER NOT NULL, bSat INTEGER NOT NULL, bSun INTEGER NOT NULL)"));
    // The search and the span lookup go by device and channel.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordChannel ON ManualRecord (DevID, Channel)"));
    // The search walks a channel's rows oldest first testing the span in the
    // index, and counts them in the span's index (which the span and path
    // lookups use too); deletes by path and the search's look at the rows
    // of one folder go by the path's.
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordOrder ON ManualRecord "
                              "(DevID, Channel, ID, StartTime, EndTime, Type)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordSpan ON ManualRecord "
                              "(DevID, Channel, StartTime, EndTime, Type)"));
    query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ManualRecordPath ON ManualRecord (FilePath)"));
    return true;
}

QStringList CStorageManager::configuredRoots()
{
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    // The list is copied under the settings lock, and callers work on the copy without it.
    std::lock_guard<std::mutex> lock(settings->lock());
    return toRoots(storeClientKind() == 1 ? settings->planDisks : settings->recordDisks);
}

// Gives the longest configured root that contains the path, or an empty text when none does. With
// the roots /mnt and /mnt/disk1, the path /mnt/disk1/Records/x belongs to /mnt/disk1.
QString CStorageManager::rootOf(const QString& path, const QStringList& roots)
{
    const QString clean = QDir::cleanPath(path);
    QString best;
    for (const QString& root : roots) {
        const QString r = trimmedRoot(root);
        if (r.isEmpty())
            continue;
        // The added slash keeps /mnt/disk10/x from counting as inside /mnt/disk1. The root "/"
        // already ends in one, and "//" would match no cleaned path.
        const bool inside = r == QLatin1String("/") ? clean.startsWith(QLatin1Char('/'))
                                                     : clean.startsWith(r + QLatin1Char('/'));
        if (inside && r.size() > best.size())
            best = r;
    }
    return best;
}

bool CStorageManager::isRecordFileName(const QString& name)
{
    // Takes 14 or 17 digits and one of three lower-case extensions: 20240307101500.avi fits, a
    // name with 15 digits does not. indexLeftFiles depends on the first 14 being the start time.
    static const QRegularExpression pattern(QStringLiteral("^\\d{14}(\\d{3})?\\.(avi|h264|h265)$"));
    return pattern.match(name).hasMatch();
}

bool CStorageManager::addRecordFile(const RecordFileEntry& entry)
{
    // strnlen stops at the end of the field, so a path that fills it without a NUL is not read
    // past.
    const QByteArray path(entry.FilePath, int(strnlen(entry.FilePath, sizeof entry.FilePath)));
    // Found before m_dbLock is taken, because configuredRoots takes the settings lock. A path
    // outside the roots gets an empty driver, and such a row is not picked for recycling.
    const QString driver = rootOf(QString::fromLocal8Bit(path), configuredRoots());
    const QDate date = QDateTime::fromSecsSinceEpoch(entry.BeginTime).date();
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("INSERT INTO ManualRecord (Wnd, DevID, Channel, Date, StartTime, EndTime, Type, "
                             "FileSize, FileDriver, FilePath, Provider) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(entry.WndIndex & 0xFF);
    q.addBindValue(entry.DeviceID);
    q.addBindValue(int(entry.Channel));
    // The local day as one number: 7 March 2024 becomes 20240307.
    q.addBindValue(date.year() * 10000 + date.month() * 100 + date.day());
    q.addBindValue(qint64(entry.BeginTime));
    q.addBindValue(qint64(entry.EndTime));
    q.addBindValue(int(entry.RecordType));
    q.addBindValue(entry.FileSize);
    q.addBindValue(text(driver));
    q.addBindValue(text(QString::fromLocal8Bit(path)));
    q.addBindValue(entry.Provider);
    return execOrLog(q, "CStorageManager::addRecordFile");
}

// Works out again which rows of one folder have lost their file and stores their IDs in f. Returns
// false when no row lies directly in the folder, which tells the caller to drop the folder from
// the cache. The caller holds m_dbLock.
bool CStorageManager::recheckFolder(const std::string& key, SearchFolder* f)
{
    const std::string folder = folderOfKey(key);
    struct stat st {};
    // The folder's state is taken before its names are read. If a file comes or goes in between,
    // the stored time is the older one, and the next search sees a difference and looks again.
    const bool there = ::stat(folder.c_str(), &st) == 0;
    const Listing listing(there ? folder : std::string());
    // Every row whose path lies in the folder (or below it: those rows are
    // left to their own folders), as "ID/name" ended by a NUL in one value.
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    const QString below = key.empty() ? QString() : QStringLiteral(" AND FilePath < ?");
    q.prepare(QStringLiteral("SELECT CAST(group_concat(CAST(ID AS TEXT) || '/' || CAST(substr(CAST(FilePath AS BLOB), ?) "
                             "AS BLOB) || x'00', '') AS BLOB) FROM ManualRecord WHERE FilePath >= ?%1")
                  .arg(below));
    // SQL substr counts from 1, and the cast to BLOB makes it count bytes like key.size(). For the
    // key "/rec/" of 5 bytes it starts at 6 and leaves "a.avi".
    q.addBindValue(qint64(key.size()) + 1);
    q.addBindValue(QString::fromUtf8(key.data(), qsizetype(key.size())));
    if (!key.empty()) {
        // The bound just after every path that starts with the key ("/" + 1 is "0").
        std::string next = key;
        // The range for "/rec/" therefore ends before "/rec0". A range can use the index on
        // FilePath.
        next.back() = char(next.back() + 1);
        q.addBindValue(QString::fromUtf8(next.data(), qsizetype(next.size())));
    }
    // f is still marked dirty at this point and keeps its earlier gone list.
    if (!execOrLog(q, "CStorageManager::recheckFolder") || !q.next())
        return true;  // looked at again at the next search
    // Without matching rows group_concat gives NULL, which becomes an empty array; the loop is
    // skipped and found stays 0.
    const QByteArray rows = q.value(0).toByteArray();
    f->gone.clear();
    size_t found = 0;
    std::string path = key;
    for (qsizetype at = 0; at < rows.size();) {
        qsizetype stop = rows.indexOf('\0', at);
        if (stop < 0)
            stop = rows.size();
        const std::string_view row(rows.constData() + at, size_t(stop - at));
        at = stop + 1;
        // The ID consists of digits, so the first slash is the separator: "17/a.avi" is row 17
        // with the name a.avi.
        const size_t slash = row.find('/');
        if (slash == std::string_view::npos)
            continue;
        const std::string_view name = row.substr(slash + 1);
        // Another slash means a deeper folder, as in "18/sub/b.avi", which has its own key.
        if (name.find('/') != std::string_view::npos)
            continue;
        ++found;
        bool exists = false;
        if (listing.listed) {
            exists = listing.names.count(name) != 0;
        } else if (there) {
            // The folder exists but could not be listed, so each file is asked for by its full
            // path. The buffer is cut back to the key and reused for every name.
            path.resize(key.size());
            path.append(name);
            exists = ::access(path.c_str(), F_OK) == 0;
        }
        if (!exists)
            f->gone.push_back(std::strtoll(std::string(row.substr(0, slash)).c_str(), nullptr, 10));
    }
    f->dirty = false;
    f->missing = !there;
    // The settle time guards against coarse time stamps. If a folder changed at 100.0 s and is
    // listed at 101 s, a file deleted at 101.5 s could leave the same stored time, so the folder
    // is not yet settled and is listed again next time.
    f->modified = there ? modifiedNs(st) : 0;
    f->inode = there ? uint64_t(st.st_ino) : 0;  // a folder put in its place is another one
    // A missing folder stays known as missing until it is there again; one
    // that could not be listed is looked at each time.
    f->settled = !there || (listing.listed && nowNs() - f->modified > kSettleNs);
    return found > 0;
}

// Brings m_goneIds and m_goneList up to date; the caller holds m_dbLock. Known folders cost one
// stat each, and only those that changed are listed again.
void CStorageManager::refreshGoneRows()
{
    // Rows added since the last search, by this program or another one on
    // the same file (IDs only grow): their folders are looked at again.
    {
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT CAST(group_concat(CAST(FilePath AS BLOB) || x'00', '') AS BLOB), MAX(ID) "
                                 "FROM ManualRecord WHERE ID > ?"));
        q.addBindValue(qint64(m_searchedId));
        // An aggregate returns a row even when nothing matches, so a NULL MAX(ID) is what shows
        // that there are no new rows.
        if (execOrLog(q, "CStorageManager::refreshGoneRows") && q.next() && !q.value(1).isNull()) {
            const QByteArray paths = q.value(0).toByteArray();
            std::string_view last;
            // The empty key is a valid one and equals the initial value of last, so the first path
            // needs this flag to be entered at all.
            bool first = true;
            for (qsizetype at = 0; at < paths.size();) {
                qsizetype stop = paths.indexOf('\0', at);
                if (stop < 0)
                    stop = paths.size();
                const std::string_view key = folderKey(std::string_view(paths.constData() + at, size_t(stop - at)));
                at = stop + 1;
                // Neighbouring rows often share a folder, and this saves a map lookup for each.
                // Repeats that are not neighbours only set the same mark again.
                if (!first && key == last)
                    continue;
                first = false;
                last = key;
                m_searchFolders[std::string(key)].dirty = true;
            }
            // Moved on only after the folders are marked. When the query fails the old value
            // stays, and the same rows are read at the next search.
            m_searchedId = q.value(1).toLongLong();
        }
    }
    bool changed = false;
    for (auto it = m_searchFolders.begin(); it != m_searchFolders.end();) {
        SearchFolder& f = it->second;
        if (!f.dirty) {
            struct stat st {};
            // For a folder that is there, a return after being missing, an unsettled state, or
            // another time or inode calls for a new look. For one that is not there, only its
            // first absence does.
            const bool there = ::stat(folderOfKey(it->first).c_str(), &st) == 0;
            f.dirty = there ? f.missing || !f.settled || f.modified != modifiedNs(st) || f.inode != uint64_t(st.st_ino)
                            : !f.missing;
        }
        if (f.dirty) {
            changed = true;
            if (!recheckFolder(it->first, &f)) {
                // erase returns the next entry, so the increment below is skipped; f refers to the
                // erased entry and must not be used after this.
                it = m_searchFolders.erase(it);
                continue;
            }
        }
        ++it;
    }
    // With no folder looked at again the list and set from the last search still hold.
    if (!changed)
        return;
    // The set and the JSON text are rebuilt together and must hold the same IDs: the statement
    // counts with the text while the listing loop filters with the set. IDs 4 and 9 give "[4,9]".
    m_goneIds.clear();
    m_goneList = "[";
    for (const auto& folder : m_searchFolders)
        for (int64_t id : folder.second.gone) {
            if (!m_goneIds.insert(id).second)
                continue;
            // A length above 1 means that something follows the opening bracket, so a comma is
            // due.
            if (m_goneList.size() > 1)
                m_goneList += ',';
            m_goneList += std::to_string(id);
        }
    m_goneList += ']';
}

// Appends at most keep entries to out, oldest first, and returns how many the whole search lists.
// With 10 matching rows, 3 of them without a file and one of those a motion row, the result is 10
// - 2 = 8.
int CStorageManager::queryRecordFiles(int deviceId, int channel, int64_t begin, int64_t end,
                                      QList<RecordFileEntry>* out, int recordType, int keep)
{
    QMutexLocker locker(&m_dbLock);
    refreshGoneRows();
    // One statement: the rows oldest first, read only as far as the caller
    // keeps them, and on each the number listed, counted in the index: every
    // row of the span less those whose file is gone (motion rows are listed
    // without their file). A row deleted meanwhile is in neither. The walk's
    // span terms are kept off index ranges ("+"), so that it goes by the
    // channel's rows in ID order (no sort of every row of the span); the
    // count takes the span's index.
    QString span = QStringLiteral("DevID = ? AND Channel = ? AND StartTime <= ? AND EndTime >= ?");
    // A row belongs to the search when the two spans touch: a recording from 100 to 200 is found
    // by a search from 150 to 300, as 100 <= 300 and 200 >= 150.
    QString walk = QStringLiteral("DevID = ? AND Channel = ? AND +StartTime <= ? AND +EndTime >= ?");
    if (recordType != 0) {
        span += QStringLiteral(" AND Type = ?");
        walk += QStringLiteral(" AND +Type = ?");
    }
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1, ID, (SELECT COUNT(*) FROM ManualRecord WHERE %2) - (SELECT COUNT(*) FROM "
                             "ManualRecord WHERE ID IN (SELECT value FROM json_each(?)) AND Type <> %3 AND %2) FROM "
                             "ManualRecord WHERE %4 ORDER BY ID")
                  .arg(QLatin1String(kColumns), span, QString::number(LOCAL_RECORD_MOTION), walk));
    auto bindSpan = [&] {
        q.addBindValue(deviceId);
        q.addBindValue(channel);
        q.addBindValue(qint64(end));
        q.addBindValue(qint64(begin));
        if (recordType != 0)
            q.addBindValue(recordType);
    };
    // Values are bound by position, so the calls follow the statement: the span of the first
    // count, the gone list, the span of the second count, then the walk.
    bindSpan();
    q.addBindValue(QString::fromLatin1(m_goneList.data(), qsizetype(m_goneList.size())));
    bindSpan();
    bindSpan();
    // The count travels on the rows, so a search that matches no row has nothing to read it from
    // and gives 0.
    if (!execOrLog(q, "CStorageManager::queryRecordFiles") || !q.next())
        return 0;
    const int listed = q.value(10).toInt();
    if (!out || keep <= 0)
        return listed;
    out->reserve(out->size() + std::min(keep, listed));
    int kept = 0;
    // The first row was already fetched for the count, so the loop uses it before it asks for the
    // next.
    do {
        // Must stay the same test as in the second count, or the returned number and the entries
        // would disagree.
        if (q.value(5).toInt() != LOCAL_RECORD_MOTION && m_goneIds.count(q.value(9).toLongLong()))
            continue;
        out->append(entryOf(q));
        // Stopping here leaves the remaining rows unread, which is what makes a small keep cheap.
        if (++kept == keep)
            break;
    } while (q.next());
    return listed;
}

// Looks up a recording by its exact start second. Rows that end at or before their start are
// passed over, and of several matches the lowest ID wins. Either output may be null; both stay
// untouched when false is returned.
bool CStorageManager::getManualRecordSpan(int deviceId, int channel, int32_t start, int64_t* begin, int64_t* end)
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT StartTime, EndTime FROM ManualRecord WHERE DevID = ? AND Channel = ? AND "
                             "StartTime = ? AND EndTime > ? ORDER BY ID LIMIT 1"));
    q.addBindValue(deviceId);
    q.addBindValue(channel);
    q.addBindValue(qint64(start));
    q.addBindValue(qint64(start));
    if (!execOrLog(q, "CStorageManager::getManualRecordSpan") || !q.next())
        return false;
    if (begin)
        *begin = q.value(0).toLongLong();
    if (end)
        *end = q.value(1).toLongLong();
    return true;
}

QByteArray CStorageManager::recordPath(int deviceId, int channel, int64_t begin)
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT FilePath FROM ManualRecord WHERE DevID = ? AND Channel = ? AND StartTime = ? "
                             "ORDER BY ID LIMIT 1"));
    q.addBindValue(deviceId);
    q.addBindValue(channel);
    q.addBindValue(qint64(begin));
    // An empty result stands for both a missing row and a failed query.
    if (!execOrLog(q, "CStorageManager::recordPath") || !q.next())
        return {};
    return q.value(0).toString().toLocal8Bit();
}

bool CStorageManager::deleteRecordByPath(const QByteArray& path)
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("DELETE FROM ManualRecord WHERE FilePath = ?"));
    // The bytes go through the same conversion as in addRecordFile, so equal paths give equal
    // text. Every row with this path is deleted.
    q.addBindValue(text(QString::fromLocal8Bit(path)));
    execOrLog(q, "CStorageManager::deleteRecordByPath");
    return true;
}

// Lists up to kRecycleBatch rows that may be deleted, lowest ID first, and returns their number;
// out may be null to count only.
int CStorageManager::selectRecycleCandidates(QList<RecordFileEntry>* out, const QStringList& roots)
{
    QStringList drivers;
    for (const QString& r : roots) {
        // FileDriver was stored in the trimmed form, so the roots must be trimmed to compare
        // equal.
        const QString t = trimmedRoot(r);
        if (!t.isEmpty())
            drivers << t;
    }
    // Without a root the condition would be an empty pair of brackets, which is not valid SQL.
    if (drivers.isEmpty())
        return 0;
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    QStringList holes;
    for (int i = 0; i < drivers.size(); ++i)
        holes << QStringLiteral("FileDriver = ?");
    // Clients of kind 1 leave rows of type 4 alone and other kinds take only those. The same
    // condition in the inner query means that the kept row is the last of the types concerned: of
    // the IDs 3, 8 and 12 of a channel, 12 stays.
    const QString typeCondition = storeClientKind() == 1 ? QStringLiteral("Type <> 4") : QStringLiteral("Type = 4");
    // Each channel keeps its last closed file: a disk filled by something
    // else must never cost a channel all of its recordings.
    q.prepare(QStringLiteral("SELECT %1, FileDriver FROM ManualRecord WHERE (%2) AND %3 AND ID NOT IN "
                             "(SELECT MAX(ID) FROM ManualRecord WHERE %3 GROUP BY DevID, Channel) ORDER BY ID")
                  .arg(QLatin1String(kColumns), holes.join(QStringLiteral(" OR ")), typeCondition));
    for (const QString& d : drivers)
        q.addBindValue(text(d));
    if (!execOrLog(q, "CStorageManager::selectRecycleCandidates"))
        return 0;
    int listed = 0;
    while (listed < kRecycleBatch && q.next()) {
        RecordFileEntry e = entryOf(q);
        // Files that could not be deleted before are skipped without counting, so they do not use
        // up the batch.
        if (m_stuck.count(e.FilePath))
            continue;
        if (out)
            out->append(e);
        ++listed;
    }
    return listed;
}

bool CStorageManager::safeToDelete(const QString& path, const QString& root) const
{
    const QFileInfo file(path);
    // Canonical paths have symbolic links resolved, so a link below Records that leads elsewhere
    // fails the prefix test. A path that does not exist gives an empty text and is refused.
    const QString canonical = file.canonicalFilePath();
    const QString records = QFileInfo(trimmedRoot(root) + QStringLiteral("/Records")).canonicalFilePath();
    if (canonical.isEmpty() || records.isEmpty())
        return false;
    return canonical.startsWith(records + QLatin1Char('/')) && isRecordFileName(file.fileName());
}

// Adds rows for record files that lie in the window folders but are not in the index, and returns
// how many were added. The owner callback supplies device, channel and vendor for a window;
// windows it refuses are skipped.
int CStorageManager::indexLeftFiles(const QString& folder, int type, const WindowOwner& owner)
{
    int added = 0;
    const QFileInfoList windows = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& w : windows) {
        bool number = false;
        // Folder names count from 1 and windows from 0: folder "1" is window 0 and "256" is window
        // 255.
        const int window = w.fileName().toInt(&number) - 1;
        int device = 0, channel = 0, vendor = 0;
        if (!number || window < 0 || window > 255 || !owner(window, &device, &channel, &vendor))
            continue;
        for (const QFileInfo& f : QDir(w.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name)) {
            if (!isRecordFileName(f.fileName()) || f.size() <= 2048)
                continue;
            const QByteArray path = f.absoluteFilePath().toLocal8Bit();
            // A path that would leave no room for the closing NUL is skipped, since a cut path
            // would name another file.
            if (path.size() >= int(sizeof(RecordFileEntry::FilePath)))
                continue;
            {
                // This block ends the lock before addRecordFile, which takes the settings lock
                // first and m_dbLock after it.
                QMutexLocker locker(&m_dbLock);
                QSqlQuery q(connection());
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM ManualRecord WHERE FilePath = ?"));
                q.addBindValue(text(QString::fromLocal8Bit(path)));
                if (!execOrLog(q, "CStorageManager::indexLeftFiles") || !q.next() || q.value(0).toInt() > 0)
                    continue;
            }
            // The first 14 digits are read as local time. Digits alone do not make a date, so a
            // month 13 is caught by the check below.
            const QDateTime begin =
                QDateTime::fromString(f.fileName().left(14), QStringLiteral("yyyyMMddhhmmss"));
            if (!begin.isValid())
                continue;
            RecordFileEntry e;
            std::memset(&e, 0, sizeof e);
            e.DeviceID = device;
            e.Channel = uint8_t(channel);
            e.RecordType = uint8_t(type);
            e.WndIndex = window;
            e.BeginTime = int32_t(begin.toSecsSinceEpoch());
            // The last change of the file serves as its end, but never earlier than its start.
            e.EndTime = int32_t(qMax(begin.toSecsSinceEpoch(), f.lastModified().toSecsSinceEpoch()));
            std::memcpy(e.FilePath, path.constData(), size_t(path.size()));
            // Kilobytes, rounded down: 5000000 bytes become 4882. deletableMegabytes relies on
            // this unit.
            e.FileSize = int32_t(f.size() / 1024);
            e.Provider = vendor;
            if (addRecordFile(e)) {
                KESSA_DEBUG() << "indexed a recording left unclosed" << f.absoluteFilePath();
                ++added;
            }
        }
    }
    return added;
}

void CStorageManager::removeFile()
{
    removeFileOn(configuredRoots());
}

// Adds up what recycling could take from one root. The type condition and the kept last row per
// channel must match selectRecycleCandidates, or removeFileOn would count on space that it cannot
// free.
int64_t CStorageManager::deletableMegabytes(const QString& root)
{
    const QString typeCondition = storeClientKind() == 1 ? QStringLiteral("Type <> 4") : QStringLiteral("Type = 4");
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("SELECT SUM(FileSize) FROM ManualRecord WHERE FileDriver = ? AND %1 AND ID NOT IN "
                             "(SELECT MAX(ID) FROM ManualRecord WHERE %1 GROUP BY DevID, Channel)")
                  .arg(typeCondition));
    q.addBindValue(text(trimmedRoot(root)));
    if (!execOrLog(q, "CStorageManager::deletableMegabytes") || !q.next())
        return 0;
    // SUM over no rows is NULL, which reads as 0. The stored sizes are kilobytes, so 3145728
    // becomes 3072 MB.
    return q.value(0).toLongLong() / 1024;
}

void CStorageManager::removeFileOn(const QStringList& roots)
{
    // Deleting only helps where what may go frees the margin above the
    // reserve; otherwise recordings would be lost for nothing.
    int64_t reserve = 0;
    {
        CRecordSettingManager* settings = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(settings->lock());
        // Both cases end in megabytes: the plan reserve is kept in gigabytes, so 5 becomes 5120,
        // while the other reserve is in megabytes already.
        reserve = storeClientKind() == 1 ? int64_t(settings->planReserveSpace) * 1024 : settings->reserveSpace;
    }
    // One root that can get above the reserve plus the margin is enough, and the remaining roots
    // are then not measured.
    bool helps = false;
    for (const QString& root : roots)
        helps = helps || diskFreeMegabytes(trimmedRoot(root).toLocal8Bit().toStdString()) + deletableMegabytes(root) >
                             reserve + kRecycleMarginMb;
    m_recycleInVain = !helps;
    if (!helps) {
        KESSA_WARN() << "RemoveFile()" << "the recordings that may go cannot free the margin; nothing deleted";
        return;
    }
    QList<RecordFileEntry> candidates;
    selectRecycleCandidates(&candidates, roots);
    // The loop runs without m_dbLock, so slow deletes do not block searches; the calls that need
    // the lock take it briefly.
    for (const RecordFileEntry& e : candidates) {
        const QByteArray path(e.FilePath);
        const QString file = QString::fromLocal8Bit(path);
        // A row whose file is already gone only needs to leave the index. This also clears up
        // after a run that ended between removing a file and its row.
        if (!QFile::exists(file)) {
            KESSA_DEBUG() << "RemoveFile()" << "Files is not Exists." << file;
            deleteRecordByPath(path);
            continue;
        }
        const QString root = rootOf(file, roots);
        if (root.isEmpty() || !safeToDelete(file, root)) {
            // Not one of our recordings under a record root: the row goes, the file stays.
            KESSA_DEBUG() << "RemoveFile()" << "not a record file of a record root, kept:" << file;
            deleteRecordByPath(path);
            continue;
        }
        // The file goes first: if the row went first and the delete failed, the file would take up
        // space with no row pointing to it.
        if (QFile::remove(file)) {
            KESSA_DEBUG() << "RemoveFile()" << "Files is Exists." << file;
            deleteRecordByPath(path);
        } else {
            KESSA_DEBUG() << "RemoveFile()" << "cannot delete" << file;
            QMutexLocker locker(&m_dbLock);
            // The row stays because the file does. Remembering the path keeps later batches from
            // choosing it again and again ahead of files that can go.
            m_stuck.insert(path.toStdString());
        }
    }
}

namespace {

// Binds the twelve columns shared by the insert and the update, in the order both statements name
// them. Wnd is left to the caller because it comes first in one and last in the other.
void bindPlanColumns(QSqlQuery& q, const Kessa_WindowRecordSchedule& s)
{
    q.addBindValue(int(s.Enable));
    q.addBindValue(int(s.DaysOfWeek));
    q.addBindValue(s.Begin);
    q.addBindValue(s.End);
    q.addBindValue(int(s.bDaysWeek));
    q.addBindValue(int(s.bMon));
    q.addBindValue(int(s.bTue));
    q.addBindValue(int(s.bWedn));
    q.addBindValue(int(s.bThur));
    q.addBindValue(int(s.bFri));
    q.addBindValue(int(s.bSat));
    q.addBindValue(int(s.bSun));
}

} // namespace

bool CStorageManager::insertPlan(const Kessa_WindowRecordSchedule& schedule)
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("INSERT INTO Plan (Wnd, Enable, DaysOfWeek, Begin, End, bDaysWeek, bMon, bTue, bWedn, "
                             "bThur, bFri, bSat, bSun) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(schedule.Wnd);
    bindPlanColumns(q, schedule);
    return execOrLog(q, "CStorageManager::insertPlan");
}

bool CStorageManager::updatePlan(const Kessa_WindowRecordSchedule& schedule)
{
    QMutexLocker locker(&m_dbLock);
    QSqlQuery q(connection());
    q.prepare(QStringLiteral("UPDATE Plan SET Enable = ?, DaysOfWeek = ?, Begin = ?, End = ?, bDaysWeek = ?, "
                             "bMon = ?, bTue = ?, bWedn = ?, bThur = ?, bFri = ?, bSat = ?, bSun = ? WHERE Wnd = ?"));
    bindPlanColumns(q, schedule);
    q.addBindValue(schedule.Wnd);
    // False also when the window has no row yet, which is what sends writePlan on to the insert.
    // SQLite counts matched rows, so writing unchanged values still gives true.
    return execOrLog(q, "CStorageManager::updatePlan") && q.numRowsAffected() > 0;
}

bool CStorageManager::writePlan(const Kessa_WindowRecordSchedule& schedule)
{
    // Held across both steps so that no other thread using this object can insert the same window
    // between the failed update and the insert.
    QMutexLocker locker(&m_dbLock);
    return updatePlan(schedule) || insertPlan(schedule);
}

// Loads the stored plans into the schedule entries. A failed query returns false before any entry
// is touched, and windows without a row keep the schedule they have.
bool CStorageManager::readAllPlans()
{
    // Rows are collected first so that m_dbLock is released before the settings lock is taken;
    // holding both would tie the order of the two locks to this function.
    std::vector<Kessa_WindowRecordSchedule> rows;
    {
        QMutexLocker locker(&m_dbLock);
        QSqlQuery q(connection());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT Wnd, Enable, Begin, End, bDaysWeek, bMon, bTue, bWedn, bThur, bFri, "
                                   "bSat, bSun FROM Plan")))
            return false;
        while (q.next()) {
            Kessa_WindowRecordSchedule s;
            std::memset(&s, 0, sizeof s);
            s.Wnd = q.value(0).toInt();
            s.Enable = uint8_t(q.value(1).toInt());
            s.Begin = q.value(2).toInt();
            s.End = q.value(3).toInt();
            s.bDaysWeek = uint8_t(q.value(4).toInt());
            s.bMon = uint8_t(q.value(5).toInt());
            s.bTue = uint8_t(q.value(6).toInt());
            s.bWedn = uint8_t(q.value(7).toInt());
            s.bThur = uint8_t(q.value(8).toInt());
            s.bFri = uint8_t(q.value(9).toInt());
            s.bSat = uint8_t(q.value(10).toInt());
            s.bSun = uint8_t(q.value(11).toInt());
            // Set to a fixed 1; the stored DaysOfWeek is not selected.
            s.DaysOfWeek = 1;
            rows.push_back(s);
        }
    }
    CRecordSettingManager* settings = CRecordSettingManager::Instance();
    std::lock_guard<std::mutex> lock(settings->lock());
    for (const Kessa_WindowRecordSchedule& row : rows) {
        // The settings lock covers the map while entries may be added, and each entry's own lock
        // keeps a running check from seeing a half-copied schedule.
        CWindowScheduleEntry* entry = settings->scheduleEntry(row.Wnd, true);
        std::lock_guard<std::mutex> entryLock(entry->lock);
        entry->schedule = row;
    }
    return true;
}

} // namespace kessa
