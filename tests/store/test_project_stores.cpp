// Tour and view projects: numbering, the 64 window rows, round trips through
// the database, the removal event and whole-project rollback.
#include "StoreTestUtil.h"

#include "KessaEvents.h"
#include "store/CTourInfoManager.h"
#include "store/CViewProjectInfoManager.h"

#include <cstring>

using namespace kessa;
using stores2::EventRecorder;
using stores2::SideConnection;

namespace {

// Gives each of the 64 windows its own mix of values, so a round trip that swaps or drops a row
// shows up. Window 5 gets DeviceID 105, Channel 1 and Stream 1. It serves both record types
// because it touches only the name and the window array, and every field left alone stays zero.
template <typename Record>
Record project(const char* name, std::initializer_list<int> validPanes)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    // Copies at most one byte less than the field, so the zero from the memset stays as terminator
    // and a longer name is cut.
    std::strncpy(r.Name, name, sizeof r.Name - 1);
    for (int n = 0; n < KESSA_PROJECT_WINDOWS; ++n) {
        r.windows[n].DeviceID = 100 + n;
        r.windows[n].Channel = n % 4;
        r.windows[n].Stream = n % 2;
    }
    // Each number must lie in 0 to 63, since it indexes the window array without a check.
    for (int n : validPanes)
        r.windows[n].isValid = 1;
    return r;
}

// Each test gets its own temporary folder with both stores opened in it. TearDown lets go of the
// two managers while the folder still exists, because gtest destroys the fixture's members only
// after TearDown has run.
class ProjectStores : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        tours = CTourInfoManager::Instance();
        views = CViewProjectInfoManager::Instance();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both
        // pointers without a check.
        ASSERT_TRUE(tours->openIn(m_dir.path()));
        ASSERT_TRUE(views->openIn(m_dir.path()));
    }
    void TearDown() override
    {
        CTourInfoManager::UnInstance();
        CViewProjectInfoManager::UnInstance();
    }
    QString file(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    QTemporaryDir m_dir;
    CTourInfoManager* tours = nullptr;
    CViewProjectInfoManager* views = nullptr;
};

} // namespace

TEST_F(ProjectStores, TourAppendReuseAndRoundTrip)
{
    // Panes 0 and 5 are valid; StayTime and WindowMode get non-zero values so that the reload
    // below can tell them from a cleared record.
    auto a = project<Kessa_ProjectInfo>("Lobby", {0, 5});
    a.StayTime = 30;
    a.WindowMode = 9;
    ASSERT_TRUE(tours->appendProject(a));
    // The append writes the index it gave back into the caller's record, which held 0 until here.
    EXPECT_EQ(a.TourIndex, 1);
    auto b = project<Kessa_ProjectInfo>("Yard", {});
    ASSERT_TRUE(tours->appendProject(b));
    EXPECT_EQ(b.TourIndex, 2);

    SideConnection side(file("tour.db"));
    // All 64 windows are stored, not just the two valid ones, so the DeviceID of an unused window
    // also survives a reload.
    EXPECT_EQ(side.count("SELECT COUNT(*) FROM ProjectVideo WHERE ProjectIndex = 1"), 64);
    EXPECT_EQ(side.count("SELECT COUNT(*) FROM Projects WHERE TourIndex = 1 AND isValid = 1"), 1);

    // Removing the highest project gives its index again.
    ASSERT_TRUE(tours->deleteProject(2));
    EXPECT_EQ(side.count("SELECT COUNT(*) FROM ProjectVideo WHERE ProjectIndex = 2"), 0);
    // The last window, 63, is the valid one here, the upper edge of the rows a project may have.
    auto c = project<Kessa_ProjectInfo>("Gate", {63});
    ASSERT_TRUE(tours->appendProject(c));
    EXPECT_EQ(c.TourIndex, 2);

    // A stray row with WndNo 64 is ignored by the load.
    side.exec("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, isValid) VALUES (1, 64, 9, 9, 9, 1)");
    // Reloads from the database, so the comparisons that follow look at stored values and not at
    // what the append left in memory.
    ASSERT_TRUE(tours->readAllProjects());
    ASSERT_EQ(tours->projectCount(), 2);
    const Kessa_ProjectInfo* back = tours->getProject(1);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->Name, "Lobby");
    EXPECT_EQ(back->StayTime, 30);
    EXPECT_EQ(back->WindowMode, 9);
    for (int n = 0; n < KESSA_PROJECT_WINDOWS; ++n) {
        EXPECT_EQ(back->windows[n].isValid, (n == 0 || n == 5) ? 1 : 0) << n;
        EXPECT_EQ(back->windows[n].DeviceID, 100 + n);
        EXPECT_EQ(back->windows[n].Channel, n % 4);
        EXPECT_EQ(back->windows[n].Stream, n % 2);
    }

    // Walk in tour-index order.
    ASSERT_NE(tours->getFirstProject(), nullptr);
    // Asking for the first project a second time starts the walk over: index 1 comes again, then
    // 2, then null at the end.
    EXPECT_EQ(tours->getFirstProject()->TourIndex, 1);
    EXPECT_EQ(tours->getNextProject()->TourIndex, 2);
    EXPECT_EQ(tours->getNextProject(), nullptr);
}

TEST_F(ProjectStores, TourEditAndRemoveResults)
{
    auto a = project<Kessa_ProjectInfo>("One", {1});
    ASSERT_TRUE(tours->appendProject(a));
    auto edited = project<Kessa_ProjectInfo>("One bis", {2, 3});
    edited.TourIndex = 77;  // the index argument decides
    ASSERT_TRUE(tours->editProject(1, edited));
    EXPECT_EQ(tours->getProject(1)->TourIndex, 1);
    EXPECT_STREQ(tours->getProject(1)->Name, "One bis");
    // The checks above may be answered from memory; after this reload the same project comes from
    // its rows.
    ASSERT_TRUE(tours->readAllProjects());
    // An edit replaces the whole window set: pane 1, valid before, is now clear, while 2 and 3 are
    // set.
    EXPECT_EQ(tours->getProject(1)->windows[1].isValid, 0);
    EXPECT_EQ(tours->getProject(1)->windows[3].isValid, 1);

    EXPECT_FALSE(tours->editProject(5, edited));   // not cached
    EXPECT_TRUE(tours->deleteProject(42));          // no rows at all
}

// A failing window row leaves nothing behind: no rows, no project, no cache entry.
TEST_F(ProjectStores, FailedWindowInsertRollsBackWholeProject)
{
    // Each case refuses one kind of insert through an SQLite trigger. The first hits a window row
    // in the middle of a project, the second the project row itself, so the rollback is seen from
    // both sides.
    struct Case { const char* what; const char* trigger; };
    const Case cases[] = {
        {"window 30 fails",
         "CREATE TRIGGER refuse BEFORE INSERT ON ProjectVideo WHEN NEW.WndNo = 30 BEGIN SELECT RAISE(ABORT, 'no'); END"},
        {"project row fails",
         "CREATE TRIGGER refuse BEFORE INSERT ON Projects BEGIN SELECT RAISE(ABORT, 'no'); END"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both databases have tables and a WndNo column of the same names, so one trigger text
        // fits both. Each side connection goes out of scope before the stores write.
        for (const char* db : {"tour.db", "view.db"}) {
            SideConnection side(file(db));
            side.exec(c.trigger);
        }
        auto t = project<Kessa_ProjectInfo>("T", {0});
        EXPECT_FALSE(tours->appendProject(t));
        auto v = project<Kessa_ViewProjectInfo>("V", {0});
        // The two stores report the same failure differently: the tour store returns false, the
        // view store -1 in place of an id.
        EXPECT_EQ(views->addProject(v), -1);
        for (const char* db : {"tour.db", "view.db"}) {
            SideConnection side(file(db));
            EXPECT_EQ(side.count("SELECT COUNT(*) FROM ProjectVideo"), 0) << db;
            EXPECT_EQ(side.count("SELECT COUNT(*) FROM Projects"), 0) << db;
            // The trigger has to go before the next case, which creates another one under the same
            // name.
            side.exec("DROP TRIGGER refuse");
        }
        EXPECT_EQ(tours->projectCount(), 0);
        EXPECT_EQ(views->projectCount(), 0);
    }
    // The store works again once the cause is gone.
    auto t = project<Kessa_ProjectInfo>("T", {0});
    EXPECT_TRUE(tours->appendProject(t));
    // The failed attempts used up no number, so the first project that succeeds still gets index
    // 1.
    EXPECT_EQ(t.TourIndex, 1);
}

TEST_F(ProjectStores, ViewAddLookupAndRoundTrip)
{
    auto snap = project<Kessa_ViewProjectInfo>("Four", {0, 2});
    snap.WindowMode = 4;
    // A non-zero value, so that the 0 read after the reload shows the field was left out of the
    // database.
    snap.Reserved = 99;
    EXPECT_EQ(views->addProject(snap), 1);
    EXPECT_EQ(snap.ProjectID, 1);
    SideConnection side(file("view.db"));
    EXPECT_EQ(side.count("SELECT COUNT(*) FROM ProjectVideo WHERE ProjectID = 1"), 64);
    EXPECT_EQ(side.count("SELECT COUNT(*) FROM Projects WHERE ProjectID = 1 AND isValid = 1"), 1);

    ASSERT_TRUE(views->readAllProjects());
    const Kessa_ViewProjectInfo* back = views->getProject(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->WindowMode, 4);
    EXPECT_EQ(back->Reserved, 0);  // not stored
    for (int n = 0; n < KESSA_PROJECT_WINDOWS; ++n)
        EXPECT_EQ(back->windows[n].isValid, (n == 0 || n == 2) ? 1 : 0) << n;

    EXPECT_EQ(views->getProjectByName(nullptr), nullptr);
    EXPECT_EQ(views->getProjectByName("four"), nullptr);
    // Compares pointers: the lookup by name gives the same cached entry as the lookup by id. The
    // match is exact, so "four" in lower case found nothing.
    EXPECT_EQ(views->getProjectByName("Four"), back);
}

TEST_F(ProjectStores, ViewRemovalRaisesExactlyOneEvent)
{
    auto a = project<Kessa_ViewProjectInfo>("Alpha", {});
    auto b = project<Kessa_ViewProjectInfo>("Beta", {});
    ASSERT_EQ(views->addProject(a), 1);
    ASSERT_EQ(views->addProject(b), 2);

    // Declared before the recorder, so it outlives the callback that refers to it. The callback
    // copies the name while it runs, and the check at the end needs no access to the removed
    // record.
    std::vector<std::string> names;
    EventRecorder recorder([&names](const stores2::Event& e) {
        if (e.type == KESSA_CLIENT_EVENT_MEDIA && e.kind == KESSA_MEDIA_VIEW_PROJECT_REMOVED)
            names.emplace_back(reinterpret_cast<const Kessa_ViewProjectInfo*>(e.v[3])->Name);
    });
    ASSERT_TRUE(views->deleteProject(2));
    EXPECT_TRUE(views->deleteProject(2));    // no longer cached: true, no event
    EXPECT_TRUE(views->deleteProject(55));
    const auto events = recorder.events(KESSA_CLIENT_EVENT_MEDIA, KESSA_MEDIA_VIEW_PROJECT_REMOVED);
    // Three deletions returned true, but only the one that took a cached project away raised an
    // event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].v[0], -1);
    EXPECT_EQ(events[0].v[1], -1);
    EXPECT_EQ(events[0].v[2], -1);
    EXPECT_EQ(events[0].v[4], 0);
    EXPECT_EQ(names, std::vector<std::string>{"Beta"});
    EXPECT_EQ(views->getProject(2), nullptr);

    // The highest id is given again.
    auto c = project<Kessa_ViewProjectInfo>("Gamma", {});
    // Only id 1 is left after the removal, so the next id is 2 again.
    EXPECT_EQ(views->addProject(c), 2);
}

TEST_F(ProjectStores, MissingFolderGivesDatabaseErrorAndFailures)
{
    EventRecorder recorder;
    // SQLite creates a missing database file but not the folders above it, so both opens must
    // fail.
    const QString missing = m_dir.filePath(QStringLiteral("no/such/folder"));
    EXPECT_FALSE(tours->openIn(missing));
    EXPECT_FALSE(views->openIn(missing));
    // SetUp has already opened both stores in a good folder. The failing calls below therefore
    // also show that a failed openIn does not leave the earlier database in use.
    EXPECT_EQ(recorder.events(KESSA_CLIENT_EVENT_MESSAGE, KESSA_MESSAGE_DB_ERROR).size(), 2u);
    auto t = project<Kessa_ProjectInfo>("T", {});
    EXPECT_FALSE(tours->appendProject(t));
    auto v = project<Kessa_ViewProjectInfo>("V", {});
    EXPECT_EQ(views->addProject(v), -1);
    EXPECT_FALSE(tours->readAllProjects());
    EXPECT_EQ(tours->getFirstProject(), nullptr);
}
