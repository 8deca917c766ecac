// The local record index on a logged-in operator's data folder: the search
// and its export, the span and path lookups, the Plan rows of the window
// schedules and the recycle runs.
#include "../store/StoreTestEnv.h"

#include "KessaClient.h"
#include "store/CRecordSettingManager.h"
#include "store/CStorageManager.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

using namespace kessa;

namespace {

class RecordIndex : public storetest::StoreTest
{
protected:
    void SetUp() override
    {
        storetest::StoreTest::SetUp();
        login("op");
        m_files = app() + QStringLiteral("/disk");
        QDir().mkpath(m_files + QStringLiteral("/Records"));
    }
    void TearDown() override
    {
        CStorageManager::UnInstance();
        CRecordSettingManager* s = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(s->lock());
        s->recordDisks.clear();
        s->planDisks.clear();
        storetest::StoreTest::TearDown();
    }
    CStorageManager* index() { return CStorageManager::Instance(); }
    // A file on disk (when made) and its row.
    RecordFileEntry add(int device, int channel, int64_t begin, int64_t end, int type, bool makeFile = true,
                        QString path = QString())
    {
        if (path.isEmpty())
            path = m_files + QStringLiteral("/Records/%1.avi").arg(QDateTime::fromSecsSinceEpoch(begin).toString(
                                                                       QStringLiteral("yyyyMMddhhmmsszzz")));
        if (makeFile) {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        RecordFileEntry e;
        std::memset(&e, 0, sizeof e);
        e.DeviceID = device;
        e.Channel = uint8_t(channel);
        e.WndIndex = 300;
        e.BeginTime = int32_t(begin);
        e.EndTime = int32_t(end);
        e.RecordType = uint8_t(type);
        e.FileSize = 7;
        e.Provider = 1;
        const QByteArray bytes = path.toLocal8Bit();
        std::memcpy(e.FilePath, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), 255)));
        EXPECT_TRUE(index()->addRecordFile(e));
        return e;
    }
    int search(int device, int channel, int64_t b, int64_t e, int type, int* count, Kessa_RecordInfo* out)
    {
        return Kessa_Client_QureyLocalRecordByChannel(device, channel, b, e, type, out, count);
    }
    void setRoots(const QStringList& roots, int kind = 0)
    {
        CRecordSettingManager* s = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(s->lock());
        auto& list = kind == 1 ? s->planDisks : s->recordDisks;
        list.clear();
        for (const QString& r : roots)
            list.push_back(r.toStdString());
    }

    QString m_files;
};

constexpr int64_t T0 = 1766000000;  // a December 2025 second

} // namespace

// Which rows a span lists: overlap at both ends, the type filter, a missing
// file (only motion rows stay listed) and nothing found.
TEST_F(RecordIndex, SearchListsOverlappingRowsOfTheType)
{
    add(1, 0, T0 - 600, T0 + 100, 4);             // begins before, ends inside
    add(1, 0, T0 - 600, T0, 4);                   // ends at the span's begin
    add(1, 0, T0 + 3601, T0 + 4000, 4);           // begins after the end
    add(1, 0, T0 + 100, T0 + 200, 2);             // motion
    add(1, 0, T0 + 300, T0 + 400, 1);             // alarm
    add(1, 0, T0 + 500, T0 + 600, 4, false);      // file gone: skipped
    add(1, 0, T0 + 700, T0 + 800, 2, false);      // motion, file gone: listed
    add(1, 1, T0 + 100, T0 + 200, 4);             // other channel
    add(2, 0, T0 + 100, T0 + 200, 4);             // other device

    struct Case { int type; int listed; std::vector<int64_t> begins; };
    const Case cases[] = {
        {0, 5, {T0 - 600, T0 - 600, T0 + 100, T0 + 300, T0 + 700}},
        {4, 2, {T0 - 600, T0 - 600}},
        {2, 2, {T0 + 100, T0 + 700}},
        {1, 1, {T0 + 300}},
        {3, 0, {}},
    };
    for (const Case& c : cases) {
        Kessa_RecordInfo out[16];
        std::memset(out, 0x55, sizeof out);
        int count = 16;
        const int n = search(1, 0, T0, T0 + 3600, c.type, &count, out);
        EXPECT_EQ(n, c.listed) << "type " << c.type;
        if (c.listed == 0) {
            EXPECT_EQ(count, 16) << "nothing found leaves the count";
            continue;
        }
        ASSERT_EQ(count, c.listed);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].BeginTime, c.begins[size_t(i)]) << "type " << c.type << " row " << i;
            EXPECT_EQ(out[i].Source, 0);
            EXPECT_EQ(out[i].WndIndex, 300 & 0xFF);
            EXPECT_EQ(out[i].DeviceID, 1);
            EXPECT_EQ(out[i].ItemWord, 0);
            EXPECT_EQ(out[i].FileSize, 7);
            EXPECT_EQ(out[i].Provider, 1);
        }
    }
    int count = 4;
    EXPECT_EQ(search(1, 0, T0, T0 + 1, 0, nullptr, nullptr), -1);
    EXPECT_EQ(search(1, 0, T0, T0 + 1, 0, nullptr, reinterpret_cast<Kessa_RecordInfo*>(&count)), -1);
}

TEST_F(RecordIndex, FifteenHundredFoundWithRoomForOneThousandAndTwentyFour)
{
    const QString file = m_files + QStringLiteral("/Records/20251217000000000.avi");
    for (int i = 0; i < 1500; ++i)
        add(3, 0, T0 + i * 10, T0 + i * 10 + 10, 4, i == 0, file);
    std::vector<Kessa_RecordInfo> out(1024);
    int count = 1024;
    EXPECT_EQ(search(3, 0, T0, T0 + 20000, 0, &count, out.data()), 1500);
    EXPECT_EQ(count, 1024);
    EXPECT_EQ(out[1023].BeginTime, T0 + 10230);
}

// Rows past the caller's room are counted by the same rules as the ones
// copied: a gone file is not counted unless its row is a motion row, in any
// folder, whatever the room.
TEST_F(RecordIndex, RowsPastTheRoomCountByTheSameRules)
{
    const QString other = m_files + QStringLiteral("/Records/2");
    for (int i = 0; i < 12; ++i) {
        const bool gone = i % 4 == 3;  // rows 3, 7, 11
        const int type = i == 7 ? 2 : 4;  // row 7 is motion
        add(5, 1, T0 + i * 10, T0 + i * 10 + 10, type, !gone,
            (i % 2 ? other : m_files + QStringLiteral("/Records")) + QStringLiteral("/%1.avi").arg(i));
    }
    for (int room : {1, 2, 5, 9, 10, 64}) {
        std::vector<Kessa_RecordInfo> out(static_cast<size_t>(room));
        int count = room;
        EXPECT_EQ(search(5, 1, T0, T0 + 200, 0, &count, out.data()), 10) << "room " << room;
        EXPECT_EQ(count, std::min(room, 10)) << "room " << room;
    }
}

// A folder unchanged for a while is not listed again at each search, yet a
// file removed or added in it shows at the next search.
TEST_F(RecordIndex, FilesGoneOrAddedShowAtTheNextSearch)
{
    const QString folder = m_files + QStringLiteral("/Records/old");
    std::vector<QString> paths;
    for (int i = 0; i < 6; ++i) {
        paths.push_back(folder + QStringLiteral("/%1.avi").arg(i));
        add(6, 0, T0 + i * 10, T0 + i * 10 + 10, 4, true, paths.back());
    }
    // The folder last changed an hour ago, as a folder of closed recordings.
    auto age = [&] {
        const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
        const timespec times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    };
    age();
    struct Step { const char* what; std::function<void()> change; int listed; };
    const Step steps[] = {
        {"all there", [] {}, 6},
        {"again, unchanged", [] {}, 6},
        {"one removed", [&] { QFile::remove(paths[4]); }, 5},
        {"removed, folder aged again", [&] { age(); }, 5},
        {"put back", [&] { QFile f(paths[4]); f.open(QIODevice::WriteOnly); }, 6},
        {"two removed", [&] { QFile::remove(paths[0]); QFile::remove(paths[5]); }, 4},
    };
    for (const Step& step : steps) {
        step.change();
        Kessa_RecordInfo out[2];
        int count = 2;  // most rows are only counted
        EXPECT_EQ(search(6, 0, T0, T0 + 100, 0, &count, out), step.listed) << step.what;
    }
}

// The number found is always what a search with room for every row copies,
// and each room copies the first rows of that list, whatever has happened to
// the files, the folders and the rows since the last search: files removed
// before, at and after the room's end, a motion row's file, a row written
// for a missing file into a folder unchanged for an hour, rows written and
// deleted by another program on the same file, a folder removed whole and
// put back. Every room from 0 to one past the number is tried.
TEST_F(RecordIndex, NumberFoundAgreesWithEveryRoom)
{
    const QString a = m_files + QStringLiteral("/Records/a"), b = m_files + QStringLiteral("/Records/b");
    struct Row { int64_t begin; QString path; bool motion; bool indexed; };
    std::vector<Row> rows;
    auto addRow = [&](bool makeFile, const QString& folder, bool motion) {
        const int64_t begin = T0 + int64_t(rows.size()) * 10;
        const QString path = folder + QStringLiteral("/%1.avi").arg(rows.size());
        add(7, 0, begin, begin + 10, motion ? 2 : 4, makeFile, path);
        rows.push_back({begin, path, motion, true});
    };
    for (int i = 0; i < 16; ++i)
        addRow(true, i % 3 ? a : b, i == 5 || i == 12);
    auto age = [&] {
        const qint64 hourAgo = QDateTime::currentSecsSinceEpoch() - 3600;
        const timespec times[2] = {{hourAgo, 0}, {hourAgo, 0}};
        for (const QString& folder : {a, b})
            ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0), 0);
    };
    const QString db = userFolder("op") + QStringLiteral("/storage.db");
    auto otherProgram = [&](const QString& sql) {
        ASSERT_TRUE(storetest::execute(db, {sql.toUtf8().constData()})) << sql.toStdString();
    };
    auto otherProgramAdds = [&](const QString& folder, bool makeFile) {
        const int64_t begin = T0 + int64_t(rows.size()) * 10;
        const QString path = folder + QStringLiteral("/%1.avi").arg(rows.size());
        if (makeFile) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        otherProgram(QStringLiteral("INSERT INTO ManualRecord (Wnd, DevID, Channel, Date, StartTime, EndTime, Type, "
                                    "FileSize, FileDriver, FilePath, Provider) VALUES (0, 7, 0, 20251217, %1, %2, 4, "
                                    "1, '', '%3', 1)")
                         .arg(begin)
                         .arg(begin + 10)
                         .arg(path));
        rows.push_back({begin, path, false, true});
    };
    struct Step { const char* what; std::function<void()> change; };
    const Step steps[] = {
        {"all there", [] {}},
        {"folders unchanged for an hour", [&] { age(); }},
        {"the last file removed", [&] { QFile::remove(rows[15].path); }},
        {"files removed around the room's ends", [&] {
             for (int i : {0, 3, 4, 9})
                 QFile::remove(rows[size_t(i)].path);
         }},
        {"a motion row's file removed, folders aged", [&] { QFile::remove(rows[5].path); age(); }},
        {"a row for a missing file in an unchanged folder", [&] { addRow(false, a, false); }},
        {"another program writes a row with its file and one without", [&] {
             age();
             otherProgramAdds(b, true);
             age();
             otherProgramAdds(b, false);
             age();
         }},
        {"rows deleted, by path and by another program", [&] {
             index()->deleteRecordByPath(rows[3].path.toLocal8Bit());  // its file was gone
             rows[3].indexed = false;
             index()->deleteRecordByPath(rows[1].path.toLocal8Bit());  // its file stays
             rows[1].indexed = false;
             otherProgram(QStringLiteral("DELETE FROM ManualRecord WHERE FilePath = '%1'").arg(rows[9].path));
             rows[9].indexed = false;
             otherProgram(QStringLiteral("DELETE FROM ManualRecord WHERE FilePath = '%1'").arg(rows[2].path));
             rows[2].indexed = false;
         }},
        {"a folder removed whole", [&] { QDir(b).removeRecursively(); }},
        {"the folder back with its files", [&] {
             QDir().mkpath(b);
             for (const Row& r : rows)
                 if (r.path.startsWith(b + QLatin1Char('/'))) {
                     QFile f(r.path);
                     ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                 }
             age();
         }},
    };
    for (const Step& step : steps) {
        step.change();
        std::vector<int64_t> expected;
        for (const Row& r : rows)
            if (r.indexed && (r.motion || QFile::exists(r.path)))
                expected.push_back(r.begin);
        const int total = int(expected.size());
        for (int room = 0; room <= total + 1; ++room) {
            std::vector<Kessa_RecordInfo> out(size_t(room) + 1);
            int count = room;
            const int n = search(7, 0, T0, T0 + 1000, 0, &count, out.data());
            ASSERT_EQ(n, total) << step.what << ", room " << room;
            ASSERT_EQ(count, std::min(room, total)) << step.what << ", room " << room;
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[size_t(i)].BeginTime, expected[size_t(i)]) << step.what << ", room " << room << " row " << i;
        }
        // A type of its own counts by the same rules.
        Kessa_RecordInfo motion[4];
        int room = 4;
        const int motions = int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.motion && r.indexed; }));
        EXPECT_EQ(search(7, 0, T0, T0 + 1000, 2, &room, motion), motions) << step.what;
    }
}

// A long path is cut to 111 characters and its NUL in the record; the
// index still knows it whole, as does the span lookup by begin.
TEST_F(RecordIndex, LongPathIsCutInTheRecordAndWholeInTheIndex)
{
    const QString deep = m_files + QStringLiteral("/Records/") + QString(150, QLatin1Char('d'))
                         + QStringLiteral("/20251217000000000.avi");
    add(4, 2, T0, T0 + 600, 4, true, deep);
    Kessa_RecordInfo out[2];
    std::memset(out, 0x7f, sizeof out);
    int count = 2;
    ASSERT_EQ(search(4, 2, T0, T0 + 1, 0, &count, out), 1);
    EXPECT_EQ(std::strlen(out[0].FilePath), 111u);
    EXPECT_EQ(QByteArray(out[0].FilePath), deep.toLocal8Bit().left(111));
    EXPECT_EQ(index()->recordPath(4, 2, T0), deep.toLocal8Bit());
    int64_t b = 0, e = 0;
    EXPECT_TRUE(index()->getManualRecordSpan(4, 2, int32_t(T0), &b, &e));
    EXPECT_EQ(b, T0);
    EXPECT_EQ(e, T0 + 600);
    EXPECT_FALSE(index()->getManualRecordSpan(4, 2, int32_t(T0 + 1), &b, &e));
}

// The window schedules go through the recording settings' plan writer into
// the Plan rows and come back at the next login of the same operator.
TEST_F(RecordIndex, PlanRowsSurviveANewLogin)
{
    Kessa_WindowRecordSchedule s;
    std::memset(&s, 0, sizeof s);
    s.Wnd = 5;
    s.Enable = 1;
    s.Begin = 3600;
    s.End = 7200;
    s.bMon = 1;
    s.bSun = 1;
    ASSERT_TRUE(CRecordSettingManager::Instance()->writePlan(s));
    s.End = 7300;  // a second store of the same window updates its row
    ASSERT_TRUE(CRecordSettingManager::Instance()->writePlan(s));
    EXPECT_EQ(storetest::scalar(userFolder("op") + QStringLiteral("/storage.db"),
                                QStringLiteral("SELECT COUNT(*) FROM Plan")).toInt(), 1);
    {
        CRecordSettingManager* m = CRecordSettingManager::Instance();
        std::lock_guard<std::mutex> lock(m->lock());
        if (CWindowScheduleEntry* e = m->scheduleEntry(5, false))
            e->schedule.Enable = 0;  // the memory forgets; the row must bring it back
    }
    login("other");
    EXPECT_EQ(index()->servedFolder(), userFolder("other"));
    login("op");
    CRecordSettingManager* m = CRecordSettingManager::Instance();
    std::lock_guard<std::mutex> lock(m->lock());
    CWindowScheduleEntry* e = m->scheduleEntry(5, false);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->schedule.Enable, 1);
    EXPECT_EQ(e->schedule.Begin, 3600);
    EXPECT_EQ(e->schedule.End, 7300);
    EXPECT_EQ(e->schedule.DaysOfWeek, 1);
    EXPECT_EQ(e->schedule.bMon, 1);
    EXPECT_EQ(e->schedule.bTue, 0);
}

// Recycling: the kind's types on the configured roots, oldest first, ten
// at most; a file outside "Records" or with a foreign name loses its row
// but stays; a file that cannot be deleted keeps its row and is passed over.
TEST_F(RecordIndex, RecycleTakesTheOldestOwnRecordingsOfTheRoots)
{
    const QString other = app() + QStringLiteral("/other");
    QDir().mkpath(other + QStringLiteral("/Records"));
    setRoots({m_files, other + QStringLiteral("/")});
    add(1, 0, T0 - 50, T0 - 10, 3);                                          // plan recording: Calendo's
    const QString foreign = m_files + QStringLiteral("/notes.txt");
    add(1, 0, T0 - 40, T0 - 30, 4, true, foreign);                           // oldest, but not ours
    const QString outside = app() + QStringLiteral("/elsewhere/Records/20251217000000000.avi");
    add(1, 0, T0 - 30, T0 - 20, 4, true, outside);                           // on no root
    const QString stuck = other + QStringLiteral("/Records/20251216000000000.avi");
    QDir().mkpath(stuck + QStringLiteral("/inside"));                        // a folder: cannot be deleted
    add(1, 0, T0 - 20, T0 - 10, 4, false, stuck);
    std::vector<QString> manual;
    for (int i = 0; i < 12; ++i)
        manual.push_back(QString::fromLocal8Bit(add(1, 0, T0 + i * 100, T0 + i * 100 + 50, 4).FilePath));

    QList<RecordFileEntry> picked;
    EXPECT_EQ(index()->selectRecycleCandidates(&picked, {m_files, other}), 10);
    ASSERT_EQ(picked.size(), 10);
    EXPECT_EQ(QString::fromLocal8Bit(picked[0].FilePath), foreign) << "oldest row first; the outside row has no root";
    EXPECT_EQ(QString::fromLocal8Bit(picked[1].FilePath), stuck);

    index()->removeFile();
    EXPECT_TRUE(QFile::exists(foreign)) << "a foreign name is never deleted";
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFileInfo(stuck).isDir());
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(QFile::exists(manual[size_t(i)])) << i;
    EXPECT_TRUE(QFile::exists(manual[8]));
    const QString db = userFolder("op") + QStringLiteral("/storage.db");
    auto rows = [&](const QString& path) {
        return storetest::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ManualRecord WHERE FilePath = '%1'").arg(path))
            .toInt();
    };
    EXPECT_EQ(rows(foreign), 0);
    EXPECT_EQ(rows(stuck), 1) << "an undeletable file keeps its row";

    // The next run passes the stuck file over and goes on with the rest.
    index()->removeFile();
    for (int i = 8; i < 11; ++i)
        EXPECT_FALSE(QFile::exists(manual[size_t(i)])) << i;
    EXPECT_TRUE(QFile::exists(manual[11])) << "the channel's last closed file stays";
    EXPECT_TRUE(QFile::exists(m_files + QStringLiteral("/Records")));
    QList<RecordFileEntry> none;
    EXPECT_EQ(index()->selectRecycleCandidates(&none, {}), 0) << "no root, nothing";
}

TEST_F(RecordIndex, RootsMatchWholePathComponents)
{
    struct Case { const char* path; QStringList roots; const char* root; };
    const Case cases[] = {
        {"/a/b/Records/x.avi", {"/a/b"}, "/a/b"},
        {"/a/bc/Records/x.avi", {"/a/b"}, ""},
        {"/a/b/Records/x.avi", {"/a", "/a/b/"}, "/a/b"},
        {"/a/b/../c/x.avi", {"/a/b"}, ""},
        {"relative/x.avi", {"relative"}, "relative"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStorageManager::rootOf(QString::fromLatin1(c.path), c.roots), QString::fromLatin1(c.root)) << c.path;
    const char* names[] = {"20251217000000000.avi", "20251217000000.h264", "20251217000000000.h265"};
    for (const char* n : names)
        EXPECT_TRUE(CStorageManager::isRecordFileName(QString::fromLatin1(n))) << n;
    const char* foreign[] = {"notes.txt", "2025121700000.avi", "20251217000000000.avi.bak", ".20251217000000000.avi"};
    for (const char* n : foreign)
        EXPECT_FALSE(CStorageManager::isRecordFileName(QString::fromLatin1(n))) << n;
}
